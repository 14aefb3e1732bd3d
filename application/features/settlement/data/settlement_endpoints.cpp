/*
 * Builds the addresses of the settlement requests as strings and sends nothing. Fixed paths are
 * set under the API root by apiAt, ids enter the path through num, and most filters go through
 * QueryBuilder in the order of its calls. Several addresses fix their page size here, so a caller
 * gets at most that many entries from one request.
 */
#include "features/settlement/data/settlement_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;

QString SettlementEndpoints::rootMasterIntroducer(qint64 rootMasterId) const {
    // A rootMasterId of 42 gives "/root-masters/42/introducer" under the API root.
    return apiAt(m_api, QStringLiteral("/root-masters/") + num(rootMasterId) + QStringLiteral("/introducer"));
}

QString SettlementEndpoints::rootIntroducers() const {
    return apiAt(m_api, QStringLiteral("/root-introducers"));
}

QString SettlementEndpoints::rootIntroducersList() const {
    // Only the first 100 introducers are asked for. The query is joined on with a plain "?", which
    // holds only while rootIntroducers() carries no query of its own.
    return rootIntroducers() + QStringLiteral("?pageNumber=1&pageSize=100");
}

QString SettlementEndpoints::adminSettlementPeriodCurrent() const {
    return apiAt(m_api, QStringLiteral("/admin/settlement/period/current"));
}

QString SettlementEndpoints::adminSettlementPeriods() const {
    // Page and size are fixed, so this asks for the first 20 periods and no later ones.
    return apiAt(m_api, QStringLiteral("/admin/settlement/periods?page=1&page_size=20"));
}

QString SettlementEndpoints::adminSettlementPeriodOpen() const {
    return apiAt(m_api, QStringLiteral("/admin/settlement/period-open"));
}

QString SettlementEndpoints::adminSettlementHalt() const {
    return apiAt(m_api, QStringLiteral("/admin/settlement/halt"));
}

QString SettlementEndpoints::adminSettlementBhavcopyReadiness(qint64 exchangeId, const QString& date) const {
    // The exchange is named by its id here, while the price page below takes it as text; the two
    // values cannot be swapped.
    return QueryBuilder()
        .number("exchange_id", exchangeId)
        .text("date", date)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/settlement/bhavcopy/readiness")));
}

QString SettlementEndpoints::adminSettlementRunAsync() const {
    return apiAt(m_api, QStringLiteral("/admin/settlement/run-async"));
}

QString SettlementEndpoints::adminSettlementRunStatus(qint64 runId) const {
    // The run id is the one a run-async reply carries; readSettlementRunAsyncReply refuses a reply
    // without a positive one.
    return apiAt(m_api, QStringLiteral("/admin/settlement/runs/") + num(runId));
}

QString SettlementEndpoints::adminBhavcopySample() const {
    return apiAt(m_api, QStringLiteral("/admin/bhavcopy/sample.csv"));
}

QString SettlementEndpoints::adminBhavcopyImport() const {
    return apiAt(m_api, QStringLiteral("/admin/bhavcopy/import"));
}

QString SettlementEndpoints::adminBhavcopyUpdate() const {
    return apiAt(m_api, QStringLiteral("/admin/bhavcopy/update"));
}

QString SettlementEndpoints::adminBhavcopyPrices(const QString& date, const QString& exchange, int page) const {
    // The caller picks the page but not its size, so code that works out the number of pages must
    // count with 20.
    return QueryBuilder()
        .trimmedText("exchange", exchange)
        .trimmedText("date", date)
        .number("page", page)
        .number("size", 20)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/bhavcopy/prices")));
}

QString SettlementEndpoints::accountingSettlementSummaryRoots(int page, int pageSize,
                                                              OptionalId rootMasterProfileId) const {
    // The caller sets the page size here; the other paged addresses in this class fix theirs.
    return QueryBuilder()
        .text("search", QString())
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifPositive("root_master_profile_id", rootMasterProfileId)
        .appendTo(apiAt(m_api, QStringLiteral("/accounting/settlement-summary/roots")));
}

QString SettlementEndpoints::accountingSettlementBooksRecognize() const {
    return apiAt(m_api, QStringLiteral("/accounting/settlement-books/recognize"));
}

QString SettlementEndpoints::reportsSettlementBillComparison(int page, qint64 settlementPeriodId) const {
    // The paging items are pageNumber and pageSize, not the page and size of the price page, so
    // the two queries cannot share their names. The size is fixed at 100.
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/settlement/bill-comparison")));
}

} // namespace brakenvale
