/*
 * Supplies the reconnect delay and the random source behind its jitter.
 */
#include "core/ws_service/ws_options.h"

#include <QRandomGenerator>

#include <algorithm>

namespace brakenvale {

RandomSource defaultRandomSource() {
    // bounded() excludes its upper end, so the added 1 keeps high itself reachable.
    return [](qint64 low, qint64 high) { return QRandomGenerator::global()->bounded(low, high + 1); };
}

std::chrono::milliseconds backoffDelay(const BackoffPolicy& policy, qint64 attempts, const RandomSource& random) {
    const qint64 n = std::clamp<qint64>(attempts, 1, 5);
    const std::chrono::milliseconds base = std::min(std::chrono::milliseconds(policy.unit.count() << n), policy.maxDelay);
    const qint64 jitter = random ? random(0, policy.jitterMax.count()) : 0;
    // The clamp holds an injected source to the jitter range, whatever number it returns.
    return base + std::chrono::milliseconds(std::clamp<qint64>(jitter, 0, policy.jitterMax.count()));
}

} // namespace brakenvale
