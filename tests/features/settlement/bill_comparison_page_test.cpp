#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/settlement/presentation/bill_comparison_bloc.h"
#include "features/settlement/presentation/desktop/bill_comparison_page.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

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

class PageBillPeriods : public SettlementProgressRepository {
public:
    QCoro::Task<Result<QList<SettlementPeriod>>> getSettlementPeriods() override {
        co_return QList<SettlementPeriod>{{7, "2025-01-06", "2025-01-12", "CLOSED"}};
    }
    QCoro::Task<Result<SettlementPeriod>> getCurrentSettlementPeriod() override { co_return SettlementPeriod{}; }
    QCoro::Task<Result<QList<SettlementExchangeOption>>> getSettlementExchangeOptions() override {
        co_return QList<SettlementExchangeOption>{};
    }
    QCoro::Task<Result<SettlementHaltResult>> haltSettlementMarkets(HaltSettlementMarketsParams) override {
        co_return SettlementHaltResult{};
    }
    QCoro::Task<Result<SettlementBhavcopyReadiness>>
    getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams) override {
        co_return SettlementBhavcopyReadiness{};
    }
    QCoro::Task<Result<SettlementAsyncRun>> startSettlementRunAsync(StartSettlementRunAsyncParams) override {
        co_return SettlementAsyncRun{};
    }
    QCoro::Task<Result<SettlementAsyncRun>> getSettlementRunStatus(qint64) override { co_return SettlementAsyncRun{}; }
    QCoro::Task<Result<SettlementPeriodOpenResult>> openSettlementPeriod(OpenSettlementPeriodParams) override {
        co_return SettlementPeriodOpenResult{};
    }
    QCoro::Task<Result<QList<SettlementDataRow>>> getSettlementData() override { co_return QList<SettlementDataRow>{}; }
};

TEST(BillComparisonPage, MismatchedAmountsAreRedAndAnUnreadableDifferenceReadsMismatch) {
    auto window = test::makeWindow({1600, 800});
    auto bloc = std::make_shared<BillComparisonBloc>(
        std::make_shared<GetBillComparisonData>(std::make_shared<PageBillRows>()),
        std::make_shared<GetSettlementPeriodsUseCase>(std::make_shared<PageBillPeriods>()));
    auto* page = new BillComparisonPage(bloc, window.get());
    page->resize(window->size());
    page->show();
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().comparisonData.size() == 3; }));
    QApplication::processEvents();
    EXPECT_EQ(window->findChild<ViewRecordCount*>(QStringLiteral("billComparisonCount"))->count(), 250);
    QAbstractItemModel* model = page->table()->findChild<QTableView*>()->model();
    ASSERT_EQ(model->rowCount(), 3);
    const auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    const auto red = [&](int row, int column) {
        return page->table()->model().cellAt(row, column).color == themeColor(ColorRole::negative, false);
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

} // namespace
} // namespace brakenvale
