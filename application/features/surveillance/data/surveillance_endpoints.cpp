/*
 * Builds the URLs of the surveillance requests as plain strings, without sending anything. Fixed
 * paths are put under the root by apiAt, and variable path parts pass through num or seg first;
 * filters are added by QueryBuilder, in the order of its calls. The settings URLs build on one
 * another: the save URL is the stem of the one by type, which in turn is the stem of the sample
 * and import URLs.
 */
#include "features/surveillance/data/surveillance_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;
using api_path::seg;

namespace {

// Alert types and module names go out trimmed and in upper case.
QString upperSegment(const QString& value) {
    // Trimming and upper-casing come before the encoding, because they must work on the plain text
    // and not on escape sequences.
    return seg(value.trimmed().toUpper());
}

} // namespace

QString SurveillanceEndpoints::surveillanceSettingsSave() const {
    // This URL serves both the save and the delete of settings; the HTTP method tells them apart.
    // Changing it also moves the by-type, sample and import URLs.
    return apiAt(m_api, QStringLiteral("/surveillance/settings"));
}

QString SurveillanceEndpoints::surveillanceSettingsByType(const QString& alertType,
                                                          const SurveillanceScopeOptions& options) const {
    return QueryBuilder()
        .ifPositive("exchangeId", options.exchangeId)
        .ifPositive("symbolId", options.symbolId)
        .appendTo(surveillanceSettingsSave() + QStringLiteral("/type/") + upperSegment(alertType));
}

QString SurveillanceEndpoints::surveillanceSettingsSampleCsv(const QString& alertType) const {
    // Called without scope options, so no id filter joins the URL and the suffix lands on the
    // path. With a scope set, the suffix would end up behind the query text.
    return surveillanceSettingsByType(alertType) + QStringLiteral("/sample.csv");
}

QString SurveillanceEndpoints::surveillanceSettingsImport(const QString& alertType) const {
    return surveillanceSettingsByType(alertType) + QStringLiteral("/import");
}

// The parameters stand in a different order from the query items, and three of them are plain
// strings, so swapped arguments would still compile.
QString SurveillanceEndpoints::surveillanceModuleAlerts(OptionalId exchangeId, const QString& fromDate,
                                                        const QString& module, int page, OptionalId symbolId,
                                                        const QString& toDate) const {
    // The page size of 100 is also what SurveillanceAlertPage::fromJson assumes when a reply does
    // not state one; keep the two in step.
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("exchangeId", exchangeId)
        .ifPositive("symbolId", symbolId)
        .ifNotBlank("fromDate", fromDate)
        .ifNotBlank("toDate", toDate)
        .appendTo(apiAt(m_api, QStringLiteral("/surveillance/modules/") + upperSegment(module)));
}

QString SurveillanceEndpoints::surveillanceAlertsInbox(const SurveillanceAlertsInboxQuery& q) const {
    // Unlike the module name in the path above, alertType keeps its case here. The page size comes
    // from the caller, 20 by default.
    return QueryBuilder()
        .number("pageNumber", q.page)
        .number("pageSize", q.pageSize)
        .trimmedText("fromDate", q.fromDate)
        .trimmedText("toDate", q.toDate)
        .ifPositive("exchangeId", q.exchangeId)
        .ifPositive("symbolId", q.symbolId)
        .ifNotBlank("alertType", q.alertType)
        .appendTo(apiAt(m_api, QStringLiteral("/surveillance/alerts")));
}

QString SurveillanceEndpoints::surveillanceAlertRead(qint64 alertId) const {
    // For alert 42 the path is "/surveillance/alerts/42/read" under the root. The id is not
    // checked, so a caller must pass a real one.
    return apiAt(m_api, QStringLiteral("/surveillance/alerts/") + num(alertId) + QStringLiteral("/read"));
}

QString SurveillanceEndpoints::surveillanceAlertsReadAll() const {
    // "read-all" takes the place of an id in the path, so this one request covers the whole inbox.
    return apiAt(m_api, QStringLiteral("/surveillance/alerts/read-all"));
}

QString SurveillanceEndpoints::surveillanceInvestigateAlert(qint64 alertId) const {
    return apiAt(m_api, QStringLiteral("/surveillance/alerts/") + num(alertId) + QStringLiteral("/investigate"));
}

} // namespace brakenvale
