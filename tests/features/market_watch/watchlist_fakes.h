#pragma once

#include "core/state/shared_outcome.h"
#include "core/storage/database_helper.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace brakenvale::test {

// A watchlist repository whose server calls wait until the test answers them, in any order.
// Local rows live in memory.
class GatedWatchlistRepository : public WatchlistRepository {
public:
    template <class T>
    struct Call {
        QString first;  // the watchlist id, or the name of a create
        QString second; // the new name of a rename
        qint64 symbolId = 0;
        int sequence = 0;
        std::shared_ptr<SharedOutcome<std::optional<Result<T>>>> gate =
            std::make_shared<SharedOutcome<std::optional<Result<T>>>>();
        void answer(Result<T> result) const { gate->settle(std::move(result)); }
    };

    // Answers every later call of the kind at once when set.
    std::optional<Result<QList<Watchlist>>> listAnswer;
    std::optional<Result<QList<MarketItem>>> symbolsAnswer;
    bool confirmSymbolCalls = true;

    QList<Call<QList<Watchlist>>> lists;
    QList<Call<Watchlist>> creates;
    QList<Call<Watchlist>> renames;
    QList<Call<bool>> deletes;
    QList<Call<QList<MarketItem>>> symbolLists;
    QList<Call<bool>> symbolAdds;
    QList<Call<bool>> symbolRemovals;
    QList<Call<bool>> sequences;
    QHash<QString, QList<MarketItem>> stored;

    // Calls still unanswered get "no answer", so that nothing a test started waits past it.
    ~GatedWatchlistRepository() override;

    int serverCalls() const {
        return int(lists.size() + creates.size() + renames.size() + deletes.size() + symbolLists.size() +
                   symbolAdds.size() + symbolRemovals.size() + sequences.size());
    }

    QCoro::Task<Result<QList<Watchlist>>> getWatchlists() override;
    QCoro::Task<Result<Watchlist>> createWatchlist(QString name) override;
    QCoro::Task<Result<Watchlist>> updateWatchlist(QString watchlistId, QString name) override;
    QCoro::Task<Result<bool>> deleteWatchlist(QString watchlistId) override;
    QCoro::Task<Result<QList<MarketItem>>> listWatchlistSymbols(QString watchlistId) override;
    QCoro::Task<Result<bool>> addWatchlistSymbol(QString watchlistId, qint64 symbolId, int sequence) override;
    QCoro::Task<Result<bool>> removeWatchlistSymbol(QString watchlistId, qint64 symbolId) override;
    QCoro::Task<Result<bool>> updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                            int sequence) override;
    Result<QList<MarketItem>> getWatchlistItems(const QString& storageKey) override { return stored.value(storageKey); }
    QCoro::Task<Result<bool>> saveWatchlistItems(QString storageKey, QList<MarketItem> rows) override;

private:
    // A call on one symbol of a watchlist, kept in `calls` and confirmed at once when the test
    // confirms symbol calls.
    QCoro::Task<Result<bool>> symbolCall(QList<Call<bool>>& calls, const QString& watchlistId, qint64 symbolId,
                                         int sequence);
};

// The local stores behind a market watch holder's rows and tabs (a database in a temporary
// folder, the persistence of user 42 and the personal watchlist sync over `repo`, with `hooks`
// whose loaded state is `loadedState`), and row sources over them whose pages and exchanges are
// empty.
struct MarketWatchLocalRows {
    MarketWatchLocalRows(GatedWatchlistRepository& repo, std::function<const MarketWatchData*()> loadedState,
                         PersonalWatchlistSync::Hooks hooks = {});
    ~MarketWatchLocalRows();
    MarketWatchBloc::RowSources rowSources() const;

    QTemporaryDir dir;
    bool opened = false; // the database opened
    std::unique_ptr<DatabaseHelper> database;
    std::unique_ptr<MarketWatchPersistence> persistence;
    std::unique_ptr<PersonalWatchlistSync> sync;
};

} // namespace brakenvale::test
