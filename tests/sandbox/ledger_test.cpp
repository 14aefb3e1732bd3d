// Every figure of a trade recomputed by hand from the trades book: the wallet starts at the
// user's credit and moves with fills, their brokerage and credits; holidays and lot sizes as the
// back office set them.
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QDate>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QStringList>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace brakenvale::test {
namespace {

using LedgerAnswer = SandboxJsonAnswer;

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
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(LedgerAnswer{});
    }
    LedgerAnswer trade(const char* side, int lots = 1) {
        return call("POST", "/api/v1/orders", "client",
                    {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", lots}});
    }
    QJsonObject wallet() { return call("GET", "/api/v1/wallet/margin-summary", "client").data(); }
    // Uploads a price file as the administrator, as the Bhav Copy page does.
    LedgerAnswer importPrices(const QString& exchange, const QString& day, const QByteArray& bytes,
                              const QString& fileName) {
        QHttpMultiPart form(QHttpMultiPart::FormDataType);
        const auto field = [&form](const QString& name, const QByteArray& value, const QString& file = {}) {
            QHttpPart part;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(name);
            if (!file.isEmpty())
                disposition += QStringLiteral("; filename=\"%1\"").arg(file);
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            part.setBody(value);
            form.append(part);
        };
        field(QStringLiteral("exchange"), exchange.toUtf8());
        field(QStringLiteral("trade_date"), day.toUtf8());
        field(QStringLiteral("file"), bytes, fileName);
        QNetworkRequest request(QUrl(baseUrl().toString() + QStringLiteral("/api/v1/admin/bhavcopy/import")));
        const auto admin = sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"));
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*admin).toUtf8());
        std::unique_ptr<QNetworkReply> reply(nam.post(request, &form));
        const bool done = runTask([](QNetworkReply* r) -> QCoro::Task<bool> {
                              co_await r;
                              co_return true;
                          }(reply.get()))
                              .value_or(false);
        if (!done)
            return {};
        return LedgerAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // Loads MCX's prices for the open period and settles it, carrying what is open; the GOLD
    // settlement price (0 when a step failed).
    double settleMcx() {
        const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
        const QString day = period.value("period_start").toString();
        if (call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "MCX"}, {"trade_date", day}}).status !=
            200)
            return 0;
        const LedgerAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                         {{"settlement_period_id", period.value("settlement_period_id").toInteger()},
                                          {"exchange_ids", QJsonArray{2}}});
        const QString run =
            QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger());
        if (queued.status != 200 || call("GET", run, "admin").data().value("status").toString() != u"COMPLETED")
            return 0;
        for (const QJsonValue& price :
             call("GET", QStringLiteral("/api/v1/admin/bhavcopy/prices?exchange=MCX&date=%1").arg(day), "admin")
                 .data()
                 .value("records")
                 .toArray())
            if (price.toObject().value("symbolName").toString() == u"GOLD")
                return amount(price.toObject().value("ltp"));
        return 0;
    }
    // The client's row of the master's P&L report.
    QJsonObject clientReportRow() {
        for (const QJsonValue& child :
             call("GET", "/api/v1/reports/children/pnl", "master").data().value("records").toArray())
            if (child.toObject().value("username").toString() == u"client")
                return child.toObject();
        return {};
    }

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

// A credit's own key in its body books it once: the same credit again is answered the first
// reply, and the key brought with another credit (another amount, client, book or route) is
// refused and books nothing, never answered as if that credit had been booked.
TEST_F(SandboxLedgerTest, ACreditsKeyAnswersItsOwnCreditAgainAndRefusesAnother) {
    const auto balance = [this] { return amount(wallet().value("credit_balance")); };
    const double before = balance();
    const QJsonObject credit{{"to_profile_id", 5}, {"amount", "1000"}, {"idempotency_key", "credit-once"}};
    const LedgerAnswer first = call("POST", "/api/v1/wallet/transfer-credit", "master", credit);
    ASSERT_EQ(first.status, 200) << first.message().toStdString();
    EXPECT_EQ(balance(), before + 1000);
    const LedgerAnswer again = call("POST", "/api/v1/wallet/transfer-credit", "master", credit);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body) << "the first credit's answer, its entry's id with it";
    EXPECT_FALSE(first.replayed);
    EXPECT_TRUE(again.replayed) << "the answer given again says it is the first credit's";
    EXPECT_EQ(balance(), before + 1000);

    struct Case {
        const char* name;
        const char* path;
        QJsonObject body;
    };
    const Case others[] = {
        {"another amount",
         "/api/v1/wallet/transfer-credit",
         {{"to_profile_id", 5}, {"amount", "2500"}, {"idempotency_key", "credit-once"}}},
        {"another book",
         "/api/v1/wallet/transfer-credit",
         {{"to_profile_id", 5}, {"amount", "1000"}, {"credit_book", "EQUITY"}, {"idempotency_key", "credit-once"}}},
        {"a withdrawal",
         "/api/v1/wallet/withdraw-client-credit",
         {{"from_profile_id", 5}, {"amount", "1000"}, {"idempotency_key", "credit-once"}}},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.name);
        const LedgerAnswer other = call("POST", QLatin1String(c.path), "master", c.body);
        EXPECT_EQ(other.status, 422) << other.message().toStdString();
        EXPECT_EQ(other.message(), QLatin1String(sandbox::IdempotencyCache::kOtherRequestMessage));
        EXPECT_EQ(other.body.value("code").toString(), QLatin1String(sandbox::IdempotencyCache::kOtherRequestCode));
        EXPECT_EQ(balance(), before + 1000) << "the other credit was booked or answered as booked";
    }

    // The key is the caller's own: another caller's credit under the same words is its own.
    const LedgerAnswer admin = call("POST", "/api/v1/wallet/transfer-credit", "admin", credit);
    EXPECT_EQ(admin.status, 200) << admin.message().toStdString();
    EXPECT_EQ(balance(), before + 2000);
}

// One book of the client, recomputed by hand, seen alike by every report: 2 lots (200 GOLD)
// bought at the ask 1001, 1 lot sold at the bid 1050, a lot bought at 1021 and deleted by the
// administrator; the rest is marked at the bid 1040. GOLD (MCX) is charged 30 a lot.
TEST_F(SandboxLedgerTest, EveryReportIsTheTradesBookRecomputed) {
    ASSERT_EQ(trade("BUY", 2).status, 200);
    bid = 1050;
    ASSERT_EQ(trade("SELL").status, 200);
    bid = 1020;
    const LedgerAnswer mistaken = trade("BUY");
    ASSERT_EQ(mistaken.status, 200);
    const qint64 mistakenId = mistaken.data().value("id").toInteger();
    ASSERT_EQ(
        call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(mistakenId), "admin", {{"reason", "Entered twice"}})
            .status,
        200);
    bid = 1040;

    const double realised = (1050 - 1001) * 100.0; // 4,900
    const double m2m = (1040 - 1001) * 100.0;      // 3,900 on the 100 still held
    const double brokerage = 30 * 3;               // the deleted trade's charge is gone
    const double net = realised + m2m - brokerage; // 8,710

    // The Trades book charges those 90, and the Net Position counts the same for the client and
    // for staff: the deleted trade's charge in neither.
    double booked = 0;
    for (const QJsonValue& filled :
         call("GET", "/api/v1/orders?status=FILLED&pageSize=100", "client").data().value("records").toArray())
        booked += amount(filled.toObject().value("brokerage_total"));
    EXPECT_EQ(booked, brokerage);
    for (const auto& [user, path] :
         {std::pair{"client", "/api/v1/positions"}, std::pair{"admin", "/api/v1/positions?profile_id=5"}})
        EXPECT_EQ(
            amount(call("GET", QString::fromLatin1(path), QString::fromLatin1(user)).data().value("total_brokerage")),
            brokerage)
            << user;

    // The master's children: the client's row, and the master's 40 % share against it.
    const QJsonObject children = call("GET", "/api/v1/reports/children/pnl", "master").data();
    const QJsonArray rows = children.value("records").toArray();
    const auto client = std::find_if(rows.begin(), rows.end(), [](const QJsonValue& row) {
        return row.toObject().value("username").toString() == u"client";
    });
    ASSERT_NE(client, rows.end());
    const QJsonObject row = client->toObject();
    EXPECT_EQ(amount(row.value("realised_pnl")), realised);
    EXPECT_EQ(amount(row.value("m2m")), m2m);
    EXPECT_EQ(amount(row.value("brk")), brokerage);
    EXPECT_EQ(amount(row.value("net_pnl")), net);
    EXPECT_EQ(amount(row.value("our_pnl")), -(realised + m2m) * 40 / 100);
    const QJsonArray open = row.value("open_positions").toArray();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(amount(open.first().toObject().value("entry_price")), 1001);
    EXPECT_EQ(amount(open.first().toObject().value("quantity")), 100);
    EXPECT_EQ(amount(children.value("summary").toObject().value("net_pnl")), net);

    // Symbol wise, user wise and the net position say the same.
    const QJsonObject bySymbol = call("GET", "/api/v1/reports/positions/summary?groupBy=symbol", "master").data();
    ASSERT_EQ(bySymbol.value("records").toArray().size(), 1);
    const QJsonObject gold = bySymbol.value("records").toArray().first().toObject();
    EXPECT_EQ(gold.value("symbol").toString(), QStringLiteral("GOLD"));
    EXPECT_EQ(amount(gold.value("release_pl")), realised);
    EXPECT_EQ(amount(gold.value("net_pl")), net);
    const QJsonArray users =
        call("GET", "/api/v1/reports/users/pnl?profile_id=5", "master").data().value("records").toArray();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(amount(users.first().toObject().value("net_pnl")), net);
    EXPECT_EQ(amount(users.first().toObject().value("equity")), 4'995'000 + net);
    const QJsonObject balance = call("GET", "/api/v1/wallet/balance", "client").data();
    EXPECT_DOUBLE_EQ(amount(balance.value("equity")), 4'995'000 + net);

    // The dashboard counts two trades and the deleted one, and sums the symbol's net.
    const QJsonArray buckets =
        call("GET", "/api/v1/reports/orders/status-summary?period=day", "client").data().value("buckets").toArray();
    qint64 success = 0, deleted = 0;
    for (const QJsonValue& bucket : buckets) {
        success += bucket.toObject().value("success").toInteger();
        deleted += bucket.toObject().value("deleted").toInteger();
    }
    EXPECT_EQ(success, 2);
    EXPECT_EQ(deleted, 1);
    const QJsonArray top =
        call("GET", "/api/v1/reports/positions/summary?top=5", "client").data().value("records").toArray();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(amount(top.first().toObject().value("total")), net);
}

// A settlement run settles: readiness follows the prices loaded for the period, the run closes the
// period's positions at them into each user's bill, carries the open ones into the next period at
// the settlement price and is not run twice; the bill comparison compares the run's bills with the
// trades book as it is now.
TEST_F(SandboxLedgerTest, ASettlementClosesThePeriodWritesTheBillsAndCarriesThePositions) {
    sandbox::setSettlementRunPace(server(), 0, 0);
    ASSERT_EQ(trade("BUY", 2).status, 200); // 200 GOLD at 1001
    bid = 1050;
    const LedgerAnswer sold = trade("SELL"); // 100 at 1050
    ASSERT_EQ(sold.status, 200);

    const QString readiness = QStringLiteral("/api/v1/admin/settlement/bhavcopy/readiness?exchange_id=%1");
    EXPECT_EQ(call("GET", readiness.arg(999), "admin").status, 404);
    QJsonObject mcx = call("GET", readiness.arg(2), "admin").data();
    EXPECT_FALSE(mcx.value("ready").toBool()) << "no prices loaded for MCX";
    EXPECT_EQ(mcx.value("symbol_count").toInteger(), 0);
    ASSERT_EQ(mcx.value("missing_symbols").toArray().size(), 1);
    EXPECT_EQ(mcx.value("missing_symbols").toArray().first().toObject().value("symbol").toString(), u"GOLD");

    const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
    const qint64 periodId = period.value("settlement_period_id").toInteger();
    const QString day = period.value("period_start").toString();
    ASSERT_EQ(call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "MCX"}, {"trade_date", day}}).status,
              200);
    const QJsonArray prices =
        call("GET", QStringLiteral("/api/v1/admin/bhavcopy/prices?exchange=MCX&date=%1").arg(day), "admin")
            .data()
            .value("records")
            .toArray();
    double settlementPrice = 0;
    for (const QJsonValue& price : prices)
        if (price.toObject().value("symbolName").toString() == u"GOLD")
            settlementPrice = amount(price.toObject().value("ltp"));
    ASSERT_GT(settlementPrice, 0);
    mcx = call("GET", readiness.arg(2), "admin").data();
    EXPECT_TRUE(mcx.value("ready").toBool());
    EXPECT_GT(mcx.value("symbol_count").toInteger(), 0);

    const LedgerAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                     {{"settlement_period_id", periodId}, {"exchange_ids", QJsonArray{2}}});
    ASSERT_EQ(queued.status, 200);
    const QJsonObject run =
        call("GET", QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
             "admin")
            .data();
    ASSERT_EQ(run.value("status").toString(), u"COMPLETED") << run.value("error_message").toString().toStdString();
    EXPECT_EQ(run.value("result").toObject().value("bills_issued").toInt(), 1);
    EXPECT_EQ(call("POST", "/api/v1/admin/settlement/run-async", "admin",
                   {{"settlement_period_id", periodId}, {"exchange_ids", QJsonArray{2}}})
                  .status,
              409);

    // The bill, by hand: 4,900 realised, the 100 still held closed at the settlement price, 90
    // of brokerage.
    const double pnl = 4'900 + (settlementPrice - 1001) * 100;
    const QJsonArray bills =
        call("GET", QStringLiteral("/api/v1/reports/settlement/bill-summary?settlement_period_id=%1").arg(periodId),
             "admin")
            .data()
            .value("records")
            .toArray();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first().toObject().value("username").toString(), u"client");
    EXPECT_DOUBLE_EQ(amount(bills.first().toObject().value("pnl")), pnl);
    EXPECT_EQ(amount(bills.first().toObject().value("brk")), 90);
    EXPECT_DOUBLE_EQ(amount(bills.first().toObject().value("net_pnl")), pnl - 90);

    // The next period starts with the position carried at the settlement price and nothing realised.
    bid = 1040;
    const QJsonArray children = call("GET", "/api/v1/reports/children/pnl", "master").data().value("records").toArray();
    QJsonObject row;
    for (const QJsonValue& child : children)
        if (child.toObject().value("username").toString() == u"client")
            row = child.toObject();
    EXPECT_EQ(amount(row.value("realised_pnl")), 0);
    EXPECT_EQ(amount(row.value("brk")), 0);
    ASSERT_EQ(row.value("open_positions").toArray().size(), 1);
    EXPECT_DOUBLE_EQ(amount(row.value("open_positions").toArray().first().toObject().value("entry_price")),
                     settlementPrice);
    EXPECT_DOUBLE_EQ(amount(row.value("m2m")), (1040 - settlementPrice) * 100);

    // The comparison agrees until a settled trade is deleted.
    const QString comparison =
        QStringLiteral("/api/v1/reports/settlement/bill-comparison?settlement_period_id=%1").arg(periodId);
    QJsonObject compared = call("GET", comparison, "admin").data().value("records").toArray().first().toObject();
    EXPECT_EQ(amount(compared.value("pl_diff")), 0);
    EXPECT_EQ(amount(compared.value("bill_total")), pnl);
    ASSERT_EQ(call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(sold.data().value("id").toInteger()), "admin",
                   {{"reason", "Booked in error"}})
                  .status,
              200);
    compared = call("GET", comparison, "admin").data().value("records").toArray().first().toObject();
    EXPECT_EQ(amount(compared.value("brk_diff")), 30);
    EXPECT_NE(amount(compared.value("pl_diff")), 0);
}

// A carried position opens the next period at the settlement price in the positions book as in
// the ledger: 200 GOLD bought at the ask 1001, 100 sold at the bid 1050, the 100 held carried.
TEST_F(SandboxLedgerTest, ACarriedPositionOpensTheNextPeriodAtTheSettlementPriceInEveryBook) {
    sandbox::setSettlementRunPace(server(), 0, 0);
    ASSERT_EQ(trade("BUY", 2).status, 200);
    bid = 1050;
    ASSERT_EQ(trade("SELL").status, 200);
    const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
    const QString day = period.value("period_start").toString();
    ASSERT_EQ(call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "MCX"}, {"trade_date", day}}).status,
              200);
    double settlementPrice = 0;
    for (const QJsonValue& price :
         call("GET", QStringLiteral("/api/v1/admin/bhavcopy/prices?exchange=MCX&date=%1").arg(day), "admin")
             .data()
             .value("records")
             .toArray())
        if (price.toObject().value("symbolName").toString() == u"GOLD")
            settlementPrice = amount(price.toObject().value("ltp"));
    ASSERT_GT(settlementPrice, 0);
    ASSERT_NE(settlementPrice, 1001) << "the carry must move the average";
    const LedgerAnswer queued = call(
        "POST", "/api/v1/admin/settlement/run-async", "admin",
        {{"settlement_period_id", period.value("settlement_period_id").toInteger()}, {"exchange_ids", QJsonArray{2}}});
    ASSERT_EQ(queued.status, 200);
    ASSERT_EQ(call("GET",
                   QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
                   "admin")
                  .data()
                  .value("status")
                  .toString(),
              u"COMPLETED");

    // Marked at the bid 1040: the positions page, the net summary, the summary and the P&L report
    // all read the 100 at the settlement price.
    bid = 1040;
    const double m2m = (1040 - settlementPrice) * 100;
    const QJsonArray open = call("GET", "/api/v1/positions?pageSize=100", "client").data().value("records").toArray();
    ASSERT_EQ(open.size(), 1);
    EXPECT_DOUBLE_EQ(amount(open.first().toObject().value("net_avg_price")), settlementPrice);
    EXPECT_DOUBLE_EQ(amount(open.first().toObject().value("unrealized_pnl")), m2m);
    EXPECT_EQ(amount(open.first().toObject().value("net_quantity")), 100);
    const QJsonArray net =
        call("GET", "/api/v1/positions/net-summary?profile_id=5", "client").data().value("records").toArray();
    ASSERT_EQ(net.size(), 1);
    EXPECT_DOUBLE_EQ(amount(net.first().toObject().value("net_avg_price")), settlementPrice);
    EXPECT_DOUBLE_EQ(amount(net.first().toObject().value("m2m_amt")), m2m);
    EXPECT_DOUBLE_EQ(amount(call("GET", "/api/v1/positions/summary", "client").data().value("total_unrealized_pnl")),
                     m2m);
    const auto reportRow = [this] {
        for (const QJsonValue& child :
             call("GET", "/api/v1/reports/children/pnl", "master").data().value("records").toArray())
            if (child.toObject().value("username").toString() == u"client")
                return child.toObject();
        return QJsonObject();
    };
    EXPECT_DOUBLE_EQ(amount(reportRow().value("m2m")), m2m);

    // A phone order of yesterday booked now counts in the new period, and a trade of the new
    // period taken back replays the position from the carry with it, not from the settled fills.
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    ASSERT_EQ(call("POST", "/api/v1/admin/manual-trades", "admin",
                   {{"profile_id", 5},
                    {"exchange_id", 2},
                    {"symbol", "GOLD"},
                    {"side", "BUY"},
                    {"quantity", "100"},
                    {"price", "1030"},
                    {"is_brokerage_calculated", false},
                    {"trade_date", yesterday},
                    {"trade_time", "10:00:00"},
                    {"execution_date", yesterday},
                    {"execution_time", "10:00:01"}})
                  .status,
              200);
    const LedgerAnswer added = trade("BUY");
    ASSERT_EQ(added.status, 200);
    ASSERT_EQ(call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(added.data().value("id").toInteger()), "admin",
                   {{"reason", "Booked in error"}})
                  .status,
              200);
    const double average = (settlementPrice + 1030) / 2;
    const QJsonArray replayed =
        call("GET", "/api/v1/positions?pageSize=100", "client").data().value("records").toArray();
    ASSERT_EQ(replayed.size(), 1);
    EXPECT_DOUBLE_EQ(amount(replayed.first().toObject().value("net_avg_price")), average);
    EXPECT_EQ(amount(replayed.first().toObject().value("net_quantity")), 200);
    EXPECT_DOUBLE_EQ(amount(reportRow().value("m2m")), (1040 - average) * 200);

    // Closing in the next period realises from the settlement price, in both books.
    bid = 1060;
    ASSERT_EQ(trade("SELL", 2).status, 200);
    const double realised = (1060 - settlementPrice) * 100 + (1060 - 1030) * 100;
    EXPECT_DOUBLE_EQ(amount(reportRow().value("realised_pnl")), realised);
    const QJsonObject book = call("GET", "/api/v1/positions?pageSize=100", "client").data();
    EXPECT_TRUE(book.value("records").toArray().isEmpty());
    EXPECT_DOUBLE_EQ(amount(book.value("total_realised_pnl")), realised);
}

// The realised P&L every book shows is the open period's: a settlement closes what the period
// realised, a position closed before the run included, and the wallet's equity keeps it.
TEST_F(SandboxLedgerTest, TheRealisedFiguresAreTheOpenPeriodsInEveryBook) {
    sandbox::setSettlementRunPace(server(), 0, 0);
    ASSERT_EQ(trade("BUY").status, 200); // 100 GOLD at the ask 1001
    bid = 1050;
    ASSERT_EQ(trade("SELL").status, 200); // closed at the bid 1050: 4,900 realised
    const auto realisedFigures = [this] {
        return std::array{
            amount(call("GET", "/api/v1/positions?pageSize=100", "client").data().value("total_realised_pnl")),
            amount(call("GET", "/api/v1/positions/summary", "client").data().value("total_realized_pnl")),
            amount(clientReportRow().value("realised_pnl"))};
    };
    EXPECT_EQ(realisedFigures(), (std::array{4'900.0, 4'900.0, 4'900.0}));
    const double equity = amount(wallet().value("equity"));

    ASSERT_GT(settleMcx(), 0);
    EXPECT_EQ(realisedFigures(), (std::array{0.0, 0.0, 0.0})) << "the settled period's gains stay in its bill";
    EXPECT_DOUBLE_EQ(amount(wallet().value("equity")), equity);

    // The new period's round trip, by hand: 100 bought at 1041, sold at 1060.
    bid = 1040;
    ASSERT_EQ(trade("BUY").status, 200);
    bid = 1060;
    ASSERT_EQ(trade("SELL").status, 200);
    EXPECT_EQ(realisedFigures(), (std::array{1'900.0, 1'900.0, 1'900.0}));
}

// A price file read from the first sheet of an .xlsx workbook as from a CSV: symbol, exchange
// and close by position under a "symbol" heading, a name the exchange does not list sent back.
// Its prices make MCX ready and settle the client's 100 GOLD bought at the ask 1001.
TEST_F(SandboxLedgerTest, AnXlsxPriceFileSettlesAtItsPrices) {
    sandbox::setSettlementRunPace(server(), 0, 0);
    ASSERT_EQ(trade("BUY").status, 200);
    const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
    const QString day = period.value("period_start").toString();
    const QByteArray workbook = sandbox::xlsxWorkbookOf({
        {"symbol", "exchange", "close", "open", "high", "low", "volume"},
        {"GOLD", "MCX", "1012.5", "1000", "1020", "995", "5400"},
        {},
        {"NOSUCH", "MCX", "1"},
        {"SILVER", "MCX", ""},
    });
    ASSERT_FALSE(workbook.isEmpty());
    const LedgerAnswer imported = importPrices("MCX", day, workbook, QStringLiteral("mcx.xlsx"));
    ASSERT_EQ(imported.status, 200) << imported.body.value("message").toString().toStdString();
    EXPECT_EQ(imported.body.value("message").toString(), QStringLiteral("Bhavcopy imported: 1 prices updated."));
    EXPECT_EQ(imported.data().value("rows_parsed").toInt(), 3);
    EXPECT_EQ(imported.data().value("rows_mapped").toInt(), 2);
    EXPECT_EQ(imported.data().value("skipped_no_price").toInt(), 1);
    EXPECT_EQ(imported.data().value("unmatched").toArray(), QJsonArray{"NOSUCH"});

    const QJsonObject mcx = call("GET", "/api/v1/admin/settlement/bhavcopy/readiness?exchange_id=2", "admin").data();
    EXPECT_TRUE(mcx.value("ready").toBool());
    EXPECT_EQ(mcx.value("symbol_count").toInteger(), 1);
    const LedgerAnswer queued = call(
        "POST", "/api/v1/admin/settlement/run-async", "admin",
        {{"settlement_period_id", period.value("settlement_period_id").toInteger()}, {"exchange_ids", QJsonArray{2}}});
    ASSERT_EQ(queued.status, 200);
    const QJsonArray bills = call("GET",
                                  QStringLiteral("/api/v1/reports/settlement/bill-summary?settlement_period_id=%1")
                                      .arg(period.value("settlement_period_id").toInteger()),
                                  "admin")
                                 .data()
                                 .value("records")
                                 .toArray();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_DOUBLE_EQ(amount(bills.first().toObject().value("pnl")), (1012.5 - 1001) * 100);
}

TEST_F(SandboxLedgerTest, APriceFileThatCannotBeReadIsRefusedAndLoadsNothing) {
    const QByteArray workbook = sandbox::xlsxWorkbookOf({{"symbol", "exchange", "close"}, {"GOLD", "MCX", "1012.5"}});
    const QString notAWorkbook = QStringLiteral("The file is not an .xlsx workbook.");
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"mcx.xlsx", QByteArray("PK\x03\x04 a workbook"), notAWorkbook},
        {"mcx.csv", workbook.left(workbook.size() / 2), notAWorkbook}, // a zip package cut short
        {"mcx.xlsx", QByteArray("symbol,exchange,close\nGOLD,MCX,1012.5\n"), notAWorkbook},
        {"mcx.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
         QStringLiteral("Upload the price file as CSV or .xlsx: .xls workbooks are not read.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerAnswer answer = importPrices("MCX", "2026-12-14", c.bytes, QString::fromLatin1(c.name));
        EXPECT_EQ(answer.status, 422);
        EXPECT_EQ(answer.body.value("message").toString(), c.message);
    }
    EXPECT_EQ(call("GET", "/api/v1/admin/bhavcopy/prices?exchange=MCX&date=2026-12-14", "admin")
                  .data()
                  .value("totalRecordCount")
                  .toInt(),
              0);
}

// A CSV as a spreadsheet program saves it: a byte-order mark before its heading and quoted cells.
// A close that is not a decimal as written ("inf", "nan") is no price.
TEST_F(SandboxLedgerTest, ASpreadsheetsCsvIsReadAsWrittenAndACloseMustBeADecimal) {
    const QByteArray csv = "\xEF\xBB\xBFsymbol,exchange,close\r\n"
                           "\"GOLD\",\"MCX\",\"1012.50\"\r\n"
                           "SILVER,MCX,inf\r\n"
                           "CRUDEOIL,MCX,nan\r\n";
    const LedgerAnswer imported = importPrices("MCX", "2026-12-14", csv, QStringLiteral("mcx.csv"));
    ASSERT_EQ(imported.status, 200) << imported.body.value("message").toString().toStdString();
    EXPECT_EQ(imported.data().value("rows_parsed").toInt(), 3);
    EXPECT_EQ(imported.data().value("prices_applied").toInt(), 1);
    EXPECT_EQ(imported.data().value("skipped_no_price").toInt(), 2);
    EXPECT_EQ(imported.data().value("unmatched").toArray(), QJsonArray{});
    EXPECT_EQ(sandbox::bhavCopyPrices(server(), "MCX", QDate(2026, 12, 14), QDate(2026, 12, 14)).value("GOLD"),
              QStringLiteral("1012.50"));
}

// Orders fill only inside the exchange's sessions, by the clock the sandbox is given: MCX set to
// trade 10:00 to 17:00 India time on weekdays. The exchange list's status says the same at each
// time (its saved status stays OPEN), and an exchange whose switch is off (BSE) is never among them.
TEST_F(SandboxLedgerTest, OrdersFillOnlyInsideTheExchangesSessions) {
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    sandbox::setCatalogueWizardExchanges(server(), true); // BSE among them
    for (sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId == 2) {
            slot.openDays = QStringLiteral("MON,TUE,WED,THU,FRI");
            slot.startTime = QStringLiteral("10:00");
            slot.endTime = QStringLiteral("17:00");
        }
    QDateTime now(QDate(2026, 12, 16), QTime(4, 29), Qt::UTC); // a Wednesday, 09:59 in India
    sandbox::TradingEngine::of(server())->setClock([&now] { return now; });
    const struct {
        QDateTime at;
        int status;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(4, 29), Qt::UTC), 422},  // 09:59
        {QDateTime(QDate(2026, 12, 16), QTime(4, 30), Qt::UTC), 200},  // 10:00
        {QDateTime(QDate(2026, 12, 16), QTime(11, 30), Qt::UTC), 200}, // 17:00, its last minute
        {QDateTime(QDate(2026, 12, 16), QTime(11, 31), Qt::UTC), 422}, // 17:01
        {QDateTime(QDate(2026, 12, 19), QTime(6, 0), Qt::UTC), 422},   // a Saturday
    };
    for (const auto& c : cases) {
        now = c.at;
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        const LedgerAnswer answer = trade("BUY");
        EXPECT_EQ(answer.status, c.status);
        if (c.status == 422) {
            EXPECT_EQ(answer.body.value("message").toString(), QStringLiteral("MCX is closed at this hour."));
        }
        QHash<QString, QString> status;
        for (const QJsonValue& record : call("GET", "/api/v1/admin/exchanges?pageSize=100", "admin")
                                            .body.value("data")
                                            .toObject()
                                            .value("records")
                                            .toArray())
            status.insert(record["name"].toString(), record["status"].toString());
        EXPECT_EQ(status.value("MCX"), QStringLiteral("OPEN"));
        QStringList open;
        for (const QJsonValue& record : call("GET", "/api/v1/admin/exchanges?pageSize=100&open_only=true", "admin")
                                            .body.value("data")
                                            .toObject()
                                            .value("records")
                                            .toArray())
            open.append(record["name"].toString());
        EXPECT_EQ(open.contains(QStringLiteral("MCX")), c.status == 200);
        EXPECT_FALSE(open.contains(QStringLiteral("BSE")));
    }
}

// A session saved to end before it starts runs past midnight, as the Market Timing dialog shows
// it (06:00 PM to 02:00 AM): MCX set to trade Wednesdays from 18:00 to 02:00 India time takes
// orders from Wednesday evening to Thursday 02:00 (its last minute included) and at no other
// time, and the clock is armed for the minute its night ends.
TEST_F(SandboxLedgerTest, ASessionEndingBeforeItStartsRunsPastMidnight) {
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    for (sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId == 2) {
            slot.openDays = QStringLiteral("WED");
            slot.startTime = QStringLiteral("18:00");
            slot.endTime = QStringLiteral("02:00");
        }
    const auto india = [](int day, int hour, int minute) { // 16 December 2026 is a Wednesday
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::OffsetFromUTC, 19'800).toUTC();
    };
    QDateTime now = india(16, 12, 0);
    sandbox::TradingEngine::of(server())->setClock([&now] { return now; });
    const struct {
        QDateTime at;
        bool open;
    } cases[] = {
        {india(16, 1, 0), false}, // Wednesday's small hours: Tuesday opens no night
        {india(16, 17, 59), false}, {india(16, 18, 0), true},  {india(16, 23, 59), true},
        {india(17, 0, 0), true},    {india(17, 2, 0), true},   // its last minute
        {india(17, 2, 1), false},   {india(17, 18, 0), false}, // Thursday opens no session
    };
    for (const auto& c : cases) {
        now = c.at;
        SCOPED_TRACE(c.at.toOffsetFromUtc(19'800).toString(Qt::ISODate).toStdString());
        const LedgerAnswer answer = trade("BUY");
        EXPECT_EQ(answer.status, c.open ? 200 : 422) << answer.body.value("message").toString().toStdString();
        QStringList open;
        for (const QJsonValue& record : call("GET", "/api/v1/admin/exchanges?pageSize=100&open_only=true", "admin")
                                            .body.value("data")
                                            .toObject()
                                            .value("records")
                                            .toArray())
            open.append(record["name"].toString());
        EXPECT_EQ(open.contains(QStringLiteral("MCX")), c.open);
    }
    // The client's intraday square-off on MCX closes its night's position once the night is over,
    // not while it runs.
    ASSERT_EQ(call("PUT", "/api/v1/users/5/exchange-intraday-square-off", "master",
                   {{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2}, {"enabled", true}}}}})
                  .status,
              200);
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const auto heldAfterRound = [this, engine] {
        QSet<QString> closed;
        sandbox::ledgerIntradaySquareOff(server(), closed);
        const std::optional<sandbox::EnginePosition> held = engine->position(5, 1);
        return held ? held->netQuantity : 0;
    };
    now = india(23, 18, 30); // the next Wednesday's night
    const qint64 before = engine->position(5, 1) ? engine->position(5, 1)->netQuantity : 0;
    ASSERT_EQ(trade("BUY").status, 200);
    const qint64 bought = engine->position(5, 1)->netQuantity;
    ASSERT_GT(bought, before);
    for (const QDateTime& during : {india(23, 18, 31), india(24, 1, 59)}) {
        now = during;
        EXPECT_EQ(heldAfterRound(), bought) << during.toString(Qt::ISODate).toStdString();
    }
    now = india(24, 2, 1);
    EXPECT_EQ(heldAfterRound(), 0);
    // Other exchanges keep no sessions, so MCX's edges alone are ahead.
    for (sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId != 2)
            slot.active = false;
    EXPECT_EQ(sandbox::ledgerNextMarketEdge(server(), india(16, 23, 0)).value_or(QDateTime()), india(17, 0, 0));
    EXPECT_EQ(sandbox::ledgerNextMarketEdge(server(), india(17, 0, 0)).value_or(QDateTime()), india(17, 2, 1));
}

// An exchange with a day session on Wednesdays and Thursdays (09:00 to 17:00 India time) and a
// night session on Wednesdays (18:00 to 02:00), saved on its Market Timing, trades Wednesday from
// the morning to the night's end: the client's intraday square-off on MCX leaves its position
// open between the two sessions and through the night, and closes it once the night is over;
// Thursday's position, of a day without a night, closes when Thursday's session ends.
TEST_F(SandboxLedgerTest, TheIntradaySquareOffWaitsForTheDaysLastSession) {
    const QJsonArray seeded =
        call("GET", "/api/v1/admin/exchanges/2/session-slots", "admin").body.value("data").toArray();
    ASSERT_EQ(seeded.size(), 1);
    const auto slot = [](const char* days, const char* start, const char* end, int sequence) {
        return QJsonObject{{"open_days", days},         {"start_time", start},  {"end_time", end},
                           {"trade_start_time", start}, {"sequence", sequence}, {"is_active", true}};
    };
    ASSERT_EQ(call("PUT", QStringLiteral("/api/v1/admin/exchanges/session-slots/%1").arg(seeded[0]["id"].toInteger()),
                   "admin", slot("WED,THU", "09:00", "17:00", 1))
                  .status,
              200);
    ASSERT_EQ(call("POST", "/api/v1/admin/exchanges/2/session-slots", "admin", slot("WED", "18:00", "02:00", 2)).status,
              201);
    ASSERT_EQ(call("PUT", "/api/v1/users/5/exchange-intraday-square-off", "master",
                   {{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2}, {"enabled", true}}}}})
                  .status,
              200);
    const auto india = [](int day, int hour, int minute) { // 16 December 2026 is a Wednesday
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::OffsetFromUTC, 19'800).toUTC();
    };
    QDateTime now;
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setClock([&now] { return now; });
    const auto heldNow = [engine] {
        const std::optional<sandbox::EnginePosition> held = engine->position(5, 1);
        return held ? held->netQuantity : 0;
    };
    QSet<QString> closed;
    qint64 bought = 0;
    const struct {
        QDateTime at;
        bool buy; // a lot bought at this time, before the round
        bool held;
    } rounds[] = {
        {india(16, 12, 0), true, true},   {india(16, 16, 59), false, true},
        {india(16, 17, 30), false, true}, // between Wednesday's two sessions
        {india(16, 18, 30), false, true}, {india(17, 1, 59), false, true},
        {india(17, 2, 0), false, true},  // the night's last minute
        {india(17, 2, 1), false, false}, // Wednesday is over
        {india(17, 10, 0), true, true},   {india(17, 16, 59), false, true},
        {india(17, 17, 1), false, false}, // Thursday is over
    };
    for (const auto& round : rounds) {
        now = round.at;
        SCOPED_TRACE(round.at.toOffsetFromUtc(19'800).toString(Qt::ISODate).toStdString());
        if (round.buy) {
            ASSERT_EQ(trade("BUY").status, 200);
            bought = heldNow();
            ASSERT_GT(bought, 0);
        }
        sandbox::ledgerIntradaySquareOff(server(), closed);
        EXPECT_EQ(heldNow(), round.held ? bought : 0);
    }
}

// An exchange renamed on the exchange settings page is still the one its symbols trade on: MCX
// renamed "MCX Futures" and then switched off, or saved as closed, takes no GOLD order and is not
// among the exchanges open now; switched on and open again, it takes orders as before.
TEST_F(SandboxLedgerTest, ARenamedExchangesSwitchStillHoldsItsSymbolsOrders) {
    ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", {{"name", "MCX Futures"}}).status, 200);
    const auto openNow = [this] {
        QStringList open;
        for (const QJsonValue& record : call("GET", "/api/v1/admin/exchanges?pageSize=100&open_only=true", "admin")
                                            .body.value("data")
                                            .toObject()
                                            .value("records")
                                            .toArray())
            open.append(record["name"].toString());
        return open;
    };
    ASSERT_TRUE(openNow().contains(QStringLiteral("MCX Futures")));
    const struct {
        const char* what;
        QJsonObject closes;
    } cases[] = {
        {"switched off", {{"is_active", false}}},
        {"saved as closed", {{"status", "CLOSED"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", c.closes).status, 200);
        const LedgerAnswer refused = trade("BUY");
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.body.value("message").toString(), QStringLiteral("MCX is closed."));
        EXPECT_FALSE(openNow().contains(QStringLiteral("MCX Futures")));
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", {{"is_active", true}, {"status", "OPEN"}}).status,
                  200);
        EXPECT_EQ(trade("BUY").status, 200);
        EXPECT_TRUE(openNow().contains(QStringLiteral("MCX Futures")));
    }
}

// An exchange created under the name of one renamed or deleted is another exchange: the old
// one's symbols trade by the old one's switch and sessions, not by the new one's.
TEST_F(SandboxLedgerTest, AnExchangeCreatedUnderAnOldNameJudgesNoneOfTheOldOnesOrders) {
    const auto create = [this] {
        return call("POST", "/api/v1/admin/exchanges", "admin", {{"name", "MCX"}, {"is_active", false}}).status;
    };
    {
        SCOPED_TRACE("renamed");
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", {{"name", "MCX Futures"}}).status, 200);
        ASSERT_EQ(create(), 200);
        EXPECT_EQ(trade("BUY").status, 200) << "the new MCX, switched off, does not close GOLD";
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", {{"is_active", false}}).status, 200);
        const LedgerAnswer refused = trade("BUY");
        EXPECT_EQ(refused.status, 422);
        EXPECT_EQ(refused.body.value("message").toString(), QStringLiteral("MCX is closed."));
    }
    {
        SCOPED_TRACE("deleted");
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", {{"is_active", true}}).status, 200);
        ASSERT_EQ(trade("BUY").status, 200);
        ASSERT_EQ(call("DELETE", "/api/v1/admin/exchanges/2", "admin", {{"remark", "gone"}}).status, 200);
        const auto exchanges = call("GET", "/api/v1/admin/exchanges?pageSize=100", "admin")
                                   .body.value("data")
                                   .toObject()
                                   .value("records")
                                   .toArray();
        for (const QJsonValue& record : exchanges) {
            if (record["name"].toString() != u"MCX")
                continue;
            ASSERT_EQ(call("PUT", QStringLiteral("/api/v1/admin/exchanges/%1").arg(record["id"].toInteger()), "admin",
                           {{"is_active", true}})
                          .status,
                      200);
        }
        const LedgerAnswer refused = trade("BUY");
        EXPECT_EQ(refused.status, 422) << "a deleted exchange trades no more";
        EXPECT_EQ(refused.body.value("message").toString(), QStringLiteral("MCX is closed."));
    }
}

// A settlement halt holds the exchange it was made for, by whatever name it is listed now: MCX
// renamed "MCX Futures" and halted takes no GOLD order and is not among the exchanges open now,
// while an exchange created since under the name "MCX" is not halted and shows open.
TEST_F(SandboxLedgerTest, ASettlementHaltHoldsARenamedExchangeAndNoneCreatedUnderItsOldName) {
    ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/2", "admin", {{"name", "MCX Futures"}}).status, 200);
    ASSERT_EQ(call("POST", "/api/v1/admin/exchanges", "admin",
                   {{"name", "MCX"},
                    {"open_days", "MON,TUE,WED,THU,FRI,SAT,SUN"},
                    {"open_time", "00:00"},
                    {"close_time", "23:59"}})
                  .status,
              200);
    const auto openNow = [this] {
        QStringList open;
        for (const QJsonValue& record : call("GET", "/api/v1/admin/exchanges?pageSize=100&open_only=true", "admin")
                                            .body.value("data")
                                            .toObject()
                                            .value("records")
                                            .toArray())
            open.append(record["name"].toString());
        return open;
    };
    ASSERT_TRUE(openNow().contains(QStringLiteral("MCX Futures")));
    ASSERT_TRUE(openNow().contains(QStringLiteral("MCX")));
    ASSERT_EQ(call("POST", "/api/v1/admin/settlement/halt", "superadmin", {{"exchange_ids", QJsonArray{2}}}).status,
              200);
    const LedgerAnswer refused = trade("BUY");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.body.value("message").toString(),
              QStringLiteral("MCX is halted for settlement until the market starts."));
    EXPECT_FALSE(openNow().contains(QStringLiteral("MCX Futures")));
    EXPECT_TRUE(openNow().contains(QStringLiteral("MCX")));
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

// A position is held in units and counted in the lot size in force, the size its margin is
// charged by: 100 GOLD bought as one lot of 100 reads 10 lots once the lot size is 10, in the
// client's positions and in a master's net summary alike.
TEST_F(SandboxLedgerTest, APositionsLotsAreItsUnitsInTheLotSizeInForce) {
    ASSERT_EQ(trade("BUY").status, 200);
    ASSERT_EQ(call("PUT", "/api/v1/admin/symbol/1", "admin", {{"lot_size", 10}}).status, 200);
    const QJsonArray held =
        call("GET", "/api/v1/positions?profile_id=5&pageSize=100", "admin").data().value("records").toArray();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(amount(held.first()["net_qty"]), 100);
    EXPECT_EQ(amount(held.first()["lots"]), 10);
    EXPECT_EQ(amount(held.first()["lot_size"]), 10);
    const QJsonArray net = call("GET", "/api/v1/positions/net-summary?status=open&parent_profile_id=3", "master")
                               .data()
                               .value("records")
                               .toArray();
    ASSERT_FALSE(net.isEmpty());
    EXPECT_EQ(amount(net.first()["lots"]), 10) << QJsonDocument(net.first().toObject()).toJson().toStdString();
}

// An administrator's manual trades are the client's trades like any other: 100 GOLD bought at
// 1,000.50 charged the client's 30 a lot, 100 sold at 1,010.50 entered free of brokerage.
TEST_F(SandboxLedgerTest, AManualTradeIsBookedIntoTheTradesBookPositionsAndWallet) {
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const auto manual = [&](const char* side, const char* price, bool charged) {
        return call("POST", "/api/v1/admin/manual-trades", "admin",
                    {{"profile_id", 5},
                     {"exchange_id", 2},
                     {"symbol", "GOLD"},
                     {"side", side},
                     {"quantity", "100"},
                     {"price", price},
                     {"is_brokerage_calculated", charged},
                     {"trade_date", today},
                     {"trade_time", "00:00:01"},
                     {"execution_date", today},
                     {"execution_time", side == std::string_view("BUY") ? "00:00:02" : "00:00:03"},
                     {"remark", "phone order"}});
    };
    const double credit = amount(wallet().value("credit_balance"));
    ASSERT_EQ(manual("BUY", "1000.5", true).status, 200);
    const QJsonArray held =
        call("GET", "/api/v1/positions?profile_id=5&pageSize=100", "admin").data().value("records").toArray();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first()["net_quantity"].toString(), u"100");
    EXPECT_EQ(amount(held.first()["entry_price"]), 1000.5);

    ASSERT_EQ(manual("SELL", "1010.5", false).status, 200);
    const QJsonArray rows =
        call("GET", "/api/v1/orders?status=FILLED&pageSize=100", "client").data().value("records").toArray();
    ASSERT_EQ(rows.size(), 2);
    double brokerage = 0;
    for (const QJsonValue& row : rows) {
        EXPECT_EQ(row["comment"].toString(), u"phone order");
        brokerage += amount(row["brokerage_total"]);
    }
    EXPECT_EQ(brokerage, 30);
    EXPECT_TRUE(call("GET", "/api/v1/positions?profile_id=5&pageSize=100", "admin")
                    .data()
                    .value("records")
                    .toArray()
                    .isEmpty());
    const QJsonObject balance = call("GET", "/api/v1/wallet/balance", "client").data();
    EXPECT_DOUBLE_EQ(amount(balance.value("equity")), credit + 1'000 - 30);
    // A symbol not of the exchange named is refused and books nothing.
    EXPECT_EQ(call("POST", "/api/v1/admin/manual-trades", "admin",
                   {{"profile_id", 5},
                    {"exchange_id", 1},
                    {"symbol", "GOLD"},
                    {"side", "BUY"},
                    {"quantity", "100"},
                    {"price", "1000"},
                    {"is_brokerage_calculated", true},
                    {"trade_date", today},
                    {"trade_time", "00:00:01"},
                    {"execution_date", today},
                    {"execution_time", "00:00:02"}})
                  .status,
              422);
    EXPECT_EQ(call("GET", "/api/v1/orders?status=FILLED&pageSize=100", "client").data()["records"].toArray().size(), 2);
}

// A settlement that squares off closes the positions in the engine's own book too: the positions
// page, the summary and the wallet hold nothing open after it.
TEST_F(SandboxLedgerTest, ASquareOffSettlementLeavesTheEngineHoldingNothing) {
    sandbox::setSettlementRunPace(server(), 0, 0);
    ASSERT_EQ(trade("BUY", 2).status, 200); // 200 GOLD at 1001
    const QJsonObject period = call("GET", "/api/v1/admin/settlement/period/current", "admin").data();
    const QString day = period.value("period_start").toString();
    ASSERT_EQ(call("POST", "/api/v1/admin/bhavcopy/update", "admin", {{"exchange", "MCX"}, {"trade_date", day}}).status,
              200);
    const LedgerAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                     {{"settlement_period_id", period.value("settlement_period_id").toInteger()},
                                      {"exchange_ids", QJsonArray{2}},
                                      {"square_off_positions", true}});
    ASSERT_EQ(queued.status, 200);
    ASSERT_EQ(call("GET",
                   QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
                   "admin")
                  .data()
                  .value("status")
                  .toString(),
              u"COMPLETED");

    EXPECT_TRUE(call("GET", "/api/v1/positions?pageSize=100", "client").data().value("records").toArray().isEmpty());
    const QJsonObject summary = call("GET", "/api/v1/positions/summary", "client").data();
    EXPECT_EQ(amount(summary.value("total_unrealized_pnl")), 0);
    EXPECT_EQ(call("GET", "/api/v1/orders?status=FILLED&pageSize=100", "client").data()["records"].toArray().size(), 1)
        << "the square-off is no trade of the client's";
    const QList<sandbox::EnginePosition> engine = sandbox::TradingEngine::of(server())->positions(5);
    for (const sandbox::EnginePosition& p : engine)
        EXPECT_FALSE(p.isOpen()) << p.symbol.toStdString();
}

} // namespace
} // namespace brakenvale::test
