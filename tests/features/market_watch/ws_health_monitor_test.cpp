#include "features/market_watch/domain/ws_health_monitor.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(WsHealthMonitorRule, Decisions) {
    constexpr qint64 now = 1'000'000;
    constexpr qint64 s = 1000;
    struct Case {
        const char* name;
        WsHealthInputs in;
        WsHealthDecision out;
    };
    const Case cases[] = {
        {"down: start", {now, now, now, now, 1, false, true}, {true, false, false}},
        {"no tickers: nothing", {now, now - 200 * s, std::nullopt, std::nullopt, 1, true, false}, {}},
        {"frames older than 90 s: forced start",
         {now, now - 91 * s, now - 10 * s, now, 1, true, true},
         {true, true, false}},
        {"tick 50 s old, frames recent: resubscribe only",
         {now, now - 5 * s, now - 50 * s, now - 50 * s, 1, true, true},
         {false, false, true}},
        {"tick 95 s old: resubscribe and forced start",
         {now, now - 5 * s, now - 95 * s, now - 50 * s, 1, true, true},
         {true, true, true}},
        {"fresh tick, third check: nothing", {now, now, now - 10 * s, now, 3, true, true}, {}},
        {"fresh tick, fourth check: resubscribe", {now, now, now - 10 * s, now, 4, true, true}, {false, false, true}},
        {"no tick, subscribed 40 s ago, check 3", {now, now, std::nullopt, now - 40 * s, 3, true, true}, {}},
        {"no tick, subscribed 40 s ago, check 8",
         {now, now, std::nullopt, now - 40 * s, 8, true, true},
         {false, false, true}},
        {"no tick, subscribed 46 s ago", {now, now, std::nullopt, now - 46 * s, 1, true, true}, {false, false, true}},
        {"no tick, never subscribed, check 1", {now, std::nullopt, std::nullopt, std::nullopt, 1, true, true}, {}},
        {"exactly 45 s is not stale", {now, now, now - 45 * s, now, 1, true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideWsHealth(c.in), c.out);
    }
}

} // namespace
} // namespace brakenvale
