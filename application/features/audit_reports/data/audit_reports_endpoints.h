#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The audit reports' endpoints: bans, the spread report, the activity and trade logs, the back-office and profile
// activity. Built over the shared catalogue's root (see Api) under the same rules: builders never fail and never check
// their arguments, query items go in a fixed order, path text is path-encoded.
class AuditReportsEndpoints {
public:
    explicit AuditReportsEndpoints(const Api& api) : m_api(api) {}

    QString scriptSettingsBans(const QString& banKind, const QString& exchangeId, int page,
                               const QString& search) const;
    QString adminSpreadReport(qint64 exchangeId, int page, OptionalId profileId) const;
    QString adminActivityLogs(const QString& dateFrom, const QString& dateTo, int page, OptionalId profileId) const;
    QString adminBackofficeActivity(const QString& category, const QString& dateFrom, const QString& dateTo,
                                    const QString& fieldName, int page, const QString& subcategory) const;
    QString adminBackofficeActivityCategories() const;
    QString adminProfileActivity(const QString& category, int page, qint64 profileId) const;
    QString adminProfileActivityCategories(qint64 profileId) const;
    QString adminTradeLogs(const QString& dateFrom, const QString& dateTo, const QString& exchange,
                           OptionalId exchangeId, int page, const QString& symbol) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
