#include "features/operations/domain/inactivity_policy.h"

#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace brakenvale::operations {

namespace {

int inactivityDaysFromJson(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Only a whole number is an integer on the wire; 30.0 arrives as 30 and counts.
        return std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 2e9 ? int(number) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        const int parsed = value.toString().toInt(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

std::optional<QString> inactivityOptionalText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.isString() ? value.toString() : jsonScalarText(value);
}

} // namespace

InactivityPolicy inactivityPolicyFromJson(const QJsonObject& json) {
    InactivityPolicy policy;
    policy.role = jsonScalarText(json.value(QLatin1String("role")));
    policy.inactiveAfterDays = inactivityDaysFromJson(json.value(QLatin1String("inactive_after_days")));
    policy.updatedBy = inactivityOptionalText(json.value(QLatin1String("updated_by")));
    policy.updatedAt = inactivityOptionalText(json.value(QLatin1String("updated_at")));
    return policy;
}

QList<InactivityPolicy> inactivityPoliciesFromDataField(const QJsonValue& data) {
    if (!data.isObject())
        return {};
    return jsonObjectList(data.toObject().value(QLatin1String("policies")), &inactivityPolicyFromJson);
}

int inactivityDaysForRole(const QList<InactivityPolicy>& policies, const QString& role) {
    for (const InactivityPolicy& policy : policies)
        if (policy.role.toUpper() == role)
            return policy.inactiveAfterDays;
    return 0;
}

} // namespace brakenvale::operations
