#pragma once

#include "core/errors/result.h"
#include "features/users/domain/user_details.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale {

// The readers of a user's details replies, apart from their requests: `status` is the reply's
// HTTP status (0 when none came) and `body` its JSON, any value.

// The details reply check: a status outside 2xx gives the reply's "message" or the fallback with
// the status; "success" false the message or the fallback alone; the data object otherwise (an
// empty one when there is none).
Result<QJsonObject> userDetailsRoot(int status, const QJsonValue& body, const QString& fallback);
// A section save's reply, checked as `check` asks: the validating check fails on the first
// section the server found invalid (its issues, else "Validation failed for <section>."); a
// trigger save passes on the section's verdict or on the plain check.
Result<Unit> userSectionValidated(int status, const QJsonValue& body);
Result<Unit> userSectionChecked(int status, const QJsonValue& body, UserSectionCheck check);
// The brokerage constraints of the details read: those of its "sections".
QHash<QString, UserDetailsBrokerageSettingConstraint> brokerageConstraintsOfDetails(const QJsonObject& details);
// A spread settings import: 2xx with "success" true, then "data"."saved_count" (absent: 0); a
// count that is no whole number, or one below 0, refuses the reply.
Result<UserDetailsSpreadSettingsImportResult> spreadImportFromReply(int status, const QJsonValue& body);

} // namespace brakenvale
