#pragma once

#include "core/network/api_fwd.h"

#include <QDate>
#include <QString>

namespace brakenvale {

// The settlement reports' endpoints: the statement, its sharing, the bill and the users' bill summary.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class SettlementReportsEndpoints {
public:
    explicit SettlementReportsEndpoints(const Api& api) : m_api(api) {}

    QString reportsSettlementStatement(OptionalId profileId, qint64 settlementPeriodId) const;
    // The week or period chosen ("period"), then for a week its "settlement_period_id" and for a
    // custom period "from_date" and "to_date" ("yyyy-MM-dd"), then the profile.
    QString reportsSettlementSharing(const QString& period, OptionalId profileId, OptionalId settlementPeriodId = {},
                                     QDate from = {}, QDate to = {}) const;
    QString reportsSettlementBill(const QString& format, qint64 profileId, qint64 settlementPeriodId,
                                  const QString& type) const;
    QString reportsSettlementBillSummary(int page, OptionalId profileId, qint64 settlementPeriodId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
