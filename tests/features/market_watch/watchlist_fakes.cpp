/*
 * Supplies a fake watchlist repository whose calls stay open until a test answers them, and a
 * helper that builds persistence and sync on top of it. A call is recorded with its arguments and
 * a gate, and the task handed to the caller waits on that gate. Preset answers settle the gate at
 * once, which suits tests that do not care about timing. Gates still open at the end are settled
 * empty by the destructor, so waiting coroutines can finish.
 */
#include "tests/features/market_watch/watchlist_fakes.h"

#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"
#include "tests/support/run_task.h"

namespace brakenvale::test {

namespace {

// The gate is taken by value, so the coroutine shares ownership and can go on waiting after the
// caller's Call object is gone.
template <class T>
QCoro::Task<Result<T>> gatedAnswer(std::shared_ptr<SharedOutcome<std::optional<Result<T>>>> gate) {
    auto waiting = SharedOutcome<std::optional<Result<T>>>::wait(gate);
    // An empty outcome means nobody answered; it becomes an ordinary failure, so the waiting code
    // runs on through its error path.
    std::optional<Result<T>> answer = co_await waiting;
    if (!answer)
        co_return Result<T>(CacheFailure(QStringLiteral("no answer")));
    co_return Result<T>(*answer);
}

} // namespace

template <class T>
void leaveUnanswered(const QList<GatedWatchlistRepository::Call<T>>& calls) {
    for (const auto& call : calls) {
        // Gates a test has already answered are skipped and keep their result.
        if (!call.gate->settled())
            call.gate->settle(std::nullopt);
    }
}

GatedWatchlistRepository::~GatedWatchlistRepository() {
    // Settling resumes whoever waits, which may call again: repeat until every call is answered.
    for (int round = 0; round < 10; ++round) {
        // A pass that brings no new call ends the loop: if settling one call makes its waiter send
        // another, the count grows from 1 to 2 and a second pass settles that one. The limit of
        // ten stops a caller that would retry after each failure.
        const int before = serverCalls();
        leaveUnanswered(lists);
        leaveUnanswered(creates);
        leaveUnanswered(renames);
        leaveUnanswered(deletes);
        leaveUnanswered(symbolLists);
        leaveUnanswered(symbolAdds);
        leaveUnanswered(symbolRemovals);
        leaveUnanswered(sequences);
        if (serverCalls() == before)
            break;
    }
}

QCoro::Task<Result<QList<Watchlist>>> GatedWatchlistRepository::getWatchlists() {
    Call<QList<Watchlist>> call;
    // Recorded before it is answered, so a test sees preset calls as well. The recorded copy and
    // the local one share a gate, hence answering either settles both.
    lists.append(call);
    if (listAnswer)
        call.answer(*listAnswer);
    return gatedAnswer<QList<Watchlist>>(call.gate);
}

QCoro::Task<Result<Watchlist>> GatedWatchlistRepository::createWatchlist(QString name) {
    Call<Watchlist> call;
    call.first = name;
    creates.append(call);
    // There is no preset for creating, renaming or deleting, so these wait until the test settles
    // them.
    return gatedAnswer<Watchlist>(call.gate);
}

QCoro::Task<Result<Watchlist>> GatedWatchlistRepository::updateWatchlist(QString watchlistId, QString name) {
    Call<Watchlist> call;
    // Here first is the id and second the new name, whereas for a create first holds the name.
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
    // The one preset serves whichever list is asked for; a test that needs different rows per list
    // has to answer the gates itself.
    if (symbolsAnswer)
        call.answer(*symbolsAnswer);
    return gatedAnswer<QList<MarketItem>>(call.gate);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::addWatchlistSymbol(QString watchlistId, qint64 symbolId,
                                                                       int sequence) {
    return symbolCall(symbolAdds, watchlistId, symbolId, sequence);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::removeWatchlistSymbol(QString watchlistId, qint64 symbolId) {
    // A removal has no sequence, so 0 is recorded to fill the field.
    return symbolCall(symbolRemovals, watchlistId, symbolId, 0);
}

QCoro::Task<Result<bool>> GatedWatchlistRepository::updateWatchlistSymbolSequence(QString watchlistId, qint64 symbolId,
                                                                                  int sequence) {
    return symbolCall(sequences, watchlistId, symbolId, sequence);
}

// Adds, removals and moves differ only in the list that records them, so one flag can confirm all
// three kinds.
QCoro::Task<Result<bool>> GatedWatchlistRepository::symbolCall(QList<Call<bool>>& calls, const QString& watchlistId,
                                                               qint64 symbolId, int sequence) {
    Call<bool> call;
    call.first = watchlistId;
    call.symbolId = symbolId;
    call.sequence = sequence;
    calls.append(call);
    if (confirmSymbolCalls)
        call.answer(true);
    return gatedAnswer<bool>(call.gate);
}

// Local saves have no gate: they succeed at once and leave nothing for the destructor to settle.
QCoro::Task<Result<bool>> GatedWatchlistRepository::saveWatchlistItems(QString storageKey, QList<MarketItem> rows) {
    stored.insert(storageKey, rows);
    co_return Result<bool>(true);
}

MarketWatchLocalRows::MarketWatchLocalRows(GatedWatchlistRepository& repo,
                                           std::function<const MarketWatchData*()> loadedState,
                                           PersonalWatchlistSync::Hooks hooks) {
    database = std::make_unique<DatabaseHelper>(std::make_shared<HivePath>(dir.path()),
                                                std::make_shared<MemorySecureStorage>(), true);
    const auto open = runTask(database->open());
    // The outcome is kept for the test to check, because gtest's fatal assertions cannot be used
    // in a constructor.
    opened = open && open->isOk();
    runTask(database->ensureMwKvLoaded());
    MarketWatchPersistence::Session session;
    session.userId = [] { return QStringLiteral("42"); };
    session.loggedIn = [] { return true; };
    // Copied here and moved into the hooks further down; the other way round, the session would
    // get a moved-from function. The move also replaces any loadedState the caller had set in the
    // hooks.
    session.loadedState = loadedState;
    // No box is passed, so the database is the only local store here.
    persistence = std::make_unique<MarketWatchPersistence>(*database, nullptr, repo, session);
    hooks.loadedState = std::move(loadedState);
    sync = std::make_unique<PersonalWatchlistSync>(repo, *persistence, hooks);
}

MarketWatchLocalRows::~MarketWatchLocalRows() {
    // The sync was built on the persistence and goes first; the database is a member and outlives
    // both.
    sync.reset();
    persistence.reset();
}

MarketWatchBloc::RowSources MarketWatchLocalRows::rowSources() const {
    MarketWatchBloc::RowSources sources;
    // Both page sources answer with empty pages, so rows can reach the bloc only through the
    // persistence and the sync.
    sources.pages = [](int, std::optional<bool>, QString) -> QCoro::Task<Result<MarketRowsPage>> {
        co_return Result<MarketRowsPage>(MarketRowsPage{});
    };
    sources.exchanges = [](int) -> QCoro::Task<Result<ExchangePage>> {
        co_return Result<ExchangePage>(ExchangePage{});
    };
    // These are plain pointers into this object, so it must outlive the bloc that receives them.
    sources.persistence = persistence.get();
    sources.sync = sync.get();
    return sources;
}

} // namespace brakenvale::test
