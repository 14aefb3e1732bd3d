/*
 * Keeps the user's "All" watchlist on the server in step with the rows shown locally: finds or
 * creates the list, reads its symbols, uploads local rows and sends adds, removals and new
 * positions. Changes to "All" first wait for its id, which concurrent callers get from one shared
 * lookup, and then go through the calls that serve any watchlist. Those calls return at once; a
 * failure is logged and, when the server refused, told to the refusal handler. Coroutines that
 * touch the object after a wait copy the alive flag and session number beforehand and give up if
 * either is out of date.
 */
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/watchlist_id_utils.h"
#include "features/market_watch/domain/watchlist_logging.h"
#include "features/market_watch/presentation/market_watch_persistence.h"

#include <QHash>

namespace brakenvale {

namespace {

// Rows are the same to the union when this key is equal, whatever their symbol ids or other fields
// say.
QString pwsRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

// Case and outer spaces do not count, so " ALL " matches as well as "All", the name a new list is
// created with.
bool pwsIsPersonalName(const QString& name) {
    return name.trimmed().toLower() == QLatin1String("all");
}

using RefusalTeller = std::function<void(WatchlistSymbolRefusedEvent)>;

// The server's refusal of a change, told to `tell`; no answer, or an outcome not known, is not one.
void pwsTellRefusal(const Failure& failure, WatchlistSymbolRefusedEvent::Change change, const QString& watchlistId,
                    qint64 symbolId, const RefusalTeller& tell) {
    if (failure.kind() != FailureKind::server || !tell)
        return;
    tell(WatchlistSymbolRefusedEvent{change, watchlistId, symbolId, failure.message()});
}

// Fire-and-forget use-case calls: each prints one line when it fails.
QCoro::Task<> pwsAddSymbol(WatchlistRepository* watchlists, RefusalTeller tell, QString watchlistId, qint64 symbolId,
                           int position) {
    // The arguments come by value or as a plain pointer because the caller drops the task and
    // returns while the request is still running; references to its locals would dangle. The use
    // case and its task are named locals so that they live in the coroutine frame until the
    // answer.
    AddWatchlistSymbol add(*watchlists);
    auto adding = add(AddWatchlistSymbolParams{watchlistId, symbolId, position});
    Result<bool> result = co_await adding;
    if (result)
        co_return;
    watchlistLog(QStringLiteral("addWatchlistSymbol failed (id=") + QString::number(symbolId) +
                 QStringLiteral(" seq=") + QString::number(position) + QStringLiteral("): ") +
                 result.failure().message());
    pwsTellRefusal(result.failure(), WatchlistSymbolRefusedEvent::Change::add, watchlistId, symbolId, tell);
}

QCoro::Task<> pwsRemoveSymbol(WatchlistRepository* watchlists, RefusalTeller tell, QString watchlistId, qint64 symbolId,
                              std::shared_ptr<const void> inFlight) {
    Q_UNUSED(inFlight); // held until the answer is told
    RemoveWatchlistSymbol remove(*watchlists);
    auto removing = remove(RemoveWatchlistSymbolParams{watchlistId, symbolId});
    Result<bool> result = co_await removing;
    if (result)
        co_return;
    watchlistLog(QStringLiteral("removeWatchlistSymbol failed (id=") + QString::number(symbolId) +
                 QStringLiteral("): ") + result.failure().message());
    pwsTellRefusal(result.failure(), WatchlistSymbolRefusedEvent::Change::remove, watchlistId, symbolId, tell);
}

QCoro::Task<> pwsUpdateSequence(WatchlistRepository* watchlists, RefusalTeller tell, QString watchlistId,
                                qint64 symbolId, int position, std::shared_ptr<const void> inFlight) {
    Q_UNUSED(inFlight); // held until the answer is told
    UpdateWatchlistSymbolSequence update(*watchlists);
    auto updating = update(UpdateWatchlistSymbolSequenceParams{watchlistId, symbolId, position});
    Result<bool> result = co_await updating;
    if (result)
        co_return;
    watchlistLog(QStringLiteral("updateSymbolSequence failed (wl=") + watchlistId + QStringLiteral(" id=") +
                 QString::number(symbolId) + QStringLiteral(" seq=") + QString::number(position) +
                 QStringLiteral("): ") + result.failure().message());
    pwsTellRefusal(result.failure(), WatchlistSymbolRefusedEvent::Change::sequence, watchlistId, symbolId, tell);
}

} // namespace

// The repository and the persistence are borrowed. Request coroutines keep a plain pointer to the
// repository and are not stopped by a reset or by destruction, so it has to outlive the requests
// still running.
PersonalWatchlistSync::PersonalWatchlistSync(WatchlistRepository& watchlists, MarketWatchPersistence& persistence,
                                             Hooks hooks)
    : m_watchlists(watchlists), m_persistence(persistence), m_hooks(std::move(hooks)) {}

// Suspended coroutines share ownership of this flag, so they can still read it once the object is
// gone and stop before touching a member.
PersonalWatchlistSync::~PersonalWatchlistSync() {
    *m_alive = false;
}

// Requests already sent are not cancelled. Raising the session number makes their continuations
// drop what they bring back, and clearing the upload flag lets the next session upload its local
// rows again.
void PersonalWatchlistSync::resetSession() {
    ++m_session;
    m_personalId.reset();
    m_active = false;
    m_hydrationStarted = false;
    // Without this the new session's first caller would join the old session's lookup and get its
    // empty answer instead of starting its own.
    if (m_lookup)
        m_lookup.reset(); // its callers get none once it settles: their session has ended
}

// ---- finding the personal watchlist ----

QCoro::Task<std::optional<QString>> PersonalWatchlistSync::ensurePersonalWatchlistId() {
    auto finding = findPersonalWatchlist();
    Found found = co_await finding;
    co_return std::move(found.id);
}

QCoro::Task<PersonalWatchlistSync::Found> PersonalWatchlistSync::findPersonalWatchlist() {
    // Once the id is known no request is made until the session is reset.
    if (watchlist_id_utils::isServerWatchlistId(m_personalId))
        co_return Found{m_personalId, QString()};
    // Copied before the first wait: read afterwards, the session number would be the new one and a
    // reset in between would go unnoticed.
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    std::shared_ptr<Lookup> lookup = m_lookup;
    if (!lookup) {
        // The first caller looks up (and perhaps creates); later callers share its answer.
        lookup = std::make_shared<Lookup>();
        // Published before the lookup starts. A QCoro task runs at once up to its first real wait,
        // so the lookup could finish and clear m_lookup inside the call; setting it afterwards
        // would leave a settled lookup in place. It also lets a second caller wait instead of
        // creating a second "All".
        m_lookup = lookup;
        auto looking = lookUpPersonalWatchlist(lookup);
        Found found = co_await looking;
        if (!current(alive, session))
            co_return Found{};
        co_return found;
    }
    auto waiting = Lookup::wait(lookup);
    Found shared = co_await waiting;
    if (!current(alive, session))
        co_return Found{};
    co_return shared;
}

QCoro::Task<PersonalWatchlistSync::Found>
PersonalWatchlistSync::lookUpPersonalWatchlist(std::shared_ptr<Lookup> lookup) {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    WatchlistRepository* watchlists = &m_watchlists;
    Found found;

    GetWatchlists get(*watchlists);
    auto reading = get(GetWatchlistsParams{});
    Result<QList<Watchlist>> lists = co_await reading;
    // An ended session passes both branches, so it neither logs nor creates a list. Only a list
    // that was read and holds no match leads to a creation.
    if (current(alive, session) && !lists) {
        // Not knowing the user's watchlists is not knowing there is no "All": nothing is made.
        watchlistLog(QStringLiteral("list watchlists failed: ") + lists.failure().message());
        found.failure = lists.failure().message().trimmed();
    } else if (current(alive, session)) {
        for (const Watchlist& list : lists.value()) {
            // The first match in the server's order wins. A list with the right name but an id
            // that is not a server id is passed over.
            if (pwsIsPersonalName(list.name) && watchlist_id_utils::isServerWatchlistId(list.id)) {
                found.id = list.id;
                break;
            }
        }
        if (!found.id) {
            AddWatchlist add(*watchlists);
            auto creating = add(AddWatchlistParams{QStringLiteral("All")});
            Result<Watchlist> created = co_await creating;
            if (!created) {
                watchlistLog(QStringLiteral("create personal watchlist failed: ") + created.failure().message());
                found.failure = created.failure().message().trimmed();
            } else if (watchlist_id_utils::isServerWatchlistId(created.value().id)) {
                // A list created with an unusable id leaves both the id and the failure text
                // empty; the reader then shows its general message alone.
                found.id = created.value().id;
            }
        }
    }
    // Checked again because the creation waited too. Only a found id is remembered; after a
    // failure m_personalId stays empty and, with m_lookup cleared, the next caller asks the server
    // afresh.
    if (current(alive, session)) {
        if (found.id)
            m_personalId = found.id;
        if (m_lookup == lookup)
            m_lookup.reset();
    } else {
        found = Found{};
    }
    // Settled on every path, an ended session included, or the callers waiting on this lookup
    // would never resume. It comes after the members are updated, so a resumed caller already
    // finds the id remembered and m_lookup cleared.
    lookup->settle(found);
    co_return found;
}

// Drops the message for the user and keeps the difference between no value (not read) and an empty
// list (read, and holding no symbols).
QCoro::Task<std::optional<QList<MarketItem>>> PersonalWatchlistSync::fetchPersonalWatchlistSymbols() {
    auto reading = readPersonalWatchlistSymbols();
    SymbolsRead read = co_await reading;
    co_return std::move(read.symbols);
}

// Reads a given watchlist without touching the personal list's flags or pending adds. No value
// stands for an id that is not a server id, a failed read or an ended session; an empty list is a
// successful read.
QCoro::Task<std::optional<QList<MarketItem>>> PersonalWatchlistSync::readWatchlistSymbols(QString watchlistId) {
    if (!watchlist_id_utils::isServerWatchlistId(std::optional(watchlistId)))
        co_return std::nullopt;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    ListWatchlistSymbols list(m_watchlists);
    auto reading = list(ListWatchlistSymbolsParams{watchlistId});
    Result<QList<MarketItem>> rows = co_await reading;
    if (!current(alive, session))
        co_return std::nullopt;
    if (!rows) {
        watchlistLog(QStringLiteral("list watchlist symbols failed (wl=") + watchlistId + QStringLiteral("): ") +
                     rows.failure().message());
        co_return std::nullopt;
    }
    co_return rows.value();
}

QCoro::Task<PersonalWatchlistSync::SymbolsRead> PersonalWatchlistSync::readPersonalWatchlistSymbols() {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    auto finding = findPersonalWatchlist();
    const Found found = co_await finding;
    // An ended session gives neither symbols nor a message, so the user is not told of a failure
    // that belongs to the session before.
    if (!current(alive, session))
        co_return SymbolsRead{};
    const QString unread = QStringLiteral("Your watchlist could not be read, so the default symbols are shown.");
    // The server's reason follows the general sentence when there is one: a failure "Timed out"
    // gives "... the default symbols are shown. Timed out", an empty one the sentence alone.
    if (!found.id) // neither found nor made (logged where it failed)
        co_return SymbolsRead{std::nullopt, found.failure.isEmpty() ? unread : unread + u' ' + found.failure};
    ListWatchlistSymbols list(m_watchlists);
    auto reading = list(ListWatchlistSymbolsParams{*found.id});
    Result<QList<MarketItem>> rows = co_await reading;
    if (!current(alive, session))
        co_return SymbolsRead{};
    if (!rows) {
        watchlistLog(QStringLiteral("list personal watchlist symbols failed: ") + rows.failure().message());
        const QString why = rows.failure().message().trimmed();
        co_return SymbolsRead{std::nullopt, why.isEmpty() ? unread : unread + u' ' + why};
    }
    const QList<MarketItem> symbols = rows.value();
    // A list that already has symbols needs no upload from local rows, so the one-time upload
    // counts as done. An empty list leaves both flags alone, and a later call with local rows can
    // still fill it.
    if (!symbols.isEmpty()) {
        m_active = true;
        m_hydrationStarted = true;
    }
    // The stored pending adds are loaded first, so that the acknowledgement works on them with the
    // rows just read. An empty list is acknowledged too; a failed read returns earlier and leaves
    // them untouched.
    m_persistence.loadPendingPersonalWatchlistAdds();
    m_persistence.acknowledgePendingPersonalWatchlistAdds(symbols);
    co_return SymbolsRead{symbols, QString()};
}

// ---- the one-time upload and the union ----

void PersonalWatchlistSync::hydratePersonalWatchlistFromLocal(const QList<MarketItem>& localRows) {
    // Empty local rows return before the flag is set, so they do not use up the session's one
    // upload.
    if (m_hydrationStarted || localRows.isEmpty())
        return;
    // Set before the upload starts: the upload can run to its end inside the call and clear the
    // flag when no id is found, and setting it afterwards would undo that.
    m_hydrationStarted = true;
    auto uploading = uploadLocalRows(localRows);
    Q_UNUSED(uploading);
}

// Takes its own copy of the rows, since the caller's list may change or go away while the id is
// looked up.
QCoro::Task<> PersonalWatchlistSync::uploadLocalRows(QList<MarketItem> rows) {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    auto finding = ensurePersonalWatchlistId();
    const std::optional<QString> id = co_await finding;
    if (!current(alive, session))
        co_return;
    if (!id) {
        m_hydrationStarted = false; // a later load tries again
        co_return;
    }
    // Positions count from 1 and include the rows that are skipped, so the order is kept with
    // gaps: of three rows where the second has no symbol id, the first is sent at 1 and the third
    // at 3.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::optional<qint64> symbolId = symbolIdOf(rows[i]);
        if (symbolId)
            apiAddWatchlistSymbol(int(i + 1), symbolId, id);
    }
}

// Merges the server's rows with the local ones, then appends each local row whose key is still
// absent, unless the user deleted it. Appended rows are recorded as pending and sent to the
// server, so this has effects beyond the list it returns.
QList<MarketItem> PersonalWatchlistSync::unionPersonalWatchlistWithLocal(const QList<MarketItem>& serverRows,
                                                                         const QList<MarketItem>& localRows) {
    m_persistence.loadPendingPersonalWatchlistAdds();
    QList<MarketItem> result = market_rows_merge::mergeWatchlistWithDefaults(serverRows, localRows);
    if (localRows.isEmpty())
        return result;
    QSet<QString> keys;
    for (const MarketItem& row : std::as_const(result))
        keys.insert(pwsRowKey(row));
    const QSet<QString> deleted = m_hooks.deletedRowKeys ? m_hooks.deletedRowKeys() : QSet<QString>();
    QList<MarketItem> appended;
    bool pendingChanged = false;
    for (const MarketItem& row : localRows) {
        const QString key = pwsRowKey(row);
        if (key.isEmpty() || keys.contains(key))
            continue;
        if (deleted.contains(key)) {
            // The call stands left of the || on purpose: the other way round, it would be skipped
            // as soon as pendingChanged was true and later deleted keys would stay pending.
            pendingChanged = m_persistence.removePendingKey(key) || pendingChanged;
            continue;
        }
        result.append(row);
        // Added at once, so a second local row with the same key is not appended again.
        keys.insert(key);
        if (!m_persistence.pendingAdds().contains(key)) {
            m_persistence.addPendingKey(key);
            pendingChanged = true;
        }
        appended.append(row);
    }
    // One write for the whole loop, covering keys added as well as keys dropped for deleted rows,
    // and made before the requests start.
    if (pendingChanged)
        m_persistence.persistPendingPersonalWatchlistAdds();
    if (!appended.isEmpty()) {
        // Positions are taken from the finished list: with three merged rows and two appended, the
        // appended ones are sent at 4 and 5.
        QHash<QString, int> positionOf;
        for (qsizetype i = 0; i < result.size(); ++i)
            positionOf.insert(pwsRowKey(result[i]), int(i + 1));
        for (const MarketItem& row : std::as_const(appended))
            apiAddAllTabSymbol(row, positionOf.value(pwsRowKey(row), int(result.size())));
    }
    return m_hooks.applyRememberedImages ? m_hooks.applyRememberedImages(result) : result;
}

// ---- the All tab ----

void PersonalWatchlistSync::apiAddAllTabSymbol(const MarketItem& row, int position) {
    // Marked before the symbol id is looked for, so a row whose id cannot be found is still
    // recorded as pending although nothing is sent for it.
    m_persistence.markPendingPersonalWatchlistAdd(row);
    const std::optional<qint64> symbolId = symbolIdOf(row);
    if (!symbolId) {
        watchlistLog(QStringLiteral("addWatchlistSymbol skipped: missing symbolId for ") + row.exchange + u'|' +
                     row.symbol);
        return;
    }
    m_active = true;
    auto adding = addToPersonalWatchlist(*symbolId, position);
    Q_UNUSED(adding);
}

// Several adds made before the id is known wait on the same lookup, and each sends its own request
// once it settles. Without an id nothing is sent, and the pending mark made by the caller stays.
QCoro::Task<> PersonalWatchlistSync::addToPersonalWatchlist(qint64 symbolId, int position) {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    auto finding = ensurePersonalWatchlistId();
    const std::optional<QString> id = co_await finding;
    if (!id || !current(alive, session))
        co_return;
    apiAddWatchlistSymbol(position, symbolId, id);
}

void PersonalWatchlistSync::apiRemoveAllTabSymbol(const MarketItem& row, std::shared_ptr<const void> inFlight) {
    // Cleared even when the row has no symbol id and no request follows, so that a removed row
    // does not remain recorded as an add still to come.
    m_persistence.clearPendingPersonalWatchlistAdd(row);
    const std::optional<qint64> symbolId = symbolIdOf(row);
    if (!symbolId)
        return;
    m_active = true;
    auto removing = removeFromPersonalWatchlist(*symbolId, std::move(inFlight));
    Q_UNUSED(removing);
}

QCoro::Task<> PersonalWatchlistSync::removeFromPersonalWatchlist(qint64 symbolId,
                                                                 std::shared_ptr<const void> inFlight) {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    auto finding = ensurePersonalWatchlistId();
    const std::optional<QString> id = co_await finding;
    if (!id || !current(alive, session))
        co_return;
    // The token is moved on to the request, so it is held from the caller's call until the
    // server's answer. On the early return above it is let go with this coroutine.
    apiRemoveWatchlistSymbol(symbolId, id, std::move(inFlight));
}

void PersonalWatchlistSync::apiResequenceAllTab(const QList<MarketItem>& rows, std::shared_ptr<const void> inFlight) {
    auto resequencing = resequencePersonalWatchlist(rows, std::move(inFlight));
    Q_UNUSED(resequencing);
}

// The rows are copied into the coroutine, so the order sent is the one at the time of the call,
// even if the user moves rows while the id is looked up.
QCoro::Task<> PersonalWatchlistSync::resequencePersonalWatchlist(QList<MarketItem> rows,
                                                                 std::shared_ptr<const void> inFlight) {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    auto finding = ensurePersonalWatchlistId();
    const std::optional<QString> id = co_await finding;
    if (!id || !current(alive, session))
        co_return;
    apiResequenceWatchlist(id, rows, std::move(inFlight));
}

// ---- any watchlist ----

void PersonalWatchlistSync::apiAddWatchlistSymbol(int position, std::optional<qint64> symbolId,
                                                  const std::optional<QString>& watchlistId) {
    // A watchlist without a server id, or a row without a symbol id, is skipped silently: no
    // request, no log line and no refusal.
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId) || !symbolId)
        return;
    auto adding = pwsAddSymbol(&m_watchlists, refusalTeller(), *watchlistId, *symbolId, position);
    Q_UNUSED(adding);
}

void PersonalWatchlistSync::apiRemoveWatchlistSymbol(std::optional<qint64> symbolId,
                                                     const std::optional<QString>& watchlistId,
                                                     std::shared_ptr<const void> inFlight) {
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId) || !symbolId)
        return;
    auto removing = pwsRemoveSymbol(&m_watchlists, refusalTeller(), *watchlistId, *symbolId, std::move(inFlight));
    Q_UNUSED(removing);
}

// Sends one request per row rather than the whole order at once, so a refusal concerns a single
// symbol and the others still go through.
void PersonalWatchlistSync::apiResequenceWatchlist(const std::optional<QString>& watchlistId,
                                                   const QList<MarketItem>& rows,
                                                   std::shared_ptr<const void> inFlight) {
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Only the row's own id is used here; unlike adds and removals, no id is searched for.
        // Skipped rows still take up a position: if the first of two rows has no id, the second is
        // sent at 2.
        const std::optional<qint64>& symbolId = rows[i].symbolId;
        // Each request gets its own copy of the token, so whatever it guards is released only
        // after the last of them has been answered.
        if (symbolId && *symbolId > 0)
            apiUpdateSymbolSequence(int(i + 1), *symbolId, watchlistId, inFlight);
    }
}

void PersonalWatchlistSync::apiUpdateSymbolSequence(int position, qint64 symbolId,
                                                    const std::optional<QString>& watchlistId,
                                                    std::shared_ptr<const void> inFlight) {
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        return;
    auto updating =
        pwsUpdateSequence(&m_watchlists, refusalTeller(), *watchlistId, symbolId, position, std::move(inFlight));
    Q_UNUSED(updating);
}

// Made anew for each request, so it carries the session the request was sent in, and a refusal
// that arrives after a reset or after destruction is dropped. The handler itself is read when the
// answer comes, so one set in the meantime is the one called.
std::function<void(WatchlistSymbolRefusedEvent)> PersonalWatchlistSync::refusalTeller() {
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 session = m_session;
    return [this, alive, session](WatchlistSymbolRefusedEvent refusal) {
        if (current(alive, session) && m_refused)
            m_refused(refusal);
    };
}

// Tries the row's own id, then the known symbol settings, then the loaded rows. Without a loaded
// state only the row's own id can answer; the cached settings are not asked either.
std::optional<qint64> PersonalWatchlistSync::symbolIdOf(const MarketItem& row) const {
    if (row.symbolId && *row.symbolId > 0)
        return row.symbolId;
    const MarketWatchData* loaded = m_hooks.loadedState ? m_hooks.loadedState() : nullptr;
    if (!loaded)
        return std::nullopt;
    const QString symbol = market_keys::norm(row.symbol);
    const QString exchange = market_keys::norm(row.exchange);
    // A shared copy: appending the cached settings detaches it and leaves the state's list
    // unchanged. The state's settings come first and so win over cached ones.
    QList<SymbolSetting> settings = loaded->exchangeSymbols;
    if (m_hooks.cachedExchangeSymbols)
        settings.append(m_hooks.cachedExchangeSymbols());
    QSet<qint64> seen;
    std::optional<qint64> withoutExchange;
    for (const SymbolSetting& setting : std::as_const(settings)) {
        // A symbol id is judged once, by its first entry; later entries with the same id are
        // ignored even if their texts differ.
        if (seen.contains(setting.symbolId))
            continue;
        seen.insert(setting.symbolId);
        if (setting.symbolId < 1 || market_keys::norm(setting.symbol) != symbol)
            continue;
        const QString settingExchange = market_keys::norm(setting.exchangeName);
        if (!exchange.isEmpty() && !settingExchange.isEmpty() && settingExchange != exchange)
            continue;
        // For a row on exchange EX1, a setting on EX1 is returned at once, one on EX2 was skipped
        // above, and the first without an exchange is kept in case no exact match follows. A row
        // that names no exchange takes the first setting with its symbol.
        if (exchange.isEmpty() || settingExchange == exchange)
            return setting.symbolId;
        if (settingExchange.isEmpty() && !withoutExchange)
            withoutExchange = setting.symbolId;
    }
    if (withoutExchange)
        return withoutExchange;
    // Last resort, and stricter than the settings: when the row names an exchange, a loaded row
    // without one does not match.
    for (const MarketItem& item : loaded->items) {
        if (market_keys::norm(item.symbol) != symbol || !item.symbolId || *item.symbolId <= 0)
            continue;
        if (!exchange.isEmpty() && market_keys::norm(item.exchange) != exchange)
            continue;
        return item.symbolId;
    }
    return std::nullopt;
}

} // namespace brakenvale
