#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/exchange_rules.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale::trade_settings {

// The administrator's exchanges, one page, ordered by sequence then name ignoring case. A reply
// that is no success, or that carries no record list, is a failure with the server's message.
// Kept apart from the wizard's headers: the market watch's headers declare a record of their
// own named `TradeSetting`, which the users feature's files must not see.
class ExchangeSettingsRepository {
public:
    virtual ~ExchangeSettingsRepository() = default;
    virtual QCoro::Task<Result<QList<ExchangeModel>>> getExchangeSettings(int pageNumber, int pageSize,
                                                                          QString search) = 0;
};

} // namespace brakenvale::trade_settings
