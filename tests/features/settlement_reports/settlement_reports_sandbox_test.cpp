#include "features/settlement_reports/data/settlement_bill_remote_data_source.h"
#include "features/settlement_reports/data/settlement_report_remote_data_source.h"
#include "features/settlement_reports/data/users_bill_summary_remote_data_source.h"
#include "sandbox/ledger.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class SettlementReportsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(server())) {
            if (p.status == u"CLOSED")
                closed = p.id;
            if (p.status == u"OPEN")
                open = p.id;
        }
    }
    // The latest closed period settled with a round trip of the client and 149 more clients of
    // the demo master.
    void settleAHundredAndFifty() {
        sandbox::UserDirectory* directory = sandbox::userDirectory(server());
        QList<int> clients = directory->seedClients(3, 149, QStringLiteral("bill"));
        clients.prepend(5);
        ASSERT_EQ(sandbox::ledgerSeedSettledPeriod(server(), closed, clients).size(), 150);
    }
    qint64 closed = 0;
    qint64 open = 0;
};

TEST_F(SettlementReportsSandboxTest, TheStatementIsScopedByTheTreeAndCarriesItsBlocks) {
    SettlementReportRemoteDataSource source(api(), layer().api());
    const auto whole = test::runTask(source.getSettlementReport(std::nullopt, closed));
    ASSERT_TRUE(whole && whole->isOk()) << (whole ? whole->failure().message().toStdString() : "time-out");
    QStringList names;
    for (const QList<SettlementEntry>& side : {whole->value().profitRows, whole->value().lossRows})
        for (const SettlementEntry& e : side)
            names << e.headerDisplayLabel();
    EXPECT_TRUE(names.contains(QStringLiteral("master [M - 40]"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("admin"))) << "the level above keeps the rest";
    const auto master = test::runTask(source.getSettlementReport(3, closed));
    ASSERT_TRUE(master && master->isOk());
    EXPECT_EQ(master->value().recordCount() >= 5, true);
    const auto outside = test::runTask(source.getSettlementReport(110, closed));
    ASSERT_TRUE(outside && outside->isFailure());
    EXPECT_EQ(outside->failure().message(), QStringLiteral("Profile outside your hierarchy"));
    const auto unknown = test::runTask(source.getSettlementReport(std::nullopt, 999999));
    ASSERT_TRUE(unknown && unknown->isFailure());
    EXPECT_EQ(unknown->failure().message(), QStringLiteral("Settlement period not found."));
}

// The super admin's own downline is its admins: their statement rows carry the figures of the
// trees below them.
TEST_F(SettlementReportsSandboxTest, TheSuperAdminsStatementListsItsAdmins) {
    settleAHundredAndFifty();
    signIn(QStringLiteral("superadmin"));
    SettlementReportRemoteDataSource source(api(), layer().api());
    const auto whole = test::runTask(source.getSettlementReport(std::nullopt, closed));
    ASSERT_TRUE(whole && whole->isOk()) << (whole ? whole->failure().message().toStdString() : "time-out");
    QStringList names;
    double moved = 0;
    for (const QList<SettlementEntry>& side : {whole->value().profitRows, whole->value().lossRows}) {
        for (const SettlementEntry& e : side) {
            names << e.headerDisplayLabel();
            moved += std::abs(e.pnl) + std::abs(e.brokerage);
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("admin [ADMIN]"))) << names.join(", ").toStdString();
    EXPECT_GT(moved, 0) << "the period's bills below the admins";
}

TEST_F(SettlementReportsSandboxTest, BillsComeInThreeFormatsAndAPeriodWithoutBillsSaysSo) {
    SettlementBillRemoteDataSource source(api(), layer().api());
    const auto html = test::runTask(source.downloadSettlementBill({closed, 3, "html", "regular"}));
    ASSERT_TRUE(html && html->isOk()) << (html ? html->failure().message().toStdString() : "time-out");
    EXPECT_TRUE(html->value().contains("User: master"));
    const auto pdf = test::runTask(source.downloadSettlementBill({open, 3, "pdf", "advance"}));
    ASSERT_TRUE(pdf && pdf->isOk());
    EXPECT_TRUE(pdf->value().startsWith("%PDF"));
    const auto sheet = test::runTask(source.downloadSettlementBill({closed, 3, "xlsx", "regular"}));
    ASSERT_TRUE(sheet && sheet->isOk());
    EXPECT_TRUE(sheet->value().startsWith("PK"));
    const auto none = test::runTask(source.downloadSettlementBill({999999, 3, "html", "regular"}));
    ASSERT_TRUE(none && none->isFailure());
    EXPECT_EQ(none->failure().message(), QStringLiteral("No bills for this settlement period."));
}

TEST_F(SettlementReportsSandboxTest, TheBillSummaryComesInPagesOfAHundred) {
    settleAHundredAndFifty();
    UsersBillSummaryRemoteDataSource source(api(), layer().api());
    const auto first = test::runTask(source.getBillSummary({closed, std::nullopt, 1, 100}));
    ASSERT_TRUE(first && first->isOk()) << (first ? first->failure().message().toStdString() : "time-out");
    EXPECT_EQ(first->value().rows.size(), 100);
    EXPECT_EQ(first->value().totalRecordCount, 150);
    EXPECT_TRUE(first->value().hasNextPage);
    EXPECT_EQ(first->value().rows.first().username, QStringLiteral("client"));
    const auto second = test::runTask(source.getBillSummary({closed, std::nullopt, 2, 100}));
    ASSERT_TRUE(second && second->isOk());
    EXPECT_EQ(second->value().rows.size(), 50);
    EXPECT_FALSE(second->value().hasNextPage);
    const auto one = test::runTask(source.getBillSummary({closed, 5, 1, 100}));
    ASSERT_TRUE(one && one->isOk());
    EXPECT_EQ(one->value().rows.size(), 1);
}

} // namespace
} // namespace brakenvale
