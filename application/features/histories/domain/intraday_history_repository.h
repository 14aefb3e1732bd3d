#pragma once

#include "core/errors/result.h"
#include "features/histories/domain/intraday_candles.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// The intraday history's reads: one symbol's candles of an interval and India day, a window at a
// time, and the ticks inside one candle. The data layer implements it; the page sees only this.
class IntradayHistoryRepository {
public:
    // The candles a page hands out at a time.
    static constexpr int kWindow = 100;

    virtual ~IntradayHistoryRepository() = default;
    // `before`: epoch seconds of the oldest candle shown (none: the first page).
    virtual QCoro::Task<Result<IntradayCandlesPage>> getIntradayHistory(std::optional<qint64> before, QDate date,
                                                                        QString symbol, QString timingLabel) = 0;
    virtual QCoro::Task<Result<IntradayTicksPage>> getMarketTicks(QString symbol, QDateTime from, QDateTime to,
                                                                  int page) = 0;
};

} // namespace brakenvale
