// The readers of the activity log's and the spread report's replies, apart from their requests:
// they need no request layer, so they build alone (the fuzz targets link them without it).
#include "features/audit_reports/data/audit_report_replies.h"

#include "core/utils/api_json_helpers.h"

#include <QJsonObject>

namespace brakenvale {

namespace {

Result<QJsonObject> auditReplyRoot(const QJsonValue& reply, const QString& failed) {
    if (!reply.isObject())
        return ServerFailure(QStringLiteral("API must return a JSON object."));
    const QJsonObject root = reply.toObject();
    if (root.value(u"success") != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(root).value_or(failed));
    return root;
}

} // namespace

Result<ActivityReportPage> activityReportFromReply(const QJsonValue& body, int page) {
    const Result<QJsonObject> root = auditReplyRoot(body, QStringLiteral("Failed to fetch activity logs."));
    if (root.isFailure())
        return root.failure();
    return ActivityReportPage::fromApiRoot(root.value(), page);
}

Result<SpraedReportPage> spreadReportFromReply(const QJsonValue& body) {
    const Result<QJsonObject> root = auditReplyRoot(body, QStringLiteral("Failed to fetch spread report."));
    if (root.isFailure())
        return root.failure();
    const QJsonValue data = root.value().value(u"data");
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Spread report response is missing payload."));
    return SpraedReportPage::fromApiData(data.toObject());
}

} // namespace brakenvale
