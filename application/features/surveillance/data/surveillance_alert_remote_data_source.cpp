#include "features/surveillance/data/surveillance_alert_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/surveillance/data/surveillance_endpoints.h"

namespace brakenvale::surveillance {

namespace {

QString formatError(const QString& text) {
    return QStringLiteral("FormatException: ") + text;
}

std::optional<qint64> positiveOrNone(std::optional<qint64> id) {
    return id && *id > 0 ? id : std::nullopt;
}

// "updatedCount" of the "data" object: an integer, or its text parsed; `fallback` otherwise.
qint64 updatedCount(const QJsonObject& body, qint64 fallback) {
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return fallback;
    const QJsonValue count = data.toObject().value(QLatin1String("updatedCount"));
    if (count.isUndefined() || count.isNull())
        return fallback;
    return surveillance_json::whole(count, fallback);
}

} // namespace

SurveillanceReplyCheck checkSurveillanceReply(const ApiResponse& reply, const QString& fallback) {
    SurveillanceReplyCheck out;
    if (!reply.data.isObject()) {
        out.failure = ServerFailure(formatError(QStringLiteral("API must return a JSON object (got ") +
                                                ApiJsonHelpers::typeName(reply.data) + QStringLiteral(").")));
        return out;
    }
    out.body = reply.data.toObject();
    const QJsonValue success = out.body.value(QLatin1String("success"));
    if (reply.status() == 200 && success.isBool() && success.toBool())
        return out;
    const QJsonValue message = out.body.value(QLatin1String("message"));
    out.failure = ServerFailure(message.isUndefined() || message.isNull() ? fallback : jsonScalarText(message));
    return out;
}

QCoro::Task<Result<SurveillanceAlertPage>>
SurveillanceAlertRemoteDataSourceImpl::getAlerts(GetSurveillanceAlertsParams params) {
    const QString url = SurveillanceEndpoints(m_endpoints)
                            .surveillanceModuleAlerts(positiveOrNone(params.exchangeId), params.fromDate.trimmed(),
                                                      params.moduleCode.trimmed(), params.pageNumber,
                                                      positiveOrNone(params.symbolId), params.toDate.trimmed());
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check = checkSurveillanceReply(
        reply, QStringLiteral("Failed to load ") + params.moduleCode + QStringLiteral(" alerts (") +
                   QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    const QJsonValue data = check.body.value(QLatin1String("data"));
    if (!data.isObject())
        co_return ServerFailure(formatError(params.moduleCode + QStringLiteral(" response is missing data.")));
    co_return SurveillanceAlertPage::fromJson(data.toObject());
}

QCoro::Task<Result<SurveillanceAlertPage>>
SurveillanceAlertRemoteDataSourceImpl::getInboxAlerts(GetSurveillanceInboxAlertsParams params) {
    SurveillanceAlertsInboxQuery query;
    query.page = params.pageNumber;
    query.pageSize = params.pageSize;
    query.fromDate = params.fromDate.value_or(QString());
    query.toDate = params.toDate.value_or(QString());
    query.exchangeId = positiveOrNone(params.exchangeId);
    query.symbolId = positiveOrNone(params.symbolId);
    query.alertType = params.alertType.value_or(QString()).trimmed();
    auto request = m_api.getApi(SurveillanceEndpoints(m_endpoints).surveillanceAlertsInbox(query));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check =
        checkSurveillanceReply(reply, QStringLiteral("Failed to load surveillance alerts (") +
                                          QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    const QJsonValue data = check.body.value(QLatin1String("data"));
    if (!data.isObject())
        co_return ServerFailure(formatError(QStringLiteral("Alerts inbox response is missing data.")));
    co_return SurveillanceAlertPage::fromJson(data.toObject());
}

QCoro::Task<Result<SurveillanceAlert>>
SurveillanceAlertRemoteDataSourceImpl::investigateAlert(InvestigateSurveillanceAlertParams params) {
    QJsonObject body;
    body.insert(QStringLiteral("investigateStatus"), params.status.trimmed().toUpper());
    body.insert(QStringLiteral("investigateComment"), params.comment.trimmed());
    auto request = m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceInvestigateAlert(params.alertId),
                                 QJsonValue(body));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check =
        checkSurveillanceReply(reply, QStringLiteral("Failed to update alert investigation (") +
                                          QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    const QJsonValue data = check.body.value(QLatin1String("data"));
    const QJsonValue alert = data.isObject() ? data.toObject().value(QLatin1String("alert")) : QJsonValue();
    if (!alert.isObject())
        co_return ServerFailure(formatError(QStringLiteral("Investigation response is missing the updated alert.")));
    co_return SurveillanceAlert::fromJson(alert.toObject());
}

QCoro::Task<Result<qint64>> SurveillanceAlertRemoteDataSourceImpl::markAlertRead(qint64 alertId) {
    auto request =
        m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceAlertRead(alertId), QJsonValue(QJsonObject()));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check = checkSurveillanceReply(
        reply, QStringLiteral("Failed to mark alert read (") + QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    co_return updatedCount(check.body, 1);
}

QCoro::Task<Result<qint64>> SurveillanceAlertRemoteDataSourceImpl::markAllAlertsRead() {
    auto request =
        m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceAlertsReadAll(), QJsonValue(QJsonObject()));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check =
        checkSurveillanceReply(reply, QStringLiteral("Failed to mark all alerts read (") +
                                          QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    co_return updatedCount(check.body, 0);
}

} // namespace brakenvale::surveillance
