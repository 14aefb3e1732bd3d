#pragma once

#include "features/surveillance/domain/surveillance_alert_repository.h"

namespace brakenvale {
class Api;
class ApiType;
struct ApiResponse;
} // namespace brakenvale

namespace brakenvale::surveillance {

// The alert requests over the request layer and the endpoint catalogue.
class SurveillanceAlertRemoteDataSourceImpl final : public SurveillanceAlertRepository {
public:
    SurveillanceAlertRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<SurveillanceAlertPage>> getAlerts(GetSurveillanceAlertsParams params) override;
    QCoro::Task<Result<SurveillanceAlertPage>> getInboxAlerts(GetSurveillanceInboxAlertsParams params) override;
    QCoro::Task<Result<SurveillanceAlert>> investigateAlert(InvestigateSurveillanceAlertParams params) override;
    QCoro::Task<Result<qint64>> markAlertRead(qint64 alertId) override;
    QCoro::Task<Result<qint64>> markAllAlertsRead() override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

// How a reply of these requests reads: the body must be an object (else the format error of a
// body that is not one), and status 200 with "success" true is a success; the failure sentence
// is the reply's "message" when present and not null, else `fallback`.
struct SurveillanceReplyCheck {
    std::optional<Failure> failure;
    QJsonObject body;
};
SurveillanceReplyCheck checkSurveillanceReply(const ApiResponse& reply, const QString& fallback);

} // namespace brakenvale::surveillance
