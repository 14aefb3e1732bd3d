// The figures of the books and reports recomputed by hand from the trades book: how a result is
// shared up the tree (each level keeps its saved share of what reached it and passes the rest up,
// and every report, statement and drill-down says the same), who a trade's parent user is, where
// a roll-over carries a position, and a position's average alike in a read and a live message.
#include "core/utils/decimal_amount.h"
#include "sandbox/account_stream.h"
#include "sandbox/binary_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/money_text.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace brakenvale::test {
namespace {

using SharingAnswer = SandboxJsonAnswer;

QCoro::Task<QByteArray> sharingBytes(QNetworkAccessManager& nam, QUrl url, QString user) {
    QNetworkRequest request(url);
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    co_await reply.get();
    co_return reply->readAll();
}

double sharingAmount(const QJsonValue& value) {
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// The demo tree: superadmin > admin > master > client. GOLD (MCX) costs the client 30 a lot of
// brokerage; a lot is 100.
class SandboxReportFiguresTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::TradingEngine::of(server())->setPriceSource(
            [this](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
                if (symbol != u"GOLD")
                    return std::nullopt;
                return sandbox::EngineQuote{bid, bid + 1};
            });
    }
    SharingAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(SharingAnswer{});
    }
    // The client loses 5,100 (100 GOLD bought at the ask 1001, sold at the bid 950) and pays 60.
    void clientLoses() {
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
        bid = 950;
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
    }
    // The sharing section of `profileId` saved by `saver`, as the details dialog saves it.
    int saveSharing(const QString& saver, int profileId, int parentId, double pl, double brokerage) {
        return call("PATCH", QStringLiteral("/api/v1/users/%1/sections/profit_loss_sharing").arg(profileId), saver,
                    {{"payload", QJsonObject{{"parent_user_id", parentId},
                                             {"pl_share_pct", pl},
                                             {"brokerage_share_pct", brokerage}}}})
            .status;
    }
    QJsonObject reportRow(const QString& user, const QString& child) {
        for (const QJsonValue& row :
             call("GET", "/api/v1/reports/children/pnl", user).data().value("records").toArray())
            if (row.toObject().value("username").toString() == child)
                return row.toObject();
        return {};
    }
    qint64 openPeriod() {
        return call("GET", "/api/v1/admin/settlement/period/current", "admin")
            .data()
            .value("settlement_period_id")
            .toInteger();
    }
    QJsonObject statement(const QString& user) {
        return call("GET",
                    QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1").arg(openPeriod()),
                    user)
            .data();
    }

    // Runs the settlement of the open period on one exchange (MCX unless named), at once; the
    // period settled (0: it failed).
    qint64 settleOpenPeriod(const QString& exchange = QStringLiteral("MCX"), qint64 exchangeId = 2) {
        sandbox::setSettlementRunPace(server(), 0, 0);
        const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
        const qint64 id = period.value("settlement_period_id").toInteger();
        if (call("POST", "/api/v1/admin/bhavcopy/update", "admin",
                 {{"exchange", exchange}, {"trade_date", period.value("period_start").toString()}})
                .status != 200)
            return 0;
        const SharingAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                          {{"settlement_period_id", id}, {"exchange_ids", QJsonArray{exchangeId}}});
        const QString status =
            call("GET",
                 QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
                 "admin")
                .data()
                .value("status")
                .toString();
        return status == u"COMPLETED" ? id : 0;
    }
    QByteArray billHtml(qint64 periodId, int profileId, const QString& user) {
        return runTask(sharingBytes(nam,
                                    QUrl(baseUrl().toString() +
                                         QStringLiteral("/api/v1/reports/settlement/bill?settlement_period_id=%1&"
                                                        "profile_id=%2&type=regular&format=html")
                                             .arg(periodId)
                                             .arg(profileId)),
                                    user))
            .value_or(QByteArray());
    }

    double bid = 1000;
    QNetworkAccessManager nam;
};

// A setting and its effect on the next report, checked by hand: the sharing a screen saves is
// the share the next P&L report and statement give the level.
struct SharingEffect {
    const char* name;
    double pl;
    double brokerage;
};

TEST_F(SandboxReportFiguresTest, ASavedSharingIsTheShareOfTheNextReportAndStatement) {
    clientLoses();
    for (const SharingEffect& row : {SharingEffect{"the seed's 40 / 0", 40, 0}, SharingEffect{"saved 30 / 25", 30, 25},
                                     SharingEffect{"saved 0 / 100", 0, 100}}) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(saveSharing("admin", 3, 2, row.pl, row.brokerage), 200);
        // By hand: the house gains the client's 5,100; the master keeps its share of it and of the 60.
        const double ourPnl = 5'100 * row.pl / 100;
        const double ourBrk = 60 * row.brokerage / 100;
        const QJsonObject client = reportRow("master", "client");
        EXPECT_EQ(sharingAmount(client.value("pnl_sharing_pct")), row.pl);
        EXPECT_EQ(sharingAmount(client.value("brk_sharing_pct")), row.brokerage);
        EXPECT_EQ(sharingAmount(client.value("our_pnl")), ourPnl);
        EXPECT_EQ(sharingAmount(client.value("our_brk")), ourBrk);
        EXPECT_EQ(sharingAmount(client.value("upper_pnl_sharing_pct")), 100 - row.pl);
        const QJsonObject our = statement("master").value("our").toObject();
        EXPECT_EQ(sharingAmount(our.value("pnl")), ourPnl);
        EXPECT_EQ(sharingAmount(our.value("brokerage")), ourBrk);
    }
}

// A saved share is the report's percentage exactly, whatever the result: the client loses
// 5,062.83 (sold at the bid 950.3717), of which 30 % (1,518.849) is kept to the paisa as
// 1,518.85, and the master's row still reads 30 and 70, not the ratio of the rounded amounts.
TEST_F(SandboxReportFiguresTest, ASavedShareIsTheReportsPercentageExactly) {
    ASSERT_EQ(saveSharing("admin", 3, 2, 30, 0), 200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    bid = 950.3717;
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const QJsonObject client = reportRow("master", "client");
    ASSERT_FALSE(client.isEmpty());
    const double ours = sharingAmount(client.value("our_pnl"));
    ASSERT_NE(ours * 100 / -sharingAmount(client.value("realised_pnl")), 30)
        << "the rounded share is not 30 % of the loss";
    EXPECT_EQ(sharingAmount(client.value("pnl_sharing_pct")), 30);
    EXPECT_EQ(sharingAmount(client.value("upper_pnl_sharing_pct")), 70);
    const QJsonObject master = reportRow("admin", "master");
    EXPECT_EQ(sharingAmount(master.value("upper_pnl_sharing_pct")) + sharingAmount(master.value("pnl_sharing_pct")), 70)
        << QJsonDocument(master).toJson().toStdString();
}

// A client under a master keeping 40 % (brokerage 0 %) under an administrator keeping 10 % (50 %)
// loses 5,100 and pays 60: the master keeps 2,040 and passes 3,060 and the 60; the administrator
// keeps 306 and 30 and passes 2,754 and 30; the super administrator keeps those. 5,100 and 60
// shared once.
TEST_F(SandboxReportFiguresTest, EachLevelPassesUpWhatItReceivedLessWhatItKept) {
    ASSERT_EQ(saveSharing("superadmin", 2, 1, 10, 50), 200);
    clientLoses();

    const QJsonObject master = statement("master");
    EXPECT_EQ(sharingAmount(master.value("our").toObject().value("pnl")), 2'040);
    EXPECT_EQ(sharingAmount(master.value("our").toObject().value("brokerage")), 0);
    const QJsonObject masterUp = master.value("admin").toObject();
    EXPECT_EQ(sharingAmount(masterUp.value("pnl")), 3'060);
    EXPECT_EQ(sharingAmount(masterUp.value("brokerage")), 60);
    EXPECT_EQ(sharingAmount(masterUp.value("total")), 3'120);

    const QJsonObject admin = statement("admin");
    ASSERT_EQ(admin.value("loss").toObject().value("rows").toArray().size(), 1);
    EXPECT_EQ(sharingAmount(admin.value("loss").toObject().value("rows").toArray().first().toObject().value("pnl")),
              -5'100);
    EXPECT_EQ(sharingAmount(admin.value("our").toObject().value("pnl")), 306);
    EXPECT_EQ(sharingAmount(admin.value("our").toObject().value("brokerage")), 30);
    const QJsonObject adminUp = admin.value("admin").toObject();
    EXPECT_EQ(sharingAmount(adminUp.value("pnl")), 2'754);
    EXPECT_EQ(sharingAmount(adminUp.value("brokerage")), 30);

    // The administrator's drill-down into the master is the master's own statement.
    const QJsonObject drilled =
        call("GET",
             QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1&profile_id=3")
                 .arg(openPeriod()),
             "admin")
            .data();
    EXPECT_EQ(drilled.value("admin").toObject(), masterUp);

    // The master's bill gives the same shares.
    const QByteArray bill =
        runTask(sharingBytes(nam,
                             QUrl(baseUrl().toString() +
                                  QStringLiteral("/api/v1/reports/settlement/bill?settlement_period_id=%1&profile_id=3"
                                                 "&type=regular&format=html")
                                      .arg(openPeriod())),
                             QStringLiteral("admin")))
            .value_or(QByteArray());
    EXPECT_TRUE(bill.contains("Our P&amp;L share: 2040.00")) << bill.toStdString();
    EXPECT_TRUE(bill.contains("Passed up: 3120.00")) << bill.toStdString();

    const QJsonObject top = statement("superadmin");
    EXPECT_EQ(sharingAmount(top.value("our").toObject().value("pnl")), 2'754);
    EXPECT_EQ(sharingAmount(top.value("our").toObject().value("brokerage")), 30);
    EXPECT_FALSE(top.contains("admin")) << "nothing is above the top of the tree";
    EXPECT_EQ(2'040 + 306 + 2'754, 5'100);

    // The P&L report of each level says the same, and its percentages give it by the report's
    // own rule (our P&L = -(realised + M2M) x P&L % / 100).
    const QJsonObject adminsMaster = reportRow("admin", "master");
    EXPECT_EQ(sharingAmount(adminsMaster.value("our_pnl")), 306);
    EXPECT_EQ(sharingAmount(adminsMaster.value("our_brk")), 30);
    EXPECT_EQ(sharingAmount(adminsMaster.value("upper_brk")), 30);
    EXPECT_EQ(5'100 * sharingAmount(adminsMaster.value("pnl_sharing_pct")) / 100, 306);
    EXPECT_EQ(5'100 * sharingAmount(adminsMaster.value("upper_pnl_sharing_pct")) / 100, 2'754);
}

// The super administrator's children are its administrators: its P&L report lists them, each with
// its tree's figures and what reaches the top of them.
TEST_F(SandboxReportFiguresTest, TheSuperAdministratorsReportListsItsAdministrators) {
    clientLoses();
    const QJsonObject admin = reportRow("superadmin", "admin");
    ASSERT_FALSE(admin.isEmpty());
    EXPECT_EQ(admin.value("child_role").toString(), u"ADMIN");
    EXPECT_EQ(sharingAmount(admin.value("realised_pnl")), -5'100);
    EXPECT_EQ(sharingAmount(admin.value("brk")), 60);
    EXPECT_EQ(sharingAmount(admin.value("our_pnl")), 3'060);
    EXPECT_EQ(sharingAmount(admin.value("our_brk")), 60);
    // Its users enter the tree at the master, so the row's P&L percentage, which the screens
    // multiply the live result by, is the 60 % the master passes up: it gives the row's our P&L.
    EXPECT_DOUBLE_EQ(sharingAmount(admin.value("pnl_sharing_pct")), 60);
    EXPECT_DOUBLE_EQ(sharingAmount(admin.value("upper_pnl_sharing_pct")), 0);
    const QJsonObject summary =
        call("GET", "/api/v1/reports/children/pnl", "superadmin").data().value("summary").toObject();
    EXPECT_EQ(sharingAmount(summary.value("net_pnl")), -5'160);
}

// The binary P&L report's house share of each child is its result at the caller's share to the
// paisa, half away from zero, its summary adds its rows, and the caller's own share reads that same
// sum: at 33.33 % the master's five clients give 8.35 in all, not 8.33 taken from their net -25.
TEST_F(SandboxReportFiguresTest, TheBinaryShareOfEachChildIsExactAndTheTotalsAddTheRows) {
    for (const double pct : {20.1, 33.33}) {
        SCOPED_TRACE(pct);
        ASSERT_EQ(saveSharing("admin", 3, 2, pct, 0), 200);
        const QJsonObject report = call("GET", "/api/v1/reports/binary/children/pnl", "master").data();
        const QJsonArray rows = report.value("records").toArray();
        ASSERT_FALSE(rows.isEmpty());
        DecimalAmount sum;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const DecimalAmount result = DecimalAmount::fromJson(row.value("realised_pnl")).value_or(DecimalAmount());
            const DecimalAmount share = (-result)
                                            .times(*DecimalAmount::fromReal(pct))
                                            .value_or(DecimalAmount())
                                            .dividedBy(100)
                                            .value_or(DecimalAmount())
                                            .rounded(2);
            EXPECT_EQ(DecimalAmount::fromJson(row.value("our_pnl")), share)
                << row.value("username").toString().toStdString();
            sum += share;
        }
        EXPECT_EQ(DecimalAmount::fromJson(report.value("summary").toObject().value("our_pnl")), sum);
        EXPECT_EQ(
            DecimalAmount::fromJson(call("GET", "/api/v1/binary/pl-shares/our", "master").data().value("our_pnl")),
            sum);
    }
}

// A settled week is as its run left it: the master's share edited from 40 % to 10 % since changes
// neither its statement nor its bill, only the open period's figures.
TEST_F(SandboxReportFiguresTest, ASettledWeekReadsTheSameAfterASharingEdit) {
    clientLoses();
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const QString statementPath =
        QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1").arg(settled);
    const QJsonObject before = call("GET", statementPath, "master").data();
    ASSERT_EQ(sharingAmount(before.value("our").toObject().value("pnl")), 2'040);
    const QByteArray billBefore = billHtml(settled, 3, "admin");
    ASSERT_TRUE(billBefore.contains("Our P&amp;L share: 2040.00")) << billBefore.toStdString();

    ASSERT_EQ(saveSharing("admin", 3, 2, 10, 0), 200);
    EXPECT_EQ(call("GET", statementPath, "master").data(), before);
    EXPECT_EQ(call("GET", statementPath + "&profile_id=3", "admin").data(), before);
    EXPECT_EQ(billHtml(settled, 3, "admin"), billBefore);

    // The next week shares by the edit: a lot bought at the ask 951 and sold at the bid 960 gives
    // the master 10 % of the house's -900.
    for (const char* side : {"BUY", "SELL"}) {
        bid = side[0] == 'B' ? 950 : 960;
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
    }
    EXPECT_EQ(sharingAmount(statement("master").value("our").toObject().value("pnl")), -90);
}

// What is done to a settled week after its run: a trade of it taken back, the client's
// brokerage or the symbol's lot size edited, the client moved to another master, another client
// created under the master, a trade entered by hand dated in it.
class SandboxSettledWeekTest;
struct SettledWeekEdit {
    const char* name;
    std::function<int(SandboxSettledWeekTest&, qint64 sold, const QString& weekStart)> apply;
    // The edit books another week's bill into the client's credit.
    bool booksCredit = false;
};

class SandboxSettledWeekTest : public SandboxReportFiguresTest, public ::testing::WithParamInterface<SettledWeekEdit> {
public:
    using SandboxReportFiguresTest::call;
    // The client moved under the book's master rm1 (110, keeping 50 %), of another administrator.
    int moveClientToAnotherMaster() {
        sandbox::UserDirectory* directory = sandbox::userDirectory(server());
        return directory->moveUnder(5, 110) && directory->byId(5)->parentId == 110 ? 200 : 0;
    }
    // A client created under the master after the run, which was not there in the week.
    int createClientUnderTheMaster() {
        return sandbox::userDirectory(server())->seedClients(3, 1, QStringLiteral("joined")).size() == 1 ? 200 : 0;
    }
    // A lot of GOLD bought in the week after the run, at the ask 1,201.
    int tradeInTheNextWeek() {
        bid = 1'200;
        return call("POST", "/api/v1/orders", "client",
                    {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
            .status;
    }
    // That trade, and the next week's run on MCX, which carries it on.
    int settleTheNextWeek() {
        if (tradeInTheNextWeek() != 200)
            return 0;
        qint64 next = 0;
        QString nextStart;
        for (const QJsonValue& p :
             call("GET", "/api/v1/admin/settlement/periods", "admin").data().value("items").toArray())
            if (p.toObject().value("settlement_period_id").toInteger() > next) {
                next = p.toObject().value("settlement_period_id").toInteger();
                nextStart = p.toObject().value("period_start").toString();
            }
        if (call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "MCX"}, {"trade_date", nextStart}})
                .status != 200)
            return 0;
        const SharingAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                          {{"settlement_period_id", next}, {"exchange_ids", QJsonArray{2}}});
        const QString status =
            call("GET",
                 QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
                 "admin")
                .data()
                .value("status")
                .toString();
        return status == u"COMPLETED" ? 200 : 0;
    }

protected:
    // Every report of the settled week, read again for each: the master's and the administrator's
    // statements and sharing reports, the bill summary, the bills of the client and of the master
    // and the client's credit.
    QList<QByteArray> settledWeek(qint64 periodId) {
        QList<QByteArray> out;
        const auto json = [&](const QString& path, const QString& user) {
            return QJsonDocument(call("GET", path, user).data()).toJson(QJsonDocument::Compact);
        };
        out << json(QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1").arg(periodId),
                    "master");
        out << json(QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1").arg(periodId),
                    "admin");
        // The sharing report is an administrator's: the master's and its own as it reads them.
        out << json(
            QStringLiteral("/api/v1/reports/settlement/sharing?period=Week&profile_id=3&settlement_period_id=%1")
                .arg(periodId),
            "admin");
        out << json(
            QStringLiteral("/api/v1/reports/settlement/sharing?period=Week&settlement_period_id=%1").arg(periodId),
            "admin");
        out << json(QStringLiteral("/api/v1/reports/settlement/bill-summary?settlement_period_id=%1").arg(periodId),
                    "admin");
        // The client's bill as the super administrator reads it, who reaches the client wherever it
        // has moved.
        out << billHtml(periodId, 5, "superadmin") << billHtml(periodId, 3, "admin");
        // The client's own statement and bill.
        out << json(QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1").arg(periodId),
                    "client");
        out << billHtml(periodId, 5, "client");
        out << QByteArray::number(
            sharingAmount(call("GET", "/api/v1/positions/summary", "client").data().value("credit_balance")), 'f', 2);
        return out;
    }
};

// A settled week is as its run left it, whatever is done since: the client lost 5,100 (100 GOLD
// bought at the ask 1001, sold at the bid 950) and paid 60; its bill lists both trades and the
// master keeps 40 % of the house's 5,100 (2,040).
TEST_P(SandboxSettledWeekTest, ASettledWeekReadsTheSameAfterAnEditSinceItsRun) {
    clientLoses();
    qint64 sold = 0;
    for (const QJsonValue& row :
         call("GET", "/api/v1/orders?status=FILLED&pageSize=100", "client").data().value("records").toArray())
        if (row["side"].toString() == u"SELL")
            sold = row["id"].toInteger();
    ASSERT_GT(sold, 0);
    const QString weekStart =
        call("GET", "/api/v1/admin/settlement/period/current", "admin").data().value("period_start").toString();
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const QList<QByteArray> before = settledWeek(settled);
    ASSERT_TRUE(before.at(2).contains(R"("username":"client")")) << before.at(2).toStdString();
    const QByteArray bill = before.at(5);
    ASSERT_TRUE(bill.contains("<td>-5100.00</td><td>60.00</td>")) << bill.toStdString();
    ASSERT_EQ(bill.count("<td>Trade</td>"), 2) << bill.toStdString();
    // Its lines add up to the same: both fills marked to the settlement price, 60 of brokerage.
    ASSERT_TRUE(bill.contains("<td></td><td>-5100.00</td><td>60.00</td></tr></table>")) << bill.toStdString();

    ASSERT_EQ(GetParam().apply(*this, sold, weekStart), 200);
    const QList<QByteArray> after = settledWeek(settled);
    const char* const reads[] = {"master's statement", "administrator's statement",
                                 "master's sharing",   "administrator's sharing",
                                 "bill summary",       "client's bill",
                                 "master's bill",      "client's statement",
                                 "client's own bill",  "credit"};
    // The last read is the credit, which a later run books its week's bill into.
    const qsizetype compared = before.size() - (GetParam().booksCredit ? 1 : 0);
    for (qsizetype i = 0; i < compared; ++i)
        EXPECT_EQ(after.at(i), before.at(i)) << reads[i];
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SandboxSettledWeekTest,
    ::testing::Values(
        SettledWeekEdit{"deleted",
                        [](SandboxSettledWeekTest& t, qint64 sold, const QString&) {
                            return t
                                .call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(sold), "admin",
                                      {{"reason", "Booked in error"}})
                                .status;
                        }},
        SettledWeekEdit{"rejected",
                        [](SandboxSettledWeekTest& t, qint64 sold, const QString&) {
                            return t
                                .call("POST", QStringLiteral("/api/v1/orders/%1/reject").arg(sold), "admin",
                                      {{"reason", "Booked in error"}})
                                .status;
                        }},
        SettledWeekEdit{"brokerage",
                        [](SandboxSettledWeekTest& t, qint64, const QString&) {
                            return t
                                .call("PATCH", "/api/v1/users/5/sections/brokerage_settings", "master",
                                      {{"payload", QJsonObject{{"exchanges",
                                                                QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                       {"brokerage_type", "TURNOVER"},
                                                                                       {"brokerage_per_cr", 2000}}}}}}})
                                .status;
                        }},
        SettledWeekEdit{
            "parent", [](SandboxSettledWeekTest& t, qint64, const QString&) { return t.moveClientToAnotherMaster(); }},
        SettledWeekEdit{"new client", [](SandboxSettledWeekTest& t, qint64,
                                         const QString&) { return t.createClientUnderTheMaster(); }},
        SettledWeekEdit{
            "sharing",
            [](SandboxSettledWeekTest& t, qint64, const QString&) {
                return t
                    .call("PATCH", "/api/v1/users/3/sections/profit_loss_sharing", "admin",
                          {{"payload",
                            QJsonObject{{"parent_user_id", 2}, {"pl_share_pct", 10}, {"brokerage_share_pct", 30}}}})
                    .status;
            }},
        SettledWeekEdit{"next week trade",
                        [](SandboxSettledWeekTest& t, qint64, const QString&) { return t.tradeInTheNextWeek(); }},
        SettledWeekEdit{"next week run",
                        [](SandboxSettledWeekTest& t, qint64, const QString&) { return t.settleTheNextWeek(); }, true},
        SettledWeekEdit{"lot size",
                        [](SandboxSettledWeekTest& t, qint64, const QString&) {
                            return t.call("PUT", "/api/v1/admin/symbol/1", "admin", {{"lot_size", 10}}).status;
                        }},
        SettledWeekEdit{"manual trade",
                        [](SandboxSettledWeekTest& t, qint64, const QString& weekStart) {
                            return t
                                .call("POST", "/api/v1/admin/manual-trades", "admin",
                                      {{"profile_id", 5},
                                       {"exchange_id", 2},
                                       {"symbol", "GOLD"},
                                       {"side", "BUY"},
                                       {"quantity", "100"},
                                       {"price", "990"},
                                       {"is_brokerage_calculated", true},
                                       {"trade_date", weekStart},
                                       {"trade_time", "12:00:00"},
                                       {"execution_date", weekStart},
                                       {"execution_time", "12:00:01"}})
                                .status;
                        }}),
    [](const ::testing::TestParamInfo<SettledWeekEdit>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.remove(u' ');
        return name.toStdString();
    });

// The reports of a root master's settled week count it under the masters its run found: the
// client's 5,160 (and the 5,160 its bill books) stays the master's after the client moves under
// rm1, of another administrator, and is not rm1's, and its bill stays in the week's comparison,
// for the super administrator who reaches both, the administrator of the old master, the old
// master and the client.
TEST_F(SandboxReportFiguresTest, ARootMastersSettledWeekStaysItsAfterAClientMoves) {
    clientLoses();
    ASSERT_GT(settleOpenPeriod(), 0);
    struct Read {
        const char* report;
        QString path;
        const char* figure; // the master's row's figure of the week
    };
    const Read reads[] = {
        {"weekly summary", QStringLiteral("/api/v1/reports/performance/weekly-summary?weeks=2&pageSize=200"),
         "total_pnl"},
        {"settlement summary", QStringLiteral("/api/v1/accounting/settlement-summary/roots?pageSize=500"),
         "book_amount"},
        {"bill comparison", QStringLiteral("/api/v1/reports/settlement/bill-comparison?pageSize=100"), "bill_total"},
    };
    const auto read = [this](const Read& r, const QString& user) {
        const SharingAnswer answer = call("GET", r.path, user);
        return answer.status == 200 ? answer.data() : QJsonObject{{"status", answer.status}};
    };
    const auto figureOf = [](const Read& r, const QJsonObject& data, int profileId) -> std::optional<double> {
        const QJsonArray rows =
            data.value("records").isArray() ? data.value("records").toArray() : data.value("rows").toArray();
        for (const QJsonValue& row : rows) {
            const QJsonObject o = row.toObject();
            if (o.value("profile_id").toInt(o.value("root_master_profile_id").toInt()) == profileId)
                return sharingAmount(o.value(QLatin1String(r.figure)));
        }
        return std::nullopt;
    };
    const QString users[] = {QStringLiteral("superadmin"), QStringLiteral("admin"), QStringLiteral("master"),
                             QStringLiteral("client")};
    QList<QJsonObject> before;
    for (const Read& r : reads)
        for (const QString& user : users)
            before << read(r, user);
    ASSERT_EQ(figureOf(reads[0], before.at(0), 3), std::optional<double>(-5'160));
    ASSERT_EQ(figureOf(reads[0], before.at(0), 110), std::optional<double>(0));
    ASSERT_EQ(figureOf(reads[1], before.at(4), 3), std::optional<double>(-5'160));
    ASSERT_EQ(figureOf(reads[2], before.at(9), 5), std::optional<double>(-5'100)); // the admin's

    ASSERT_TRUE(sandbox::userDirectory(server())->moveUnder(5, 110));
    qsizetype i = 0;
    for (const Read& r : reads)
        for (const QString& user : users) {
            const QJsonObject after = read(r, user);
            EXPECT_EQ(figureOf(r, after, 3), figureOf(r, before.at(i), 3)) << r.report << ", " << user.toStdString();
            EXPECT_EQ(figureOf(r, after, 110), figureOf(r, before.at(i), 110))
                << r.report << ", " << user.toStdString();
            EXPECT_EQ(after, before.at(i)) << r.report << ", " << user.toStdString();
            ++i;
        }
}

// A row of a settled week opens for whoever listed it in the week, wherever its user has moved
// since: the row's statement dialog, its sharing report (of the week, and of a custom period of
// the week and the one after it), its bill and its line of the week's bill summary read as before
// the move.
struct SettledRowMove {
    const char* name;
    int moved;
    int under;
    const char* readers[2]; // those that held the row in the week (nullptr: none more)
};

class SandboxSettledRowMoveTest : public SandboxReportFiguresTest,
                                  public ::testing::WithParamInterface<SettledRowMove> {};

TEST_P(SandboxSettledRowMoveTest, ARowOfTheWeekOpensForWhoeverListedItThen) {
    clientLoses();
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const SettledRowMove& move = GetParam();
    const QString query = QStringLiteral("settlement_period_id=%1&profile_id=%2").arg(settled).arg(move.moved);
    const QString statementPath = "/api/v1/reports/settlement/statement?" + query;
    const QString sharingPath = "/api/v1/reports/settlement/sharing?period=Week&" + query;
    QString weekStart, nextEnd;
    for (const QJsonValue& p :
         call("GET", "/api/v1/admin/settlement/periods", "admin").data().value("items").toArray()) {
        const QJsonObject listed = p.toObject();
        if (listed.value("settlement_period_id").toInteger() == settled)
            weekStart = listed.value("period_start").toString();
        nextEnd = std::max(nextEnd, listed.value("period_end").toString());
    }
    ASSERT_FALSE(weekStart.isEmpty());
    const QString customPath =
        QStringLiteral("/api/v1/reports/settlement/sharing?period=Custom+Period&from_date=%1&to_date=%2&profile_id=%3")
            .arg(weekStart, nextEnd)
            .arg(move.moved);
    const QString summaryPath = "/api/v1/reports/settlement/bill-summary?" + query;
    // Each reader's statement, bill and bill summary of the row, and its sharing reports (an
    // administrator's only).
    const auto reads = [&](const QString& reader) {
        const bool administrator = reader == u"admin";
        const auto answered = [](const SharingAnswer& answer) -> QByteArray {
            return QByteArray::number(answer.status) + ' ' + QJsonDocument(answer.data()).toJson();
        };
        return QList<QByteArray>{answered(call("GET", statementPath, reader)), billHtml(settled, move.moved, reader),
                                 administrator ? answered(call("GET", sharingPath, reader)) : QByteArray(),
                                 administrator ? answered(call("GET", customPath, reader)) : QByteArray(),
                                 answered(call("GET", summaryPath, reader))};
    };
    QHash<QString, QList<QByteArray>> before;
    for (const char* reader : move.readers) {
        if (!reader)
            continue;
        before.insert(reader, reads(reader));
        ASSERT_TRUE(before[reader].at(0).startsWith("200 ")) << reader << " " << before[reader].at(0).toStdString();
        ASSERT_TRUE(before[reader].at(1).contains("-5100.00")) << reader << " " << before[reader].at(1).toStdString();
        ASSERT_TRUE(before[reader].at(4).startsWith("200 ")) << reader << " " << before[reader].at(4).toStdString();
    }

    ASSERT_TRUE(before.value("admin").at(3).startsWith("200 ")) << before.value("admin").at(3).toStdString();

    ASSERT_TRUE(sandbox::userDirectory(server())->moveUnder(move.moved, move.under));
    for (const char* reader : move.readers) {
        if (!reader)
            continue;
        EXPECT_EQ(reads(reader), before.value(reader)) << reader;
    }
    // The week's row stays off the new parent's statement of the week.
    const QByteArray newParents =
        QJsonDocument(call("GET",
                           QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1").arg(settled),
                           move.under == 110 ? "rm1" : "bookadmin1")
                          .data())
            .toJson(QJsonDocument::Compact);
    EXPECT_FALSE(newParents.contains(QByteArray("\"profile_id\":" + QByteArray::number(move.moved) + ',')))
        << newParents.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moves, SandboxSettledRowMoveTest,
                         ::testing::Values(
                             // The client under rm1, of bookadmin1: its master and administrator held it.
                             SettledRowMove{"client", 5, 110, {"master", "admin"}},
                             // The master under bookadmin1: its administrator held it.
                             SettledRowMove{"master", 3, 100, {"admin", nullptr}}),
                         [](const ::testing::TestParamInfo<SettledRowMove>& info) {
                             return std::string(info.param.name);
                         });

// The weekly summary lists each week's rows of the caller's tree in that week: a settled week's as
// its run found it, the open week's as it is now. The client lost 5,160 in the settled week; then
// the master moves under bookadmin1 (a root master's row) or the client under rm1, of bookadmin1
// (a client's row). The old administrator keeps the row with the week's result under the parent
// it had then; bookadmin1 lists it now, without a week it did not hold; the super administrator,
// who held it in both, keeps the result under the parent of the latest week.
struct WeeklySummaryMove {
    const char* name;
    int moved;
    int under;
    const char* groupBy;
    struct Read {
        const char* reader;
        double total;
        const char* parent;
    } reads[3];
};

class SandboxWeeklySummaryMoveTest : public SandboxReportFiguresTest,
                                     public ::testing::WithParamInterface<WeeklySummaryMove> {};

TEST_P(SandboxWeeklySummaryMoveTest, EachWeeksRowsAreOfThatWeeksTree) {
    const WeeklySummaryMove& move = GetParam();
    clientLoses();
    ASSERT_GT(settleOpenPeriod(), 0);
    const auto row = [&](const char* reader) {
        for (const QJsonValue& r :
             call("GET",
                  QStringLiteral("/api/v1/reports/performance/weekly-summary?weeks=2&pageSize=200&group_by=%1")
                      .arg(QLatin1String(move.groupBy)),
                  QString::fromLatin1(reader))
                 .data()
                 .value("records")
                 .toArray())
            if (r.toObject().value("profile_id").toInt() == move.moved)
                return r.toObject();
        return QJsonObject{};
    };
    ASSERT_EQ(sharingAmount(row("admin").value("total_pnl")), -5'160);
    ASSERT_TRUE(sandbox::userDirectory(server())->moveUnder(move.moved, move.under));
    for (const WeeklySummaryMove::Read& read : move.reads) {
        const QJsonObject after = row(read.reader);
        ASSERT_FALSE(after.isEmpty()) << read.reader;
        EXPECT_EQ(sharingAmount(after.value("total_pnl")), read.total) << read.reader;
        EXPECT_EQ(after.value("weeks_with_us").toInt(), read.total == 0 ? 0 : 1) << read.reader;
        EXPECT_EQ(after.value("parent_username").toString(), QLatin1String(read.parent)) << read.reader;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SandboxWeeklySummaryMoveTest,
    ::testing::Values(
        WeeklySummaryMove{
            "RootMaster",
            3,
            100,
            "master",
            {{"admin", -5'160, "admin"}, {"bookadmin1", 0, "bookadmin1"}, {"superadmin", -5'160, "bookadmin1"}}},
        WeeklySummaryMove{"Client",
                          5,
                          110,
                          "client",
                          {{"admin", -5'160, "master"}, {"bookadmin1", 0, "rm1"}, {"superadmin", -5'160, "rm1"}}}),
    [](const ::testing::TestParamInfo<WeeklySummaryMove>& info) { return std::string(info.param.name); });

// A week's bill says how each position it closed went on: 100 GOLD bought at the ask 1001 and
// held is carried ("Settlement", not "Square-off") when MCX settles, and stays so after the next
// week is settled on NSE alone, which carries nothing of MCX in or out.
TEST_F(SandboxReportFiguresTest, AWeeksBillKeepsItsCarriedPositionsAfterALaterRunOfAnotherExchange) {
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const qint64 first = settleOpenPeriod();
    ASSERT_GT(first, 0);
    const QByteArray bill = billHtml(first, 5, "admin");
    ASSERT_TRUE(bill.contains("<td>Settlement</td><td>GOLD</td><td>SELL</td><td>100</td>")) << bill.toStdString();
    ASSERT_FALSE(bill.contains("Square-off")) << bill.toStdString();

    // The next week, settled on NSE only.
    qint64 next = 0;
    QString nextStart;
    for (const QJsonValue& p : call("GET", "/api/v1/admin/settlement/periods", "admin").data().value("items").toArray())
        if (p.toObject().value("settlement_period_id").toInteger() > next) {
            next = p.toObject().value("settlement_period_id").toInteger();
            nextStart = p.toObject().value("period_start").toString();
        }
    ASSERT_GT(next, first);
    ASSERT_EQ(
        call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "NSE"}, {"trade_date", nextStart}}).status,
        200);
    const SharingAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                      {{"settlement_period_id", next}, {"exchange_ids", QJsonArray{1}}});
    ASSERT_EQ(queued.status, 200) << queued.body.value("message").toString().toStdString();
    const QJsonObject run =
        call("GET", QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
             "admin")
            .data();
    ASSERT_EQ(run.value("status").toString(), u"COMPLETED") << run.value("error_message").toString().toStdString();

    EXPECT_EQ(billHtml(first, 5, "admin"), bill);
}

// A bill's net is what its run booked: the P&L less the brokerage and the interest charged for
// carrying. The client's trade settings charge 2 % a month on MCX from the first day: a lot of GOLD
// bought at the ask 1001 and carried the same day at 1,200 pays 1,20,000 x 2 % / 30 = 80 of
// interest, so the bill of 19,900 realised and 30 of brokerage nets 19,790, the amount booked.
TEST_F(SandboxReportFiguresTest, ABillsNetIsAfterTheInterestItsRunCharged) {
    ASSERT_EQ(call("PATCH", "/api/v1/users/5/sections/trade_settings", "master",
                   {{"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                 {"interest_pct_per_annum", 2},
                                                                                 {"interest_start_day", 1}}}}}}})
                  .status,
              200);
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QDateTime noon(QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date(), QTime(6, 30),
                         Qt::UTC); // noon in India
    engine->setClock([noon] { return noon; });
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const qint64 period = openPeriod();
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSettle(
        server(), period, {QStringLiteral("MCX")}, {{QStringLiteral("GOLD"), DecimalAmount::fromInteger(1200)}});
    ASSERT_EQ(bills.size(), 1);
    ASSERT_EQ(bills.first().interest, DecimalAmount::fromInteger(80));

    // The desk still lists the period as open: the bill is read as the current period's, from the
    // bills the run wrote.
    const QByteArray bill = billHtml(period, 5, "admin");
    EXPECT_TRUE(bill.contains("<td>19900.00</td><td>30.00</td><td>19790.00</td>")) << bill.toStdString();
    EXPECT_TRUE(bill.contains("<p>Interest: 80.00</p>")) << bill.toStdString();
    EXPECT_EQ(sandbox::ledgerSettledNet(server(), 5), DecimalAmount::fromInteger(19'790)) << "what the run booked";
}

// A settled week's result is after the interest its run charged in every report of it. The
// client's trade settings charge 2 % a month on MCX from the first day: a lot of GOLD bought at the
// ask 1001 and carried the same day at 1,200 realises 19,900, pays 30 of brokerage and
// 1,20,000 x 2 % / 30 = 80 of interest, so the week comes to 19,790.
TEST_F(SandboxReportFiguresTest, ASettledWeeksResultIsAfterItsInterestInEveryReport) {
    ASSERT_EQ(call("PATCH", "/api/v1/users/5/sections/trade_settings", "master",
                   {{"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                 {"interest_pct_per_annum", 2},
                                                                                 {"interest_start_day", 1}}}}}}})
                  .status,
              200);
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QDateTime noon(QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date(), QTime(6, 30),
                         Qt::UTC); // noon in India
    engine->setClock([noon] { return noon; });
    sandbox::MarketStream::of(server())->hold(QStringLiteral("GOLD"), 1'200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);

    struct Read {
        const char* report;
        QString path;
        const char* rows;
        const char* name;
        const char* figure;
    };
    const Read reads[] = {
        {"statement",
         QStringLiteral("/api/v1/reports/settlement/statement?profile_id=3&settlement_period_id=%1").arg(settled),
         "profit/rows", "username", "total"},
        {"sharing",
         QStringLiteral("/api/v1/reports/settlement/sharing?period=Week&profile_id=3&settlement_period_id=%1")
             .arg(settled),
         "profitList", "username", "total"},
        {"bill summary", QStringLiteral("/api/v1/reports/settlement/bill-summary?settlement_period_id=%1").arg(settled),
         "records", "username", "net_pnl"},
        {"weekly summary", QStringLiteral("/api/v1/reports/performance/weekly-summary?group_by=client&weeks=2"),
         "records", "username", "total_pnl"},
    };
    for (const Read& read : reads) {
        const SharingAnswer answer = call("GET", read.path, "admin");
        ASSERT_EQ(answer.status, 200) << read.report << ": " << answer.message().toStdString();
        QJsonValue rows = answer.data();
        for (const QString& key : QString::fromLatin1(read.rows).split(u'/'))
            rows = rows.toObject().value(key);
        std::optional<double> figure;
        for (const QJsonValue& row : rows.toArray())
            if (row.toObject().value(QLatin1String(read.name)).toString() == u"client")
                figure = sharingAmount(row.toObject().value(QLatin1String(read.figure)));
        EXPECT_EQ(figure, std::optional<double>(19'790)) << read.report;
    }
}

// User Wise P&L over days that take in a settled week counts that week by its bill, after the
// interest its run charged, and its credit is the credit before the weeks it counts (the run booked
// the week's bill into the wallet), so the screen's net (released P&L + MTM - brokerage) is the
// week's and its equity (credit + net) counts the week once: over days that reach the open week it
// is the user's equity now. The
// client's trade settings charge 2 % a month on MCX from the first day: a lot of GOLD bought at the
// ask 1001 and carried the same day at 1,200 realises 19,900 and pays 30 of brokerage and 80 of
// interest (the week comes to 19,790); the next week the carried lot is sold at the bid 1,200:
// nothing realised, 30 paid.
TEST_F(SandboxReportFiguresTest, UserWisePnlCountsASettledWeekOnceAndAfterItsInterest) {
    ASSERT_EQ(call("PATCH", "/api/v1/users/5/sections/trade_settings", "master",
                   {{"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                 {"interest_pct_per_annum", 2},
                                                                                 {"interest_start_day", 1}}}}}}})
                  .status,
              200);
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QDateTime noon(QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date(), QTime(6, 30),
                         Qt::UTC); // noon in India
    engine->setClock([noon] { return noon; });
    sandbox::MarketStream::of(server())->hold(QStringLiteral("GOLD"), 1'200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const sandbox::SettlementDeskPeriod week = sandbox::settlementDeskPeriodOf(server(), settled);
    sandbox::SettlementDeskPeriod next;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(server()))
        if (period.id > next.id)
            next = period;
    ASSERT_GT(next.id, settled);
    ASSERT_GT(next.start, week.end);
    const QDateTime later(QDate::fromString(next.start, Qt::ISODate), QTime(6, 30), Qt::UTC);
    engine->setClock([later] { return later; });
    bid = 1200;
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const QJsonObject summary = call("GET", "/api/v1/positions/summary", "client").data();
    const double booked = sharingAmount(summary.value("credit_balance"));
    const double equityNow = sharingAmount(summary.value("total_equity"));
    ASSERT_EQ(equityNow, booked - 30);

    struct Range {
        const char* name;
        QString from;
        QString to;
        double released;
        double brokerage;
        double credit;
    };
    const Range ranges[] = {
        {"open week only", next.start, next.end, 0, 30, booked},
        {"settled week", week.start, week.end, 19'900, 110, booked - 19'790},
        {"settled and open weeks", week.start, next.end, 19'900, 140, booked - 19'790},
    };
    for (const char* viewer : {"admin", "master"})
        for (const Range& range : ranges) {
            const QJsonArray rows =
                call("GET",
                     QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&profile_id=5").arg(range.from, range.to),
                     QString::fromLatin1(viewer))
                    .data()
                    .value("records")
                    .toArray();
            QJsonObject row;
            for (const QJsonValue& r : rows)
                if (r.toObject().value("username").toString() == u"client")
                    row = r.toObject();
            ASSERT_FALSE(row.isEmpty()) << viewer << ", " << range.name;
            const double net = range.released - range.brokerage;
            EXPECT_EQ(sharingAmount(row.value("mtm")), 0) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("released_pl")), range.released) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("brk")), range.brokerage) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("net_pnl")), net) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("credit")), range.credit) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("equity")), range.credit + net) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("free_margin")), range.credit + net) << viewer << ", " << range.name;
        }
}

// User Wise P&L over a settled week counts the week in a row only for a reader that held the row in
// the tree the week's run found: the client lost 5,100 and paid 60 in the week, then moves under
// rm1, of bookadmin1. The super administrator, who held it then, keeps the week's figures;
// bookadmin1 and rm1 list the client now, without a week they did not hold, and its equity (today's
// wallet) reads the same to all of them.
TEST_F(SandboxReportFiguresTest, UserWisePnlOfASettledWeekCountsItOnlyForWhoHeldTheClientInIt) {
    clientLoses();
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const sandbox::SettlementDeskPeriod week = sandbox::settlementDeskPeriodOf(server(), settled);
    const auto row = [&](const char* reader) {
        for (const QJsonValue& r :
             call("GET",
                  QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&pageSize=500").arg(week.start, week.end),
                  QString::fromLatin1(reader))
                 .data()
                 .value("records")
                 .toArray())
            if (r.toObject().value("profile_id").toInt() == 5)
                return r.toObject();
        return QJsonObject{};
    };
    const QJsonObject before = row("admin");
    ASSERT_EQ(sharingAmount(before.value("net_pnl")), -5'160);
    const double equity = sharingAmount(before.value("equity"));
    ASSERT_TRUE(sandbox::userDirectory(server())->moveUnder(5, 110));
    struct Read {
        const char* reader;
        double released;
        double brokerage;
    };
    for (const Read& read : {Read{"superadmin", -5'100, 60}, Read{"bookadmin1", 0, 0}, Read{"rm1", 0, 0}}) {
        const QJsonObject after = row(read.reader);
        ASSERT_FALSE(after.isEmpty()) << read.reader;
        EXPECT_EQ(sharingAmount(after.value("released_pl")), read.released) << read.reader;
        EXPECT_EQ(sharingAmount(after.value("brk")), read.brokerage) << read.reader;
        EXPECT_EQ(sharingAmount(after.value("net_pnl")), read.released - read.brokerage) << read.reader;
        EXPECT_EQ(sharingAmount(after.value("equity")), equity) << read.reader;
    }
}

// User Wise P&L lists a settled week's row for whoever held the client in it, after the client has
// moved: the client lost 5,100 and paid 60 in the week, moved under rm1, of bookadmin1, and lost
// 5,100 and paid 60 again in the open week. Its old master and administrator list the week as they
// held it, with none of the open week, which is rm1's; asked by its id too. The row names the parent
// of the latest week it counts: the master that held it in the settled week, rm1 once the days reach
// the open week for a reader who holds the client now.
TEST_F(SandboxReportFiguresTest, UserWisePnlOfASettledWeekListsTheRowForItsOldParents) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QDateTime noon(QDateTime::currentDateTimeUtc().date(), QTime(6, 30), Qt::UTC); // noon in India
    engine->setClock([noon] { return noon; });
    clientLoses();
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const sandbox::SettlementDeskPeriod week = sandbox::settlementDeskPeriodOf(server(), settled);
    sandbox::SettlementDeskPeriod next;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(server()))
        if (period.id > next.id)
            next = period;
    ASSERT_GT(next.start, week.end);
    ASSERT_TRUE(sandbox::userDirectory(server())->moveUnder(5, 110));
    const QDateTime later(QDate::fromString(next.start, Qt::ISODate), QTime(6, 30), Qt::UTC);
    engine->setClock([later] { return later; });
    bid = 1000;
    clientLoses();

    struct Read {
        const char* reader;
        QString to;
        bool byId;
        double released;
        double brokerage;
        const char* parent;
    };
    const Read reads[] = {
        {"master", week.end, false, -5'100, 60, "master"},    {"master", week.end, true, -5'100, 60, "master"},
        {"master", next.end, false, -5'100, 60, "master"},    {"admin", week.end, false, -5'100, 60, "master"},
        {"admin", next.end, true, -5'100, 60, "master"},      {"rm1", next.end, false, -5'100, 60, "rm1"},
        {"superadmin", week.end, true, -5'100, 60, "master"}, {"superadmin", next.end, true, -10'200, 120, "rm1"},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(std::string(read.reader) + " to " + read.to.toStdString() + (read.byId ? " by id" : ""));
        const SharingAnswer answer =
            call("GET",
                 QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&pageSize=500%3")
                     .arg(week.start, read.to, read.byId ? QStringLiteral("&profile_id=5") : QString()),
                 QString::fromLatin1(read.reader));
        ASSERT_EQ(answer.status, 200);
        QJsonObject row;
        for (const QJsonValue& r : answer.data().value("records").toArray())
            if (r.toObject().value("profile_id").toInt() == 5)
                row = r.toObject();
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(sharingAmount(row.value("mtm")), 0);
        EXPECT_EQ(sharingAmount(row.value("released_pl")), read.released);
        EXPECT_EQ(sharingAmount(row.value("brk")), read.brokerage);
        EXPECT_EQ(sharingAmount(row.value("net_pnl")), read.released - read.brokerage);
        EXPECT_EQ(row.value("parent_username").toString(), QLatin1String(read.parent));
    }
    // The administrator's staff export of the week's row opens as its screen does.
    EXPECT_EQ(
        call("GET",
             QStringLiteral("/api/v1/admin/trading/export?type=user_wise_pnl&format=pdf&from=%1&to=%2&profile_id=5")
                 .arg(week.start, week.end),
             "admin")
            .status,
        200);
    // A week the reader did not hold the client in lists no row of it.
    const QJsonArray rows =
        call("GET", QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&pageSize=500").arg(next.start, next.end),
             "master")
            .data()
            .value("records")
            .toArray();
    for (const QJsonValue& r : rows)
        EXPECT_NE(r.toObject().value("profile_id").toInt(), 5);
    EXPECT_EQ(call("GET",
                   QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&profile_id=5").arg(next.start, next.end),
                   "master")
                  .status,
              403);
}

// A position carried by a run belongs to the period it opened: User Wise P&L over the settled
// week alone is that week's bill (100 GOLD bought at the ask 1001, closed at the price file's
// 1200: 19,900, 30 of brokerage) whatever the price does since, and the open week holds the
// carry's M2M at the live bid (1,300 - 1,200 on 100: 10,000).
TEST_F(SandboxReportFiguresTest, UserWisePnlOfASettledWeekHoldsNoneOfWhatItsRunCarried) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QDateTime noon(QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date(), QTime(6, 30),
                         Qt::UTC); // noon in India
    engine->setClock([noon] { return noon; });
    sandbox::MarketStream::of(server())->hold(QStringLiteral("GOLD"), 1'200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const qint64 settled = settleOpenPeriod();
    ASSERT_GT(settled, 0);
    const sandbox::SettlementDeskPeriod week = sandbox::settlementDeskPeriodOf(server(), settled);
    sandbox::SettlementDeskPeriod next;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(server()))
        if (period.id > next.id)
            next = period;
    ASSERT_GT(next.start, week.end);
    bid = 1'300;
    sandbox::MarketStream::of(server())->hold(QStringLiteral("GOLD"), 1'300);

    struct Range {
        const char* name;
        QString from;
        QString to;
        double mtm;
        double released;
        double brokerage;
    };
    const Range ranges[] = {
        {"settled week", week.start, week.end, 0, 19'900, 30},
        {"open week", next.start, next.end, 10'000, 0, 0},
        {"both weeks", week.start, next.end, 10'000, 19'900, 30},
    };
    for (const char* viewer : {"admin", "master"})
        for (const Range& range : ranges) {
            QJsonObject row;
            for (const QJsonValue& r :
                 call("GET",
                      QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&profile_id=5").arg(range.from, range.to),
                      QString::fromLatin1(viewer))
                     .data()
                     .value("records")
                     .toArray())
                if (r.toObject().value("username").toString() == u"client")
                    row = r.toObject();
            ASSERT_FALSE(row.isEmpty()) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("mtm")), range.mtm) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("released_pl")), range.released) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("brk")), range.brokerage) << viewer << ", " << range.name;
            EXPECT_EQ(sharingAmount(row.value("net_pnl")), range.mtm + range.released - range.brokerage)
                << viewer << ", " << range.name;
        }
}

// A week's run may come before the week's last day: User Wise P&L over the week's days so far (its
// first day to today, as the page opens) reads the same once the run has happened as before it, the
// week's bill in place of its trades. The client lost 5,100 (100 GOLD bought at the ask 1001, sold at
// the bid 950) and paid 60 at noon in India on the week's first day, and the run followed that day.
TEST_F(SandboxReportFiguresTest, UserWisePnlOfAWeekSoFarReadsTheSameOnceItsRunHasHappened) {
    const QDate first = QDate::fromString(
        call("GET", "/api/v1/admin/settlement/period/current", "admin").data().value("period_start").toString(),
        Qt::ISODate);
    ASSERT_TRUE(first.isValid());
    const QDateTime noon(first, QTime(6, 30), Qt::UTC); // noon in India
    sandbox::TradingEngine::of(server())->setClock([noon] { return noon; });
    clientLoses();
    struct Range {
        const char* name;
        QDate from;
        QDate to;
        double released;
        double brokerage;
    };
    const Range ranges[] = {
        {"the first day", first, first, -5'100, 60},
        {"the week so far", first, first.addDays(3), -5'100, 60},
        {"the whole week", first, first.addDays(6), -5'100, 60},
        {"the days after the trades", first.addDays(1), first.addDays(6), 0, 0},
    };
    for (const bool run : {false, true}) {
        if (run) {
            ASSERT_GT(settleOpenPeriod(), 0);
        }
        for (const char* viewer : {"admin", "master"})
            for (const Range& range : ranges) {
                SCOPED_TRACE(std::string(viewer) + ", " + range.name + (run ? ", after the run" : ", before the run"));
                QJsonObject row;
                for (const QJsonValue& r :
                     call("GET",
                          QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&profile_id=5")
                              .arg(range.from.toString(Qt::ISODate), range.to.toString(Qt::ISODate)),
                          QString::fromLatin1(viewer))
                         .data()
                         .value("records")
                         .toArray())
                    row = r.toObject();
                ASSERT_EQ(row.value("username").toString(), u"client");
                EXPECT_EQ(sharingAmount(row.value("mtm")), 0);
                EXPECT_EQ(sharingAmount(row.value("released_pl")), range.released);
                EXPECT_EQ(sharingAmount(row.value("brk")), range.brokerage);
                EXPECT_EQ(sharingAmount(row.value("net_pnl")), range.released - range.brokerage);
            }
    }
}

// A position a run carries is held from the run on: a sale of it on the run's day, before the next
// period starts, closes it at the price it was carried at. The client bought 100 GOLD at the ask 1001
// at noon in India on the week's first day, the run that day carried it at the price file's 1,200
// (19,900 in the week's bill, 30 of brokerage) and the client sold it at the bid 1,300 after the
// run: 10,000 more and 30 more of brokerage, nothing left open, over any days that hold both.
TEST_F(SandboxReportFiguresTest, UserWisePnlOfARunsDayClosesWhatItCarriedAtTheCarriedPrice) {
    const QDate first = QDate::fromString(
        call("GET", "/api/v1/admin/settlement/period/current", "admin").data().value("period_start").toString(),
        Qt::ISODate);
    ASSERT_TRUE(first.isValid());
    const QDateTime noon(first, QTime(6, 30), Qt::UTC); // noon in India
    sandbox::TradingEngine::of(server())->setClock([noon] { return noon; });
    sandbox::MarketStream::of(server())->hold(QStringLiteral("GOLD"), 1'200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    ASSERT_GT(settleOpenPeriod(), 0);
    bid = 1'300;
    sandbox::MarketStream::of(server())->hold(QStringLiteral("GOLD"), 1'300);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    for (const int days : {0, 6, 13}) {
        SCOPED_TRACE(QStringLiteral("%1 days on").arg(days).toStdString());
        QJsonObject row;
        for (const QJsonValue& r :
             call("GET",
                  QStringLiteral("/api/v1/reports/users/pnl?from=%1&to=%2&profile_id=5")
                      .arg(first.toString(Qt::ISODate), first.addDays(days).toString(Qt::ISODate)),
                  "master")
                 .data()
                 .value("records")
                 .toArray())
            row = r.toObject();
        ASSERT_EQ(row.value("username").toString(), u"client");
        EXPECT_EQ(sharingAmount(row.value("mtm")), 0);
        EXPECT_EQ(sharingAmount(row.value("released_pl")), 29'900);
        EXPECT_EQ(sharingAmount(row.value("brk")), 60);
        EXPECT_EQ(sharingAmount(row.value("net_pnl")), 29'840);
        EXPECT_TRUE(row.value("open_positions").toArray().isEmpty());
    }
}

// After a run the settled period is closed and the next one scheduled until it is opened: the
// statement page opens on the newest period, which holds the trades since the run; the settled
// period's statement shares its bills as the open period's did.
TEST_F(SandboxReportFiguresTest, TheStatementOfThePeriodAfterARunHoldsTheTradesSinceIt) {
    sandbox::setSettlementRunPace(server(), 0, 0);
    const double creditGiven =
        sharingAmount(call("GET", "/api/v1/positions/summary", "client").data().value("credit_balance"));
    clientLoses();
    const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
    const qint64 settled = period.value("settlement_period_id").toInteger();
    ASSERT_EQ(call("POST", "/api/v1/admin/bhavcopy/update", "admin",
                   {{"exchange", "MCX"}, {"trade_date", period.value("period_start").toString()}})
                  .status,
              200);
    const SharingAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                      {{"settlement_period_id", settled}, {"exchange_ids", QJsonArray{2}}});
    ASSERT_EQ(queued.status, 200);
    ASSERT_EQ(call("GET",
                   QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
                   "admin")
                  .data()
                  .value("status")
                  .toString(),
              u"COMPLETED");

    // The periods as the statement page lists them: no open one, so the highest id first.
    qint64 newest = 0;
    QString newestStatus;
    for (const QJsonValue& p : call("GET", "/api/v1/admin/settlement/periods", "admin").data().value("items").toArray())
        if (p.toObject().value("settlement_period_id").toInteger() > newest) {
            newest = p.toObject().value("settlement_period_id").toInteger();
            newestStatus = p.toObject().value("status").toString();
        }
    ASSERT_GT(newest, settled);
    EXPECT_EQ(newestStatus, u"SCHEDULED");

    // A lot bought at the ask 951 and sold at the bid 960 after the run: 900 made, 60 paid.
    for (const char* side : {"BUY", "SELL"}) {
        bid = side[0] == 'B' ? 950 : 960;
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
    }
    const QString statementOf = QStringLiteral("/api/v1/reports/settlement/statement?settlement_period_id=%1");
    const SharingAnswer next = call("GET", statementOf.arg(newest), "master");
    ASSERT_EQ(next.status, 200) << next.body.value("message").toString().toStdString();
    QJsonObject client;
    for (const QJsonValue& row : next.data().value("profit").toObject().value("rows").toArray())
        if (row.toObject().value("username").toString() == u"client")
            client = row.toObject();
    EXPECT_EQ(sharingAmount(client.value("pnl")), 900);
    EXPECT_EQ(sharingAmount(client.value("brokerage")), 60);
    EXPECT_EQ(sharingAmount(next.data().value("our").toObject().value("pnl")), -360);

    const QJsonObject closed = call("GET", statementOf.arg(settled), "master").data();
    const QJsonArray loss = closed.value("loss").toObject().value("rows").toArray();
    ASSERT_EQ(loss.size(), 1);
    EXPECT_EQ(sharingAmount(loss.first().toObject().value("pnl")), -5'100);
    EXPECT_EQ(sharingAmount(closed.value("our").toObject().value("pnl")), 2'040);
    EXPECT_EQ(sharingAmount(closed.value("admin").toObject().value("total")), 3'120);
    EXPECT_EQ(call("GET", statementOf.arg(newest + 1), "master").status, 404);

    // The bill (-5,100 and 60 paid) is booked into the credit; the equity is that credit and the
    // open period's figures, as the client's footer reckons it: credit + realised + M2M - brokerage.
    const QJsonObject summary = call("GET", "/api/v1/positions/summary", "client").data();
    const double credit = sharingAmount(summary.value("credit_balance"));
    EXPECT_EQ(credit, creditGiven - 5'100 - 60);
    const double realised = sharingAmount(summary.value("total_realized_pnl"));
    const double brokerage = sharingAmount(call("GET", "/api/v1/positions", "client").data().value("total_brokerage"));
    EXPECT_EQ(realised, 900);
    EXPECT_EQ(brokerage, 60);
    EXPECT_EQ(sharingAmount(summary.value("total_equity")), credit + realised + 0 - brokerage);
    // The live wallet message says the same.
    const sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QJsonObject live = sandbox::TradingEngine::walletRecord(engine->wallet(5));
    EXPECT_EQ(sharingAmount(live.value("credit_balance")), credit);
    EXPECT_EQ(sharingAmount(live.value("brokerage")), brokerage);
    EXPECT_EQ(sharingAmount(live.value("realized_pnl")), realised);
    EXPECT_EQ(sharingAmount(live.value("equity")), credit + realised - brokerage);
    for (const char* path : {"/api/v1/wallet/margin-summary", "/api/v1/wallet/balance"}) {
        const QJsonObject wallet = call("GET", QString::fromLatin1(path), "client").data();
        EXPECT_EQ(sharingAmount(wallet.value("credit_balance")), credit) << path;
        EXPECT_EQ(sharingAmount(wallet.value("equity")), credit + realised - brokerage) << path;
    }
}

// The deals are the fills': none before a trade; 200 GOLD bought at the ask 1001 and 100 at 1004
// (average 1002, 90 of brokerage), 100 sold at the bid 1010 closes a deal of 100 (entry 1002,
// P&L 800, brokerage 30 of the opening charges and the closing 30); 400 sold at 1000 reverses
// through zero: a deal of the 200 held (P&L -400, brokerage 60 and half the closing 120) and a
// short of 200 open. Deleting the reversal takes its deal away.
TEST_F(SandboxReportFiguresTest, TheDealsAreTheFillsClosingPositions) {
    const auto deals = [this] { return call("GET", "/api/v1/deals", "client").data().value("records").toArray(); };
    EXPECT_TRUE(deals().isEmpty()) << "no deal before a trade";
    const auto trade = [this](const char* side, int lots, double at) {
        bid = side[0] == 'B' ? at - 1 : at;
        const SharingAnswer answer =
            call("POST", "/api/v1/orders", "client",
                 {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", lots}});
        EXPECT_EQ(answer.status, 200);
        return answer.data().value("id").toInteger();
    };
    trade("BUY", 2, 1001);
    trade("BUY", 1, 1004);
    EXPECT_TRUE(deals().isEmpty()) << "adding to a position closes nothing";
    trade("SELL", 1, 1010);
    const qint64 reversal = trade("SELL", 4, 1000);

    const QJsonArray made = deals();
    ASSERT_EQ(made.size(), 2);
    const QJsonObject reversed = made.at(0).toObject(); // newest first
    const QJsonObject first = made.at(1).toObject();
    struct Expected {
        QJsonObject deal;
        double quantity, entry, exit, gross, brokerage;
    };
    for (const Expected& e :
         {Expected{first, 100, 1002, 1010, 800, 60}, Expected{reversed, 200, 1002, 1000, -400, 120}}) {
        EXPECT_EQ(e.deal.value("side").toString(), u"BUY");
        EXPECT_EQ(sharingAmount(e.deal.value("quantity")), e.quantity);
        EXPECT_EQ(sharingAmount(e.deal.value("entry_price")), e.entry);
        EXPECT_EQ(sharingAmount(e.deal.value("exit_price")), e.exit);
        // The P&L is the shown prices' difference on the units closed.
        EXPECT_EQ(sharingAmount(e.deal.value("gross_realized_pnl")), (e.exit - e.entry) * e.quantity);
        EXPECT_EQ(sharingAmount(e.deal.value("gross_realized_pnl")), e.gross);
        EXPECT_EQ(sharingAmount(e.deal.value("brokerage_realized")), e.brokerage);
        // The P&L the deals book shows is the realised one, the brokerage beside it.
        EXPECT_EQ(sharingAmount(e.deal.value("net_realized_pnl")), e.gross);
    }
    EXPECT_EQ(reversed.value("close_order_id").toInteger(), reversal);
    const QJsonObject detail =
        call("GET", QStringLiteral("/api/v1/deals/%1").arg(reversed.value("id").toInteger()), "client").data();
    EXPECT_EQ(detail.value("orders").toArray().size(), 2);

    // The deals' P&L is what the ledger realised.
    const QJsonObject row = reportRow("master", "client");
    EXPECT_EQ(sharingAmount(row.value("realised_pnl")), 800 - 400);

    ASSERT_EQ(call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(reversal), "admin", {{"reason", "Entered twice"}})
                  .status,
              200);
    ASSERT_EQ(deals().size(), 1);
    EXPECT_EQ(deals().first().toObject().value("id"), first.value("id"));
}

// The Net Position's brokerage is the period's, of closed legs as of open ones, for the trader
// and for staff alike, filtered to the trader or not: a lot bought and sold (60) and a lot bought
// again (30) make 90, and the round trip (bought at the ask 1001, sold at the bid 1000) realised
// -100.
TEST_F(SandboxReportFiguresTest, ThePositionsBrokerageCountsClosedLegs) {
    for (const char* side : {"BUY", "SELL", "BUY"})
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
    for (const auto& [user, path] :
         {std::pair{"client", "/api/v1/positions"}, std::pair{"admin", "/api/v1/positions?profile_id=5"},
          std::pair{"admin", "/api/v1/positions"}, std::pair{"master", "/api/v1/positions?profile_id=5"},
          std::pair{"master", "/api/v1/positions"}}) {
        SCOPED_TRACE(std::string(user) + " " + path);
        const QJsonObject read = call("GET", QString::fromLatin1(path), QString::fromLatin1(user)).data();
        EXPECT_EQ(sharingAmount(read.value("total_brokerage")), 90);
        EXPECT_EQ(sharingAmount(read.value("total_realised_pnl")), -100);
        ASSERT_EQ(read.value("records").toArray().size(), 1);
        // The record's own brokerage, read from the reply's one replay of the period, is the one
        // its live message carries.
        const QJsonObject record = read.value("records").toArray().first().toObject();
        EXPECT_EQ(sharingAmount(record.value("brokerage_realized")), 90);
        const sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
        ASSERT_TRUE(engine);
        for (const sandbox::EnginePosition& p : engine->positions(5))
            if (p.isOpen()) {
                EXPECT_EQ(engine->positionRecord(p).value("brokerage_realized"), record.value("brokerage_realized"));
            }
    }
}

// A master's own figures are its tree's: the page figures and the summary of the master's own
// profile sum what its client realised (-5,100) and paid (60), for the master and for staff, as
// the client's own read gives them.
TEST_F(SandboxReportFiguresTest, AMastersOwnFiguresSumItsTree) {
    clientLoses();
    for (const auto& [user, profile] : {std::pair{"master", 3}, std::pair{"admin", 3}, std::pair{"client", 5}}) {
        SCOPED_TRACE(std::string(user) + " " + std::to_string(profile));
        const QJsonObject page =
            call("GET", QStringLiteral("/api/v1/positions?status=OPEN&pageSize=1&profile_id=%1").arg(profile),
                 QString::fromLatin1(user))
                .data();
        EXPECT_EQ(sharingAmount(page.value("total_realised_pnl")), -5'100);
        EXPECT_EQ(sharingAmount(page.value("total_brokerage")), 60);
        const QJsonObject summary = call("GET", QStringLiteral("/api/v1/positions/summary?profile_id=%1").arg(profile),
                                         QString::fromLatin1(user))
                                        .data();
        EXPECT_EQ(summary.value("total_realized_pnl").toString(), QStringLiteral("-5100.00"));
    }
}

// The open-position drill-down of a master (keeping 40 %) over its client's GOLD lot bought at the
// ask 1001: each leg carries the live M2M and the master's percentage, so the house's share the
// drill-down shows (minus M2M x percentage / 100) is +2,040 at the bid 950 and moves to -3,960 at
// the bid 1100.
TEST_F(SandboxReportFiguresTest, TheOpenPositionDrillDownCarriesTheLevelsShareOfTheLiveM2m) {
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    for (const auto& [at, share] : {std::pair{950.0, 2'040.0}, std::pair{1'100.0, -3'960.0}}) {
        SCOPED_TRACE(at);
        bid = at;
        const QJsonArray rows =
            call("GET", "/api/v1/positions/net-summary?profile_id=5", "master").data().value("records").toArray();
        ASSERT_EQ(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        EXPECT_EQ(sharingAmount(row.value("our_pnl")), 0) << "nothing realised yet";
        const QJsonArray legs = row.value("open_positions").toArray();
        ASSERT_EQ(legs.size(), 1);
        const QJsonObject leg = legs.first().toObject();
        EXPECT_EQ(sharingAmount(leg.value("pnl_sharing_pct")), 40);
        EXPECT_EQ(sharingAmount(leg.value("unrealized_pnl")), (at - 1001) * 100);
        EXPECT_EQ(-sharingAmount(leg.value("unrealized_pnl")) * sharingAmount(leg.value("pnl_sharing_pct")) / 100,
                  share);
    }
}

// The drill-down row carries what its user realised on the symbol, from the ledger: the client
// buys 200 GOLD at the ask 1001 and sells 100 at the bid 950, realising (950 - 1001) x 100 =
// -5,100, and 100 stay open, -5,100 at that bid. The master keeping 40 % shares both: the
// house's share of the row is -(-5,100 - 5,100) x 40 / 100 = +4,080 before brokerage, and its
// P&L part (+2,040) is the ledger's own "our_pnl".
TEST_F(SandboxReportFiguresTest, TheDrillDownRowCarriesTheRealisedPnlTheHousesShareIsTakenFrom) {
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 2}})
                  .status,
              200);
    bid = 950;
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const QJsonArray rows =
        call("GET", "/api/v1/positions/net-summary?profile_id=5", "master").data().value("records").toArray();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(sharingAmount(row.value("realized_pnl")), -5'100);
    const QJsonObject leg = row.value("open_positions").toArray().first().toObject();
    EXPECT_EQ(sharingAmount(leg.value("unrealized_pnl")), -5'100);
    const double pct = sharingAmount(leg.value("pnl_sharing_pct"));
    EXPECT_EQ(pct, 40);
    EXPECT_EQ(-sharingAmount(row.value("realized_pnl")) * pct / 100, sharingAmount(row.value("our_pnl")));
    EXPECT_EQ(-(sharingAmount(row.value("realized_pnl")) + sharingAmount(leg.value("unrealized_pnl"))) * pct / 100,
              4'080);

    // The administrator's symbol node sums its users' realised P&L.
    const QJsonArray nodes = call("GET", "/api/v1/positions/net-summary", "admin").data().value("records").toArray();
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(sharingAmount(nodes.first().toObject().value("realized_pnl")), -5'100);
}

// A client of the broker's book sits under another master than the demo's: every book names
// its own parent, read by its own administrator.
TEST_F(SandboxReportFiguresTest, EveryBookNamesTheTradersOwnParent) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    // The orders the account stream tells of, as a live row of the books is made from them.
    QList<QJsonObject> told;
    QObject::connect(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published,
                     [&told](const QString& channel, const QJsonObject& message) {
                         if (channel == u"orders")
                             told.append(message.value("data").toObject());
                     });
    sandbox::EngineOrderRequest order;
    order.profileId = 2000; // cl001, under rm1
    order.symbol = QStringLiteral("GOLD");
    order.side = sandbox::EngineOrderSide::buy;
    order.lots = 1;
    ASSERT_TRUE(engine->place(order).ok());
    const QJsonArray trades =
        call("GET", "/api/v1/orders?status=FILLED&profile_id=2000", "bookadmin1").data().value("records").toArray();
    ASSERT_EQ(trades.size(), 1);
    EXPECT_EQ(trades.first().toObject().value("parent_username").toString(), u"rm1");
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().value("parent_username").toString(), u"rm1") << "the live row reads as the read";
    EXPECT_EQ(told.last().value("username"), trades.first().toObject().value("username"));
    // Named rather than numbered, as the books' user filter may ask.
    EXPECT_EQ(
        call("GET", "/api/v1/orders?status=FILLED&username=cl001", "bookadmin1").data().value("records").toArray(),
        trades);
    const QJsonArray positions =
        call("GET", "/api/v1/positions/net-summary?profile_id=2000", "bookadmin1").data().value("records").toArray();
    ASSERT_FALSE(positions.isEmpty());
    for (const QJsonValue& position : positions)
        EXPECT_EQ(position.toObject().value("parent_username").toString(), u"rm1");
    // Closed, the round trip is a deal of its own parent too.
    order.side = sandbox::EngineOrderSide::sell;
    ASSERT_TRUE(engine->place(order).ok());
    const QJsonArray deals =
        call("GET", "/api/v1/admin/deals?profile_id=2000", "bookadmin1").data().value("records").toArray();
    ASSERT_FALSE(deals.isEmpty());
    for (const QJsonValue& deal : deals)
        EXPECT_EQ(deal.toObject().value("parent_username").toString(), u"rm1");
    // And a binary trade, as the desk writes it for the stream and every binary read.
    qint64 binarySymbol = 0;
    for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
        if (symbol.exchangeId == 4 && binarySymbol == 0)
            binarySymbol = symbol.id;
    sandbox::BinaryDeskTrade binary;
    ASSERT_FALSE(sandbox::BinaryDesk::of(server())->place(
        2000, QStringLiteral("cl001"), QStringLiteral("CLIENT"),
        {{"symbol_id", binarySymbol}, {"timeframe_id", 1}, {"direction", "UP"}, {"amount", 100}}, &binary));
    EXPECT_EQ(sandbox::BinaryDesk::tradeRecord(binary).value("parent_username").toString(), u"rm1");
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    const QJsonArray own = call("GET", "/api/v1/orders?status=FILLED", "client").data().value("records").toArray();
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().toObject().value("parent_username").toString(), u"master");
}

// A roll-over moves a position into a later contract of its own underlying and keeps its lots:
// a mapping into another commodity is refused, and 2 lots of GOLD roll into 2 lots of GOLDNEXT
// when the symbol master has made that contract's lot 10 (20 units, not GOLD's 200).
TEST_F(SandboxReportFiguresTest, ARollOverKeepsTheLotsAndTheUnderlying) {
    sandbox::addCatalogueNextContracts();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
        if (symbol == u"GOLD" || symbol == u"GOLDNEXT")
            return sandbox::EngineQuote{1000, 1001};
        return std::nullopt;
    });
    const auto mapping = [&](const char* to) {
        return call(
            "PUT", "/api/v1/admin/symbol/rollover-mappings/bulk", "admin",
            {{"items", QJsonArray{QJsonObject{{"from_symbol", "GOLD"}, {"to_symbol", to}, {"is_active", true}}}}});
    };
    const SharingAnswer refused = mapping("SILVER");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message(),
              QStringLiteral("GOLD rolls over into a later contract of GOLD only: SILVER is not one."));
    ASSERT_EQ(mapping("GOLDNEXT").status, 200);
    sandbox::symbolSettingsDesk(server())->edits[2201].insert(QStringLiteral("lot_size"), 10);

    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 2}})
                  .status,
              200);
    const QJsonArray open = call("GET", "/api/v1/positions", "client").data().value("records").toArray();
    ASSERT_EQ(open.size(), 1);
    const QJsonObject gold = open.first().toObject();
    EXPECT_EQ(gold.value("rollover_symbol").toString(), u"GOLDNEXT") << "the dialog names the target";
    const SharingAnswer rolled =
        call("POST", "/api/v1/positions/rollover", "client", {{"position_ids", QJsonArray{gold.value("id")}}});
    ASSERT_EQ(rolled.status, 200) << rolled.message().toStdString();
    EXPECT_EQ(rolled.data().value("summary").toObject().value("rolled").toInt(), 1);
    QHash<QString, double> lots;
    for (const sandbox::EnginePosition& p : engine->positions(5))
        lots[p.symbol] += p.netLots;
    EXPECT_EQ(lots.value("GOLD"), 0);
    EXPECT_EQ(lots.value("GOLDNEXT"), 2) << "the position keeps its 2 lots";
    EXPECT_EQ(engine->position(5, 2201)->netQuantity, 20);
}

// A roll-over whose opening order the next contract would refuse is refused whole, before the
// position is closed: the position, the fills and the wallet are as they were and the reply gives
// the refusal's words. Once the refusal is lifted, the same roll-over closes and opens.
TEST_F(SandboxReportFiguresTest, ARollOverTheNextContractRefusesLeavesThePositionAsItWas) {
    sandbox::addCatalogueNextContracts();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
        if (symbol == u"GOLD" || symbol == u"GOLDNEXT")
            return sandbox::EngineQuote{1000, 1001};
        return std::nullopt;
    });
    ASSERT_EQ(call("PUT", "/api/v1/admin/symbol/rollover-mappings/bulk", "admin",
                   {{"items",
                     QJsonArray{QJsonObject{{"from_symbol", "GOLD"}, {"to_symbol", "GOLDNEXT"}, {"is_active", true}}}}})
                  .status,
              200);
    const qint64 next = sandbox::catalogueSymbolByName(QStringLiteral("GOLDNEXT"))->id;
    sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(server());
    const auto marketStatus = [this](bool open) {
        return call("POST",
                    QStringLiteral("/api/v1/test/market-status?exchange=MCX&open=%1").arg(open ? u"true" : u"false"),
                    "superadmin")
            .status;
    };
    struct Case {
        const char* name;
        double lots;
        std::function<void()> refuse;
        std::function<void()> lift;
        QString reason;
    };
    const QList<Case> cases{
        {"banned", 2, [&] { desk->edits[next].insert(QStringLiteral("is_banned"), true); },
         [&] { desk->edits[next].remove(QStringLiteral("is_banned")); },
         QStringLiteral("GOLDNEXT is banned by the administrator.")},
        {"allow trade No", 2, [&] { desk->edits[next].insert(QStringLiteral("allow_trade"), false); },
         [&] { desk->edits[next].remove(QStringLiteral("allow_trade")); },
         QStringLiteral("Trading in GOLDNEXT is not allowed: only an order that reduces a position is taken.")},
        {"above the maximum lots", 60, [] {}, [] {}, QStringLiteral("Lots 60 are above the limit of 50 for GOLDNEXT.")},
        {"market closed", 2, [&] { ASSERT_EQ(marketStatus(false), 200); }, [&] { ASSERT_EQ(marketStatus(true), 200); },
         QStringLiteral("MCX is closed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is booked as a fill of its own, so that a size no order may open is held too.
        sandbox::EngineOrder fill;
        fill.profileId = 5;
        fill.symbolId = 1;
        fill.symbol = QStringLiteral("GOLD");
        fill.side = sandbox::EngineOrderSide::buy;
        fill.quantity = qint64(c.lots * engine->lotSizeOf(1));
        fill.executionPrice = 1001;
        fill.filledAt = engine->currentTime();
        ASSERT_TRUE(engine->book(fill, false).ok());
        const sandbox::EnginePosition before = *engine->position(5, 1);
        const sandbox::EngineWallet wallet = engine->wallet(5);
        const qsizetype filled = engine->orders(5).size();
        c.refuse();

        const SharingAnswer refused =
            call("POST", "/api/v1/positions/rollover", "client", {{"position_ids", QJsonArray{before.id}}});
        ASSERT_EQ(refused.status, 200) << refused.message().toStdString();
        EXPECT_EQ(refused.data().value("summary").toObject().value("failed").toInt(), 1);
        const QJsonObject item = refused.data().value("results").toArray().first().toObject();
        EXPECT_EQ(item.value("status").toString(), u"FAILED");
        EXPECT_EQ(item.value("error").toString(), c.reason);
        EXPECT_EQ(engine->position(5, 1)->netQuantity, before.netQuantity) << "the position is still open";
        EXPECT_FALSE(engine->position(5, next).has_value() && engine->position(5, next)->netQuantity != 0);
        EXPECT_EQ(engine->orders(5).size(), filled) << "no order was placed";
        EXPECT_EQ(engine->wallet(5).realisedPnl, wallet.realisedPnl);
        EXPECT_EQ(engine->wallet(5).brokerage, wallet.brokerage);
        EXPECT_EQ(engine->wallet(5).usedMargin, wallet.usedMargin);

        c.lift();
        if (c.lots > 50) {
            // A size above the ticket's limit is not rolled at all; it is closed by hand instead.
            fill.side = sandbox::EngineOrderSide::sell;
            ASSERT_TRUE(engine->book(fill, false).ok());
            continue;
        }
        const SharingAnswer rolled =
            call("POST", "/api/v1/positions/rollover", "client", {{"position_ids", QJsonArray{before.id}}});
        ASSERT_EQ(rolled.data().value("summary").toObject().value("rolled").toInt(), 1)
            << QJsonDocument(rolled.data()).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(engine->position(5, 1)->netQuantity, 0);
        EXPECT_EQ(engine->position(5, next)->netLots, c.lots);
        // Flat again for the next case.
        fill.symbolId = next;
        fill.symbol = QStringLiteral("GOLDNEXT");
        fill.side = sandbox::EngineOrderSide::sell;
        fill.quantity = engine->position(5, next)->netQuantity;
        ASSERT_TRUE(engine->book(fill, false).ok());
    }

    // The lots the close frees count: 2 lots roll on an exchange that holds no more than 2.
    ASSERT_EQ(
        call("PATCH", "/api/v1/users/5/sections/exchange_position_limits", "master",
             {{"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2}, {"max_lots", 2}}}}}}})
            .status,
        200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 2}})
                  .status,
              200);
    const SharingAnswer withinLimit = call("POST", "/api/v1/positions/rollover", "client",
                                           {{"position_ids", QJsonArray{engine->position(5, 1)->id}}});
    EXPECT_EQ(withinLimit.data().value("summary").toObject().value("rolled").toInt(), 1)
        << QJsonDocument(withinLimit.data()).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(engine->position(5, next)->netLots, 2);
}

// The free margin is known only once the close has booked: an opening order it refuses then is
// told as such, the position closed and the next contract not opened.
TEST_F(SandboxReportFiguresTest, ARollOverTheMarginRefusesAfterTheCloseSaysThePositionWasClosed) {
    sandbox::addCatalogueNextContracts();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
        if (symbol == u"GOLD" || symbol == u"GOLDNEXT")
            return sandbox::EngineQuote{1000, 1001};
        return std::nullopt;
    });
    ASSERT_EQ(call("PUT", "/api/v1/admin/symbol/rollover-mappings/bulk", "admin",
                   {{"items",
                     QJsonArray{QJsonObject{{"from_symbol", "GOLD"}, {"to_symbol", "GOLDNEXT"}, {"is_active", true}}}}})
                  .status,
              200);
    const qint64 next = sandbox::catalogueSymbolByName(QStringLiteral("GOLDNEXT"))->id;
    const QJsonObject margins{
        {"exchanges", QJsonArray{QJsonObject{
                          {"exchange_id", 2},
                          {"margin_type", "AMOUNT"},
                          {"margin_amt", 5000},
                          {"symbols", QJsonArray{QJsonObject{{"symbol_id", next}, {"margin_amt", 1'000'000'000}}}}}}}};
    const SharingAnswer saved =
        call("PATCH", "/api/v1/users/5/sections/trade_settings", "master", {{"payload", margins}});
    ASSERT_EQ(saved.status, 200) << saved.message().toStdString();
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 2}})
                  .status,
              200);
    const SharingAnswer answer = call("POST", "/api/v1/positions/rollover", "client",
                                      {{"position_ids", QJsonArray{engine->position(5, 1)->id}}});
    const QJsonObject item = answer.data().value("results").toArray().first().toObject();
    EXPECT_EQ(item.value("status").toString(), u"FAILED");
    EXPECT_EQ(item.value("error").toString(),
              QStringLiteral("GOLD was closed but GOLDNEXT was not opened: Insufficient margin"));
    EXPECT_EQ(engine->position(5, 1)->netQuantity, 0);
    EXPECT_FALSE(engine->position(5, next).has_value() && engine->position(5, next)->netQuantity != 0);
}

// The master's Deals hold only what the book's trades made: every row a real user's, with its
// execution time, and their P&L sums to what the book realised (no row of a trade never made).
TEST_F(SandboxReportFiguresTest, TheDealsListHoldsOnlyDealsItsTradesMade) {
    clientLoses();
    const sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    DecimalAmount realised;
    for (const sandbox::EnginePosition& p : engine->positions())
        realised =
            realised.plus(DecimalAmount::fromReal(p.realisedPnl).value_or(DecimalAmount())).value_or(DecimalAmount());
    ASSERT_EQ(sandbox::moneyText(realised), u"-5100.00");
    for (const char* viewer : {"master", "admin"}) {
        SCOPED_TRACE(viewer);
        const QJsonArray deals =
            call("GET", "/api/v1/admin/deals?pageNumber=1&pageSize=500", QString::fromLatin1(viewer))
                .data()
                .value("records")
                .toArray();
        ASSERT_FALSE(deals.isEmpty());
        DecimalAmount summed;
        for (const QJsonValue& value : deals) {
            const QJsonObject deal = value.toObject();
            EXPECT_TRUE(sandbox::SandboxAccounts::byUserName(deal.value("username").toString()).has_value())
                << QJsonDocument(deal).toJson(QJsonDocument::Compact).toStdString();
            EXPECT_FALSE(deal.value("close_executed_at").toString().isEmpty());
            summed = summed.plus(DecimalAmount::fromJson(deal.value("net_realized_pnl")).value_or(DecimalAmount()))
                         .value_or(DecimalAmount());
        }
        EXPECT_EQ(sandbox::moneyText(summed), sandbox::moneyText(realised));
    }
}

// The deals filtered by a user name are those of the directory's user of that name, whether or not
// it signs in: a client seeded below rm1 without a password, read by its administrator.
TEST_F(SandboxReportFiguresTest, TheDealsOfAUserNamedAreItsOwnForEveryDirectoryUser) {
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_TRUE(directory);
    sandbox::DirectoryUser seeded;
    seeded.userName = QStringLiteral("dealsonly01");
    seeded.role = QStringLiteral("CLIENT");
    seeded.parentId = 110; // rm1, under bookadmin1
    seeded.credit = 500000;
    seeded.equity = seeded.credit;
    const int id = directory->add(seeded);
    ASSERT_FALSE(sandbox::SandboxAccounts::byId(id));
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    for (const sandbox::EngineOrderSide side : {sandbox::EngineOrderSide::buy, sandbox::EngineOrderSide::sell}) {
        sandbox::EngineOrderRequest order;
        order.profileId = id;
        order.symbol = QStringLiteral("GOLD");
        order.side = side;
        order.lots = 1;
        const sandbox::EngineResult placed = engine->place(order);
        ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
    }
    const QJsonArray byId = call("GET", QStringLiteral("/api/v1/admin/deals?profile_id=%1").arg(id), "bookadmin1")
                                .data()
                                .value("records")
                                .toArray();
    ASSERT_FALSE(byId.isEmpty());
    for (const char* name : {"dealsonly01", "DealsOnly01"}) {
        SCOPED_TRACE(name);
        const SharingAnswer named =
            call("GET", QStringLiteral("/api/v1/admin/deals?username=") + QLatin1String(name), "bookadmin1");
        EXPECT_EQ(named.status, 200);
        EXPECT_EQ(named.data().value("records").toArray(), byId);
    }
    // Outside the caller's tree the name is refused as the number is.
    EXPECT_EQ(call("GET", QStringLiteral("/api/v1/admin/deals?username=dealsonly01"), "admin").status, 403);
}

// A user of the directory who has no sign-in of its own (as most of a broker's clients) is named by
// its user name in every record of its books, not by its number.
TEST_F(SandboxReportFiguresTest, TheBooksOfADirectoryUserNameItByItsUserName) {
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_TRUE(directory);
    sandbox::DirectoryUser seeded;
    seeded.userName = QStringLiteral("booksonly01");
    seeded.role = QStringLiteral("CLIENT");
    seeded.parentId = 110; // rm1, under bookadmin1
    seeded.credit = 500000;
    seeded.equity = seeded.credit;
    const int id = directory->add(seeded);
    ASSERT_FALSE(sandbox::SandboxAccounts::byId(id));
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    // A round trip (a deal) and one lot left open (a position and its orders).
    for (const sandbox::EngineOrderSide side :
         {sandbox::EngineOrderSide::buy, sandbox::EngineOrderSide::sell, sandbox::EngineOrderSide::buy}) {
        sandbox::EngineOrderRequest order;
        order.profileId = id;
        order.symbol = QStringLiteral("GOLD");
        order.side = side;
        order.lots = 1;
        const sandbox::EngineResult placed = engine->place(order);
        ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
    }
    const struct {
        const char* route;
        const char* list;
    } rows[] = {
        {"/api/v1/orders?profile_id=%1", "records"},
        {"/api/v1/positions?profile_id=%1", "records"},
        {"/api/v1/admin/deals?profile_id=%1", "records"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        const SharingAnswer answer = call("GET", QString::fromLatin1(row.route).arg(id), "bookadmin1");
        ASSERT_EQ(answer.status, 200);
        const QJsonValue data = answer.body.value("data");
        const QJsonArray records = data.isArray() ? data.toArray() : data.toObject().value(row.list).toArray();
        ASSERT_FALSE(records.isEmpty());
        for (const QJsonValue& record : records)
            EXPECT_EQ(record.toObject().value("username").toString(), QStringLiteral("booksonly01"));
    }
}

// A roll-over at the stream's own prices: the next contract is quoted at its underlying's price,
// so that 4 lots of GOLD at a bid of 69,816 close for what they were worth (the realised P&L is
// the M2M they showed) and open as 4 lots of GOLDNEXT worth the same, to a tick a unit.
TEST_F(SandboxReportFiguresTest, ARollOverCarriesThePositionsValueIntoTheNextContract) {
    sandbox::addCatalogueNextContracts();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource({});
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    stream->setTicking(false);
    stream->hold(QStringLiteral("GOLD"), 69'816);
    ASSERT_EQ(call("PUT", "/api/v1/admin/symbol/rollover-mappings/bulk", "admin",
                   {{"items",
                     QJsonArray{QJsonObject{{"from_symbol", "GOLD"}, {"to_symbol", "GOLDNEXT"}, {"is_active", true}}}}})
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 4}})
                  .status,
              200);
    const sandbox::EnginePosition before = *engine->position(5, 1);
    const double bid = stream->priceOf(QStringLiteral("GOLD"));
    const double value = bid * double(before.netQuantity);
    const double shownM2m = (bid - before.averagePrice) * double(before.netQuantity);
    // A tick of the market moves every unit of the position.
    const double tick = 0.05 * double(before.netQuantity);
    stream->step(); // a round between: the next contract still quotes its underlying
    EXPECT_DOUBLE_EQ(stream->priceOf(QStringLiteral("GOLDNEXT")), stream->priceOf(QStringLiteral("GOLD")));

    const SharingAnswer rolled =
        call("POST", "/api/v1/positions/rollover", "client", {{"position_ids", QJsonArray{double(before.id)}}});
    ASSERT_EQ(rolled.status, 200) << rolled.message().toStdString();
    EXPECT_EQ(rolled.data().value("summary").toObject().value("rolled").toInt(), 1);
    const sandbox::EnginePosition closed = *engine->position(5, 1);
    EXPECT_EQ(closed.netQuantity, 0);
    EXPECT_NEAR(closed.realisedPnl - before.realisedPnl, shownM2m, tick) << "the close realised what was shown";
    const std::optional<sandbox::EnginePosition> next = engine->position(5, 2201);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->netQuantity, before.netQuantity);
    EXPECT_NEAR(stream->priceOf(QStringLiteral("GOLDNEXT")) * double(next->netQuantity), value, tick)
        << "the new position is worth what the old one was";
}

// Weekly P&L counts each week by what it left its users after brokerage: a week's side, its
// amount and the total are net, and the weeks counted are the weeks on either side.
TEST_F(SandboxReportFiguresTest, AWeeksResultInWeeklyPnlIsAfterItsBrokerage) {
    qint64 closed = 0;
    for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(server()))
        if (p.status == u"CLOSED" && p.id > closed)
            closed = p.id;
    // The settled week: 100 GOLD bought at 1000 and sold at 1005, 60 of brokerage (440 net).
    ASSERT_EQ(sandbox::ledgerSeedSettledPeriod(server(), closed, {5}).size(), 1);
    clientLoses(); // the open week: -5,100 and 60 of brokerage
    const SharingAnswer weekly =
        call("GET", "/api/v1/reports/performance/weekly-summary?group_by=client&weeks=2", "admin");
    ASSERT_EQ(weekly.status, 200) << weekly.message().toStdString();
    QJsonObject row;
    for (const QJsonValue& r : weekly.data().value("records").toArray())
        if (r.toObject().value("username").toString() == u"client")
            row = r.toObject();
    ASSERT_FALSE(row.isEmpty()) << QJsonDocument(weekly.body).toJson().toStdString();
    EXPECT_EQ(row.value("weeks_in_profit").toObject().value("count").toInt(), 1);
    EXPECT_EQ(sharingAmount(row.value("weeks_in_profit").toObject().value("amount")), 440);
    EXPECT_EQ(row.value("weeks_in_loss").toObject().value("count").toInt(), 1);
    EXPECT_EQ(sharingAmount(row.value("weeks_in_loss").toObject().value("amount")), -5160);
    EXPECT_EQ(sharingAmount(row.value("total_pnl")), -4720);
    EXPECT_EQ(row.value("weeks_with_us").toInt(), 2);
}

// Three lots bought at 1001, 1004 and 1005 average 1003.3333…: the live message and the read give
// the one figure, so the M2M priced from either is the same to the paisa.
TEST_F(SandboxReportFiguresTest, ALiveAverageIsTheReadsAverage) {
    for (const double ask : {1001.0, 1004.0, 1005.0}) {
        bid = ask - 1;
        ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                       {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                      .status,
                  200);
    }
    const sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QList<sandbox::EnginePosition> held = engine->positions(5);
    ASSERT_EQ(held.size(), 1);
    const QJsonObject live = engine->positionRecord(held.first());
    const QJsonArray read = call("GET", "/api/v1/positions", "client").data().value("records").toArray();
    ASSERT_EQ(read.size(), 1);
    const double average = sharingAmount(read.first().toObject().value("net_avg_price"));
    EXPECT_NEAR(average, 3'010.0 / 3, 1e-9);
    EXPECT_EQ(sharingAmount(live.value("entry_price")), average);
    EXPECT_EQ(sharingAmount(live.value("net_avg_price")), average);
}

// The report's summary route is the report's own summary, from the same ledger, with only the rows
// whose figures move with the market: with a position open and after it is closed.
TEST_F(SandboxReportFiguresTest, TheReportsSummaryIsTheReportsTotalsWithOnlyItsRowsThatHoldPositions) {
    ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                   {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
    bid = 950;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        if (!open) {
            ASSERT_EQ(call("POST", "/api/v1/orders", "client",
                           {{"symbol", "GOLD"}, {"side", "SELL"}, {"order_type", "MARKET"}, {"lots", 1}})
                          .status,
                      200);
        }
        for (const char* user : {"superadmin", "admin", "master"}) {
            SCOPED_TRACE(user);
            const QJsonObject report = call("GET", "/api/v1/reports/children/pnl", user).data();
            const QJsonObject summary = call("GET", "/api/v1/reports/children/pnl/summary", user).data();
            EXPECT_EQ(summary.value("summary"), report.value("summary"));
            EXPECT_EQ(summary.value("totalRecordCount"), report.value("totalRecordCount"));
            QJsonArray moving;
            for (const QJsonValue& row : report.value("records").toArray())
                if (!row.toObject().value("open_positions").toArray().isEmpty())
                    moving.append(row);
            EXPECT_EQ(summary.value("records").toArray(), moving);
            EXPECT_EQ(moving.isEmpty(), !open);
        }
        // Lost 5,100 and paid 30 (open) or 60 (closed): the figures are the ledger's either way.
        EXPECT_EQ(sharingAmount(call("GET", "/api/v1/reports/children/pnl/summary", "master")
                                    .data()
                                    .value("summary")
                                    .toObject()
                                    .value("net_pnl")),
                  open ? -5'130 : -5'160);
    }
    EXPECT_EQ(call("GET", "/api/v1/reports/children/pnl/summary", "client").status, 403);
}

// The total of a broker's clients list (the first book broker's) is the exact sum of its clients' fees: fees of 0.10
// and 0.20 (10 % of brokerage of 1 and 2) total 0.3 on the wire, not the binary 0.30000000000000004.
TEST_F(SandboxReportFiguresTest, ABrokersClientsTotalIsTheExactSumOfTheirFees) {
    const QJsonArray clients =
        call("GET", "/api/v1/brokers/102/clients?pageSize=50", "superadmin").data().value("records").toArray();
    ASSERT_GE(clients.size(), 2);
    QList<sandbox::EngineOrder> fills;
    for (int i = 0; i < 2; ++i) {
        sandbox::EngineOrder fill;
        fill.profileId = clients.at(i).toObject().value("client_profile_id").toInt();
        fill.symbol = QStringLiteral("RELIANCE");
        fill.side = sandbox::EngineOrderSide::buy;
        fill.quantity = 1;
        fill.executionPrice = 10'000 * (i + 1);
        fill.filledAt = sandbox::TradingEngine::of(server())->currentTime().addSecs(-60);
        fills.append(fill);
    }
    ASSERT_EQ(sandbox::TradingEngine::of(server())->seedFilled(fills), 2);

    const QJsonObject listed = call("GET", "/api/v1/brokers/102/clients?pageSize=50", "superadmin").data();
    QStringList fees;
    for (const QJsonValue& client : listed.value("records").toArray())
        if (const double fee = client.toObject().value("introducer_fee").toDouble(); fee != 0)
            fees.append(QString::number(fee, 'g', QLocale::FloatingPointShortest));
    EXPECT_EQ(fees, (QStringList{"0.05", "0.1"}));
    EXPECT_EQ(QString::number(listed.value("introducer_fee_total").toDouble(), 'g', QLocale::FloatingPointShortest),
              QStringLiteral("0.15"));
}

// What a broker's client brought it in a settled week is what the week's run found: a client of
// the first book broker buys 100 RELIANCE at 2,000 and sells them at 2,100 (turnovers of 2,00,000
// and 2,10,000), and its broker fees pay that broker 50 a crore, so the week's fee is 1.00 + 1.05
// = 2.05, on lines charged by turnover, whatever is done to the fees, the client's brokerage, the
// broker or the trades after the run.
class SandboxSettledBrokerFeeTest;
struct SettledBrokerFeeEdit {
    const char* name;
    std::function<int(SandboxSettledBrokerFeeTest&, int clientId, qint64 sold)> apply;
};

class SandboxSettledBrokerFeeTest : public SandboxReportFiguresTest,
                                    public ::testing::WithParamInterface<SettledBrokerFeeEdit> {
public:
    using SandboxReportFiguresTest::call;
    int moveUnder(int clientId, int parentId) {
        return sandbox::userDirectory(server())->moveUnder(clientId, parentId) ? 200 : 0;
    }
};

TEST_P(SandboxSettledBrokerFeeTest, ASettledWeeksBrokerFeesReadTheSameAfterAnEditSinceItsRun) {
    const QJsonArray clients =
        call("GET", "/api/v1/brokers/102/clients?pageSize=50", "superadmin").data().value("records").toArray();
    ASSERT_FALSE(clients.isEmpty());
    const int clientId = clients.first().toObject().value("client_profile_id").toInt();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    QList<sandbox::EngineOrder> fills;
    for (const bool buy : {true, false}) {
        sandbox::EngineOrder fill;
        fill.profileId = clientId;
        fill.symbol = QStringLiteral("RELIANCE");
        fill.side = buy ? sandbox::EngineOrderSide::buy : sandbox::EngineOrderSide::sell;
        fill.quantity = 100;
        fill.executionPrice = buy ? 2'000 : 2'100;
        fill.brokerage = 20;
        fill.filledAt = engine->currentTime().addSecs(buy ? -120 : -60);
        fills.append(fill);
    }
    ASSERT_EQ(engine->seedFilled(fills), 2);
    qint64 sold = 0;
    for (const sandbox::EngineOrder& order : engine->orders(clientId))
        if (order.side == sandbox::EngineOrderSide::sell)
            sold = order.id;
    const qint64 settled = settleOpenPeriod(QStringLiteral("NSE"), 1);
    ASSERT_GT(settled, 0);
    const QString feesPath =
        QStringLiteral("/api/v1/reports/broker-fees?broker_profile_id=102&client_profile_id=%1&settlement_period_id=%2")
            .arg(clientId)
            .arg(settled);
    const QString clientsPath =
        QStringLiteral("/api/v1/brokers/102/clients?pageSize=50&settlement_period_id=%1").arg(settled);
    // The client's fee in the broker's list, and the list's total, as `reader` reads them: the super
    // administrator, the broker itself and the administrator whose tree held the client in the week.
    const auto listed = [&](const QString& reader) {
        const QJsonObject list = call("GET", clientsPath, reader).data();
        double fee = -1;
        for (const QJsonValue& client : list.value("records").toArray())
            if (client.toObject().value("client_profile_id").toInt() == clientId)
                fee = client.toObject().value("introducer_fee").toDouble();
        return QPair<double, double>(fee, list.value("introducer_fee_total").toDouble());
    };
    const QJsonObject fees = call("GET", feesPath, "superadmin").data();
    const QString readers[] = {QStringLiteral("superadmin"), QStringLiteral("bkbroker1"), QStringLiteral("bookadmin1")};
    for (const QString& reader : readers)
        ASSERT_EQ(listed(reader), (QPair<double, double>(2.05, 2.05))) << reader.toStdString();
    ASSERT_TRUE(QJsonDocument(fees).toJson(QJsonDocument::Compact).contains(R"("introducer_fee":2.05)"))
        << QJsonDocument(fees).toJson().toStdString();
    ASSERT_TRUE(QJsonDocument(fees).toJson(QJsonDocument::Compact).contains(R"("brokerage_type":"TURNOVER_WISE")"))
        << QJsonDocument(fees).toJson().toStdString();

    ASSERT_EQ(GetParam().apply(*this, clientId, sold), 200);
    // Each reader that lists the client opens its breakdown of the week with the week's figures.
    for (const QString& reader : readers) {
        EXPECT_EQ(listed(reader), (QPair<double, double>(2.05, 2.05))) << reader.toStdString();
        const SharingAnswer opened = call("GET", feesPath, reader);
        EXPECT_EQ(opened.status, 200) << reader.toStdString() << " " << opened.message().toStdString();
        EXPECT_EQ(opened.data(), fees) << reader.toStdString();
    }
    // The other book broker did not hold the client in the week: the row is not its to open.
    EXPECT_EQ(call("GET", feesPath, "bkbroker2").status, 403);
    // The other book broker's list of the week does not list the client.
    for (const QJsonValue& client :
         call("GET", QStringLiteral("/api/v1/brokers/103/clients?pageSize=50&settlement_period_id=%1").arg(settled),
              "superadmin")
             .data()
             .value("records")
             .toArray())
        EXPECT_NE(client.toObject().value("client_profile_id").toInt(), clientId);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SandboxSettledBrokerFeeTest,
    ::testing::Values(
        SettledBrokerFeeEdit{
            "fee rate",
            [](SandboxSettledBrokerFeeTest& t, int clientId, qint64) {
                return t
                    .call("PATCH", QStringLiteral("/api/v1/users/%1/sections/client_broker_fees").arg(clientId),
                          "superadmin",
                          {{"payload", QJsonObject{{"broker_user_id", 102},
                                                   {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                                        {"broker_per_cr", 500},
                                                                                        {"broker_per_lot", 2}}}}}}})
                    .status;
            }},
        // The client's brokerage saved again, per lot on NSE: the week's fills were charged by
        // turnover, and its lines say so.
        SettledBrokerFeeEdit{
            "brokerage",
            [](SandboxSettledBrokerFeeTest& t, int clientId, qint64) {
                return t
                    .call("PATCH", QStringLiteral("/api/v1/users/%1/sections/brokerage_settings").arg(clientId),
                          "superadmin",
                          {{"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                                        {"brokerage_type", "LOT"},
                                                                                        {"brokerage_per_lot", 5}}}}}}})
                    .status;
            }},
        SettledBrokerFeeEdit{"another broker",
                             [](SandboxSettledBrokerFeeTest& t, int clientId, qint64) {
                                 return t
                                     .call("PATCH",
                                           QStringLiteral("/api/v1/users/%1/sections/client_broker_fees").arg(clientId),
                                           "superadmin", {{"payload", QJsonObject{{"broker_user_id", 103}}}})
                                     .status;
                             }},
        // The client moved under rm2, of the other administrator, out of the broker's tree.
        SettledBrokerFeeEdit{
            "parent", [](SandboxSettledBrokerFeeTest& t, int clientId, qint64) { return t.moveUnder(clientId, 111); }},
        SettledBrokerFeeEdit{"deleted",
                             [](SandboxSettledBrokerFeeTest& t, int, qint64 sold) {
                                 return t
                                     .call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(sold), "superadmin",
                                           {{"reason", "Booked in error"}})
                                     .status;
                             }}),
    [](const ::testing::TestParamInfo<SettledBrokerFeeEdit>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.remove(u' ');
        return name.toStdString();
    });

} // namespace
} // namespace brakenvale::test
