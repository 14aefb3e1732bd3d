#include "sandbox/tools_routes.h"

#include "core/utils/decimal_amount.h"
#include "sandbox/access_policy.h"
#include "sandbox/market_status.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

namespace brakenvale::sandbox {

namespace {

// The exchanges the market status control closed, by name in upper case.
constexpr char kClosedExchangesProperty[] = "bv_market_status_closed";

} // namespace

bool toolsMarketStatusClosed(const SandboxServer& server, const QString& exchange) {
    return server.property(kClosedExchangesProperty).toStringList().contains(exchange.trimmed().toUpper());
}

void registerToolsRoutes(SandboxServer& server) {
    QPointer<SandboxServer> guard(&server);
    // Sends one "market_status.updated" event, as the session edges of the exchange would:
    // the exchange named moves to open or closed (where nothing else closes it), and the event
    // lists every exchange's state.
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/test/market-status"), [guard](const SandboxRequest& request) {
            if (!guard)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            const QString name = request.query.queryItemValue(QStringLiteral("exchange")).trimmed().toUpper();
            const bool open = request.query.queryItemValue(QStringLiteral("open")).trimmed().toLower() != u"false";
            const CatalogueExchange* found = nullptr;
            for (const CatalogueExchange& known : catalogueExchanges())
                if (known.name.compare(name, Qt::CaseInsensitive) == 0)
                    found = &known;
            if (!found)
                return SandboxReply::error(404, QStringLiteral("Exchange not found."));
            const auto openIn = [found](const QList<MarketStatusEntry>& entries) {
                for (const MarketStatusEntry& entry : entries)
                    if (entry.name.compare(found->name, Qt::CaseInsensitive) == 0)
                        return entry.open;
                return false;
            };
            const bool wasOpen = openIn(marketStatusNow(*guard));
            QStringList closed = guard->property(kClosedExchangesProperty).toStringList();
            closed.removeAll(name);
            if (!open)
                closed.append(name);
            guard->setProperty(kClosedExchangesProperty, closed);
            // Every exchange as the order check has it now: one on a holiday, outside its
            // sessions or halted for its settlement is closed whatever this control says.
            const QList<MarketStatusEntry> now = marketStatusNow(*guard);
            publishMarketStatus(*guard, open ? QStringLiteral("SESSION_START") : QStringLiteral("SESSION_END"),
                                {{found->id, found->name, wasOpen, openIn(now)}}, now);
            return SandboxReply::ok(QJsonObject{{QStringLiteral("sent"), true}});
        });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/reports/volume/current"),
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
            TradingEngine* engine = TradingEngine::of(*guard);
            // Today by the trading engine's clock, as the dashboard and the fills themselves
            // have it.
            const QDate today = (engine ? engine->currentTime() : QDateTime::currentDateTimeUtc()).toLocalTime().date();
            const QDate monday = today.addDays(1 - today.dayOfWeek());
            // The fills' values summed exactly, so that the turnover on the wire reads
            // back as the decimal it is (25,740, not 25,739.999999999996).
            DecimalAmount turnover;
            qint64 quantity = 0;
            qint64 fills = 0;
            if (engine)
                for (const EngineOrder& order : engine->orders()) {
                    // The fills of the users the caller reaches in the server's
                    // tree as it is now.
                    if (order.status != EngineOrderStatus::filled || !accessReaches(*guard, *caller, order.profileId))
                        continue;
                    if (!exchange.isEmpty() && order.exchange.compare(exchange, Qt::CaseInsensitive) != 0)
                        continue;
                    const QDate day = order.filledAt.toLocalTime().date();
                    if (day < monday || day > today)
                        continue;
                    turnover += DecimalAmount::fromReal(order.executionPrice)
                                    .value_or(DecimalAmount())
                                    .times(order.quantity)
                                    .value_or(DecimalAmount());
                    quantity += order.quantity;
                    ++fills;
                }
            return SandboxReply::ok(QJsonObject{{QStringLiteral("turnover"), turnover.toDouble()},
                                                {QStringLiteral("quantity"), double(quantity)},
                                                {QStringLiteral("trade_count"), double(fills)},
                                                {QStringLiteral("week_start"), monday.toString(Qt::ISODate)},
                                                {QStringLiteral("week_end"), today.toString(Qt::ISODate)}});
        });
}

} // namespace brakenvale::sandbox
