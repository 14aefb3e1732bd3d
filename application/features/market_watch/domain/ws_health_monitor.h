#pragma once

#include <QtGlobal>

#include <optional>

namespace brakenvale {

// What one 30 s check of the price connection decides, as a pure function of its inputs so
// that the 45 s and 90 s rules are tested without waiting.
struct WsHealthInputs {
    qint64 nowMs = 0;
    std::optional<qint64> lastFrameMs{};
    std::optional<qint64> lastTickMs{};
    std::optional<qint64> lastSubscribeMs{};
    int checkCount = 0; // already counting this check
    bool connected = false;
    bool hasTickers = false;
};

struct WsHealthDecision {
    bool start = false;       // add a start of the connection
    bool forceStart = false;  // ... with force set
    bool resubscribe = false; // send the whole ticker list again

    bool operator==(const WsHealthDecision&) const = default;
};

// Prices that stop for more than 45 s lead to a resubscription, frames or ticks older than 90 s
// to a forced restart; otherwise every fourth check resubscribes.
WsHealthDecision decideWsHealth(const WsHealthInputs& in);

inline constexpr qint64 kWsTickStaleMs = 45'000;
inline constexpr qint64 kWsFrameDeadMs = 90'000;
inline constexpr int kWsHealthIntervalMs = 30'000;
inline constexpr int kWsStartRetryMs = 3'000;

} // namespace brakenvale
