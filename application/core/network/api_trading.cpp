// Orders, deals, positions, the wallet, market data, binary trading and the administrators'
// manual trades, trade import and trading export.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

#include <QSet>

namespace brakenvale {

using api_path::appendDateRange;
using api_path::isRealOrderType;
using api_path::num;

namespace {

// The ids above zero, each once, in first-seen order, joined by ",".
QString positiveUniqueIds(const QList<qint64>& ids) {
    QSet<qint64> seen;
    QStringList out;
    for (const qint64 id : ids) {
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            out.append(num(id));
        }
    }
    return out.join(u',');
}

QString joinNumbers(const QList<qint64>& ids) {
    QStringList out;
    for (const qint64 id : ids)
        out.append(num(id));
    return out.join(u',');
}

// Each item form-encoded by itself, joined by a plain ",".
QString joinEncoded(const QStringList& items) {
    QStringList out;
    for (const QString& item : items)
        out.append(UrlEncoding::formEncode(item));
    return out.join(u',');
}

} // namespace

QString Api::orders() const { return at(QStringLiteral("/orders/")); }

QString Api::requestOutcome(const QString& idempotencyKey) const {
    return at(QStringLiteral("/requests/") + UrlEncoding::pathEncode(idempotencyKey));
}

QString Api::ordersList(const OrdersListQuery& q) const {
    QueryBuilder query;
    query.number("pageNumber", q.page)
        .number("pageSize", q.pageSize)
        .ifNotBlank("status", q.status)
        .trimmedText("symbol", q.symbol)
        .ifNotBlank("username", q.username)
        .ifPositive("exchange_id", q.exchangeId);
    if (isRealOrderType(q.orderType))
        query.ifNotBlank("order_type", q.orderType);
    const QString profileIds = positiveUniqueIds(q.profileIds);
    if (!profileIds.isEmpty())
        query.raw("profile_ids", profileIds);
    else
        query.ifPositive("profile_id", q.profileId);
    appendDateRange(query, q.dateFrom, q.dateTo);
    return query.appendTo(at(QStringLiteral("/orders")));
}

QString Api::orderUpdate(qint64 orderId) const { return at(QStringLiteral("/orders/") + num(orderId)); }
QString Api::orderReject(qint64 orderId) const { return orderUpdate(orderId) + QStringLiteral("/reject"); }
QString Api::ordersCancelBulk() const { return at(QStringLiteral("/orders/cancel/bulk")); }

QString Api::orderRejectionsList(const QString& dateFrom, const QString& dateTo, int page, int pageSize,
                                 OptionalId profileId) const {
    QueryBuilder query;
    query.number("pageNumber", page).number("pageSize", pageSize).ifPositive("profile_id", profileId);
    appendDateRange(query, dateFrom, dateTo);
    return query.appendTo(at(QStringLiteral("/orders/rejections")));
}

QString Api::positionsList(OptionalId exchangeId, int page, int pageSize, OptionalId profileId, OptionalId symbolId,
                           const QString& username) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .raw("status", QStringLiteral("OPEN"))
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("symbol_id", symbolId)
        .ifNotBlank("username", username)
        .ifPositive("profile_id", profileId)
        .flag("include_pending_carry")
        .appendTo(at(QStringLiteral("/positions")));
}

QString Api::positionsSummary(OptionalId profileId, const QString& username) const {
    QueryBuilder query;
    if (profileId && *profileId > 0)
        query.number("profile_id", *profileId);
    else
        query.ifNotBlank("username", username);
    return query.appendTo(at(QStringLiteral("/positions/summary")));
}

QString Api::positionsNetSummary(OptionalId exchangeId, OptionalId symbolId,
                                 const PositionsNetSummaryOptions& options) const {
    QueryBuilder query;
    query.raw("status", QStringLiteral("open"))
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("symbol_id", symbolId)
        .ifNotBlank("username", options.username);
    if (options.parentProfileId && *options.parentProfileId > 0)
        query.number("parent_profile_id", *options.parentProfileId);
    else
        query.ifPositive("profile_id", options.profileId);
    query.flag("include_pending_carry");
    return query.appendTo(at(QStringLiteral("/positions/net-summary")));
}

QString Api::positionsClose() const { return at(QStringLiteral("/positions/close")); }
QString Api::positionsRollover() const { return at(QStringLiteral("/positions/rollover")); }

QString Api::walletBalance() const { return at(QStringLiteral("/wallet/balance")); }
QString Api::walletMarginSummary() const { return at(QStringLiteral("/wallet/margin-summary")); }

QString Api::walletMarginHistory(const QString& exchange, int page, const QString& symbol) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .ifNotBlank("symbol", symbol)
        .ifNotBlank("exchange", exchange)
        .appendTo(at(QStringLiteral("/wallet/margin-history")));
}

QString Api::walletTransactions(int page, int pageSize, OptionalId profileId,
                                const WalletTransactionsOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .raw("type", QStringLiteral("CREDIT"))
        .ifNotBlank("search", options.search)
        .ifNotBlank("userType", options.userType)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/wallet/transactions")));
}

QString Api::walletTransferCredit() const { return at(QStringLiteral("/wallet/transfer-credit")); }
QString Api::walletWithdrawClientCredit() const { return at(QStringLiteral("/wallet/withdraw-client-credit")); }

QString Api::marketCandles(const MarketCandlesQuery& q) const {
    return QueryBuilder()
        .text("symbol", q.symbol)
        .text("interval", q.interval)
        .ifNotEmpty("from", q.from)
        .ifNotEmpty("to", q.to)
        .ifGiven("page", q.page)
        .ifGiven("sizePerPage", q.sizePerPage)
        .ifGiven("limit", q.limit)
        .ifGiven("before", q.before)
        .appendTo(at(QStringLiteral("/market/candles")));
}

QString Api::marketTicks(const QString& from, const QString& symbol, const QString& to,
                         const MarketTicksOptions& options) const {
    QueryBuilder query;
    query.text("symbol", symbol).text("from", from).text("to", to);
    if (options.limit)
        query.number("limit", *options.limit);
    else
        query.number("page", options.page).number("sizePerPage", 500);
    query.ifGivenText("interval", options.interval).ifGivenText("interval_start", options.intervalStart);
    return query.appendTo(at(QStringLiteral("/market/ticks")));
}

QString Api::marketChartHistory(qint64 from, const QString& resolution, const QString& symbol, qint64 to) const {
    return QueryBuilder()
        .text("symbol", symbol)
        .text("resolution", resolution)
        .number("from", from)
        .number("to", to)
        .appendTo(at(QStringLiteral("/market/chart/history")));
}

QString Api::marketChartResolve(const QString& symbol) const {
    return QueryBuilder().text("symbol", symbol).appendTo(at(QStringLiteral("/market/chart/resolve")));
}

QString Api::binaryTimeframes(int page) const {
    return QueryBuilder().number("pageNumber", page).number("pageSize", 20).appendTo(at(QStringLiteral("/binary/timeframes")));
}

QString Api::binaryTrades() const { return at(QStringLiteral("/binary/trades")); }

QString Api::binaryTradesList(const QString& from, int page, const QString& status, const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .ifNotBlank("status", status)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .appendTo(binaryTrades());
}

// No filter feeds this list, so the path always goes out bare.
QString Api::binaryPlSharesOur() const { return QueryBuilder().appendTo(at(QStringLiteral("/binary/pl-shares/our"))); }

QString Api::adminBinaryTrades(const QString& from, int page, const QString& to) const {
    return QueryBuilder()
        .raw("status", QStringLiteral("completed"))
        .text("from", from)
        .text("to", to)
        .number("pageNumber", page)
        .number("pageSize", 20)
        .appendTo(at(QStringLiteral("/admin/binary/trades")));
}

QString Api::adminBinaryPriceSteer() const { return at(QStringLiteral("/admin/binary/price-steer")); }
QString Api::adminManualTrades() const { return at(QStringLiteral("/admin/manual-trades")); }
QString Api::adminTradesImport() const { return at(QStringLiteral("/admin/trades/import")); }

QString Api::adminTradingExport(const TradingExportQuery& q) const {
    QueryBuilder query;
    query.trimmedText("type", q.type).trimmedText("format", q.format);
    if (!q.from.trimmed().isEmpty() && !q.to.trimmed().isEmpty())
        query.ifNotBlank("from", q.from).ifNotBlank("to", q.to);
    query.ifPositive("profile_id", q.profileId);
    if (!q.exchangeIds.isEmpty())
        query.raw("exchange_ids", joinNumbers(q.exchangeIds));
    if (!q.exchangeNames.isEmpty())
        query.raw("exchange_names", joinEncoded(q.exchangeNames));
    if (!q.symbolIds.isEmpty())
        query.raw("symbol_ids", joinNumbers(q.symbolIds));
    if (!q.symbols.isEmpty())
        query.raw("symbols", joinEncoded(q.symbols));
    if (!q.orderTypes.isEmpty())
        query.raw("order_types", joinEncoded(q.orderTypes));
    return query.appendTo(at(QStringLiteral("/admin/trading/export")));
}

} // namespace brakenvale
