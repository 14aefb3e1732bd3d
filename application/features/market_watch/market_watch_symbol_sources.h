#pragma once

#include "features/market_watch/presentation/market_watch_bloc.h"

#include <memory>

namespace brakenvale {

class AddSymbolCatalogCache;
class ServiceRegistry;

namespace binary {
struct BinarySymbol;
}

// A binary symbol as the market watch lists it beside the other exchanges' symbols: exchange
// "BINARY", lot size 1, open, no spread, no margin beyond the fixed defaults.
SymbolSetting binarySymbolToSetting(const binary::BinarySymbol& symbol);

namespace market_watch_module {

// Pages of the binary symbols through the registry's binary symbols use case, looked up at each
// read (none while it is not registered).
std::function<QCoro::Task<std::optional<Result<MarketWatchBloc::RowSources::BinarySymbolsPage>>>(int, int)>
binarySymbolsSource(ServiceRegistry& registry);

// An exchange's symbols through the symbol catalogue while it lives.
std::function<QCoro::Task<Result<QList<SymbolSetting>>>(qint64, MarketWatchBloc::RowSources::SymbolFetch)>
catalogSymbolsSource(std::weak_ptr<AddSymbolCatalogCache> catalog);

// The registry's symbol catalogue, looked up at each read, with its freshness and fallback rules
// and the caller's choice to skip a fresh list; without a catalogue, the fetch itself.
std::function<QCoro::Task<Result<QList<SymbolSetting>>>(qint64, bool forceRefresh,
                                                        MarketWatchBloc::RowSources::SymbolFetch)>
catalogSymbolsReader(ServiceRegistry& registry);

} // namespace market_watch_module
} // namespace brakenvale
