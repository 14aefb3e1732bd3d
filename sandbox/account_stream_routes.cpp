#include "sandbox/account_stream_routes.h"

#include "sandbox/account_stream.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <memory>

namespace brakenvale::sandbox {
namespace {

// An event on the account stream, to the sockets that subscribed its channel.
void sendAccountEvent(SandboxServer& server, const QString& channel, const QString& event, const QJsonObject& data) {
    TradingEngine::publish(server, channel, event, data);
}

} // namespace

void registerAccountStreamRoutes(SandboxServer& server) {
    // Orders go through the trading engine, which publishes their events: a limit or stop order
    // rests (order.created) until the simulated price reaches it; a market order fills at once
    // and moves the position, the deal and the wallet; an order of no lots is rejected (with its
    // rejection log row); a resting order can be cancelled. The same route answers "/orders/".
    SandboxServer* srv = &server;
    if (!TradingEngine::of(server))
        registerTradingEngine(server);
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"),
                    idempotent(server, [srv](const SandboxRequest& request) {
                        TradingEngine* engine = TradingEngine::of(*srv);
                        QJsonObject body = request.json();
                        // Scripts and tests that name no symbol trade the catalogue's first MCX symbol.
                        if (!body.contains(QLatin1String("symbol")) && !body.contains(QLatin1String("symbol_id")))
                            body.insert(QStringLiteral("symbol"), QStringLiteral("GOLD"));
                        // A side that is neither is refused; none at all is a buy, as scripts send.
                        const QString side = body.value(QLatin1String("side")).toString().trimmed().toUpper();
                        if (body.contains(QLatin1String("side")) && side != u"BUY" && side != u"SELL")
                            return SandboxReply::error(422, QStringLiteral("Side must be BUY or SELL."));
                        const OrderCaller caller = orderCallerOf(request, *srv);
                        const std::optional<EngineOrderRequest> order =
                            engineOrderRequestFromJson(body, caller.ownProfile);
                        if (!order)
                            return SandboxReply::error(422, QStringLiteral("Unknown order type."));
                        if (const std::optional<QString> refusal = orderProfileRefusal(caller, order->profileId))
                            return SandboxReply::error(403, *refusal);
                        // An account switched off takes no new exposure; its positions still close.
                        if (!directoryUserActive(*srv, order->profileId) && !engine->onlyReduces(*order))
                            return SandboxReply::error(403, QStringLiteral("This account is inactive."));
                        const EngineResult result = engine->place(*order);
                        if (!result.ok())
                            return SandboxReply::error(result.status, result.message);
                        return SandboxReply::ok(engine->pricedOrderRecord(*result.order), result.message);
                    }));
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/{id}/cancel"),
                    idempotent(server, [srv](const SandboxRequest& request) {
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        TradingEngine* engine = TradingEngine::of(*srv);
                        const std::optional<EngineOrder> existing = engine->order(id);
                        if (existing) {
                            if (const std::optional<QString> refusal =
                                    orderProfileRefusal(orderCallerOf(request, *srv), existing->profileId))
                                return SandboxReply::error(403, *refusal);
                        }
                        const std::optional<SandboxAccount> actor = SandboxAccounts::fromRequest(request);
                        const EngineResult result = engine->cancel(id, actor ? actor->userName : QString());
                        if (!result.ok())
                            return SandboxReply::error(result.status, result.message);
                        return SandboxReply::ok(engine->pricedOrderRecord(*result.order), result.message);
                    }));
    // A credit transfer between two profiles, both named (422 otherwise).
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/wallet/transfer"), [srv](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            // Both profiles are named, as whole ids, or nothing is told as moved.
            const auto profileOf = [&body](const char* key) -> qint64 {
                const QJsonValue value = body.value(QLatin1String(key));
                bool ok = value.isDouble();
                const qint64 id = value.isString() ? value.toString().trimmed().toLongLong(&ok) : value.toInteger(0);
                return ok && id > 0 ? id : 0;
            };
            const qint64 from = profileOf("from_profile_id");
            const qint64 to = profileOf("to_profile_id");
            if (from <= 0 || to <= 0)
                return SandboxReply::error(422, QStringLiteral("from_profile_id and to_profile_id are required."));
            const int transfer = srv->property("bv_wallet_transfer").toInt() + 1;
            srv->setProperty("bv_wallet_transfer", transfer);
            const QJsonObject txn{{QStringLiteral("transaction_id"), QStringLiteral("sbx-%1").arg(transfer)},
                                  {QStringLiteral("txn_type"), QStringLiteral("CREDIT_TRANSFER")},
                                  {QStringLiteral("amount"), body.value(QLatin1String("amount")).toDouble(100)},
                                  {QStringLiteral("from_profile_id"), from},
                                  {QStringLiteral("to_profile_id"), to}};
            sendAccountEvent(*srv, QStringLiteral("wallet"), QStringLiteral("wallet.credit"), txn);
            return SandboxReply::ok(txn, QStringLiteral("Credit transferred"));
        });
    // An exchange opened or closed.
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/admin/market-status"), [srv](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            const bool open = body.value(QLatin1String("open")).toBool(true);
            const QString name = body.value(QLatin1String("exchange")).toString(QStringLiteral("MCX"));
            const QJsonObject data{
                {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                {QStringLiteral("reason"), QStringLiteral("manual")},
                {QStringLiteral("changed"),
                 QJsonArray{
                     QJsonObject{{QStringLiteral("name"), name},
                                 {QStringLiteral("from"), open ? QStringLiteral("closed") : QStringLiteral("open")},
                                 {QStringLiteral("to"), open ? QStringLiteral("open") : QStringLiteral("closed")}}}}};
            sendAccountEvent(*srv, QStringLiteral("market_status"), QStringLiteral("market_status.updated"), data);
            return SandboxReply::ok(data);
        });
}
} // namespace brakenvale::sandbox
