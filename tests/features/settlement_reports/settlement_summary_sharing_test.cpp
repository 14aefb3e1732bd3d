/*
 * Checks two features: the bill summary per user, loaded page by page, and the settlement sharing
 * report with its page, dialog and files. JSON readers are tested first, then blocs and widgets
 * over fakes whose delays decide the order in which summary pages arrive. FakeSummaryPages records
 * each request and names its rows after period and page, so a test can tell which load a row came
 * from. The sharing test is one long sequence, from refused requests through a state shown by hand
 * to a saved sheet, and its later steps rely on the source, services, window and fixture set up
 * earlier.
 */
#include "core/network/api_response.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/account_stream/user_filter_controls.h"
#include "features/settlement_reports/data/settlement_report_remote_data_source.h"
#include "features/settlement_reports/presentation/desktop/settlement_sharing_exports.h"
#include "features/settlement_reports/presentation/desktop/settlement_sharing_screen.h"
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"
#include "features/settlement_reports/presentation/desktop/users_bill_summary_columns.h"
#include "features/settlement_reports/presentation/desktop/users_bill_summary_dialog.h"
#include "features/settlement_reports/presentation/settlement_sharing_bloc.h"
#include "features/settlement_reports/presentation/users_bill_summary_bloc.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/settlement_reports/settlement_report_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

TEST(UsersBillSummaryRecords, RowsAndTheReplysFallbacks) {
    const auto body = [](const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); };
    // Numbers may come as text and keys in either spelling: "12" gives 12, 7.9 is cut to 7, and a
    // blank username gives way to user_name, trimmed. The entry "skip" is no object and is left
    // out. The last argument, 3, is the page asked for and replaces the unreadable pageNumber.
    const Result<UsersBillSummaryPage> page = readUsersBillSummaryReply(body(R"({"success": true, "data": {"records": [
            {"settlement_bill_id": "12", "profile_id": 7.9, "username": " ", "user_name": " u7 ",
             "parentUsername": "p", "root_master_username": "r", "pnl": "500", "brk": 120, "netPnl": 380},
            "skip"], "total_record_count": "150", "pageNumber": "x", "hasNextPage": "true"}})"),
                                                                        3);
    ASSERT_TRUE(page.isOk());
    ASSERT_EQ(page.value().rows.size(), 1);
    const UsersBillSummaryEntity& e = page.value().rows.first();
    EXPECT_EQ(e.settlementBillId, 12);
    EXPECT_EQ(e.profileId, 7);
    EXPECT_EQ(e.username, QStringLiteral("u7"));
    EXPECT_EQ(e.parentUsername, QStringLiteral("p"));
    EXPECT_EQ(e.pnl, 500);
    EXPECT_EQ(e.netPnl, 380);
    EXPECT_EQ(UsersBillSummaryContent::netText(e), QStringLiteral("380.00"));
    UsersBillSummaryEntity loss;
    loss.pnl = 100;
    loss.brokerage = 250;
    // netPnl was left unset on this row, so the figure has to come from 100 - 250.
    EXPECT_EQ(UsersBillSummaryContent::netText(loss), QStringLiteral("-150.00"));
    // The table's columns: names sort without regard to case, amounts by value, the net exactly.
    const TableColumnDescriptions<UsersBillSummaryEntity> columns = usersBillSummaryColumns();
    EXPECT_EQ(columns.exportText(loss, columns.find("netPnl")->column), QStringLiteral("-150.00"));
    EXPECT_EQ(columns.exportText(e, columns.find("brk")->column), QStringLiteral("120.00"));
    std::vector<UsersBillSummaryEntity> rows;
    // Names repeat and differ in case, so the order has to cope with ties: row 0 is amy0 and row 3
    // is Amy0, equal once lowered. Row 1 has a P&L of 20.2 and a brokerage of 3, a net of 17.2.
    for (int i = 0; i < 20; ++i) {
        UsersBillSummaryEntity r;
        r.username = i % 2 ? QStringLiteral("Amy%1").arg(i % 3) : QStringLiteral("amy%1").arg(i % 4);
        r.pnl = double((i * 7) % 5) * 10.1;
        r.brokerage = double((i * 3) % 4);
        rows.push_back(r);
    }
    test::expectTableOrderByColumn<UsersBillSummaryEntity, QString>(
        columns, rows, "username", [](const UsersBillSummaryEntity& r) { return r.username.toLower(); });
    test::expectTableOrderByColumn<UsersBillSummaryEntity, double>(
        columns, rows, "netPnl", [](const UsersBillSummaryEntity& r) { return usersBillSummaryNet(r); });
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(page.value().totalRecordCount, 150);
    EXPECT_EQ(page.value().pageNumber, 3);
    // The reply gives no page size; 100 stands in, the same size the bloc asks for.
    EXPECT_EQ(page.value().pageSize, 100);
    EXPECT_FALSE(page.value().hasNextPage) << "only the boolean true";
    // Reads the failure without asking whether there is one, so it suits just those bodies that
    // must be refused.
    const auto failure = [&](const char* text) {
        return readUsersBillSummaryReply(body(text), 1).failure().message().toStdString();
    };
    EXPECT_EQ(failure(R"({"success": false})"), "Failed to fetch settlement bill summary.");
    EXPECT_EQ(failure(R"({"success": true, "data": 3})"), "Bill summary response is missing payload.");
}

QList<FilterUser> summaryClients() {
    return {FilterUser{"77", "c1", "CLIENT"}};
}

// Stands in for the paged source, with three pages for any period. asked grows when a call starts
// and answered when its wait is over, so equal counts mean that no call is still waiting. Members
// are read again after the wait, so the fake has to outlive its calls.
class FakeSummaryPages final : public BillSummaryUseCase {
public:
    QList<GetBillSummaryDataParams> asked;
    int answered = 0;
    int rowsPerPage = 3;
    std::function<milliseconds(const GetBillSummaryDataParams&)> delay = [](const auto&) { return milliseconds(1); };
    QCoro::Task<Result<UsersBillSummaryPage>> operator()(GetBillSummaryDataParams params) override {
        asked.append(params);
        // The delay is fixed before the call is suspended, so a test that changes it later does
        // not touch calls already waiting.
        const milliseconds wait = delay(params);
        co_await QCoro::sleepFor(wait);
        ++answered;
        UsersBillSummaryPage page;
        for (int i = 0; i < rowsPerPage; ++i) {
            UsersBillSummaryEntity e;
            // Ids stay distinct across pages as long as a page holds at most 100 rows: page 1
            // gives 100 to 199 and page 2 starts at 200.
            e.settlementBillId = params.pageNumber * 100 + i;
            e.profileId = params.profileId.value_or(1);
            e.username = QStringLiteral("p%1-%2").arg(params.settlementPeriodId).arg(params.pageNumber);
            // With 10 and 1 each row nets 9, the factor the footer test uses.
            e.pnl = 10;
            e.brokerage = 1;
            page.rows.append(e);
        }
        page.totalRecordCount = 3 * rowsPerPage;
        page.pageNumber = params.pageNumber;
        // Page 3 is the last, so a complete list has 3 * rowsPerPage rows, in line with the total
        // count.
        page.hasNextPage = params.pageNumber < 3;
        co_return page;
    }
};

class UsersBillSummaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        periods = std::make_shared<test::FakeSettlementPeriods>();
        // The open week 9 is the newest of all, so a default that ignored the status would pick it
        // instead of 6.
        periods->periods = {{4, "2024-01-01", "2024-01-07", "CLOSED"},
                            {9, "2024-02-01", "2024-02-07", "OPEN"},
                            {6, "2024-01-08", "2024-01-14", "CLOSED"}};
        pages = std::make_shared<FakeSummaryPages>();
    }
    // Builds what the content widget needs over the fixture's fakes. newBloc captures this, so the
    // fixture must outlive the widgets; the tests keep their window in a local variable, which
    // goes first.
    UsersBillSummaryServices services() {
        UsersBillSummaryServices services;
        services.newBloc = [this] { return std::make_shared<UsersBillSummaryBloc>(pages, periods); };
        services.newUserFilter = [] {
            ViewUserFilterCubit::Sources sources;
            sources.filteredUsers = [](UserFilterParams) -> QCoro::Task<Result<QList<FilterUser>>> {
                Result<QList<FilterUser>> users = summaryClients();
                co_return users;
            };
            sources.hierarchy = []() -> QCoro::Task<Result<QList<FilterUserNode>>> {
                Result<QList<FilterUserNode>> none = QList<FilterUserNode>();
                co_return none;
            };
            // The filter keeps its own choice for as long as it lives.
            auto session = std::make_shared<ViewUserFilterSession>();
            auto cubit = std::make_shared<ViewUserFilterCubit>(sources, *session);
            // The deleter owns both the cubit and the session, and resets the cubit first, while
            // the session it was built on still exists. Leaving both to the lambda's own
            // destruction would give no fixed order, because the order in which captures are laid
            // out is unspecified. It is mutable because reset changes the captured pointer.
            return std::shared_ptr<ViewUserFilterCubit>(
                cubit.get(), [cubit, session](ViewUserFilterCubit*) mutable { cubit.reset(); });
        };
        services.role = [] { return QStringLiteral("ADMIN"); };
        return services;
    }
    std::shared_ptr<test::FakeSettlementPeriods> periods;
    std::shared_ptr<FakeSummaryPages> pages;
};

TEST_F(UsersBillSummaryTest, PagesAppendAndAPageOfASupersededLoadIsDropped) {
    UsersBillSummaryBloc bloc(pages, periods);
    bloc.add(LoadBillSummaryInitialEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().summaryData.size() == 3; }));
    EXPECT_EQ(bloc.state().selectedPeriodId, 6) << "closed periods only, the newest first";
    EXPECT_EQ(pages->asked.first(), (GetBillSummaryDataParams{6, std::nullopt, 1, 100}));
    bloc.add(LoadMoreBillSummaryEvent{});
    // This second request comes while the first is still running and is dropped, so two pages are
    // asked for in all and not three.
    bloc.add(LoadMoreBillSummaryEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().summaryData.size() == 6; }));
    EXPECT_EQ(pages->asked.size(), 2);

    // A next page still on its way when a newer load starts never joins the new list.
    pages->delay = [](const GetBillSummaryDataParams& p) { return milliseconds(p.pageNumber == 3 ? 15 : 1); };
    // Page 3 of period 6 now takes 15 ms, while page 1 of the new choice takes 1 ms and lands
    // first. Rows of the old page would be named p6-3.
    bloc.add(LoadMoreBillSummaryEvent{});
    bloc.add(SelectBillSummaryPeriodEvent{4});
    bloc.add(SelectBillSummaryUserEvent{QStringLiteral("c1"), 77});
    EXPECT_EQ(bloc.state().summaryData.size(), 6) << "choices only record";
    bloc.add(LoadBillSummaryDataEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return pages->answered == int(pages->asked.size()); }));
    // answered counts the end of the fake's wait, not the bloc's handling of the reply. The extra
    // pause gives a late page time to show up in the list.
    test::waitUntil([] { return false; }, milliseconds(20));
    ASSERT_EQ(bloc.state().summaryData.size(), 3);
    for (const UsersBillSummaryEntity& e : bloc.state().summaryData)
        EXPECT_EQ(e.username, QStringLiteral("p4-1"));
    // The new load took both recorded choices and started again at page 1.
    EXPECT_EQ(pages->asked.last(), (GetBillSummaryDataParams{4, 77, 1, 100}));
    // A blank name means no user, even with an id beside it, so the chosen profile is cleared.
    bloc.add(SelectBillSummaryUserEvent{QStringLiteral(" "), 5});
    EXPECT_FALSE(bloc.state().selectedProfileId);
}

TEST_F(UsersBillSummaryTest, TheFooterFollowsAppendedPagesAndTheUsernameWaitsWhileBusy) {
    auto window = test::makeWindow({1300, 800});
    new QVBoxLayout(window.get());
    // Page 1 is held back for 200 ms so that the loading state lasts long enough to be seen; later
    // pages take 5 ms.
    pages->delay = [](const GetBillSummaryDataParams& p) { return milliseconds(p.pageNumber == 1 ? 200 : 5); };
    // The content starts loading when it is built; no event is sent for it here. Its parent, the
    // window, owns it.
    auto* content = new UsersBillSummaryContent(services(), window.get());
    window->layout()->addWidget(content);
    ASSERT_NE(content->username(), nullptr);
    EXPECT_TRUE(content->bloc()->state().isBusy());
    EXPECT_FALSE(content->username()->isEnabled()) << "no choice while the periods load";
    ASSERT_TRUE(test::waitUntil([&] { return content->bloc()->state().isLoadingSummary; }));
    EXPECT_FALSE(content->username()->isEnabled()) << "no choice while the list loads";
    ASSERT_TRUE(test::waitUntil([&] { return !content->bloc()->state().isLoadingSummary; }));
    EXPECT_TRUE(content->username()->isEnabled());
    // The rows do not fill the table: it asks for the next pages itself, and the footer follows.
    for (int expected = 3; expected <= 9; expected += 3) {
        // The table may have asked for the page already; the test asks as well when nothing is
        // running. The wait ends once the rows are in and the load is over, so the footer is read
        // at rest.
        ASSERT_TRUE(test::waitUntil([&] {
            const UsersBillSummaryState& s = content->bloc()->state();
            if (s.summaryData.size() < expected && s.hasNextPage && !s.isLoadingMore)
                content->bloc()->add(LoadMoreBillSummaryEvent{});
            return s.summaryData.size() >= expected && !s.isLoadingMore;
        })) << expected;
        const qsizetype n = content->bloc()->state().summaryData.size();
        // Both figures follow from the row count: 6 rows give a P&L of 60.00 and a net of 54.00.
        EXPECT_EQ(content->footerValues().value(QStringLiteral("pnl")), QString::number(10.0 * n, 'f', 2));
        EXPECT_EQ(content->footerValues().value(QStringLiteral("netPnl")), QString::number(9.0 * n, 'f', 2));
        EXPECT_EQ(content->table()->model().rowCount(), n);
    }
    EXPECT_FALSE(content->bloc()->state().hasNextPage);
    EXPECT_EQ(content->bloc()->state().summaryData.size(), 9);
}

// A person who drags the bar's handle to the bottom in one move (or presses Ctrl+End) passes no
// position in between: the table still asks for the next page, and for the one after it.
TEST_F(UsersBillSummaryTest, AJumpStraightToTheTablesEndAsksForTheNextPage) {
    auto window = test::makeWindow({1300, 700});
    new QVBoxLayout(window.get());
    // A full page of 100 rows overflows the table and gives the bar a range. With the default of
    // three, the table would ask for more without any scrolling.
    pages->rowsPerPage = 100;
    auto* content = new UsersBillSummaryContent(services(), window.get());
    window->layout()->addWidget(content);
    QScrollBar* bar = content->table()->view().verticalScrollBar();
    // Waits for the bar's range as well as the rows. With a maximum of 0 the jump would be no
    // move, and a QScrollBar signals no change when its value stays the same.
    ASSERT_TRUE(test::waitUntil(
        [&] { return content->table()->model().rowCount() == 100 && bar->maximum() > 0 && bar->value() == 0; }));
    test::waitUntil([] { return false; }, milliseconds(30)); // the frame after the first page
    EXPECT_EQ(pages->asked.size(), 1) << "a full page asks for nothing before the person scrolls";
    for (const int rows : {200, 300}) {
        // An appended page raises the maximum, so the second jump is a real move again.
        bar->setValue(bar->maximum());
        ASSERT_TRUE(test::waitUntil([&] { return content->table()->model().rowCount() == rows; }))
            << "asked for " << pages->asked.size() << " pages, shows " << content->table()->model().rowCount();
        // A request made during a running load is dropped, so the next jump has to wait until this
        // load is over.
        ASSERT_TRUE(test::waitUntil([&] { return !content->bloc()->state().isLoadingMore; }));
    }
    EXPECT_EQ(pages->asked.size(), 3);
    EXPECT_FALSE(content->bloc()->state().hasNextPage);
}

// The report asks the server for the week chosen and for the dialog's user; a refusal is shown in
// the server's words with the week choice still on screen, and nothing is exported.
TEST(SettlementSharingReport, ItAsksTheServerAndShowsItsRefusalOrTheGivenStates) {
    // The source's function captures asked and reply by reference, so a new value for reply
    // changes what later calls receive. Being declared first, both outlive the source, the blocs
    // and the window.
    QStringList asked;
    QJsonObject reply{{"success", false},
                      {"message", "Settlement sharing is kept by settlement week: choose This Week or Previous Week."}};
    auto source = std::make_shared<SettlementSharingRemoteDataSource>(
        [&asked, &reply](QString url) -> QCoro::Task<ApiResponse> {
            asked << url;
            ApiResponse response;
            // The status is a failure as well, and still the message in the body has to reach the
            // user.
            response.statusCode = 400;
            response.data = reply;
            co_return response;
        },
        [](const SettlementSharingPeriod& period, std::optional<qint64> profile) -> QString {
            // Joins the two values that matter, the choice and the profile, with - for no profile,
            // so that asked shows exactly what each request was built from.
            return period.choice + QStringLiteral("|") + (profile ? QString::number(*profile) : QStringLiteral("-"));
        });
    GetSettlementSharingReport read(source);
    // The user id goes in as the text 7 and reaches the function above as a number.
    const auto refused = test::runTask(read(GetSettlementSharingReportParams{"Custom Period", QStringLiteral("7")}));
    ASSERT_TRUE(refused && refused->isFailure());
    EXPECT_EQ(refused->failure().message(), reply.value("message").toString());
    // With no message in the reply, the general text has to stand in.
    reply = QJsonObject{{"success", false}};
    const auto wordless = test::runTask(read(GetSettlementSharingReportParams{"This Week", std::nullopt}));
    ASSERT_TRUE(wordless && wordless->isFailure());
    EXPECT_EQ(wordless->failure().message(), QStringLiteral("Failed to fetch settlement sharing."));
    EXPECT_EQ(asked, (QStringList{"Custom Period|7", "This Week|-"})) << "the week and the dialog's user";
    reply = QJsonObject{{"success", false}, {"message", "Settlement sharing is kept by settlement week."}};

    // Declared before the window, so the exporter that the services point to outlives the page and
    // the dialog.
    test::ScriptedTableExports exports;
    SettlementSharingServices services;
    services.newBloc = [source] {
        return std::make_shared<SettlementSharingReportBloc>(std::make_shared<GetSettlementSharingReport>(source));
    };
    services.exporter = &exports.exporter;
    auto window = test::makeWindow({1400, 800});
    new QVBoxLayout(window.get());
    // Without a user id and a name the screen is the page; the dialog at the end is given both.
    auto* page =
        new SettlementSharingScreen(services, std::nullopt, QString(), QStringLiteral("This Week"), window.get());
    window->layout()->addWidget(page);
    // The page sends its request by itself and receives the refusal set just above.
    ASSERT_TRUE(test::waitUntil([&] { return page->bloc()->state().status == LoadStatus::failure; }));
    EXPECT_EQ(page->message()->text(), QStringLiteral("Settlement sharing is kept by settlement week."));
    EXPECT_FALSE(page->filterBar()->isHidden()) << "another week can be chosen";
    EXPECT_TRUE(page->summary()->isHidden());
    // Exporting with no report is not a failure: the task succeeds with the value false.
    const auto nothing = test::runTask(page->exportReport(TableExportService::Format::pdf));
    ASSERT_TRUE(nothing && nothing->isOk());
    EXPECT_FALSE(nothing->value()) << "no export without a loaded report";

    // A given loaded state: the summary, the cards and the export cells.
    const Result<SettlementSharingReport> fixture = SettlementSharingReport::fromJson(
        QJsonDocument::fromJson(R"({"profitList": [{"userId": "1", "username": "u1", "userType": "M", "pnl": 1000,
                                                    "percentWise": 1500, "total": 2500}],
                                   "lossList": [{"userId": "2", "username": "u2", "userType": "C", "pnl": -2234.6,
                                                 "percentWise": 100, "total": -2500}],
                                   "profitTotal": {"totalPnl": 1000, "totalPercentWise": 1500, "totalAmount": 2500},
                                   "lossTotal": {"totalPnl": -2234.6, "totalPercentWise": 100, "totalAmount": -2500}})")
            .object());
    ASSERT_TRUE(fixture.isOk());
    // An entry with nothing but a userId fails the whole report. The bill summary's reader, by
    // contrast, leaves out an entry that is no object and keeps the rest.
    EXPECT_TRUE(
        SettlementSharingReport::fromJson(QJsonDocument::fromJson(R"({"profitList": [{"userId": 1}]})").object())
            .isFailure());
    // The state is filled by hand and passed to showState, so the checks that follow need no reply
    // from the source. The fixture has no period bounds; they are set here and return in the
    // page's period text and the file's title.
    SettlementSharingReportState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.report = fixture.value();
    loaded.report.periodStart = QStringLiteral("2026-12-28");
    loaded.report.periodEnd = QStringLiteral("2027-01-03");
    loaded.period = QStringLiteral("This Week");
    ThemeController* theme = ThemeController::of(window.get());
    ASSERT_NE(theme, nullptr);
    page->showState(loaded);
    EXPECT_FALSE(page->filterBar()->isHidden());
    // The summary adds the two P&L totals: 1000 - 2234.6 = -1234.6, shown rounded as -1235. The
    // totalAmount figures would cancel out to 0.
    EXPECT_TRUE(page->summary()->text().endsWith(QStringLiteral("-1235")));
    // The loss's red follows the theme, as it switches.
    for (const bool dark : {true, false}) {
        // The colour is read straight after the switch, so the label has to follow the theme
        // without being given a new state.
        theme->setDark(dark);
        EXPECT_EQ(page->summary()->palette().color(QPalette::WindowText), ThemePalette(dark).role(VisualRole::negative))
            << (dark ? "dark" : "light");
    }
    EXPECT_EQ(page->lossCard()->rows().first().label, QStringLiteral("u2 [C]"));
    EXPECT_TRUE(page->profitCard()->rows().first().master);
    QStringList columns;
    for (const ViewTableColumn& c : page->profitCard()->shownColumns())
        columns << c.label;
    EXPECT_EQ(columns, (QStringList{"Username", "Net P&L", "% Wise", "Total"}));
    const QString sheetFile = exports.dir.filePath(QStringLiteral("sharing.xlsx"));
    // The scripted save dialog answers with this path, so the export goes ahead without a person
    // choosing a file.
    exports.saveDialog.answer = sheetFile;
    const auto saved = test::runTask(page->exportReport(TableExportService::Format::xlsx));
    ASSERT_TRUE(saved && saved->isOk() && saved->value());
    const test::SavedSheet sheet = test::readSavedSheet(sheetFile);
    // The page's file: the name and type as sent, the profit rows first, and every amount a number
    // cell with two decimals.
    EXPECT_EQ(page->periodShown()->text(), QStringLiteral("Period: 2026-12-28 to 2027-01-03"));
    EXPECT_EQ(sheet.rows.value(0).value(0), QStringLiteral("Settlement With % Sharing 2026-12-28 to 2027-01-03"))
        << "the file names the period it covers";
    const int header = sheet.findRow({"U.NAME", "TYPE", "P&L", "% WISE", "TOTAL"});
    ASSERT_GE(header, 0);
    const int u2 = sheet.findRow({"u2", "C"});
    // The test stops here if the row is missing, because u2 serves as an index further down.
    ASSERT_GE(u2, 0);
    EXPECT_GT(u2, sheet.findRow({"u1"})) << "the profit rows first";
    const SettlementSharingEntry row = fixture.value().lossList.first();
    // Columns 2 to 4 hold the amounts, which are C to E in the sheet. Row indexes start at 0 and
    // cell names at 1, so an index of 4 would give C5, D5 and E5.
    for (int c = 2; c < 5; ++c)
        EXPECT_TRUE(sheet.numericCells.contains(QChar(u'A' + c) + QString::number(u2 + 1))) << c;
    // Both sides are read as amounts before they are compared, so the check is on the value and
    // not on how the text is written.
    EXPECT_EQ(DecimalAmount::fromText(sheet.rows[u2].value(2)), DecimalAmount::fromText(reportNumberText(row.pnl, 2)));
    // A dialog's file names the user with its type, and writes its amounts as the page's file
    // does, in the one money text: never whole rupees in one file and paise in the other.
    const TableColumnDescriptions<SettlementSharingEntry> file = settlementSharingDialogExport();
    const TableColumnDescriptions<SettlementSharingEntry> pageFile = settlementSharingPageExport();
    // Pairs a column's key with the field it must show, so one loop can hold the dialog's file
    // against the page's file and against the entry itself.
    const std::pair<const char*, double SettlementSharingEntry::*> amounts[] = {
        {"pnl", &SettlementSharingEntry::pnl},
        {"percentWise", &SettlementSharingEntry::percentWise},
        {"total", &SettlementSharingEntry::total}};
    for (const auto& [amount, field] : amounts) {
        const QString written = file.exportText(row, file.find(amount)->column);
        EXPECT_EQ(written, pageFile.exportText(row, pageFile.find(amount)->column)) << amount;
        EXPECT_EQ(written, realToFixed(row.*field)) << amount;
    }
    // The second decimal is written even though the value has one, whereas the summary on screen
    // rounds to whole units.
    EXPECT_EQ(file.exportText(row, file.find("pnl")->column), QStringLiteral("-2234.60")) << "to the paisa";
    EXPECT_EQ(file.exportText(row, file.find("username")->column), QStringLiteral("u2 [C]"));
    // The file writes what the cells show, for the profit rows and the loss rows alike.
    std::vector<SettlementSharingEntry> both(fixture.value().profitList.cbegin(), fixture.value().profitList.cend());
    // The check takes a single list of rows, so the two sides are joined, profits first.
    both.insert(both.end(), fixture.value().lossList.cbegin(), fixture.value().lossList.cend());
    test::expectExportShowsTheCells(file, both);
    // A positive figure gets no plus sign and no digit grouping.
    EXPECT_EQ(SettlementSharingScreen::summaryText(54000), QStringLiteral("54000"));

    // A dialog's loss labels take parentheses.
    auto* dialog = new SettlementSharingScreen(services, QStringLiteral("1"), QStringLiteral("u1"),
                                               QStringLiteral("This Week"), window.get());
    // This is the same state the page was given; the user passed to the screen is what turns the
    // label from u2 [C] into u2 (C).
    dialog->showState(loaded);
    EXPECT_EQ(dialog->lossCard()->rows().first().label, QStringLiteral("u2 (C)"));
}

} // namespace
} // namespace brakenvale
