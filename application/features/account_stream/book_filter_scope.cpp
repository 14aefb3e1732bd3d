/*
 * Builds a bundle of plain functions through which other features can query the shared filters
 * without holding the services behind them. bookFilterScopeOf looks each service up in the
 * registry and captures it weakly; a call to an asynchronous member then runs one of the
 * coroutines below, which locks the service for as long as the answer takes. If the service has
 * gone, the answer is a neutral one: no value, false or an empty list. The export mapper reuses
 * the scope's exchange lookup and turns its optional id into a plain number.
 */
#include "features/account_stream/book_filter_scope.h"

#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_filter_mapper.h"
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

namespace brakenvale {
namespace {

// Takes its arguments by value so that they live in the coroutine frame; a reference could dangle
// once a co_await suspends.
QCoro::Task<std::optional<qint64>> scopeExchangeId(std::weak_ptr<ExchangeSymbolFilterRemoteDataSource> weak,
                                                   QString name) {
    // The strong pointer stays in the frame across the co_await, so the source can't be destroyed
    // halfway through its own lookup.
    std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> source = weak.lock();
    if (!source)
        co_return std::nullopt;
    auto resolving = source->resolveExchangeId(std::move(name));
    const Result<std::optional<qint64>> id = co_await resolving;
    // A failed load and an unknown name both come out as no value; through the scope a caller
    // can't tell them apart.
    co_return id.isOk() ? id.value() : std::nullopt;
}

QCoro::Task<std::optional<QString>> scopeExchangeName(std::weak_ptr<ExchangeSymbolFilterRemoteDataSource> weak,
                                                      qint64 id) {
    std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> source = weak.lock();
    if (!source)
        co_return std::nullopt;
    auto reading = source->exchangeNameForId(id);
    co_return co_await reading;
}

// Unlike the id lookup it passes a failure on, so a plain false can mean not equity, unknown or
// service gone, but not a failed load.
QCoro::Task<Result<bool>> scopeIsEquity(std::weak_ptr<ExchangeSymbolFilterRemoteDataSource> weak, QString name) {
    std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> source = weak.lock();
    if (!source)
        co_return false;
    auto reading = source->isEquityExchange(std::move(name));
    Result<bool> out = co_await reading;
    co_return out;
}

QCoro::Task<Result<QStringList>> scopeExchanges(std::weak_ptr<ScopedExchangeSymbolFilterService> weakService,
                                                std::weak_ptr<ExchangeSymbolFilterSession> weakSession) {
    std::shared_ptr<ScopedExchangeSymbolFilterService> service = weakService.lock();
    std::shared_ptr<ExchangeSymbolFilterSession> session = weakSession.lock();
    if (!service)
        co_return QStringList();
    // Copied at the time of the call, so the list follows the session's current context; with no
    // session a default context is used.
    const ScriptQuantityFilterContext context = session ? session->filterContext : ScriptQuantityFilterContext{};
    auto reading = service->getExchanges(context);
    Result<QStringList> out = co_await reading;
    co_return out;
}

QCoro::Task<Result<QList<SymbolFilterOption>>> scopeSymbols(std::weak_ptr<ScopedExchangeSymbolFilterService> weak,
                                                            QString exchange) {
    std::shared_ptr<ScopedExchangeSymbolFilterService> service = weak.lock();
    if (!service)
        co_return QList<SymbolFilterOption>();
    auto reading = service->getSymbols(std::move(exchange));
    Result<QList<SymbolFilterOption>> out = co_await reading;
    co_return out;
}

QCoro::Task<int> bookExchangeIdOrZero(std::function<QCoro::Task<std::optional<qint64>>(QString)> exchangeId,
                                      QString name) {
    if (!exchangeId)
        co_return 0;
    auto resolving = exchangeId(std::move(name));
    const std::optional<qint64> id = co_await resolving;
    const qint64 value = id.value_or(0);
    // Missing, zero and negative ids end as 0: no value gives 0, -3 gives 0, and 12 stays 12.
    co_return value > 0 ? int(value) : 0;
}

} // namespace

std::shared_ptr<AdminTradingExportFilterMapper> bookExportMapperOf(const BookFilterScope& scope) {
    // Copied out so that the mapper can outlive the scope it was made from.
    auto resolve = scope.exchangeId;
    return std::make_shared<AdminTradingExportFilterMapper>(
        [resolve](QString name) { return bookExchangeIdOrZero(resolve, std::move(name)); },
        [] { return QDate::currentDate(); });
}

BookFilterScope bookFilterScopeOf(ServiceRegistry& sl) {
    BookFilterScope scope;
    if (sl.isRegistered<ViewUserFilterSession>()) {
        std::weak_ptr<ViewUserFilterSession> chosen = sl.get<ViewUserFilterSession>();
        scope.chosenProfileId = [chosen]() -> std::optional<qint64> {
            std::shared_ptr<ViewUserFilterSession> session = chosen.lock();
            return session ? session->profileId() : std::nullopt;
        };
        scope.chosenUserName = [chosen]() -> std::optional<QString> {
            std::shared_ptr<ViewUserFilterSession> session = chosen.lock();
            return session ? session->username() : std::nullopt;
        };
    }
    if (sl.isRegistered<ExchangeSymbolFilterRemoteDataSource>()) {
        std::weak_ptr<ExchangeSymbolFilterRemoteDataSource> source = sl.get<ExchangeSymbolFilterRemoteDataSource>();
        // The lambda is no coroutine itself: it passes a copy of the weak pointer to one, so a
        // pending task doesn't need this closure to exist any longer.
        scope.exchangeId = [source](QString name) { return scopeExchangeId(source, std::move(name)); };
        scope.exchangeNameForId = [source](qint64 id) { return scopeExchangeName(source, id); };
        scope.isEquityExchange = [source](QString name) { return scopeIsEquity(source, std::move(name)); };
    }
    if (sl.isRegistered<ScopedExchangeSymbolFilterService>()) {
        std::weak_ptr<ScopedExchangeSymbolFilterService> service = sl.get<ScopedExchangeSymbolFilterService>();
        // Stays empty when no session is registered; locking it then gives null, which
        // scopeExchanges accepts.
        std::weak_ptr<ExchangeSymbolFilterSession> session;
        if (sl.isRegistered<ExchangeSymbolFilterSession>())
            session = sl.get<ExchangeSymbolFilterSession>();
        scope.exchanges = [service, session] { return scopeExchanges(service, session); };
        scope.symbols = [service](QString exchange) { return scopeSymbols(service, std::move(exchange)); };
    }
    return scope;
}

} // namespace brakenvale
