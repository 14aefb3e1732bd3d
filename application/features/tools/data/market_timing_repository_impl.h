#pragma once

#include "features/tools/domain/market_timing_records.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::tools {

// The market timing reads over the request layer: the exchanges, a day's sessions, the
// exchanges open now and a month's holidays. The two paged reads stop at an empty page or at a
// page that brings no id (or name) not read before, keeping what was read; one still going on
// after `kMaxPages` pages fails, saying how many it read.
class MarketTimingRepositoryImpl final : public MarketTimingRepository {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 200;

    MarketTimingRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<MarketExchangeOption>>> getExchanges() override;
    QCoro::Task<Result<MarketTimingEntity>> getMarketTiming(QDate date, qint64 exchangeId) override;
    QCoro::Task<Result<QStringList>> getCurrentlyOpenExchanges() override;
    QCoro::Task<Result<QList<MarketHoliday>>> getHolidays(qint64 exchangeId, int month, int year) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::tools
