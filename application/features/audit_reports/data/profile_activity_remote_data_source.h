#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "features/audit_reports/domain/profile_activity_records.h"
#include "features/audit_reports/domain/profile_activity_repository.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brakenvale {

// Reads "/admin/profile-activity/categories" and "/admin/profile-activity". The profile sent is
// the given one when above 0, else the shared user filter's when above 0, else 0 (which the
// server reads as no profile). Nothing is cached: every call is a request.
class ProfileActivityRemoteDataSource final : public ProfileActivityRepository {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    // `root` gives the API base; `selectedProfile` the shared user filter's profile (none: 0).
    ProfileActivityRemoteDataSource(Get get, std::function<QString()> root,
                                    std::function<std::optional<qint64>()> selectedProfile = {});

    qint64 resolveProfileId(std::optional<qint64> profileId) const;
    QCoro::Task<Result<QList<ProfileActivityCategory>>> getCategories(std::optional<qint64> profileId) override;
    QCoro::Task<Result<ProfileActivityChangePage>> getChanges(QString category, int pageNumber,
                                                              std::optional<qint64> profileId) override;

private:
    Get m_get;
    std::function<QString()> m_root;
    std::function<std::optional<qint64>()> m_selectedProfile;
};

} // namespace brakenvale
