#include "sandbox/trades_routes.h"

#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QJsonObject>
#include <QString>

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
}

} // namespace brakenvale::sandbox
