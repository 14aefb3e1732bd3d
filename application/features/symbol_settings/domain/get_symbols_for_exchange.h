#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale::symbol_settings {

class SymbolMasterSource;

struct GetSymbolsForExchangeParams {
    qint64 exchangeId = 0;
    QString exchangeName{}; // keeps records that carry only the name
    bool openOnly = false;
    bool forceRefresh = false;
    qint64 pageSize = 100;
    bool operator==(const GetSymbolsForExchangeParams&) const = default;
};

// Every symbol of one exchange for the rest of the program: the market watch's symbol catalogue
// while its list is less than an hour old, else the whole exchange from the symbol master (which
// the catalogue then keeps); a failed fetch falls back to the catalogue's list of any age. Exchange
// 0 has no symbols and asks for nothing.
class GetSymbolsForExchange {
public:
    using Fetch = std::function<QCoro::Task<Result<QList<SymbolSetting>>>()>;
    // The catalogue: its list for the exchange, or what `fetch` brings (stored), per its own
    // freshness and fallback rules.
    using CatalogRead =
        std::function<QCoro::Task<Result<QList<SymbolSetting>>>(qint64 exchangeId, bool forceRefresh, Fetch fetch)>;

    GetSymbolsForExchange(std::shared_ptr<SymbolMasterSource> source, CatalogRead catalog)
        : m_source(std::move(source)), m_catalog(std::move(catalog)) {}

    // The records in the order of the server's pages, only the open ones with `openOnly`; a
    // failure's message is "Exception: " and the symbol master's text.
    QCoro::Task<Result<QList<SymbolSetting>>> call(GetSymbolsForExchangeParams params);

private:
    std::shared_ptr<SymbolMasterSource> m_source;
    CatalogRead m_catalog;
};

} // namespace brakenvale::symbol_settings
