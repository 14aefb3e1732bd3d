// How a result is shared up the tree, recomputed by hand from the trades book: each level keeps
// its saved share of what reached it and passes the rest up, and every report (P&L report,
// statement, drill-down) says the same.
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

struct SharingAnswer {
    int status = 0;
    QJsonObject body;
    QJsonObject data() const { return body.value("data").toObject(); }
};

QCoro::Task<SharingAnswer> sharingSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body,
                                       QString user) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return SharingAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            QJsonDocument::fromJson(reply->readAll()).object()};
}

double sharingAmount(const QJsonValue& value) {
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// The demo tree: superadmin > admin > master > client. GOLD (MCX) costs the client 30 a lot of
// brokerage; a lot is 100.
class SandboxSharingTest : public SandboxFixture {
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
        return runTask(sharingSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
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

TEST_F(SandboxSharingTest, ASavedSharingIsTheShareOfTheNextReportAndStatement) {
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

// A client under a master keeping 40 % (brokerage 0 %) under an administrator keeping 10 % (50 %)
// loses 5,100 and pays 60: the master keeps 2,040 and passes 3,060 and the 60; the administrator
// keeps 306 and 30 and passes 2,754 and 30; the super administrator keeps those. 5,100 and 60
// shared once.
TEST_F(SandboxSharingTest, EachLevelPassesUpWhatItReceivedLessWhatItKept) {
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
TEST_F(SandboxSharingTest, TheSuperAdministratorsReportListsItsAdministrators) {
    clientLoses();
    const QJsonObject admin = reportRow("superadmin", "admin");
    ASSERT_FALSE(admin.isEmpty());
    EXPECT_EQ(admin.value("child_role").toString(), u"ADMIN");
    EXPECT_EQ(sharingAmount(admin.value("realised_pnl")), -5'100);
    EXPECT_EQ(sharingAmount(admin.value("brk")), 60);
    EXPECT_EQ(sharingAmount(admin.value("our_pnl")), 3'060);
    EXPECT_EQ(sharingAmount(admin.value("our_brk")), 60);
    const QJsonObject summary =
        call("GET", "/api/v1/reports/children/pnl", "superadmin").data().value("summary").toObject();
    EXPECT_EQ(sharingAmount(summary.value("net_pnl")), -5'160);
}

} // namespace
} // namespace brakenvale::test
