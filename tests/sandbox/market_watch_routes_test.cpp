/*
 * Drives the sandbox server's symbol, watchlist and market stream features from the outside: most
 * tests send HTTP requests as a named user and check the JSON that comes back, while the last two
 * work on the server's MarketStream directly. Ids read from one answer build the path of the next
 * request, so the calls inside a test depend on their order. Symbol ids 1 and 4 in the request
 * bodies are GOLD and NIFTY, as the rows read back show. The stream tests switch ticking off
 * first, so that rounds come when the test asks for them.
 */
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

using MwAnswer = SandboxJsonAnswer;

// GoogleTest builds a new fixture object for each TEST_F, so the network manager held here is not
// shared between tests.
class SandboxMarketWatchTest : public SandboxFixture {
protected:
    // Blocks until the reply is in, through runTask, so a test reads as a plain sequence of
    // requests. The path may carry a query string, since it is appended to the base URL as text
    // before parsing.
    MwAnswer call(const char* method, const QString& path, const QJsonObject& body = {},
                  const QString& user = QStringLiteral("client")) {
        // An empty object is sent as no bytes at all, not as "{}", so GET and body-less DELETE
        // calls can leave the argument out.
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        auto answer =
            runTask(sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user));
        // When runTask yields no value a default answer stands in, so the test is decided by its
        // own checks on status or rows and no empty optional is read.
        return answer.value_or(MwAnswer{});
    }
    // Keeps the order of the records, so comparing the result checks sorting as well as content. A
    // missing "data" or "records" reads as an empty list, because Qt's JSON conversions fall back
    // to empty values.
    static QStringList symbolsOf(const MwAnswer& answer) {
        QStringList out;
        for (const QJsonValue& record : answer.body.value("data").toObject().value("records").toArray())
            out.append(record.toObject().value("symbol").toString());
        return out;
    }
    QNetworkAccessManager nam;
};

TEST_F(SandboxMarketWatchTest, SymbolRowsPerExchangeAndWatchlistFlag) {
    EXPECT_EQ(symbolsOf(call("GET", "/api/v1/admin/symbol?pageNumber=1&pageSize=3&exchangeId=1")),
              (QStringList{"NIFTY", "RELIANCE", "TCS"}));
    EXPECT_EQ(
        symbolsOf(call("GET", "/api/v1/admin/symbol?pageNumber=1&pageSize=100&exchangeId=1&show_in_watchlist=true")),
        QStringList{"NIFTY"});
    // No exchangeId here, so the page runs over all exchanges. Two pages of 3 cover 6 symbols; a
    // true hasNextPage therefore needs at least a seventh.
    const MwAnswer page = call("GET", "/api/v1/admin/symbol?pageNumber=2&pageSize=3");
    EXPECT_EQ(symbolsOf(page).size(), 3);
    EXPECT_TRUE(page.body.value("data").toObject().value("hasNextPage").toBool());
    // Every record carries the expiry date its symbol's details give, so rows show it.
    for (const QJsonValue& record : page.body.value("data").toObject().value("records").toArray())
        EXPECT_FALSE(record.toObject().value("expiry_date").toString().isEmpty());
}

// The seed's contract dates follow the day the sandbox starts on, by its own clock and in India
// time, the exchanges' (so the machine's zone changes nothing): on every such day no tradable
// contract, the seeded MCX months and the next-month contracts included, has expired, and NIFTY
// expires at the end of that day's month (not on 31/12/26 on 1 January 2027).
TEST_F(SandboxMarketWatchTest, NoTradableContractHasExpiredOnTheDayTheSeedIsMade) {
    // Added ahead of the loop so that GOLDNEXT and its like are in the catalogue for every seeding
    // and for the row count checked against it.
    sandbox::addCatalogueNextContracts();
    struct Case {
        const char* startsAt; // UTC
        const char* indiaDay;
        const char* niftyExpiry;
    };
    // India is 5:30 ahead of UTC: 20:00Z on 28 February is 01:30 on 1 March there, so that case
    // expects the end of March, not of February.
    const Case cases[] = {
        {"2026-12-31T19:00:00Z", "2027-01-01", "2027-01-31"}, // 00:30 on New Year's Day in India
        {"2027-01-31T18:20:00Z", "2027-01-31", "2027-01-31"}, // 23:50 on a month's last day
        {"2027-02-28T20:00:00Z", "2027-03-01", "2027-03-31"}, // still February in UTC
        {"2028-02-29T06:00:00Z", "2028-02-29", "2028-02-29"}, // a leap day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startsAt);
        // The shift is the case's instant minus the real time now, in seconds. The object must
        // stay alive for the whole iteration, as both the seeding and the request below run under
        // it.
        const sandbox::SandboxClockShift shift(
            QDateTime::fromString(QString::fromLatin1(c.startsAt), Qt::ISODate).toSecsSinceEpoch() -
            QDateTime::currentSecsSinceEpoch());
        // Must follow the shift: the contract dates are worked out from the sandbox clock at the
        // moment of seeding.
        sandbox::seedSymbolSettingsDesk(server());
        const QDate day = QDate::fromString(QString::fromLatin1(c.indiaDay), Qt::ISODate);
        // Banned symbols are asked for too and the page is made large, so that the whole catalogue
        // comes back in one answer.
        const QJsonArray records =
            call("GET", "/api/v1/admin/symbol?pageNumber=1&pageSize=1000&includeBanned=true", {}, "admin")
                .body.value("data")
                .toObject()
                .value("records")
                .toArray();
        ASSERT_GE(records.size(), sandbox::catalogueSymbols().size());
        // Counts the rows that were really checked; without it the loop would pass if every row
        // were skipped.
        int tradable = 0;
        for (const QJsonValue& value : records) {
            const QJsonObject record = value.toObject();
            // A record without allow_trade counts as tradable, so a missing field cannot hide a
            // contract from the expiry check.
            if (record.value("status").toString() != u"OPEN" || !record.value("allow_trade").toBool(true))
                continue;
            ++tradable;
            const QString symbol = record.value("symbol").toString();
            // The first ten characters are the yyyy-MM-dd part, so a value with a time after the
            // date parses as well.
            const QDate expiry = QDate::fromString(record.value("expiry_date").toString().left(10), Qt::ISODate);
            ASSERT_TRUE(expiry.isValid()) << symbol.toStdString();
            // Equality passes: a contract still trades on its expiry day, as NIFTY does in the
            // 2027-01-31 and 2028-02-29 cases.
            EXPECT_GE(expiry, day) << symbol.toStdString() << " expired on " << expiry.toString().toStdString();
            if (symbol == u"NIFTY") {
                EXPECT_EQ(expiry, QDate::fromString(QString::fromLatin1(c.niftyExpiry), Qt::ISODate));
            } else if (symbol == u"GOLDNEXT") {
                EXPECT_GT(expiry, sandbox::catalogueMonthEnd(day)) << "the next month's contract";
            }
        }
        EXPECT_GT(tradable, 0);
    }
}

// A symbol edited in the symbol master (lot size, expiry) reads the same in the watchlist's rows
// and in the trade context the ticket asks for.
TEST_F(SandboxMarketWatchTest, WatchlistRowsAndTradeContextCarryTheSymbolMastersEdits) {
    ASSERT_EQ(call("PUT", "/api/v1/admin/symbol/1", {{"lot_size", 10}, {"expiry_date", "2026-12-28"}}, "admin").status,
              200);
    const MwAnswer created = call("POST", "/api/v1/users/me/watchlists", {{"name", "Metals"}}, "client");
    ASSERT_EQ(created.status, 200);
    const QString symbols = "/api/v1/users/me/watchlists/" +
                            QString::number(created.body.value("data").toObject().value("id").toInteger()) + "/symbols";
    ASSERT_EQ(call("POST", symbols, {{"symbol_id", 1}, {"sequence", 1}}, "client").status, 200);
    // An empty "records" does not crash here: at(0) then gives an undefined value, which turns
    // into an empty object and fails the checks below.
    const QJsonObject row = call("GET", symbols + "?pageNumber=1&pageSize=100", {}, "client")
                                .body.value("data")
                                .toObject()
                                .value("records")
                                .toArray()
                                .at(0)
                                .toObject();
    EXPECT_EQ(row.value("symbol").toString(), "GOLD");
    EXPECT_EQ(row.value("lot_size").toInt(), 10);
    EXPECT_EQ(row.value("expiry_date").toString(), "2026-12-28");
    const QJsonObject context = call("GET", "/api/v1/admin/symbol/1", {}, "client").body.value("data").toObject();
    EXPECT_EQ(context.value("lot_size").toInt(), 10);
    EXPECT_EQ(context.value("expiry_date").toString(), "2026-12-28");
}

TEST_F(SandboxMarketWatchTest, WatchlistSymbolsAddResequenceAndDeleteWithABody) {
    const MwAnswer created = call("POST", "/api/v1/users/me/watchlists", {{"name", "All"}});
    ASSERT_EQ(created.status, 200);
    const QString id = QString::number(created.body.value("data").toObject().value("id").toInteger());
    const QString symbols = "/api/v1/users/me/watchlists/" + id + "/symbols";
    EXPECT_EQ(call("POST", symbols, {{"symbol_id", 1}, {"sequence", 1}}).status, 200);
    EXPECT_EQ(call("POST", symbols, {{"symbol_id", 4}, {"sequence", 2}}).status, 200);
    // A symbol can be in a list once; a different sequence number does not make the second entry
    // acceptable.
    EXPECT_EQ(call("POST", symbols, {{"symbol_id", 4}, {"sequence", 3}}).status, 409);
    // GOLD moves from 1 to 5, behind NIFTY at 2, so the rows must come back in sequence order and
    // not in the order they were added.
    EXPECT_EQ(call("PATCH", symbols, {{"symbol_id", 1}, {"sequence", 5}}).status, 200);
    EXPECT_EQ(symbolsOf(call("GET", symbols + "?pageNumber=1&pageSize=100")), (QStringList{"NIFTY", "GOLD"}));
    // The symbol to remove is named in the request body, not in the path; repeating the request
    // below finds nothing and gets 404.
    EXPECT_EQ(call("DELETE", symbols, {{"symbol_id", 4}}).status, 200);
    EXPECT_EQ(symbolsOf(call("GET", symbols + "?pageNumber=1&pageSize=100")), QStringList{"GOLD"});
    EXPECT_EQ(call("DELETE", symbols, {{"symbol_id", 4}}).status, 404);
    EXPECT_EQ(call("PUT", "/api/v1/users/me/watchlists/" + id, {{"name", "Metals"}}).status, 200);
    EXPECT_EQ(call("DELETE", "/api/v1/users/me/watchlists/" + id).status, 200);
    EXPECT_EQ(call("GET", symbols).status, 404);
}

// Each user keeps their own watchlists: another user's list is neither listed nor reachable.
TEST_F(SandboxMarketWatchTest, EveryUserHasTheirOwnWatchlists) {
    const MwAnswer mine = call("POST", "/api/v1/users/me/watchlists", {{"name", "All"}}, "superadmin");
    ASSERT_EQ(mine.status, 200);
    const QString id = QString::number(mine.body.value("data").toObject().value("id").toInteger());
    const QString symbols = "/api/v1/users/me/watchlists/" + id + "/symbols";
    EXPECT_EQ(call("POST", symbols, {{"symbol_id", 1}, {"sequence", 1}}, "superadmin").status, 200);
    const auto listed = [&](const QString& user) {
        return call("GET", "/api/v1/users/me/watchlists?pageNumber=1&pageSize=100", {}, user)
            .body.value("data")
            .toObject()
            .value("records")
            .toArray()
            .size();
    };
    EXPECT_EQ(listed("superadmin"), 1);
    // Has to be checked before the client creates a list of its own further down.
    EXPECT_EQ(listed("client"), 0);
    // Another user's list answers 404, the same as one that does not exist, for reading and for
    // adding alike.
    EXPECT_EQ(call("GET", symbols, {}, "client").status, 404);
    EXPECT_EQ(call("POST", symbols, {{"symbol_id", 4}, {"sequence", 2}}, "client").status, 404);
    EXPECT_EQ(symbolsOf(call("GET", symbols + "?pageNumber=1&pageSize=100", {}, "superadmin")), QStringList{"GOLD"});
    // The same name is used again on purpose: names may repeat between users, while ids may not.
    const MwAnswer theirs = call("POST", "/api/v1/users/me/watchlists", {{"name", "All"}}, "client");
    EXPECT_NE(theirs.body.value("data").toObject().value("id").toInteger(), id.toLongLong());
}

// A round of the market is the server's own work, as a request is: told by `handling` around it,
// with what the trading engine and the ledger do on it, once however deeply it is nested.
TEST_F(SandboxMarketWatchTest, ARoundOfTheMarketIsToldAsTheServersWork) {
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    ASSERT_NE(stream, nullptr);
    // With ticking left on, a round of the stream's own could add entries to the recorded signals
    // and upset the exact comparisons.
    stream->setTicking(false);
    QList<bool> told;
    bool steppedWhileBusy = false;
    QObject::connect(&server(), &sandbox::SandboxServer::handling, [&](bool busy) { told << busy; });
    // At this moment the list must hold a single true: work has been announced and its end has
    // not, which places the round inside the busy span.
    QObject::connect(stream, &sandbox::MarketStream::stepped, [&] { steppedWhileBusy = told == QList<bool>{true}; });
    stream->step();
    EXPECT_TRUE(steppedWhileBusy);
    EXPECT_EQ(told, (QList<bool>{true, false}));
    told.clear();
    {
        // The outer scope announces the work, so the hold inside it must add no second true. The
        // false comes when this object is destroyed at the closing brace.
        const sandbox::SandboxServer::Working outer(server());
        stream->hold(QStringLiteral("GOLD"), 100);
        EXPECT_EQ(told, QList<bool>{true});
    }
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

TEST_F(SandboxMarketWatchTest, TheMarketSocketTicksEverySubscribedSymbol) {
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    ASSERT_NE(stream, nullptr);
    stream->setTicking(false);
    QWebSocket client;
    QStringList received;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& t) { received.append(t); });
    QNetworkRequest opening(QUrl(server().socketUrl().toString() + sandbox::SandboxServer::kMarketStreamPath));
    // The socket is opened as a user too: the bearer token goes into the opening request, so it
    // has to be set before open().
    opening.setRawHeader(
        "Authorization",
        "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("client")))
                        .toUtf8());
    client.open(opening);
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5s));
    client.sendTextMessage(R"({"action":"subscribe","symbols":["ZINCMINI"]})");
    // Sending only hands the message to the socket. Stepping before the server has counted the
    // subscription could run the round with nobody to send it to.
    ASSERT_TRUE(waitUntil([&] { return stream->subscriptionCounts().value("ZINCMINI") == 1; }, 5s));
    stream->step();
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 5s));
    EXPECT_TRUE(received.first().contains("ZINCMINI"));
    // Both formats carry what the market rows show: the quantities at the best bid and ask (the
    // book's first levels), the circuit limits and the exchange's time of the tick.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    stream->step();
    // One subscribed symbol and one round give one frame, so two steps make exactly two.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }, 5s));
    for (const QString& text : received) {
        SCOPED_TRACE(text.toStdString());
        const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
        // A frame holds its prices either under "data" or at the top level; both shapes are
        // brought to one object here.
        const QJsonObject prices = frame.contains("data") ? frame.value("data").toObject() : frame;
        const QJsonObject depth = prices.value("depth").toObject();
        // A missing quantity reads as -1 and a missing book level as 0, so the two cannot match by
        // both being absent.
        EXPECT_EQ(prices.value("buy_qty").toInteger(-1),
                  depth.value("buy").toArray().first().toObject().value("quantity").toInteger());
        EXPECT_EQ(prices.value("sell_qty").toInteger(-1),
                  depth.value("sell").toArray().first().toObject().value("quantity").toInteger());
        EXPECT_GT(prices.value("lower_circuit_limit").toDouble(), 0);
        EXPECT_GT(prices.value("upper_circuit_limit").toDouble(), prices.value("lower_circuit_limit").toDouble());
        // The first frame was made before this start time was read, hence the allowance of 60,000
        // ms.
        EXPECT_GT(prices.value("timestamp").toDouble(), double(before - 60'000));
        EXPECT_LE(prices.value("timestamp").toDouble(), double(QDateTime::currentMSecsSinceEpoch()));
    }
}

} // namespace
} // namespace brakenvale::test
