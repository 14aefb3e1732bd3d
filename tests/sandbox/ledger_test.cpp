// Every figure of a trade recomputed by hand from the trades book: the wallet starts at the
// user's credit and moves with fills, their brokerage and credits; holidays and lot sizes as the
// back office set them.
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

struct LedgerAnswer {
    int status = 0;
    QJsonObject body;
    QJsonObject data() const { return body.value("data").toObject(); }
};

QCoro::Task<LedgerAnswer> ledgerSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body,
                                     QString user) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (const auto account = sandbox::SandboxAccounts::byUserName(user))
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return LedgerAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                           QJsonDocument::fromJson(reply->readAll()).object()};
}

double amount(const QJsonValue& value) {
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

class SandboxLedgerTest : public SandboxFixture {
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
    LedgerAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(ledgerSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(LedgerAnswer{});
    }
    LedgerAnswer trade(const char* side, int lots = 1) {
        return call("POST", "/api/v1/orders", "client",
                    {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", lots}});
    }
    QJsonObject wallet() { return call("GET", "/api/v1/wallet/margin-summary", "client").data(); }

    double bid = 1000;
    QNetworkAccessManager nam;
};

TEST_F(SandboxLedgerTest, TheWalletIsTheUsersCreditMovedByFillsBrokerageAndCredits) {
    // The client's credit: 50 lakh from its master, 5,000 withdrawn.
    EXPECT_EQ(amount(wallet().value("credit_balance")), 4'995'000);

    ASSERT_EQ(trade("BUY").status, 200); // 100 GOLD at the ask 1001
    bid = 1050;
    ASSERT_EQ(trade("SELL").status, 200); // 100 GOLD at the bid 1050

    // The trades book, by hand: GOLD (MCX) is charged 30 a lot by the client's brokerage settings.
    const QJsonArray rows =
        call("GET", "/api/v1/orders?status=FILLED&pageSize=100", "client").data().value("records").toArray();
    ASSERT_EQ(rows.size(), 2);
    double bought = 0;
    double sold = 0;
    double brokerage = 0;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const double worth = amount(row.value("execution_price")) * amount(row.value("quantity"));
        (row.value("side").toString() == u"BUY" ? bought : sold) += worth;
        EXPECT_EQ(amount(row.value("brokerage_total")), 30);
        brokerage += amount(row.value("brokerage_total"));
    }
    const double realised = sold - bought; // 4,900
    EXPECT_EQ(realised, 4'900);
    const QJsonObject after = wallet();
    EXPECT_EQ(amount(after.value("credit_balance")), 4'995'000);
    const QJsonObject balance = call("GET", "/api/v1/wallet/balance", "client").data();
    EXPECT_DOUBLE_EQ(amount(balance.value("equity")), 4'995'000 + realised - brokerage);

    // A credit from the master moves the same wallet.
    ASSERT_EQ(call("POST", "/api/v1/wallet/transfer-credit", "master",
                   {{"to_profile_id", 5}, {"amount", "1000"}, {"idempotency_key", "ledger-1"}})
                  .status,
              200);
    EXPECT_EQ(amount(wallet().value("credit_balance")), 4'996'000);
}

TEST_F(SandboxLedgerTest, BrokerageFollowsTheUsersSettings) {
    // Per crore of turnover: 2,000 on 100 GOLD at 1001 is 20.02.
    const QJsonObject settings{
        {"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                     {"brokerage_type", "TURNOVER"},
                                                                     {"brokerage_per_cr", 2000}}}}}}};
    ASSERT_EQ(call("PATCH", "/api/v1/users/5/sections/brokerage_settings", "master", settings).status, 200);
    const LedgerAnswer bought = trade("BUY");
    ASSERT_EQ(bought.status, 200);
    EXPECT_EQ(amount(bought.data().value("brokerage_total")), 20.02);
}

TEST_F(SandboxLedgerTest, NoOrderTradesOnAHolidayAndLotsAreTheSymbolSettingsLotSize) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const LedgerAnswer holiday = call("POST", "/api/v1/admin/exchanges/2/holidays", "admin",
                                      {{"name", "Diwali"},
                                       {"start_at_utc", now.addSecs(-3600).toString(Qt::ISODateWithMs)},
                                       {"end_at_utc", now.addSecs(3600).toString(Qt::ISODateWithMs)}});
    ASSERT_EQ(holiday.status, 201) << holiday.body.value("message").toString().toStdString();
    const LedgerAnswer refused = trade("BUY");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body.value("message").toString(), "MCX is closed for Diwali.");
    const int id = holiday.data().value("id").toInt();
    ASSERT_EQ(call("DELETE", QStringLiteral("/api/v1/admin/exchanges/holidays/%1").arg(id), "admin").status, 200);

    ASSERT_EQ(call("PUT", "/api/v1/admin/symbol/1", "admin", {{"lot_size", 10}}).status, 200);
    const LedgerAnswer bought = trade("BUY", 2);
    ASSERT_EQ(bought.status, 200);
    EXPECT_EQ(amount(bought.data().value("quantity")), 20);
}

} // namespace
} // namespace brakenvale::test
