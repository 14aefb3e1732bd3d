#pragma once

#include "core/errors/result.h"
#include "features/surveillance/domain/surveillance_alert.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale::surveillance {

// One page of one module's alerts; the page size sent is always 100.
struct GetSurveillanceAlertsParams {
    QString moduleCode{};
    int pageNumber = 1;
    int pageSize = 100;
    std::optional<qint64> exchangeId{};
    std::optional<qint64> symbolId{};
    QString fromDate{};
    QString toDate{};
    bool operator==(const GetSurveillanceAlertsParams&) const = default;
};

// One page of the inbox (every type); dates absent are sent as empty values.
struct GetSurveillanceInboxAlertsParams {
    int pageNumber = 1;
    int pageSize = 100;
    std::optional<qint64> exchangeId{};
    std::optional<qint64> symbolId{};
    std::optional<QString> fromDate{};
    std::optional<QString> toDate{};
    std::optional<QString> alertType{};
    bool operator==(const GetSurveillanceInboxAlertsParams&) const = default;
};

struct InvestigateSurveillanceAlertParams {
    qint64 alertId = 0;
    QString status{};
    QString comment{};
};

// The server's requests on surveillance alerts. A reply succeeds only with status 200 and
// "success" the boolean true; otherwise the failure carries the server's "message" or the
// operation's own sentence.
class SurveillanceAlertRepository {
public:
    virtual ~SurveillanceAlertRepository() = default;
    virtual QCoro::Task<Result<SurveillanceAlertPage>> getAlerts(GetSurveillanceAlertsParams params) = 0;
    virtual QCoro::Task<Result<SurveillanceAlertPage>> getInboxAlerts(GetSurveillanceInboxAlertsParams params) = 0;
    // The alert as the server stored it after the change.
    virtual QCoro::Task<Result<SurveillanceAlert>> investigateAlert(InvestigateSurveillanceAlertParams params) = 0;
    // The number of alerts the server updated (1 when it does not say).
    virtual QCoro::Task<Result<qint64>> markAlertRead(qint64 alertId) = 0;
    // The number of alerts the server updated (0 when it does not say).
    virtual QCoro::Task<Result<qint64>> markAllAlertsRead() = 0;
};

} // namespace brakenvale::surveillance
