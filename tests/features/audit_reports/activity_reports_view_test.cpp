// The report pages: a client's own categories load at once, other roles ask nothing until they
// choose a user; a failure reads "Error: " and the message; the exported texts.
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/audit_reports/data/backoffice_activity_remote_data_source.h"
#include "features/audit_reports/data/profile_activity_remote_data_source.h"
#include "features/audit_reports/presentation/desktop/activity_category_columns.h"
#include "features/audit_reports/presentation/desktop/activity_views_reports.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Never suspends, so the reply is ready as soon as the call returns. The list is not owned and has
// to be alive whenever a request runs.
QCoro::Task<ApiResponse> answered(QStringList* urls, QJsonValue body, QString url) {
    urls->append(url);
    ApiResponse r;
    r.data = std::move(body);
    co_return r;
}

ActivityReportServices servicesFor(QStringList* urls, QString role, QString userId, QJsonValue body) {
    ActivityReportServices s;
    // Both data sources share this one function, so a single list records the requests of either,
    // in order, and every address gets the same body.
    const auto get = [urls, body](QString url) { return answered(urls, body, std::move(url)); };
    const auto root = [] { return QStringLiteral("http://h/api/v1"); };
    s.profile = std::make_shared<ProfileActivityRemoteDataSource>(get, root);
    s.backOffice = std::make_shared<BackOfficeActivityRemoteDataSource>(get, root);
    s.role = [role] { return role; };
    s.userId = [userId] { return userId; };
    return s;
}

// The first category has a blank creator and no update fields, the second has no creator. Both
// still count as records, which is the 2 the views wait for.
const QJsonObject kTwoCategories{
    {"success", true},
    {"data", QJsonObject{{"records",
                          QJsonArray{QJsonObject{{"key", "brokerage"}, {"activity", "Brokerage"}, {"created_by", ""}},
                                     QJsonObject{{"key", "fresh_order"},
                                                 {"activity", "Fresh Order"},
                                                 {"updated_on", "2026-05-02T10:30:00Z"},
                                                 {"updated_by", "admin"}}}}}}};

} // namespace

TEST(ActivityReportViews, AClientsOwnCategoriesLoadAtOnceAndOthersWaitForAUser) {
    auto window = makeWindow();
    QStringList urls;
    // The window is the parent and deletes the view, so the test never does.
    auto* client = new ProfileActivityReportView(servicesFor(&urls, "CLIENT", "5", kTwoCategories), window.get());
    client->show();
    ASSERT_TRUE(waitUntil([&] { return client->recordCount() == 2; }));
    // Comparing the whole list also proves that showing the view sent exactly one request.
    EXPECT_EQ(urls, QStringList{"http://h/api/v1/admin/profile-activity/categories?profile_id=5"});
    EXPECT_EQ(client->filterBar(), nullptr);
    EXPECT_EQ(client->loadedProfile(), 5);

    // The client's request sits in the same list, so it is cleared before the administrator's
    // silence can be checked.
    urls.clear();
    auto* admin = new ProfileActivityReportView(servicesFor(&urls, "ADMIN", "2", kTwoCategories), window.get());
    admin->show();
    // There is no event to wait for when nothing should happen, so the event loop runs for a
    // moment to let an unwanted request show itself.
    QTest::qWait(50);
    EXPECT_TRUE(urls.isEmpty());
    ASSERT_NE(admin->filterBar(), nullptr);
    ASSERT_TRUE(runTask(admin->view()));
    EXPECT_TRUE(urls.isEmpty()) << "no user chosen: nothing is asked";
    EXPECT_EQ(admin->recordCount(), 0);
}

TEST(ActivityReportViews, AFailureReadsErrorAndTheServersWords) {
    auto window = makeWindow();
    QStringList urls;
    auto* failed = new BackOfficeActivityReportView(
        servicesFor(&urls, "ADMIN", "2", QJsonObject{{"success", false}, {"message", "Down for upkeep"}}),
        window.get());
    failed->show();
    ASSERT_TRUE(waitUntil([&] { return failed->errorStateShown(); }));
    // The label is found by its object name, so renaming it in the view breaks this lookup. The
    // assert stops the test before the null pointer is used.
    auto* label = failed->findChild<QLabel*>(QStringLiteral("list_error_text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Error: Down for upkeep");

    // The lower-case role still counts as a client, as the rows load with no user chosen. The list
    // already holds the back-office request, hence the look at the last address only.
    auto* client = new ProfileActivityReportView(servicesFor(&urls, "client", "x", kTwoCategories), window.get());
    client->show();
    ASSERT_TRUE(waitUntil([&] { return client->recordCount() == 2; }));
    EXPECT_TRUE(urls.last().endsWith("profile_id=0")) << "a profile id that is not a number sends 0";
}

// Both category tables read one description: the export writes what the cells show, a blank
// name and a missing date as "-", and a column sorts by its value, a missing date first.
TEST(ActivityReportViews, TheCategoryExportWritesTheCellsAndDashes) {
    // Covers three kinds of nothing: a creator of spaces only, an updater never set and a date
    // without a value. All three must end as a dash.
    ProfileActivityCategory blank;
    blank.activityName = QStringLiteral("Leverage");
    blank.createdBy = QStringLiteral("  ");
    ProfileActivityCategory dated;
    dated.activityName = QStringLiteral("Brokerage");
    dated.createdBy = QStringLiteral("admin");
    dated.updatedBy = QStringLiteral("ops");
    dated.updatedOn = QDateTime(QDate(2026, 5, 2), QTime(9, 5));
    // The dated row comes first, so row 0 of the export is the dated one and row 1 the blank one.
    const std::vector<ProfileActivityCategory> rows{dated, blank};
    const TableColumnDescriptions<ProfileActivityCategory> columns = profileActivityCategoryColumns(true);
    expectExportShowsTheCells(columns, rows);
    const ExportTable table = columns.exportTable(rows, QStringLiteral("Activity Report"));
    EXPECT_EQ(table.rows.at(1), (QStringList{"Leverage", "-", "-", "-"}));
    // The expected text comes from the same helper the cells use, so a change of date format does
    // not break this line.
    EXPECT_EQ(table.rows.at(0).at(2), dateTimeCellText(*dated.updatedOn));
    expectTableOrderByColumn<ProfileActivityCategory, QDateTime>(
        columns, rows, QStringLiteral("updatedOn"), [](const ProfileActivityCategory& c) {
            // A missing date is given the start of 1970, which puts it before the 2026 date and so
            // first in rising order.
            return c.updatedOn.value_or(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
        });
    expectTableOrderByColumn<ProfileActivityCategory, QString>(
        columns, rows, QStringLiteral("activityName"), [](const ProfileActivityCategory& c) { return c.activityName; });

    BackOfficeActivityReport office;
    office.activity = QStringLiteral("Group");
    const TableColumnDescriptions<BackOfficeActivityReport> officeColumns = backOfficeActivityCategoryColumns(false);
    EXPECT_EQ(officeColumns.exportTable({office}, QString()).rows.at(0), (QStringList{"Group", "-", "-", "-"}));
    // The two widths belong to different tables: 150 is the back-office column on screen, 200 is
    // the profile column in the export.
    EXPECT_EQ(officeColumns.columns().at(0).width, 150);
    EXPECT_EQ(columns.exportColumns().at(0).width, 200) << "the export's own widths";
}
