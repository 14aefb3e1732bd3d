#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_row_editing.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_row_editing;
using market_row_order::SpacerMap;

QList<MarketItem> editRows(const QString& ids) {
    QList<MarketItem> rows;
    qint64 symbolId = 1;
    for (const QChar c : ids) {
        MarketItem row;
        row.id = QString(c);
        row.exchange = QStringLiteral("NSE");
        row.symbol = QString(c);
        row.symbolId = symbolId++;
        rows.append(row);
    }
    return rows;
}

QString editIds(const QList<MarketItem>& rows) {
    QString out;
    for (const MarketItem& row : rows)
        out += row.id;
    return out;
}

const QString kTop = QString::fromLatin1(market_row_order::kTopSpacerId);

TEST(MarketRowEditing, PasteTargets) {
    const QList<MarketItem> abc = editRows(QStringLiteral("ABC"));
    // Cut A, select C, paste: after C.
    PasteOutcome afterC = pasteRow(abc, {}, Selection{QStringLiteral("C"), 0}, abc[0]);
    EXPECT_EQ(editIds(afterC.rows), QStringLiteral("BCA"));
    EXPECT_EQ(afterC.insertIndex, 2);
    // Cut B and paste while B is still selected: to the end.
    EXPECT_EQ(editIds(pasteRow(abc, {}, Selection{QStringLiteral("B"), 0}, abc[1]).rows), QStringLiteral("ACB"));
    // Top block with 2 spacers, its 1st one selected: B first, no spacer above it, 1 below.
    const QList<MarketItem> ab = editRows(QStringLiteral("AB"));
    PasteOutcome top = pasteRow(ab, {{kTop, 2}}, Selection{kTop, 1}, ab[1]);
    EXPECT_EQ(editIds(top.rows), QStringLiteral("BA"));
    EXPECT_EQ(top.spacers, (SpacerMap{{QStringLiteral("B"), 1}}));
    EXPECT_TRUE(top.spacersStoredForSlot);
    // A with 3 spacers, its 2nd selected: C right after A, A keeps 1, C takes 1.
    PasteOutcome slot = pasteRow(abc, {{QStringLiteral("A"), 3}}, Selection{QStringLiteral("A"), 2}, abc[2]);
    EXPECT_EQ(editIds(slot.rows), QStringLiteral("ACB"));
    EXPECT_EQ(slot.spacers, (SpacerMap{{QStringLiteral("A"), 1}, {QStringLiteral("C"), 1}}));
    // A row cut in another tab is added here.
    MarketItem foreign = editRows(QStringLiteral("Z")).first();
    EXPECT_EQ(editIds(pasteRow(abc, {}, Selection{}, foreign).rows), QStringLiteral("ABCZ"));

    EXPECT_TRUE(isEmptySpaceSelected(Selection{kTop, 0}));
    EXPECT_TRUE(isEmptySpaceSelected(Selection{QStringLiteral("A"), 1}));
    EXPECT_FALSE(isEmptySpaceSelected(Selection{QStringLiteral("A"), 0}));
    EXPECT_TRUE(watchlistSymbolLimitExceeded(true, 101));
    EXPECT_FALSE(watchlistSymbolLimitExceeded(false, 150));
}

TEST(MarketRowEditing, SelectionAfterDelete) {
    const QList<MarketItem> abc = editRows(QStringLiteral("ABC"));
    EXPECT_EQ(nextSelectedItemIdAfterDelete(QStringLiteral("C"), editRows(QStringLiteral("AB")), abc),
              QStringLiteral("B"));
    EXPECT_EQ(nextSelectedItemIdAfterDelete(QStringLiteral("A"), editRows(QStringLiteral("BC")), abc),
              QStringLiteral("B"));
    EXPECT_EQ(nextSelectedItemIdAfterDelete(QStringLiteral("A"), {}, editRows(QStringLiteral("A"))), std::nullopt);
    EXPECT_EQ(nextSelectedItemIdAfterDelete(QStringLiteral("H"), editRows(QStringLiteral("BC")), abc),
              QStringLiteral("B"));
    int position = 0;
    EXPECT_EQ(editIds(removeDeleteTarget(abc, abc[1], &position)), QStringLiteral("AC"));
    EXPECT_EQ(position, 1);
}

// Undo and redo make the server calls and the deleted-key bookkeeping of the forward action, so
// an undone delete survives the next refresh.
TEST(MarketRowEditing, UndoAndRedoTellTheServer) {
    const QList<MarketItem> abc = editRows(QStringLiteral("ABC"));
    const QList<MarketItem> ac = editRows(QStringLiteral("AC"));
    const MarketWatchAction deletedB{MarketWatchActionType::deleteRow, abc[1], 1};
    const QString keyB = market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("B"));
    const EditTab allTab{true, std::nullopt};

    EXPECT_FALSE(undo(allTab, ac, {}, {}));
    EXPECT_FALSE(redo(allTab, ac, {}, {}));

    const std::optional<UndoRedoOutcome> undone = undo(allTab, {abc[0], abc[2]}, {deletedB}, {});
    ASSERT_TRUE(undone);
    EXPECT_EQ(editIds(undone->rows), QStringLiteral("ABC"));
    EXPECT_TRUE(undone->undoStack.isEmpty());
    EXPECT_EQ(undone->redoStack, (QList<MarketWatchAction>{deletedB}));
    EXPECT_EQ(undone->deletedKeysRemoved, (QSet<QString>{keyB}));
    ASSERT_EQ(undone->calls.size(), 2);
    EXPECT_EQ(undone->calls[0].kind, ServerCall::Kind::addAllTabSymbol);
    EXPECT_EQ(undone->calls[0].row.id, QStringLiteral("B"));
    EXPECT_EQ(undone->calls[1].kind, ServerCall::Kind::resequenceAllTab);
    EXPECT_EQ(editIds(undone->calls[1].rows), QStringLiteral("ABC"));

    const std::optional<UndoRedoOutcome> redone = redo(allTab, undone->rows, undone->undoStack, undone->redoStack);
    ASSERT_TRUE(redone);
    EXPECT_EQ(editIds(redone->rows), QStringLiteral("AC"));
    EXPECT_EQ(redone->deletedKeysAdded, (QSet<QString>{keyB}));
    ASSERT_EQ(redone->calls.size(), 2);
    EXPECT_EQ(redone->calls[0].kind, ServerCall::Kind::removeAllTabSymbol);
    EXPECT_EQ(redone->undoStack, (QList<MarketWatchAction>{deletedB}));

    // A named tab with a server id: the symbol goes back into that watchlist and the rows from
    // its position on get their sequences; a tab without an id calls nothing.
    const EditTab named{false, QStringLiteral("17")};
    const std::optional<UndoRedoOutcome> tabUndo = undo(named, ac, {deletedB}, {});
    ASSERT_TRUE(tabUndo);
    ASSERT_EQ(tabUndo->calls.size(), 3);
    EXPECT_EQ(tabUndo->calls[0].kind, ServerCall::Kind::addWatchlistSymbol);
    EXPECT_EQ(tabUndo->calls[0].watchlistId, QStringLiteral("17"));
    EXPECT_EQ(tabUndo->calls[1].sequence, 2);
    EXPECT_EQ(tabUndo->calls[2].sequence, 3);
    EXPECT_TRUE(tabUndo->deletedKeysRemoved.isEmpty());
    EXPECT_TRUE(undo(EditTab{false, std::nullopt}, ac, {deletedB}, {})->calls.isEmpty());

    // Undo of a paste takes the pasted row out, as a delete does.
    const MarketWatchAction pastedA{MarketWatchActionType::paste, abc[0], 2};
    const std::optional<UndoRedoOutcome> unpasted = undo(allTab, editRows(QStringLiteral("BCA")), {pastedA}, {});
    ASSERT_TRUE(unpasted);
    EXPECT_EQ(editIds(unpasted->rows), QStringLiteral("BC"));
    EXPECT_EQ(unpasted->calls.first().kind, ServerCall::Kind::removeAllTabSymbol);
}

} // namespace
} // namespace brakenvale
