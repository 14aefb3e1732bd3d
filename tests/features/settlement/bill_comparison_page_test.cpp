#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/settlement/presentation/bill_comparison_bloc.h"
#include "features/settlement/presentation/desktop/bill_comparison_columns.h"
#include "features/settlement/presentation/desktop/bill_comparison_page.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/painted_text_contrast.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

#include <variant>

namespace brakenvale {
namespace {

class PageBillRows : public BillComparisonRepository {
public:
    QCoro::Task<Result<BillComparisonPageData>> getBillComparison(GetBillComparisonDataParams params) override {
        BillComparisonPageData page;
        BillComparisonEntry good;
        good.profileId = 1;
        good.username = QStringLiteral("good");
        good.billTotal = *DecimalAmount::fromText(u"1234.5");
        BillComparisonEntry brokerage = good;
        brokerage.profileId = 2;
        brokerage.username = QStringLiteral("brokerage");
        brokerage.brkDiff = *DecimalAmount::fromText(u"0.5");
        BillComparisonEntry unreadable = good;
        unreadable.profileId = 3;
        unreadable.username = QStringLiteral("unreadable");
        unreadable.plDiffUnreadable = true;
        page.rows = {good, brokerage, unreadable};
        page.totalRecordCount = 250;
        page.pageNumber = params.pageNumber;
        co_return page;
    }
};

// Three pages of two users; the third repeats user 2 with another brokerage.
class PagedBillRows : public BillComparisonRepository {
public:
    QCoro::Task<Result<BillComparisonPageData>> getBillComparison(GetBillComparisonDataParams params) override {
        BillComparisonPageData page;
        const int n = params.pageNumber;
        for (const qint64 id : n < 3 ? QList<qint64>{2 * n - 1, 2 * n} : QList<qint64>{2, 5}) {
            BillComparisonEntry e;
            e.profileId = id;
            e.username = QStringLiteral("user%1").arg(id);
            if (n == 3 && id == 2)
                e.brkDiff = *DecimalAmount::fromText(u"0.5");
            page.rows.append(e);
        }
        page.totalRecordCount = 5;
        page.pageNumber = n;
        page.hasNextPage = n < 3;
        co_return page;
    }
};

TEST(BillComparisonPage, MismatchedAmountsAreRedAndAnUnreadableDifferenceReadsMismatch) {
    auto window = test::makeWindow({1600, 800});
    auto bloc = std::make_shared<BillComparisonBloc>(
        std::make_shared<GetBillComparisonData>(std::make_shared<PageBillRows>()),
        std::make_shared<GetSettlementPeriodsUseCase>(
            std::make_shared<test::SettlementPeriodsDesk>(test::oneClosedPeriod())));
    auto* page = new BillComparisonPage(bloc, window.get());
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().comparisonData.size() == 3; }));
    QApplication::processEvents();
    EXPECT_EQ(window->findChild<ViewRecordCount*>(QStringLiteral("billComparisonCount"))->count(), 250);
    QAbstractItemModel* model = page->table()->findChild<QTableView*>()->model();
    ASSERT_EQ(model->rowCount(), 3);
    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    // Red is the theme's negative tone, which the table takes in the theme it paints in.
    const auto red = [&](int row, int column) {
        return page->table()->model().cellAt(row, column).sideTone == std::optional<bool>(false);
    };
    struct Case {
        int row;
        const char* type;
        bool profitRed;
        bool brokerageRed;
    };
    // Columns: user, parent, root, bill profit (3), bill brokerage (4), ..., type (9).
    for (const Case& c :
         {Case{0, "ALL Good", false, false}, Case{1, "Mismatch", false, true}, Case{2, "Mismatch", true, false}}) {
        EXPECT_EQ(cell(c.row, 9), QString::fromLatin1(c.type)) << c.row;
        EXPECT_EQ(red(c.row, 3), c.profitRed) << c.row;
        EXPECT_EQ(red(c.row, 4), c.brokerageRed) << c.row;
        EXPECT_EQ(red(c.row, 7), c.brokerageRed) << "the settlement side too, row " << c.row;
    }
    EXPECT_EQ(cell(0, 3), QStringLiteral("1234.5000"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("0.0000"));
}

// The reds and the accent of the comparison read in both themes, measured from the drawn pixels
// of the window (the page built in the theme it is shown in, and carried over a flip).
TEST(BillComparisonPage, ItsTonesReadInBothThemes) {
    auto window = test::makeWindow({2400, 800}, true); // wide enough for the type column
    auto bloc = std::make_shared<BillComparisonBloc>(
        std::make_shared<GetBillComparisonData>(std::make_shared<PageBillRows>()),
        std::make_shared<GetSettlementPeriodsUseCase>(
            std::make_shared<test::SettlementPeriodsDesk>(test::oneClosedPeriod())));
    auto* page = new BillComparisonPage(bloc, window.get());
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().comparisonData.size() == 3; }));
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeController::of(window.get())->setDark(dark);
        QApplication::processEvents();
        QStringList texts;
        for (const test::PaintedText& text : test::paintedTexts(window.get()))
            texts << text.text;
        for (const QString type : {"Mismatch", "ALL Good"})
            EXPECT_TRUE(texts.contains(type)) << texts.join(u',').toStdString();
        QStringList faults;
        for (const test::ContrastShortfall& shortfall : test::contrastShortfalls(window.get()))
            faults << test::describe(shortfall);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
    }
}

// A further page is inserted into the shown table and a repeated user's row changes in place:
// the table's model is never reset for it (a reset loses the scroll and costs the whole list).
TEST(BillComparisonPage, AFurtherPageInsertsItsRowsWithoutAReset) {
    auto window = test::makeWindow({1600, 800});
    auto bloc = std::make_shared<BillComparisonBloc>(
        std::make_shared<GetBillComparisonData>(std::make_shared<PagedBillRows>()),
        std::make_shared<GetSettlementPeriodsUseCase>(
            std::make_shared<test::SettlementPeriodsDesk>(test::oneClosedPeriod())));
    auto* page = new BillComparisonPage(bloc, window.get());
    QAbstractItemModel* model = page->table()->findChild<QTableView*>()->model();
    int resets = 0;
    int inserted = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    page->resize(window->size());
    page->show();
    // The fake answers at once, so the first page is shown while the page is made; the two
    // further pages (asked for by the table as it fills, or here) are merged into it.
    ASSERT_TRUE(test::waitUntil([&] {
        bloc->add(LoadMoreBillComparisonEvent{});
        return model->rowCount() == 5 && !bloc->state().hasNextPage && !bloc->state().isLoadingMore;
    }));
    QApplication::processEvents();
    EXPECT_EQ(resets, 0) << "a merged page is inserted, never a reset";
    EXPECT_EQ(inserted, 3) << "users 3, 4 and 5; user 2 is not added twice";
    const int typeColumn = test::columnTitled(*model, QStringLiteral("TYPE"));
    const int userColumn = test::columnTitled(*model, QStringLiteral("USERNAME"));
    QString user2;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, userColumn).data().toString() == u"user2")
            user2 = model->index(r, typeColumn).data().toString();
    EXPECT_EQ(user2, QStringLiteral("Mismatch")) << "the repeated user's row is replaced";
    // Viewing the period again is a new list.
    bloc->add(LoadBillComparisonDataEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return resets >= 2; }));
}

// The comparison's columns as its table reads them: amounts by value, names without regard to
// case, and a row's texts as its cells show them.
TEST(BillComparisonColumns, AmountsSortByValueAndNamesWithoutCase) {
    std::vector<BillComparisonEntry> rows;
    const QStringList amounts{"10", "-3.5", "1200", "0", "99.99", "-1200"};
    for (int i = 0; i < 24; ++i) {
        BillComparisonEntry e;
        e.username = i % 2 ? QStringLiteral("Amy%1").arg(i % 3) : QStringLiteral("amy%1").arg(i % 4);
        e.billTotal = DecimalAmount::fromText(amounts[i % amounts.size()]).value_or(DecimalAmount());
        e.settlementTotal = DecimalAmount::fromText(amounts[(i * 5) % amounts.size()]).value_or(DecimalAmount());
        rows.push_back(e);
    }
    const TableColumnDescriptions<BillComparisonEntry> columns = billComparisonColumns();
    test::expectTableOrderByColumn<BillComparisonEntry, double>(
        columns, rows, "bill_total", [](const BillComparisonEntry& e) { return e.billTotal.toDouble(); });
    test::expectTableOrderByColumn<BillComparisonEntry, QString>(
        columns, rows, "username", [](const BillComparisonEntry& e) { return e.username.toLower(); });
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(test::columnIdsOf(columns.columns()).last(), "type");
}

} // namespace
} // namespace brakenvale
