#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/backoffice_activity_records.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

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

// The back office's activity: its categories and a page of one category's changes. The data
// layer implements it; the screens see only this.
class BackOfficeActivityRepository {
public:
    virtual ~BackOfficeActivityRepository() = default;
    virtual QCoro::Task<Result<QList<BackOfficeActivityReport>>> getCategories() = 0;
    virtual QCoro::Task<Result<BackOfficeActivityChangePage>> getChanges(BackOfficeChangesQuery query) = 0;
};

} // namespace brakenvale
