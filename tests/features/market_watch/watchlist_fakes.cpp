#include "tests/features/market_watch/watchlist_fakes.h"

namespace brakenvale::test {

namespace {

template <class T>
QCoro::Task<Result<T>> gatedAnswer(std::shared_ptr<SharedPending<std::optional<Result<T>>>> gate) {
    auto waiting = SharedPending<std::optional<Result<T>>>::wait(gate);
    std::optional<Result<T>> answer = co_await waiting;
    if (!answer)
        co_return Result<T>(CacheFailure(QStringLiteral("no answer")));
    co_return Result<T>(*answer);
}

} // namespace

QCoro::Task<Result<QList<Watchlist>>> GatedWatchlistRepository::getWatchlists() {
    Call<QList<Watchlist>> call;
    lists.append(call);
    if (listAnswer)
        call.answer(*listAnswer);
    return gatedAnswer<QList<Watchlist>>(call.gate);
}

QCoro::Task<Result<Watchlist>> GatedWatchlistRepository::createWatchlist(QString name) {
    Call<Watchlist> call;
    call.first = name;
    creates.append(call);
    return gatedAnswer<Watchlist>(call.gate);
}

QCoro::Task<Result<Watchlist>> GatedWatchlistRepository::updateWatchlist(QString watchlistId, QString name) {
    Call<Watchlist> call;
    call.first = watchlistId;
    call.second = name;
    renames.append(call);
    return gatedAnswer<Watchlist>(call.gate);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::deleteWatchlist(QString watchlistId) {
    Call<bool> call;
    call.first = watchlistId;
    deletes.append(call);
    return gatedAnswer<bool>(call.gate);
}

QCoro::Task<Result<QList<MarketItem>>> GatedWatchlistRepository::listWatchlistSymbols(QString watchlistId) {
    Call<QList<MarketItem>> call;
    call.first = watchlistId;
    symbolLists.append(call);
    if (symbolsAnswer)
        call.answer(*symbolsAnswer);
    return gatedAnswer<QList<MarketItem>>(call.gate);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::addWatchlistSymbol(QString watchlistId, qint64 symbolId,
                                                                       int sequence) {
    Call<bool> call;
    call.first = watchlistId;
    call.symbolId = symbolId;
    call.sequence = sequence;
    symbolAdds.append(call);
    if (confirmSymbolCalls)
        call.answer(true);
    return gatedAnswer<bool>(call.gate);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::removeWatchlistSymbol(QString watchlistId, qint64 symbolId) {
    Call<bool> call;
    call.first = watchlistId;
    call.symbolId = symbolId;
    symbolRemovals.append(call);
    if (confirmSymbolCalls)
        call.answer(true);
    return gatedAnswer<bool>(call.gate);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                                                  int sequence) {
    Call<bool> call;
    call.first = watchlistId;
    call.symbolId = symbolId;
    call.sequence = sequence;
    sequences.append(call);
    if (confirmSymbolCalls)
        call.answer(true);
    return gatedAnswer<bool>(call.gate);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::saveWatchlistItems(QString storageKey, QList<MarketItem> rows) {
    stored.insert(storageKey, rows);
    co_return Result<bool>(true);
}

} // namespace brakenvale::test
