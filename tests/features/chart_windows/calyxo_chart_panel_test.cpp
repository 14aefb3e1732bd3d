/*
 * Checks the chart panels at two levels. The plain functions for prices, labels and order guides
 * are called with hand-built values, while the widgets are shown for real, clicked, tabbed through
 * and compared picture by picture. Panels get fakes for candles, quotes and symbol holds. A quote
 * put into the fake market emits a signal, the panel brings it to its cubit as the event loop
 * turns, and the tests then read the cubit's state or the price a tap reports. Anything the panel
 * queues needs settle() or waitUntil before it can be checked.
 */
#include "core/di/service_registry.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/chart_windows/domain/chart_window_opener.h"
#include "features/chart_windows/presentation/calyxo_chart_panel.h"
#include "features/chart_windows/presentation/chart_panel_quotes.h"
#include "features/chart_windows/presentation/chart_trading_chrome.h"
#include "features/chart_windows/presentation/chart_window_surfaces.h"
#include "features/chart_windows/presentation/view_chart_opener.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/order_entry/domain/order_ticket_activity.h"
#include "features/trading_chart/domain/chart_live_feed.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/domain/trading_chart_services.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"
#include "tests/support/text_contrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// Candles from 100 rising by 1 a bar, `count` of them ending now.
class FixedCandles final : public ChartDataService {
public:
    // With 60 bars the closes run from 100.5 up to 159.5, the last being 100.5 + 59.
    int count = 60;
    QCoro::Task<OhlcCandles> fetchCandleData(QString, qint64 intervalMs, std::optional<ChartCandleRange>) override {
        OhlcCandles candles;
        // The whole-number division drops the part of the current bar that has already run, so
        // opens fall on bar boundaries. With 5-minute bars at 10:07 the boundary is 10:05 and the
        // last candle opens at 10:00.
        const qint64 start = QDateTime::currentMSecsSinceEpoch() / intervalMs * intervalMs - count * intervalMs;
        for (int i = 0; i < count; ++i)
            candles.append(OhlcCandle{start + i * intervalMs, 100.0 + i, 101.0 + i, 99.5 + i, 100.5 + i, 0});
        co_return candles;
    }
};

class FakeCharts final : public TradingChartServices {
public:
    // Cubits get a plain pointer to this source, so this object has to outlive each cubit it
    // creates.
    FixedCandles source;
    std::unique_ptr<TradingChartCubit> createCubit(const QString& symbol, qint64 timeframeMs,
                                                   QObject* parent) override {
        TradingChartCubit::Dependencies deps;
        deps.source = &source;
        // A delay asked for through this hook is over at once, so the tests don't sit through the
        // cubit's real waiting times.
        deps.wait = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return std::make_unique<TradingChartCubit>(std::move(deps), symbol, timeframeMs, parent);
    }
};

// Keeps one entry per call instead of merging symbols, so a symbol held or released twice shows up
// as two entries.
class FakeHolds final : public LiveQuoteHolds {
public:
    QList<QStringList> held;
    QList<QStringList> released;
    void hold(const QStringList& symbols) override { held.append(symbols); }
    void release(const QStringList& symbols) override { released.append(symbols); }
};

class FakeMarketWatch final : public OrderMarketFeed {
public:
    // Starts as an empty snapshot rather than as no snapshot, because set() writes through it
    // without looking whether it holds a value.
    std::optional<TradeMarketSnapshot> current = TradeMarketSnapshot{};
    std::optional<TradeMarketSnapshot> snapshot() const override { return current; }
    // The quote is stored before the signal goes out, so a listener that calls snapshot() from its
    // slot already sees the new prices. A second call with the same key replaces the first quote.
    void set(const QString& key, double bid, double ask, double last) {
        MarketQuoteTick quote;
        quote.bid = bid;
        quote.ask = ask;
        quote.last = last;
        current->liveQuotesBySymbol.insert(key, quote);
        Q_EMIT changed();
    }
};

// Runs what the event loop has queued (the end-of-frame steps).
void settle() {
    // One pass may run a step that queues another, so a single pass is not enough. The fixed
    // number keeps a source that queues work without end from hanging the test.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Takes bid, ask, last, whereas the expected ChartPanelPrices below list the last price first:
// quote(10, 11, 10.5) is expected back as {10.5, 10, 11}.
MarketQuoteTick quote(double bid, double ask, double last) {
    MarketQuoteTick tick;
    tick.bid = bid;
    tick.ask = ask;
    tick.last = last;
    return tick;
}

} // namespace

TEST(ChartPanelQuotes, LooseMatchAndFallbacks) {
    TradeMarketSnapshot snapshot;
    snapshot.liveQuotesBySymbol.insert(QStringLiteral("ABC.S"), quote(10, 11, 10.5));
    snapshot.liveQuotesBySymbol.insert(QStringLiteral("XYZ"), quote(0, 0, 0));
    snapshot.liveQuotesBySymbol.insert(QStringLiteral("GOLD"), quote(5, 6, 5.5));
    MarketItem row;
    // Blanks and lower case in the row's symbol must not keep it from matching the chart's XYZ.
    row.symbol = QStringLiteral(" xyz ");
    // The row's buy price is expected in the bid's place and its sell price in the ask's, so 20
    // and 21 come back in that order.
    row.buyPrice = 20;
    row.sellPrice = 21;
    row.ltp = 20.5;
    snapshot.items.append(row);
    struct Case {
        const char* symbol;
        std::optional<ChartPanelPrices> expected;
    };
    const Case cases[] = {
        {"ABC", ChartPanelPrices{10.5, 10, 11}},
        {"GOLD.S", ChartPanelPrices{5.5, 5, 6}},
        {"XYZ", ChartPanelPrices{20.5, 20, 21}}, // a quote without prices is never used: the row's
        {"NONE", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(chartLivePricesFor(snapshot, QString::fromLatin1(c.symbol)), c.expected);
    }
}

// A chart is priced only by its own instrument: with the quotes of instruments whose names
// share its beginning, in whatever order the keys come, it takes its own quote, and without one
// it takes none of theirs (a GOLD chart never shows GOLDPETAL's 7,150 or GOLDM's price).
TEST(ChartPanelQuotes, NeverPricedByANeighbouringInstrument) {
    const QStringList family{"GOLD", "GOLDM", "GOLDPETAL", "GOLDGUINEA", "SILVER", "SILVERM", "CRUDEOIL", "CRUDEOILM"};
    for (const QString& chart : family) {
        SCOPED_TRACE(chart.toStdString());
        TradeMarketSnapshot all;
        // Each instrument's prices lie 1 above those of the one before, so a wrong match shows
        // whose quote was taken. GOLDPETAL at index 2 gets bid 7002, ask 7003 and last 7002.5.
        for (int i = 0; i < family.size(); ++i)
            all.liveQuotesBySymbol.insert(family[i], quote(7000 + i, 7001 + i, 7000.5 + i));
        const int own = int(family.indexOf(chart));
        EXPECT_EQ(chartLivePricesFor(all, chart), (ChartPanelPrices{7000.5 + own, 7000.0 + own, 7001.0 + own}));
        TradeMarketSnapshot neighbours = all;
        neighbours.liveQuotesBySymbol.remove(chart);
        EXPECT_EQ(chartLivePricesFor(neighbours, chart), std::nullopt);
        // The chart state is empty too, so neither a live price nor a last close is left to fall
        // back on, and both sides end at 0.
        const auto [bid, ask] = chartDisplayBidAsk(&neighbours, TradingChartState{}, chart);
        EXPECT_EQ(bid, 0);
        EXPECT_EQ(ask, 0);
    }
    // A contract written after the symbol still prices it when the symbol has no quote.
    TradeMarketSnapshot contract;
    contract.liveQuotesBySymbol.insert(QStringLiteral("GOLDM"), quote(1, 2, 1.5));
    // Both keys begin with GOLD, but only this one is the chart's own instrument with a contract
    // behind it. GOLDM, priced at 1 and 2, must lose to it.
    contract.liveQuotesBySymbol.insert(QStringLiteral("GOLD25DECFUT"), quote(70000, 70010, 70005));
    EXPECT_EQ(chartLivePricesFor(contract, QStringLiteral("GOLD")), (ChartPanelPrices{70005, 70000, 70010}));
}

TEST(ChartPanelQuotes, DisplayPricesAndTaps) {
    TradeMarketSnapshot snapshot;
    // Only the last price is set, so it has to stand in for both bid and ask. The chart is asked
    // for in lower case and must still find the quote.
    snapshot.liveQuotesBySymbol.insert(QStringLiteral("ABC"), quote(0, 0, 101.5));
    TradingChartState state;
    const auto [bid, ask] = chartDisplayBidAsk(&snapshot, state, QStringLiteral("abc"));
    EXPECT_EQ(chartFormatQuote(bid, 2), QStringLiteral("101.50"));
    EXPECT_EQ(chartFormatQuote(ask, 2), QStringLiteral("101.50"));
    // A price of 0 means there is none, so it is shown as a dash and not as 0.00.
    EXPECT_EQ(chartFormatQuote(0, 2), QStringLiteral("—"));
    // When one of the two prices is 0 the tap uses the other, and when both are 0 the result stays
    // 0.
    EXPECT_EQ(chartBuyTapPrice(0, 102), 102);
    EXPECT_EQ(chartBuyTapPrice(0, 0), 0);
    EXPECT_EQ(chartSellTapPrice(100, 0), 100);

    // Without the market watch: the chart's own live prices, else its last close.
    state.candles.append(OhlcCandle{1, 1, 1, 1, 99, 0});
    // The two sides are filled separately: the ask has a live price and gives 100, while the bid
    // has none and falls back to the close of 99.
    state.liveAsk = 100;
    EXPECT_EQ(chartDisplayBidAsk(nullptr, state, QStringLiteral("ABC")), std::make_pair(99.0, 100.0));

    // The hovered candle while the candles still hold its time, else the last one.
    const OhlcCandle hovered{1, 1, 1, 1, 42, 0};
    // The hovered candle shares time 1 with the stored one but closes at 42 instead of 99, which
    // proves that the hovered candle itself is returned and not the stored one.
    EXPECT_EQ(chartLegendCandle(state.candles, hovered)->close, 42);
    EXPECT_EQ(chartLegendCandle(state.candles, OhlcCandle{7, 1, 1, 1, 42, 0})->close, 99);
    // With no candles even a hovered one counts for nothing, since its time is no longer among
    // them.
    EXPECT_EQ(chartLegendCandle({}, hovered), std::nullopt);
    // The key is made of the trimmed symbol and the timeframe in milliseconds, with a blank symbol
    // turned into DEMO.
    EXPECT_EQ(chartPanelKey(QStringLiteral("   "), 300'000), QStringLiteral("calyxo_chart_DEMO_300000"));
    EXPECT_EQ(chartPanelKey(QStringLiteral(" NIFTY "), 300'000), QStringLiteral("calyxo_chart_NIFTY_300000"));
}

TEST(TradingChrome, TimeframeLabelsChipsAndChange) {
    struct Case {
        qint64 ms;
        const char* label;
        const char* chip;
    };
    // A label can exist without a chip: 5,400,000 ms is 90 minutes, not a whole number of hours,
    // so it reads 90m and no chip is selected. 14,400,000 ms is exactly 4 hours and has both.
    const Case cases[] = {{604'800'000, "W", "W"},  {120'000, "2m", ""},    {5'400'000, "90m", ""},
                          {14'400'000, "4H", "4H"}, {86'400'000, "D", "D"}, {300'000, "5m", "5m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(chartChromeTimeframeLabel(c.ms), QString::fromLatin1(c.label));
        ChartTimeframeChips chips(c.ms, false);
        EXPECT_EQ(chips.selectedLabel(), QString::fromLatin1(c.chip));
    }
    // The change runs from the candle's open to its close: 99.5 - 100 is -0.50, which is -0.50% of
    // 100.
    EXPECT_EQ(chartChromeChangeText(OhlcCandle{0, 100, 101, 99, 99.5, 0}, 2), QStringLiteral("-0.50 (-0.50%)"));
    EXPECT_EQ(chartChromeChangeText(OhlcCandle{0, 100, 101, 99, 100, 0}, 2), QStringLiteral("+0.00 (+0.00%)"));
    // With an open of 0 no percentage can be worked out, so the text is empty.
    EXPECT_EQ(chartChromeChangeText(OhlcCandle{0, 0, 1, 0, 1, 0}, 2), QString());
}

TEST(TradingChrome, QuickTradeTapsAndThemeSwitch) {
    std::optional<double> sold;
    std::optional<double> bought;
    ChartProQuickTradeBar::Inputs inputs;
    inputs.sellText = QStringLiteral("—");
    inputs.buyText = QStringLiteral("101.00");
    inputs.buyPrice = 101;
    inputs.onSell = [&sold](double price) { sold = price; };
    inputs.onBuy = [&bought](double price) { bought = price; };
    ChartProQuickTradeBar bar(inputs);
    bar.show();
    // The SELL box shows a dash and was given no price of its own, so its tap reports the buy
    // price of 101.
    QTest::mouseClick(bar.findChild<QToolButton*>(QStringLiteral("chart_quick_sell")), Qt::LeftButton);
    EXPECT_EQ(sold, 101);

    // Without a number for the price the tap reads the text on the box, dropping the thousands
    // comma: "1,234.50" becomes 1234.5.
    inputs.buyPrice = 0;
    inputs.buyText = QStringLiteral("1,234.50");
    bar.setInputs(inputs);
    QTest::mouseClick(bar.findChild<QToolButton*>(QStringLiteral("chart_quick_buy")), Qt::LeftButton);
    EXPECT_EQ(bought, 1234.5);
    // A dash can't be read as a number and gives 0, but the action still runs. Whoever receives
    // the tap must expect 0 as "no price".
    inputs.buyText = QStringLiteral("—");
    bar.setInputs(inputs);
    QTest::mouseClick(bar.findChild<QToolButton*>(QStringLiteral("chart_quick_buy")), Qt::LeftButton);
    EXPECT_EQ(bought, 0);
    EXPECT_EQ(ChartProQuickTradeBar::parseDisplayedPrice(QStringLiteral(" abc ")), 0);

    // Without a SELL action the box takes no tap.
    inputs.onSell = {};
    // The first click left 101 in here, so it has to be emptied for the last check to show that no
    // tap came through.
    sold.reset();
    bar.setInputs(inputs);
    QTest::mouseClick(bar.findChild<QToolButton*>(QStringLiteral("chart_quick_sell")), Qt::LeftButton);
    EXPECT_FALSE(sold);

    ChartThemeToggle toggle(true);
    toggle.show();
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Switch to light mode"));
    std::optional<bool> reported;
    QObject::connect(&toggle, &ChartThemeToggle::toggled, [&reported](bool dark) { reported = dark; });
    // The switch started dark, so the signal carries the look after the click, which is light and
    // therefore false.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(reported, false);

    // The clock is passed in, so the label can be checked exactly. This moment is 22:13:20 UTC,
    // and the 5:30 hours of IST bring it to 03:43:20.
    ChartProStatusBar status(false, [] { return qint64(1'700'000'000'000); });
    EXPECT_EQ(status.clockLabel(), QStringLiteral("03:43:20 IST"));
    EXPECT_TRUE(status.ticking());
}

// The quick SELL and BUY boxes and every timeframe chip, chosen or not, wear a ring of 3:1 along
// their edge while Tab has the keyboard on them, in both looks.
TEST(TradingChrome, QuickTradeBoxesAndTimeframeChipsWearTheFocusRing) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Gives the keyboard a place to rest, so that each box can be pictured once without its
        // ring.
        auto* rest = new QToolButton(&window);
        rest->setText(QStringLiteral("rest"));
        column->addWidget(rest);
        ChartProQuickTradeBar::Inputs inputs;
        inputs.sellText = QStringLiteral("100.00");
        inputs.buyText = QStringLiteral("101.00");
        inputs.dark = dark;
        inputs.onSell = [](double) {};
        inputs.onBuy = [](double) {};
        column->addWidget(new ChartProQuickTradeBar(inputs, &window));
        // The timeframe is one week, so the W chip is the chosen one and the others are not. Both
        // kinds are therefore looked at in one window.
        column->addWidget(new ChartProTradingHeader(
            {.symbol = QStringLiteral("GOLD"), .timeframeMs = 604'800'000, .dark = dark}, &window));
        // The chart's own surface round the boxes, as the chart window lays them on it.
        QPalette surface = window.palette();
        surface.setColor(QPalette::Window, ChartChromeLook::of(dark).background);
        window.setPalette(surface);
        window.setAutoFillBackground(true);
        window.show();
        window.activateWindow();
        // A widget only really has the keyboard in an active window; without this wait the
        // hasFocus() check below could fail for reasons that have nothing to do with the boxes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QStringList names{QStringLiteral("chart_quick_sell"), QStringLiteral("chart_quick_buy")};
        // The names come from the chips' own list, so a timeframe added there is checked here
        // without a change to this test.
        for (const auto& entry : ChartTimeframeChips::entries())
            names.append(QStringLiteral("chart_tf_chip_") + entry.first);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            auto* box = window.findChild<QToolButton*>(name);
            ASSERT_TRUE(box);
            // Both pictures show the same window in the same look, and only the keyboard moves
            // from the resting button to the box between them. What differs round the box is
            // therefore its focus mark.
            rest->setFocus(Qt::TabFocusReason);
            const QImage unfocused = window.grab().toImage();
            box->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(box->hasFocus());
            const QImage focused = window.grab().toImage();
            // The pictures are of the whole window, so the box's place has to be given in the
            // window's coordinates.
            const QRect edge(box->mapTo(&window, QPoint()), box->size());
            // The helper answers with text, and an empty text means that the ring falls short
            // nowhere.
            EXPECT_EQ(test::focusRingShortfall(focused, unfocused, edge, 2), QString());
        }
    }
}

// The header's back button and the theme switch, in both looks, draw their marks with the
// shipped icon font: no symbol a machine may lack a font for.
TEST(TradingChrome, TheHeaderDrawsNoSymbolThatNeedsAFontOfItsOwn) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // hasBack puts the back button on the header, so its mark is examined along with that of
        // the theme switch.
        ChartProTradingHeader header({.symbol = QStringLiteral("GOLD"),
                                      .dark = dark,
                                      .candle = OhlcCandle{0, 100, 101, 99, 100.5, 0},
                                      .hasBack = true});
        header.resize(900, 90);
        header.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::drawsNoSymbolGlyph(&header));
    }
}

// Holds the fakes that a panel works with. The tests own their panels as local variables, so a
// panel is gone before the fakes it points to are destroyed.
class CalyxoChartPanelTest : public ::testing::Test {
protected:
    // The panel has no parent, so the caller owns it and has to put it in a unique_ptr. It is
    // shown but the event loop has not turned yet, so its queued first steps are still to come. A
    // tap on SELL or BUY ends up in sold or bought.
    CalyxoChartPanel* make(const QString& symbol, bool pro) {
        CalyxoChartPanel::Options options;
        options.symbol = symbol;
        options.proTradingChrome = pro;
        options.onSell = [this](double price) { sold = price; };
        options.onBuy = [this](double price) { bought = price; };
        auto* panel = new CalyxoChartPanel(options, {&charts, &market, holds});
        panel->resize(900, 560);
        panel->show();
        return panel;
    }

    FakeCharts charts;
    // Shared with the panel, so the records can still be read after the panel is destroyed.
    std::shared_ptr<FakeHolds> holds = std::make_shared<FakeHolds>();
    FakeMarketWatch market;
    std::optional<double> sold;
    std::optional<double> bought;
};

TEST_F(CalyxoChartPanelTest, HoldsItsSymbolOnceAndReleasesItOnce) {
    std::unique_ptr<CalyxoChartPanel> panel(make(QStringLiteral("NIFTY"), true));
    // This has to stand before anything turns the event loop, since the hold is made only once the
    // loop runs.
    EXPECT_TRUE(holds->held.isEmpty()) << "after the first frame";
    ASSERT_TRUE(test::waitUntil([&] { return !holds->held.isEmpty(); }));
    // Waiting for the candles as well gives a wrongly repeated hold time to appear before the list
    // is compared.
    ASSERT_TRUE(test::waitUntil([&] { return !panel->cubit()->state().candles.isEmpty(); }));
    EXPECT_EQ(holds->held, QList<QStringList>{QStringList{QStringLiteral("NIFTY")}});
    // Destroying the panel is what releases the symbol, with the same list that was held.
    panel.reset();
    EXPECT_EQ(holds->released, QList<QStringList>{QStringList{QStringLiteral("NIFTY")}});

    // A blank symbol and "demo" in lower case both make a demo chart, which loads candles but
    // isn't live.
    for (const QString& demo : {QStringLiteral("  "), QStringLiteral("demo")}) {
        SCOPED_TRACE(demo.toStdString());
        std::unique_ptr<CalyxoChartPanel> demoPanel(make(demo, false));
        EXPECT_FALSE(demoPanel->isLive());
        ASSERT_TRUE(test::waitUntil([&] { return !demoPanel->cubit()->state().candles.isEmpty(); }));
    }
    // The one entry is still that of the NIFTY panel above.
    EXPECT_EQ(holds->held.size(), 1) << "a demo chart holds nothing";
}

TEST_F(CalyxoChartPanelTest, FollowsOnlyItsOwnSymbolsQuotesAndTradesWithThem) {
    std::unique_ptr<CalyxoChartPanel> panel(make(QStringLiteral("NIFTY"), true));
    ASSERT_TRUE(test::waitUntil([&] { return !panel->cubit()->state().candles.isEmpty(); }));
    settle();
    // Taken after settle(), so quotes applied while the panel was starting up don't count as a
    // reaction to GOLD.
    const int before = panel->quoteApplications();
    market.set(QStringLiteral("GOLD"), 1, 2, 1.5);
    settle();
    EXPECT_EQ(panel->quoteApplications(), before) << "another symbol's quote changes nothing";

    // The quote's key has a suffix that the chart's symbol lacks, so the loose match is tested
    // through the whole panel.
    market.set(QStringLiteral("NIFTY.S"), 22000, 22001, 22000.5);
    // Follows the first quote without a turn of the event loop and differs only in the ask. The
    // wait below therefore looks for 22002, since the earlier 22001 would prove nothing about the
    // latest quote.
    market.set(QStringLiteral("NIFTY.S"), 22000, 22002, 22000.5);
    ASSERT_TRUE(test::waitUntil([&] { return panel->cubit()->state().liveAsk == 22002; }));
    EXPECT_EQ(panel->displayBidAsk(), std::make_pair(22000.0, 22002.0));
    // With bid 22000 and ask 22002 the SELL box reports the ask and the BUY box the bid. Keep the
    // two apart when changing this: the prices differ by 2 so that a swap is noticed.
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("chart_quick_sell")), Qt::LeftButton);
    EXPECT_EQ(sold, 22002);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("chart_quick_buy")), Qt::LeftButton);
    EXPECT_EQ(bought, 22000);

    // The pro layout's theme switch changes this panel only.
    EXPECT_FALSE(panel->proDarkMode());
    QTest::mouseClick(panel->findChild<ChartThemeToggle*>(), Qt::LeftButton);
    EXPECT_TRUE(panel->proDarkMode());
    settle();
    test::GalleryShots shots;
    EXPECT_TRUE(shots.save(panel.get(), QStringLiteral("chart_panel_pro_dark")));
}

// The pro layout's chart takes the keyboard; while it holds it, and only then, it wears the
// theme's focus ring along its edge, at 3:1 against what shows there without it, in both looks;
// the ring changes nothing else, and nothing stays once the chart lets the keyboard go.
TEST_F(CalyxoChartPanelTest, TheChartWearsTheFocusRingOnlyWhileItHasTheKeyboard) {
    std::unique_ptr<CalyxoChartPanel> panel(make(QStringLiteral("DEMO"), true));
    ASSERT_TRUE(test::waitUntil([&] { return !panel->cubit()->state().candles.isEmpty(); }));
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    auto* chart = panel->findChild<TradingChartView*>();
    ASSERT_NE(chart, nullptr);
    // Strong focus means that the chart takes the keyboard both by Tab and by a click.
    ASSERT_EQ(chart->focusPolicy(), Qt::StrongFocus);
    const QRect box(chart->mapTo(panel.get(), QPoint(0, 0)), chart->size());
    constexpr int kBand = 4;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Clicks only if the look is not yet the wanted one, since a click always flips it.
        if (panel->proDarkMode() != dark)
            QTest::mouseClick(panel->findChild<ChartThemeToggle*>(), Qt::LeftButton);
        ASSERT_EQ(panel->proDarkMode(), dark);
        settle();
        // No turn of the event loop between the drawings: the live parts do not move.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        // All three pictures are brought to the same format without transparency, so they can be
        // compared pixel by pixel and as a whole.
        const QImage before = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        chart->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(chart->hasFocus());
        const QImage focused = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        chart->clearFocus();
        const QImage after = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);

        EXPECT_EQ(test::focusRingShortfall(focused, before, box, kBand), QString());
        EXPECT_TRUE(after == before) << "the ring leaves a mark once the chart lets the keyboard go";
        // The picture is measured in device pixels and the chart's box in logical ones. On a
        // screen with ratio 2 a chart that starts at 10 is found at pixel 20, so the box is scaled
        // first.
        const double ratio = focused.devicePixelRatio();
        const QRect inner = QRect(box.topLeft() * ratio, box.size() * ratio).adjusted(kBand, kBand, -kBand, -kBand);
        const QRect outer(box.topLeft() * ratio, box.size() * ratio);
        int changedElsewhere = 0;
        // A change is allowed only in the frame between the outer and the inner box, 4 pixels
        // wide. A changed pixel outside the chart or within its middle is counted.
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != before.pixel(x, y) && (!outer.contains(x, y) || inner.contains(x, y)))
                    ++changedElsewhere;
        EXPECT_EQ(changedElsewhere, 0) << "pixels the ring changes away from the chart's edge";
    }
}

// The pro header's theme switch without a mouse: Tab reaches it, it wears the focus ring in the
// chrome's light and dark looks, and Space or Enter switches the look as a click does.
TEST_F(CalyxoChartPanelTest, TheThemeSwitchIsPressedByKeys) {
    std::unique_ptr<CalyxoChartPanel> panel(make(QStringLiteral("DEMO"), true));
    ASSERT_TRUE(test::waitUntil([&] { return !panel->cubit()->state().candles.isEmpty(); }));
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    auto* toggle = panel->findChild<ChartThemeToggle*>();
    ASSERT_NE(toggle, nullptr);
    // Sends the key to whichever widget has the keyboard, as real typing would, so the test proves
    // that the switch can be reached. A failed ASSERT in here leaves only this function; the test
    // itself goes on.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        settle();
    };
    // At least one Tab: the window may have given the switch the keyboard on its own.
    const auto tabToToggle = [&] {
        // The limit of 30 ends the search when Tab never gets to the switch, instead of going
        // round for ever.
        for (int i = 0; i < 30 && (i == 0 || QApplication::focusWidget() != toggle); ++i)
            press(Qt::Key_Tab);
        return QApplication::focusWidget() == toggle;
    };
    const QRect box(toggle->mapTo(panel.get(), QPoint(0, 0)), toggle->size());
    // Both values are read before the loop starts, so the switching inside doesn't alter them. The
    // first round takes the look the panel has and the second the other one, which makes Space do
    // the change.
    for (const bool dark : {panel->proDarkMode(), !panel->proDarkMode()}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ASSERT_TRUE(tabToToggle()) << "Tab reaches the theme switch";
        if (panel->proDarkMode() != dark) {
            press(Qt::Key_Space);
            ASSERT_EQ(panel->proDarkMode(), dark) << "Space switches the look";
        }
        const QImage focused = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        press(Qt::Key_Tab);
        // If Tab had not moved on, both pictures would show the ring and comparing them would mean
        // nothing.
        ASSERT_NE(QApplication::focusWidget(), toggle);
        const QImage unfocused = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The ring follows the round switch: at the sides' ends it lies a few pixels in from the box.
        EXPECT_EQ(test::focusRingShortfall(focused, unfocused, box, 6), QString());
    }
    // The last round left the keyboard on another widget, so Tab has to find the switch again
    // before Enter is tried.
    ASSERT_TRUE(tabToToggle());
    const bool before = panel->proDarkMode();
    press(Qt::Key_Return);
    EXPECT_NE(panel->proDarkMode(), before) << "Enter switches the look";
}

TEST_F(CalyxoChartPanelTest, PlainLayoutGallery) {
    std::unique_ptr<CalyxoChartPanel> panel(make(QStringLiteral("DEMO"), false));
    ASSERT_TRUE(test::waitUntil([&] { return !panel->cubit()->state().candles.isEmpty(); }));
    settle();
    // The panel's own header, looked up by its object name, has to be there when the pro trading
    // chrome is off.
    EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("chart_panel_header")), nullptr);
    test::GalleryShots shots;
    EXPECT_TRUE(shots.save(panel.get(), QStringLiteral("calyxo_chart_page_demo")));
}

// The ticket builds its chart before the ticket reaches the window: the chart takes the theme of
// the window that holds it, and follows a switch while it is open.
TEST(OrderTicketChartTheme, FollowsTheWindowThatHoldsIt) {
    ServiceRegistry registry;
    // The only service registered here, so the ticket's chart has to open without a market feed or
    // symbol holds.
    registry.registerInstance<TradingChartServices>(std::make_shared<FakeCharts>());
    QWidget window;
    window.resize(900, 560);
    auto* theme = new ThemeController(true);
    theme->attachTo(&window);
    // Declared after the window, so it is deleted first and takes itself off the window's list of
    // children. In the opposite order the window would delete the chart and the pointer would
    // delete it again.
    std::unique_ptr<CalyxoChartPanel> chart(
        createOrderTicketChart(registry, QStringLiteral("DEMO"), QStringLiteral("Demo"), {}, nullptr));
    EXPECT_FALSE(chart->appDark()) << "no window yet";
    // Qt hides a widget when its parent changes, which is why show() has to be called on the chart
    // afterwards.
    chart->setParent(&window);
    chart->resize(window.size());
    window.show();
    chart->show();
    EXPECT_TRUE(chart->appDark());
    ASSERT_TRUE(test::waitUntil([&] { return !chart->cubit()->state().candles.isEmpty(); }));
    settle();
    test::GalleryShots shots;
    EXPECT_TRUE(shots.save(chart.get(), QStringLiteral("order_ticket_chart_dark")));
    // The next check comes without a turn of the event loop, so the chart has to follow the switch
    // at once.
    theme->setDark(false);
    EXPECT_FALSE(chart->appDark());
    settle();
    EXPECT_TRUE(shots.save(chart.get(), QStringLiteral("order_ticket_chart_light")));
}

TEST(ViewChartOpener, WithoutAWindowTheChartOpensInADialogOfTheWindow) {
    // Stands for a system that can't open a chart window: it notes what was asked for and reports
    // failure straight away, which sends the opener to its dialog.
    class FailingWindows final : public ChartWindowOpener {
    public:
        QStringList asked;
        QCoro::Task<> open(std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                           std::function<void()> onFailure) override {
            // A dash marks an absent exchange, so it can be told from one that is present but
            // empty.
            asked << exchange.value_or(QStringLiteral("-")) + QLatin1Char('|') + symbol + QLatin1Char('|') +
                         title.value_or(QString());
            onFailure();
            co_return;
        }
    };
    ServiceRegistry registry;
    registry.registerInstance<TradingChartServices>(std::make_shared<FakeCharts>());
    auto windows = std::make_shared<FailingWindows>();
    ViewChartOpener opener(windows, registry);
    QWidget window;
    window.resize(1200, 800);
    window.show();
    // A blank exchange becomes none, the symbol loses its blanks and an empty title becomes
    // "Chart", which gives "-|ABC|Chart".
    opener.open(&window, MarketWatchSymbolRef{QStringLiteral(" "), QStringLiteral(" ABC "), QString()});
    EXPECT_EQ(windows->asked, QStringList{QStringLiteral("-|ABC|Chart")});
    ASSERT_TRUE(test::waitUntil([&] { return !CommonDialog::openDialogs(&window).isEmpty(); }));
    EXPECT_EQ(CommonDialog::openDialogs(&window).first()->title(), QStringLiteral("Chart"));
    auto* surface = window.findChild<CalyxoChartPanel*>(QStringLiteral("corvantis_chart_surface"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->symbol(), QStringLiteral("ABC"));
    // Its back action closes the dialog.
    QTest::mouseClick(surface->findChild<QToolButton*>(QStringLiteral("chart_pro_back")), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return CommonDialog::openDialogs(&window).isEmpty(); }));
    // Clears away a dialog that is still open when the wait above has failed, before the window
    // itself goes.
    CommonDialog::closeAll(&window);
}

TEST(ChartWindowOrderGuide, TheTicketsLimitAndStopOrdersAreGuides) {
    struct Case {
        bool open;
        bool sell;
        const char* type;
        double price;
        std::optional<ChartWindowOrderGuide> expected;
    };
    // A guide needs an open ticket, a limit or stop loss type and a price other than 0; the last
    // three cases each lack one of these. Blanks and case in the type don't matter, and the
    // guide's last field carries the sell side.
    const Case cases[] = {
        {true, true, "LIMIT", 101.5, ChartWindowOrderGuide{101.5, ChartOrderGuideKind::limit, true}},
        {true, false, " stop loss ", 99, ChartWindowOrderGuide{99, ChartOrderGuideKind::stopLoss, false}},
        {true, true, "MARKET", 101.5, std::nullopt},
        {true, true, "LIMIT", 0, std::nullopt},
        {false, true, "LIMIT", 101.5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OrderTicketSnapshot ticket;
        ticket.open = c.open;
        ticket.isSell = c.sell;
        ticket.orderType = QString::fromLatin1(c.type);
        ticket.price = c.price;
        EXPECT_EQ(chartWindowOrderGuideFor(ticket), c.expected);
    }
}
