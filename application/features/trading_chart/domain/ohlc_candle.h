#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>

namespace brakenvale {

// One candle of a price chart: the start of its interval (UTC, epoch milliseconds) and its
// prices. Compared by value over all six fields. Candle lists are oldest first everywhere.
struct OhlcCandle {
    qint64 timeMs = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;

    QDateTime time() const { return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC); }
    bool operator==(const OhlcCandle&) const = default;
};

using OhlcCandles = QList<OhlcCandle>;

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::OhlcCandle)
