// The settlement desk's halts and exchanges as the server keeps them: a halted exchange refuses a
// new order in the server's words until the next period opens, an exchange the server does not
// list is refused, and every exchange it lists (those without symbols too) is one it prices.
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/sandbox/sandbox_json_call.h"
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

using HaltAnswer = SandboxJsonAnswer;

// Sends each request over HTTP as a named user, so the tests judge the status and the words a
// client would receive rather than the engine's inner state.
class SettlementHaltsTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        // Any symbol gets this one quote, so a market order finds a price whatever it names, and a
        // refusal below can be laid to the halt.
        sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) -> std::optional<sandbox::EngineQuote> {
            return sandbox::EngineQuote{1000, 1001};
        });
    }
    // An empty object is sent as no bytes at all, not as "{}". When the task yields no answer a
    // default-built one is returned, so the caller's status check decides and no empty optional is
    // read.
    HaltAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(HaltAnswer{});
    }
    // One lot, bought as the client user. The symbol alone picks the exchange: GOLD trades on MCX
    // and meets its halt, NIFTY does not.
    HaltAnswer buy(const char* symbol) {
        return call("POST", "/api/v1/orders", "client",
                    {{"symbol", symbol}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}});
    }
    // The newest period is the last of the desk's list, which must not be empty, as last() does
    // not check.
    qint64 openPeriod() { return sandbox::settlementDeskPeriods(server()).last().id; }
    QNetworkAccessManager nam;
};

TEST_F(SettlementHaltsTest, AHaltedExchangeRefusesOrdersUntilTheNextPeriodOpens) {
    // Held in a local because the run below answers with a new period's id, and the halt and the
    // run must both name the one that was open at the start.
    const qint64 period = openPeriod();
    // Id 2 is MCX and 999 is no exchange. One unknown id refuses the whole list, so 2 may not be
    // halted before 999 has been looked up; the purchase of GOLD below would show it.
    const HaltAnswer unknown = call("POST", "/api/v1/admin/settlement/halt", "admin",
                                    {{"settlement_period_id", period}, {"exchange_ids", QJsonArray{2, 999}}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.message(), QStringLiteral("Exchange 999 not found."));
    ASSERT_EQ(buy("GOLD").status, 200) << "a refused halt halts nothing";

    ASSERT_EQ(call("POST", "/api/v1/admin/settlement/halt", "admin",
                   {{"settlement_period_id", period}, {"exchange_ids", QJsonArray{2}}})
                  .status,
              200);
    const HaltAnswer refused = buy("GOLD");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message(), QStringLiteral("MCX is halted for settlement until the market starts."));
    EXPECT_EQ(buy("NIFTY").status, 200) << "an exchange not halted trades on";

    // The run settles the period at MCX's prices; opening the next one lifts the halt.
    sandbox::loadBhavCopyPrices(server(), QStringLiteral("MCX"), sandbox::settlementDeskPeriods(server()).last().start);
    // The run is read once below, without polling, so it has to be over by the time of that GET.
    sandbox::setSettlementRunPace(server(), 0, 0);
    // This answer only says that the run was queued and gives its id. Whether it settled is read
    // from the run's own status.
    const HaltAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                   {{"settlement_period_id", period}, {"exchange_ids", QJsonArray{2}}});
    ASSERT_EQ(queued.status, 200) << queued.message().toStdString();
    const QString runPath =
        QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger());
    const HaltAnswer run = call("GET", runPath, "admin");
    ASSERT_EQ(run.data().value("status").toString(), QStringLiteral("COMPLETED"))
        << run.data().value("error_message").toString().toStdString();
    // A missing key would read as 0 here, and the call that opens the period would then name
    // period 0.
    const qint64 next = run.data().value("result").toObject().value("new_settlement_period_id").toInteger();
    // A completed run has made the next period but not opened it, so the halt must outlast the
    // run.
    EXPECT_EQ(buy("GOLD").status, 422) << "halted until the market starts";
    const HaltAnswer opened =
        call("POST", "/api/v1/admin/settlement/period-open", "admin", {{"settlement_period_id", next}});
    ASSERT_EQ(opened.status, 200) << opened.message().toStdString();
    // The arrays are compared whole: MCX must be lifted, and nothing besides it.
    EXPECT_EQ(opened.data().value("lifted_exchange_ids").toArray(), QJsonArray{2});
    EXPECT_EQ(buy("GOLD").status, 200);
}

// Every exchange the server lists is one its settlement knows: one without symbols has nothing to
// price and is ready, and its automatic price file loads nothing rather than being unknown.
TEST_F(SettlementHaltsTest, EveryListedExchangeIsKnownToTheSettlement) {
    sandbox::setCatalogueWizardExchanges(server(), true);
    // Zero stands for not found; the assertion after the loop stops the test before a path is
    // built from it.
    qint64 crypto = 0;
    for (const sandbox::CatalogueExchange& exchange : sandbox::catalogueListedExchanges(server()))
        if (exchange.name == u"CRYPTO")
            crypto = exchange.id;
    ASSERT_GT(crypto, 0);
    const HaltAnswer readiness =
        call("GET", QStringLiteral("/api/v1/admin/settlement/bhavcopy/readiness?exchange_id=%1").arg(crypto), "admin");
    ASSERT_EQ(readiness.status, 200) << readiness.message().toStdString();
    EXPECT_TRUE(readiness.data().value("ready").toBool());
    // This route takes the exchange by name, where readiness and halt take its id, so both ways of
    // finding it are tried.
    const HaltAnswer update =
        call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "CRYPTO"}, {"trade_date", "2026-01-05"}});
    EXPECT_EQ(update.status, 200) << update.message().toStdString();
    // An unknown id gets a 404 from this route, as the test above shows, so a 200 means that the
    // halt knows the exchange too.
    EXPECT_EQ(call("POST", "/api/v1/admin/settlement/halt", "admin",
                   {{"settlement_period_id", openPeriod()}, {"exchange_ids", QJsonArray{crypto}}})
                  .status,
              200);
}

} // namespace
} // namespace brakenvale::test
