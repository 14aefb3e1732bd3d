#include "core/state/shared_outcome.h"
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace brakenvale {
namespace {

using namespace panels_test;

SpotIndexEntry entry(const QString& symbol, const QString& title = {}) {
    SpotIndexEntry e;
    e.symbol = symbol;
    e.title = title;
    return e;
}

MarketQuoteTick quote(double bid, double ask, double last, double change = 0) {
    MarketQuoteTick q;
    q.bid = bid;
    q.ask = ask;
    q.last = last;
    q.changePercent = change;
    return q;
}

TEST(MarketTickerQuote, PricesAndPercents) {
    struct Case {
        double value;
        const char* text;
    };
    for (const Case c : {Case{1234.5, "1,234.50"}, Case{12.5, "12.5"}, Case{12, "12"}, Case{0, "--"}, Case{-3, "--"},
                         Case{0.5, "0.5000"},
                         // rounded as the money text rounds, where the double's own rounding
                         // writes 1,000.00 and 2.67
                         Case{1000.005, "1,000.01"}, Case{2.675, "2.68"}, Case{1234567.5, "1,234,567.50"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MarketTickerQuote::formatPrice(c.value), QString::fromLatin1(c.text));
    }
    EXPECT_EQ((MarketTickerQuote{{}, 0, 0, 0, 1.234}).formattedPercent(), QStringLiteral("+1.23%"));
    EXPECT_EQ((MarketTickerQuote{{}, 0, 0, 0, -1.234}).formattedPercent(), QStringLiteral("1.23%"));
    EXPECT_EQ((MarketTickerQuote{{}, 0, 0, 0, 0}).formattedPercent(), QStringLiteral("0.00%"));
    const MarketTickerQuote askOnly{QStringLiteral("X"), 102, 0, 102, 0};
    EXPECT_EQ(askOnly.formattedBid(), QStringLiteral("102"));
    EXPECT_EQ(askOnly.formattedAsk(), QStringLiteral("102"));
}

TEST(SpotIndexQuotes, KeysPrefixesAndTheRowFallback) {
    MarketWatchData state;
    state.liveQuotesBySymbol.insert(QStringLiteral("NIFTY50"), quote(0, 0, 22150, 0.5));
    state.liveQuotesBySymbol.insert(QStringLiteral("GOLD"), quote(0, 0, 0));
    MarketItem gold = panelRow(QStringLiteral("g"), QStringLiteral("MCX"), QStringLiteral("GOLD"));
    gold.buyPrice = 71000;
    gold.sellPrice = 71010;
    state.items = {gold};
    state.liveQuotesBySymbol.insert(QStringLiteral("SILVER"), quote(0, 102, 0));
    state.liveQuotesBySymbol.insert(QStringLiteral("CRUDEOILM"), quote(6100, 6102, 6101));
    const QList<MarketTickerQuote> quotes =
        mapSpotIndexQuotes({entry(QStringLiteral("NIFTY 50"), QStringLiteral("Nifty")), entry(QStringLiteral("NIFTY")),
                            entry(QStringLiteral("GOLD")), entry(QStringLiteral("SILVER")), entry(QString(), QString()),
                            entry(QStringLiteral("CRUDEOIL"))},
                           loadedMarketWatch(state));
    ASSERT_EQ(quotes.size(), 5);  // the entry without a label is dropped
    EXPECT_EQ(quotes[4].last, 0); // CRUDEOILM is another instrument: CRUDEOIL has no quote
    EXPECT_EQ(quotes[0].label, QStringLiteral("Nifty"));
    EXPECT_EQ(quotes[0].last, 22150);
    EXPECT_EQ(quotes[1].last, 22150); // NIFTY finds NIFTY50 by its prefix
    EXPECT_EQ(quotes[2].bid, 71000);  // a quote without prices gives way to the row
    EXPECT_EQ(quotes[2].last, 71005);
    EXPECT_EQ(quotes[3].last, 102);
    // Without a loaded state every price is 0.
    EXPECT_EQ(
        mapSpotIndexQuotes({entry(QStringLiteral("GOLD"))}, MarketWatchState{.status = LoadStatus::loading})[0].last,
        0);
}

TEST(MarketWatchTickerStrip, PeriodAndSegments) {
    EXPECT_EQ(tickerPeriodMs(3000, 42), 71429);
    EXPECT_EQ(tickerPeriodMs(300, 42), 10000);
    EXPECT_EQ(tickerSegmentCount(1000, 400), 5);
    EXPECT_EQ(tickerSegmentCount(1000, 1500), 3); // a segment wider than the view
    EXPECT_GE(tickerSegmentCount(100, 5000), 2);
}

// The strip keeps the advances of the texts it measured: a new font measures them again, so its
// tiles never keep the old font's width.
TEST(MarketWatchTickerStrip, ANewFontMeasuresTheTilesAgain) {
    auto window = panelWindow();
    auto* strip = new MarketWatchTickerStrip(window.get());
    strip->setGeometry(0, 0, 800, 28);
    const QList<MarketTickerQuote> quotes{{QStringLiteral("NIFTY"), 22150, 22149, 22151, 0.4}};
    QFont small = strip->font();
    small.setPixelSize(10);
    strip->setFont(small);
    strip->setQuotes(quotes);
    const double smallWidth = strip->segmentWidth();
    ASSERT_GT(smallWidth, 0);
    QFont large = small;
    large.setPixelSize(20);
    strip->setFont(large);
    strip->setQuotes(quotes);
    EXPECT_GT(strip->segmentWidth(), smallWidth * 1.5);
}

TEST(MarketWatchTickerStrip, LivePricesKeepTheScrollRunning) {
    auto window = panelWindow();
    auto* strip = new MarketWatchTickerStrip(window.get());
    strip->setGeometry(0, 0, 800, 28);
    strip->show();
    strip->setQuotes({{QStringLiteral("NIFTY"), 22150, 22149, 22151, 0.4}});
    ASSERT_GT(strip->segmentWidth(), 0);
    EXPECT_EQ(strip->periodMs(), 10000);
    strip->advance(2500);
    EXPECT_NEAR(strip->progress(), 0.25, 1e-9);
    strip->setQuotes({{QStringLiteral("NIFTY"), 22160, 22159, 22161, 0.5}});
    EXPECT_NEAR(strip->progress(), 0.25, 1e-9);
    strip->advance(7500);
    EXPECT_NEAR(strip->progress(), 0, 1e-9); // wraps to the same picture
    strip->setQuotes({});
    EXPECT_EQ(strip->progress(), 0);
}

// Paint events a widget receives, with the union of their regions.
class TickerPaintCounter : public QObject {
public:
    explicit TickerPaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QWidget* m_widget;
};

// The scroll runs at 30 frames a second or fewer, draws its tiles once and moves the picture:
// a frame paints the strip at once and nothing beside it, a move of less than a pixel repaints
// nothing, and the scroll stops while the strip is hidden.
TEST(MarketWatchTickerStrip, AFrameRepaintsOnlyTheStripAndStopsWhenHidden) {
    auto window = panelWindow();
    auto* strip = new MarketWatchTickerStrip(window.get());
    strip->setGeometry(0, 100, 800, 28);
    auto* neighbour = new QWidget(window.get());
    neighbour->setGeometry(0, 140, 800, 200);
    neighbour->show();
    strip->show();
    strip->setQuotes({{QStringLiteral("NIFTY"), 22150, 22149, 22151, 0.4}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(strip->isScrolling());
    EXPECT_GE(strip->frameIntervalMs(), 33);
    QCoreApplication::processEvents();

    TickerPaintCounter stripPaints(strip);
    TickerPaintCounter windowPaints(window.get());
    TickerPaintCounter neighbourPaints(neighbour);
    const int pixelMs = int(std::ceil(strip->periodMs() / strip->segmentWidth()));
    // Each frame paints at once, on the beat's own pass, without a repaint posted to wake the
    // event loop once more.
    for (int frame = 0; frame < 5; ++frame) {
        strip->advance(pixelMs * 2);
        EXPECT_EQ(stripPaints.paints, frame + 1);
    }
    EXPECT_EQ(neighbourPaints.paints, 0);
    EXPECT_TRUE(QRegion(strip->geometry()).united(windowPaints.region) == QRegion(strip->geometry()))
        << "the window repainted outside the strip";

    // Less than a pixel: nothing to draw.
    QCoreApplication::processEvents();
    const int before = stripPaints.paints;
    // A move that stays short of the next whole-pixel step from where the strip stands.
    const double at = strip->segmentWidth() * strip->progress();
    const double room = std::floor(at + 0.5) + 0.5 - at; // pixels to the next rounding step
    strip->advance(int(std::floor(room / 2 * strip->periodMs() / strip->segmentWidth())));
    QCoreApplication::processEvents();
    EXPECT_EQ(stripPaints.paints, before);

    strip->hide();
    EXPECT_FALSE(strip->isScrolling());
    strip->show();
    EXPECT_TRUE(strip->isScrolling());
    window->hide();
    EXPECT_FALSE(strip->isScrolling());
}

// A strip 800 wide on a bar of its own, filled with one colour when `solidBackdrop`.
MarketWatchTickerStrip* stripOnBar(QWidget& window, bool solidBackdrop) {
    auto* bar = new QWidget(&window);
    bar->setGeometry(0, 0, 900, 40);
    bar->setAutoFillBackground(solidBackdrop);
    QPalette colours = bar->palette();
    colours.setColor(QPalette::Window, QColor(0xf4, 0xf1, 0xea));
    bar->setPalette(colours);
    bar->show();
    auto* strip = new MarketWatchTickerStrip(bar);
    strip->setGeometry(0, 6, 800, 28);
    strip->show();
    return strip;
}

// A frame shows the same picture moved left by the scroll's whole pixels, seams between the
// copies of the segment included, over a backdrop of one colour and over none alike.
TEST(MarketWatchTickerStrip, AFrameIsTheLastPictureMoved) {
    for (const bool solidBackdrop : {true, false}) {
        SCOPED_TRACE(solidBackdrop ? "over a backdrop of one colour" : "over no backdrop");
        auto window = panelWindow();
        MarketWatchTickerStrip* strip = stripOnBar(*window, solidBackdrop);
        strip->setQuotes({{QStringLiteral("GOLD"), 71250, 71240, 71260, -0.31}});
        settle();
        ASSERT_GT(strip->segmentWidth(), 0);
        ASSERT_LT(strip->segmentWidth() * 2, 800) << "two seams in view";
        const auto shift = [&] { return int(std::lround(strip->segmentWidth() * strip->progress())); };
        // Four steps of a third of the period: one of them wraps the scroll to its start.
        for (int step = 0; step < 4; ++step) {
            const QImage before = strip->grab().toImage();
            const int from = shift();
            strip->advance(strip->periodMs() / 3);
            const QImage after = strip->grab().toImage();
            const int moved = (shift() - from + int(strip->segmentWidth())) % int(strip->segmentWidth());
            ASSERT_GT(moved, 0);
            int differing = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 18; x < after.width() - 18 - moved; ++x)
                    differing += after.pixel(x, y) != before.pixel(x + moved, y);
            EXPECT_EQ(differing, 0) << "step " << step << " moved " << moved << " pixels";
        }
    }
}

// New prices of the same widths are drawn over the old picture in place: the strip shows what
// one drawn afresh with those prices shows, over a backdrop of one colour and over none alike,
// a change of colour (the percent turning negative) and of width (every text moving) included.
TEST(MarketWatchTickerStrip, NewPricesDrawnInPlaceShowWhatAFreshStripShows) {
    const QList<MarketTickerQuote> first{{QStringLiteral("GOLD"), 71250, 71240, 71260, 0.31},
                                         {QStringLiteral("NIFTY"), 22220.47, 22220.40, 22224.91, 0.52}};
    const QList<QList<MarketTickerQuote>> later{{{QStringLiteral("GOLD"), 71251, 71248, 71263, 0.35}, first[1]},
                                                {{QStringLiteral("GOLD"), 71251, 71248, 71263, -0.35},
                                                 {QStringLiteral("NIFTY"), 22221.05, 22220.99, 22226.13, 0.58}},
                                                {{QStringLiteral("GOLD"), 171251, 71248, 71263, -0.35}, first[1]}};
    for (const bool solidBackdrop : {true, false}) {
        SCOPED_TRACE(solidBackdrop ? "over a backdrop of one colour" : "over no backdrop");
        auto window = panelWindow();
        MarketWatchTickerStrip* strip = stripOnBar(*window, solidBackdrop);
        strip->setQuotes(first);
        settle();
        (void)strip->grab();
        for (int i = 0; i < later.size(); ++i) {
            strip->setQuotes(later[i]);
            const QImage inPlace = strip->grab().toImage();
            auto freshWindow = panelWindow();
            MarketWatchTickerStrip* fresh = stripOnBar(*freshWindow, solidBackdrop);
            fresh->setQuotes(later[i]);
            settle();
            ASSERT_EQ(fresh->progress(), strip->progress());
            const QImage drawn = fresh->grab().toImage();
            ASSERT_EQ(inPlace.size(), drawn.size());
            int differing = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    differing += inPlace.pixel(x, y) != drawn.pixel(x, y);
            EXPECT_EQ(differing, 0) << "prices " << i;
        }
    }
}

// Prices that arrive after the first "--" widen the tiles: the segment is measured again, so
// the copies side by side never overlap, and the scroll keeps its place.
TEST(MarketWatchTickerStrip, WiderPricesWidenTheSegment) {
    auto window = panelWindow();
    auto* strip = new MarketWatchTickerStrip(window.get());
    strip->setGeometry(0, 0, 800, 28);
    strip->show();
    strip->setQuotes({{QStringLiteral("Gold"), 0, 0, 0, 0}, {QStringLiteral("Nifty 50"), 0, 0, 0, 0}});
    const double empty = strip->segmentWidth();
    ASSERT_GT(empty, 0);
    strip->advance(2500);
    const double progress = strip->progress();
    strip->setQuotes({{QStringLiteral("Gold"), 70977, 70977, 71168, 0.74},
                      {QStringLiteral("Nifty 50"), 22220.47, 22220.47, 22224.91, 0.52}});
    EXPECT_GT(strip->segmentWidth(), empty + 50);
    EXPECT_NEAR(strip->progress(), progress, 1e-9);
}

QCoro::Task<Result<QList<SpotIndexEntry>>>
waitForSelection(std::shared_ptr<SharedOutcome<std::optional<Result<QList<SpotIndexEntry>>>>> answer) {
    auto waiting = SharedOutcome<std::optional<Result<QList<SpotIndexEntry>>>>::wait(answer);
    std::optional<Result<QList<SpotIndexEntry>>> got = co_await waiting;
    co_return Result<QList<SpotIndexEntry>>(*got);
}

TEST(SpotIndexTickerSection, PlaceholderThenTilesAndNoSpaceForAnEmptySelection) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        auto window = panelWindow();
        PanelMarketWatch market;
        MarketWatchData state;
        state.liveQuotesBySymbol.insert(QStringLiteral("NIFTY"), quote(1, 2, 3));
        market.load(state);
        using Reply = std::optional<Result<QList<SpotIndexEntry>>>;
        auto answer = std::make_shared<SharedOutcome<Reply>>();
        auto bloc = std::make_shared<SpotIndexTickerBloc>([answer] { return waitForSelection(answer); });
        auto* section = new SpotIndexTickerSection(bloc, market.bloc, window.get());
        QSignalSpy space(section, &SpotIndexTickerSection::takesSpaceChanged);
        ASSERT_TRUE(test::waitUntil([&] { return space.count() == 1; }));
        EXPECT_TRUE(space.at(0).at(0).toBool());
        EXPECT_TRUE(section->strip()->isPlaceholder());
        answer->settle(Result<QList<SpotIndexEntry>>(empty ? QList<SpotIndexEntry>{}
                                                           : QList<SpotIndexEntry>{entry(QStringLiteral("NIFTY"))}));
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::loaded; }));
        settle();
        if (empty) {
            ASSERT_EQ(space.count(), 2);
            EXPECT_FALSE(space.at(1).at(0).toBool());
            market.load(state); // another state: not told again
            settle();
            EXPECT_EQ(space.count(), 2);
        } else {
            EXPECT_EQ(space.count(), 1);
            EXPECT_FALSE(section->strip()->isPlaceholder());
            ASSERT_EQ(section->strip()->quotes().size(), 1);
            EXPECT_EQ(section->strip()->quotes()[0].last, 3);
            // Its symbols were subscribed for live quotes.
            EXPECT_TRUE(market.bloc.activeTickers().contains(QStringLiteral("NIFTY")) ||
                        !market.marketData.subscribes.isEmpty() || !market.connection.tickerSends.isEmpty());
        }
    }
}

// The section holds its symbols' live quotes once, however often the selection or the market
// watch reloads: a symbol dropped from the selection, and every symbol when the section goes,
// is let go of, while a symbol another holder (a chart) also holds stays subscribed.
TEST(SpotIndexTickerSection, HoldsItsSymbolsOnceAndLetsGoOfThem) {
    auto window = panelWindow();
    PanelMarketWatch market;
    market.load(MarketWatchData{});
    auto selection = std::make_shared<QList<SpotIndexEntry>>(
        QList<SpotIndexEntry>{entry(QStringLiteral("NIFTY")), entry(QStringLiteral("GOLD"))});
    auto bloc = std::make_shared<SpotIndexTickerBloc>(
        [selection]() -> QCoro::Task<Result<QList<SpotIndexEntry>>> { co_return *selection; });
    auto* section = new SpotIndexTickerSection(bloc, market.bloc, window.get());
    const auto active = [&](const char* symbol) {
        return market.bloc.activeTickers().contains(QString::fromLatin1(symbol), Qt::CaseInsensitive);
    };
    ASSERT_TRUE(test::waitUntil([&] { return active("NIFTY") && active("GOLD"); }));
    market.bloc.add(SubscribeSymbolsForLiveQuotesEvent{{QStringLiteral("GOLD")}}); // a chart's hold
    for (int reload = 0; reload < 3; ++reload) {
        bloc->add(LoadSpotIndexTickerEvent{});
        market.load(MarketWatchData{});
    }
    *selection = {entry(QStringLiteral("GOLD"))};
    bloc->add(LoadSpotIndexTickerEvent{});
    settle();
    EXPECT_FALSE(active("NIFTY")) << "dropped from the selection";
    EXPECT_TRUE(active("GOLD"));
    delete section;
    settle();
    EXPECT_TRUE(active("GOLD")) << "the chart still holds it";
    market.bloc.add(ReleaseLiveQuotesSymbolsEvent{{QStringLiteral("GOLD")}});
    settle();
    EXPECT_FALSE(active("GOLD")) << "no holder is left";
}

// Every text of a tile (label, bid, ask, change up and down) reads at 4.5:1 on the bar in both
// themes; measured on the second segment, clear of the faded ends.
TEST(MarketWatchTickerStrip, TileTextsReadInBothThemes) {
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {1600, 40});
        auto* strip = new MarketWatchTickerStrip(window.get());
        strip->setGeometry(0, 0, 1600, 28);
        strip->show();
        const QList<MarketTickerQuote> quotes{{QStringLiteral("NIFTY 50"), 22150.4, 22149, 22151, 0.42},
                                              {QStringLiteral("GOLD"), 71250, 71240, 71260, -0.31}};
        strip->setQuotes(quotes);
        settle();
        ASSERT_GT(strip->segmentWidth(), 0);
        ASSERT_LT(strip->segmentWidth() * 2, 1600 - 40);
        QFont bold = strip->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        double x = strip->segmentWidth() - std::lround(strip->segmentWidth() * strip->progress());
        QList<test::TextArea> areas;
        for (const MarketTickerQuote& q : quotes) {
            for (const QString& text : {q.label, q.formattedBid(), q.formattedAsk(), q.formattedPercent()}) {
                areas.append({text, QRect(int(x), 2, fm.horizontalAdvance(text), 24)});
                x += fm.horizontalAdvance(text) + 8;
            }
            x += 22 - 8;
        }
        EXPECT_TRUE(test::textsReadable(window.get(), areas)) << (dark ? "dark" : "light");
    }
}

TEST(TickerStripGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {700, 40});
        auto* strip = new MarketWatchTickerStrip(window.get());
        strip->setGeometry(0, 0, 700, 28);
        strip->show();
        strip->setQuotes({{QStringLiteral("NIFTY 50"), 22150.4, 22149, 22151, 0.42},
                          {QStringLiteral("GOLD"), 71250, 71240, 71260, -0.31}});
        settle();
        EXPECT_TRUE(
            shots.save(strip, dark ? QStringLiteral("ticker_strip_dark") : QStringLiteral("ticker_strip_light")));
    }
}

} // namespace
} // namespace brakenvale
