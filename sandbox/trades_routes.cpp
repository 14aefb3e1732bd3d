#include "sandbox/trades_routes.h"

#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QTime>

#include <optional>

namespace brakenvale::sandbox {
namespace {

// The acting administrator's name, or none when the caller is not one.
std::optional<QString> tradesAdministratorOf(const SandboxRequest& request) {
    const OrderCaller caller = orderCallerOf(request);
    if (!caller.signedIn || (caller.role != u"SUPER_ADMIN" && caller.role != u"ADMIN"))
        return std::nullopt;
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(caller.accountId);
    return account ? account->userName : QStringLiteral("admin");
}

QString tradesReasonOf(const SandboxRequest& request, const char* fallback) {
    const QString reason = request.json().value(QStringLiteral("reason")).toString().trimmed();
    return reason.isEmpty() ? QString::fromLatin1(fallback) : reason;
}

SandboxReply tradesActionReply(SandboxServer& server, const SandboxRequest& request, qint64 orderId, bool removing) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return SandboxReply::error(503, QStringLiteral("The trading engine is not running."));
    const std::optional<QString> admin = tradesAdministratorOf(request);
    if (!admin)
        return SandboxReply::error(403, removing ? QStringLiteral("Only administrators may delete trades.")
                                                 : QStringLiteral("Only administrators may reject trades."));
    const EngineResult result = removing
                                    ? engine->deleteFilled(orderId, tradesReasonOf(request, "Admin delete"), *admin)
                                    : engine->rejectFilled(orderId, tradesReasonOf(request, "Admin reject"), *admin);
    if (!result.ok())
        return SandboxReply::error(result.status, result.message);
    return SandboxReply::ok(result.order ? TradingEngine::orderRecord(*result.order) : QJsonObject(), result.message);
}

bool tradesIsDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool tradesIsTime(const QString& text) {
    return QTime::fromString(text, QStringLiteral("HH:mm:ss")).isValid();
}

// A manual trade: the administrator states every value; each is checked as the server would,
// and the trade is answered with what was recorded (the device headers included).
SandboxReply manualTradeReply(const SandboxRequest& request) {
    const std::optional<QString> admin = tradesAdministratorOf(request);
    if (!admin)
        return SandboxReply::error(403, QStringLiteral("Only administrators may enter manual trades."));
    const QJsonObject body = request.json();
    const qint64 profileId = body.value(QStringLiteral("profile_id")).toInteger();
    const qint64 exchangeId = body.value(QStringLiteral("exchange_id")).toInteger();
    const QString symbol = body.value(QStringLiteral("symbol")).toString().trimmed();
    const QString side = body.value(QStringLiteral("side")).toString();
    bool quantityOk = false, priceOk = false;
    const qint64 quantity = body.value(QStringLiteral("quantity")).toString().toLongLong(&quantityOk);
    const double price = body.value(QStringLiteral("price")).toString().toDouble(&priceOk);
    if (profileId <= 0 || !SandboxAccounts::byId(int(profileId)))
        return SandboxReply::error(422, QStringLiteral("Unknown client."));
    if (exchangeId <= 0 || symbol.isEmpty())
        return SandboxReply::error(422, QStringLiteral("Exchange and symbol are required."));
    if (side != u"BUY" && side != u"SELL")
        return SandboxReply::error(422, QStringLiteral("Side must be BUY or SELL."));
    if (!quantityOk || quantity < 1 || !priceOk || price <= 0)
        return SandboxReply::error(422, QStringLiteral("Quantity and price must be positive."));
    for (const char* key : {"trade_date", "execution_date"}) {
        if (!tradesIsDate(body.value(QString::fromLatin1(key)).toString()))
            return SandboxReply::error(422, QStringLiteral("Dates are written yyyy-MM-dd."));
    }
    for (const char* key : {"trade_time", "execution_time"}) {
        if (!tradesIsTime(body.value(QString::fromLatin1(key)).toString()))
            return SandboxReply::error(422, QStringLiteral("Times are written HH:mm:ss."));
    }
    QJsonObject trade = body;
    trade.insert(QStringLiteral("status"), QStringLiteral("FILLED"));
    trade.insert(QStringLiteral("entered_by"), *admin);
    trade.insert(QStringLiteral("device_id"), request.header(QStringLiteral("X-Device-Id")));
    trade.insert(QStringLiteral("device"), request.header(QStringLiteral("X-Device-Type")));
    trade.insert(QStringLiteral("ip_address"), request.header(QStringLiteral("X-Forwarded-For")));
    return SandboxReply::ok(trade, QStringLiteral("Manual trade placed."));
}

} // namespace

SandboxReply deleteFilledTradeReply(SandboxServer& server, const SandboxRequest& request, qint64 orderId) {
    return tradesActionReply(server, request, orderId, true);
}

void registerTradesRoutes(SandboxServer& server) {
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/{id}/reject"),
                    [srv](const SandboxRequest& request) {
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        return tradesActionReply(*srv, request, id, false);
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/manual-trades"),
                    [](const SandboxRequest& request) { return manualTradeReply(request); });
}

} // namespace brakenvale::sandbox
