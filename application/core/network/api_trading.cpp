// What became of a keyed request, and the orders, positions, wallet and market data that more
// than one feature reads; the administrators' trading export.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::appendDateRange;
using api_path::num;

namespace {

// Keeps the list's order and duplicates, so {3, 3, 8} gives "3,3,8". An empty list gives an empty
// string, which adminTradingExport avoids sending by testing the list first.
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
    // The separator goes in after the items are encoded, so it stays a bare comma. The joined text
    // must not be encoded again, hence the caller's use of raw instead of text.
    return out.join(u',');
}

} // namespace

QString Api::requestOutcome(const QString& idempotencyKey) const {
    // The key is one path segment, so it takes path encoding, not the form encoding that query
    // values get.
    return at(QStringLiteral("/requests/") + UrlEncoding::pathEncode(idempotencyKey));
}

QString Api::orderRejectionsList(const QString& dateFrom, const QString& dateTo, int page, int pageSize,
                                 OptionalId profileId) const {
    QueryBuilder query;
    query.number("pageNumber", page).number("pageSize", pageSize).ifPositive("profile_id", profileId);
    // Adds to the same builder in place, so it has to run before appendTo makes the URL.
    appendDateRange(query, dateFrom, dateTo);
    return query.appendTo(at(QStringLiteral("/orders/rejections")));
}

QString Api::positionsNetSummary(OptionalId exchangeId, OptionalId symbolId,
                                 const PositionsNetSummaryOptions& options) const {
    QueryBuilder query;
    query.raw("status", QStringLiteral("open"))
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("symbol_id", symbolId)
        .ifNotBlank("username", options.username);
    // A positive parent takes the place of the profile: parent 7 with profile 3 sends only
    // parent_profile_id=7. An absent, zero or negative parent falls back to profileId.
    if (options.parentProfileId && *options.parentProfileId > 0)
        query.number("parent_profile_id", *options.parentProfileId);
    else
        query.ifPositive("profile_id", options.profileId);
    query.flag("include_pending_carry");
    return query.appendTo(at(QStringLiteral("/positions/net-summary")));
}

QString Api::walletTransactions(int page, int pageSize, OptionalId profileId,
                                const WalletTransactionsOptions& options) const {
    // The type is fixed here, so no option can widen the list beyond credits.
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .raw("type", QStringLiteral("CREDIT"))
        .ifNotBlank("search", options.search)
        .ifNotBlank("userType", options.userType)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/wallet/transactions")));
}

QString Api::marketCandles(const MarketCandlesQuery& q) const {
    // Each optional part is decided by itself: limit does not displace page and sizePerPage here,
    // as it does in marketTicks.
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

// Three neighbouring arguments are plain strings in the order from, symbol, to; swapping them
// still compiles.
QString Api::marketTicks(const QString& from, const QString& symbol, const QString& to,
                         const MarketTicksOptions& options) const {
    QueryBuilder query;
    query.text("symbol", symbol).text("from", from).text("to", to);
    // The test is for presence, not value: a limit of 0 still replaces paging. With no limit, page
    // 2 sends page=2 and sizePerPage=500.
    if (options.limit)
        query.number("limit", *options.limit);
    else
        query.number("page", options.page).number("sizePerPage", 500);
    query.ifGivenText("interval", options.interval).ifGivenText("interval_start", options.intervalStart);
    return query.appendTo(at(QStringLiteral("/market/ticks")));
}

// No filter feeds this list, so the path always goes out bare.

QString Api::adminTradingExport(const TradingExportQuery& q) const {
    QueryBuilder query;
    query.trimmedText("type", q.type).trimmedText("format", q.format);
    // The range goes out whole or not at all: a start with a blank end drops both, leaving the
    // export without date bounds.
    if (!q.from.trimmed().isEmpty() && !q.to.trimmed().isEmpty())
        query.ifNotBlank("from", q.from).ifNotBlank("to", q.to);
    query.ifPositive("profile_id", q.profileId);
    // Here and for the lists below, an empty list leaves its parameter out instead of sending it
    // with no value.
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
