#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/profile_activity_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// A profile's activity: its categories and a page of one category's changes, for the given
// profile (none: the shared user filter's). The data layer implements it; the screens see only
// this.
class ProfileActivityRepository {
public:
    virtual ~ProfileActivityRepository() = default;
    virtual QCoro::Task<Result<QList<ProfileActivityCategory>>> getCategories(std::optional<qint64> profileId) = 0;
    virtual QCoro::Task<Result<ProfileActivityChangePage>> getChanges(QString category, int pageNumber,
                                                                      std::optional<qint64> profileId) = 0;
};

} // namespace brakenvale
