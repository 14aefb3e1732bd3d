/*
 * Checks the row logic behind the market watch list: filtering, pruning to an exchange's symbols,
 * building placeholder rows and applying a symbol selection. Each test builds its own state in
 * memory, calls the functions directly and compares row ids joined by commas, so both membership
 * and order are checked. The current time and the id seed are passed in as arguments, which keeps
 * the expected values exact.
 */
#include "features/market_watch/domain/market_watch_filters.h"
#include "tests/features/market_watch/market_rows_for_test.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_watch_filters;
using market_watch_test::idRow;
using market_watch_test::rowIds;

// Only these three fields are set; a test that needs a lot size or title assigns it afterwards.
SymbolSetting filterSetting(qint64 id, const char* symbol, const char* expiry = "") {
    SymbolSetting s;
    s.symbolId = id;
    s.symbol = QString::fromUtf8(symbol);
    s.expiryDate = QString::fromUtf8(expiry);
    return s;
}

// A fixed clock, so a placeholder's timestamp can be compared for equality.
const QDateTime kFilterNow(QDate(2026, 5, 1), QTime(9, 15));

TEST(MarketWatchFilters, VisibleRowsAndPruning) {
    const QList<MarketItem> rows{idRow("a", "NSE", "ACC"), idRow("b", " Bin-ary", "UP"), idRow("c", "crypto", "BTC")};
    // Index -1 drops the binary row even though its exchange is spelled " Bin-ary", so the match
    // ignores case, spaces and hyphens. Index 0 below keeps it.
    EXPECT_EQ(rowIds(applyFilters(rows, -1, false)), QStringLiteral("a,c"));
    EXPECT_EQ(rowIds(applyFilters(rows, 0, false)), QStringLiteral("a,b,c"));
    // The last flag additionally hides the crypto row.
    EXPECT_EQ(rowIds(applyFilters(rows, -1, true)), QStringLiteral("a"));

    const QList<MarketItem> mixed{idRow("1", "NSE", "ACC", 5), idRow("2", "nse", "infy"), idRow("3", "MCX", "GOLD"),
                                  idRow("4", "NSE", "TCS")};
    // Row 1 survives through symbol id 5 although the setting's name differs, row 2 through its
    // name regardless of case, and row 3 because it belongs to another exchange. Only row 4
    // matches neither way.
    EXPECT_EQ(rowIds(pruneItemsForExchangeSymbols(mixed, QStringLiteral(" NSE "),
                                                  {filterSetting(5, "OTHER"), filterSetting(9, "INFY")})),
              QStringLiteral("1,2,3"));
    // An empty symbol list drops every row of that exchange (built as the server's answer asks).
    EXPECT_EQ(rowIds(pruneItemsForExchangeSymbols(mixed, QStringLiteral("NSE"), {})), QStringLiteral("3"));
    // A blank exchange name matches nothing to prune, so the list comes back whole.
    EXPECT_EQ(rowIds(pruneItemsForExchangeSymbols(mixed, QStringLiteral("  "), {})), QStringLiteral("1,2,3,4"));
}

TEST(MarketWatchFilters, PlaceholderRows) {
    MarketWatchData state;
    const MarketItem bare = placeholderMarketRow(QStringLiteral(" reliance "), state, {}, kFilterNow);
    // With no exchange selected the id prefix falls back to ALL, and the symbol is trimmed but
    // keeps its case.
    EXPECT_EQ(bare.id, QStringLiteral("ALL_reliance"));
    EXPECT_EQ(bare.lotSize, 0);
    EXPECT_EQ(bare.lut, kFilterNow);

    state.selectedExchange = QStringLiteral(" NSE ");
    MarketQuoteTick quote;
    quote.bid = 10;
    // A negative ask must not reach the row: sellPrice is expected to be 0, while the bid of 10
    // passes through as buyPrice.
    quote.ask = -1;
    quote.spreadIsActive = true;
    quote.spreadPct = 2;
    state.liveQuotesBySymbol.insert(QStringLiteral("ACC"), quote);
    SymbolSetting setting = filterSetting(7, "acc");
    // The fraction is cut, not rounded: 25.7 gives a lot size of 25.
    setting.lotSize = 25.7;
    setting.title = QStringLiteral(" ACC Ltd ");
    const MarketItem priced = placeholderMarketRow(QStringLiteral("ACC"), state, {setting}, kFilterNow);
    EXPECT_EQ(priced.id, QStringLiteral("NSE_ACC"));
    EXPECT_EQ(priced.symbolId, 7);
    EXPECT_EQ(priced.lotSize, 25);
    EXPECT_EQ(priced.title, QStringLiteral("ACC Ltd"));
    EXPECT_EQ(priced.buyPrice, 10);
    EXPECT_EQ(priced.sellPrice, 0);
    EXPECT_TRUE(priced.spreadIsActive);
    EXPECT_EQ(priced.spreadPct, 2);
}

TEST(MarketWatchFilters, SymbolSelectionOnTheAllTab) {
    MarketWatchData state;
    state.items = {idRow("a", "NSE", "ACC"), idRow("b", "NSE", "TCS"), idRow("m", "MCX", "GOLD"),
                   idRow("x", "BINARY", "UP")};
    state.selectedExchange = QStringLiteral("NSE");
    state.selectedItemId = QStringLiteral("a");
    state.exchangeSymbols = {filterSetting(1, "ACC"), filterSetting(2, "TCS"), filterSetting(3, "INFY")};
    // TCS deselected goes; INFY is added after the selected row; an unknown symbol is ignored.
    const SymbolSelectionOutcome outcome = applySymbolSelection(
        state, {QStringLiteral(" ACC "), QStringLiteral("INFY"), QStringLiteral("NOPE"), QStringLiteral(" ")},
        state.exchangeSymbols, kFilterNow, 0);
    // Row x is missing here but is not listed in removed either, because the binary filter dropped
    // it, not the user's deselection.
    EXPECT_EQ(rowIds(outcome.rows), QStringLiteral("a,NSE_INFY,m"));
    EXPECT_EQ(rowIds(outcome.removed), QStringLiteral("b"));
    EXPECT_EQ(rowIds(outcome.added), QStringLiteral("NSE_INFY"));
    // Names are trimmed and blanks skipped, yet NOPE stays in the stored selection although it
    // produced no row.
    EXPECT_EQ(outcome.selectedSymbols,
              (QStringList{QStringLiteral("ACC"), QStringLiteral("INFY"), QStringLiteral("NOPE")}));
    EXPECT_FALSE(outcome.limitExceeded);

    // Deselecting everything removes every row of the exchange.
    const SymbolSelectionOutcome none = applySymbolSelection(state, {}, {}, kFilterNow, 0);
    EXPECT_EQ(rowIds(none.rows), QStringLiteral("m"));
    // An empty selection is reported as no value, not as an empty list.
    EXPECT_EQ(none.selectedSymbols, std::nullopt);

    // Above 100 rows: refused.
    MarketWatchData full = state;
    full.items.clear();
    full.exchangeSymbols.clear();
    QStringList chosen;
    for (int i = 0; i < 100; ++i) {
        // The temporary byte arrays live until the end of the full expression, so both pointers
        // stay valid during the idRow call.
        full.items.append(
            idRow(QByteArray::number(i).constData(), "NSE", QByteArray("S" + QByteArray::number(i)).constData()));
        chosen.append(QStringLiteral("S%1").arg(i));
    }
    chosen.append(QStringLiteral("EXTRA"));
    // 101 chosen symbols exceed the limit even though EXTRA has no setting; exactly 100 is still
    // accepted.
    EXPECT_TRUE(applySymbolSelection(full, chosen, {}, kFilterNow, 0).limitExceeded);
    chosen.removeLast();
    EXPECT_FALSE(applySymbolSelection(full, chosen, {}, kFilterNow, 0).limitExceeded);
}

TEST(MarketWatchFilters, SymbolSelectionOnANamedTabAndOptionChains) {
    MarketWatchData state;
    state.selectedWatchlistIndex = 0;
    state.selectedExchange = QStringLiteral("NSE");
    state.watchlistData.insert(0, {idRow("a", "NSE", "ACC")});
    // Unknown symbols become placeholders with distinct ids; the selection keeps them.
    const SymbolSelectionOutcome added = applySymbolSelection(
        state, {QStringLiteral("ACC"), QStringLiteral("X1"), QStringLiteral("X2")}, {}, kFilterNow, 1000);
    // On a named tab the ids carry a suffix counted up from the seed: 1000 for X1, 1001 for X2.
    EXPECT_EQ(rowIds(added.rows), QStringLiteral("a,NSE_X1_1000,NSE_X2_1001"));
    EXPECT_TRUE(added.changed);
    const SymbolSelectionOutcome same = applySymbolSelection(state, {QStringLiteral("ACC")}, {}, kFilterNow, 0);
    // Also shows that the previous call left state untouched, since ACC alone still matches its
    // rows.
    EXPECT_FALSE(same.changed);

    // "CALL" on an option-chain exchange: the PE rows the dropdown hides are kept.
    MarketWatchData chain;
    chain.selectedExchange = QStringLiteral("NSE CE/PE");
    chain.selectedType = QStringLiteral("CALL");
    chain.items = {idRow("c", "NSE CE/PE", "N100CE"), idRow("p", "NSE CE/PE", "N100PE")};
    chain.exchangeSymbols = {filterSetting(1, "N100CE"), filterSetting(2, "N100PE"), filterSetting(3, "N200CE")};
    // N100CE was visible and left unticked, so it goes; N100PE could not be unticked, so it is
    // merged back in.
    EXPECT_EQ(mergeCePeDropdownSelection(chain, {QStringLiteral("N200CE")}),
              (QStringList{QStringLiteral("N100PE"), QStringLiteral("N200CE")}));
    const SymbolSelectionOutcome kept =
        applySymbolSelection(chain, {QStringLiteral("N200CE")}, chain.exchangeSymbols, kFilterNow, 0);
    // The raw dropdown choice is passed in, so applySymbolSelection has to do that merge itself;
    // otherwise row p would be lost.
    EXPECT_EQ(rowIds(kept.rows), QStringLiteral("p,NSE CE/PE_N200CE"));
    // An expiry narrows the visible keys by date.
    chain.selectedType.reset();
    chain.selectedExpiry = QDateTime(QDate(2026, 6, 25), QTime(0, 0));
    chain.exchangeSymbols = {filterSetting(1, "N100CE", "2026-06-25"), filterSetting(2, "N100PE", "2026-07-30")};
    EXPECT_EQ(cePeVisibleDropdownSymbolKeys(chain), (QStringList{QStringLiteral("n100ce")}));
}

} // namespace
} // namespace brakenvale
