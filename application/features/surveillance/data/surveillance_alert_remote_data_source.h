/*
 * Declares the repository implementation that reaches alerts over the network, with the request
 * layer and endpoint catalogue passed in from outside.
 */
#pragma once

#include "features/surveillance/domain/surveillance_alert_repository.h"

namespace brakenvale {
// Forward declarations are enough, because this header holds both types by reference.
class Api;
class ApiType;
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
    // Neither reference is owned. Both objects must outlive this one and any of its tasks still
    // running, which use them through this object.
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::surveillance
