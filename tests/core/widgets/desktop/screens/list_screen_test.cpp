// The book and report frames over a scripted page source and a hand-driven live feed: loads,
// paging and failures keep the rows; live changes merge by key without a reset; exports say
// nothing when cancelled; a closed or destroyed screen applies nothing that arrives later.
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/admin_trading_export_service.h"
#include "core/utils/india_time.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "screen_test_rows.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "tests/support/zone_for_test.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QThread>

#include <atomic>
#include <ctime>
#include <future>
#include <map>
#include <random>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

using TradeBook = BookScreen<TradeRow>;

// The cast gives null both when no toast is up and when the current one is another type of widget,
// so callers check the pointer before they read its options.
ModernToastCard* toastOf(QWidget* w) {
    return qobject_cast<ModernToastCard*>(AppToast::current(w));
}

// The error toast shown in `w`'s window, waiting for the deferred show; empty when none comes.
QString errorToastMessage(QWidget* w) {
    // The result of the wait is ignored on purpose: running out of time is the normal course for a
    // caller that expects no error. Such a check costs up to 200 ms, while a toast that does come
    // ends the wait early.
    waitUntil([w] { return toastOf(w) != nullptr; }, std::chrono::milliseconds(200));
    auto* card = toastOf(w);
    // A success or warning toast also reads as empty here. An empty answer therefore rules out an
    // error toast, not every toast; a test that wants silence asks AppToast::current itself.
    return card && card->options().kind == ModernToastKind::error ? card->options().message : QString();
}

// The list holds row ids, not trading symbols: trade(2) reads as "T2" whatever its symbol is. The
// order is that of the rows on screen, so a comparison checks position as well as membership.
QStringList symbolsShown(TradeBook& book) {
    QStringList out;
    const auto shown = book.shownRows();
    for (int i = 0; i < shown.size(); ++i)
        out << shown[i].id;
    return out;
}

// One shown book in its own window, with the page source and the feed it talks to. A reply pushed
// to `script` answers the next request; with the script empty a request stays open until the test
// calls `pages->answer(index, reply)`, where the index counts the requests from 0.
struct BookFixture {
    std::unique_ptr<QWidget> window = makeWindow();
    std::shared_ptr<ScreenFakePages> pages = std::make_shared<ScreenFakePages>();
    FakeTradeFeed feed;
    // Owned by `window` through Qt's parent link. A test may delete it early, since a child leaves
    // its parent when it is destroyed and the window then does not delete it again.
    TradeBook* book = nullptr;

    // The exporter is borrowed, not owned. A test that passes one declares it before the fixture,
    // so that it is destroyed after the book that uses it.
    explicit BookFixture(TableExportService* exporter = nullptr) {
        book = new TradeBook(tradeBookOptions(pages, &feed, exporter), window.get());
        book->resize(1000, 600);
        book->show();
    }
    // The window, and the book with it, goes first, while the feed and the pages still exist for
    // the book's destructor to use. Requests left open are drained after that, when no screen is
    // there to receive them.
    ~BookFixture() {
        window.reset();
        pages->drain();
    }
};

} // namespace

TEST(BookScreenTest, LoadsPagesAndKeepsTheRowsWhenALoadFails) {
    BookFixture f;
    TradeBook& book = *f.book;
    // The first load may reset the model as it likes. What counts is that the number does not grow
    // afterwards, so the test takes a baseline after the first page.
    QSignalSpy resets(&book.table()->model(), &QAbstractItemModel::modelReset);
    // The raw text ends in "(0)", yet the toast is expected to say that the server could not be
    // reached: the message is reworded on its way to the user, and the check below pins that
    // wording.
    const Failure down = ServerFailure("Failed to load trades (0)");

    f.pages->script.push_back(tradePage(1, 3, 7));
    // runTask gives an optional, and an empty optional equals neither true nor false. A load that
    // never finishes thus fails the check whichever answer the test expects.
    ASSERT_EQ(runTask(book.view()), true);
    EXPECT_EQ(book.table()->model().rowCount(), 3);
    EXPECT_EQ(f.pages->calls.back()->query, book.appliedFilters());
    EXPECT_EQ(book.appliedFilters().from, QDate(2025, 4, 16)) << "an open range reads as today's";
    // The record count and the totals are brought up to date later than the rows, so they are
    // flushed before they are read. Here the count is the server's 7, while the quantity total
    // covers just the three rows loaded.
    book.flushFigures();
    EXPECT_EQ(book.recordCount(), 7) << "nothing hidden locally: the server's total";
    EXPECT_EQ(book.recordCountPill()->text(), "RECORD  7");
    EXPECT_EQ(book.totals().value("qty"), "3");
    const int resetsAfterFirst = resets.count();

    // The arguments are the number of the first row, how many rows, and the server's total: this
    // page is T4 to T6 of 7, which brings the table from 3 rows to 6.
    f.pages->script.push_back(tradePage(4, 3, 7));
    ASSERT_EQ(runTask(book.loadMore()), true);
    EXPECT_EQ(book.table()->model().rowCount(), 6);
    EXPECT_EQ(resets.count(), resetsAfterFirst) << "a page is appended, not a new list";
    EXPECT_EQ(f.pages->calls.back()->page, 2);

    f.pages->script.push_back(down);
    EXPECT_EQ(runTask(book.loadMore()), false);
    EXPECT_EQ(book.table()->model().rowCount(), 6) << "a failed page keeps the rows";
    EXPECT_TRUE(errorToastMessage(&book).startsWith("Failed to load trades: the server could not be reached"));
    EXPECT_FALSE(book.errorStateShown()) << "rows are shown: the toast says it, the table stays";

    // The toast of the failed page is removed first; otherwise the check after the refresh could
    // pass on the old message.
    AppToast::dismiss(&book);
    f.pages->script.push_back(down);
    EXPECT_EQ(runTask(book.view()), false) << "a failed refresh";
    EXPECT_EQ(book.table()->model().rowCount(), 6);
    EXPECT_FALSE(errorToastMessage(&book).isEmpty());
    EXPECT_FALSE(book.errorStateShown());
    // The buttons must leave their loading state after a failure too, or the user could not try
    // again from the filter bar.
    EXPECT_FALSE(book.filterBar()->buttons()->isLoading());
}

// With no rows to protect, a failure takes over the screen through the error state. This is the
// counterpart of the test above, where rows are held and a toast carries the message.
TEST(BookScreenTest, AFailedFirstLoadShowsTheErrorStateAndRetryLoads) {
    BookFixture f;
    TradeBook& book = *f.book;
    // The markup is there to be kept: errorText() has to return the tags letter for letter,
    // neither stripped nor interpreted.
    f.pages->script.push_back(Result<TradePage>(ServerFailure("<b>Session</b> expired")));
    EXPECT_EQ(runTask(book.view()), false);
    EXPECT_TRUE(book.errorStateShown());
    EXPECT_EQ(book.errorText(), "<b>Session</b> expired") << "shown as plain text";
    // The reply is queued before the click because Retry starts the load by itself. The click
    // hands back no task to run, so the test waits for the two rows instead.
    f.pages->script.push_back(tradePage(1, 2));
    auto* retry = book.errorState()->findChild<QAbstractButton*>("list_retry");
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return book.table()->model().rowCount() == 2; }));
    EXPECT_FALSE(book.errorStateShown());
}

TEST(BookScreenTest, LiveUpsertsMergeByKeyWithoutAReset) {
    BookFixture f;
    TradeBook& book = *f.book;
    ViewDataTableModel& model = book.table()->model();
    // In fatal mode the tester aborts the run as soon as the model's signals and its contents
    // disagree, so every insert, removal and change below is checked for consistency as well as
    // counted.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The book subscribes once when it is built, before anything is loaded.
    ASSERT_EQ(f.feed.subscribed, 1);
    // T99 is missing from the list that follows, which shows that this change was dropped. Changes
    // are kept for replay while a first page is awaited, as the end of this test shows, not before
    // one is asked for.
    f.feed.deliver(trade(99)); // before any list: the first page will have it
    f.pages->script.push_back(tradePage(1, 3));
    ASSERT_EQ(runTask(book.view()), true);
    EXPECT_EQ(symbolsShown(book), (QStringList{"T1", "T2", "T3"}));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    for (int r = 0; r < model.rowCount(); ++r) // as painted: changes of shown cells are reported
        model.data(model.index(r, 1));
    f.feed.deliver(trade(2, 5));
    f.feed.deliver(trade(2, 5)); // the same message twice
    // The model collects changes and reports them on a flush. The first message takes T2 from 1 to
    // 5 and the second changes nothing, so one dataChanged is expected and no insert.
    model.flushPendingChanges();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    f.feed.deliver(trade(4, 2));
    f.feed.deliver(LiveRemoval{"T1"});
    // The second removal finds no T1 any more and must pass without a signal; the removal count
    // below stays at 1.
    f.feed.deliver(LiveRemoval{"T1"});
    model.flushPendingChanges();
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(resets.count(), 0) << "live changes never reset the table";
    EXPECT_EQ(symbolsShown(book), (QStringList{"T4", "T2", "T3"})) << "a new live row lands on top";
    book.flushFigures();
    // T4 brings 2, T2 now has 5 and T3 still has 1, which makes 8. T1 no longer counts.
    EXPECT_EQ(book.totals().value("qty"), "8") << "totals follow the rows";
    // The count went from 3 to 4 with T4 and back to 3 with the removal of T1.
    EXPECT_EQ(book.recordCount(), 3);

    // Changes that arrive while a first page is awaited are applied over it.
    f.pages->script.clear();
    // With the script empty this request stays open, which gives the test a gap in which to
    // deliver live changes. It is the second request, hence index 1 in the answer below.
    auto refresh = book.view();
    ASSERT_EQ(f.pages->calls.size(), 2u);
    f.feed.deliver(trade(3, 9));
    f.feed.deliver(trade(50, 1));
    EXPECT_EQ(symbolsShown(book), (QStringList{"T4", "T2", "T3"})) << "held until the snapshot";
    f.pages->answer(1, tradePage(1, 3));
    EXPECT_EQ(runTask(std::move(refresh)), true);
    // The new snapshot replaces the old list: T4 is gone and T1 is back, because the page has it
    // and its removal came before this request. The two held changes then go on top: T50 is
    // inserted first, and T3 takes quantity 9 over the page's own value.
    EXPECT_EQ(symbolsShown(book), (QStringList{"T50", "T1", "T2", "T3"}));
    EXPECT_EQ(book.rows()->find("T3")->qty, 9);
}

TEST(BookScreenTest, TheRecordCountFollowsRowsThatComeAndGoLive) {
    struct Case {
        const char* name;
        int loaded, total;
    };
    // The two cases differ in whether the count equals the rows held. With 3 of 7 loaded it runs
    // 7, 6, 6, 7: it moves by one from the server's total and is not recounted from the rows in
    // the table.
    for (const Case& c : {Case{"every row loaded", 6, 6}, Case{"a first page of more", 3, 7}}) {
        SCOPED_TRACE(c.name);
        BookFixture f;
        TradeBook& book = *f.book;
        f.pages->script.push_back(tradePage(1, c.loaded, c.total));
        ASSERT_EQ(runTask(book.view()), true);
        book.flushFigures();
        ASSERT_EQ(book.recordCount(), c.total);
        f.feed.deliver(LiveRemoval{"T1"});
        book.flushFigures();
        EXPECT_EQ(book.recordCount(), c.total - 1) << "a deleted row is one fewer";
        f.feed.deliver(LiveRemoval{"T1"});
        // In the case of 3 rows out of 7, an unknown id could belong to a row not loaded yet. The
        // count still stays, since the book cannot tell that from a row it never had.
        f.feed.deliver(LiveRemoval{"T404"});
        book.flushFigures();
        EXPECT_EQ(book.recordCount(), c.total - 1) << "a repeated or unknown removal moves nothing";
        f.feed.deliver(trade(90));
        // The second T90 has another quantity but the same key, so it updates the row and must not
        // count as a new one.
        f.feed.deliver(trade(90, 3));
        book.flushFigures();
        EXPECT_EQ(book.recordCount(), c.total) << "a new row is one more, once";
    }
}

TEST(BookScreenTest, LiveRowsOutsideTheFiltersLeave) {
    auto pages = std::make_shared<ScreenFakePages>();
    // Declared before the feed and the window, so it is destroyed after both. Teardown then runs
    // in the fixture's order: the screen first, the pages last.
    ScreenPagesDrain drain{pages};
    FakeTradeFeed feed;
    auto options = tradeBookOptions(pages, &feed);
    // An empty symbol filter lets every row through; otherwise the symbol must be equal. The book
    // puts live rows through this test, which stands in for the filtering the server does for
    // pages.
    options.matches = [](const TradeRow& r, const ScreenFilters& f) {
        return f.value(book_filter::kSymbol).isEmpty() || f.value(book_filter::kSymbol) == r.symbol;
    };
    auto window = makeWindow();
    auto* book = new TradeBook(std::move(options), window.get());
    ScreenFilters gold;
    gold.set(book_filter::kSymbol, "GOLD");
    book->filterBar()->setFilters(gold);
    pages->script.push_back(tradePage(1, 2));
    ASSERT_EQ(runTask(book->view()), true);
    // Three cases in turn: T1 is shown and no longer matches, so it leaves; T7 is new and does not
    // match, so it never enters; T8 is new and matches, so it lands on top. That leaves T8 and T2.
    feed.deliver(trade(1, 1, "SILVER"));
    feed.deliver(trade(7, 1, "SILVER"));
    feed.deliver(trade(8, 1, "GOLD"));
    EXPECT_EQ(symbolsShown(*book), (QStringList{"T8", "T2"}));
}

TEST(BookScreenTest, ClosedOrDestroyedWhileALoadIsInFlightAppliesNothing) {
    // The round number picks one of four combinations: 0 closes and gets a page, 1 destroys and
    // gets a page, 2 closes and gets a failure, 3 destroys and gets a failure. Each comes up 50
    // times.
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const bool destroy = i % 2 == 1;
        const bool replyFails = i % 4 >= 2;
        BookFixture f;
        // QPointer turns null when the book is deleted, so the test never holds a dangling pointer
        // in the rounds that destroy it.
        QPointer<TradeBook> book = f.book;
        auto load = book->view();
        // Asking for more rows while the first page is under way sends no request of its own, as
        // the call count of 1 shows. Both tasks depend on the same reply.
        auto more = book->loadMore(); // joins the load in flight
        ASSERT_EQ(f.pages->calls.size(), 1u);
        // The copy is called after the screen has been closed or deleted. Whatever the book handed
        // to the feed must therefore check that the screen is still there before it touches it.
        auto deliver = f.feed.deliver; // a feed that keeps the path after the release
        if (destroy)
            delete book.data();
        else
            book->close();
        EXPECT_EQ(f.feed.released, 1) << "the live feed is released with the screen";
        f.pages->answer(0, replyFails ? Result<TradePage>(ServerFailure("late")) : Result<TradePage>(tradePage(1, 3)));
        deliver(trade(1));
        // Both tasks outlive the screen and still have to end, with false. A task left hanging
        // would give an empty optional and fail here.
        EXPECT_EQ(runTask(std::move(load)), false);
        EXPECT_EQ(runTask(std::move(more)), false);
        // Asked of the window, not of the book, because in half of the rounds the book no longer
        // exists.
        EXPECT_EQ(AppToast::current(f.window.get()), nullptr);
        if (!destroy) {
            EXPECT_EQ(book->rows(), nullptr) << "the late page is not shown";
            EXPECT_EQ(book->table()->model().rowCount(), 0);
            EXPECT_FALSE(book->errorStateShown());
            EXPECT_EQ(runTask(book->view()), false) << "a closed book loads nothing";
            EXPECT_EQ(f.pages->calls.size(), 1u);
        }
    }
}

// The replies come in the wrong order: the newer request is answered first, then the older one
// fails. The older load ends as false without a toast, and the rows, the filters and the silence
// are all those of the newer one.
TEST(BookScreenTest, ANewerLoadWinsOverAnOlderOne) {
    BookFixture f;
    TradeBook& book = *f.book;
    auto first = book.view();
    ScreenFilters nse;
    nse.set(book_filter::kExchange, "NSE");
    book.filterBar()->setFilters(nse);
    auto second = book.view();
    ASSERT_EQ(f.pages->calls.size(), 2u);
    f.pages->answer(1, tradePage(10, 2));
    f.pages->answer(0, Result<TradePage>(ServerFailure("stale")));
    EXPECT_EQ(runTask(std::move(second)), true);
    EXPECT_EQ(runTask(std::move(first)), false);
    EXPECT_EQ(symbolsShown(book), (QStringList{"T10", "T11"}));
    EXPECT_EQ(book.appliedFilters().value(book_filter::kExchange), "NSE");
    EXPECT_TRUE(errorToastMessage(&book).isEmpty()) << "a superseded reply says nothing";
}

TEST(ListScreenExportTest, CancelledIsNeitherSuccessNorFailure) {
    struct Case {
        const char* name;
        bool cancel;
        bool openerFails;
        bool unwritable;
        ScreenExportOutcome outcome;
        QString toast; // the error toast's beginning
    };
    // The fields after the name are: dialog cancelled, opener fails, file unwritable, expected
    // outcome, and the start of the error toast. An empty toast text means that no error may be
    // shown.
    const Case cases[] = {
        {"the save dialog cancelled", true, false, false, ScreenExportOutcome::cancelled, {}},
        {"saved and opened", false, false, false, ScreenExportOutcome::saved, {}},
        {"saved, opened by no program: still saved", false, true, false, ScreenExportOutcome::saved, {}},
        {"the file cannot be written", false, false, true, ScreenExportOutcome::failed,
         "Failed to export spreadsheet: Could not write the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        FakeSaveDialog dialog;
        FakeOpener opener;
        opener.fail = c.openerFails;
        // An answer left unset is how the fake dialog cancels. For the unwritable case the path
        // goes through a folder "missing" that was never created, so the write fails without any
        // change of permissions.
        if (!c.cancel)
            dialog.answer = dir.filePath(c.unwritable ? "missing/trades" : "trades");
        ExportFileSaver saver(dialog, opener);
        TableExportService service(
            saver, [] { return qint64(1); }, dir.filePath("private"));
        // Built after the service and so destroyed before it; the book keeps using the exporter
        // until it is gone.
        BookFixture f(&service);
        TradePage only = tradePage(1, 3);
        only.hasNextPage = false; // the whole list
        f.pages->script.push_back(only);
        ASSERT_EQ(runTask(f.book->view()), true);
        // The spy is connected before the export starts, so that a signal sent early is not lost.
        // Cancelling and failing must settle the export once, just as saving does.
        QSignalSpy settled(f.book, &ListScreenCore::exportSettled);
        EXPECT_EQ(runTask(f.book->exportAs(TableExportService::Format::xlsx)), c.outcome);
        EXPECT_EQ(settled.count(), 1);
        EXPECT_EQ(dialog.calls, 1);
        if (c.toast.isEmpty())
            EXPECT_EQ(errorToastMessage(f.book), QString());
        else
            EXPECT_TRUE(errorToastMessage(f.book).startsWith(c.toast)) << errorToastMessage(f.book).toStdString();
        if (c.outcome == ScreenExportOutcome::cancelled) {
            // Stricter than the check above, which looks at error toasts alone: a cancelled export
            // may not show a success or a warning either.
            EXPECT_EQ(AppToast::current(f.book), nullptr) << "no toast of any kind";
        }
        EXPECT_EQ(f.book->table()->model().rowCount(), 3) << "an export changes nothing on screen";
        if (c.outcome == ScreenExportOutcome::saved) {
            // The dialog answered "trades" without an extension, so the file found here also
            // proves that ".xlsx" was added.
            EXPECT_TRUE(QFile::exists(dir.filePath("trades.xlsx")));
        }
    }
}

// A long list's export gathers its texts on a worker and shows its progress beside the record
// count; "Cancel" stops it there: no save dialog, no toast, nothing left on screen, and the
// worker gives up before the end of the rows.
TEST(ListScreenExportTest, ALongExportShowsProgressAndCancelStopsIt) {
    // Enough rows to be past the threshold for showing progress, whatever its value is changed to.
    constexpr int kRows = TableExportService::kProgressThreshold + 500;
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "run to its end");
        ScriptedTableExports exporting;
        exporting.saveDialog.answer = exporting.dir.filePath("trades");
        auto pages = std::make_shared<ScreenFakePages>();
        auto gate = std::make_shared<std::promise<void>>();
        // A shared future, because the callback holds a copy of it and waits on it again for each
        // text. Once the gate is open those later waits return at once.
        std::shared_future<void> opened = gate->get_future().share();
        auto texts = std::make_shared<std::atomic<int>>(0);
        auto workerThread = std::make_shared<std::atomic<bool>>(false);
        BookScreen<TradeRow>::Options o = tradeBookOptions(pages, nullptr, &exporting.exporter);
        // The option is a factory: it returns the function that makes the texts. Everything is
        // captured by value, so the worker keeps the gate and the counters alive even if it is
        // still running when the test moves on.
        o.exportTextOnWorker = [opened, texts, workerThread] {
            return [opened, texts, workerThread](const TradeRow& r, const ViewTableColumn& c) {
                opened.wait(); // the test lets the worker go
                // Counted on the worker and read on the test's thread, hence the atomics.
                ++*texts;
                *workerThread = QThread::currentThread() != qApp->thread();
                return c.id == u"qty" ? QString::number(r.qty) : r.symbol;
            };
        };
        auto window = makeWindow();
        auto* book = new BookScreen<TradeRow>(std::move(o), window.get());
        book->resize(1000, 600);
        book->show();
        pages->script.push_back(tradePage(1, kRows, kRows));
        ASSERT_EQ(runTask(book->view()), true);
        auto running = book->exportAs(TableExportService::Format::xlsx);
        // The worker is blocked at its first text until the gate opens, so neither this check nor
        // the click on Cancel races against the end of the export.
        EXPECT_TRUE(book->exportProgress()->isVisible()) << "progress shows as the export starts";
        if (cancel) {
            auto* button = book->exportProgress()->findChild<QAbstractButton*>("list_export_cancel");
            ASSERT_NE(button, nullptr);
            button->click();
            // The progress goes at once on the click, although the worker is still waiting at the
            // gate.
            EXPECT_FALSE(book->exportProgress()->isVisible());
        }
        // Needed in both runs and before the task is awaited: the worker waits here, and an export
        // that is not cancelled could not end without it.
        gate->set_value();
        const std::optional<ScreenExportOutcome> outcome = runTask(std::move(running));
        EXPECT_EQ(outcome, cancel ? ScreenExportOutcome::cancelled : ScreenExportOutcome::saved);
        EXPECT_FALSE(book->exportProgress()->isVisible()) << "the progress goes with the export";
        EXPECT_EQ(exporting.saveDialog.calls, cancel ? 0 : 1);
        EXPECT_EQ(errorToastMessage(book), QString());
        if (cancel) {
            // Each row gives two texts, one for the symbol and one for the quantity, so a full run
            // makes kRows * 2. After a cancel the exact number depends on timing; the test asks
            // just that it falls short of that.
            EXPECT_LT(texts->load(), kRows * 2) << "the worker stops early";
        } else {
            EXPECT_EQ(texts->load(), kRows * 2);
            EXPECT_TRUE(*workerThread) << "the texts are gathered off the UI thread";
        }
        EXPECT_EQ(book->table()->model().rowCount(), kRows);
        pages->drain();
    }
}

// An export of a list loaded in part reads the later pages of the applied filters and writes
// each row once (a row held keeps what is shown of it), in the table's sort with the rows shown
// first among equals, without the rows the table's filter hides; at its bound it writes what it
// read and says how many of how many.
TEST(ListScreenExportTest, AListLoadedInPartIsReadWholeInTheTablesOrder) {
    // The same pages are read under two bounds: the regular one, which they do not reach, and 6,
    // which they do.
    for (const int cap : {ListScreenCore::kExportRowCap, 6}) {
        SCOPED_TRACE(cap);
        ScriptedTableExports exporting;
        exporting.saveDialog.answer = exporting.dir.filePath("trades");
        auto pages = std::make_shared<ScreenFakePages>();
        BookScreen<TradeRow>::Options o = tradeBookOptions(pages, nullptr, &exporting.exporter);
        // Descending quantity is the table's order here. Over all pages that gives C7 6, A1 5, B4
        // 4, A2 3, B5 3, A3 1. A2 and B5 tie at 3, and A2 goes first because it was on screen
        // already.
        o.rows.sortValue = [](const TradeRow& r, const QString& id) -> SortValue {
            return id == u"qty" ? SortValue(r.qty) : SortValue(r.symbol);
        };
        o.frame.table.initialSortColumn = QStringLiteral("qty");
        o.frame.table.sortAscending = false;
        o.exportRowCap = cap;
        auto window = makeWindow();
        auto* book = new BookScreen<TradeRow>(std::move(o), window.get());
        book->setRowFilter([](const TradeRow& r) { return r.symbol != u"HIDDEN"; });
        const auto page = [](std::vector<TradeRow> rows, bool last) {
            TradePage p;
            p.rows = std::move(rows);
            p.totalCount = 8;
            if (last)
                p.hasNextPage = false;
            return p;
        };
        pages->script.push_back(page({trade(1, 5, "A1"), trade(2, 3, "A2"), trade(3, 1, "A3")}, false));
        ASSERT_EQ(runTask(book->view()), true);
        // T2 comes back on this page with quantity 9 and another text. The export keeps the row it
        // already holds, so "AGAIN" is not written and A2 keeps its place at 3.
        pages->script.push_back(page({trade(4, 4, "B4"), trade(2, 9, "AGAIN"), trade(5, 3, "B5")}, false));
        pages->script.push_back(page({trade(6, 2, "HIDDEN"), trade(7, 6, "C7")}, true));
        // Kept from before the export, to show that the later pages are asked for with the filters
        // that were applied to the first.
        const ScreenFilters applied = book->appliedFilters();

        EXPECT_EQ(runTask(book->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
        EXPECT_EQ(book->table()->model().rowCount(), 3) << "the rows read are not put in the table";
        ASSERT_GE(pages->calls.size(), 2u);
        // Request 0 was the screen's own page 1, so request 1 has to be page 2, and so on without
        // a gap or a repeat. How many there are depends on the bound, hence the lower limit above.
        for (std::size_t i = 1; i < pages->calls.size(); ++i) {
            EXPECT_EQ(pages->calls[i]->page, int(i + 1));
            EXPECT_EQ(pages->calls[i]->query.key(), applied.key());
        }
        // An .xlsx file is a zip archive, and -p prints one member to the output; the unzip tool
        // must be installed where the tests run. Reading the row order from the shared strings
        // works here because the row texts are all different.
        const QString strings = runTool("unzip", {"-p", book->lastExportPath(), "xl/sharedStrings.xml"});
        QStringList written;
        const QRegularExpression text(QStringLiteral("<t[^>]*>([A-Z]+\\d?)</t>"));
        for (auto it = text.globalMatch(strings); it.hasNext();) {
            // The pattern also matches the two column headings, which are all capitals, so they
            // are left out by name. Quantities are plain digits and do not match.
            const QString t = it.next().captured(1);
            if (t != u"SYMBOL" && t != u"QTY")
                written << t;
        }
        auto* toast = toastOf(book);
        if (cap == ListScreenCore::kExportRowCap) {
            EXPECT_EQ(written, QStringList({"C7", "A1", "B4", "A2", "B5", "A3"}));
            EXPECT_EQ(toast, nullptr) << "a whole list says nothing more";
        } else {
            // The first two pages give five distinct rows, T2 being counted once. Another page
            // would go beyond 6, so the read ends there and C7 is missing, though it would have
            // sorted first.
            EXPECT_EQ(written, QStringList({"A1", "B4", "A2", "B5", "A3"})) << "the next page would pass the bound";
            // The toast is shown with a delay, so the pointer taken earlier may still be null. It
            // is read again after the wait.
            ASSERT_TRUE(waitUntil([&] { return toastOf(book) != nullptr; }));
            toast = toastOf(book);
            EXPECT_EQ(toast->options().kind, ModernToastKind::warning);
            EXPECT_EQ(toast->options().message, QStringLiteral("5 of 8 rows exported; one export reads at most 6."));
        }
        window.reset();
        pages->drain();
    }
}

// A row that goes away while an export reads moves the server's later rows back a place: the
// export reads the pages again from the last but one down, so the row that moved back past an
// offset already read is still written.
TEST(ListScreenExportTest, ARemovalDuringTheReadSkipsNoRow) {
    ScriptedTableExports exporting;
    exporting.saveDialog.answer = exporting.dir.filePath("trades");
    BookFixture f(&exporting.exporter);
    const auto page = [](std::vector<TradeRow> rows, int total, bool last) {
        TradePage p;
        p.rows = std::move(rows);
        p.totalCount = total;
        if (last)
            p.hasNextPage = false;
        return p;
    };
    f.pages->script.push_back(page({trade(1, 1, "A1"), trade(2, 1, "A2"), trade(3, 1, "A3")}, 12, false));
    ASSERT_EQ(runTask(f.book->view()), true);
    // The index of the first request the export will make. The answers below are given relative to
    // it, and nothing is scripted, so the test decides when each page arrives.
    const std::size_t first = f.pages->calls.size();

    auto running = f.book->exportAs(TableExportService::Format::xlsx);
    ASSERT_GE(f.pages->calls.size(), first + 1) << "the pages after the one shown are asked for";
    // A1 goes away on the server: from now on every later row is a place further back.
    f.feed.deliver(LiveRemoval{QStringLiteral("T1")});
    // Pages 2 to 4 as the server answers them after the removal; B4 moved back onto page 1.
    f.pages->answer(first, page({trade(5, 1, "B5"), trade(6, 1, "B6"), trade(7, 1, "B7")}, 11, false));
    f.pages->answer(first + 1, page({trade(8, 1, "C8"), trade(9, 1, "C9"), trade(10, 1, "C10")}, 11, false));
    // The last flag ends the forward read at page 4. Because a row went away meanwhile, the export
    // does not finish here but goes back to page 3 and then page 2.
    f.pages->answer(first + 2, page({trade(11, 1, "D11"), trade(12, 1, "D12")}, 11, true));
    ASSERT_TRUE(waitUntil([&] { return f.pages->calls.size() > first + 3; }));
    EXPECT_EQ(f.pages->calls[first + 3]->page, 3) << "the last but one page again";
    f.pages->answer(first + 3, page({trade(11, 1, "D11"), trade(12, 1, "D12")}, 11, true));
    ASSERT_TRUE(waitUntil([&] { return f.pages->calls.size() > first + 4; }));
    EXPECT_EQ(f.pages->calls[first + 4]->page, 2);
    // Of these rows only B4 is new, so it is added behind D12; B5 and B6 are already held and are
    // not written twice.
    f.pages->answer(first + 4, page({trade(4, 1, "B4"), trade(5, 1, "B5"), trade(6, 1, "B6")}, 11, false));

    EXPECT_EQ(runTask(std::move(running)), ScreenExportOutcome::saved);
    for (std::size_t i = first; i < f.pages->calls.size(); ++i)
        EXPECT_NE(f.pages->calls[i]->page, 1) << "not the first page: it is the screen's own";
    const QString strings = runTool("unzip", {"-p", f.book->lastExportPath(), "xl/sharedStrings.xml"});
    QStringList written;
    // At least one digit is required, so the headings fall out without a check by name, and more
    // than one is allowed for C10 and D11.
    const QRegularExpression text(QStringLiteral("<t[^>]*>([A-Z]\\d+)</t>"));
    for (auto it = text.globalMatch(strings); it.hasNext();)
        written << it.next().captured(1);
    // The rows shown are those of the moment the export started (A1 among them).
    EXPECT_EQ(written, QStringList({"A1", "A2", "A3", "B5", "B6", "B7", "C8", "C9", "C10", "D11", "D12", "B4"}));
}

// A table whose export is cancelled before its writer ends is neither saved nor failed.
TEST(ListScreenExportTest, AWriterStopsAtTheTablesCancel) {
    for (const auto format : {TableExportService::Format::xlsx, TableExportService::Format::pdf}) {
        ScriptedTableExports exporting;
        exporting.saveDialog.answer = exporting.dir.filePath("t");
        ExportTable table;
        table.title = "T";
        table.columns = {{"A", false}};
        for (int i = 0; i < 50; ++i)
            table.rows.append(QStringList{QString::number(i)});
        // The flag is set before the export begins, so the result does not depend on how fast the
        // writer is. Running both formats shows that each of the two writers looks at it.
        auto cancel = std::make_shared<std::atomic<bool>>(true);
        table.cancel = cancel;
        const auto saved = runTask(exporting.exporter.exportTable(table, format));
        // There are three layers to read: the optional says that the task ended, the result says
        // that nothing failed, and the value inside says whether a file was saved. A cancel is a
        // success that holds false.
        ASSERT_TRUE(saved && saved->isOk());
        EXPECT_FALSE(saved->value());
        EXPECT_EQ(exporting.saveDialog.calls, 0);
    }
}

namespace {

// Answers every download with the same bytes and notes the address, which lets the test read the
// request that would have gone to the server.
class ScreenFakeDownloader final : public ByteDownloader {
public:
    ByteReply reply{200, "bytes"};
    QStringList urls;
    // The address is taken by value because a coroutine keeps its own copy of such a parameter,
    // while a reference could dangle if the task runs after the caller's string is gone.
    QCoro::Task<ByteReply> getBytes(QString url) override {
        urls << url;
        // Returns a copy, so `reply` is still whole for the next download.
        co_return ByteReply(reply);
    }
};

} // namespace

TEST(ListScreenExportTest, AdministratorsExportThroughTheServerWithTheAppliedFilters) {
    QTemporaryDir dir;
    FakeSaveDialog dialog; // cancels
    FakeOpener opener;
    // One saver serves both the local and the server export. That is why the dialog's count
    // reaches 2 at the end, one for each path.
    ExportFileSaver saver(dialog, opener);
    TableExportService local(
        saver, [] { return qint64(1); }, dir.filePath("private"));
    ScreenFakeDownloader downloader;
    AdminTradingExportService service(downloader, saver, [] { return QString("http://h/api/v1"); });
    ExportSessionRoles roles{.adminOrSuperAdmin = true};
    QStringList notes;
    // Both callbacks capture by reference. The launcher asks for the roles when it needs them, so
    // the assignment to `roles` further down changes the path of the next export without building
    // anything anew.
    AdminTradingExportLauncher launcher(
        service, [&] { return roles; }, [&](bool ok, const QString& m) { notes << (ok ? "ok:" : "error:") + m; });

    auto pages = std::make_shared<ScreenFakePages>();
    ScreenPagesDrain drain{pages};
    auto options = tradeBookOptions(pages, nullptr, &local);
    options.frame.exporting.server = &launcher;
    options.frame.exporting.serverFileTitle = "Trades";
    // The filters and the format come by value and the lambda captures nothing, so the coroutine
    // depends on nothing outside its own frame. An exchange is sent along only when one was
    // chosen.
    options.frame.exporting.serverParams = [](ScreenFilters f,
                                              QString format) -> QCoro::Task<AdminTradingExportParams> {
        AdminTradingExportParams p{.type = "trades", .format = format};
        if (auto exchange = f.chosen(book_filter::kExchange))
            p.exchangeNames = {*exchange};
        co_return p;
    };
    auto window = makeWindow();
    auto* book = new TradeBook(std::move(options), window.get());
    ScreenFilters mcx;
    mcx.set(book_filter::kExchange, "MCX");
    book->filterBar()->setFilters(mcx);
    pages->script.push_back(tradePage(1, 1));
    ASSERT_EQ(runTask(book->view()), true);

    // The outcome names the path taken, not the end of the save: the dialog cancels here as well,
    // and the result is still `server`.
    EXPECT_EQ(runTask(book->exportAs(TableExportService::Format::pdf)), ScreenExportOutcome::server);
    ASSERT_EQ(downloader.urls.size(), 1);
    EXPECT_TRUE(downloader.urls[0].contains("type=trades&format=pdf")) << downloader.urls[0].toStdString();
    EXPECT_TRUE(downloader.urls[0].contains("exchange_names=MCX")) << downloader.urls[0].toStdString();
    EXPECT_TRUE(notes.isEmpty()) << "a cancelled save after the download says nothing";

    roles = {};
    // Without the role the export is made locally and the dialog's cancel shows as the outcome.
    // The number of addresses stays at 1, so no download was started.
    EXPECT_EQ(runTask(book->exportAs(TableExportService::Format::pdf)), ScreenExportOutcome::cancelled)
        << "everybody else exports the rows shown";
    EXPECT_EQ(downloader.urls.size(), 1);
    EXPECT_EQ(dialog.calls, 2);
}

TEST(ReportScreenTest, EmptyAndErrorStatesAndTheTotalsRow) {
    auto pages = std::make_shared<ScreenFakePages>();
    ScreenPagesDrain drain{pages};
    ReportScreen<TradeRow>::Options o;
    // Copies the shared list options into the base part of the report's options. The report's own
    // part, such as `choices`, keeps its defaults and is filled in below.
    static_cast<ListScreenOptions<TradeRow>&>(o) = tradeBookOptions(pages);
    o.frame.table.emptyMessage = "Nothing to show yet";
    o.choices.fields = {{.id = "segment", .hint = "Segment", .items = {"Equity", "Future"}, .allOption = true}};
    o.choices.today = [] { return QDate(2025, 4, 16); };
    auto window = makeWindow();
    auto* report = new ReportScreen<TradeRow>(std::move(o), window.get());
    report->resize(900, 500);
    report->show();
    ASSERT_NE(report->filterBar()->field("segment"), nullptr);
    // A report shows the fields it lists and no others; the book's user filter does not appear by
    // itself.
    EXPECT_EQ(report->filterBar()->field(book_filter::kUser), nullptr);

    pages->script.push_back(Result<TradePage>(ServerFailure("Report unavailable")));
    EXPECT_EQ(runTask(report->view()), false);
    EXPECT_TRUE(report->errorStateShown());
    EXPECT_EQ(report->errorText(), "Report unavailable");

    // A page with no rows is a success. It has to clear the error state left by the failure and
    // show the table's own empty state, with a count and a total of 0.
    pages->script.push_back(tradePage(1, 0));
    EXPECT_EQ(runTask(report->view()), true);
    EXPECT_FALSE(report->errorStateShown());
    EXPECT_TRUE(report->table()->emptyState()->isVisible());
    report->flushFigures();
    EXPECT_EQ(report->recordCount(), 0);
    EXPECT_EQ(report->totals().value("qty"), "0");

    pages->script.push_back(tradePage(1, 2));
    ScreenFilters future;
    future.set("segment", "Future");
    report->filterBar()->setFilters(future);
    EXPECT_EQ(runTask(report->view()), true);
    EXPECT_EQ(pages->calls.back()->query.value("segment"), "Future");
    report->flushFigures();
    ASSERT_NE(report->totalsFooter(), nullptr);
    EXPECT_EQ(report->totalsFooter()->options().values.value("qty"), "2");
    EXPECT_EQ(report->totalsFooter()->options().values.value("symbol"), "TOTAL");

    pages->script.push_back(tradePage(1, 3));
    // Reset both clears the choices and loads again. The reply for it is queued first, and the
    // request it sends no longer carries "Future".
    EXPECT_EQ(runTask(report->reset()), true);
    EXPECT_EQ(pages->calls.back()->query.value("segment"), "") << "Reset goes back to the defaults";
}

// While a first load runs with nothing to show the list reads "Loading...", never its empty
// state or a record count of 0; a refresh over rows keeps them, and an empty answer is empty.
TEST(ReportScreenTest, AFirstLoadShowsTheLoadingStateNotAnEmptyList) {
    auto pages = std::make_shared<ScreenFakePages>();
    ScreenPagesDrain drain{pages};
    ReportScreen<TradeRow>::Options o;
    static_cast<ListScreenOptions<TradeRow>&>(o) = tradeBookOptions(pages);
    o.frame.loadOnStart = true;
    auto window = makeWindow();
    auto* report = new ReportScreen<TradeRow>(std::move(o), window.get());
    report->resize(900, 500);
    report->show();
    // The states are checked together because they exclude each other: the loading text is up
    // while the table, with its empty message, and the record count are both hidden.
    const auto loadingShown = [&] {
        return report->loadingStateShown() && report->loadingState()->isVisible() && !report->table()->isVisible() &&
               !report->recordCountPill()->isVisible();
    };
    EXPECT_TRUE(loadingShown()) << "before the first request goes";
    // The load set by loadOnStart goes out some time after the report is shown, so the test first
    // checks the state without a request and then waits for one.
    ASSERT_TRUE(waitUntil([&] { return pages->calls.size() == 1; }));
    EXPECT_TRUE(loadingShown()) << "while the first page is on its way";
    pages->answer(0, tradePage(1, 2));
    ASSERT_TRUE(waitUntil([&] { return !report->loadingStateShown(); }));
    EXPECT_TRUE(report->table()->isVisible());
    EXPECT_TRUE(report->recordCountPill()->isVisible());

    auto refresh = report->view();
    EXPECT_FALSE(report->loadingStateShown()) << "a refresh keeps the rows shown";
    pages->answer(1, tradePage(1, 0));
    EXPECT_EQ(runTask(std::move(refresh)), true);
    // The refresh before it came back empty, so nothing is held now and this load shows the
    // loading state again. With rows on screen, the same call left them in place.
    auto again = report->view();
    EXPECT_TRUE(loadingShown()) << "nothing held: the new load is loading, not empty";
    pages->answer(2, tradePage(1, 0));
    EXPECT_EQ(runTask(std::move(again)), true);
    EXPECT_FALSE(report->loadingStateShown());
    EXPECT_TRUE(report->table()->emptyState()->isVisible());
    report->flushFigures();
    EXPECT_TRUE(report->recordCountPill()->isVisible());
    EXPECT_EQ(report->recordCount(), 0);
}

TEST(BookScreenTest, TheBarsEditsApplyOnViewAndResetGoesBack) {
    BookFixture f;
    TradeBook& book = *f.book;
    ScreenFilterBar* bar = book.filterBar();
    for (const char* id : {book_filter::kUser, book_filter::kExchange, book_filter::kSymbol, book_filter::kOrderType})
        ASSERT_NE(bar->field(id), nullptr) << id;
    EXPECT_EQ(bar->field(book_filter::kOrderType)->options().hint, "Select Type");
    EXPECT_EQ(bar->field(book_filter::kOrderType)->displayText(), "All");
    // Sending the field's signal by hand stands in for a choice made in its list. The bar takes
    // the value, but no request goes out until View is clicked.
    Q_EMIT bar->field(book_filter::kExchange)->changed("NSE");
    Q_EMIT bar->field(book_filter::kOrderType)->changed("LIMIT");
    EXPECT_TRUE(f.pages->calls.empty()) << "nothing loads before View";
    f.pages->script.push_back(tradePage(1, 1));
    bar->buttons()->viewButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !f.pages->calls.empty(); }));
    EXPECT_EQ(f.pages->calls[0]->query.value(book_filter::kExchange), "NSE");
    EXPECT_EQ(f.pages->calls[0]->query.value(book_filter::kOrderType), "LIMIT");
    EXPECT_EQ(bar->field(book_filter::kExchange)->displayText(), "NSE");

    Q_EMIT bar->field(book_filter::kOrderType)->changed(""); // the "All" row
    EXPECT_EQ(bar->filters().value(book_filter::kOrderType), "");
    f.pages->script.push_back(tradePage(1, 1));
    // A click on a disabled button does nothing in Qt, so the test waits until Reset can be used
    // after the load before it.
    ASSERT_TRUE(waitUntil([&] { return bar->buttons()->resetButton()->isEnabled(); }));
    bar->buttons()->resetButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.pages->calls.size() == 2; }));
    EXPECT_EQ(f.pages->calls[1]->query.value(book_filter::kExchange), "") << "Reset clears the choices";
    EXPECT_EQ(f.pages->calls[1]->query.from, QDate(2025, 4, 16));

    BookScreen<TradeRow>::Options client = tradeBookOptions(f.pages);
    client.choices.userFilter = false;
    TradeBook clientBook(std::move(client));
    EXPECT_EQ(clientBook.filterBar()->field(book_filter::kUser), nullptr) << "a client's book has no user filter";
}

// In this notation the sign is reversed: "WEST+12" is 12 hours behind UTC and "EAST-14" is 14
// hours ahead. At 12:00 UTC India and WEST share a date while EAST is already in the next day; at
// 20:00 UTC India has moved on a day and WEST has not.
TEST(BookScreenTest, AnOpenDateRangeIsTheMachinesDayNotIndias) {
    // Of these two zones one always has another date than India at this moment, so the two days
    // cannot agree by chance.
    for (const QByteArray& zone : {QByteArray("WEST+12"), QByteArray("EAST-14")}) {
        // The zone has to be in force before the local date is read and the book is built, since
        // both use the machine's zone.
        test::ZoneForTest machine(zone);
        const QDate india = ExchangeTimezoneTime::toIndiaTime(QDateTime::currentDateTimeUtc()).date();
        const QDate local = QDate::currentDate();
        if (local == india)
            continue;
        SCOPED_TRACE(zone.toStdString());
        auto pages = std::make_shared<ScreenFakePages>();
        BookScreen<TradeRow>::Options o = tradeBookOptions(pages);
        // The shared test options fix today's date, which would hide what is tested here, so the
        // default is put back.
        o.choices.today = BookFilterChoices{}.today; // the book's own default
        std::unique_ptr<QWidget> window = makeWindow();
        auto* book = new TradeBook(std::move(o), window.get());
        pages->script.push_back(tradePage(1, 1));
        book->filterBar()->buttons()->viewButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !pages->calls.empty(); }));
        // A date that is not set becomes an invalid QDate, which differs from any real day, so an
        // open range that was never filled fails the check.
        EXPECT_EQ(pages->calls[0]->query.from.value_or(QDate()), local);
        EXPECT_EQ(pages->calls[0]->query.to.value_or(QDate()), local);
        window.reset();
        pages->drain();
        // One zone with a date other than India's is enough. The failure below is reached just
        // when both zones were skipped.
        return;
    }
    FAIL() << "no zone had a date other than India's";
}

// A book read whole: every page follows the first. Live changes (cancels and updates made
// elsewhere) come while pages are read: each page's reply is the server's page as it was when
// it was asked for, so it may predate them. The book ends with the server's rows exactly: a
// cancelled row is never brought back, a newer row never overwritten, and no row is skipped
// when cancels move the server's rows back. 200 rounds of random changes between the pages.
TEST(BookScreenTest, ABookReadWholeEndsWithTheServersRowsWhateverChangesMeanwhile) {
    // With a fixed seed, and plain remainders in place of library distributions, the rounds are
    // the same on every run, so a failing round number can be repeated.
    std::mt19937 rng(13);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto pages = std::make_shared<ScreenFakePages>();
        ScreenPagesDrain drain{pages};
        FakeTradeFeed feed;
        auto options = tradeBookOptions(pages, &feed);
        options.readAllPages = true;
        auto window = makeWindow();
        auto* book = new TradeBook(std::move(options), window.get());
        std::vector<TradeRow> server;
        // From 7 to 14 rows at three a page, which makes 3 to 5 pages.
        const int count = 7 + int(rng() % 8);
        for (int n = 1; n <= count; ++n)
            server.push_back(trade(n));
        // Each call's reply is fixed when it is asked for: the server's page at that moment.
        std::vector<std::optional<TradePage>> replies;
        // Keeps `replies` in step with the requests: the reply at an index belongs to the call at
        // that index. Calls already covered are left alone, so their rows stay as they were when
        // first seen.
        auto snapshotNewCalls = [&] {
            while (replies.size() < pages->calls.size()) {
                const int page = pages->calls[replies.size()]->page;
                TradePage reply;
                // Page 2 covers indexes 3 to 5. The last page may be short, and a page beyond the
                // end, which removals can cause, is answered with no rows.
                for (std::size_t i = std::size_t(page - 1) * 3; i < server.size() && i < std::size_t(page) * 3; ++i)
                    reply.rows.push_back(server[i]);
                replies.emplace_back(reply);
            }
        };
        auto loading = book->view();
        int changes = 0;
        // The size is read again on each turn because an answer can lead to further requests. The
        // loop ends when no request is left open.
        for (std::size_t answered = 0; answered < pages->calls.size(); ++answered) {
            // The replies must be fixed before this turn's changes are made. In the other order
            // the page would already contain them, and the stale replies this test is about would
            // not occur.
            snapshotNewCalls();
            const int live = int(rng() % 3);
            for (int c = 0; c < live && !server.empty(); ++c, ++changes) {
                const std::size_t at = rng() % server.size();
                if (rng() % 2) {
                    feed.deliver(LiveRemoval{server[at].id});
                    // Later rows move forward one index: when index 4 goes, the row at 6 becomes 5
                    // and passes from page 3 to page 2. A read that simply went on to page 3 would
                    // miss it.
                    server.erase(server.begin() + std::ptrdiff_t(at));
                } else {
                    // The higher quantity marks the newer state. If an older page overwrote the
                    // row, the 10 would be missing in the comparison at the end.
                    server[at].qty += 10;
                    feed.deliver(server[at]);
                }
            }
            pages->answer(answered, *replies[answered]);
            // Reading pages again after removals has to come to an end. The limit turns a book
            // that keeps asking into a failure instead of an endless loop.
            ASSERT_LE(pages->calls.size(), 40u);
        }
        ASSERT_EQ(runTask(std::move(loading)), true);
        // Keyed by id, so the comparison is about which rows exist and their quantities, not their
        // order. The record count below is checked separately against the server's rows.
        std::map<QString, double> shown, expected;
        const ShownRows<TradeRow> rows = book->shownRows();
        for (int i = 0; i < rows.size(); ++i)
            shown[rows[i].id] = rows[i].qty;
        for (const TradeRow& row : server)
            expected[row.id] = row.qty;
        EXPECT_EQ(shown, expected) << changes << " live changes";
        book->flushFigures();
        EXPECT_EQ(book->recordCount(), int(server.size()));
        delete book;
    }
}
