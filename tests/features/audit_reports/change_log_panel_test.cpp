// The change-log panel and the exchange settings dialog: stale answers dropped, paging that
// stops when a page brings nothing new, a further page inserted without a reset, the table
// height, today's second load, the date field after "Reset", the margin mode's field name, and
// the exchange filter.
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/audit_reports/presentation/change_log_panel_state.h"
#include "features/audit_reports/presentation/desktop/backoffice_activity_dialogs.h"
#include "features/audit_reports/presentation/desktop/change_log_panel.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <coroutine>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// A panel's columns, each showing one text of the change.
TableColumnDescriptions<BackOfficeActivityChange>
textColumns(const QList<std::pair<ViewTableColumn, QString BackOfficeActivityChange::*>>& columns) {
    // Each cell function copies its member pointer, so the columns keep working after the list
    // passed in is gone.
    QList<TableColumnDescription<BackOfficeActivityChange>> out;
    for (const auto& [column, field] : columns)
        out << TableColumnDescription<BackOfficeActivityChange>{
            .column = column,
            .cell = [field](const BackOfficeActivityChange& c) { return CellContent::textCell(c.*field); }};
    return TableColumnDescriptions<BackOfficeActivityChange>(std::move(out));
}

// Changes made here differ only in id and exchange unless a test sets more, so two with the same
// id and exchange carry the same values.
BackOfficeActivityChange changeWithId(const QString& id, const QString& exch = QStringLiteral("NSE")) {
    BackOfficeActivityChange c;
    c.id = id;
    c.exch = exch;
    c.oldValue = QStringLiteral("1");
    c.newValue = QStringLiteral("2");
    return c;
}

// The ids run from first to first + count - 1, so a test can make pages overlap on purpose. The
// total is set apart from the number of items, and 0 plays the part of a server that sends none.
BackOfficeActivityChangePage pageOf(int first, int count, qint64 total) {
    BackOfficeActivityChangePage p;
    for (int i = first; i < first + count; ++i)
        p.items.append(changeWithId(QString::number(i)));
    p.totalRecordCount = total;
    return p;
}

// A server whose change-log answers the test gives, in any order.
struct HeldLoads {
    // One request made by the code under test. The answer stays empty until the test gives it, and
    // the handle is set only while the request is suspended. The list and the suspended coroutine
    // share ownership, so a growing list does not move the record out from under the coroutine.
    struct Call {
        BackOfficeChangesQuery query;
        std::optional<Result<BackOfficeActivityChangePage>> answer;
        std::coroutine_handle<> waiting;
    };
    std::vector<std::shared_ptr<Call>> calls;

    // The answer is stored before the coroutine resumes, because the coroutine reads it straight
    // away. The handle is taken out first, so answering the same request twice cannot resume it a
    // second time. Resuming runs the waiting code inside this call, and an index that was not
    // requested yet throws.
    void answer(std::size_t i, Result<BackOfficeActivityChangePage> value) {
        calls.at(i)->answer = std::move(value);
        if (auto h = std::exchange(calls.at(i)->waiting, {}))
            h.resume();
    }
    // The function returned keeps a pointer to this object, so it may be called only while the
    // object exists.
    BackOfficeChangesLoad load() {
        return [this](BackOfficeChangesQuery q) { return held(this, std::move(q)); };
    }

private:
    struct Awaiter {
        std::shared_ptr<Call> call;
        // An answer that is already there skips the suspension; otherwise the handle is left in
        // the record for answer() to pick up.
        bool await_ready() const noexcept { return call->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { call->waiting = h; }
        void await_resume() const noexcept {}
    };
    // The object and the query come in as parameters because a coroutine keeps those in its own
    // frame, while the captures of the calling lambda may be gone by the time it resumes. A QCoro
    // task starts running when it is called, so the request is listed at once, before anyone
    // answers it.
    static QCoro::Task<Result<BackOfficeActivityChangePage>> held(HeldLoads* self, BackOfficeChangesQuery q) {
        auto call = std::make_shared<Call>();
        call->query = std::move(q);
        self->calls.push_back(call);
        Awaiter wait{call};
        co_await wait;
        // The answer is copied out, which leaves the record complete for the test to look at.
        Result<BackOfficeActivityChangePage> out = *call->answer;
        co_return out;
    }
};

// A fixed day keeps the expected queries and the date field's text the same whenever the tests
// run.
QDate fixedToday() {
    return QDate(2026, 5, 10);
}

} // namespace

TEST(ChangeLogPanelModelTest, AStaleTicketIsDroppedAndAPageOfKnownIdsEndsThePaging) {
    ChangeLogPanelModel m;
    // Every fresh load takes a new ticket, which makes the earlier one stale. That is how an
    // answer arriving late is recognised.
    const quint64 first = *m.begin(false);
    const quint64 second = *m.begin(false);
    EXPECT_FALSE(m.isCurrent(first));
    ASSERT_TRUE(m.isCurrent(second));
    m.applyPage(false, 1, pageOf(1, 100, 250));
    EXPECT_EQ(m.total, 250);
    EXPECT_TRUE(m.hasMore);
    // A reload may start although rows are already held. It has to be finished by the page applied
    // next, or the append below would meet a load still running.
    EXPECT_FALSE(m.begin(false) == std::nullopt);
    m.applyPage(false, 1, pageOf(1, 100, 250));

    // An append takes the current ticket; a page of ids already held ends the paging, rows kept.
    const std::optional<quint64> append = m.begin(true);
    ASSERT_TRUE(append);
    EXPECT_EQ(*append, m.ticket);
    EXPECT_FALSE(m.begin(true)); // one append at a time
    const QList<BackOfficeActivityChange> before = m.rows;
    // Ids 51 to 100 are all among the 1 to 100 already held. Nothing new came, so paging ends
    // although only 100 of 250 rows are there, and the page number stays at 1. Without this rule
    // the panel would go on asking for the same page.
    m.applyPage(true, 2, pageOf(51, 50, 250));
    EXPECT_FALSE(m.hasMore);
    EXPECT_EQ(m.rows, before);
    EXPECT_EQ(m.currentPage, 1);

    // Without a total: the rows are the total after the first page, and nothing more is asked.
    ChangeLogPanelModel noTotal;
    noTotal.begin(false);
    // A total of 0 is taken as not known, so the 30 rows themselves become the total.
    noTotal.applyPage(false, 1, pageOf(1, 30, 0));
    EXPECT_EQ(noTotal.total, 30);
    EXPECT_FALSE(noTotal.hasMore);

    // Changes without ids are never merged.
    ChangeLogPanelModel anonymous;
    anonymous.begin(false);
    // The same page is applied twice with its ids removed. Matching on empty ids would fold all
    // the rows into one; instead 200 are kept, and as that is below 300 there is more to load.
    BackOfficeActivityChangePage p = pageOf(1, 100, 300);
    for (auto& c : p.items)
        c.id.clear();
    anonymous.applyPage(false, 1, p);
    anonymous.begin(true);
    anonymous.applyPage(true, 2, p);
    EXPECT_EQ(anonymous.rows.size(), 200);
    EXPECT_TRUE(anonymous.hasMore);
}

TEST(ChangeLogPanelModelTest, TheTableHeightFollowsTheSpaceWithinItsBounds) {
    struct Case {
        std::optional<double> available;
        double scale;
        double height;
    };
    // Without a known space the height is 420 times the scale, so 1.5 gives 630. With one, 500
    // gives 360, while 300 and 900 end at the bounds 260 and 520. The lower bound does not grow
    // with the scale: 500 at scale 2 gives 260, not 520.
    for (const Case& c : {Case{std::nullopt, 1, 420}, Case{std::nullopt, 1.5, 630}, Case{500, 1, 360},
                          Case{300, 1, 260}, Case{900, 1, 520}, Case{500, 2, 260}}) {
        // The -1 only labels the case without a known space in a failure message.
        SCOPED_TRACE(c.available.value_or(-1));
        EXPECT_DOUBLE_EQ(ChangeLogPanelModel::tableHeight(c.available, c.scale), c.height);
    }
}

// Opening: the undated load, then today's once the date field shows; the undated answer that
// arrives after today's load started is dropped.
TEST(ChangeLogPanelTest, OpeningLoadsAgainWithTodayAndTheFirstAnswerIsDropped) {
    auto window = makeWindow();
    HeldLoads server;
    ChangeLogPanelOptions o;
    o.category = QStringLiteral("group");
    o.columnsFor = [](const QString&) {
        return textColumns(
            {{{.id = "oldValue", .label = "OLD VALUE", .width = 100}, &BackOfficeActivityChange::oldValue}});
    };
    o.load = server.load();
    o.today = fixedToday;
    auto* panel = new ChangeLogPanel(std::move(o), window.get());
    panel->resize(900, 600);
    panel->show();
    // The second load starts only once the panel is on screen, so the test has to let events run
    // until both requests are listed.
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_FALSE(server.calls[0]->query.from.has_value());
    EXPECT_EQ(server.calls[1]->query.from, fixedToday());
    EXPECT_EQ(server.calls[1]->query.to, fixedToday());
    // Today's answer comes first and the undated one after it. Their sizes and ids differ, so a
    // late answer that got through would show as 50 or 53 rows, not 3.
    server.answer(1, pageOf(1, 3, 3));
    server.answer(0, pageOf(100, 50, 50));
    EXPECT_EQ(panel->model().rows.size(), 3);
    EXPECT_EQ(panel->model().total, 3);
}

// The trade-setting dialog: "Amount Wise" relabels the margin columns at once and reloads page 1
// with "margin_amt".
TEST(ChangeLogPanelTest, AmountWiseReloadsTheMarginTabWithItsFieldName) {
    auto window = makeWindow();
    HeldLoads server;
    BackOfficeActivityReport trade;
    trade.key = QStringLiteral("trade_setting");
    trade.activity = QStringLiteral("Trade Setting");
    showBackOfficeActivityDetailDialog(window.get(), trade, server.load(), fixedToday);
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() >= 2; }));
    // Both opening requests are answered, so that the click below is the only cause of a third
    // one.
    server.answer(0, pageOf(1, 1, 1));
    server.answer(1, pageOf(1, 1, 1));
    EXPECT_EQ(server.calls[1]->query.fieldName, "margin_pct");
    auto* mode = window->findChild<AppRadioGroup*>(QStringLiteral("margin_mode"));
    ASSERT_NE(mode, nullptr);
    // The options are areas drawn inside one widget, so the click goes to the middle of the second
    // area and not to a child button.
    QTest::mouseClick(mode, Qt::LeftButton, {}, mode->optionRect(1).center().toPoint());
    auto* panel = window->findChild<ChangeLogPanel*>();
    ASSERT_NE(panel, nullptr);
    // The labels are checked before the third request is waited for or answered, which shows that
    // they do not depend on new data.
    EXPECT_TRUE(test::columnLabelsOf(panel->table()->columnState().activeColumns).contains("OLD INT AMT"));
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 3; }));
    EXPECT_EQ(server.calls[2]->query.fieldName, "margin_amt");
    // The new field name selects other changes, so the list has to start from its first page
    // again.
    EXPECT_EQ(server.calls[2]->query.pageNumber, 1);
    EXPECT_EQ(server.calls[2]->query.subcategory, "margin");
    // The last request is answered before the dialog closes, which leaves no coroutine suspended.
    server.answer(2, pageOf(1, 1, 1));
    CommonDialog::closeAll(window.get());
}

// The exchange settings dialog: with the undated load answered last, today's list stays; the
// exchange options keep case-distinct names and match any case.
TEST(ExchangeSettingsActivityTest, TodaysListWinsOverTheLateUndatedOneAndTheExchangeFilterMatchesAnyCase) {
    auto window = makeWindow();
    HeldLoads server;
    BackOfficeActivityReport exchange;
    exchange.key = QStringLiteral("exchange_settings");
    exchange.activity = QStringLiteral("Exchange Settings");
    auto* view = new ExchangeSettingsActivityView(exchange, server.load(), fixedToday, window.get());
    view->resize(1000, 600);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_FALSE(server.calls[0]->query.from.has_value());
    EXPECT_EQ(server.calls[1]->query.from, fixedToday());
    BackOfficeActivityChangePage today;
    // The first two exchange names differ only in case: the options must list both, and the filter
    // must treat them as one.
    today.items = {changeWithId("1", "NSE"), changeWithId("2", "nse"), changeWithId("3", "MCX")};
    server.answer(1, today);
    // The undated answer arrives last with 80 rows under other ids; accepting it would replace or
    // swell today's three.
    server.answer(0, pageOf(10, 80, 80));
    EXPECT_EQ(view->records().size(), 3);
    EXPECT_EQ(view->range(), (DateRange{fixedToday(), fixedToday()}));
    EXPECT_EQ(exchangeSettingsOptions(view->records()), (QStringList{"MCX", "NSE", "nse"}));
    // The filter text is trimmed and compared without case, so " nse " finds the changes with ids
    // 1 and 2.
    EXPECT_EQ(exchangeSettingsVisible(view->records(), QStringLiteral(" nse ")).size(), 2);
}

// "Reset" clears the range: the date field then shows none, as the next request carries none
// (the panel and the exchange settings dialog alike).
TEST(ChangeLogPanelTest, ResetLeavesTheDateFieldEmptyAndSendsNoDates) {
    // Both widgets give their date field and reset button the same object names, so the same steps
    // drive either one.
    for (const bool exchangeDialog : {false, true}) {
        SCOPED_TRACE(exchangeDialog);
        auto window = makeWindow();
        HeldLoads server;
        QWidget* shown = nullptr;
        if (exchangeDialog) {
            BackOfficeActivityReport exchange;
            exchange.key = QStringLiteral("exchange_settings");
            shown = new ExchangeSettingsActivityView(exchange, server.load(), fixedToday, window.get());
        } else {
            ChangeLogPanelOptions o;
            o.category = QStringLiteral("group");
            o.load = server.load();
            o.today = fixedToday;
            shown = new ChangeLogPanel(std::move(o), window.get());
        }
        shown->resize(1000, 600);
        shown->show();
        ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 2; }));
        server.answer(0, pageOf(1, 1, 1));
        server.answer(1, pageOf(1, 1, 1));
        auto* dates = shown->findChild<DateRangePickerButton*>(QStringLiteral("filter_dates"));
        ASSERT_NE(dates, nullptr);
        // The range opens as today to today, with the day first and a two-digit year.
        EXPECT_EQ(dates->valueText(), "10-05-26 - 10-05-26");
        auto* reset = shown->findChild<QAbstractButton*>(QStringLiteral("resetButton"));
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        // The reset itself sends the third request, without the user choosing anything else.
        ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 3; }));
        EXPECT_FALSE(server.calls[2]->query.from.has_value());
        EXPECT_FALSE(server.calls[2]->query.to.has_value());
        EXPECT_EQ(dates->valueText(), "Select Date Range");
        server.answer(2, pageOf(1, 1, 1));
        // Nothing reports today's range again after the reset.
        QTest::qWait(20);
        // The wait lets queued events run. Had the cleared date field fallen back to today, a
        // fourth request would be listed by now.
        EXPECT_EQ(server.calls.size(), 3u);
        EXPECT_EQ(dates->valueText(), "Select Date Range");
    }
}

// A further page goes into the shown table as one insert at its end: no reset, the rows above
// and the scroll position kept; a page that repeats a held id replaces that row in place.
TEST(ChangeLogPanelTest, AFurtherPageIsInsertedWithoutResettingTheTable) {
    auto window = makeWindow();
    HeldLoads server;
    ChangeLogPanelOptions o;
    o.category = QStringLiteral("group");
    o.columnsFor = [](const QString&) {
        return textColumns(
            {{{.id = "id", .label = "ID", .width = 100}, &BackOfficeActivityChange::id},
             {{.id = "newValue", .label = "NEW VALUE", .width = 100}, &BackOfficeActivityChange::newValue}});
    };
    // With the default range off, opening sends a single request, so the further page is the
    // second one.
    o.defaultToToday = false;
    o.load = server.load();
    auto* panel = new ChangeLogPanel(std::move(o), window.get());
    panel->resize(1000, 600);
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 1; }));
    server.answer(0, pageOf(1, 100, 250));
    ViewDataTableModel& model = panel->table()->model();
    // The tester watches each signal and checks the model against Qt's rules for row changes. In
    // this mode it prints a warning for a breach and does not fail the test by itself.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 100);
    // Counting starts after the first page is in, so filling the table does not add to the resets
    // or inserts.
    int resets = 0;
    QList<std::pair<int, int>> inserted;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted.append({first, last});
    });
    QScrollBar* bar = panel->table()->view().verticalScrollBar();
    // Reaching the end of the scroll range is what asks for the next page; the test does not
    // request it directly.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(server.calls[1]->query.pageNumber, 2);
    // Taken before the answer arrives, so the later comparison shows whether the insert moved the
    // view.
    const int offset = bar->value();
    BackOfficeActivityChangePage next = pageOf(101, 100, 250);
    // The page would hold ids 101 to 200, but its first entry becomes id 5, which is already
    // shown. That leaves 99 new rows behind the 100 held: one insert at positions 100 to 198 and
    // 199 rows in all.
    next.items[0] = changeWithId(QStringLiteral("5"));
    next.items[0].newValue = QStringLiteral("changed");
    server.answer(1, next);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{100, 198}}));
    EXPECT_EQ(model.rowCount(), 199);
    EXPECT_EQ(bar->value(), offset);
    // The replaced row's new text may still be pending in the model, so it is flushed before the
    // cell is read.
    model.flushPendingChanges();
    EXPECT_EQ(
        model.data(model.index(4, brakenvale::test::columnTitled(model, QStringLiteral("NEW VALUE"))), Qt::DisplayRole)
            .toString(),
        "changed");
    // Id 5 sits at index 4, and the panel's own list must agree with the table: the row is
    // replaced where it stood, not moved to the end.
    EXPECT_EQ(panel->model().rows.at(4).newValue, "changed");
    EXPECT_EQ(panel->model().rows.size(), 199);
}
