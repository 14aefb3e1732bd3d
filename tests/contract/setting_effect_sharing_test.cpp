// A setting a screen saves, held by its effect: each row saves its section through the client's
// own writer, trades, and checks by hand what the saved value changes in the next report. A row
// whose setting would change nothing fails, so no row passes on the seed's figures.
#include "core/network/api_root.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/pnl_reports/domain/position_summary_reports.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/domain/user_create_draft_sections.h"
#include "tests/contract/contract_rows.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using test::ContractFixture;

struct SettingEffectRow {
    QString name;
    QString savedBy; // the session whose screen saves the section
    // Saves the section through the client's own writer; false when the save failed.
    std::function<bool(ContractFixture&)> save;
    // What happens after the save (orders, fills).
    std::function<void(ContractFixture&)> act;
    // The figure the effect shows, as the sandbox reports it.
    std::function<double(ContractFixture&)> reported;
    // The same by hand, with the saved setting and with the setting as it was before the save.
    double expected = 0;
    double beforeTheSave = 0;
};

class SettingEffect : public ContractFixture {
protected:
    void check(const SettingEffectRow& row) {
        SCOPED_TRACE(row.name.toStdString());
        ASSERT_NE(row.expected, row.beforeTheSave) << "the row's setting would change nothing";
        signInAs(row.savedBy);
        ASSERT_TRUE(row.save(*this));
        row.act(*this);
        EXPECT_EQ(row.reported(*this), row.expected);
    }
};

// The client (under the master, under the administrator) buys a lot of GOLD at the ask 1000.5
// and sells it at the bid 950: it loses 5,050 and pays 60 of brokerage.
void clientLoses(ContractFixture& f) {
    sandbox::TradingEngine& engine = test::engineOf(f);
    engine.setPriceSource([](const QString&) { return sandbox::EngineQuote{1000, 1000.5}; });
    test::placeOrder(f, 5, sandbox::EngineOrderSide::buy);
    engine.setPriceSource([](const QString&) { return sandbox::EngineQuote{950, 950.5}; });
    test::placeOrder(f, 5, sandbox::EngineOrderSide::sell);
}

// The client's row of the master's P&L report.
QJsonObject clientRowOfMaster(ContractFixture& f) {
    const ContractFixture::Answer report =
        f.sendAs(QStringLiteral("GET"), apiRoot(f.endpoints) + QStringLiteral("/reports/children/pnl"),
                 QStringLiteral("master"));
    for (const QJsonValue& row : test::recordsOf(report))
        if (row[QLatin1String("username")].toString() == u"client")
            return row.toObject();
    return {};
}

// The master's sharing saved as its details dialog saves it.
std::function<bool(ContractFixture&)> masterSharingSaved(QString pl, QString brokerage) {
    return [pl, brokerage](ContractFixture& f) {
        UserDetailsRemoteDataSource writer(f.requests().apiType(), f.requests().api());
        const QJsonObject payload =
            ProfitLossSharingSectionRequest{2, pl, brokerage}.toJson().value(QLatin1String("payload")).toObject();
        const auto saved = test::runTask(
            writer.updateSection(QStringLiteral("3"), UserSectionUpdate{QStringLiteral("profit_loss_sharing"), payload,
                                                                        UserSectionCheck::plain}));
        return saved && saved->isOk();
    };
}

double reportedAt(const QJsonObject& row, const char* key) {
    return row[QLatin1String(key)].toDouble();
}

TEST_F(SettingEffect, TheSavedSharingIsTheNextReportsShare) {
    // The seed: the master keeps 40 % of the client's result and none of its brokerage.
    for (const SettingEffectRow& row : {
             SettingEffectRow{"sharing: P/L share 30 % gives the master 30 % of the 5,050 lost", "admin",
                              masterSharingSaved("30", "25"), clientLoses,
                              [](ContractFixture& f) { return reportedAt(clientRowOfMaster(f), "our_pnl"); },
                              5'050.0 * 30 / 100, 5'050.0 * 40 / 100},
             SettingEffectRow{"sharing: brokerage share 25 % gives the master 25 % of the 60 paid", "admin",
                              masterSharingSaved("30", "25"), clientLoses,
                              [](ContractFixture& f) { return reportedAt(clientRowOfMaster(f), "our_brk"); },
                              60.0 * 25 / 100, 0},
         }) {
        // Each row on a fresh sandbox, reached on fresh connections.
        test::accessManager(requests().network()).clearConnectionCache();
        ASSERT_TRUE(restartServer());
        check(row);
    }
}

// The master keeps 15 % of a client who gained 84,18,657.70: 12,62,798.655 of it, which the P&L
// page and the symbol-wise position summary show as the server books it, -12,62,798.66 on the
// house's side, though the binary product falls just below the half.
TEST_F(SettingEffect, TheReportsShareOfALargeResultIsTheServersToThePaisa) {
    signInAs(QStringLiteral("admin"));
    ASSERT_TRUE(masterSharingSaved("15", "25")(*this));
    sandbox::TradingEngine& engine = test::engineOf(*this);
    engine.setPriceSource([](const QString&) { return sandbox::EngineQuote{999.5, 1000}; });
    test::placeOrder(*this, 5, sandbox::EngineOrderSide::buy);
    engine.setPriceSource([](const QString&) { return sandbox::EngineQuote{85186.577, 85187}; });
    test::placeOrder(*this, 5, sandbox::EngineOrderSide::sell);

    const QJsonObject row = clientRowOfMaster(*this);
    ASSERT_EQ(reportedAt(row, "realised_pnl"), 8'418'657.70);
    ASSERT_EQ(reportedAt(row, "pnl_sharing_pct"), 15);
    EXPECT_EQ(realToFixed(reportedAt(row, "our_pnl")), u"-1262798.66");
    const ProfitAndLossFigures shown =
        ProfitAndLossLivePnl::figures(ProfitAndLossReport::fromApi(row), PositionQuoteBook{}, false);
    EXPECT_EQ(reportNumberText(shown.ourPnl), realToFixed(reportedAt(row, "our_pnl")));
    EXPECT_EQ(reportNumberText(shown.ourNet), realToFixed(reportedAt(row, "our_net")));

    const ContractFixture::Answer summary =
        sendAs(QStringLiteral("GET"), apiRoot(endpoints) + QStringLiteral("/reports/positions/summary"),
               QStringLiteral("master"));
    QJsonObject gold;
    for (const QJsonValue& record : test::recordsOf(summary))
        if (record[QLatin1String("symbol")].toString() == u"GOLD")
            gold = record.toObject();
    ASSERT_EQ(realToFixed(reportedAt(gold, "our_pnl")), u"-1262798.66");
    const PositionSummaryFigures symbolWise =
        PositionSummaryFigureRules::figures(PositionSummaryPLRow::symbolWiseFromApi(gold), PositionQuoteBook{}, false);
    EXPECT_EQ(reportNumberText(symbolWise.ourPnl), realToFixed(reportedAt(gold, "our_pnl")));
    EXPECT_EQ(reportNumberText(symbolWise.ourBrk), realToFixed(reportedAt(gold, "our_brk")));
}

} // namespace
} // namespace brakenvale
