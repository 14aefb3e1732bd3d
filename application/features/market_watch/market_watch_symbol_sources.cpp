/*
 * Builds the callables through which the market watch reads symbols: pages of binary symbols, and
 * exchange lists that go through a catalogue cache. Each returned lambda looks up its service when
 * it is called, not when it is built, so a service that appears or goes away later is noticed. The
 * registry is held as a plain pointer and must outlive the callables, while the catalogue given
 * directly is held weakly. Without a catalogue, the caller's own fetch answers.
 */
#include "features/market_watch/market_watch_symbol_sources.h"

#include "core/di/service_registry.h"
#include "features/binary_trading/domain/binary_repository.h"
#include "features/market_watch/data/add_symbol_catalog_cache.h"

namespace brakenvale {
namespace {

using BinarySymbolsPage = MarketWatchBloc::RowSources::BinarySymbolsPage;

// Has three outcomes: nullopt when the use case is not registered, a failure passed on from the
// use case, or a converted page.
QCoro::Task<std::optional<Result<BinarySymbolsPage>>> readBinarySymbolsPage(ServiceRegistry* registry, int page,
                                                                            int pageSize) {
    if (!registry->isRegistered<binary::GetBinarySymbols>())
        co_return std::nullopt;
    // The shared pointer stays in the coroutine's frame, so the use case lives until the awaited
    // read ends.
    std::shared_ptr<binary::GetBinarySymbols> get = registry->get<binary::GetBinarySymbols>();
    binary::GetBinarySymbolsParams params;
    params.page = page;
    params.pageSize = pageSize;
    auto reading = (*get)(params);
    const Result<binary::BinaryPage<binary::BinarySymbol>> got = co_await reading;
    if (got.isFailure())
        co_return std::optional<Result<BinarySymbolsPage>>(Result<BinarySymbolsPage>(got.failure()));
    BinarySymbolsPage out;
    out.hasNextPage = got.value().hasNextPage;
    for (const binary::BinarySymbol& symbol : got.value().items)
        out.settings.append(binarySymbolToSetting(symbol));
    co_return std::optional<Result<BinarySymbolsPage>>(Result<BinarySymbolsPage>(std::move(out)));
}

QCoro::Task<Result<QList<SymbolSetting>>> readThroughCatalog(std::weak_ptr<AddSymbolCatalogCache> weak,
                                                             qint64 exchangeId,
                                                             MarketWatchBloc::RowSources::SymbolFetch fetch) {
    // Locking once and keeping the strong reference means the cache cannot be destroyed while its
    // read is suspended.
    std::shared_ptr<AddSymbolCatalogCache> catalog = weak.lock();
    if (!catalog) {
        auto fetching = fetch();
        co_return co_await fetching;
    }
    // The false means this path never asks the catalogue to force a refresh; catalogSymbolsReader
    // passes on the caller's choice instead.
    auto reading = catalog->symbolsFor(exchangeId, false, std::move(fetch));
    co_return co_await reading;
}

} // namespace

SymbolSetting binarySymbolToSetting(const binary::BinarySymbol& symbol) {
    SymbolSetting s;
    s.symbolId = symbol.id;
    // An exchange id of 0 counts as none and leaves the setting's own default in place.
    if (symbol.exchangeId != 0)
        s.exchangeId = symbol.exchangeId;
    s.exchangeName = QStringLiteral("BINARY");
    s.symbol = symbol.symbol;
    s.title = symbol.displayTitle();
    s.lotSize = 1;
    s.tradeAttribute = QStringLiteral("full");
    s.status = QStringLiteral("Open");
    s.marginPercentage = QStringLiteral("0.00");
    s.marginAmount = QStringLiteral("0");
    return s;
}

namespace market_watch_module {

std::function<QCoro::Task<std::optional<Result<BinarySymbolsPage>>>(int, int)>
binarySymbolsSource(ServiceRegistry& registry) {
    ServiceRegistry* sl = &registry;
    return [sl](int page, int pageSize) { return readBinarySymbolsPage(sl, page, pageSize); };
}

std::function<QCoro::Task<Result<QList<SymbolSetting>>>(qint64, MarketWatchBloc::RowSources::SymbolFetch)>
catalogSymbolsSource(std::weak_ptr<AddSymbolCatalogCache> catalog) {
    return [catalog](qint64 exchangeId, MarketWatchBloc::RowSources::SymbolFetch fetch) {
        return readThroughCatalog(catalog, exchangeId, std::move(fetch));
    };
}

std::function<QCoro::Task<Result<QList<SymbolSetting>>>(qint64, bool, MarketWatchBloc::RowSources::SymbolFetch)>
catalogSymbolsReader(ServiceRegistry& registry) {
    ServiceRegistry* sl = &registry;
    // This lambda is itself a coroutine, and sl lives in the lambda object rather than in the
    // coroutine's frame. Read sl only before the first co_await; parameters and locals stay valid
    // after it.
    return [sl](qint64 exchangeId, bool forceRefresh,
                MarketWatchBloc::RowSources::SymbolFetch fetch) -> QCoro::Task<Result<QList<SymbolSetting>>> {
        std::shared_ptr<AddSymbolCatalogCache> catalog =
            sl->isRegistered<AddSymbolCatalogCache>() ? sl->get<AddSymbolCatalogCache>() : nullptr;
        if (!catalog) {
            auto fetching = fetch();
            co_return co_await fetching;
        }
        auto reading = catalog->symbolsFor(exchangeId, forceRefresh, std::move(fetch));
        co_return co_await reading;
    };
}

} // namespace market_watch_module
} // namespace brakenvale
