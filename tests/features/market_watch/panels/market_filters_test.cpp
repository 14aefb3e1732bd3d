/*
 * Checks the market filter bar at three levels: the model computed from a plain state, the widget
 * wired to recording callbacks, and the widget driven by real clicks. The model tests hand a
 * MarketWatchData straight to buildMarketFiltersModel, so they need neither a window nor a bloc.
 * The widget tests load a state into a PanelMarketWatch, build the bar over its bloc and then read
 * the bar's model or dropdowns. In the click tests a choice goes from a dropdown through the
 * filter actions into the bloc, and the assertions read the state that comes out. A gallery test
 * lays the bar out in both themes and measures its fields and label ink.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "features/market_watch/presentation/desktop/panels/market_filters.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace panels_test;

// The expiry stays text here, while the market rows of the driven tests carry it as a QDateTime.
// Left out, it is a null string, which stands for a symbol without expiry.
SymbolSetting record(const QString& symbol, const QString& title, const QString& expiry = {}) {
    SymbolSetting s;
    s.symbol = symbol;
    s.title = title;
    s.expiryDate = expiry;
    return s;
}

// The five trade exchanges are the same whatever is selected, and the selection is not checked
// against them. A null exchange therefore gives the state in which nothing has been chosen yet.
// The lower-case "nse" matters: the spelling test expects that exact form back.
MarketWatchData exchangeState(const QString& exchange, QList<SymbolSetting> symbols) {
    MarketWatchData state;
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

// Two symbols share the title ABC, so the label alone cannot identify them: the second becomes
// "ABC (2)" and symbolByLabel leads back to ABC2. NIFTY has no title and is labelled by its
// symbol.
TEST(MarketFiltersModel, LabelsTicksAndTheTradeExchangesSpelling) {
    // The selection differs from the listed "nse" in case and in surrounding spaces. It must still
    // match, and shownExchange must return the list's spelling, because the dropdown can only show
    // a value that equals one of its options.
    MarketWatchData state =
        exchangeState(QStringLiteral(" NSE "), {record(QStringLiteral("ABC1"), QStringLiteral("ABC")),
                                                record(QStringLiteral("ABC2"), QStringLiteral("ABC")),
                                                record(QStringLiteral("NIFTY"), QString())});
    // A row on the tab is what makes a label ticked. The symbol " abc2 " has to match ABC2 despite
    // its case and spaces, which gives the tick on "ABC (2)".
    state.filteredItems = {panelRow(QStringLiteral("r"), QStringLiteral("nse"), QStringLiteral(" abc2 "))};
    const MarketFiltersModel m = buildMarketFiltersModel(state, {});
    EXPECT_EQ(m.shownExchange, std::optional<QString>(QStringLiteral("nse")));
    EXPECT_EQ(m.labels.first(), QStringLiteral("NIFTY")); // NSE ranks its indices first
    EXPECT_EQ(m.symbolByLabel.value(QStringLiteral("ABC (2)")), QStringLiteral("ABC2"));
    EXPECT_EQ(m.selectedLabels, (QStringList{QStringLiteral("ABC (2)")}));
    EXPECT_FALSE(m.offersSelectAll);
    // Nothing but the exchange changes, so the differing offersSelectAll comes from the exchange
    // and not from the symbols or rows.
    state.selectedExchange = QStringLiteral("MCX");
    EXPECT_TRUE(buildMarketFiltersModel(state, {}).offersSelectAll);
}

TEST(MarketFiltersModel, OptionExchangesFilterByTypeAndExpiryButListEveryExpiry) {
    // The first two records differ in nothing but the last letters of the symbol, so call or put
    // has to be derived from that text. The titles are null, which makes each label the symbol
    // itself.
    MarketWatchData state = exchangeState(QStringLiteral("NSECEPE"),
                                          {record(QStringLiteral("N24100CE"), {}, QStringLiteral("2026-01-29")),
                                           record(QStringLiteral("N24100PE"), {}, QStringLiteral("2026-01-29")),
                                           record(QStringLiteral("N24200PE"), {}, QStringLiteral("2026-02-26"))});
    state.selectedType = QStringLiteral("PUT");
    MarketFiltersModel m = buildMarketFiltersModel(state, {});
    EXPECT_TRUE(m.optionExchange);
    EXPECT_EQ(m.symbolPickerLabel, QStringLiteral("Prices"));
    // PUT drops N24100CE and keeps both PE symbols, whose dates differ. Three records hold two
    // distinct dates, so the expiry list has two entries, not three.
    EXPECT_EQ(m.labels, (QStringList{QStringLiteral("N24100PE"), QStringLiteral("N24200PE")}));
    EXPECT_EQ(m.expiryOptions, (QStringList{QStringLiteral("26/01/29"), QStringLiteral("26/02/26")}));
    // The label is written year first: "26/02/26" is year 26, month 02, day 26, and has to come
    // back as 2026-02-26. Type and expiry then apply together, which leaves N24200PE alone.
    state.selectedExpiry = readExpiryChoice(QStringLiteral("26/02/26"));
    ASSERT_TRUE(state.selectedExpiry.has_value());
    EXPECT_EQ(state.selectedExpiry->date(), QDate(2026, 2, 26));
    m = buildMarketFiltersModel(state, {});
    EXPECT_EQ(m.labels, (QStringList{QStringLiteral("N24200PE")}));
    // Text that does not parse yields no choice at all instead of an invalid date, so a caller can
    // store the result directly as "no expiry chosen".
    EXPECT_FALSE(readExpiryChoice(QStringLiteral("not a date")).has_value());
}

// Both calls get the same state with BINARY selected; the session role alone decides whether it is
// shown. The selection in the state is not touched by building the model.
TEST(MarketFiltersModel, BinaryExchangeShowsNoValueWithoutBinaryTrading) {
    const MarketWatchData state = exchangeState(QStringLiteral("BINARY"), {});
    EXPECT_FALSE(buildMarketFiltersModel(state, {.sessionRole = QStringLiteral("broker")}).shownExchange.has_value());
    EXPECT_EQ(buildMarketFiltersModel(state, {.sessionRole = QStringLiteral("client")}).shownExchange,
              std::optional<QString>(QStringLiteral("BINARY")));
}

TEST(MarketFilters, TheTabsRowLimitAndTheEventsSent) {
    PanelMarketWatch market;
    // Neither MCX symbol is on the tab yet, so each tick would add a row. With the 99 rows below,
    // one tick gives exactly 100 and is accepted, while ticking both would give 101.
    MarketWatchData state = exchangeState(QStringLiteral("MCX"),
                                          {record(QStringLiteral("GOLD"), {}), record(QStringLiteral("SILVER"), {})});
    for (int i = 0; i < 99; ++i)
        state.items.append(panelRow(QString::number(i), QStringLiteral("NSE"), QStringLiteral("S%1").arg(i)));
    state.filteredItems = state.items;
    market.load(state);
    QList<QStringList> sent;
    QList<std::optional<QString>> exchanges;
    MarketFiltersContext context;
    // These callbacks record and do not pass anything on to the bloc. A choice made through the
    // bar therefore leaves the state as it was, and the row count changes only when the test loads
    // a new state.
    context.actions.filterBySymbols = [&sent](QStringList s) { sent.append(s); };
    context.actions.filterByExchange = [&exchanges](std::optional<QString> e) { exchanges.append(e); };
    // Declared after the bloc and the recording lists, so it is destroyed before them and takes
    // the bar along while everything the bar refers to still exists.
    auto window = panelWindow();
    auto* bar = new MarketFilters(market.bloc, context, window.get());
    EXPECT_TRUE(bar->model().canTickOne());
    EXPECT_FALSE(bar->model().canTickAll()); // 99 + 2 would pass 100
    EXPECT_TRUE(bar->chooseLabels({QStringLiteral("GOLD")}));
    EXPECT_FALSE(bar->chooseLabels({QStringLiteral("GOLD"), QStringLiteral("SILVER")}));
    // The refused pair must not have been sent: the list holds the single accepted choice.
    EXPECT_EQ(sent, (QList<QStringList>{{QStringLiteral("GOLD")}}));
    state.items.append(panelRow(QStringLiteral("g"), QStringLiteral("MCX"), QStringLiteral("GOLD")));
    state.filteredItems = state.items;
    // Loading again with the bar alive checks that its model follows the bloc and is not fixed at
    // construction.
    market.load(state);
    EXPECT_FALSE(bar->model().canTickOne()); // 100 rows
    EXPECT_TRUE(bar->chooseLabels({}));      // unticking always works
    // An empty choice is sent as nullopt, not as an empty string, so the receiver can tell "no
    // exchange" from a name.
    bar->chooseExchange(QString());
    bar->chooseExchange(QStringLiteral("NSE"));
    EXPECT_EQ(exchanges, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("NSE")}));
}

// The bar in the page's place at 1280 x 720: every labelled field lies inside it (none clipped).
TEST(MarketFiltersGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {1280, 720});
        // Setting the palette alone would not paint anything; autoFillBackground below makes the
        // window fill itself with this colour, which the contrast check later takes as the ground.
        QPalette surface = window->palette(); // the page's surface, as the bar sits on it
        surface.setColor(QPalette::Window, themeColor(ColorRole::cardSurface, dark));
        window->setPalette(surface);
        window->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(8, 0, 8, 8);
        PanelMarketWatch market;
        // An option exchange is selected because it brings the Call / Put and Expiry fields into
        // the bar, the widest case for the clipping check.
        MarketWatchData state = exchangeState(QStringLiteral("NSECEPE"),
                                              {record(QStringLiteral("N1CE"), {}, QStringLiteral("2026-01-29"))});
        market.load(state);
        auto* bar = new MarketFilters(market.bloc, {}, window.get());
        column->addWidget(bar);
        column->addStretch(1);
        // Positions are valid only after the layout has run, so it is activated and the pending
        // events are processed before anything is measured.
        window->layout()->activate();
        settle();
        const QList<AppDropdown*> fields = bar->findChildren<AppDropdown*>();
        // Guards the loop below: with no dropdown found it would check nothing and still pass.
        ASSERT_EQ(fields.size(), 4);
        for (const AppDropdown* field : fields) {
            if (!field->isVisible())
                continue;
            // The field may sit inside inner widgets, so its corner is mapped into the bar's
            // coordinates before the two rectangles are compared.
            const QRect inBar(field->mapTo(bar, QPoint(0, 0)), field->size());
            EXPECT_TRUE(bar->rect().contains(inBar)) << field->options().label.value_or(QString()).toStdString();
            // The label over the field reads against the surface: some of its ink is far from it.
            const QImage picture =
                window->grab(QRect(field->mapTo(window.get(), QPoint(0, 0)), QSize(field->width(), 16))).toImage();
            // Contrast is the largest grey distance of any pixel from the surface, on a scale of 0
            // to 255. On a surface of grey 250, a darkest pixel of 100 gives 150 and passes, one
            // of 140 gives 110 and fails.
            const int ground = qGray(themeColor(ColorRole::cardSurface, dark).rgb());
            int contrast = 0;
            // The bounds come from the picture and not from the 16 units asked for, since a scaled
            // screen returns more pixels than that.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    contrast = std::max(contrast, std::abs(qGray(picture.pixel(x, y)) - ground));
            EXPECT_GT(contrast, 120) << field->options().label.value_or(QString()).toStdString();
        }
        EXPECT_GE(bar->height(), 50);
        EXPECT_TRUE(shots.save(window.get(),
                               dark ? QStringLiteral("market_filters_dark") : QStringLiteral("market_filters_light")));
    }
}

// The bar over a market watch holder with its row sources: the exchange's symbols are read from
// the scripted market rows pages; real clicks on the bar's dropdowns.
class MarketFiltersDrivenTest : public ::testing::Test {
protected:
    // The order matters: row sources are attached before the state is loaded, and the state is
    // loaded before the bar is built over the bloc.
    void SetUp() override {
        repo.listAnswer =
            Result<QList<Watchlist>>(QList<Watchlist>{Watchlist{QStringLiteral("55"), QStringLiteral("All")}});
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        // The callback reads the bloc's state at the time of each call, so the rows object works
        // on the current tab and not on a copy from set-up.
        stores =
            std::make_unique<test::MarketWatchLocalRows>(repo, [this] { return loadedStateOf(market.bloc.state()); });
        // Starts from the local rows' own sources and replaces just the pages, so ticking and
        // unticking still run through the stores.
        MarketWatchBloc::RowSources sources = stores->rowSources();
        // The keys are the ids of the trade exchanges below as text: "2" is MCX and "5" is
        // NSECEPE. NSE has no entry and would read as an empty list.
        QHash<QString, QList<MarketItem>> byExchange;
        byExchange.insert(QStringLiteral("2"), {option("MCX", "GOLD", 21, {}), option("MCX", "SILVER", 22, {})});
        byExchange.insert(QStringLiteral("5"),
                          {option("NSECEPE", "N100CE", 51, "2026-01-29"), option("NSECEPE", "N100PE", 52, "2026-01-29"),
                           option("NSECEPE", "N200PE", 53, "2026-02-26")});
        // The table is copied into the closure because it is called long after this function's
        // local has gone.
        sources.pages = [byExchange](int page, std::optional<bool>,
                                     QString exchangeId) -> QCoro::Task<Result<MarketRowsPage>> {
            // Page 1 carries all of an exchange's rows and any other page is empty, so reading on
            // finds nothing more. An unknown id gives an empty page, not a failure.
            co_return Result<MarketRowsPage>(
                MarketRowsPage{page == 1 ? byExchange.value(exchangeId) : QList<MarketItem>{}});
        };
        market.bloc.attachRowSources(sources);
        MarketWatchData state;
        state.tradeExchanges = {{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}, {5, QStringLiteral("NSECEPE")}};
        // The three rows cover the cases of choosing MCX: ACC belongs to another exchange, GOLD is
        // among the scripted MCX symbols, and CRUDE is on MCX but not among them.
        state.items = {panelRow(QStringLiteral("a"), QStringLiteral("NSE"), QStringLiteral("ACC")),
                       panelRow(QStringLiteral("g"), QStringLiteral("MCX"), QStringLiteral("GOLD")),
                       panelRow(QStringLiteral("c"), QStringLiteral("MCX"), QStringLiteral("CRUDE"))};
        state.filteredItems = state.items;
        market.load(state);
        window = panelWindow(false, {1280, 720});
        auto* column = new QVBoxLayout(window.get());
        MarketFiltersContext context;
        context.sessionRole = QStringLiteral("admin");
        // These are the real filter actions on the bloc, unlike the recording callbacks above, so
        // a click changes the state the tests read.
        context.actions = marketWatchFilterActions(market.bloc);
        bar = new MarketFilters(market.bloc, context, window.get());
        column->addWidget(bar);
        column->addStretch(1);
        window->layout()->activate();
        settle();
    }
    // The window goes first and takes the bar with it. The stores follow while the bloc is still
    // alive, since their callback reads its state.
    void TearDown() override {
        window.reset();
        stores.reset();
    }

    // The symbol doubles as the row id. A null expiry leaves the row without one, as for the MCX
    // rows; a date is set at midnight UTC, so it does not depend on the machine's time zone.
    static MarketItem option(const char* exchange, const char* symbol, qint64 id, const char* expiry) {
        MarketItem row =
            panelRow(QString::fromLatin1(symbol), QString::fromLatin1(exchange), QString::fromLatin1(symbol));
        row.symbolId = id;
        if (expiry)
            row.expiry = QDateTime(QDate::fromString(QString::fromLatin1(expiry), Qt::ISODate), QTime(0, 0), Qt::UTC);
        return row;
    }
    // Returns null for a field that exists but is hidden, so asserting on the result also proves
    // the field is on screen.
    AppDropdown* field(const QString& label) const {
        for (AppDropdown* dropdown : bar->findChildren<AppDropdown*>())
            if (dropdown->options().label == label && dropdown->isVisible())
                return dropdown;
        return nullptr;
    }
    // Found by type and not by label, since the label changes between "Symbol" and "Prices" with
    // the exchange.
    AppDropdown* picker() const {
        for (AppDropdown* dropdown : bar->findChildren<AppDropdown*>())
            if (dropdown->options().type == AppDropdownType::multiSelect)
                return dropdown;
        return nullptr;
    }
    // Opens a dropdown by a click and clicks the row of `text`.
    void choose(AppDropdown* dropdown, const QString& text) {
        // A failed assertion here ends this helper but not the calling test, which goes on to its
        // own checks.
        ASSERT_TRUE(dropdown);
        // A dropdown that is already open is used as it is; a second click on it could close it.
        if (!dropdown->isOpen())
            QTest::mouseClick(dropdown, Qt::LeftButton);
        ASSERT_TRUE(dropdown->isOpen());
        AppDropdownList* list = dropdown->card()->list();
        // The index in the options serves as the row in the list, so both must keep the same
        // order. A text not offered gives -1 and stops before the click.
        const int row = dropdown->options().items.indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
        settle();
    }
    // Dereferences without a check, so it needs a loaded state, which set-up provides.
    const MarketWatchData& shown() const { return *loadedStateForReaders(market.bloc.state()); }
    QStringList shownSymbols() const {
        QStringList out;
        for (const MarketItem& row : shown().filteredItems)
            out.append(row.symbol);
        return out;
    }
    // Both conditions are needed: before the reading starts the flag can be false too, and the
    // empty symbol list tells that case from a finished read.
    bool symbolsLoaded() const { return !shown().exchangeSymbolsLoading && !shown().exchangeSymbols.isEmpty(); }

    test::GatedWatchlistRepository repo;
    std::unique_ptr<test::MarketWatchLocalRows> stores;
    PanelMarketWatch market;
    std::unique_ptr<QWidget> window;
    MarketFilters* bar = nullptr;
};

TEST_F(MarketFiltersDrivenTest, AnExchangeAndItsSymbolsChosenInTheBarChangeTheRowsOnScreen) {
    choose(field(QStringLiteral("Exchange")), QStringLiteral("MCX"));
    // The symbols arrive through a coroutine after the click has returned, so the test waits
    // before it looks at rows or options.
    ASSERT_TRUE(test::waitUntil([&] { return symbolsLoaded(); }));
    EXPECT_EQ(shown().selectedExchange, QStringLiteral("MCX"));
    // CRUDE is not among MCX's open symbols: its row leaves; other exchanges' rows stay.
    EXPECT_EQ(shownSymbols(), (QStringList{"ACC", "GOLD"}));
    AppDropdown* symbols = picker();
    ASSERT_TRUE(symbols);
    EXPECT_EQ(symbols->options().items, (QStringList{"GOLD", "SILVER"}));
    EXPECT_EQ(symbols->selected(), QStringList{"GOLD"}); // the exchange's rows on the tab are ticked

    // Ticking SILVER adds its row; unticking GOLD removes its row.
    choose(symbols, QStringLiteral("SILVER"));
    EXPECT_EQ(shownSymbols(), (QStringList{"ACC", "GOLD", "SILVER"}));
    // The click on a ticked entry removes its row: the tab goes from ACC, GOLD, SILVER to ACC,
    // SILVER, and selectedSymbols follows.
    choose(picker(), QStringLiteral("GOLD"));
    EXPECT_EQ(shownSymbols(), (QStringList{"ACC", "SILVER"}));
    EXPECT_EQ(shown().selectedSymbols, QStringList{"SILVER"});
}

TEST_F(MarketFiltersDrivenTest, CallPutAndExpiryNarrowTheOptionSymbolsOffered) {
    choose(field(QStringLiteral("Exchange")), QStringLiteral("NSECEPE"));
    ASSERT_TRUE(test::waitUntil([&] { return symbolsLoaded(); }));
    // Taken after the exchange has settled, as the baseline showing that the two narrower choices
    // below leave the rows alone.
    const QStringList rows = shownSymbols();
    ASSERT_TRUE(field(QStringLiteral("Call / Put")));
    ASSERT_TRUE(field(QStringLiteral("Expiry")));
    EXPECT_EQ(picker()->options().items, (QStringList{"N100CE", "N100PE", "N200PE"}));

    choose(field(QStringLiteral("Call / Put")), QStringLiteral("PUT"));
    EXPECT_EQ(shown().selectedType, QStringLiteral("PUT"));
    EXPECT_EQ(picker()->options().items, (QStringList{"N100PE", "N200PE"}));
    // The puts N100PE and N200PE expire on different days, so both dates are still offered.
    EXPECT_EQ(field(QStringLiteral("Expiry"))->options().items, (QStringList{"26/01/29", "26/02/26"}));

    choose(field(QStringLiteral("Expiry")), QStringLiteral("26/02/26"));
    ASSERT_TRUE(shown().selectedExpiry);
    EXPECT_EQ(shown().selectedExpiry->date(), QDate(2026, 2, 26));
    EXPECT_EQ(picker()->options().items, QStringList{"N200PE"});
    EXPECT_EQ(shownSymbols(), rows); // type and expiry narrow the picker, not the rows

    // Ticking the one offered put adds it; the tab's other option rows hidden by the choice stay.
    choose(picker(), QStringLiteral("N200PE"));
    EXPECT_TRUE(shownSymbols().contains(QStringLiteral("N200PE")));
}

} // namespace
} // namespace brakenvale
