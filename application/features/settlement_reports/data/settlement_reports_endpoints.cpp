/*
 * Builds the four report URLs by chaining query items in a fixed order and appending them to a
 * path under the API root. Required values are added unconditionally, while optional ones go
 * through the conditional adders, so an absent id or date leaves no item behind. Nothing is stored
 * but the reference to the catalogue, which must outlive the builder.
 */
#include "features/settlement_reports/data/settlement_reports_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString SettlementReportsEndpoints::reportsSettlementStatement(OptionalId profileId, qint64 settlementPeriodId) const {
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/settlement/statement")));
}

QString SettlementReportsEndpoints::reportsSettlementSharing(const QString& period, OptionalId profileId,
                                                             OptionalId settlementPeriodId, QDate from,
                                                             QDate to) const {
    // One builder serves every kind of period, since unused parts drop out: "This Week" sends only
    // the period, a week adds its id, and a custom range from 5 to 11 January 2026 adds from_date
    // 2026-01-05 and to_date 2026-01-11. An invalid date is turned into an empty string so that it
    // is left out.
    return QueryBuilder()
        .text("period", period)
        .ifGiven("settlement_period_id", settlementPeriodId)
        .ifNotEmpty("from_date", from.isValid() ? from.toString(Qt::ISODate) : QString())
        .ifNotEmpty("to_date", to.isValid() ? to.toString(Qt::ISODate) : QString())
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/settlement/sharing")));
}

QString SettlementReportsEndpoints::reportsSettlementBill(const QString& format, qint64 profileId,
                                                          qint64 settlementPeriodId, const QString& type) const {
    // A bill belongs to one user, so the profile id is required here and is sent whatever its
    // value, unlike in the other builders.
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .number("profile_id", profileId)
        .text("format", format)
        .text("type", type)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/settlement/bill")));
}

QString SettlementReportsEndpoints::reportsSettlementBillSummary(int page, OptionalId profileId,
                                                                 qint64 settlementPeriodId) const {
    // The page size is fixed, so callers move through the list by the page number alone.
    return QueryBuilder()
        .number("settlement_period_id", settlementPeriodId)
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("profile_id", profileId)
        .appendTo(apiAt(m_api, QStringLiteral("/reports/settlement/bill-summary")));
}

} // namespace brakenvale
