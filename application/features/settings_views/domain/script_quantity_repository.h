/*
 * Declares the interface through which script quantity rows, and the exchange and group names that
 * narrow them, are read asynchronously, with failures returned as values in Result.
 */
#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/settings_views/domain/script_quantity.h"

#include <QCoroTask>

namespace brakenvale::settings_views {

// The script quantity view's reads; a failure's message is the text the screen shows.
class ScriptQuantityRepository {
public:
    virtual ~ScriptQuantityRepository() = default;
    virtual QCoro::Task<Result<QStringList>> getExchanges(ScriptQuantityFilterContext context) = 0;
    // Arguments are taken by value so that an implementation written as a coroutine owns them
    // across its suspensions.
    virtual QCoro::Task<Result<QStringList>> getGroups(QString exchange, ScriptQuantityFilterContext context) = 0;
    // Answers at once, without a task, so references are enough here; an empty optional means
    // there is no default group.
    virtual std::optional<QString> getDefaultGroupName(const QString& exchange,
                                                       const ScriptQuantityFilterContext& context) const = 0;
    virtual QCoro::Task<Result<QList<ScriptQuantity>>> getScriptQuantities(QString exchange, QString group,
                                                                           ScriptQuantityFilterContext context) = 0;
    virtual QCoro::Task<Result<ScriptQuantityClientFilterData>> getClientFilterData(QString profileUserId) = 0;
    // Forgets every per-session cache.
    virtual void clearSessionCache() = 0;
};

} // namespace brakenvale::settings_views
