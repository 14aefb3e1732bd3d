/*
 * Sends the alert requests and turns their replies into results. Each method is a coroutine with
 * the same path: it builds a URL through a short-lived SurveillanceEndpoints, starts the request
 * on m_api, suspends until the reply arrives, and hands status and body to a reader that decides
 * between value and failure. Filters are cleaned here before they reach the URL, while the rules
 * on what counts as success stay in the readers. The object keeps no state between calls, so calls
 * share nothing but the two references it was built with.
 */
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/surveillance/data/surveillance_endpoints.h"
#include "features/surveillance/data/surveillance_replies.h"

namespace brakenvale::surveillance {

namespace {

// Turns an id that cannot filter anything into no id at all: 7 stays 7, while 0, -3 and an unset
// id all become nullopt.
std::optional<qint64> positiveOrNone(std::optional<qint64> id) {
    return id && *id > 0 ? id : std::nullopt;
}

} // namespace

QCoro::Task<Result<SurveillanceAlertPage>>
SurveillanceAlertRemoteDataSourceImpl::getAlerts(GetSurveillanceAlertsParams params) {
    // The trimmed copies go into the URL alone; the texts below use moduleCode as the caller gave
    // it. The page size is not a parameter here, because the URL builder fixes it.
    const QString url = SurveillanceEndpoints(m_endpoints)
                            .surveillanceModuleAlerts(positiveOrNone(params.exchangeId), params.fromDate.trimmed(),
                                                      params.moduleCode.trimmed(), params.pageNumber,
                                                      positiveOrNone(params.symbolId), params.toDate.trimmed());
    // Kept in a named local, so the request object lives in the coroutine frame for as long as the
    // wait lasts.
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    // Both sentences are built before the reader knows the outcome: the first serves a failed
    // reply without a message, the second a success without a "data" object.
    co_return alertPageFromReply(reply.status(), reply.data,
                                 QStringLiteral("Failed to load ") + params.moduleCode + QStringLiteral(" alerts (") +
                                     QString::number(reply.status()) + QStringLiteral(")."),
                                 params.moduleCode + QStringLiteral(" response is missing data."));
}

QCoro::Task<Result<SurveillanceAlertPage>>
SurveillanceAlertRemoteDataSourceImpl::getInboxAlerts(GetSurveillanceInboxAlertsParams params) {
    SurveillanceAlertsInboxQuery query;
    query.page = params.pageNumber;
    query.pageSize = params.pageSize;
    // An unset date becomes an empty string, since the query struct has no optional text. The
    // dates are left untrimmed because the URL builder trims them.
    query.fromDate = params.fromDate.value_or(QString());
    query.toDate = params.toDate.value_or(QString());
    query.exchangeId = positiveOrNone(params.exchangeId);
    query.symbolId = positiveOrNone(params.symbolId);
    query.alertType = params.alertType.value_or(QString()).trimmed();
    auto request = m_api.getApi(SurveillanceEndpoints(m_endpoints).surveillanceAlertsInbox(query));
    const ApiResponse reply = co_await request;
    co_return alertPageFromReply(reply.status(), reply.data,
                                 QStringLiteral("Failed to load surveillance alerts (") +
                                     QString::number(reply.status()) + QStringLiteral(")."),
                                 QStringLiteral("Alerts inbox response is missing data."));
}

QCoro::Task<Result<SurveillanceAlert>>
SurveillanceAlertRemoteDataSourceImpl::investigateAlert(InvestigateSurveillanceAlertParams params) {
    QJsonObject body;
    // The status goes out trimmed and in upper case, so " closed " is sent as "CLOSED". The
    // comment keeps its case and loses outer blanks only.
    body.insert(QStringLiteral("investigateStatus"), params.status.trimmed().toUpper());
    body.insert(QStringLiteral("investigateComment"), params.comment.trimmed());
    auto request = m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceInvestigateAlert(params.alertId),
                                 QJsonValue(body));
    const ApiResponse reply = co_await request;
    // The id asked for goes along so that the reader can refuse a record of another alert. params
    // is taken by value, so it is still there after the suspension.
    co_return investigatedAlertFromReply(reply.status(), reply.data, params.alertId);
}

QCoro::Task<Result<qint64>> SurveillanceAlertRemoteDataSourceImpl::markAlertRead(qint64 alertId) {
    auto request =
        m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceAlertRead(alertId), QJsonValue(QJsonObject()));
    const ApiResponse reply = co_await request;
    // The last argument is the count to report when a successful reply gives none: one alert was
    // asked for, so 1.
    co_return alertsMarkedReadFromReply(
        reply.status(), reply.data,
        QStringLiteral("Failed to mark alert read (") + QString::number(reply.status()) + QStringLiteral(")."), 1);
}

QCoro::Task<Result<qint64>> SurveillanceAlertRemoteDataSourceImpl::markAllAlertsRead() {
    auto request =
        m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceAlertsReadAll(), QJsonValue(QJsonObject()));
    const ApiResponse reply = co_await request;
    // Here the fallback count is 0, since the request does not say how many alerts were unread.
    co_return alertsMarkedReadFromReply(
        reply.status(), reply.data,
        QStringLiteral("Failed to mark all alerts read (") + QString::number(reply.status()) + QStringLiteral(")."), 0);
}

} // namespace brakenvale::surveillance
