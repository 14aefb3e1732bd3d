#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// Looks up one symbol's administrator setting (for its spread): a setting, none when the
// symbol is not found, or a failure.
class SymbolSettingsDatasource {
public:
    virtual ~SymbolSettingsDatasource() = default;
    virtual QCoro::Task<Result<std::optional<SymbolSetting>>>
    findSymbolSetting(QString exchange, std::optional<qint64> exchangeId, QString symbol, qint64 symbolId) = 0;
};

} // namespace brakenvale
