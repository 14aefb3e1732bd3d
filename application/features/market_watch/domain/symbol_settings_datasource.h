#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace brakenvale {

// Looks up one symbol's administrator setting (for its spread): a setting, none when the
// symbol is not found, or a failure.
class SymbolSettingsDatasource {
public:
    virtual ~SymbolSettingsDatasource() = default;
    virtual QCoro::Task<Result<std::optional<SymbolSetting>>>
    findSymbolSetting(QString exchange, std::optional<qint64> exchangeId, QString symbol, qint64 symbolId) = 0;
    // Runs `written`, while `receiver` lives, each time symbols are saved through this source; a
    // source that saves none never runs it.
    virtual void watchWrites(QObject* receiver, std::function<void()> written) {
        (void)receiver;
        (void)written;
    }
};

} // namespace brakenvale
