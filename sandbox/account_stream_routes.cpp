#include "sandbox/account_stream_routes.h"

#include "sandbox/account_stream.h"
#include "sandbox/sandbox_server.h"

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
    AccountStream* stream = AccountStream::of(server);
    if (!stream)
        return;
    const qint64 sequence = server.property("bv_account_sequence").toLongLong() + 1;
    server.setProperty("bv_account_sequence", sequence);
    stream->publish(channel, QJsonObject{{QStringLiteral("event"), event},
                                         {QStringLiteral("sequence_id"), sequence},
                                         {QStringLiteral("data"), data}});
}

} // namespace

void registerAccountStreamRoutes(SandboxServer& server) {
    // Orders: a limit or stop order rests (order.created); a market order fills at once and
    // moves the position, the deal and the wallet; an order of no lots is rejected (with its
    // rejection log row); a resting order can be cancelled.
    struct SandboxOrders {
        int nextId = 5000;
        QHash<int, QJsonObject> resting;
    };
    auto orders = std::make_shared<SandboxOrders>();
    SandboxServer* srv = &server;
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/orders"), [srv, orders](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            const int id = ++orders->nextId;
            const QString type = body.value(QLatin1String("order_type")).toString(QStringLiteral("MARKET")).toUpper();
            const double lots = body.value(QLatin1String("lots")).toDouble(1);
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            QJsonObject order{
                {QStringLiteral("id"), id},
                {QStringLiteral("symbol"), body.value(QLatin1String("symbol")).toString(QStringLiteral("GOLD"))},
                {QStringLiteral("exchange_name"),
                 body.value(QLatin1String("exchange")).toString(QStringLiteral("MCX"))},
                {QStringLiteral("side"), body.value(QLatin1String("side")).toString(QStringLiteral("BUY"))},
                {QStringLiteral("order_type"), type},
                {QStringLiteral("lots"), QString::number(lots)},
                {QStringLiteral("price"), QString::number(body.value(QLatin1String("price")).toDouble())},
                {QStringLiteral("created_at"), now},
                {QStringLiteral("profile_id"), 1}};
            if (lots <= 0) {
                order.insert(QStringLiteral("status"), QStringLiteral("REJECTED"));
                sendAccountEvent(*srv, QStringLiteral("orders"), QStringLiteral("order.rejected"), order);
                QJsonObject rejection = order;
                rejection.insert(QStringLiteral("reject_reason"), QStringLiteral("Lots must be above 0"));
                rejection.insert(QStringLiteral("quantity"), QStringLiteral("0"));
                sendAccountEvent(*srv, QStringLiteral("rejection_logs"), QStringLiteral("rejection.created"),
                                 rejection);
                return SandboxReply::error(422, QStringLiteral("Lots must be above 0"));
            }
            if (type != u"MARKET") {
                order.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
                orders->resting.insert(id, order);
                sendAccountEvent(*srv, QStringLiteral("orders"), QStringLiteral("order.created"), order);
                return SandboxReply::ok(order, QStringLiteral("Order placed"));
            }
            order.insert(QStringLiteral("status"), QStringLiteral("FILLED"));
            order.insert(QStringLiteral("execution_price"), QStringLiteral("61250"));
            sendAccountEvent(*srv, QStringLiteral("orders"), QStringLiteral("order.filled"), order);
            sendAccountEvent(*srv, QStringLiteral("positions"), QStringLiteral("position.updated"),
                             QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("symbol"), order.value(QLatin1String("symbol"))},
                                         {QStringLiteral("exchange_name"), order.value(QLatin1String("exchange_name"))},
                                         {QStringLiteral("net_qty"), lots},
                                         {QStringLiteral("profile_id"), 1},
                                         {QStringLiteral("status"), QStringLiteral("OPEN")}});
            sendAccountEvent(*srv, QStringLiteral("deals"), QStringLiteral("deal.created"),
                             QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("symbol"), order.value(QLatin1String("symbol"))},
                                         {QStringLiteral("opened_at"), now}});
            sendAccountEvent(*srv, QStringLiteral("wallet"), QStringLiteral("wallet.updated"),
                             QJsonObject{{QStringLiteral("profile_id"), 1},
                                         {QStringLiteral("credit_balance"), QStringLiteral("100000")},
                                         {QStringLiteral("used_margin"), QStringLiteral("2500")}});
            return SandboxReply::ok(order, QStringLiteral("Order placed"));
        });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/{id}/cancel"),
                    [srv, orders](const SandboxRequest& request) {
                        const int id = request.params.value(QStringLiteral("id")).toInt();
                        if (!orders->resting.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Order not found."));
                        QJsonObject order = orders->resting.take(id);
                        order.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
                        sendAccountEvent(*srv, QStringLiteral("orders"), QStringLiteral("order.cancelled"), order);
                        return SandboxReply::ok(order, QStringLiteral("Order cancelled"));
                    });
    // A credit transfer between two profiles.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/wallet/transfer"),
                    [srv](const SandboxRequest& request) {
                        const QJsonObject body = request.json();
                        const int transfer = srv->property("bv_wallet_transfer").toInt() + 1;
                        srv->setProperty("bv_wallet_transfer", transfer);
                        const QJsonObject txn{
                            {QStringLiteral("transaction_id"), QStringLiteral("sbx-%1").arg(transfer)},
                            {QStringLiteral("txn_type"), QStringLiteral("CREDIT_TRANSFER")},
                            {QStringLiteral("amount"), body.value(QLatin1String("amount")).toDouble(100)},
                            {QStringLiteral("from_profile_id"), body.value(QLatin1String("from_profile_id")).toInt(1)},
                            {QStringLiteral("to_profile_id"), body.value(QLatin1String("to_profile_id")).toInt(2)}};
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
