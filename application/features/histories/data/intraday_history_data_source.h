#pragma once

#include "core/errors/result.h"
#include "features/histories/data/intraday_history_replies.h"
#include "features/histories/domain/intraday_candles.h"
#include "features/histories/domain/intraday_history_repository.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The candles of one symbol, interval and India day, and the ticks inside one candle. A first
// page collects the whole day (up to 40 range pages of 500, else a walk back from the day's end;
// a day still going on after them fails, saying how many candles it read) into the cache and
// hands out its newest 100; a later page asks the server for 100 before the
// oldest shown and, when it has none, goes on from the cached day. The cache is the caller's
// (one per engine, cleared at sign-out).
class IntradayHistoryRemoteSource : public IntradayHistoryRepository {
public:
    static constexpr int kRangePageSize = 500;
    static constexpr int kMaxPages = 40;

    IntradayHistoryRemoteSource(ApiType& api, const Api& endpoints, IntradayCandleCache& cache)
        : m_api(api), m_endpoints(endpoints), m_cache(cache) {}

    // `before`: epoch seconds of the oldest candle shown (none: the first page).
    QCoro::Task<Result<IntradayCandlesPage>> getIntradayHistory(std::optional<qint64> before, QDate date,
                                                                QString symbol, QString timingLabel) override;
    QCoro::Task<Result<IntradayTicksPage>> getMarketTicks(QString symbol, QDateTime from, QDateTime to,
                                                          int page) override;

private:
    QCoro::Task<Result<IntradayCandlesReply>> fetchCandles(QString url, int page, std::optional<QDate> date);
    QCoro::Task<Result<QList<IntradayCandle>>> collectDay(QDate date, QString interval, QString symbol);
    QCoro::Task<Result<QList<IntradayCandle>>> collectBeforeDayEnd(QDate date, QString interval, QString symbol);

    ApiType& m_api;
    const Api& m_endpoints;
    IntradayCandleCache& m_cache;
};

} // namespace brakenvale
