#include "sandbox/books_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/books_routes_internal.h"
#include "sandbox/deals_routes.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/ledger.h"
#include "sandbox/money_text.h"
#include "sandbox/order_entry_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/staff_document.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trades_routes.h"
#include "sandbox/user_directory.h"

#include "core/utils/quantity_text.h"
#include "core/utils/staff_document_columns.h"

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

// A comma-separated filter of the export, upper-cased; empty: no filter.
QSet<QString> booksExportList(const SandboxRequest& request, const char* key) {
    QSet<QString> out;
    for (const QString& part :
         request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out.insert(part.trimmed().toUpper());
    return out;
}

// A price as the books' price cells write it: two places, and four below 1 (a currency pair's
// 0.8567), whose digits two would cut.
QString booksExportPrice(double value) {
    const double magnitude = std::fabs(value);
    return magnitude > 0 && magnitude < 1 ? realToFixed(value, 4) : moneyText(value);
}

// A price of the net positions' book as its screen writes its average and current price: grouped
// the Indian way with two places, four below 1.
QString booksGroupedPrice(double value) {
    const double magnitude = std::fabs(value);
    return magnitude > 0 && magnitude < 1 ? realToFixed(value, 4) : groupedMoneyText(value);
}

QString booksTextOrDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text.trimmed();
}

// A price as the rejection log writes it: "-" for none, a whole one without places, any other
// with the places it has, read from its exact decimal.
QString booksRejectedPrice(double value) {
    if (!(value > 0) || !std::isfinite(value))
        return QStringLiteral("-");
    QString text = realToFixed(value, 8);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

QString booksExportAmount(double value) {
    return moneyText(value);
}

QString booksExportTime(const QDateTime& at) {
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy | hh:mm:ss AP")) : QStringLiteral("-");
}

int booksQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : fallback;
}

QString booksUserName(SandboxServer& server, int profileId) {
    return directoryUserNameOf(server, profileId);
}

QString booksParentUserName(SandboxServer& server, int profileId) {
    const UserDirectory* directory = userDirectory(server);
    return directory ? directory->parentUserNameOf(profileId) : QString();
}

BooksScope booksScopeOf(const SandboxRequest& request, SandboxServer& server) {
    const OrderCaller caller = orderCallerOf(request);
    BooksScope scope;
    bool ok = false;
    const int asked = request.query.queryItemValue(QStringLiteral("profile_id")).toInt(&ok);
    if (ok && asked > 0) {
        scope.refusal = accessReadRefusal(server, request, asked);
        scope.profile = asked;
        return scope;
    }
    const QString userName = request.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded).trimmed();
    if (!userName.isEmpty()) {
        // A user of the directory as well as a demo account: a master's own users are named too.
        const std::optional<int> named = directoryUserIdNamed(server, userName);
        scope.profile = named.value_or(-1);
        if (named)
            scope.refusal = accessReadRefusal(server, request, *named);
        return scope;
    }
    // Nobody's books without a valid token.
    if (!caller.signedIn) {
        scope.profile = -1;
    } else if (caller.role == u"CLIENT") {
        scope.profile = caller.ownProfile;
    } else if (const std::optional<SandboxAccount> account = SandboxAccounts::byId(caller.accountId);
               account && !accessReachesAll(*account)) {
        const UserDirectory* known = userDirectory(server);
        const UserDirectory* directory = known ? known : &UserDirectory::standard();
        scope.reaches = [directory, who = *account](int profileId) {
            return accessReaches(*directory, who, profileId);
        };
    }
    return scope;
}

SandboxReply booksPage(const QJsonArray& all, int pageNumber, int pageSize, QJsonObject extra) {
    const int size = std::max(1, pageSize);
    const int page = std::max(1, pageNumber);
    const QJsonArray records = sandboxPageRows(all, page, size);
    QJsonObject data = std::move(extra);
    data.insert(QStringLiteral("records"), records);
    data.insert(QStringLiteral("pageNumber"), page);
    data.insert(QStringLiteral("pageSize"), size);
    data.insert(QStringLiteral("totalRecordCount"), all.size());
    data.insert(QStringLiteral("hasNextPage"), sandboxHasNextPage(all.size(), page, size));
    return SandboxReply::ok(data);
}

DecimalAmount booksUnrealised(const TradingEngine& engine, const EnginePosition& position) {
    return booksUnrealisedAt(position, engine.quoteFor(position.profileId, position.symbol));
}

DecimalAmount booksUnrealisedAt(const EnginePosition& position, const std::optional<EngineQuote>& now) {
    if (!now || !position.isOpen())
        return {};
    const double mark = position.netQuantity > 0 ? now->bid : now->ask;
    return (ledgerAmount(mark) - ledgerAmount(position.averagePrice))
        .times(position.netQuantity)
        .value_or(DecimalAmount());
}

QList<EnginePosition> booksOpenPositions(const TradingEngine& engine, const BooksScope& scope) {
    QList<EnginePosition> out;
    for (const EnginePosition& p : engine.positions(scope.profile)) {
        if (p.isOpen() && scope.admits(p.profileId))
            out << p;
    }
    return out;
}

QList<qint64> booksIdsOf(const QJsonValue& value) {
    QList<qint64> ids;
    for (const QJsonValue& v : value.toArray()) {
        const qint64 id = v.isDouble() ? v.toInteger() : v.toString().toLongLong();
        if (id > 0)
            ids << id;
    }
    return ids;
}

void booksMarkBulkItem(QJsonObject& item, const QString& error, const QString& doneStatus, int& done, int& failed) {
    if (error.isEmpty()) {
        ++done;
        item.insert(QStringLiteral("status"), doneStatus);
    } else {
        ++failed;
        item.insert(QStringLiteral("status"), QStringLiteral("FAILED"));
        item.insert(QStringLiteral("error"), error);
    }
}

SandboxReply booksNoEngine() {
    return SandboxReply::error(503, QStringLiteral("The trading engine is not running."));
}

BooksCall booksCallOf(const SandboxRequest& request, SandboxServer& server) {
    BooksCall call;
    call.engine = TradingEngine::of(server);
    if (!call.engine) {
        call.refusal = booksNoEngine();
        return call;
    }
    call.scope = booksScopeOf(request, server);
    if (call.scope.refusal)
        call.refusal = SandboxReply::error(403, *call.scope.refusal);
    return call;
}

std::optional<QList<QStringList>> booksExportRows(SandboxServer& server, const SandboxRequest& request,
                                                  const QString& type, QString* refusal, QString* fault) {
    TradingEngine* engine = TradingEngine::of(server);
    if (!engine)
        return std::nullopt;
    const BooksScope scope = booksScopeOf(request, server);
    if (scope.refusal) {
        if (refusal)
            *refusal = *scope.refusal;
        return std::nullopt;
    }
    const QSet<QString> exchanges = booksExportList(request, "exchange_names");
    const QSet<QString> exchangeIds = booksExportList(request, "exchange_ids");
    const QSet<QString> symbols = booksExportList(request, "symbols");
    const QSet<QString> symbolIds = booksExportList(request, "symbol_ids");
    // The order types asked for; a stop order is any of the stop kinds ("SL", "SL-M", "SL-L").
    const QSet<QString> orderTypes = booksExportList(request, "order_types");
    const auto typeKept = [&orderTypes](EngineOrderType type) {
        if (orderTypes.isEmpty() || orderTypes.contains(TradingEngine::typeText(type)))
            return true;
        return type == EngineOrderType::stop &&
               (orderTypes.contains(QStringLiteral("SL-M")) || orderTypes.contains(QStringLiteral("SL-L")));
    };
    const QDate from =
        QDate::fromString(request.query.queryItemValue(QStringLiteral("from")), QStringLiteral("yyyy-MM-dd"));
    const QDate to =
        QDate::fromString(request.query.queryItemValue(QStringLiteral("to")), QStringLiteral("yyyy-MM-dd"));
    const auto kept = [&](int profileId, const QString& exchange, const QString& symbol, qint64 symbolId) {
        if (!scope.admits(profileId))
            return false;
        if (!exchanges.isEmpty() && !exchanges.contains(exchange.toUpper()))
            return false;
        if (!exchangeIds.isEmpty()) {
            bool found = false;
            for (const CatalogueExchange& e : catalogueExchanges())
                found = found || (exchangeIds.contains(QString::number(e.id)) && e.name == exchange);
            if (!found)
                return false;
        }
        if (!symbols.isEmpty() && !symbols.contains(symbol.toUpper()))
            return false;
        return symbolIds.isEmpty() || symbolIds.contains(QString::number(symbolId));
    };
    const auto inDays = [&](const QDateTime& at) {
        const QDate day = at.toLocalTime().date();
        return (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    };
    // Each document is headed by its book's columns, in the administrator's layout of its screen;
    // each cell is the text the screen shows of the same record.
    StaffDocument document(type);
    const QString none = QStringLiteral("-");
    if (type == u"net_position") {
        // The book's rows as the staff's screen lists them: one node per symbol over the users'
        // positions (a user's own rows for one profile asked), marked at the price the book marks
        // them at. OUR % is the caller's part of the result, as the book reckons it: its share
        // of the realised P&L and the brokerage of the open period, less its share of the M2M.
        const OrderCaller caller = orderCallerOf(request);
        QList<EnginePosition> open;
        for (const EnginePosition& p : booksOpenPositions(*engine, scope))
            if (kept(p.profileId, p.exchange, p.symbol, p.symbolId))
                open << p;
        const QHash<LedgerKey, LedgerPosition> ledger = booksOpenPeriodOf(server, open);
        for (const QJsonValue& value : booksNetPositionRecords(server, caller, open, ledger, !scope.profile)) {
            const QJsonObject r = value.toObject();
            const auto figure = [&r](const char* key) { return r.value(QLatin1String(key)).toDouble(); };
            const QJsonArray legs = r.value(QStringLiteral("open_positions")).toArray();
            double sharing = 0;
            for (const QJsonValue& leg : legs)
                if (const double pct = leg.toObject().value(QStringLiteral("pnl_sharing_pct")).toDouble(); pct != 0) {
                    sharing = pct;
                    break;
                }
            DecimalAmount ours = sharing != 0 ? -ledgerShare(ledgerAmount(figure("realized_pnl")), sharing)
                                              : ledgerAmount(figure("our_pnl"));
            for (const QJsonValue& leg : legs) {
                const QJsonObject l = leg.toObject();
                const double pct = l.value(QStringLiteral("pnl_sharing_pct")).toDouble();
                ours -= ledgerShare(ledgerAmount(l.value(QStringLiteral("unrealized_pnl")).toDouble()),
                                    pct > 0 ? pct : sharing);
            }
            ours += ledgerAmount(std::fabs(figure("our_brk")));
            const double mark = figure("cmp");
            document.add({{"exchange", r.value(QStringLiteral("exchange_name")).toString()},
                          {"symbol", r.value(QStringLiteral("symbol")).toString()},
                          {"buyQty", quantityText(figure("total_buy_qty"))},
                          {"sellQty", quantityText(figure("total_sell_qty"))},
                          {"netQty", quantityText(figure("net_qty"))},
                          {"lots", quantityText(figure("lots"))},
                          {"netAvgPrice", booksGroupedPrice(figure("net_avg_price"))},
                          {"cmp", mark > 0 ? booksGroupedPrice(mark) : none},
                          {"m2mAmount", moneyText(figure("m2m_amt"))},
                          {"ourPercentage", moneyText(ours)},
                          {"userCount", realToFixed(figure("user_count"), 0)}});
        }
        return document.finish(fault);
    }
    if (type == u"deals") {
        // The deals the caller reads, newest first as the book lists them, by the day each closed.
        for (const QJsonObject& d : sandboxDeals(server)) {
            const QString symbol = d.value(QStringLiteral("symbol")).toString();
            const CatalogueSymbol* listed = catalogueSymbolByName(symbol);
            const QString closeType = d.value(QStringLiteral("close_order_type")).toString();
            const QDateTime closed =
                QDateTime::fromString(d.value(QStringLiteral("closed_at")).toString(), Qt::ISODateWithMs);
            if (!kept(d.value(QStringLiteral("profile_id")).toInt(),
                      d.value(QStringLiteral("exchange_name")).toString(), symbol, listed ? listed->id : 0) ||
                (!orderTypes.isEmpty() && !orderTypes.contains(closeType)) || !inDays(closed))
                continue;
            const auto text = [&d](const char* key) { return d.value(QLatin1String(key)).toString(); };
            const auto time = [&text](const char* key) {
                return booksExportTime(QDateTime::fromString(text(key), Qt::ISODateWithMs));
            };
            const auto amount = [&text](const char* key) { return text(key).toDouble(); };
            document.add({{"userName", text("username")},
                          {"pUser", text("parent_username")},
                          {"exchange", text("exchange_name")},
                          {"symbol", symbol},
                          {"orderDateTime", time("close_order_placed_at")},
                          {"buySell", (text("side") + QStringLiteral(" - ") + text("type")).toUpper()},
                          {"qty", quantityText(amount("quantity"))},
                          {"lot", quantityText(amount("lots"))},
                          {"orderType", closeType.toUpper()},
                          {"pl", text("net_realized_pnl")},
                          {"triggerPrice", booksExportPrice(amount("entry_price"))},
                          {"brokerage", text("brokerage_realized")},
                          {"executionDateTime", time("close_executed_at")},
                          {"rPrice", booksExportPrice(amount("exit_price"))},
                          {"orderDuration", booksTextOrDash(text("order_duration"))},
                          {"deviceId", booksTextOrDash(text("device_id"))},
                          {"device", booksTextOrDash(text("device"))},
                          {"city", booksTextOrDash(text("location"))},
                          {"ipAddress", booksTextOrDash(text("ip_address"))}});
        }
        return document.finish(fault);
    }
    if (type == u"rejection_logs") {
        // The refused orders, newest first, by the day each was refused; the side with the
        // order's type, the price the order named (a market order names none).
        QList<EngineOrder> orders = engine->orders(scope.profile);
        std::reverse(orders.begin(), orders.end());
        for (const EngineOrder& o : std::as_const(orders)) {
            const QDateTime at = o.updatedAt.isValid() ? o.updatedAt : o.createdAt;
            if (o.status != EngineOrderStatus::rejected || !kept(o.profileId, o.exchange, o.symbol, o.symbolId) ||
                !typeKept(o.type) || !inDays(at))
                continue;
            const QJsonObject r = engine->rejectionRecord(o);
            const auto text = [&r](const char* key) { return r.value(QLatin1String(key)).toString().trimmed(); };
            const QString comment = text("comment").isEmpty() ? text("reject_reason") : text("comment");
            document.add(
                {{"orderDateTime", booksExportTime(at)},
                 {"status", QStringLiteral("Rejected")},
                 {"userName", booksTextOrDash(text("username"))},
                 {"exchange", o.exchange},
                 {"symbol", o.symbol},
                 {"type", TradingEngine::sideText(o.side) + QStringLiteral(" - ") + TradingEngine::typeText(o.type)},
                 {"qty", quantityText(o.quantity > 0 ? double(o.quantity) : o.lots)},
                 {"price", booksRejectedPrice(o.type == EngineOrderType::market ? 0 : o.price)},
                 {"comment", comment},
                 {"deviceId", booksTextOrDash(text("device_id"))},
                 {"device", booksTextOrDash(text("device").isEmpty() ? text("device_type") : text("device"))},
                 {"city", booksTextOrDash(text("location"))},
                 {"ipAddress", booksTextOrDash(text("ip_address"))}});
        }
        return document.finish(fault);
    }
    EngineOrderStatus status = EngineOrderStatus::filled;
    if (type == u"pending_orders")
        status = EngineOrderStatus::pending;
    else if (type == u"cancelled_orders")
        status = EngineOrderStatus::cancelled;
    else if (type != u"trades")
        return std::nullopt;
    // The side with the order's type, sizes by the books' quantity text, prices by their price
    // cells, the clock of each time, "-" for what the record does not hold.
    const bool trades = status == EngineOrderStatus::filled;
    QList<EngineOrder> orders = engine->orders(scope.profile);
    std::reverse(orders.begin(), orders.end()); // newest first, as the books list them
    for (const EngineOrder& o : orders) {
        const QDateTime at = trades ? o.filledAt : o.createdAt;
        // A resting order is pending whatever day it was placed on.
        if (o.status != status || !kept(o.profileId, o.exchange, o.symbol, o.symbolId) || !typeKept(o.type) ||
            (status != EngineOrderStatus::pending && !inDays(at)))
            continue;
        const QString side = TradingEngine::sideText(o.side) + QStringLiteral(" - ") + TradingEngine::typeText(o.type);
        // The price the order was placed at (its limit or stop); a market order names none.
        const double placed = o.type == EngineOrderType::market ? 0 : o.price;
        if (trades) {
            // A market trade is referenced at its fill, as the trades book shows it.
            const double requested = o.type == EngineOrderType::market ? o.executionPrice : o.price;
            const double signedQuantity = o.side == EngineOrderSide::sell ? -double(o.quantity) : double(o.quantity);
            document.add({{"orderId", QString::number(o.id)},
                          {"userName", booksUserName(server, o.profileId)},
                          {"pUser", booksParentUserName(server, o.profileId)},
                          {"exchange", o.exchange},
                          {"symbol", o.symbol},
                          {"orderDateTime", booksExportTime(o.createdAt)},
                          {"buySell", side},
                          {"comment", booksTextOrDash(o.remark)},
                          {"qty", quantityText(signedQuantity)},
                          {"lot", quantityText(o.lots)},
                          {"orderType", TradingEngine::typeText(o.type)},
                          // What the fill realised, as its record carries it.
                          {"pl", moneyText(o.realisedPnl)},
                          {"rPrice", booksExportPrice(requested)},
                          {"triggerPrice", booksExportPrice(o.executionPrice)},
                          {"brokerage", moneyText(o.brokerage)},
                          {"executionDateTime", booksExportTime(o.filledAt)},
                          {"deviceId", none},
                          {"device", none},
                          {"city", none},
                          {"ipAddress", none}});
        } else if (status == EngineOrderStatus::pending) {
            // The market the order waits on, as the book marks it live: a buy at the ask, a sell at
            // the bid; "-" without a price.
            const std::optional<EngineQuote> now = engine->quoteFor(o.profileId, o.symbol);
            const double mark = !now ? 0 : o.side == EngineOrderSide::buy ? now->ask : now->bid;
            // Changed after it was placed: the time of the change, else the time it was placed.
            const QDateTime modified = o.updatedAt.isValid() && o.updatedAt > o.createdAt ? o.updatedAt : o.createdAt;
            document.add({{"userId", booksUserName(server, o.profileId)},
                          {"upline", booksParentUserName(server, o.profileId)},
                          {"exchange", o.exchange},
                          {"symbol", o.symbol},
                          {"buySell", side},
                          {"qty", quantityText(double(o.quantity))},
                          {"lot", quantityText(o.lots)},
                          {"triggerPrice", booksExportPrice(placed)},
                          {"orderDateTime", booksExportTime(o.createdAt)},
                          {"modifyOrderDateTime", booksExportTime(modified)},
                          {"orderType", TradingEngine::typeText(o.type)},
                          {"cmp", mark > 0 ? groupedMoneyText(mark) : none},
                          // The rate the order was placed against: the server records none of its
                          // own, so the order's price, as the book reads the record.
                          {"rPrice", booksExportPrice(placed)},
                          {"deviceId", none},
                          {"device", none},
                          {"city", none},
                          {"ipAddress", none}});
        } else {
            // An order taken back after its fill is priced at that fill, any other at its own price.
            const double price = o.actedAt.isValid() && o.executionPrice > 0 ? o.executionPrice : placed;
            const QString reason = o.remark.trimmed().isEmpty() ? o.rejectReason : o.remark;
            document.add({{"userName", booksUserName(server, o.profileId)},
                          {"parentUser", booksParentUserName(server, o.profileId)},
                          {"exchange", o.exchange},
                          {"symbol", o.symbol},
                          {"orderDateTime", booksExportTime(o.createdAt)},
                          {"buySell", side},
                          {"qty", quantityText(double(o.quantity))},
                          {"lot", quantityText(std::fabs(o.lots))},
                          {"tradePrice", booksExportPrice(price)},
                          {"reason", booksTextOrDash(reason)},
                          // Cancelled by its owner unless another is named, as the book's record says.
                          {"actedBy", o.actedBy.isEmpty() ? booksUserName(server, o.profileId) : o.actedBy},
                          {"actedAt", booksExportTime(o.cancelledAt)}});
        }
    }
    return document.finish(fault);
}

void registerBooksRoutes(SandboxServer& server) {
    registerBooksOrderRoutes(server);
    registerBooksPositionRoutes(server);
}

} // namespace brakenvale::sandbox
