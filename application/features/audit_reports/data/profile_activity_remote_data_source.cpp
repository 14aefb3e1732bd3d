/*
 * Fetches a profile's activity categories and changes. Both calls settle the profile first, build
 * the address from it, await the reply and leave its body to a reader in activity_replies.
 */
#include "features/audit_reports/data/profile_activity_remote_data_source.h"

#include "features/audit_reports/data/activity_query.h"
#include "features/audit_reports/data/activity_replies.h"

namespace brakenvale {

ProfileActivityRemoteDataSource::ProfileActivityRemoteDataSource(Get get, std::function<QString()> root,
                                                                 std::function<std::optional<qint64>()> selectedProfile)
    : m_get(std::move(get)), m_root(std::move(root)), m_selectedProfile(std::move(selectedProfile)) {}

// Tries the caller's id, then the shared filter, then falls back to 0. Given 8, the filter is not
// asked; given 0 with 15 selected, the result is 15; given nothing with nothing selected, it is 0.
qint64 ProfileActivityRemoteDataSource::resolveProfileId(std::optional<qint64> profileId) const {
    if (profileId && *profileId > 0)
        return *profileId;
    // The selection function is optional, and calling an empty one would throw, hence the test.
    const std::optional<qint64> selected = m_selectedProfile ? m_selectedProfile() : std::nullopt;
    return selected && *selected >= 1 ? *selected : 0;
}

QCoro::Task<Result<QList<ProfileActivityCategory>>>
ProfileActivityRemoteDataSource::getCategories(std::optional<qint64> profileId) {
    // The profile is resolved before the wait, so a selection changed while the request runs does
    // not affect it.
    const QString url = m_root() + QStringLiteral("/admin/profile-activity/categories") +
                        activity_query::profileCategoriesQuery(resolveProfileId(profileId));
    auto request = m_get(url);
    const ApiResponse reply = co_await request;
    Result<QList<ProfileActivityCategory>> read = activity_replies::readProfileCategories(reply.data);
    co_return read;
}

QCoro::Task<Result<ProfileActivityChangePage>>
ProfileActivityRemoteDataSource::getChanges(QString category, int pageNumber, std::optional<qint64> profileId) {
    const QString url = m_root() + QStringLiteral("/admin/profile-activity") +
                        activity_query::profileChangesQuery(resolveProfileId(profileId), category, pageNumber);
    auto request = m_get(url);
    const ApiResponse reply = co_await request;
    Result<ProfileActivityChangePage> read = activity_replies::readProfileChanges(reply.data);
    co_return read;
}

} // namespace brakenvale
