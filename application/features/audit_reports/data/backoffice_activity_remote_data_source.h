/*
 * Declares a repository that gets its network access and API base as functions, so it can run
 * against any source of replies.
 */
#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "features/audit_reports/domain/backoffice_activity_records.h"
#include "features/audit_reports/domain/backoffice_activity_repository.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

namespace brakenvale {

// Reads "/admin/backoffice-activity/categories" and "/admin/backoffice-activity" (pages of 100).
class BackOfficeActivityRemoteDataSource final : public BackOfficeActivityRepository {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    // Both functions must be set: they are called without a check, and calling an empty
    // std::function throws.
    BackOfficeActivityRemoteDataSource(Get get, std::function<QString()> root);

    QCoro::Task<Result<QList<BackOfficeActivityReport>>> getCategories() override;
    // The query is taken by value, so the coroutine still owns it after a suspension.
    QCoro::Task<Result<BackOfficeActivityChangePage>> getChanges(BackOfficeChangesQuery query) override;

    static QString changesPath(const BackOfficeChangesQuery& query);

private:
    Get m_get;
    std::function<QString()> m_root;
};

} // namespace brakenvale
