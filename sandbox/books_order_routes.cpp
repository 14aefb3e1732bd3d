/*
 * Serves the sandbox's order book over HTTP: lists of orders and of refusals, a test burst of
 * refusals, and the change or cancellation of orders singly or in bulk. The orders live in the
 * TradingEngine; the handlers keep no copy between requests and pass each change to it. The two
 * lists take their caller's scope from booksCallOf, then filter, build records and page them.
 * Changes and cancellations look the order up first, then ask whether the caller may act on its
 * profile and whether the caller's own switch allows it, and only then call the engine.
 */
#include "sandbox/books_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/books_routes_internal.h"
#include "sandbox/effective_settings.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trades_routes.h"
#include "sandbox/user_directory.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QUrlQuery>

#include <cmath>

namespace brakenvale::sandbox {

namespace {

// The user name of who sends the request (empty when nobody is signed in).
QString booksActorName(const SandboxRequest& request) {
    const std::optional<SandboxAccount> account = SandboxAccounts::fromRequest(request);
    return account ? account->userName : QString();
}

// Starts from the engine's record, with names when an engine is running and the static plain form
// otherwise, then adds or overwrites the fields the books need. The insertions come last because
// insert replaces a value already stored under the same key.
QJsonObject booksOrderRecord(SandboxServer& server, const EngineOrder& order) {
    const TradingEngine* engine = TradingEngine::of(server);
    QJsonObject record = engine ? engine->namedOrderRecord(order) : TradingEngine::orderRecord(order);
    record.insert(QStringLiteral("placement_market_price"), record.value(QStringLiteral("price")));
    // Every row of the books says what its order realised: one that has not filled, or whose fill
    // was taken back, realised nothing.
    if (order.status != EngineOrderStatus::filled)
        record.insert(QStringLiteral("realized_gross_pnl"), QStringLiteral("0.00"));
    // The time of a refusal is the order's last update, and the name beside it is a fixed text,
    // not taken from the order.
    if (order.status == EngineOrderStatus::rejected) {
        record.insert(QStringLiteral("rejected_at"), order.updatedAt.toString(Qt::ISODateWithMs));
        record.insert(QStringLiteral("rejected_by"), QStringLiteral("risk-desk"));
    }
    // The name recorded with the cancellation wins; without one, the order's own user is shown as
    // having cancelled it.
    if (order.status == EngineOrderStatus::cancelled)
        record.insert(QStringLiteral("cancelled_by"),
                      order.actedBy.isEmpty() ? booksUserName(server, order.profileId) : order.actedBy);
    return record;
}

// An empty or blank filter admits every status. Other text is compared whole, ignoring case and
// outer spaces, so a word that is no status matches no order and gives an empty list, not an
// error.
bool booksStatusMatches(const QString& asked, EngineOrderStatus status) {
    const QString wanted = asked.trimmed().toUpper();
    if (wanted.isEmpty())
        return true;
    // Both spellings are accepted here, so the filter does not depend on which one statusText
    // uses.
    if (wanted == u"CANCELLED" || wanted == u"CANCELED")
        return status == EngineOrderStatus::cancelled;
    return TradingEngine::statusText(status).toUpper() == wanted;
}

// Why the caller may not cancel (`cancelling`) or change a pending order: its own "cancel_order"
// or "modify_pending_order" switch is off (a super administrator's never is).
std::optional<QString> booksPermissionRefusal(SandboxServer& server, const OrderCaller& caller, bool cancelling) {
    if (!caller.signedIn || caller.role == u"SUPER_ADMIN")
        return std::nullopt;
    // The switch is read for the caller's account, not for the profile that owns the order: staff
    // acting on a client's order are held to their own setting.
    const QString key = cancelling ? QStringLiteral("cancel_order") : QStringLiteral("modify_pending_order");
    if (effectiveTriggerOn(server, caller.accountId, key, true))
        return std::nullopt;
    return cancelling ? QStringLiteral("You are not allowed to cancel orders.")
                      : QStringLiteral("You are not allowed to modify pending orders.");
}

} // namespace

void registerBooksOrderRoutes(SandboxServer& server) {
    // The handlers copy this pointer and use it long after this function has returned, so the
    // server has to outlive its routes.
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/orders"), [srv](const SandboxRequest& request) {
        // The refusal has to be tested before anything else in the call is used: the engine
        // pointer is followed below with no null check of its own.
        const BooksCall call = booksCallOf(request, *srv);
        if (call.refusal)
            return *call.refusal;
        TradingEngine* engine = call.engine;
        const BooksScope& scope = call.scope;
        const QString status = request.query.queryItemValue(QStringLiteral("status"));
        const QString symbol = request.query.queryItemValue(QStringLiteral("symbol")).trimmed();
        // An exchange by its catalogue id and a range of creation days (this machine's calendar).
        const qint64 exchangeId = booksQueryInt(request, "exchange_id", 0);
        // An id the catalogue does not hold leaves this name empty. The filter still applies then,
        // since it goes by the id, so orders that name an exchange are all left out instead of all
        // being shown.
        QString exchange;
        for (const CatalogueExchange& e : catalogueExchanges())
            if (e.id == exchangeId)
                exchange = e.name;
        // A missing or malformed date gives an invalid QDate, and the test in the loop ignores an
        // invalid bound. Each bound works alone, and both days are included in the range.
        const QDate from =
            QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")), QStringLiteral("yyyy-MM-dd"));
        const QDate to =
            QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")), QStringLiteral("yyyy-MM-dd"));
        QJsonArray all;
        QList<EngineOrder> orders = engine->orders(scope.profile);
        // Reversed before paging, so that page 1 holds the newest orders.
        std::reverse(orders.begin(), orders.end()); // newest first
        for (const EngineOrder& order : orders) {
            if (!scope.admits(order.profileId) || !booksStatusMatches(status, order.status))
                continue;
            if (!symbol.isEmpty() && order.symbol.compare(symbol, Qt::CaseInsensitive) != 0)
                continue;
            if (exchangeId > 0 && order.exchange.compare(exchange, Qt::CaseInsensitive) != 0)
                continue;
            // The day is taken after conversion to local time: on a machine at UTC+5:30, an order
            // created at 23:30 UTC on the 1st falls at 05:00 on the 2nd and is found under the
            // 2nd.
            const QDate day = order.createdAt.toLocalTime().date();
            if ((from.isValid() && day < from) || (to.isValid() && day > to))
                continue;
            all.append(booksOrderRecord(*srv, order));
        }
        // Paging comes after all the filters, so the pages are cut from the matching orders only.
        return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20));
    });
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/orders/rejections"), [srv](const SandboxRequest& request) {
            const BooksCall call = booksCallOf(request, *srv);
            if (call.refusal)
                return *call.refusal;
            TradingEngine* engine = call.engine;
            const BooksScope& scope = call.scope;
            // Newest first, within the days asked for (this machine's calendar; none: every day).
            const QDate from = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_from")),
                                                 QStringLiteral("yyyy-MM-dd"));
            const QDate to = QDate::fromString(request.query.queryItemValue(QStringLiteral("date_to")),
                                               QStringLiteral("yyyy-MM-dd"));
            QList<EngineOrder> orders = engine->orders(scope.profile);
            std::reverse(orders.begin(), orders.end());
            QJsonArray all;
            for (const EngineOrder& order : orders) {
                if (order.status != EngineOrderStatus::rejected || !scope.admits(order.profileId))
                    continue;
                // Refusals are dated by their last update, with the creation time as a fallback,
                // whereas the orders list goes by creation. An order created on Monday and refused
                // on Tuesday is found here under Tuesday and there under Monday.
                const QDate day = (order.updatedAt.isValid() ? order.updatedAt : order.createdAt).toLocalTime().date();
                if ((from.isValid() && day < from) || (to.isValid() && day > to))
                    continue;
                QJsonObject record = engine->rejectionRecord(order);
                record.insert(QStringLiteral("parent_username"), booksParentUserName(*srv, order.profileId));
                all.append(record);
            }
            return booksPage(all, booksQueryInt(request, "pageNumber", 1), booksQueryInt(request, "pageSize", 20));
        });
    // Test control: `count` (1 to 5,000) refusals of one profile (the client's when none is
    // given) at once, each announced on the account stream.
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/test/rejections/burst"), [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const int count = int(booksQueryInt(request, "count", 1));
            if (count < 1 || count > 5000)
                return SandboxReply::error(422, QStringLiteral("count must be 1 to 5000."));
            const int profile = int(booksQueryInt(request, "profile_id", 5));
            // The reply counts the ids the engine returns, not the number asked for.
            const QList<qint64> ids = engine->rejectBurst(profile, count, QStringLiteral("Insufficient margin"));
            return SandboxReply::ok(QJsonObject{{"rejected", int(ids.size())}});
        });
    // Shared by PATCH (`remove` false) and DELETE (`remove` true), so both find the order and
    // check the caller in the same way. Every refusal returns before the engine is asked to change
    // anything.
    auto touch = [srv](const SandboxRequest& request, bool remove) {
        TradingEngine* engine = TradingEngine::of(*srv);
        if (!engine)
            return booksNoEngine();
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const std::optional<EngineOrder> order = engine->order(id);
        if (!order)
            return SandboxReply::error(404, QStringLiteral("Order not found."));
        // A filled order is past cancelling, so its DELETE is handed over as the deletion of a
        // trade. This has to come before the cancel path; the checks below are for the other
        // orders.
        if (remove && order->status == EngineOrderStatus::filled)
            return deleteFilledTradeReply(*srv, request, id);
        const OrderCaller caller = orderCallerOf(request, *srv);
        if (const std::optional<QString> refusal = orderProfileRefusal(caller, order->profileId))
            return SandboxReply::error(403, *refusal);
        if (const std::optional<QString> refusal = booksPermissionRefusal(*srv, caller, remove))
            return SandboxReply::error(403, *refusal);
        // An account switched off takes no new exposure: its order is changed no more, as a new
        // order for it that adds is refused, but it can be cancelled, and one that only closes
        // its position, as changed, goes through.
        const bool inactive = !remove && !directoryUserActive(*srv, order->profileId);
        // Works on a copy of the order carrying the quantity to be judged, so the stored order is
        // untouched. A sell of 5 being changed to 15 is judged as a sell of 15.
        const auto addsWhileInactive = [&](qint64 quantity) {
            EngineOrder asked = *order;
            asked.quantity = quantity;
            return inactive && !engine->onlyReduces(asked);
        };
        const SandboxReply inactiveReply = SandboxReply::error(403, QStringLiteral("This account is inactive."));
        EngineResult result;
        const QJsonObject body = request.json();
        // Whether the order can still be cancelled is left to the engine; its refusal comes back
        // through the result check below.
        if (remove) {
            result = engine->cancel(id, booksActorName(request));
        } else if (body.value(QStringLiteral("order_type")).toString().trimmed().toUpper() == u"MARKET") {
            // Turning a pending order into a market order fills it now. A quantity or price in the
            // same body is not read on this path, so the check takes the order's own quantity.
            if (addsWhileInactive(order->quantity))
                return inactiveReply;
            result = engine->fillAtMarket(id);
        } else {
            EngineOrderChange change;
            // Going through a variant accepts 25 and "25" alike, and a missing field becomes empty
            // text, which leaves the quantity unset and so unchanged.
            const QString quantity = body.value(QStringLiteral("quantity")).toVariant().toString().trimmed();
            if (!quantity.isEmpty())
                change.quantity = quantity.toLongLong();
            // Asked with the new quantity if one was sent, else the present one. It runs before
            // the other fields are read, so a refused inactive account gets 403 even where the
            // body would have earned a 422.
            if (addsWhileInactive(change.quantity.value_or(order->quantity)))
                return inactiveReply;
            const QString stop = body.value(QStringLiteral("stop_price")).toVariant().toString().trimmed();
            const QString price = body.value(QStringLiteral("price")).toVariant().toString().trimmed();
            // The change has one price field, and the stop price takes precedence: a body with
            // stop_price 101 and price 100 sets 101.
            if (!stop.isEmpty())
                change.price = stop.toDouble();
            else if (!price.isEmpty())
                change.price = price.toDouble();
            // A new type, LIMIT or SL, is applied with the price the change gives it.
            const QString typeText = body.value(QStringLiteral("order_type")).toString();
            // MARKET was taken by the branch above and does not arrive here. An unreadable type is
            // refused before modify is called, so the quantity and price sent with it are not
            // applied either.
            if (!typeText.trimmed().isEmpty()) {
                change.type = TradingEngine::parseType(typeText);
                if (!change.type)
                    return SandboxReply::error(422, QStringLiteral("Unknown order type."));
            }
            if (!change.quantity && !change.price && !change.type)
                return SandboxReply::error(422, QStringLiteral("No fields to update."));
            result = engine->modify(id, change);
        }
        if (!result.ok())
            return SandboxReply::error(result.status, result.message);
        // A success that carries no order is answered with an empty object and the engine's
        // message.
        return SandboxReply::ok(result.order ? booksOrderRecord(*srv, *result.order) : QJsonObject(), result.message);
    };
    // The handler holds its own copy of `touch`; a reference would dangle once this function
    // returns.
    server.addRoute(QStringLiteral("PATCH"), QStringLiteral("/api/v1/orders/{id}"),
                    idempotent(server, [touch](const SandboxRequest& request) { return touch(request, false); }));
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/orders/{id}"),
                    idempotent(server, [touch](const SandboxRequest& request) { return touch(request, true); }));
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/orders/cancel/bulk"),
        idempotent(server, [srv](const SandboxRequest& request) {
            TradingEngine* engine = TradingEngine::of(*srv);
            if (!engine)
                return booksNoEngine();
            const QList<qint64> ids = booksIdsOf(request.json().value(QStringLiteral("order_ids")));
            if (ids.isEmpty())
                return SandboxReply::error(422, QStringLiteral("No orders selected to cancel."));
            const OrderCaller caller = orderCallerOf(request, *srv);
            QJsonArray results;
            int cancelled = 0;
            int failed = 0;
            // Each id stands alone: a failure is noted in its own result and the loop goes on.
            // With three ids of which one is already filled, the summary reads total 3, cancelled
            // 2, failed 1, and the reply as a whole is still a success.
            for (qint64 id : ids) {
                QJsonObject item{{QStringLiteral("order_id"), id}};
                const std::optional<EngineOrder> order = engine->order(id);
                // The first reason that applies is the one reported. The status is tested last, so
                // an order's state is told only to a caller who may cancel it. A filled order
                // fails here; it is not passed on to trade deletion as a single DELETE is.
                QString error;
                // Another tree's order reads as one that does not exist: its words tell nothing of it.
                if (!order || !orderCallerReaches(caller, order->profileId))
                    error = QStringLiteral("Order not found.");
                else if (const std::optional<QString> refusal = orderProfileRefusal(caller, order->profileId))
                    error = *refusal;
                else if (const std::optional<QString> denied = booksPermissionRefusal(*srv, caller, true))
                    error = *denied;
                else if (order->status != EngineOrderStatus::pending)
                    error =
                        QStringLiteral("Order is already %1.").arg(TradingEngine::statusText(order->status).toLower());
                // Empty text means no objection so far, and it must still be empty after the
                // cancel for the item to count as done.
                if (error.isEmpty()) {
                    const EngineResult result = engine->cancel(id, booksActorName(request));
                    if (!result.ok())
                        error = result.message;
                }
                // The two counters change nowhere else, so each id has to pass through here once
                // for the summary to add up.
                booksMarkBulkItem(item, error, QStringLiteral("CANCELLED"), cancelled, failed);
                results.append(item);
            }
            const QJsonObject summary{{QStringLiteral("total"), int(ids.size())},
                                      {QStringLiteral("cancelled"), cancelled},
                                      {QStringLiteral("failed"), failed},
                                      {QStringLiteral("skipped"), 0}};
            return SandboxReply::ok(
                QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("results"), results}},
                QStringLiteral("%1 of %2 orders cancelled").arg(cancelled).arg(ids.size()));
        }));
}

} // namespace brakenvale::sandbox
