#pragma once

#include "sandbox/trading_engine.h"

#include <QDateTime>
#include <QString>

namespace brakenvale::test {

// One executed order of `profileId` for the engine's `seedFilled`: `quantity` units of `symbol`
// bought or sold at `price`, charged `brokerage`, filled at `at`.
inline sandbox::EngineOrder seededFill(int profileId, const QString& symbol, bool buy, qint64 quantity, double price,
                                       double brokerage, const QDateTime& at) {
    sandbox::EngineOrder o;
    o.profileId = profileId;
    o.symbol = symbol;
    o.side = buy ? sandbox::EngineOrderSide::buy : sandbox::EngineOrderSide::sell;
    o.quantity = quantity;
    o.executionPrice = price;
    o.brokerage = brokerage;
    o.filledAt = at;
    return o;
}

} // namespace brakenvale::test
