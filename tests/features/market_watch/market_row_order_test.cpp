/*
 * Checks how market watch rows and the empty spacer rows between them are rearranged. Rows are
 * built from a string with one letter per row and turned back into a string, so an expected order
 * reads as "ACBDE". Spacers live apart from the rows in a map from row id to the number of empty
 * rows below it, with a reserved id for the block above the first row. Moves return a new row list
 * and spacer map, or nothing when the move is impossible, and leave their input as it was.
 */
#include "features/market_watch/domain/market_row_order.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_row_order;

// Each character becomes both id and symbol, so a repeated letter would give two rows with the
// same id.
QList<MarketItem> rowsNamed(const QString& ids) {
    QList<MarketItem> rows;
    for (const QChar c : ids) {
        MarketItem item;
        item.id = QString(c);
        item.symbol = item.id;
        rows.append(item);
    }
    return rows;
}

QString idsOf(const QList<MarketItem>& rows) {
    QString out;
    for (const MarketItem& row : rows)
        out += row.id;
    return out;
}

TEST(MarketRowOrder, DropsAtDisplayIndexOrOntoATarget) {
    const QList<MarketItem> rows = rowsNamed(QStringLiteral("ABCDE"));
    struct DisplayCase {
        const char* dragged;
        int index;
        const char* expected;
    };
    // The index is a gap in the list as shown before the drag. Taking out a row from above that
    // gap shifts it up by one: B to 3 is inserted at 2 of "ACDE", giving "ACBDE". D to 1 comes
    // from below and needs no shift. Index 5, the row count, means the end.
    const DisplayCase cases[] = {
        {"B", 3, "ACBDE"}, {"D", 1, "ADBCE"}, {"B", 5, "ACDEB"}, {"E", 0, "EABCD"}, {"C", 0, "CABDE"}};
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.dragged);
        const std::optional<RowMove> move = reorderAtDisplayIndex({}, QString::fromLatin1(c.dragged), c.index, rows);
        // ASSERT rather than EXPECT, since the next line dereferences the optional and must not
        // run when it is empty.
        ASSERT_TRUE(move);
        EXPECT_EQ(idsOf(move->items), QString::fromLatin1(c.expected));
    }
    EXPECT_FALSE(reorderAtDisplayIndex({}, QStringLiteral("Z"), 0, rows));

    // The flag puts the row after the target instead of before it. The top spacer id is a valid
    // target although no row carries it, and means the front of the list; an unknown target gives
    // no move.
    const std::optional<RowMove> afterC = reorderOntoTarget({}, QStringLiteral("A"), QStringLiteral("C"), true, rows);
    ASSERT_TRUE(afterC);
    EXPECT_EQ(idsOf(afterC->items), QStringLiteral("BCADE"));
    const std::optional<RowMove> toTop =
        reorderOntoTarget({}, QStringLiteral("D"), QString::fromLatin1(kTopSpacerId), false, rows);
    ASSERT_TRUE(toTop);
    EXPECT_EQ(idsOf(toTop->items), QStringLiteral("DABCE"));
    EXPECT_FALSE(reorderOntoTarget({}, QStringLiteral("A"), QStringLiteral("Z"), false, rows));
}

TEST(MarketRowOrder, SpacerSlots) {
    const QList<MarketItem> rows = rowsNamed(QStringLiteral("TAX"));
    // X (no spacers) onto the 2nd of T's 3 empty rows: T keeps 1, X takes 1, X right after T.
    const std::optional<RowMove> placed =
        reorderWithSpacerSlot(QStringLiteral("T"), {{QStringLiteral("T"), 3}}, QStringLiteral("X"), true, rows, 2);
    ASSERT_TRUE(placed);
    EXPECT_EQ(idsOf(placed->items), QStringLiteral("TXA"));
    EXPECT_EQ(placed->spacers, (SpacerMap{{QStringLiteral("T"), 1}, {QStringLiteral("X"), 1}}));

    // A (3 spacers) onto its own 2nd empty row: A keeps 1, the row above gains 2, order kept.
    const std::optional<RowMove> own =
        reorderWithSpacerSlot(QStringLiteral("A"), {{QStringLiteral("A"), 3}}, QStringLiteral("A"), true, rows, 2);
    ASSERT_TRUE(own);
    EXPECT_EQ(idsOf(own->items), QStringLiteral("TAX"));
    EXPECT_EQ(own->spacers, (SpacerMap{{QStringLiteral("T"), 2}, {QStringLiteral("A"), 1}}));
    // The first row hands its empty rows to the top block; all of them leaves it none.
    const std::optional<RowMove> first =
        reorderWithSpacerSlot(QStringLiteral("T"), {{QStringLiteral("T"), 2}}, QStringLiteral("T"), true, rows, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->spacers, (SpacerMap{{QString::fromLatin1(kTopSpacerId), 2}}));

    // A slot that does not exist, or a row that is gone: nothing.
    EXPECT_FALSE(
        reorderWithSpacerSlot(QStringLiteral("T"), {{QStringLiteral("T"), 1}}, QStringLiteral("X"), true, rows, 2));
    EXPECT_FALSE(
        reorderWithSpacerSlot(QStringLiteral("T"), {{QStringLiteral("T"), 1}}, QStringLiteral("Q"), true, rows, 1));
    EXPECT_FALSE(
        reorderWithSpacerSlot(QStringLiteral("T"), {{QStringLiteral("T"), 1}}, QStringLiteral("X"), true, rows, 0));

    // The map holds positive counts only. Setting zero or a negative number removes the entry or
    // adds none, so maps can be compared directly without stray zeros.
    SpacerMap map{{QStringLiteral("A"), 1}};
    setSpacerCount(map, QStringLiteral("A"), 0);
    setSpacerCount(map, QStringLiteral("B"), -2);
    EXPECT_TRUE(map.isEmpty());
    // One spacer moves from the first id to the second, and A disappears from the map on reaching
    // zero. Moving to the same id, or from an id without spacers, is reported as no move.
    EXPECT_EQ(moveSpacer({{QStringLiteral("A"), 1}}, QStringLiteral("A"), QStringLiteral("B")),
              (SpacerMap{{QStringLiteral("B"), 1}}));
    EXPECT_FALSE(moveSpacer({{QStringLiteral("A"), 1}}, QStringLiteral("A"), QStringLiteral("A")));
    EXPECT_FALSE(moveSpacer({{QStringLiteral("A"), 1}}, QStringLiteral("B"), QStringLiteral("A")));
}

TEST(MarketRowOrder, DisplayOrderDeletesAndMobileMoves) {
    const QList<MarketItem> rows = rowsNamed(QStringLiteral("ABCDE"));
    // Shown while sorted and filtered: the shown ones first, the hidden ones after, in order.
    EXPECT_EQ(idsOf(itemsInDisplayOrder(
                  rows, {QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("Z")})),
              QStringLiteral("DBACE"));
    EXPECT_EQ(idsOf(itemsInDisplayOrder(rows, {})), QStringLiteral("ABCDE"));

    const SpacerMap spacers{{QStringLiteral("B"), 2}, {QStringLiteral("A"), 1}};
    const QStringList shown{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The empty rows of a deleted row stay on screen by passing to the row shown above it: A gets
    // 1 + 2 = 3. A has no row above it, so its single one goes to the top block. The neighbour
    // comes from the shown order, not from the map.
    EXPECT_EQ(spacersAfterDeletingSymbol(QStringLiteral("B"), shown, spacers), (SpacerMap{{QStringLiteral("A"), 3}}));
    EXPECT_EQ(spacersAfterDeletingSymbol(QStringLiteral("A"), shown, spacers),
              (SpacerMap{{QStringLiteral("B"), 2}, {QString::fromLatin1(kTopSpacerId), 1}}));
    EXPECT_EQ(spacersAfterDeletingSymbol(QStringLiteral("C"), shown, spacers), spacers);
    EXPECT_TRUE(spacersAfterDeletingSymbol(QStringLiteral("C"), shown, {}).isEmpty());

    // E lands before the target B, and the sequences are then rewritten from 1 to match the new
    // positions.
    const QList<MarketItem> moved = reorderMarketItemsByIds(QStringLiteral("E"), rows, QStringLiteral("B"));
    EXPECT_EQ(idsOf(moved), QStringLiteral("AEBCD"));
    for (int i = 0; i < moved.size(); ++i)
        EXPECT_EQ(moved[i].sequence, i + 1);
    // An absent id changes nothing and renumbers nothing.
    const QList<MarketItem> same = reorderMarketItemsByIds(QStringLiteral("Z"), rows, QStringLiteral("B"));
    EXPECT_EQ(same, rows);
}

TEST(MarketRowOrder, NsePriority) {
    struct RankCase {
        const char* first;
        const char* second;
        int rank;
    };
    // The lower rank of symbol and title wins: "BANKNIFTY" titled "Nifty Bank" gets 0. Word order
    // matters, as "NIFTY BANK" ranks 0 but "Bank Nifty" 1. Names outside the index groups get 4.
    const RankCase cases[] = {
        {"NIFTY 50", "", 0}, {"NIFTY BANK", "", 0}, {"Bank Nifty", "", 1},       {"FIN-NIFTY", "", 2},
        {"SENSEX", "", 3},   {"CRUDEOIL", "", 4},   {"XYZ", "Nifty Next 50", 0}, {"BANKNIFTY", "Nifty Bank", 0}};
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(nseSymbolPriorityRank(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.rank);
    }

    const QMap<QString, QString> labels{
        {QStringLiteral("zeta"), QString()},      {QStringLiteral("SENSEX"), QString()},
        {QStringLiteral("Alpha"), QString()},     {QStringLiteral("FINNIFTY"), QString()},
        {QStringLiteral("BANKNIFTY"), QString()}, {QStringLiteral("NIFTY"), QString()},
        {QStringLiteral("beta"), QString()}};
    // The index ranks apply only on NSE, whose name is matched loosely. Equal ranks fall back to
    // the alphabet, and on MCX the alphabet alone decides, with capitals first: "SENSEX" comes
    // before "beta".
    EXPECT_EQ(sortMarketWatchSymbolLabels(labels, QStringLiteral("nse ")),
              (QStringList{QStringLiteral("NIFTY"), QStringLiteral("BANKNIFTY"), QStringLiteral("FINNIFTY"),
                           QStringLiteral("SENSEX"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                           QStringLiteral("zeta")}));
    EXPECT_EQ(sortMarketWatchSymbolLabels(labels, QStringLiteral("MCX")),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("BANKNIFTY"), QStringLiteral("FINNIFTY"),
                           QStringLiteral("NIFTY"), QStringLiteral("SENSEX"), QStringLiteral("beta"),
                           QStringLiteral("zeta")}));

    auto setting = [](const char* symbol, const char* title) {
        SymbolSetting s;
        s.symbol = QString::fromUtf8(symbol);
        s.title = QString::fromUtf8(title);
        return s;
    };
    // X1 comes second through its title alone. ACC and RELIANCE share the last rank, so their
    // symbols order them.
    const QList<SymbolSetting> sorted = sortMarketWatchExchangeSymbols(
        {setting("RELIANCE", ""), setting("X1", "Bank Nifty"), setting("ACC", " "), setting("NIFTY", "Nifty 50")},
        QStringLiteral("NSE"));
    QStringList symbols;
    for (const SymbolSetting& s : sorted)
        symbols.append(s.symbol);
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("NIFTY"), QStringLiteral("X1"), QStringLiteral("ACC"),
                                    QStringLiteral("RELIANCE")}));

    // A negative tab index means the "all" layout even when an id is given. Otherwise the server
    // id is the key, and the tab position stands in when there is none.
    EXPECT_EQ(layoutKeyFor(-1, QStringLiteral("5")), QStringLiteral("all"));
    EXPECT_EQ(layoutKeyFor(1, QStringLiteral("5")), QStringLiteral("5"));
    EXPECT_EQ(layoutKeyFor(2, std::nullopt), QStringLiteral("tab_2"));
}

} // namespace
} // namespace brakenvale
