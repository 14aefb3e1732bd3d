#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/exchange_page_reader.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace brakenvale {

// Reads page `page` (from 1) of "/admin/exchanges", 100 a page.
using ExchangePageSource = std::function<QCoro::Task<Result<ExchangePage>>(int page)>;

struct TradeExchangeLoad {
    QList<TradeSetting> exchanges{};
    bool succeeded = false;
    // Why a load that did not succeed failed, when it says so (a list still going on at its bound).
    QString failure{};
    bool operator==(const TradeExchangeLoad&) const = default;
};

inline constexpr int kExchangePageSize = 100;
inline constexpr int kExchangePageCeiling = 50;

// Every active exchange, unique by id (a later record wins), ordered by sequence then name. The
// next page is read when the server says there is one, or, without that flag, when the page
// held 100 records before the inactive and deleted ones were dropped. Never fails: a failed
// page gives (empty, false), and so does a list still going on at the bound of pages, with a
// failure that says how many it read.
QCoro::Task<TradeExchangeLoad> loadAllTradeExchangesUnique(ExchangePageSource source, QObject* owner);

} // namespace brakenvale
