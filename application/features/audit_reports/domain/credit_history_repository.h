#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/credit_history_records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// The credit movements, a page of `kPageSize` at a time, with the server's record count and
// credit summary on every page. The data layer implements it; the pages see only this.
class CreditHistoryRepository {
public:
    static constexpr int kPageSize = 100;

    virtual ~CreditHistoryRepository() = default;
    virtual QCoro::Task<Result<CreditHistoryPage>> getCreditHistory(int page, std::optional<qint64> profileId,
                                                                    std::optional<QString> search,
                                                                    std::optional<QString> userType) = 0;
};

} // namespace brakenvale
