#pragma once
// Shared by the binary trading holder's files (its start and the wallet, the symbols and
// timeframes it loads, the trades it places and follows): the timeframes a ticket may use and
// the stake a timeframe takes.
#include "features/binary_trading/presentation/binary_trading_bloc.h"

#include <QList>

namespace brakenvale::binary {

// The timeframes that are enabled, in their order.
inline QList<BinaryTimeframe> enabledTimeframes(const QList<BinaryTimeframe>& timeframes) {
    QList<BinaryTimeframe> out;
    for (const BinaryTimeframe& timeframe : timeframes) {
        if (timeframe.enabled)
            out.append(timeframe);
    }
    return out;
}

// `stake` within the timeframe's limits; no stake yet takes its least.
inline double stakeFor(double stake, const BinaryTimeframe& timeframe) {
    return clampBinaryStake(stake > 0 ? stake : timeframe.minStake, timeframe);
}

} // namespace brakenvale::binary
