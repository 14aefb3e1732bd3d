#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/backoffice_activity_records.h"
#include "features/audit_reports/domain/profile_activity_records.h"

#include <QJsonValue>
#include <QList>

namespace brakenvale::activity_replies {

// The replies of "/admin/profile-activity/categories" and "/admin/profile-activity": the
// categories, or a page of changes; a reply without success is its failure message.
Result<QList<ProfileActivityCategory>> readProfileCategories(const QJsonValue& body);
Result<ProfileActivityChangePage> readProfileChanges(const QJsonValue& body);

// The same for "/admin/backoffice-activity/categories" and "/admin/backoffice-activity".
Result<QList<BackOfficeActivityReport>> readBackOfficeCategories(const QJsonValue& body);
Result<BackOfficeActivityChangePage> readBackOfficeChanges(const QJsonValue& body);

} // namespace brakenvale::activity_replies
