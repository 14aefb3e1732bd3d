/*
 * Builds the accounting page in a test window over in-memory repositories and checks what its
 * widgets show as the bloc's state changes. Events reach the bloc through the widgets, as a user's
 * picks and keys would, except for the recognition, which is added directly. Since loading is
 * asynchronous, the test waits on the bloc's state first, then lets the event loop run before it
 * reads a widget. A second test takes the table's column descriptions without a page and checks
 * sorting and cell text on generated rows.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/settlement/presentation/desktop/operations_accounting_columns.h"
#include "features/settlement/presentation/desktop/operations_accounting_page.h"
#include "features/settlement/presentation/operations_accounting_bloc.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/decimal_text.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Answers without any delay. With a root master in the request, only the row with that id is
// returned, so a filtered load gives one row and an unfiltered load three.
class PageAccountingSummaries : public SettlementRootSummaryRepository {
public:
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams params) override {
        SettlementRootSummaryPage page;
        const QStringList names{QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta")};
        for (int i = 0; i < 3; ++i) {
            SettlementRootSummaryModel row;
            row.rootMasterProfileId = i + 1;
            row.username = names.at(i);
            row.bookAmount = decimalAmount("1234.5");
            row.currentBalance = decimalAmount("-12.5");
            // The fifth decimal makes the page round: 1.23455 has to appear as 1.2346, while the
            // other amounts only gain zeros.
            row.pending = decimalAmount("1.23455");
            if (!params.rootMasterProfileId || *params.rootMasterProfileId == row.rootMasterProfileId)
                page.rows.append(row);
        }
        // Counted after the filter, so the record count on the page follows the filtered rows: 3
        // for all, 1 for a single root master.
        page.totalRecordCount = page.rows.size();
        page.pageNumber = params.pageNumber;
        co_return page;
    }
};

class PageAccountingRecognizer : public SettlementBooksRecognizer {
public:
    QCoro::Task<Result<QString>> recognizeSettlementBooks(RecognizeSettlementBooksParams) override {
        co_return QStringLiteral("Settlement cash books recognized.");
    }
};

// Amounts to four decimals, the "Main Master" choices, the comment following the state (the
// proposal even over typed text after a period change) and the record count.
TEST(OperationsAccountingPage, FiguresToFourPlacesFiltersAndTheCommentFollowingTheState) {
    auto window = test::makeWindow({1600, 800});
    auto bloc = std::make_shared<OperationsAccountingBloc>(
        std::make_shared<GetSettlementPeriodsUseCase>(
            std::make_shared<test::SettlementPeriodsDesk>(QList<SettlementPeriod>{
                {41, "2025-02-17", "2025-02-23", "CLOSED"}, {39, "2025-02-03", "2025-02-09", "CLOSED"}})),
        std::make_shared<RecognizeSettlementBooks>(std::make_shared<PageAccountingRecognizer>()),
        std::make_shared<GetSettlementRootSummaries>(std::make_shared<PageAccountingSummaries>()));
    auto* page = new OperationsAccountingPage(bloc, window.get());
    page->resize(window->size());
    page->show();
    // The test adds no load event itself; creating and showing the page has to start the first
    // load.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().rows.size() == 3; }));
    // The wait looks at the bloc's state alone, so pending widget updates need a turn of the event
    // loop before the table is read.
    QApplication::processEvents();
    QAbstractItemModel* model = page->table()->findChild<QTableView*>()->model();
    ASSERT_EQ(model->rowCount(), 3);
    // Finds the column by its title, so the checks don't depend on column order. It reads row 0 at
    // the time of the call, so the same lambda serves again after the filter changes the rows.
    const auto first = [model](const char* column) {
        return model->index(0, brakenvale::test::columnTitled(*model, QLatin1String(column))).data().toString();
    };
    EXPECT_EQ(first("MAIN MASTER"), QStringLiteral("zeta"));
    // The fake leaves the opening balance unset, and an unset amount still shows as zero with four
    // places.
    EXPECT_EQ(first("OPENING BAL"), QStringLiteral("0.0000"));
    EXPECT_EQ(first("BOOK AMOUNT"), QStringLiteral("1234.5000"));
    EXPECT_EQ(first("PENDING"), QStringLiteral("1.2346"));
    EXPECT_EQ(first("CURRENT BAL"), QStringLiteral("-12.5000"));
    EXPECT_EQ(window->findChild<ViewRecordCount*>(QStringLiteral("operationsAccountingCount"))->count(), 3);

    auto* masters = window->findChild<AppDropdown*>(QStringLiteral("operationsAccountingMainMaster"));
    // The choices are sorted without regard to case, with "All" put first, while the table keeps
    // the order of the answer, where zeta comes first.
    EXPECT_EQ(masters->options().items, (QStringList{"All", "Alpha", "beta", "zeta"}));
    EXPECT_EQ(masters->options().value, QStringLiteral("All"));
    auto* comment = window->findChild<CustomInputField*>(QStringLiteral("operationsAccountingComment"));
    EXPECT_EQ(comment->lineEdit()->text(), QStringLiteral("recognize-41"));

    // Stands for a pick in the dropdown. The test sends no load event afterwards, so the page has
    // to turn the pick into a filtered load.
    Q_EMIT masters->changed(QStringLiteral("beta"));
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().rows.size() == 1 && !bloc->state().isLoadingData; }));
    QApplication::processEvents();
    EXPECT_EQ(masters->options().value, QStringLiteral("beta"));
    EXPECT_EQ(first("MAIN MASTER"), QStringLiteral("beta"));

    comment->lineEdit()->setFocus();
    // The typed keys replace the selected proposal; without the selection they would be added to
    // "recognize-41".
    comment->lineEdit()->selectAll();
    QTest::keyClicks(comment->lineEdit(), QStringLiteral("mine"));
    EXPECT_EQ(bloc->state().remark, QStringLiteral("mine"));
    auto* period = window->findChild<AppDropdown*>(QStringLiteral("operationsAccountingPeriod"));
    ASSERT_EQ(period->options().items.size(), 2);
    // Takes the label from the dropdown's own items, so the test needn't know how a period is
    // written. Index 1 is period 39.
    Q_EMIT period->changed(period->options().items.at(1));
    QApplication::processEvents();
    EXPECT_EQ(comment->lineEdit()->text(), QStringLiteral("recognize-39"));
    // Changing the period empties the table and its count without a new load, because the rows
    // belonged to the previous choice.
    EXPECT_EQ(window->findChild<ViewRecordCount*>(QStringLiteral("operationsAccountingCount"))->count(), 0);
    EXPECT_EQ(model->rowCount(), 0);

    bloc->add(SubmitRecognizeSettlementEvent{});
    // The table was empty before the submission, so one row proves that a successful recognition
    // reloads it. It is one and not three because the beta filter is still set.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().rows.size() == 1 && !bloc->state().isLoadingData; }));
    QApplication::processEvents();
    auto* message = window->findChild<QLabel*>(QStringLiteral("operationsAccountingMessage"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Settlement cash books recognized."));
}

// The accounting table's columns: amounts with four places sort by value, the name without
// regard to case, and a row's texts are its cells'.
TEST(OperationsAccountingColumns, AmountsSortByValueAndShowFourPlaces) {
    std::vector<SettlementRootSummaryModel> rows;
    // Sorting these as text would go wrong: "1200.25" comes before "99.9999" as text but after it
    // by value.
    const QStringList amounts{"10", "-3.5", "1200.25", "0", "99.9999", "-1200"};
    for (int i = 0; i < 24; ++i) {
        SettlementRootSummaryModel r;
        r.rootMasterProfileId = i;
        // Odd rows get Rm0 to Rm2 and even rows rm0 or rm2, so some names differ only in case, and
        // repeated names and amounts give the sort ties to deal with.
        r.username = i % 2 ? QStringLiteral("Rm%1").arg(i % 3) : QStringLiteral("rm%1").arg(i % 4);
        r.currentBalance = DecimalAmount::fromText(amounts[i % amounts.size()]).value_or(DecimalAmount());
        rows.push_back(r);
    }
    const TableColumnDescriptions<SettlementRootSummaryModel> columns = operationsAccountingColumns();
    test::expectTableOrderByColumn<SettlementRootSummaryModel, double>(
        columns, rows, "currentBalance",
        [](const SettlementRootSummaryModel& r) { return r.currentBalance.toDouble(); });
    test::expectTableOrderByColumn<SettlementRootSummaryModel, QString>(
        columns, rows, "username", [](const SettlementRootSummaryModel& r) { return r.username.toLower(); });
    test::expectExportShowsTheCells(columns, rows);
    // Row 1 holds the second amount, "-3.5", so the export has to fill it up to four places just
    // as the cell does.
    EXPECT_EQ(columns.exportText(rows[1], columns.find("currentBalance")->column), "-3.5000");
}

} // namespace
} // namespace brakenvale
