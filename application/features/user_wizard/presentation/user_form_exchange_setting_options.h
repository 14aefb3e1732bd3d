#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace brakenvale {

class ServiceRegistry;

// The administrator's exchanges (the first 100) as (id, name), for the wizard's exchange-setting
// table; empty when the registry has no exchange settings reader. Kept in a file of its own:
// the exchange records' header must not meet the users feature's trade-setting record.
std::function<QCoro::Task<Result<QList<QPair<int, QString>>>>()>
userFormExchangeSettingOptionsReader(ServiceRegistry& sl);

} // namespace brakenvale
