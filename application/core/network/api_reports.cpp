// The daily settlement and its price file, accounting, and the reports.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;

QString Api::adminSettlementPeriodCurrent() const { return at(QStringLiteral("/admin/settlement/period/current")); }
// The query is part of the literal, fixed to the first page of 20 periods. A further parameter
// would have to be joined with an ampersand, and passing this URL on as a base path would put the
// added path behind the question mark.
QString Api::adminSettlementPeriods() const { return at(QStringLiteral("/admin/settlement/periods?page=1&page_size=20")); }
QString Api::adminSettlementPeriodOpen() const { return at(QStringLiteral("/admin/settlement/period-open")); }
QString Api::adminSettlementHalt() const { return at(QStringLiteral("/admin/settlement/halt")); }

// Both the exchange and the date are required arguments. The date is handed over as given, whereas
// adminBhavcopyPrices has its date trimmed, so surrounding white space is the caller's concern
// here.
QString Api::adminSettlementBhavcopyReadiness(qint64 exchangeId, const QString& date) const {
    return QueryBuilder()
        .number("exchange_id", exchangeId)
        .text("date", date)
        .appendTo(at(QStringLiteral("/admin/settlement/bhavcopy/readiness")));
}

QString Api::adminSettlementRunAsync() const { return at(QStringLiteral("/admin/settlement/run-async")); }

// Run 7 gives /admin/settlement/runs/7 under the root. The id is a number, so it needs no segment
// encoding.
QString Api::adminSettlementRunStatus(qint64 runId) const {
    return at(QStringLiteral("/admin/settlement/runs/") + num(runId));
}

QString Api::adminBhavcopySample() const { return at(QStringLiteral("/admin/bhavcopy/sample.csv")); }
QString Api::adminBhavcopyImport() const { return at(QStringLiteral("/admin/bhavcopy/import")); }
QString Api::adminBhavcopyUpdate() const { return at(QStringLiteral("/admin/bhavcopy/update")); }

// This endpoint's paging keys are "page" and "size", not the "pageNumber" and "pageSize" of the
// accounting lists. Date and exchange are both strings, so exchanging them in a call still
// compiles.
QString Api::adminBhavcopyPrices(const QString& date, const QString& exchange, int page) const {
    return QueryBuilder()
        .trimmedText("exchange", exchange)
        .trimmedText("date", date)
        .number("page", page)
        .number("size", 20)
        .appendTo(at(QStringLiteral("/admin/bhavcopy/prices")));
}

QString Api::accountingSettlementPayments() const { return at(QStringLiteral("/accounting/settlement-payments")); }

// The page size is fixed at 100 and not visible to the caller; code that takes a short page for
// the last one has to compare with that number. The base is the plain payments URL, which
// accountingSettlementPaymentById extends as well.
QString Api::accountingSettlementPaymentsList(int page, OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("profile_id", profileId)
        .appendTo(accountingSettlementPayments());
}

QString Api::accountingSettlementPaymentById(qint64 paymentId) const {
    return accountingSettlementPayments() + u'/' + num(paymentId);
}

// The search is handed over without text, so a caller cannot filter by it through this builder.
// Unlike in accountingSettlementPaymentsList, the page size is the caller's choice.
QString Api::accountingSettlementSummaryRoots(int page, int pageSize, OptionalId rootMasterProfileId) const {
    return QueryBuilder()
        .text("search", QString())
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifPositive("root_master_profile_id", rootMasterProfileId)
        .appendTo(at(QStringLiteral("/accounting/settlement-summary/roots")));
}

QString Api::accountingSettlementBooksRecognize() const {
    return at(QStringLiteral("/accounting/settlement-books/recognize"));
}

// Narrows the summary by one form of exchange filter at most, then adds the remaining filters
// independently of that choice. Grouping is a required argument, and pending carry is included on
// every call because no option controls it.
QString Api::reportsPositionsSummary(const QString& groupBy, const PositionsSummaryReportOptions& options) const {
    QueryBuilder query;
    query.text("groupBy", groupBy);
    // The most specific filter wins: a positive id, then the id list, then the name. With id 3 and
    // the list "4,5" only exchange_id=3 is sent; with id 0 and a blank list the name is used. The
    // id is tested for presence first because reading an empty optional is undefined.
    if (options.exchangeId && *options.exchangeId > 0)
        query.number("exchange_id", *options.exchangeId);
    else if (!options.exchangeIds.trimmed().isEmpty())
        query.ifNotBlank("exchange_ids", options.exchangeIds);
    else
        query.ifNotBlank("exchange_name", options.exchangeName);
    query.ifNotBlank("symbol", options.symbol)
        .ifGiven("top", options.top)
        .ifNotBlank("sort_by", options.sortBy)
        .ifGiven("profile_id", options.profileId)
        .flag("include_pending_carry");
    return query.appendTo(at(QStringLiteral("/reports/positions/summary")));
}

// The metric is fixed to trades. The exchange list and both dates are strings, so a call that
// mixes them up still compiles; the order is exchanges, from, profile, to, with the profile
// standing between the two dates.
QString Api::reportsWeeklyProgress(const QString& exchangeIds, const QString& from, OptionalId profileId,
                                   const QString& to) const {
    return QueryBuilder()
        .raw("metric", QStringLiteral("trades"))
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifNotBlank("exchange_ids", exchangeIds)
        .ifGiven("profile_id", profileId)
        .appendTo(at(QStringLiteral("/reports/weekly-progress")));
}

// The period is passed on every call, while a blank exchange list is left out, which leaves the
// summary without an exchange filter.
QString Api::reportsOrderStatusSummary(const QString& exchangeIds, const QString& period, OptionalId profileId) const {
    return QueryBuilder()
        .text("period", period)
        .ifNotBlank("exchange_ids", exchangeIds)
        .ifGiven("profile_id", profileId)
        .appendTo(at(QStringLiteral("/reports/orders/status-summary")));
}

QString Api::reportsVolumeCurrent(OptionalId exchangeId) const {
    return QueryBuilder().ifPositive("exchange_id", exchangeId).appendTo(at(QStringLiteral("/reports/volume/current")));
}

// Each request asks for 20 rows covering 15 weeks in JSON; only the grouping and the page vary, so
// another span of weeks needs a new parameter here.
QString Api::reportsWeeklyPerformanceSummary(const QString& groupBy, int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .number("weeks", 15)
        .text("group_by", groupBy)
        .raw("format", QStringLiteral("json"))
        .appendTo(at(QStringLiteral("/reports/performance/weekly-summary")));
}

// Either date may be blank on its own, which leaves that end of the range out of the request. Rows
// come in pages of 100, a size the caller does not see.
QString Api::reportsUsersPnl(const QString& from, int page, OptionalId profileId, const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/reports/users/pnl")));
}

QString Api::reportsChildrenPnl(OptionalId profileId) const {
    return QueryBuilder().ifGiven("profile_id", profileId).appendTo(at(QStringLiteral("/reports/children/pnl")));
}

// The report's summary with only its rows that hold open positions, for the live our-net total.
QString Api::reportsChildrenPnlSummary() const {
    return at(QStringLiteral("/reports/children/pnl/summary"));
}

QString Api::reportsBinaryChildrenPnl() const { return at(QStringLiteral("/reports/binary/children/pnl")); }

// The profile comes first although it is the optional one. A plain number converts to OptionalId,
// so a call with the profile and the period exchanged would compile and ask for the wrong
// statement.
QString Api::reportsSettlementStatement(OptionalId profileId, qint64 settlementPeriodId) const {
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/reports/settlement/statement")));
}

// Unlike the statement, a bill needs a definite profile, hence the plain number. Profile and
// period have the same type, as do format and type, so the compiler does not notice when either
// pair is swapped.
QString Api::reportsSettlementBill(const QString& format, qint64 profileId, qint64 settlementPeriodId,
                                   const QString& type) const {
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .number("profile_id", profileId)
        .text("format", format)
        .text("type", type)
        .appendTo(at(QStringLiteral("/reports/settlement/bill")));
}

// The paged counterpart of reportsSettlementBill: the period stays required, but the profile is
// optional and narrows the list.
QString Api::reportsSettlementBillSummary(int page, OptionalId profileId, qint64 settlementPeriodId) const {
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/reports/settlement/bill-summary")));
}

QString Api::reportsSettlementBillComparison(int page, qint64 settlementPeriodId) const {
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(at(QStringLiteral("/reports/settlement/bill-comparison")));
}

// The broker is the first argument but the client is written first in the query. Both are plain
// numbers, so go by the parameter names, not by the order of the keys, when calling or editing
// this.
QString Api::reportsBrokerFees(qint64 brokerProfileId, qint64 clientProfileId, OptionalId settlementPeriodId) const {
    return QueryBuilder()
        .number("client_profile_id", clientProfileId)
        .number("broker_profile_id", brokerProfileId)
        .ifPositive("settlement_period_id", settlementPeriodId)
        .appendTo(at(QStringLiteral("/reports/broker-fees")));
}

QString Api::adminSpreadReport(qint64 exchangeId, int page, OptionalId profileId) const {
    return QueryBuilder()
        .number("exchange_id", exchangeId)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/admin/spread-report")));
}

// Pages hold 90 rows here, not the 100 of adminSpreadReport, so paging code cannot share one
// constant between the two. The exchange is an optional filter here, while the spread report
// requires one.
QString Api::adminScriptPositionTracking(OptionalId exchangeId, const QString& from, int page, OptionalId profileId,
                                         const QString& symbol, const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 90)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .ifPositive("profile_id", profileId)
        .ifPositive("exchange_id", exchangeId)
        .ifNotBlank("symbol", symbol)
        .appendTo(at(QStringLiteral("/admin/script-position-tracking")));
}

} // namespace brakenvale
