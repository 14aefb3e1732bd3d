#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "features/audit_reports/domain/backoffice_activity_records.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

namespace brakenvale {

// What one change-log request asks for ("category" always, the rest only when not blank).
struct BackOfficeChangesQuery {
    QString category{};
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    QString subcategory{};
    QString fieldName{};
    int pageNumber = 1;
};

// Reads "/admin/backoffice-activity/categories" and "/admin/backoffice-activity" (pages of 100).
class BackOfficeActivityRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    BackOfficeActivityRemoteDataSource(Get get, std::function<QString()> root);

    QCoro::Task<Result<QList<BackOfficeActivityReport>>> getCategories();
    QCoro::Task<Result<BackOfficeActivityChangePage>> getChanges(BackOfficeChangesQuery query);

    static QString changesPath(const BackOfficeChangesQuery& query);

private:
    Get m_get;
    std::function<QString()> m_root;
};

} // namespace brakenvale
