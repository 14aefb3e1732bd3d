// Type-ahead, row lookups, row actions and the rebuild guards of the market watch page: pure
// rules over market watch states.
#include "features/market_watch/presentation/desktop/page/market_watch_quote_export.h"
#include "features/market_watch/presentation/desktop/page/market_watch_rebuild_guards.h"
#include "features/market_watch/presentation/desktop/page/market_watch_row_actions.h"
#include "features/market_watch/presentation/desktop/page/market_watch_type_ahead.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Checks the market watch page's helpers on hand-built rows and states, with no bloc or server
// behind them. The rows come from this function, which derives an id such as NSE_TCS unless one is
// given; selections and the export's display order refer to rows by that id. Tests fill items and
// filteredItems separately where it matters which list a helper looks in first, and key live
// quotes by symbol alone. Only the type-ahead needs a running event loop, since its buffer empties
// on a timer.
MarketItem lookupRow(const char* exchange, const char* symbol, const char* title = "", const char* id = nullptr) {
    MarketItem row;
    row.exchange = QString::fromLatin1(exchange);
    row.symbol = QString::fromLatin1(symbol);
    row.title = QString::fromLatin1(title);
    row.id = id ? QString::fromLatin1(id) : row.exchange + QLatin1Char('_') + row.symbol;
    return row;
}

TEST(MarketWatchTypeAhead, GathersLettersAndDigitsAndEmptiesAfterThePause) {
    // A pause of 30 ms keeps the wait below short.
    MarketWatchTypeAheadController controller(std::chrono::milliseconds(30));
    EXPECT_EQ(controller.absorbCharacter(QStringLiteral("t")), "T");
    EXPECT_EQ(controller.absorbCharacter(QStringLiteral("C")), "TC");
    EXPECT_EQ(controller.absorbCharacter(QStringLiteral("s")), "TCS");
    // Punctuation and longer texts change nothing.
    for (const char* text : {".", "ab", "", " ", "é"}) {
        // The é is a letter but is still refused. It is read as UTF-8 so that it arrives as one
        // character; as Latin-1 its two bytes would be refused for their length and prove nothing.
        SCOPED_TRACE(text);
        EXPECT_FALSE(controller.absorbCharacter(QString::fromUtf8(text)).has_value());
        // A refused key must leave the text typed so far as it was, not clear it.
        EXPECT_EQ(controller.buffer(), "TCS");
    }
    // waitUntil has to keep events running here, or the timer that empties the buffer would never
    // fire.
    ASSERT_TRUE(test::waitUntil([&] { return controller.buffer().isEmpty(); }));
    // Starts a new search: without the emptying this would be TCS9.
    EXPECT_EQ(controller.absorbCharacter(QStringLiteral("9")), "9");

    // Alt and Meta block, Shift does not; only key presses count.
    struct Case {
        // Control blocks as well, which leaves key combinations to the shortcuts.
        Qt::KeyboardModifiers modifiers;
        QEvent::Type type;
        bool taken;
    };
    for (const Case& c :
         {Case{Qt::NoModifier, QEvent::KeyPress, true}, Case{Qt::ShiftModifier, QEvent::KeyPress, true},
          Case{Qt::AltModifier, QEvent::KeyPress, false}, Case{Qt::MetaModifier, QEvent::KeyPress, false},
          Case{Qt::ControlModifier, QEvent::KeyPress, false}, Case{Qt::NoModifier, QEvent::KeyRelease, false}}) {
        // The text is the same letter in every case, so only the modifiers and the event type can
        // decide.
        QKeyEvent event(c.type, Qt::Key_A, c.modifiers, QStringLiteral("a"));
        EXPECT_EQ(MarketWatchTypeAheadController::characterFromEvent(event).has_value(), c.taken)
            << int(c.modifiers) << " " << int(c.type);
    }
}

TEST(MarketWatchTypeAhead, MatchesAnywhereAndWrapsFromTheRowAfterTheSelection) {
    const QList<MarketItem> rows{lookupRow("NSE", "TCS"), lookupRow("NSE", "BANKNIFTY", "Bank Nifty"),
                                 lookupRow("MCX", "GOLD"), lookupRow("NSE", "INFY")};
    auto label = [](const MarketItem& row) { return marketWatchRowLabel(row); };
    // start is the selected row, with -1 for none; found is the index expected, with -1 for no
    // match.
    struct Case {
        const char* query;
        int start;
        int found;
    };
    // The search begins after start and comes to start itself last. NSETCS from row 2 tries 3 and
    // then wraps to 0; nse tcs from row 0 goes through 1, 2 and 3 before it finds row 0 again; N
    // from the last row wraps to 0 through the NSE in its label. A start of -5 works like -1, and
    // an empty query matches nothing.
    for (const Case& c : {Case{"ANK", -1, 1}, Case{"NSETCS", 2, 0}, Case{"nse tcs", 0, 0}, Case{"bank nifty", -5, 1},
                          Case{"MCXGOLD", -1, 2}, Case{"N", 3, 0}, Case{"ZZZ", -1, -1}, Case{"", -1, -1}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(findMarketWatchTypeAheadIndex(rows, label, QString::fromLatin1(c.query), c.start), c.found);
    }
    // With no rows there is nothing to wrap around, so the answer is -1.
    EXPECT_EQ(findMarketWatchTypeAheadIndex({}, label, QStringLiteral("A"), -1), -1);
}

TEST(MarketWatchLookups, SelectedAndMatchingRows) {
    MarketWatchData loaded;
    // TCS stands on two exchanges, with BSE first here but only NSE among the filtered rows, so a
    // result shows which list was searched.
    loaded.items = {lookupRow("BSE", "TCS"), lookupRow("NSE", "TCS"), lookupRow("NSE", "HIDDEN")};
    loaded.filteredItems = {lookupRow("NSE", "TCS")};
    EXPECT_FALSE(resolveSelectedMarketWatchItem(loaded));
    // The id of the slot above the first row, which can be selected but stands for no instrument.
    loaded.selectedItemId = QStringLiteral("__top__");
    EXPECT_FALSE(resolveSelectedMarketWatchItem(loaded));
    loaded.selectedItemId = QStringLiteral("NSE_HIDDEN"); // filtered out, still the selection
    ASSERT_TRUE(resolveSelectedMarketWatchItem(loaded));
    EXPECT_EQ(resolveSelectedMarketWatchItem(loaded)->symbol, "HIDDEN");

    // Case and spaces are ignored, even a space inside the symbol.
    ASSERT_TRUE(findMatchingMarketWatchItem(loaded, QStringLiteral("nse "), QStringLiteral(" tc s")));
    EXPECT_EQ(findMatchingMarketWatchItem(loaded, QStringLiteral("nse "), QStringLiteral("tcs"))->exchange, "NSE");
    // Any exchange: the filtered rows first.
    EXPECT_EQ(findMatchingMarketWatchItem(loaded, QString(), QStringLiteral("TCS"))->exchange, "NSE");
    // BSE is not among the filtered rows, so this one is found by going on to all rows.
    EXPECT_EQ(findMatchingMarketWatchItem(loaded, QStringLiteral("BSE"), QStringLiteral("TCS"))->exchange, "BSE");
    // A blank symbol finds nothing, whereas a blank exchange means any.
    EXPECT_FALSE(findMatchingMarketWatchItem(loaded, QStringLiteral("NSE"), QStringLiteral(" ")));
}

TEST(MarketWatchRowActions, LaunchTargetPrefersAnOpenDepthBoard) {
    MarketItem row = lookupRow("NSE", "ABC");
    row.lotSize = 25;
    row.symbolId = 7;
    // buyPrice is the market's bid and sellPrice its ask, so a user who buys pays sellPrice, 101,
    // and one who sells gets buyPrice, 99.
    row.buyPrice = 99;
    row.sellPrice = 101;
    MarketItem other = lookupRow("MCX", "GOLD");
    MarketWatchData loaded;
    loaded.items = {row, other};
    loaded.filteredItems = loaded.items;

    // A buy at the board's ask and a sell at its bid; the last price when the side has none.
    const MarketWatchDepthBoard board{true, QStringLiteral(" NSE "), QStringLiteral("ABC "), 100.5, 100.25, 100.75};
    // GOLD is handed in as the row, yet the open board for ABC decides. The last argument is true
    // for a sell.
    MarketWatchTradeLaunchTarget target = resolveMarketWatchTradeLaunchTarget(board, &loaded, other, false);
    EXPECT_EQ(resolveMarketWatchTradeLaunchTarget(board, &loaded, other, true).price, 100.25);
    // Bid and ask are left out, so only the last price, 100.5, can be used.
    const MarketWatchDepthBoard lastOnly{true, QStringLiteral("NSE"), QStringLiteral("ABC"), 100.5};
    EXPECT_EQ(resolveMarketWatchTradeLaunchTarget(lastOnly, &loaded, other, true).price, 100.5);
    EXPECT_EQ(target.symbol, "ABC");
    EXPECT_EQ(target.exchange, "NSE");
    EXPECT_EQ(target.price, 100.75);
    // The board carries no lot size or id. They come from the loaded row that matches its exchange
    // and symbol once the spaces around them are trimmed.
    EXPECT_EQ(target.lotSize, 25);
    EXPECT_EQ(target.symbolId, 7);
    EXPECT_TRUE(target.preferMarketDepthTarget);

    // A closed board: the row decides, ask for a buy, bid for a sell; lot size 0 and id 0 are none.
    const MarketWatchDepthBoard closed{false, QStringLiteral("NSE"), QStringLiteral("ABC"), 1};
    // The closed board's price of 1 would show up here if it were used.
    EXPECT_EQ(resolveMarketWatchTradeLaunchTarget(closed, &loaded, row, false).price, 101);
    EXPECT_EQ(resolveMarketWatchTradeLaunchTarget(std::nullopt, &loaded, row, true).price, 99);
    target = resolveMarketWatchTradeLaunchTarget(std::nullopt, &loaded, other, false);
    EXPECT_EQ(target.symbol, "GOLD");
    EXPECT_FALSE(target.lotSize);
    EXPECT_FALSE(target.symbolId);
    EXPECT_FALSE(target.preferMarketDepthTarget);
    // With neither a board nor a row there is no symbol, which a caller can ask before it opens an
    // order.
    EXPECT_FALSE(resolveMarketWatchTradeLaunchTarget(std::nullopt, &loaded, std::nullopt, false).hasSymbol());

    // slot 0 is the row itself and higher slots are the spacers below it; spacers is how many
    // there are.
    struct Case {
        std::optional<QString> id;
        int slot;
        int spacers;
        MarketWatchRowDeleteAction action;
    };
    using A = MarketWatchRowDeleteAction;
    // Slot 2 of r1 with two spacers removes a spacer and slot 0 deletes the symbol. Slot 1 without
    // spacers does nothing, so an outdated slot never deletes the symbol in its place. The top
    // slot can lose a spacer but has no symbol to delete.
    for (const Case& c :
         {Case{std::nullopt, 0, 2, A::none}, Case{QStringLiteral("__top__"), 0, 0, A::none},
          Case{QStringLiteral("__top__"), 0, 2, A::removeSpacer}, Case{QStringLiteral("r1"), 2, 2, A::removeSpacer},
          Case{QStringLiteral("r1"), 0, 2, A::deleteSymbol}, Case{QStringLiteral("r1"), 1, 0, A::none}}) {
        SCOPED_TRACE(c.id.value_or("none").toStdString() + " " + std::to_string(c.slot));
        EXPECT_EQ(resolveMarketWatchRowDeleteAction(c.id, c.slot, c.spacers), c.action);
    }
}

TEST(MarketWatchRebuildGuards, StructureChangesRebuildAndTicksDoNot) {
    MarketWatchData base;
    base.items = {lookupRow("NSE", "TCS"), lookupRow("NSE", "INFY")};
    base.filteredItems = base.items;
    MarketWatchData ticked = base;
    MarketQuoteTick tick;
    tick.bid = 10;
    tick.receivedAt = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    ticked.liveQuotesBySymbol.insert(QStringLiteral("TCS"), tick);
    // The two states differ only in a quote, so rebuilding the table here would mean rebuilding it
    // on each tick.
    EXPECT_FALSE(MarketWatchRebuildGuards::structureChanged(loadedMarketWatch(base), loadedMarketWatch(ticked)));
    EXPECT_FALSE(MarketWatchRebuildGuards::filterChromeChanged(loadedMarketWatch(base), loadedMarketWatch(ticked)));
    // Symbols are trimmed and upper-cased before the lookup, so " tcs" finds the TCS quote.
    EXPECT_TRUE(MarketWatchRebuildGuards::liveQuotesChangedForSymbols(
        loadedMarketWatch(base), loadedMarketWatch(ticked), {QStringLiteral(" tcs"), ""}));
    // INFY has no quote in either state, and a blank symbol must not count as a change.
    EXPECT_FALSE(MarketWatchRebuildGuards::liveQuotesChangedForSymbols(
        loadedMarketWatch(base), loadedMarketWatch(ticked), {QStringLiteral("INFY"), " "}));
    // Leaving the loaded state counts as a change even though TCS had no quote before.
    EXPECT_TRUE(MarketWatchRebuildGuards::liveQuotesChangedForSymbols(
        loadedMarketWatch(base), MarketWatchState{.status = LoadStatus::failure, .errorMessage = "x"}, {"TCS"}));

    // A success never rebuilds; the loaded state after it does (the kinds differ).
    const MarketWatchState success = succeededMarketWatch(QStringLiteral("Script cut"), base);
    // The arguments are the earlier state and the later one, and the answer depends on their
    // order.
    EXPECT_FALSE(MarketWatchRebuildGuards::structureChanged(loadedMarketWatch(base), success));
    EXPECT_TRUE(MarketWatchRebuildGuards::structureChanged(success, loadedMarketWatch(base)));
    // Two states of the same kind without rows have nothing to compare, so nothing is rebuilt.
    EXPECT_FALSE(MarketWatchRebuildGuards::structureChanged(MarketWatchState{.status = LoadStatus::loading},
                                                            MarketWatchState{.status = LoadStatus::loading}));
    EXPECT_TRUE(MarketWatchRebuildGuards::structureChanged(MarketWatchState{},
                                                           MarketWatchState{.status = LoadStatus::loading}));

    // structure tells whether the change alone must rebuild the table.
    struct Case {
        const char* what;
        std::function<void(MarketWatchData&)> change;
        bool structure;
    };
    // What the table draws or highlights counts, such as a title, a ban or the selection. A spread
    // or an undo entry changes no part of its structure.
    for (const Case& c : {Case{"title", [](MarketWatchData& s) { s.filteredItems[0].title = "Tata"; }, true},
                          Case{"ban", [](MarketWatchData& s) { s.items[1].banned = true; }, true},
                          Case{"lot size", [](MarketWatchData& s) { s.items[0].lotSize = 5; }, true},
                          Case{"spread", [](MarketWatchData& s) { s.items[0].spreadPct = 2; }, false},
                          Case{"selection", [](MarketWatchData& s) { s.selectedItemId = "x"; }, true},
                          Case{"grid", [](MarketWatchData& s) { s.showGrid = true; }, true},
                          Case{"undo", [](MarketWatchData& s) { s.undoStack.append(MarketWatchAction{}); }, false}}) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that the changes do not add up.
        MarketWatchData changed = base;
        c.change(changed);
        EXPECT_EQ(MarketWatchRebuildGuards::structureChanged(loadedMarketWatch(base), loadedMarketWatch(changed)),
                  c.structure);
    }
}

TEST(MarketWatchRebuildGuards, PriceSliceFallsBackToTheRowWhereTheQuoteHasNothing) {
    MarketItem row = lookupRow("NSE", "TCS");
    row.buyPrice = 90;
    row.sellPrice = 91;
    row.netChangePercent = 3;
    MarketWatchData loaded;
    loaded.items = {row};
    // The tick has an ask and a change but no bid, so one slice draws on both sources.
    MarketQuoteTick tick;
    tick.ask = 101.5;
    tick.changePercent = 0;
    loaded.liveQuotesBySymbol.insert(QStringLiteral("TCS"), tick);
    const MarketWatchPriceSlice slice = MarketWatchRebuildGuards::priceSlice(loadedMarketWatch(loaded), row);
    // No bid in the quote, so the row's 90 stands, while the ask of 101.5 replaces the row's 91.
    EXPECT_EQ(slice.buyPrice, 90);
    EXPECT_EQ(slice.sellPrice, 101.5);
    // A change of 0 is a real value and not a missing one: it wins over the row's 3.
    EXPECT_EQ(slice.netChangePercent, 0);
    EXPECT_EQ(MarketWatchRebuildGuards::applySlice(row, slice).sellPrice, 101.5);

    // The export writes the live prices in display order, visible columns only.
    loaded.filteredItems = {row, lookupRow("NSE", "INFY")};
    // The display order puts INFY before TCS, the reverse of filteredItems, and names one id that
    // no row has.
    const ExportTable table = marketWatchQuoteExportTable(
        loaded, {QStringLiteral("NSE_INFY"), QStringLiteral("NSE_TCS"), QStringLiteral("gone")},
        {{"symbol", "SYMBOL", true}, {"sellPrice", "SELL PRICE", true}, {"ltp", "LTP", false}}, false);
    // The hidden LTP column is left out, and the labels lose their capitals: SELL PRICE becomes
    // Sell Price.
    ASSERT_EQ(test::columnLabelsOf(table.columns), (QStringList{"Symbol", "Sell Price"}));
    EXPECT_EQ(table.title, "Market Watch");
    // The unknown id is skipped and leaves no empty line.
    ASSERT_EQ(table.rows.size(), 2);
    // As the table shows them: a row not yet quoted has no price ("--"), not 0.00.
    EXPECT_EQ(table.rows[0], (QStringList{"INFY", "--"}));
    // The live ask, written with two decimals, and not the row's own 91.
    EXPECT_EQ(table.rows[1], (QStringList{"TCS", "101.50"}));
}

// Only an option has a strike: "-" for a symbol without one, the option's strike in the market
// watch price form (four decimals below 1, two for gold and silver); the export writes the text
// the quote table shows.
TEST(MarketWatchQuoteTexts, StrikeShowsForOptionsOnlyAndTheExportWritesTheScreensText) {
    struct Case {
        const char* exchange;
        const char* symbol;
        double strike;
        const char* shown;
    };
    // The thousands are grouped, so 22500 shows as 22,500.00. A strike of 0.5 gets four decimals
    // on EURINR but two on GOLDM, where the metal's rule goes before the rule for prices below 1.
    const Case cases[] = {
        {"NSE", "TCS", 0, "-"},
        {"MCX", "GOLD", 0, "-"},
        {"NFO", "NIFTY24DEC22500CE", 22500, "22,500.00"},
        {"NFO", "TCS24DEC4100PE", 4100.5, "4,100.50"},
        {"CDS", "EURINR24DEC0.5CE", 0.5, "0.5000"},
        {"MCX", "GOLDM24DEC0.5CE", 0.5, "0.50"},
    };
    MarketWatchData loaded;
    for (const Case& c : cases) {
        MarketItem row = lookupRow(c.exchange, c.symbol);
        row.strikePrice = c.strike;
        // Only the filtered rows are filled, as these are what the export writes.
        loaded.filteredItems.append(row);
    }
    // Without a display order the rows keep the order of filteredItems, which lets the loop below
    // compare them by index.
    const ExportTable table = marketWatchQuoteExportTable(
        loaded, {}, {{"symbol", "SYMBOL", true}, {"strikePrice", "STRIKE PRICE", true}}, false);
    ASSERT_EQ(table.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].symbol);
        // No quotes are loaded, so the strike can only come from the row.
        const QuoteRow onScreen = quoteInstrumentRow(loaded.filteredItems[int(i)], loaded.liveQuotesBySymbol);
        EXPECT_EQ(quoteCellText(onScreen, QStringLiteral("strikePrice")), QString::fromLatin1(cases[i].shown));
        // Compared with the same expected text as the cell above, so the screen and the export
        // cannot drift apart unnoticed.
        EXPECT_EQ(table.rows[int(i)], (QStringList{QString::fromLatin1(cases[i].symbol), cases[i].shown}));
    }
}

} // namespace
} // namespace brakenvale
