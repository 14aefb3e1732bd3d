#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::operations {

// The days without activity after which the server marks a user of one role inactive.
struct InactivityPolicy {
    QString role{};
    // An integer as sent, else its text as a decimal integer; 0 otherwise (30.0 gives 0).
    int inactiveAfterDays = 0;
    std::optional<QString> updatedBy{};
    std::optional<QString> updatedAt{};

    bool operator==(const InactivityPolicy&) const = default;
};

InactivityPolicy inactivityPolicyFromJson(const QJsonObject& json);
// The object elements of "policies" of a data object, in order; empty for any other shape.
QList<InactivityPolicy> inactivityPoliciesFromDataField(const QJsonValue& data);
// The days of the first policy of `role` ("MASTER" or "CLIENT", any case); 0 without one.
int inactivityDaysForRole(const QList<InactivityPolicy>& policies, const QString& role);

struct InactivityPoliciesUpdateResult {
    QString message{};
    QList<InactivityPolicy> policies{};
};

// The inactivity policies on the REST server. A failure carries the bare message; the dialog
// shows it after "Exception: ".
class InactivityPoliciesRemoteDataSource {
public:
    virtual ~InactivityPoliciesRemoteDataSource() = default;
    virtual QCoro::Task<Result<QList<InactivityPolicy>>> fetchPolicies() = 0;
    virtual QCoro::Task<Result<InactivityPoliciesUpdateResult>> updatePolicies(int masterDays, int clientDays) = 0;
};

} // namespace brakenvale::operations
