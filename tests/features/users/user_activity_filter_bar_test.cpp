#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The exchange and symbol edits of the trades, positions, pending orders and rejection log bars:
// a new exchange carries no symbol and says whether the symbol shown goes; other controls are
// left to the tab.
TEST(UserActivityFilterBar, AnExchangeCarriesNoSymbolAndASymbolIsTheOneChosen) {
    struct Case {
        const char* changed;
        const char* exchange; // what the bar now shows under "exchange"
        std::optional<QString> shownExchange;
        bool taken;
        std::optional<QString> exchangeAfter;
        std::optional<QString> symbolAfter;
        bool clearSymbol;
    };
    const QString mcx = QStringLiteral("MCX"), nse = QStringLiteral("NSE"), all = QStringLiteral("All");
    const QString gold = QStringLiteral("GOLD"), silver = QStringLiteral("SILVER");
    const Case cases[] = {
        {"exchange", "MCX", nse, true, mcx, std::nullopt, true},
        {"exchange", "MCX", mcx, true, mcx, std::nullopt, false},
        {"exchange", "", mcx, true, all, std::nullopt, true},
        {"exchange", "", std::nullopt, true, all, std::nullopt, true},
        {"symbol", "MCX", mcx, true, nse, silver, false},
        {"orderType", "MCX", mcx, false, nse, gold, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.changed << " " << c.exchange);
        ScreenFilters now;
        now.set(QStringLiteral("exchange"), QLatin1String(c.exchange));
        now.set(QStringLiteral("symbol"), silver);
        std::optional<QString> exchange = nse;
        std::optional<QString> symbol = gold;
        bool clearSymbol = false;
        EXPECT_EQ(ActivityFilterBar::takeExchangeOrSymbol(QLatin1String(c.changed), now, c.shownExchange, exchange,
                                                          symbol, clearSymbol),
                  c.taken);
        EXPECT_EQ(exchange, c.exchangeAfter);
        EXPECT_EQ(symbol, c.symbolAfter);
        EXPECT_EQ(clearSymbol, c.clearSymbol);
    }
}

} // namespace
} // namespace brakenvale
