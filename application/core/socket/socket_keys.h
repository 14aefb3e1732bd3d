#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace brakenvale {

// The live connection keys and how long each may stay without a frame.
namespace SocketKeys {
inline constexpr QLatin1StringView priceFeed{"price_feed"};
inline constexpr QLatin1StringView orders{"orders"};
inline constexpr QLatin1StringView surveillance{"surveillance"};

// "price_feed", "orders", "surveillance", in that order.
inline QStringList all() { return {priceFeed, orders, surveillance}; }

// 12 s for the price feed, 60 s for every other key.
inline std::chrono::milliseconds staleAfterFor(const QString& key) {
    return key == priceFeed ? std::chrono::milliseconds(12000) : std::chrono::milliseconds(60000);
}
} // namespace SocketKeys

} // namespace brakenvale
