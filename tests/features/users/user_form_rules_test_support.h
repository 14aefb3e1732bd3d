/*
 * These inline builders turn plain C strings and numbers into the Qt values, form states and
 * trigger definitions that the user form rule tests feed in and compare. A test usually starts
 * from formOf, fills the fields its case needs, and either hands the state to a rule directly or
 * passes it through edit, which runs one field change through
 * UserFormPersonalDetails::applyFormField.
 */
#pragma once

// The forms, parents and edits the user form rule tests share.

#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_personal_details.h"
#include "features/users/domain/user_form_sharing_rules.h"
#include "features/users/domain/user_form_trigger_rules.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace brakenvale {

// Trigger maps in failure messages, in their order.
inline void PrintTo(const OrderedMap<QString, bool>& map, std::ostream* out) {
    // A bool streams as 1 or 0, so a map of a to true and b to false prints as "a=1 b=0 ".
    map.forEach([out](const QString& key, bool value) { *out << key.toStdString() << '=' << value << ' '; });
}

using Mutation = std::function<void(UserFormState&)>;

// A null pointer gives a null string, not an absent optional, so tables with null entries test the
// pointer first.
inline QString q(const char* text) {
    return QString::fromUtf8(text);
}

inline UserDetailsPersonalDetails parentDetails(double credit = 0, double creditLimitPerClient = 0, qint64 devices = 0,
                                                qint64 leverage = 0) {
    UserDetailsPersonalDetails details;
    details.credit = credit;
    details.creditLimitPerClient = creditLimitPerClient;
    details.maxLoginDevices = devices;
    details.leverage = leverage;
    return details;
}

// The label repeats the key, so a test that compares labels sees the key's text.
inline TriggerSettingDefinition definition(int id, const char* key, const char* role = "CLIENT", int sortOrder = 0,
                                           bool defaultValue = false) {
    TriggerSettingDefinition d;
    d.id = id;
    d.key = q(key);
    d.label = q(key);
    d.role = q(role);
    d.sortOrder = sortOrder;
    d.defaultValue = defaultValue;
    return d;
}

inline UserFormState formOf(const char* kind, bool edit = false) {
    UserFormState s;
    s.userType = q(kind);
    s.isEditMode = edit;
    return s;
}

// With the default empty set no id belongs to the signed-in user.
inline UserFormFieldUpdate edit(const UserFormState& state, const char* field, const QVariant& value,
                                const QSet<QString>& sessionIds = {}) {
    return UserFormPersonalDetails::applyFormField(state, q(field), value, sessionIds);
}

} // namespace brakenvale
