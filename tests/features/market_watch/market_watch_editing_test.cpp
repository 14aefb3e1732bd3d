// Row editing in the market watch holder: delete with its server calls and deleted keys, undo
// and redo that send the same calls (so a refresh keeps what the user sees), the refusals, and
// a double delete that removes once.
#include "core/storage/database_helper.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"
#include "tests/features/market_watch/market_rows_for_test.h"
#include "tests/features/market_watch/market_watch_fakes.h"
#include "tests/features/market_watch/watchlist_fakes.h"
#include "tests/support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using namespace market_watch_test;
using test::GatedWatchlistRepository;
using test::runTask;
using test::waitUntil;

// The id is the symbol plus "_1", so editRow("INFY", 2) gives the row that events name as INFY_1,
// while 2 is the symbolId that the repository's add and remove calls carry. Price and time are
// fixed, so two rows built with the same arguments are alike.
MarketItem editRow(const char* symbol, qint64 symbolId) {
    MarketItem row;
    row.exchange = QStringLiteral("NSE");
    row.symbol = QString::fromLatin1(symbol);
    row.id = row.symbol + QStringLiteral("_1");
    row.symbolId = symbolId;
    row.lotSize = 1;
    row.ltp = 10;
    row.lut = QDateTime(QDate(2026, 12, 1), QTime(9, 15), Qt::UTC);
    return row;
}

// Runs a real MarketWatchBloc over fake connections and a fake watchlist repository. Events go in
// through bloc->add, and a test reads the outcome in several places: the bloc's state, its deleted
// row keys, the calls recorded by repo, and the cached All tab rows in stores. These need not
// settle at the same moment, so the tests wait for them one by one.
class MarketWatchEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo.listAnswer =
            Result<QList<Watchlist>>(QList<Watchlist>{Watchlist{QStringLiteral("55"), QStringLiteral("All")}});
        repo.symbolsAnswer = Result<QList<MarketItem>>(QList<MarketItem>{});
        // The stores are built before the bloc but ask it for its loaded state, so the callback
        // has to cope with a bloc that is still null, and again with one that TearDown has already
        // dropped.
        stores = std::make_unique<test::MarketWatchLocalRows>(
            repo, [this] { return bloc ? loadedStateOf(bloc->state()) : nullptr; });
        MarketWatchBloc::Options options;
        // The tests wait for the states that follow the delete mark and the success message. One
        // millisecond for both keeps those waits short, which matters most in the test that
        // deletes in 200 rounds.
        options.deleteMark = std::chrono::milliseconds(1);
        options.transientSuccess = std::chrono::milliseconds(1);
        bloc = std::make_unique<MarketWatchBloc>(connection, marketData, nullptr, options);
        MarketWatchBloc::RowSources sources = stores->rowSources();
        // Stands in for the row delete and ignores which id it is given. The call is counted
        // before the refusal is looked at, so refused deletes count too. deleteRefusal is read at
        // the time of the call, so a test can set it after SetUp has run.
        sources.deleteRow = [this](QString) -> QCoro::Task<Result<bool>> {
            ++deleteCalls;
            if (deleteRefusal)
                co_return Result<bool>(Failure(FailureKind::server, *deleteRefusal));
            co_return Result<bool>(true);
        };
        bloc->attachRowSources(sources);
        show({editRow("ACC", 1), editRow("INFY", 2), editRow("TCS", 3)});
    }
    void TearDown() override {
        // The bloc goes first: it holds row sources taken from the stores, so the stores have to
        // outlive it.
        bloc.reset();
        stores.reset();
    }
    // Puts the rows in place through a restore event instead of a load. Everything else in the
    // state has its default value, so undo and redo stacks, selection and clipboard start empty
    // again. That is what lets the loops below call it once a round without carrying over the
    // round before.
    void show(const QList<MarketItem>& rows) {
        MarketWatchData state;
        state.items = rows;
        state.filteredItems = rows;
        bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
    }
    // Null while the bloc shows something other than a plain loaded state, so waits test the
    // pointer before they read rows. Call it again after an event rather than keep the pointer.
    const MarketWatchData* loaded() const { return plainLoadedStateOf(bloc->state()); }
    // Keeps the order of the calls and their repeats: a delete of symbolId 2 followed by its redo
    // reads as {2, 2}, which a set would hide.
    QList<qint64> removedIds() const {
        QList<qint64> out;
        for (const auto& call : repo.symbolRemovals)
            out.append(call.symbolId);
        return out;
    }
    QList<qint64> addedIds() const {
        QList<qint64> out;
        for (const auto& call : repo.symbolAdds)
            out.append(call.symbolId);
        return out;
    }

    // The repository and the two fakes are declared before the objects built on them, so they are
    // destroyed after them.
    GatedWatchlistRepository repo;
    std::unique_ptr<test::MarketWatchLocalRows> stores;
    FakePriceConnection connection;
    FakeMarketData marketData;
    std::unique_ptr<MarketWatchBloc> bloc;
    int deleteCalls = 0;
    // Empty lets deletes succeed; a text turns them into a server failure with that message.
    std::optional<QString> deleteRefusal;
};

TEST_F(MarketWatchEditingTest, DeleteUndoAndRedoReachTheServerAndTheDeletedKeys) {
    const QString infyKey = market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("INFY"));
    bloc->add(DeleteMarketItemEvent{QStringLiteral("INFY_1")});
    // The row may already be gone while deletingItemId is still set, so the wait covers both
    // before the rest of the state is checked.
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items.size() == 2 && !loaded()->deletingItemId; }));
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"ACC", "TCS"}));
    EXPECT_EQ(loaded()->selectedItemId, QStringLiteral("TCS_1")); // the row that moved up
    ASSERT_EQ(loaded()->undoStack.size(), 1);
    // Index 1 is the place INFY had between ACC and TCS. Undo needs it to put the row back in the
    // middle rather than at the end.
    EXPECT_EQ(loaded()->undoStack.first().index, 1);
    EXPECT_TRUE(bloc->deletedRowKeys().contains(infyKey));
    EXPECT_EQ(deleteCalls, 1);
    // The repository call with symbolId 2 is separate from the deleteRow call counted above, and
    // it may come after the state has changed.
    ASSERT_TRUE(waitUntil([&] { return removedIds() == QList<qint64>{2}; }));
    EXPECT_EQ(rowSymbols(*stores->persistence->readAllTabWatchlistCache()), (QStringList{"ACC", "TCS"}));

    // The undone delete goes back to the server too, so the next refresh keeps it.
    bloc->add(UndoActionEvent{});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items.size() == 3; }));
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"ACC", "INFY", "TCS"}));
    EXPECT_TRUE(loaded()->undoStack.isEmpty());
    EXPECT_EQ(loaded()->redoStack.size(), 1);
    // The key has to be released with the undo. If it stayed among the deleted keys, INFY would be
    // on screen and marked as deleted at once.
    EXPECT_FALSE(bloc->deletedRowKeys().contains(infyKey));
    ASSERT_TRUE(waitUntil([&] { return addedIds() == QList<qint64>{2}; }));
    ASSERT_TRUE(waitUntil([&] { return stores->persistence->readAllTabWatchlistCache()->size() == 3; }));

    bloc->add(RedoActionEvent{});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items.size() == 2; }));
    EXPECT_TRUE(bloc->deletedRowKeys().contains(infyKey));
    EXPECT_EQ(loaded()->undoStack.size(), 1);
    EXPECT_TRUE(loaded()->redoStack.isEmpty());
    // The redo sends a second removal for the same symbol, since the undo had added it again on
    // the server.
    ASSERT_TRUE(waitUntil([&] { return removedIds() == (QList<qint64>{2, 2}); }));
}

TEST_F(MarketWatchEditingTest, RefusalsShowTheirMessagesAndKeepTheRows) {
    struct Case {
        const char* name;
        std::function<void(MarketWatchBloc&)> act;
        QString message;
    };
    const QList<Case> cases{
        {"undo", [](MarketWatchBloc& b) { b.add(UndoActionEvent{}); }, QStringLiteral("No actions to undo")},
        {"redo", [](MarketWatchBloc& b) { b.add(RedoActionEvent{}); }, QStringLiteral("No actions to redo")},
        {"cut on a spacer",
         [](MarketWatchBloc& b) {
             // The 1 puts the selection on a spacer of ACC rather than on the row itself, for
             // which the other tests pass 0. The cut is refused because of that selection,
             // although the event carries a complete row.
             b.add(SelectMarketItemEvent{QStringLiteral("ACC_1"), 1});
             b.add(CutMarketItemEvent{editRow("ACC", 1)});
         },
         QStringLiteral("empty space cant be cut & paste")},
        {"refused delete", [](MarketWatchBloc& b) { b.add(DeleteMarketItemEvent{QStringLiteral("ACC_1")}); },
         QStringLiteral("Symbol is locked")},
    };
    // Set for the whole loop, yet just the last case deletes a row and so meets it.
    deleteRefusal = QStringLiteral("Symbol is locked");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the failure left by the case before with a loaded state. Without it the wait
        // for a failure could be met at once by the old message.
        show({editRow("ACC", 1), editRow("INFY", 2), editRow("TCS", 3)});
        c.act(*bloc);
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
        const auto& error = bloc->state();
        EXPECT_EQ(error.errorMessage, c.message);
        ASSERT_TRUE(error.rowsKept);
        EXPECT_EQ(error.data.items.size(), 3);
        EXPECT_FALSE(error.data.deletingItemId);
        EXPECT_FALSE(error.data.clipboardItem);
    }
    // A refused delete must stop before the watchlist repository; otherwise the server would lose
    // a row that is still shown.
    EXPECT_TRUE(removedIds().isEmpty());
}

// Both deletes are queued before the first has finished. The second must find nothing left to do:
// from three rows the result is two rows and one undo entry, not a second entry for the same row.
// Repeating it gives different timings a chance to show.
TEST_F(MarketWatchEditingTest, TwoDeletesOfOneRowRemoveItOnceInALoop) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        show({editRow("ACC", 1), editRow("INFY", 2), editRow("TCS", 3)});
        bloc->add(DeleteMarketItemEvent{QStringLiteral("ACC_1")});
        bloc->add(DeleteMarketItemEvent{QStringLiteral("ACC_1")});
        ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->items.size() == 2 && !loaded()->deletingItemId; }));
        // The wait above is met as soon as the first delete is done. These turns of the event loop
        // let a late effect of the second delete arrive before the counts are checked.
        for (int spin = 0; spin < 5; ++spin)
            QCoreApplication::processEvents();
        EXPECT_EQ(loaded()->items.size(), 2);
        EXPECT_EQ(loaded()->undoStack.size(), 1);
    }
}

TEST_F(MarketWatchEditingTest, CutShowsItsConfirmationThenTheLoadedStateWithTheClipboard) {
    bloc->add(SelectMarketItemEvent{QStringLiteral("TCS_1"), 0});
    ASSERT_TRUE(waitUntil([&] { return !marketData.subscribes.isEmpty(); }));
    EXPECT_TRUE(marketData.subscribes.last().contains(QStringLiteral("TCS")));
    QList<MarketWatchState> seen;
    // Connected after the selection has settled, so the first state recorded belongs to the cut.
    // The confirmation is a passing state and would be easy to miss by looking at the bloc
    // afterwards.
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] { seen.append(bloc->state()); });
    bloc->add(CutMarketItemEvent{editRow("TCS", 3)});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->clipboardItem.has_value(); }));
    ASSERT_FALSE(seen.isEmpty());
    ASSERT_TRUE(seen.first().successMessage.has_value());
    EXPECT_EQ(seen.first().successMessage, QStringLiteral("Script cut"));
    EXPECT_TRUE(loaded()->isClipboardCut);
}

TEST_F(MarketWatchEditingTest, PasteMovesTheCutRowAfterTheSelectionAndUndoesAsAPaste) {
    // Without a row on the clipboard nothing happens.
    bloc->add(PasteMarketItemEvent{});
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"ACC", "INFY", "TCS"}));
    bloc->add(CutMarketItemEvent{editRow("ACC", 1)});
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->clipboardItem.has_value(); }));
    // The selection decides where the cut row lands: ACC leaves the top and goes in behind INFY,
    // so ACC, INFY, TCS becomes INFY, ACC, TCS.
    bloc->add(SelectMarketItemEvent{QStringLiteral("INFY_1"), 0});
    QList<MarketWatchState> seen;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(), [&] { seen.append(bloc->state()); });
    bloc->add(PasteMarketItemEvent{});
    ASSERT_TRUE(waitUntil([&] { return loaded() && !loaded()->clipboardItem; }));
    ASSERT_FALSE(seen.isEmpty());
    ASSERT_TRUE(seen.first().successMessage.has_value());
    EXPECT_EQ(seen.first().successMessage, QStringLiteral("Script pasted"));
    EXPECT_EQ(rowSymbols(loaded()->items), (QStringList{"INFY", "ACC", "TCS"}));
    EXPECT_EQ(rowSymbols(loaded()->filteredItems), (QStringList{"INFY", "ACC", "TCS"}));
    EXPECT_EQ(loaded()->selectedItemId, QStringLiteral("ACC_1"));
    ASSERT_EQ(loaded()->undoStack.size(), 1);
    EXPECT_EQ(loaded()->undoStack.first().type, MarketWatchActionType::paste);
    // The cached copy must follow the new order as well, and it may be written after the state has
    // changed.
    ASSERT_TRUE(waitUntil([&] {
        return rowSymbols(*stores->persistence->readAllTabWatchlistCache()) == QStringList{"INFY", "ACC", "TCS"};
    }));

    // The user filter is kept and cleared; rows are not filtered by it.
    bloc->add(FilterByUserEvent{QStringLiteral("ravi")});
    EXPECT_EQ(loaded()->selectedUser, QStringLiteral("ravi"));
    EXPECT_EQ(loaded()->filteredItems.size(), 3);
    bloc->add(FilterByUserEvent{std::nullopt});
    EXPECT_FALSE(loaded()->selectedUser);
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

// The last value of an event is a position in the shown list, counted with the dragged row still
// in it. B dropped at 3 in A B C D E lands before D and gives A C B D E; 5 means behind the last
// row, even though the flag says not after the target. Without a position, the target and the flag
// decide.
TEST_F(MarketWatchEditingTest, DragsBecomeTheManualOrderAndClearTheSort) {
    struct Case {
        const char* name;
        ReorderMarketItemsEvent event;
        QStringList expected;
    };
    // The drag works on the order the user saw. In the sorted case the rows are stored as A to E
    // but shown as E to A, so A dropped after E gives E A D C B.
    const QStringList shown{"A_1", "B_1", "C_1", "D_1", "E_1"};
    const QList<Case> cases{
        {"gap before D", {"B_1", "D_1", false, std::nullopt, shown, 3}, {"A", "C", "B", "D", "E"}},
        {"onto B", {"D_1", "B_1", false, std::nullopt, shown, 1}, {"A", "D", "B", "C", "E"}},
        {"onto the last", {"B_1", "E_1", false, std::nullopt, shown, 5}, {"A", "C", "D", "E", "B"}},
        {"onto the top", {"C_1", "__top__", false, std::nullopt, shown, 0}, {"C", "A", "B", "D", "E"}},
        {"after C", {"A_1", "C_1", true, std::nullopt, shown, std::nullopt}, {"B", "C", "A", "D", "E"}},
        {"sorted display",
         {"A_1", "E_1", true, std::nullopt, {"E_1", "D_1", "C_1", "B_1", "A_1"}, std::nullopt},
         {"E", "A", "D", "C", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show({editRow("A", 1), editRow("B", 2), editRow("C", 3), editRow("D", 4), editRow("E", 5)});
        // A sort is set first so that its removal by the drag can be seen, both in the state and
        // in the store.
        bloc->add(UpdateSortEvent{QStringLiteral("ltp"), false});
        ASSERT_TRUE(loaded() && loaded()->sortColumnId == QStringLiteral("ltp"));
        bloc->add(c.event);
        ASSERT_TRUE(loaded());
        EXPECT_EQ(rowSymbols(loaded()->items), c.expected);
        EXPECT_EQ(rowSymbols(loaded()->filteredItems), c.expected);
        EXPECT_FALSE(loaded()->sortColumnId.has_value());
        EXPECT_EQ(loaded()->selectedItemId, c.event.draggedId);
        // Sequences are numbered from 1 without gaps in the new order, whatever the drag was.
        for (int i = 0; i < loaded()->items.size(); ++i)
            EXPECT_EQ(loaded()->items[i].sequence, i + 1);
        EXPECT_EQ(stores->persistence->loadSort(QStringLiteral("all")).first, std::nullopt);
    }
}

TEST_F(MarketWatchEditingTest, SpacersAreStoredAndASortRemovesThemWithATopSelection) {
    stores->persistence->loadSpacers(QStringLiteral("all")); // past the machine's one-time spacer reset
    // Two spacers at the top and one under ACC; moving one down leaves 1 and 2, so the total of
    // three is unchanged.
    bloc->add(UpdateSpacerEvent{QStringLiteral("__top__"), 2});
    bloc->add(UpdateSpacerEvent{QStringLiteral("ACC_1"), 1});
    bloc->add(MoveSpacerEvent{QStringLiteral("__top__"), QStringLiteral("ACC_1")});
    ASSERT_TRUE(loaded());
    const QMap<QString, int> expected{{QStringLiteral("__top__"), 1}, {QStringLiteral("ACC_1"), 2}};
    EXPECT_EQ(loaded()->expandedRowCounts, expected);
    // Checks the way back from the store: the saved spacers, matched again with the loaded rows,
    // must give the same map as the state.
    EXPECT_EQ(MarketWatchPersistence::hydrateSpacers(stores->persistence->loadSpacers(QStringLiteral("all")),
                                                     loaded()->items),
              expected);

    // The selection sits on a top spacer, which the sort is about to remove. It has to be cleared
    // too, or it would point at a place that no longer exists.
    bloc->add(SelectMarketItemEvent{QStringLiteral("__top__"), 1});
    bloc->add(UpdateSortEvent{QStringLiteral("symbol"), true});
    EXPECT_TRUE(loaded()->expandedRowCounts.isEmpty());
    EXPECT_FALSE(loaded()->selectedItemId.has_value());
    EXPECT_TRUE(stores->persistence->loadSpacers(QStringLiteral("all")).isEmpty());
    EXPECT_EQ(stores->persistence->loadSort(QStringLiteral("all")).first, QStringLiteral("symbol"));

    bloc->add(UpdateSortEvent{QStringLiteral("symbol"), false}); // without spacers: only the sort
    EXPECT_FALSE(loaded()->sortAscending);
    bloc->add(ToggleGridEvent{});
    EXPECT_TRUE(loaded()->showGrid);
}

} // namespace
} // namespace brakenvale
