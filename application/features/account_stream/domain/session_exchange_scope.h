#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace brakenvale {

// What a screen of the signed-in user reads of the filters' session scope beside the filter
// bars' lists (`ExchangeSymbolFilterReads`): whether the session is an administrator's (whose
// settings come from the trade settings), and every exchange's name by its id. Registered by the
// account stream; signed out, the session is no administrator's.
struct SessionExchangeScope {
    std::function<bool()> isAdminOrSuperAdmin;
    std::function<QCoro::Task<Result<QList<QPair<qint64, QString>>>>()> exchangeNames;
};

} // namespace brakenvale
