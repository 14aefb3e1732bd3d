#include "sandbox/tools_routes.h"

#include "sandbox/dashboard_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QDate>
#include <QJsonObject>
#include <QPointer>

namespace brakenvale::sandbox {

void registerToolsRoutes(SandboxServer& server) {
    QPointer<SandboxServer> guard(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/reports/volume/current"),
                    [guard](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !guard)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        QString exchange;
                        const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchange_id"));
                        if (!exchangeId.isEmpty()) {
                            for (const CatalogueExchange& known : catalogueExchanges())
                                if (QString::number(known.id) == exchangeId)
                                    exchange = known.name;
                            if (exchange.isEmpty())
                                return SandboxReply::error(404, QStringLiteral("Exchange not found."));
                        }
                        const QDate today = QDate::currentDate();
                        const QDate monday = today.addDays(1 - today.dayOfWeek());
                        const QSet<int> scope = dashboardScopeOf(caller->id);
                        double turnover = 0;
                        qint64 quantity = 0;
                        qint64 fills = 0;
                        if (TradingEngine* engine = TradingEngine::of(*guard))
                            for (const EngineOrder& order : engine->orders()) {
                                if (order.status != EngineOrderStatus::filled || !scope.contains(order.profileId))
                                    continue;
                                if (!exchange.isEmpty() && order.exchange.compare(exchange, Qt::CaseInsensitive) != 0)
                                    continue;
                                const QDate day = order.filledAt.toLocalTime().date();
                                if (day < monday || day > today)
                                    continue;
                                turnover += order.executionPrice * double(order.quantity);
                                quantity += order.quantity;
                                ++fills;
                            }
                        return SandboxReply::ok(
                            QJsonObject{{QStringLiteral("turnover"), turnover},
                                        {QStringLiteral("quantity"), double(quantity)},
                                        {QStringLiteral("trade_count"), double(fills)},
                                        {QStringLiteral("week_start"), monday.toString(Qt::ISODate)},
                                        {QStringLiteral("week_end"), today.toString(Qt::ISODate)}});
                    });
}

} // namespace brakenvale::sandbox
