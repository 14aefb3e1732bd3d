#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/banned_scripts_records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// The banned scripts' pages: one page (50) for a ban level and an optional exchange id. The data
// layer implements it; the page sees only this.
class BanScriptRepository {
public:
    virtual ~BanScriptRepository() = default;
    virtual QCoro::Task<Result<BanScriptPage>> getBanScripts(QString level, std::optional<qint64> exchangeId,
                                                             int page) = 0;
};

} // namespace brakenvale
