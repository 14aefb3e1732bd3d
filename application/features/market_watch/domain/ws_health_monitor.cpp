/*
 * Judges the connection in a fixed order, where the first case that applies returns: disconnected,
 * no tickers, silent frames, then tick age.
 */
#include "features/market_watch/domain/ws_health_monitor.h"

namespace brakenvale {

WsHealthDecision decideWsHealth(const WsHealthInputs& in) {
    WsHealthDecision out;
    if (!in.connected) {
        out.start = true;
        return out;
    }
    if (!in.hasTickers)
        return out;
    const bool everyFourth = in.checkCount % 4 == 0;
    if (in.lastFrameMs && in.nowMs - *in.lastFrameMs > kWsFrameDeadMs) {
        out.start = out.forceStart = true;
        return out;
    }
    if (in.lastTickMs) {
        const qint64 age = in.nowMs - *in.lastTickMs;
        if (age > kWsTickStaleMs) {
            out.resubscribe = true;
            // 100 s without a tick sets all three flags, 60 s only resubscribe.
            if (age > kWsFrameDeadMs)
                out.start = out.forceStart = true;
        } else {
            out.resubscribe = everyFourth;
        }
        return out;
    }
    // Before any tick, the time since the last subscription stands in for tick age.
    if (in.lastSubscribeMs && in.nowMs - *in.lastSubscribeMs > kWsTickStaleMs)
        out.resubscribe = true;
    else
        out.resubscribe = everyFourth;
    return out;
}

} // namespace brakenvale
