#include "sandbox/account_stream.h"
#include "sandbox/books_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

using sandbox::EngineOrderRequest;
using sandbox::EngineOrderSide;
using sandbox::EngineOrderStatus;
using sandbox::EngineOrderType;
using sandbox::EngineQuote;
using sandbox::TradingEngine;

struct EngineAnswer {
    int status = 0;
    QJsonObject body;
};

QCoro::Task<EngineAnswer> engineSend(QNetworkAccessManager& nam, QString method, QUrl url, QByteArray body,
                                     QString token) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method.toLatin1(), body));
    co_await reply.get();
    co_return EngineAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                           QJsonDocument::fromJson(reply->readAll()).object()};
}

// The engine of a full sandbox, its prices set by the test; the market stream keeps ticking but
// its prices no longer reach the engine. The matching is tried on its own: every profile holds the
// engine's starting credit and fills are free (the ledger's rules have their own tests).
class TradingEngineTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        engine = TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        engine->setRules({});
        engine->setPriceSource([this](const QString& symbol) -> std::optional<EngineQuote> {
            if (!bids.contains(symbol))
                return std::nullopt;
            return EngineQuote{bids.value(symbol), bids.value(symbol) + 1};
        });
    }
    EngineOrderRequest order(EngineOrderSide side, EngineOrderType type, double lots, double price = 0,
                             const QString& symbol = QStringLiteral("GOLD")) {
        EngineOrderRequest r;
        r.symbol = symbol;
        r.side = side;
        r.type = type;
        r.lots = lots;
        r.price = price;
        r.profileId = 5;
        return r;
    }
    EngineAnswer call(const char* method, const QString& path, const QByteArray& body = {},
                      const QString& user = QString()) {
        QString token;
        if (const auto account = sandbox::SandboxAccounts::byUserName(user))
            token = sandbox::SandboxAccounts::tokenFor(*account);
        return runTask(engineSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), body, token))
            .value_or(EngineAnswer{});
    }

    TradingEngine* engine = nullptr;
    QHash<QString, double> bids{{QStringLiteral("GOLD"), 1000}, {QStringLiteral("SILVER"), 500}};
    QNetworkAccessManager nam;
};

TEST_F(TradingEngineTest, MarketOrdersFillAtTheQuoteAndNetThePosition) {
    // GOLD trades in lots of 100. Buy 2 lots at the ask 1001, add 1 lot at 1011, sell 4 at 1030.
    auto first = engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 2));
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    EXPECT_EQ(first.order->status, EngineOrderStatus::filled);
    EXPECT_DOUBLE_EQ(first.order->executionPrice, 1001);
    EXPECT_EQ(first.order->quantity, 200);
    bids[QStringLiteral("GOLD")] = 1010;
    engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1));
    auto held = engine->position(5, 1);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->netQuantity, 300);
    EXPECT_NEAR(held->averagePrice, (1001.0 * 200 + 1011.0 * 100) / 300, 1e-9);

    bids[QStringLiteral("GOLD")] = 1030;
    const double average = held->averagePrice;
    engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 4));
    held = engine->position(5, 1);
    EXPECT_EQ(held->netQuantity, -100); // reversed: 300 closed, 100 short at the bid
    EXPECT_DOUBLE_EQ(held->averagePrice, 1030);
    EXPECT_DOUBLE_EQ(held->netLots, -1);
    EXPECT_NEAR(held->realisedPnl, (1030 - average) * 300, 1e-6);

    const auto wallet = engine->wallet(5);
    EXPECT_NEAR(wallet.realisedPnl, held->realisedPnl, 1e-9);
    EXPECT_NEAR(wallet.usedMargin, TradingEngine::requiredMargin(100, 1030), 1e-9);
    // Short 100 valued at the ask 1031.
    EXPECT_NEAR(wallet.unrealisedPnl, -100.0, 1e-9);
    EXPECT_NEAR(wallet.freeMargin(), wallet.equity() - wallet.usedMargin, 1e-9);
    EXPECT_EQ(engine->wallet(3).creditBalance, TradingEngine::kStartingCredit); // other profiles untouched
}

// Every filled trade carries what it realised, once, from the fill: a closing fill its closed
// units against their cost, an opening one 0; the REST list, the live message and the staff's
// document say the same, a replay after a trade is taken back keeps it, and the trades' figures
// add up to the ledger's realised P&L.
TEST_F(TradingEngineTest, EveryTradeCarriesWhatItsFillRealised) {
    QHash<qint64, QJsonObject> told; // the live order messages, by order id
    QObject::connect(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published,
                     [&told](const QString& channel, const QJsonObject& message) {
                         const QJsonObject data = message.value("data").toObject();
                         if (channel == u"orders" && message.value("event").toString() == u"order.filled")
                             told.insert(data.value("id").toInteger(), data);
                     });
    // Buy 200 GOLD at the ask 1001.35; sell 100 at the bid 1012.48: (1012.48 - 1001.35) x 100.
    bids[QStringLiteral("GOLD")] = 1000.35;
    const auto buy = engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 2));
    ASSERT_TRUE(buy.ok()) << buy.message.toStdString();
    bids[QStringLiteral("GOLD")] = 1012.48;
    const auto sell = engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 1));
    ASSERT_TRUE(sell.ok()) << sell.message.toStdString();
    // A later buy at 1005.10, taken back: the position is replayed without it.
    bids[QStringLiteral("GOLD")] = 1004.10;
    const auto later = engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1));
    ASSERT_TRUE(later.ok());
    ASSERT_TRUE(engine->deleteFilled(later.order->id, QStringLiteral("Wrong trade"), QStringLiteral("admin")).ok());

    const QHash<qint64, QString> expected{{buy.order->id, QStringLiteral("0.00")},
                                          {sell.order->id, QStringLiteral("1113.00")}};
    QHash<qint64, QString> listed;
    for (const QJsonValue& v : call("GET", "/api/v1/orders?status=FILLED&profile_id=5&pageSize=50", {}, "admin")
                                   .body.value("data")
                                   .toObject()
                                   .value("records")
                                   .toArray())
        listed.insert(v.toObject().value("id").toInteger(), v.toObject().value("realized_gross_pnl").toString());
    EXPECT_EQ(listed, expected) << "the REST trades list";
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_EQ(told.value(it.key()).value("realized_gross_pnl").toString(), it.value()) << "live " << it.key();
        EXPECT_EQ(engine->order(it.key())->realisedPnl.toFixed(2), it.value()) << "kept " << it.key();
    }

    // The staff's document of the trades book: the P/L column of each trade's row.
    sandbox::SandboxRequest request;
    request.headers.insert(
        QStringLiteral("authorization"),
        QStringLiteral("Bearer ") +
            sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))));
    request.query.addQueryItem(QStringLiteral("profile_id"), QStringLiteral("5"));
    const std::optional<QList<QStringList>> rows =
        sandbox::booksExportRows(server(), request, QStringLiteral("trades"));
    ASSERT_TRUE(rows && !rows->isEmpty());
    const qsizetype pl = rows->first().indexOf(QStringLiteral("P/L"));
    ASSERT_GE(pl, 0);
    QHash<qint64, QString> documented;
    for (qsizetype r = 1; r < rows->size(); ++r)
        documented.insert(rows->at(r).value(0).toLongLong(), rows->at(r).value(pl));
    EXPECT_EQ(documented, expected) << "the staff's document";

    // The trades' P/L adds up to what the ledger and the position realised.
    DecimalAmount ledger;
    for (const sandbox::LedgerPosition& p : sandbox::ledgerOpenPeriod(server(), [](int id) { return id == 5; }))
        ledger += p.realised;
    EXPECT_EQ(ledger.toFixed(2), QStringLiteral("1113.00"));
    EXPECT_NEAR(engine->position(5, 1)->realisedPnl, 1113.0, 1e-9);
    EXPECT_NEAR(engine->wallet(5).realisedPnl, 1113.0, 1e-9);
}

TEST_F(TradingEngineTest, RestingOrdersFillOnlyOnceThePriceReachesThem) {
    struct Case {
        const char* name;
        EngineOrderSide side;
        EngineOrderType type;
        double level;
        double notYet;    // a bid that leaves it resting
        double reached;   // a bid that fills it
        double fillPrice; // limit at its level, stop at the market then
    };
    const Case cases[] = {
        {"buy limit below", EngineOrderSide::buy, EngineOrderType::limit, 950, 950, 949, 950},
        {"sell limit above", EngineOrderSide::sell, EngineOrderType::limit, 1050, 1049, 1050, 1050},
        {"buy stop above", EngineOrderSide::buy, EngineOrderType::stop, 1050, 1048, 1060, 1061},
        {"sell stop below", EngineOrderSide::sell, EngineOrderType::stop, 950, 951, 940, 940},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bids[QStringLiteral("GOLD")] = 1000;
        auto placed = engine->place(order(c.side, c.type, 1, c.level));
        ASSERT_TRUE(placed.ok());
        EXPECT_EQ(placed.order->status, EngineOrderStatus::pending);
        bids[QStringLiteral("GOLD")] = c.notYet;
        engine->matchPending();
        EXPECT_EQ(engine->order(placed.order->id)->status, EngineOrderStatus::pending);
        bids[QStringLiteral("GOLD")] = c.reached;
        engine->matchPending();
        const auto filled = engine->order(placed.order->id);
        EXPECT_EQ(filled->status, EngineOrderStatus::filled);
        EXPECT_DOUBLE_EQ(filled->executionPrice, c.fillPrice);
        engine->matchPending(); // a filled order never fills twice
    }
    EXPECT_EQ(engine->orders(5).size(), 4);
    EXPECT_TRUE(engine->pendingOrders(5).isEmpty());
    // Two buys and two sells of one lot each: flat again.
    EXPECT_EQ(engine->position(5, 1)->netQuantity, 0);
}

TEST_F(TradingEngineTest, CancelModifyAndRejections) {
    auto resting = engine->place(order(EngineOrderSide::buy, EngineOrderType::limit, 1, 900));
    auto changed = engine->modify(resting.order->id, {.lots = 3, .price = 905});
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed.order->quantity, 300);
    EXPECT_DOUBLE_EQ(changed.order->price, 905);
    EXPECT_EQ(engine->modify(resting.order->id, {.quantity = 0}).status, 422);
    // The order record names who cancelled it: the admin here, not the order's owner.
    const auto cancelled = engine->cancel(resting.order->id, QStringLiteral("admin"));
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(sandbox::TradingEngine::orderRecord(*cancelled.order).value("cancelled_by").toString(), "admin");
    EXPECT_EQ(engine->order(resting.order->id)->status, EngineOrderStatus::cancelled);
    EXPECT_EQ(engine->cancel(resting.order->id).status, 404); // no second cancel
    EXPECT_EQ(engine->modify(resting.order->id, {.price = 1}).status, 404);
    bids[QStringLiteral("GOLD")] = 800;
    engine->matchPending();
    EXPECT_EQ(engine->order(resting.order->id)->status, EngineOrderStatus::cancelled);

    struct Case {
        const char* name;
        EngineOrderRequest request;
        QString message;
    };
    EngineOrderRequest tooBig = order(EngineOrderSide::buy, EngineOrderType::market, 1'000'000);
    EngineOrderRequest noLimit = order(EngineOrderSide::buy, EngineOrderType::limit, 1);
    EngineOrderRequest noStop = order(EngineOrderSide::sell, EngineOrderType::stop, 1);
    EngineOrderRequest noLots = order(EngineOrderSide::buy, EngineOrderType::market, 0);
    EngineOrderRequest noPrice = order(EngineOrderSide::buy, EngineOrderType::market, 1, 0, QStringLiteral("TCS"));
    const Case cases[] = {{"margin", tooBig, QStringLiteral("Insufficient margin")},
                          {"limit", noLimit, QStringLiteral("Limit price is required.")},
                          {"stop", noStop, QStringLiteral("Stop price is required.")},
                          {"lots", noLots, QStringLiteral("Lots must be above 0")},
                          {"price", noPrice, QStringLiteral("No price for TCS.")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = engine->place(c.request);
        EXPECT_EQ(result.status, 422);
        EXPECT_EQ(result.message, c.message);
        ASSERT_TRUE(result.order);
        EXPECT_EQ(result.order->status, EngineOrderStatus::rejected);
    }
    EngineOrderRequest unknown = order(EngineOrderSide::buy, EngineOrderType::market, 1, 0, QStringLiteral("NOPE"));
    EXPECT_FALSE(engine->place(unknown).order);
    EXPECT_FALSE(engine->position(5, 1)); // nothing ever filled
}

// A symbol of whole lots (GOLD, 100 a lot, on MCX) takes no part of one, whether given in lots
// or in units, placed or changed; a part of a lot that only reduces a position closes it. NSE's
// symbols trade in parts of a lot, and the symbol's record says which it is.
TEST_F(TradingEngineTest, ASymbolOfWholeLotsTakesNoPartOfOne) {
    const QString refusal =
        QStringLiteral("GOLD trades in whole lots only: 150 is not a multiple of its lot size 100.");
    const auto lots = engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1.5));
    EXPECT_EQ(lots.status, 422);
    EXPECT_EQ(lots.message, refusal);
    const EngineAnswer units =
        call("POST", "/api/v1/orders", R"({"symbol":"GOLD","side":"BUY","order_type":"MARKET","quantity":150})",
             QStringLiteral("client"));
    EXPECT_EQ(units.status, 422);
    EXPECT_EQ(units.body.value("message").toString(), refusal);
    EXPECT_FALSE(engine->position(5, 1)) << "nothing filled";

    const auto resting = engine->place(order(EngineOrderSide::buy, EngineOrderType::limit, 2, 900));
    ASSERT_TRUE(resting.ok()) << resting.message.toStdString();
    EXPECT_EQ(engine->modify(resting.order->id, {.lots = 1.5}).message, refusal);
    EXPECT_EQ(engine->order(resting.order->id)->quantity, 200);

    const auto nifty = engine->place(order(EngineOrderSide::buy, EngineOrderType::limit, 0.5, 100, "NIFTY"));
    EXPECT_TRUE(nifty.ok()) << nifty.message.toStdString();
    for (const auto& [id, oddLot] : {std::pair{1, false}, std::pair{4, true}}) {
        const EngineAnswer record = call("GET", QStringLiteral("/api/v1/admin/symbol/%1").arg(id), {}, "client");
        EXPECT_EQ(record.body.value("data").toObject().value("odd_lot").toBool(!oddLot), oddLot) << id;
    }

    // A held part of a lot (from before the rule) is closed as it is held.
    ASSERT_TRUE(engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 2)).ok());
    EXPECT_EQ(engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 2.5)).message,
              QStringLiteral("GOLD trades in whole lots only: 250 is not a multiple of its lot size 100."));
    sandbox::EngineRules oddLots;
    oddLots.oddLot = [](qint64) { return std::optional<bool>(true); };
    engine->setRules(oddLots);
    ASSERT_TRUE(engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 0.5)).ok());
    const auto oddResting = engine->place(order(EngineOrderSide::buy, EngineOrderType::limit, 1.5, 900));
    ASSERT_TRUE(oddResting.ok()) << oddResting.message.toStdString();
    engine->setRules({});
    // Resting since parts of a lot were taken: Pending to Success is refused, the order stands.
    EXPECT_EQ(engine->fillAtMarket(oddResting.order->id).message, refusal);
    EXPECT_EQ(engine->order(oddResting.order->id)->status, EngineOrderStatus::pending);
    ASSERT_TRUE(engine->cancel(oddResting.order->id).ok());
    EXPECT_TRUE(engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 1.5)).ok());
    EXPECT_EQ(engine->position(5, 1)->netQuantity, 0);
}

TEST_F(TradingEngineTest, TheMarketStreamDrivesPricesAndMatching) {
    // A limit order the price has already passed fills at once, at the better market price.
    auto marketable = engine->place(order(EngineOrderSide::buy, EngineOrderType::limit, 1, 5000));
    EXPECT_EQ(marketable.order->status, EngineOrderStatus::filled);
    EXPECT_DOUBLE_EQ(marketable.order->executionPrice, 1001);

    auto resting = engine->place(order(EngineOrderSide::sell, EngineOrderType::limit, 1, 1100));
    bids[QStringLiteral("GOLD")] = 1200;
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    stream->setTicking(false);
    stream->step(); // every round of the stream runs the matching step
    EXPECT_EQ(engine->order(resting.order->id)->status, EngineOrderStatus::filled);
    EXPECT_DOUBLE_EQ(engine->order(resting.order->id)->executionPrice, 1200);

    // Without a price source of its own the engine trades at the stream's simulated price.
    engine->setPriceSource({});
    const double bid = stream->priceOf(QStringLiteral("SILVER"));
    auto filled = engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1, 0, QStringLiteral("SILVER")));
    EXPECT_DOUBLE_EQ(filled.order->executionPrice, sandbox::MarketStream::askOf(bid));
}

// A market order fills at the quote the market watch shows: the feed's ask with the symbol's
// sell spread, rounded once (Gold: 0.25 % and whole rupees; Crude Oil: 2 %, to the paisa), the
// bid whole where the symbol is quoted in whole rupees. Gold held at 71,000.76 asks 71,014.96 on
// the feed, 71,192.4974 marked up: 71,192 on the watch, never 71,193 by way of 71,192.50.
TEST_F(TradingEngineTest, MarketOrdersFillAtTheQuoteTheMarketWatchShows) {
    engine->setPriceSource({});
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    stream->setTicking(false);
    struct Case {
        const char* symbol;
        double bid;
        double buyFill;
        double sellFill;
    };
    const Case cases[] = {
        {"GOLD", 71'000.76, 71'192, 71'001},
        {"CRUDEOIL", 6'306.01, 6'433.42, 6'306.01},
        {"SILVER", 88'400, 88'417.68, 88'400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        stream->hold(symbol, c.bid);
        const auto bought = engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1, 0, symbol));
        ASSERT_TRUE(bought.ok()) << bought.message.toStdString();
        EXPECT_DOUBLE_EQ(bought.order->executionPrice, c.buyFill);
        const auto sold = engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 1, 0, symbol));
        ASSERT_TRUE(sold.ok()) << sold.message.toStdString();
        EXPECT_DOUBLE_EQ(sold.order->executionPrice, c.sellFill);
    }
}

TEST_F(TradingEngineTest, AReducingOrderNeedsNoFreeMargin) {
    // 1,800 lots of GOLD at 1001 use 9,009,000 of margin out of 10,000,000.
    ASSERT_TRUE(engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1800)).ok());
    bids[QStringLiteral("GOLD")] = 1000;
    EXPECT_EQ(engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 300)).message,
              QStringLiteral("Insufficient margin"));
    EXPECT_TRUE(engine->place(order(EngineOrderSide::sell, EngineOrderType::market, 1800)).ok());
}

TEST_F(TradingEngineTest, EveryChangeIsPublishedOnTheAccountStream) {
    QStringList events;
    QObject::connect(engine, &TradingEngine::orderChanged, engine,
                     [&](const sandbox::EngineOrder& o) { events << TradingEngine::statusText(o.status); });
    QSignalSpy positions(engine, &TradingEngine::positionChanged);
    QSignalSpy wallets(engine, &TradingEngine::walletChanged);
    const qint64 before = server().property("bv_account_sequence").toLongLong();
    engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1)); // 3 events (no deal: it opens)
    auto limit = engine->place(order(EngineOrderSide::buy, EngineOrderType::limit, 1, 10)); // 1
    engine->cancel(limit.order->id);                                                        // 1
    engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 0));                 // 2
    EXPECT_EQ(events, (QStringList{"FILLED", "PENDING", "CANCELLED", "REJECTED"}));
    EXPECT_EQ(positions.count(), 1);
    EXPECT_EQ(wallets.count(), 1);
    EXPECT_EQ(server().property("bv_account_sequence").toLongLong() - before, 7);
}

TEST_F(TradingEngineTest, OrderRouteChecksWhoMayTradeForWhom) {
    struct Case {
        const char* name;
        const char* user;
        int profile; // 0: none in the body
        int status;
        int tradedFor;
    };
    const Case cases[] = {
        {"client for itself", "client", 0, 200, 5},
        {"client names itself", "client", 5, 200, 5},
        {"client for another client", "client", 6, 403, 0},
        {"broker for its own client", "bkbroker1", 2000, 200, 2000},
        {"broker for another's client", "broker", 5, 403, 0},
        {"broker for an admin", "broker", 2, 403, 0},
        {"broker for nobody", "broker", 99, 403, 0},
        {"master for its client", "master", 7, 200, 7},
        {"master outside its tree", "master", 2000, 403, 0},
        {"admin for itself", "admin", 0, 200, 2},
        {"no sign-in", "", 7, 401, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject body{{"symbol", "SILVER"}, {"side", "BUY"}, {"order_type", "MARKET"},
                         {"quantity", "30"},   {"price", ""},   {"stop_price", ""}};
        if (c.profile > 0)
            body.insert("profile_id", c.profile);
        const EngineAnswer answer =
            call("POST", QStringLiteral("/api/v1/orders/"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                 QString::fromLatin1(c.user));
        EXPECT_EQ(answer.status, c.status);
        if (c.status == 200) {
            const QJsonObject data = answer.body.value("data").toObject();
            EXPECT_EQ(data.value("profile_id").toInt(), c.tradedFor);
            EXPECT_EQ(data.value("status").toString(), "FILLED");
            EXPECT_EQ(data.value("quantity").toString(), "30");
            EXPECT_EQ(data.value("lots").toString(), "1");
            EXPECT_EQ(data.value("execution_price").toString(), "501");
        } else if (c.status == 403) {
            EXPECT_EQ(answer.body.value("message").toString(), "You are not allowed to trade for this client.");
        }
    }
    EXPECT_EQ(engine->positions().size(), 4); // profiles 5, 2000, 7 and 2, and none for a refusal
}

TEST_F(TradingEngineTest, StopOrderBodyTakesTheStopPriceAndTextNumbers) {
    const EngineAnswer answer = call(
        "POST", QStringLiteral("/api/v1/orders/"),
        R"({"symbol":"nifty","side":"SELL","order_type":"sl","time_in_force":"GTC","quantity":"75","price":"","stop_price":"990.50"})",
        QStringLiteral("client"));
    ASSERT_EQ(answer.status, 200);
    const QJsonObject data = answer.body.value("data").toObject();
    EXPECT_EQ(data.value("order_type").toString(), "SL");
    EXPECT_EQ(data.value("stop_price").toString(), "990.5");
    EXPECT_EQ(data.value("lots").toString(), "1.5");
    EXPECT_EQ(data.value("status").toString(), "PENDING");
    EXPECT_EQ(call("POST", QStringLiteral("/api/v1/orders/"), R"({"symbol":"GOLD","order_type":"ICEBERG"})",
                   QStringLiteral("client"))
                  .status,
              422);
}

TEST_F(TradingEngineTest, WalletAndTradeContextRoutes) {
    engine->place(order(EngineOrderSide::buy, EngineOrderType::market, 1)); // profile 5: 100 GOLD at 1001
    const QJsonObject summary =
        call("GET", "/api/v1/wallet/margin-summary", {}, "client").body.value("data").toObject();
    EXPECT_DOUBLE_EQ(summary.value("used_margin").toDouble(), TradingEngine::requiredMargin(100, 1001));
    EXPECT_DOUBLE_EQ(summary.value("credit_balance").toDouble(), TradingEngine::kStartingCredit);
    EXPECT_DOUBLE_EQ(summary.value("available_margin").toDouble(),
                     TradingEngine::kStartingCredit - 100 - TradingEngine::requiredMargin(100, 1001));
    const QJsonObject balance = call("GET", "/api/v1/wallet/balance", {}, "client").body.value("data").toObject();
    EXPECT_EQ(balance.value("profile_id").toInt(), 5);
    EXPECT_DOUBLE_EQ(balance.value("equity").toDouble(), TradingEngine::kStartingCredit - 100);
    EXPECT_EQ(call("GET", "/api/v1/wallet/balance?profile_id=6", {}, "client").status, 403);
    EXPECT_EQ(call("GET", "/api/v1/wallet/balance?profile_id=5", {}, "master").status, 200);
    EXPECT_EQ(call("GET", "/api/v1/wallet/balance?profile_id=5", {}, "broker").status, 403);
    EXPECT_EQ(call("GET", "/api/v1/wallet/balance").status, 401);

    const QJsonObject context = call("GET", "/api/v1/admin/symbol/1", {}, "client").body.value("data").toObject();
    EXPECT_EQ(context.value("symbol").toString(), "GOLD");
    EXPECT_EQ(context.value("lot_size").toInt(), 100);
    EXPECT_DOUBLE_EQ(context.value("tick_size").toDouble(), 1);
    const QJsonObject trade = context.value("trade_context").toObject();
    EXPECT_DOUBLE_EQ(trade.value("margin_summary").toObject().value("used_margin").toDouble(),
                     TradingEngine::requiredMargin(100, 1001));
    // Without margins of its own on MCX the client's context is the administrator's seeded rule.
    EXPECT_TRUE(trade.value("margin_settings").toObject().value("margin_amt_enabled").toBool());
    EXPECT_EQ(trade.value("margin_settings").toObject().value("margin_amt").toDouble(), 5000);
    EXPECT_EQ(call("GET", "/api/v1/admin/symbol/424242", {}, "client").status, 404);
}

} // namespace
} // namespace brakenvale::test
