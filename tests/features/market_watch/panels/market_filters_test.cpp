#include "features/market_watch/presentation/desktop/panels/market_filters.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/gallery_shots.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace panels_test;

SymbolSetting record(const QString& symbol, const QString& title, const QString& expiry = {}) {
    SymbolSetting s;
    s.symbol = symbol;
    s.title = title;
    s.expiryDate = expiry;
    return s;
}

MarketWatchLoaded exchangeState(const QString& exchange, QList<SymbolSetting> symbols) {
    MarketWatchLoaded state;
    state.tradeExchanges = {{1, QStringLiteral("nse")},
                            {2, QStringLiteral("MCX")},
                            {3, QStringLiteral("BINARY")},
                            {4, QStringLiteral("CRYPTO")},
                            {5, QStringLiteral("NSECEPE")}};
    state.selectedExchange = exchange;
    state.exchangeSymbols = std::move(symbols);
    return state;
}

TEST(MarketFiltersModel, NoExchangeShowsNothingToPick) {
    const MarketFiltersModel m = buildMarketFiltersModel(exchangeState({}, {}), {});
    EXPECT_FALSE(m.hasExchange);
    EXPECT_FALSE(m.shownExchange.has_value());
    EXPECT_TRUE(m.labels.isEmpty());
    EXPECT_EQ(m.symbolPickerLabel, QStringLiteral("Symbol"));
    EXPECT_FALSE(m.optionExchange);
    // The binary exchange is never offered; crypto only outside the store-review account.
    EXPECT_EQ(m.exchangeOptions, (QStringList{QStringLiteral("nse"), QStringLiteral("MCX"), QStringLiteral("CRYPTO"),
                                              QStringLiteral("NSECEPE")}));
    EXPECT_FALSE(buildMarketFiltersModel(exchangeState({}, {}), {.appleReviewSession = true})
                     .exchangeOptions.contains(QStringLiteral("CRYPTO")));
}

TEST(MarketFiltersModel, LabelsTicksAndTheTradeExchangesSpelling) {
    MarketWatchLoaded state =
        exchangeState(QStringLiteral(" NSE "), {record(QStringLiteral("ABC1"), QStringLiteral("ABC")),
                                                record(QStringLiteral("ABC2"), QStringLiteral("ABC")),
                                                record(QStringLiteral("NIFTY"), QString())});
    state.filteredItems = {panelRow(QStringLiteral("r"), QStringLiteral("nse"), QStringLiteral(" abc2 "))};
    const MarketFiltersModel m = buildMarketFiltersModel(state, {});
    EXPECT_EQ(m.shownExchange, std::optional<QString>(QStringLiteral("nse")));
    EXPECT_EQ(m.labels.first(), QStringLiteral("NIFTY")); // NSE ranks its indices first
    EXPECT_EQ(m.symbolByLabel.value(QStringLiteral("ABC (2)")), QStringLiteral("ABC2"));
    EXPECT_EQ(m.selectedLabels, (QStringList{QStringLiteral("ABC (2)")}));
    EXPECT_FALSE(m.offersSelectAll);
    state.selectedExchange = QStringLiteral("MCX");
    EXPECT_TRUE(buildMarketFiltersModel(state, {}).offersSelectAll);
}

TEST(MarketFiltersModel, OptionExchangesFilterByTypeAndExpiryButListEveryExpiry) {
    MarketWatchLoaded state = exchangeState(QStringLiteral("NSECEPE"),
                                            {record(QStringLiteral("N24100CE"), {}, QStringLiteral("2026-01-29")),
                                             record(QStringLiteral("N24100PE"), {}, QStringLiteral("2026-01-29")),
                                             record(QStringLiteral("N24200PE"), {}, QStringLiteral("2026-02-26"))});
    state.selectedType = QStringLiteral("PUT");
    MarketFiltersModel m = buildMarketFiltersModel(state, {});
    EXPECT_TRUE(m.optionExchange);
    EXPECT_EQ(m.symbolPickerLabel, QStringLiteral("Prices"));
    EXPECT_EQ(m.labels, (QStringList{QStringLiteral("N24100PE"), QStringLiteral("N24200PE")}));
    EXPECT_EQ(m.expiryOptions, (QStringList{QStringLiteral("26/01/29"), QStringLiteral("26/02/26")}));
    state.selectedExpiry = readExpiryChoice(QStringLiteral("26/02/26"));
    ASSERT_TRUE(state.selectedExpiry.has_value());
    EXPECT_EQ(state.selectedExpiry->date(), QDate(2026, 2, 26));
    m = buildMarketFiltersModel(state, {});
    EXPECT_EQ(m.labels, (QStringList{QStringLiteral("N24200PE")}));
    EXPECT_FALSE(readExpiryChoice(QStringLiteral("not a date")).has_value());
}

TEST(MarketFiltersModel, BinaryExchangeShowsNoValueWithoutBinaryTrading) {
    const MarketWatchLoaded state = exchangeState(QStringLiteral("BINARY"), {});
    EXPECT_FALSE(buildMarketFiltersModel(state, {.sessionRole = QStringLiteral("broker")}).shownExchange.has_value());
    EXPECT_EQ(buildMarketFiltersModel(state, {.sessionRole = QStringLiteral("client")}).shownExchange,
              std::optional<QString>(QStringLiteral("BINARY")));
}

TEST(MarketFilters, TheTabsRowLimitAndTheEventsSent) {
    PanelMarketWatch market;
    MarketWatchLoaded state = exchangeState(QStringLiteral("MCX"),
                                            {record(QStringLiteral("GOLD"), {}), record(QStringLiteral("SILVER"), {})});
    for (int i = 0; i < 99; ++i)
        state.items.append(panelRow(QString::number(i), QStringLiteral("NSE"), QStringLiteral("S%1").arg(i)));
    state.filteredItems = state.items;
    market.load(state);
    QList<QStringList> sent;
    QList<std::optional<QString>> exchanges;
    MarketFiltersContext context;
    context.actions.filterBySymbols = [&sent](QStringList s) { sent.append(s); };
    context.actions.filterByExchange = [&exchanges](std::optional<QString> e) { exchanges.append(e); };
    auto window = panelWindow();
    auto* bar = new MarketFilters(market.bloc, context, window.get());
    EXPECT_TRUE(bar->model().canTickOne());
    EXPECT_FALSE(bar->model().canTickAll()); // 99 + 2 would pass 100
    EXPECT_TRUE(bar->chooseLabels({QStringLiteral("GOLD")}));
    EXPECT_FALSE(bar->chooseLabels({QStringLiteral("GOLD"), QStringLiteral("SILVER")}));
    EXPECT_EQ(sent, (QList<QStringList>{{QStringLiteral("GOLD")}}));
    state.items.append(panelRow(QStringLiteral("g"), QStringLiteral("MCX"), QStringLiteral("GOLD")));
    state.filteredItems = state.items;
    market.load(state);
    EXPECT_FALSE(bar->model().canTickOne()); // 100 rows
    EXPECT_TRUE(bar->chooseLabels({}));      // unticking always works
    bar->chooseExchange(QString());
    bar->chooseExchange(QStringLiteral("NSE"));
    EXPECT_EQ(exchanges, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("NSE")}));
}

TEST(MarketFiltersGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {900, 60});
        PanelMarketWatch market;
        MarketWatchLoaded state = exchangeState(QStringLiteral("NSECEPE"),
                                                {record(QStringLiteral("N1CE"), {}, QStringLiteral("2026-01-29"))});
        market.load(state);
        auto* bar = new MarketFilters(market.bloc, {}, window.get());
        bar->setGeometry(0, 0, 900, 50);
        bar->show();
        settle();
        EXPECT_TRUE(
            shots.save(bar, dark ? QStringLiteral("market_filters_dark") : QStringLiteral("market_filters_light")));
    }
}

} // namespace
} // namespace brakenvale
