#pragma once

#include "features/binary_trading/domain/binary_records.h"

#include <QDateTime>
#include <QList>

// The pure list functions the binary trading state holder applies when a page arrives or a
// stream message updates a trade. `now` is the holder's clock.
namespace brakenvale::binary {

enum class BinarySettlementSound { profit, expired };

BinaryTrade enrichBinaryTradeForChart(const BinaryTrade& trade, qint64 fallbackDurationSeconds, const QDateTime& now);
BinaryTrade preferBinaryTradeChartFields(const BinaryTrade& known, const BinaryTrade& fresh);
QList<BinaryTrade> mergeBinaryTradeLists(const QList<BinaryTrade>& known, const QList<BinaryTrade>& fetched);
QList<BinaryTrade> newlySettledBinaryTrades(bool allowFallback, const QList<BinaryTrade>& updated,
                                            const QList<BinaryTrade>& previous);
QList<BinaryTrade> settledTradesWithChartResult(const QList<BinaryTrade>& trades, const QDateTime& now);
QList<BinarySettlementSound> binarySettlementSoundsFor(const QList<BinaryTrade>& trades);

} // namespace brakenvale::binary
