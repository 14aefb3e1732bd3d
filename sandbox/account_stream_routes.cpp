#include "sandbox/account_stream_routes.h"

#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace brakenvale::sandbox {
namespace {

struct SandboxExchange {
    int id;
    const char* name;
    bool binary;
    const char* kind;
};

constexpr SandboxExchange kSandboxExchanges[] = {
    {1, "NSE", false, "EQUITY"}, {2, "MCX", false, "FUTURES"}, {3, "COMEX", false, "FUTURES"}, {4, "BINARY", true, "FUTURES"}};

int sandboxPageOf(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QJsonObject sandboxPage(const QJsonArray& all, int page, int size) {
    QJsonArray records;
    for (int i = (page - 1) * size; i < all.size() && i < page * size; ++i)
        records.append(all.at(i));
    return QJsonObject{{QStringLiteral("records"), records},
                       {QStringLiteral("pageNumber"), page},
                       {QStringLiteral("pageSize"), size},
                       {QStringLiteral("totalRecordCount"), all.size()}};
}

QJsonArray sandboxSymbolsOf(int exchangeId) {
    QJsonArray out;
    const int count = exchangeId == 1 ? 250 : exchangeId == 4 ? 12 : 120;
    for (int i = 1; i <= count; ++i) {
        out.append(QJsonObject{{QStringLiteral("symbol_id"), exchangeId * 1000 + i},
                               {QStringLiteral("symbol"), QStringLiteral("SYM%1_%2").arg(exchangeId).arg(i, 3, 10, QChar(u'0'))},
                               {QStringLiteral("symbol_title"), QStringLiteral("Symbol %1 %2").arg(exchangeId).arg(i)},
                               {QStringLiteral("exchange_id"), exchangeId}});
    }
    return out;
}

void sendAccountEvent(SandboxServer& server, const QString& event, const QJsonObject& data) {
    server.broadcast(QString::fromLatin1(SandboxServer::kAccountStreamPath),
                     QJsonObject{{QStringLiteral("event"), event}, {QStringLiteral("data"), data}});
}

} // namespace

void registerAccountStreamRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"), [](const SandboxRequest& request) {
        QJsonArray all;
        for (const SandboxExchange& e : kSandboxExchanges) {
            all.append(QJsonObject{{QStringLiteral("id"), e.id},
                                   {QStringLiteral("name"), QString::fromLatin1(e.name)},
                                   {QStringLiteral("is_active"), true},
                                   {QStringLiteral("is_deleted"), false},
                                   {QStringLiteral("is_binary_trade"), e.binary},
                                   {QStringLiteral("sequence"), e.id},
                                   {QStringLiteral("market_kind"), QString::fromLatin1(e.kind)}});
        }
        return SandboxReply::ok(sandboxPage(all, sandboxPageOf(request, "pageNumber", 1), sandboxPageOf(request, "pageSize", 100)));
    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol"), [](const SandboxRequest& request) {
        const int exchangeId = request.query.queryItemValue(QStringLiteral("exchangeId")).toInt();
        return SandboxReply::ok(sandboxPage(sandboxSymbolsOf(exchangeId), sandboxPageOf(request, "pageNumber", 1),
                                            sandboxPageOf(request, "pageSize", 100)));
    });
    // An order placed: a limit order rests (order.created); a market order fills at once and
    // moves the position, the deal and the wallet.
    auto nextOrderId = std::make_shared<int>(5000);
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"), [srv, nextOrderId](const SandboxRequest& request) {
        const QJsonObject body = request.json();
        const int id = ++*nextOrderId;
        const QString type = body.value(QLatin1String("order_type")).toString(QStringLiteral("MARKET")).toUpper();
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QJsonObject order{{QStringLiteral("id"), id},
                          {QStringLiteral("symbol"), body.value(QLatin1String("symbol")).toString(QStringLiteral("GOLD"))},
                          {QStringLiteral("exchange_name"), body.value(QLatin1String("exchange")).toString(QStringLiteral("MCX"))},
                          {QStringLiteral("side"), body.value(QLatin1String("side")).toString(QStringLiteral("BUY"))},
                          {QStringLiteral("order_type"), type},
                          {QStringLiteral("lots"), body.value(QLatin1String("lots")).toVariant().toString()},
                          {QStringLiteral("price"), body.value(QLatin1String("price")).toVariant().toString()},
                          {QStringLiteral("created_at"), now},
                          {QStringLiteral("status"), type == u"MARKET" ? QStringLiteral("FILLED") : QStringLiteral("PENDING")}};
        if (type == u"MARKET") {
            sendAccountEvent(*srv, QStringLiteral("order.filled"), order);
            sendAccountEvent(*srv, QStringLiteral("position.updated"),
                             QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("symbol"), order.value(QLatin1String("symbol"))},
                                         {QStringLiteral("exchange_name"), order.value(QLatin1String("exchange_name"))},
                                         {QStringLiteral("net_qty"), 1}, {QStringLiteral("status"), QStringLiteral("OPEN")}});
            sendAccountEvent(*srv, QStringLiteral("deal.created"),
                             QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("symbol"), order.value(QLatin1String("symbol"))}});
            sendAccountEvent(*srv, QStringLiteral("wallet.updated"),
                             QJsonObject{{QStringLiteral("profile_id"), 1}, {QStringLiteral("credit_balance"), QStringLiteral("100000")}});
        } else {
            sendAccountEvent(*srv, QStringLiteral("order.created"), order);
        }
        return SandboxReply::ok(order, QStringLiteral("Order placed"));
    });
}

} // namespace brakenvale::sandbox
