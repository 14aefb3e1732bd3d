/*
 * Drives the master-sharing dialogs and the sharing table's columns through real widgets, with a
 * repository that logs each write as text in place of a server. The fixture puts that repository
 * behind the three writers, opens the assign dialog on a test window and counts its save and close
 * callbacks. Tests type and click, wait for the coroutines, then compare the log, the last notice
 * and the counters. Answers come back through the event loop, so an outcome that needs one is
 * awaited and not read straight after the press. Widgets are looked up by object name, so renaming
 * one in a dialog breaks these tests.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "features/settlement/presentation/desktop/master_sharing_columns.h"
#include "features/settlement/presentation/desktop/master_sharing_dialogs.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/decimal_text.h"
#include "tests/support/run_task.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

// Records every write; the `failOn`-th write (1-based) fails; each answer takes `delay`.
class DialogSharingRepository : public SettlementMasterSharingRepository {
public:
    // Each write is logged as it is requested, before its wait, so the order here is the order of
    // sending. Tests compare the whole strings.
    QStringList calls;
    // The default 0 matches no write: the current one is already in `calls` when answer()
    // compares, so the size is at least 1.
    int failOn = 0;
    milliseconds delay{0};
    // Rises only after the wait, so while it is smaller than calls.size() a write is still
    // pending.
    int answered = 0;
    QCoro::Task<Result<QList<RootIntroducer>>> getRootIntroducers() override { co_return QList<RootIntroducer>{}; }
    QCoro::Task<Result<RootIntroducer>> createRootIntroducer(CreateRootIntroducerParams params) override {
        // Logs the name and password untrimmed, exactly as the dialog passed them on; only the
        // reply below carries a trimmed name. The two-argument arg() fills both places in one
        // pass, so a percent sign in the input is not expanded again.
        calls.append(QStringLiteral("POST %1 %2").arg(params.username, params.password));
        const milliseconds wait = delay;
        co_await QCoro::sleepFor(wait);
        ++answered;
        RootIntroducer created;
        created.id = 30;
        created.username = params.username.trimmed();
        created.role = QStringLiteral("ROOT_INTRODUCER");
        co_return created;
    }
    QCoro::Task<Result<QString>> assignRootMasterIntroducer(AssignRootMasterIntroducerParams params) override {
        calls.append(QStringLiteral("PUT %1 %2 %3")
                         .arg(params.rootMasterId)
                         .arg(params.introducerProfileId)
                         .arg(params.sharePct.toText()));
        // This method is no coroutine: it logs at once and hands on answer()'s task. That task
        // uses none of `params`, which are gone once this call returns.
        return answer();
    }
    QCoro::Task<Result<QString>> updateRootMasterIntroducer(UpdateRootMasterIntroducerParams params) override {
        calls.append(QStringLiteral("PATCH %1 %2").arg(params.rootMasterId).arg(params.sharePct.toText()));
        return answer();
    }

private:
    QCoro::Task<Result<QString>> answer() {
        // Decided before the wait, because another write logged meanwhile would change the size
        // and move the failure to the wrong call.
        const bool fails = int(calls.size()) == failOn;
        const milliseconds wait = delay;
        co_await QCoro::sleepFor(wait);
        ++answered;
        if (fails)
            co_return ServerFailure(QStringLiteral("Share total exceeds 100"));
        co_return QStringLiteral("ok");
    }
};

// Members are destroyed in reverse order, so `window`, declared first, outlives the fixture's own
// hold on the repository and writers. The callbacks given to the dialog capture the fixture
// itself.
class AssignMasterDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow();
        repo = std::make_shared<DialogSharingRepository>();
        writers = {std::make_shared<AssignRootMasterIntroducer>(repo),
                   std::make_shared<UpdateRootMasterIntroducer>(repo), std::make_shared<CreateRootIntroducer>(repo)};
    }
    // Opens a dialog for introducer 4, the id that later shows up in the PUT lines, with masters
    // 11 to 13 to choose from. It overwrites `dialog` without deleting the earlier one and leaves
    // `saved` and `closed` as they are, so a test that opens several has to tidy up between them.
    AssignMasterDialog* open(QList<AssignedMaster> existing) {
        AssignMasterDialog::Fields fields;
        fields.introducerId = QStringLiteral("4");
        fields.introducerName = QStringLiteral("Third");
        fields.existingMasters = std::move(existing);
        fields.users = {{"11", "rm11 (M)"}, {"12", "rm12 (M)"}, {"13", "rm13 (M)"}};
        fields.onSaved = [this] { ++saved; };
        fields.onClose = [this] { ++closed; };
        dialog = new AssignMasterDialog(std::move(fields), writers, window.get());
        // The qualified name reaches QWidget's show() even where the dialog class declares a show
        // of its own.
        dialog->QWidget::show();
        return dialog;
    }
    // Rows count from 0, so the second row's field is assignMasterShare1.
    QLineEdit* share(int row) const {
        return test::find<QLineEdit>(dialog, QStringLiteral("assignMasterShare%1").arg(row));
    }
    void press(const char* name) const {
        QTest::mouseClick(test::find<QPushButton>(dialog, QString::fromLatin1(name)), Qt::LeftButton);
    }
    void retype(int row, const char* text) const {
        // Typed keys are inserted into the text already there; without the clear, typing 20 would
        // mix with the share the row opened with.
        share(row)->clear();
        QTest::keyClicks(share(row), QString::fromLatin1(text));
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<DialogSharingRepository> repo;
    MasterSharingWriters writers;
    AssignMasterDialog* dialog = nullptr;
    int saved = 0;
    int closed = 0;
};

// Covers the opening format and the bulk field: a fraction gets two decimals (12.5 becomes 12.50),
// a whole number none.
TEST_F(AssignMasterDialogTest, ExistingSharesOpenFormattedAndBulkApplySetsTheTickedRows) {
    open({{"11", "rm11", decimalAmount("12.5")}, {"12", "RM12", decimalAmount("10")}});
    EXPECT_EQ(share(0)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(share(1)->text(), QStringLiteral("10"));
    // The stored name is RM12, yet the row shows the label offered for id 12.
    EXPECT_EQ(test::find<AppDropdown>(dialog, "assignMasterRow1")->displayText(), QStringLiteral("rm12 (M)"));

    // The value is valid before the first Apply, so the notice can only be about the missing tick.
    QTest::keyClicks(test::find<QLineEdit>(dialog, "assignMasterBulkShare"), QStringLiteral("7.5"));
    press("assignMasterApply");
    EXPECT_EQ(dialog->lastNotice(), QStringLiteral("Select at least one row."));
    QTest::mouseClick(test::find<QCheckBox>(dialog, "assignMasterSelectAll"), Qt::LeftButton);
    press("assignMasterApply");
    EXPECT_EQ(share(0)->text(), QStringLiteral("7.50"));
    EXPECT_EQ(share(1)->text(), QStringLiteral("7.50"));
    // setText replaces the whole text, so nothing of an earlier value can mix with the invalid
    // one.
    test::find<QLineEdit>(dialog, "assignMasterBulkShare")->setText(QStringLiteral("abc"));
    press("assignMasterApply");
    EXPECT_EQ(dialog->lastNotice(), QStringLiteral("Enter a valid % sharing value."));

    // The added row starts at 10, neither the neighbours' 7.50 nor the bulk text. It arrives
    // unticked, so the select-all box may no longer claim that all rows are ticked.
    press("assignMasterAddRow");
    EXPECT_EQ(share(2)->text(), QStringLiteral("10"));
    EXPECT_FALSE(test::find<QCheckBox>(dialog, "assignMasterSelectAll")->isChecked());
}

// The first row is valid and the second is not. A dialog that checked each row just before sending
// it would already have logged a PATCH for master 11, so the empty log proves that all rows are
// checked first.
TEST_F(AssignMasterDialogTest, SharesAreCheckedBeforeAnythingIsSent) {
    struct Case {
        const char* second;
        const char* notice;
    };
    // Text that is no number gets its own notice; 100.01 and -1 lie just outside the range at
    // either end. The notice names the row by its label, rm12 (M), not by the stored name.
    const QList<Case> cases = {{"x", "Enter a valid % sharing for rm12 (M)."},
                               {"100.01", "Enter a % sharing between 0 and 100 for rm12 (M)."},
                               {"-1", "Enter a % sharing between 0 and 100 for rm12 (M)."}};
    for (const Case& c : cases) {
        open({{"11", "rm11", decimalAmount("12.5")}, {"12", "rm12", decimalAmount("10")}});
        retype(1, c.second);
        press("assignMasterUpdate");
        EXPECT_EQ(dialog->lastNotice(), QString::fromLatin1(c.notice)) << c.second;
        EXPECT_TRUE(repo->calls.isEmpty()) << c.second;
        delete dialog;
    }
    open({});
    press("assignMasterUpdate");
    EXPECT_EQ(dialog->lastNotice(), QStringLiteral("Select at least one master."));
    EXPECT_TRUE(repo->calls.isEmpty());
}

// Row 0 keeps master 11 and changes only its share, which gives PATCH 11 20. Row 1 goes from
// master 12 to 13 and keeps its 10, which gives PUT 13 4 10, with 4 as the introducer.
TEST_F(AssignMasterDialogTest, ExistingRowsPatchAMovedRowPutsAndAllSavedCloses) {
    open({{"11", "rm11", decimalAmount("12.5")}, {"12", "rm12", decimalAmount("10")}});
    // The second row moves to another master: a tie, not a share change.
    Q_EMIT test::find<AppDropdown>(dialog, "assignMasterRow1")->changed(QStringLiteral("rm13 (M)"));
    retype(0, "20");
    press("assignMasterUpdate");
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(repo->calls, (QStringList{"PATCH 11 20", "PUT 13 4 10"}));
    EXPECT_EQ(dialog->lastNotice(), QStringLiteral("2 master assignments saved."));
    // One callback for the whole run, not one for each of the two rows.
    EXPECT_EQ(saved, 1);
}

TEST_F(AssignMasterDialogTest, AFailurePartWayRefreshesThePageAndSaysWhatWasSaved) {
    repo->failOn = 2;
    open({{"11", "rm11", decimalAmount("1")}, {"12", "rm12", decimalAmount("2")}, {"13", "rm13", decimalAmount("3")}});
    press("assignMasterUpdate");
    // The repository raises `answered` before the dialog gets the result, so the count alone could
    // be reached too early; the notice shows that the dialog has dealt with the failure.
    ASSERT_TRUE(test::waitUntil([&] { return repo->answered == 2 && !dialog->lastNotice().isEmpty(); }));
    EXPECT_EQ(repo->calls, (QStringList{"PATCH 11 1", "PATCH 12 2"})) << "nothing for the third";
    EXPECT_EQ(dialog->lastNotice(),
              QStringLiteral("1 of 3 master assignments saved; rm12 (M): Share total exceeds 100"));
    EXPECT_EQ(saved, 1) << "the saved row shows on the page";
    EXPECT_EQ(closed, 0);
}

// The 2 ms delay keeps the first request open while the second press arrives. Writes are logged on
// request, so a second one would make the log two entries long.
TEST_F(AssignMasterDialogTest, ARepeatedPressWhileSavingSendsOnce) {
    repo->delay = milliseconds(2);
    for (int round = 0; round < 200; ++round) {
        repo->calls.clear();
        repo->answered = 0;
        // Without this reset the wait below would succeed at once on the previous round's close.
        closed = 0;
        open({{"11", "rm11", decimalAmount("5")}});
        press("assignMasterUpdate");
        press("assignMasterUpdate");
        ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
        ASSERT_EQ(repo->calls.size(), 1) << "round " << round;
        delete dialog;
    }
}

TEST_F(AssignMasterDialogTest, ThirdPartyChecksOnceOnlyAndForgetsThePassword) {
    std::optional<RootIntroducer> created;
    int closedThirdParty = 0;
    // The callbacks refer to the locals `created` and `closedThirdParty`, so the test has to see
    // the close before it returns.
    auto* add = new AddThirdPartyDialog(
        window.get(), [&](const RootIntroducer& user) { created = user; }, [&] { ++closedThirdParty; }, writers,
        window.get());
    add->QWidget::show();
    const auto field = [&](const char* name) { return test::find<QLineEdit>(add, QString::fromLatin1(name)); };
    const auto pressAdd = [&] { QTest::mouseClick(test::find<QPushButton>(add, "thirdPartyAdd"), Qt::LeftButton); };
    pressAdd();
    EXPECT_EQ(add->lastNotice(), QStringLiteral("Please enter a username."));
    QTest::keyClicks(field("thirdPartyUsername"), QStringLiteral(" tp "));
    QTest::keyClicks(field("thirdPartyPassword"), QStringLiteral("s3cret "));
    // Two blanks do not count as a display name; the name typed later is added behind them.
    QTest::keyClicks(field("thirdPartyDisplayName"), QStringLiteral("  "));
    pressAdd();
    EXPECT_EQ(add->lastNotice(), QStringLiteral("Please enter a display name."));
    QTest::keyClicks(field("thirdPartyDisplayName"), QStringLiteral("Third"));
    EXPECT_EQ(field("thirdPartyPassword")->echoMode(), QLineEdit::Password);
    QTest::mouseClick(test::find<QPushButton>(add, "thirdPartyPasswordEye"), Qt::LeftButton);
    EXPECT_EQ(field("thirdPartyPassword")->echoMode(), QLineEdit::Normal);
    // Set only now, so that the second of the two presses falls into an open request.
    repo->delay = milliseconds(5);
    pressAdd();
    pressAdd();
    ASSERT_TRUE(test::waitUntil([&] { return closedThirdParty == 1; }));
    // The double blanks are the template's separators next to the typed ones: " tp " and "s3cret "
    // go out untrimmed.
    EXPECT_EQ(repo->calls, (QStringList{"POST  tp  s3cret "})) << "one request, the password as typed";
    ASSERT_TRUE(created);
    EXPECT_EQ(created->username, QStringLiteral("tp"));
    EXPECT_TRUE(field("thirdPartyPassword")->text().isEmpty());
    EXPECT_EQ(add->lastNotice(), QStringLiteral("Root introducer created."));
}

// The sharing table's columns: the index, name and number of masters sort by value; both links
// open the row's assignment; a row without masters says so.
TEST(MasterSharingColumns, TheLinksOpenTheirRowAndTheCountsSortByValue) {
    // Indexes run down from 20 to 1, and the master counts cycle through 0, 3, 2, 1, so rows start
    // out of order and many counts tie.
    std::vector<MasterSharingEntry> rows;
    for (int i = 0; i < 20; ++i) {
        MasterSharingEntry e;
        e.index = 20 - i;
        e.id = QString::number(i);
        e.name = QStringLiteral("ri%1").arg((i * 7) % 5);
        e.masterCount = (i * 3) % 4;
        rows.push_back(e);
    }
    std::vector<QString> opened;
    const TableColumnDescriptions<MasterSharingEntry> columns =
        masterSharingColumns([&opened](const MasterSharingEntry& e) { opened.push_back(e.id); });
    test::expectTableOrderByColumn<MasterSharingEntry, double>(
        columns, rows, "assignedMaster", [](const MasterSharingEntry& e) { return double(e.masterCount); });
    test::expectTableOrderByColumn<MasterSharingEntry, double>(
        columns, rows, "index", [](const MasterSharingEntry& e) { return double(e.index); });
    test::expectExportShowsTheCells(columns, rows);
    // Row 0 has count 0 and shows the text for no masters, row 1 has 3, and row 15 has index 20 -
    // 15 = 5, padded to two digits.
    EXPECT_EQ(columns.exportText(rows[0], columns.find("assignedMaster")->column), "No Master Assigned");
    EXPECT_EQ(columns.exportText(rows[1], columns.find("assignedMaster")->column), "3 Master");
    EXPECT_EQ(columns.exportText(rows[15], columns.find("index")->column), "05");
    columns.cell(rows[1], columns.find("assignedMaster")->column).onTap();
    columns.cell(rows[2], columns.find("action")->column).onTap();
    EXPECT_EQ(opened, (std::vector<QString>{"1", "2"}));
}

} // namespace
} // namespace brakenvale
