/*
 * Holds the named watchlist tabs as two parallel lists, names and ids, and keeps them in step with
 * the server. Create, rename and remove show their result first, then call the server and on a
 * failure emit the refusal followed by the undone state. Other events may change the tabs while a
 * call is pending, so create and rename read the state afresh after the answer. Answers are also
 * checked against the session number noted before the call, which a reset raises. Adding or
 * ensuring a tab without a loaded list runs the load first, and overlapping callers share that
 * load.
 */
#include "features/market_watch/presentation/watchlist_bloc.h"

#include "features/market_watch/domain/watchlist_id_utils.h"

#include <QDateTime>
#include <QSet>

namespace brakenvale {

namespace {

// The failure's text as the user sees it.
QString watchlistFailureText(const Failure& failure) {
    // Cuts out the first "Exception: " wherever it stands; 11 is the length of that marker.
    // "Exception: Limit reached" becomes "Limit reached", and a message without the marker stays
    // whole.
    QString text = failure.message();
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// Builds a fresh state, so no earlier tab or selection carries over into it. Names and ids are
// appended in pairs: one position means the same watchlist in both lists.
WatchlistState watchlistsFromServer(const QList<Watchlist>& lists) {
    QList<MobileWatchlistCatalogEntry> entries;
    for (const Watchlist& list : lists) {
        // Compared trimmed and in lower case, so " ALL " is left out too.
        if (list.name.trimmed().toLower() == QLatin1String("all"))
            continue; // the All tab's personal watchlist
        if (list.id.isEmpty() || list.name.isEmpty())
            continue;
        entries.append(MobileWatchlistCatalogEntry{list.id, list.name});
    }
    WatchlistState next{.status = LoadStatus::loaded};
    for (const MobileWatchlistCatalogEntry& entry : entries) {
        next.watchlists.append(entry.name);
        next.watchlistIds.append(entry.id);
    }
    return next;
}

constexpr QLatin1StringView kInvalidWatchlistSelection{"Invalid watchlist selection."};

// The tabs after a refused change, with the refusal to show once.
WatchlistState refused(WatchlistState tabs, QString message) {
    // Callers emit the same tabs without the message right after this state. Later states are
    // copied from the current one, and a message left in it would travel along.
    tabs.changeError = std::move(message);
    return tabs;
}

} // namespace

WatchlistBloc::WatchlistBloc(WatchlistRepository& repository, Options options, QObject* parent)
    : WatchlistBlocBase(WatchlistState{}, parent), m_getWatchlists(repository), m_addWatchlist(repository),
      m_updateWatchlist(repository), m_deleteWatchlist(repository), m_options(std::move(options)) {
    on<LoadWatchlistsEvent>(
        [this](LoadWatchlistsEvent, Emitter<WatchlistState> emit) { return onLoad(std::move(emit)); });
    on<ResetWatchlistsSessionEvent>(
        [this](ResetWatchlistsSessionEvent, Emitter<WatchlistState> emit) { onReset(std::move(emit)); });
    on<AddWatchlistEvent>([this](AddWatchlistEvent, Emitter<WatchlistState> emit) { return onAdd(std::move(emit)); });
    on<EnsureNamedWatchlistEvent>([this](EnsureNamedWatchlistEvent e, Emitter<WatchlistState> emit) {
        return onEnsure(std::move(e), std::move(emit));
    });
    on<RemoveWatchlistEvent>(
        [this](RemoveWatchlistEvent e, Emitter<WatchlistState> emit) { return onRemove(e.index, std::move(emit)); });
    on<SelectWatchlistEvent>(
        [this](SelectWatchlistEvent e, Emitter<WatchlistState> emit) { onSelect(e.index, std::move(emit)); });
    on<RenameWatchlistEvent>([this](RenameWatchlistEvent e, Emitter<WatchlistState> emit) {
        return onRename(e.index, std::move(e.name), std::move(emit));
    });
}

QString WatchlistBloc::nextTempId() {
    // The default clock counts whole milliseconds times 1000, so ids made within one millisecond
    // share the first number; the counter, which a reset leaves running, keeps them apart. At 5 ms
    // with the counter at 2 the id is temp_5000_2, the next one temp_5000_3.
    const qint64 micros = m_options.nowMicros ? m_options.nowMicros() : QDateTime::currentMSecsSinceEpoch() * 1000;
    return QStringLiteral("temp_") + QString::number(micros) + u'_' + QString::number(m_tempCounter++);
}

// A pending create usually appears both as a temporary tab and in m_inFlight, and is counted once
// here. The map still counts it when a load has replaced the tabs before the create was answered.
QStringList WatchlistBloc::namesCountingInFlight(const WatchlistState& state) const {
    QStringList names;
    QSet<QString> seen;
    const auto take = [&](const QString& name) {
        // "Tech" and " tech " give the same key; the spelling met first is kept, and tabs are
        // taken before pending names.
        const QString key = name.trimmed().toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names.append(name);
    };
    for (const QString& name : state.watchlists)
        take(name);
    for (auto it = m_inFlight.cbegin(); it != m_inFlight.cend(); ++it)
        take(it.key());
    return names;
}

void WatchlistBloc::releaseInFlight(const QString& name, quint64 session) {
    if (session != m_session)
        return; // the reset emptied the set; a later session may create the same name
    auto it = m_inFlight.find(name);
    if (it == m_inFlight.end())
        return;
    // Two pending creates of one name hold a count of 2: the first answer leaves 1, the second
    // erases the entry.
    if (--it.value() <= 0)
        m_inFlight.erase(it);
}

// Undoes a create that failed, on whichever state is current by then. An id that is no longer
// among the tabs gives the state back unchanged.
WatchlistState WatchlistBloc::removeTab(const WatchlistState& state, const QString& id) {
    const qsizetype index = state.watchlistIds.indexOf(id);
    if (index < 0)
        return state;
    WatchlistState next = state;
    next.watchlists.removeAt(index);
    next.watchlistIds.removeAt(index);
    if (state.selectedWatchlistId == id || index == state.selectedIndex) {
        next.selectedIndex = -1;
        next.selectedWatchlistId.reset();
    } else if (!state.selectedWatchlistId) {
        // With only an index to go by, a selection at 2 moves to 1 when tab 0 goes, and stays when
        // a later tab goes.
        if (index < state.selectedIndex)
            next.selectedIndex = state.selectedIndex - 1;
    } else {
        // The selected tab remains but may have shifted: with ids a, b, c and c selected, removing
        // a moves the index from 2 to 1.
        next.selectedIndex = int(next.watchlistIds.indexOf(*state.selectedWatchlistId));
    }
    return next;
}

// ---- load ----

QCoro::Task<> WatchlistBloc::loadInline(Emitter<WatchlistState> emit) {
    const quint64 session = m_session;
    std::shared_ptr<SharedOutcome<LoadOutcome>> pending = m_pendingLoad;
    if (!pending) {
        // The first caller reads; callers that come meanwhile share its answer, so two loads
        // never overwrite each other's (or a create's) emissions.
        pending = std::make_shared<SharedOutcome<LoadOutcome>>();
        m_pendingLoad = pending;
        auto reading = m_getWatchlists(GetWatchlistsParams{});
        Result<QList<Watchlist>> result = co_await reading;
        LoadOutcome outcome;
        if (emit.isActive() && session == m_session) {
            if (result.isOk())
                outcome = watchlistsFromServer(result.value());
            else
                outcome = WatchlistState{.status = LoadStatus::failure,
                                         .errorMessage = watchlistFailureText(result.failure())};
            // Emitted before the waiters are settled below, because they ignore the shared outcome
            // and look at the state instead.
            emit(*outcome);
        }
        // After a reset a newer load may be stored here, and that one must stay. Clearing before
        // settling lets a caller that loads again afterwards start a new read.
        if (emit.isActive() && m_pendingLoad == pending)
            m_pendingLoad.reset();
        // Settled even when the answer was dropped and the outcome is empty; otherwise the callers
        // waiting on it would never continue.
        pending->settle(std::move(outcome));
        co_return;
    }
    auto waiting = SharedOutcome<LoadOutcome>::wait(pending);
    co_await waiting;
}

QCoro::Task<> WatchlistBloc::onLoad(Emitter<WatchlistState> emit) {
    auto loading = loadInline(emit);
    co_await loading;
}

void WatchlistBloc::onReset(Emitter<WatchlistState> emit) {
    // Raising the number makes the calls still in flight drop their answers. Letting go of the
    // pending load makes the next load read for itself; the old one keeps its own pointer and
    // still settles its waiters.
    ++m_session;
    m_inFlight.clear();
    m_pendingLoad.reset();
    emit(WatchlistState{});
}

void WatchlistBloc::onSelect(int index, Emitter<WatchlistState> emit) {
    const WatchlistState* current = loaded();
    if (!current || index == current->selectedIndex)
        return;
    // An index with no id behind it, such as -1, is still taken as the selection, but without a
    // selected id.
    if (index >= 0 && index < current->watchlistIds.size())
        emit(current->copyWith(std::nullopt, std::nullopt, index, current->watchlistIds[index]));
    else
        emit(current->copyWith(std::nullopt, std::nullopt, index, std::nullopt, true));
}

// ---- create ----

QCoro::Task<> WatchlistBloc::onAdd(Emitter<WatchlistState> emit) {
    // The limit and the next name both depend on the existing tabs, so they are loaded first. If
    // there is still no loaded state afterwards, nothing is created.
    if (!loaded()) {
        auto loading = loadInline(emit);
        co_await loading;
        if (!emit.isActive())
            co_return;
    }
    const WatchlistState* current = loaded();
    if (!current)
        co_return;
    // One list serves both the limit and the new name, so a create still under way takes up a
    // place as well as its name.
    const QStringList names = namesCountingInFlight(*current);
    if (!watchlist_id_utils::canCreateCustomWatchlist(names))
        co_return;
    auto creating = create(watchlist_id_utils::nextWatchlistName(names), true, emit);
    co_await creating;
}

QCoro::Task<> WatchlistBloc::onEnsure(EnsureNamedWatchlistEvent event, Emitter<WatchlistState> emit) {
    const QString name = event.name.trimmed();
    if (name.isEmpty())
        co_return;
    if (!loaded()) {
        auto loading = loadInline(emit);
        co_await loading;
        if (!emit.isActive())
            co_return;
    }
    const WatchlistState* current = loaded();
    if (!current)
        co_return;
    const QString wanted = name.toLower();
    // Matches trimmed and without regard to case, and the first match wins. Temporary tabs are
    // searched too, so ensuring a name again while its tab awaits the server starts no second
    // create.
    qsizetype found = -1;
    for (qsizetype i = 0; i < current->watchlists.size(); ++i) {
        if (current->watchlists[i].trimmed().toLower() == wanted) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // The limit applies just to names that count as custom; other names are created even when
        // it is reached.
        if (watchlist_id_utils::countsAsCustomWatchlist(name) &&
            !watchlist_id_utils::canCreateCustomWatchlist(namesCountingInFlight(*current)))
            co_return;
        auto creating = create(name, event.select, emit);
        co_await creating;
        co_return;
    }
    if (event.select && found != current->selectedIndex) {
        if (found < current->watchlistIds.size())
            emit(current->copyWith(std::nullopt, std::nullopt, int(found), current->watchlistIds[found]));
        else
            emit(current->copyWith(std::nullopt, std::nullopt, int(found), std::nullopt, true));
    }
}

QCoro::Task<> WatchlistBloc::create(QString name, bool select, Emitter<WatchlistState> emit) {
    const WatchlistState* current = loaded();
    if (!current)
        co_return;
    const quint64 session = m_session;
    // Counted until the answer is handled, so that each path out of the await below in a living
    // session has to release it.
    m_inFlight[name] += 1;
    const QString tempId = nextTempId();
    // Copied before the emit, since the pointer refers to a state that the emit replaces.
    const WatchlistState before = *current;
    WatchlistState optimistic = before;
    optimistic.watchlists.append(name);
    optimistic.watchlistIds.append(tempId);
    if (select) {
        optimistic.selectedIndex = int(optimistic.watchlistIds.size() - 1);
        optimistic.selectedWatchlistId = tempId;
    }
    emit(optimistic);

    auto adding = m_addWatchlist(AddWatchlistParams{name});
    Result<Watchlist> result = co_await adding;
    // The emitter is tested first, so the bloc's members are left alone once it is inactive.
    if (!emit.isActive() || session != m_session) {
        if (emit.isActive())
            releaseInFlight(name, session);
        co_return;
    }
    if (result.isOk()) {
        const Watchlist created = result.value();
        const WatchlistState* now = loaded();
        WatchlistState base = now ? *now : optimistic;
        // Found by temporary id, because tabs may have come or gone since the call. When the tab
        // is no longer there, the state stays as it is.
        const qsizetype index = base.watchlistIds.indexOf(tempId);
        if (index >= 0) {
            WatchlistState next = base;
            next.watchlistIds[index] = created.id;
            next.watchlists[index] = created.name;
            // The selection has to follow the tab to its server id; otherwise the selected id
            // would name a tab that is not in the list.
            if (base.selectedWatchlistId == tempId || index == base.selectedIndex) {
                next.selectedIndex = int(index);
                next.selectedWatchlistId = created.id;
            }
            emit(next);
        }
    } else {
        const WatchlistState* now = loaded();
        // If the temporary tab was selected, the result has no selection: the tab selected before
        // the create is not selected again.
        const WatchlistState rolledBack = removeTab(now ? *now : before, tempId);
        emit(refused(rolledBack, watchlistFailureText(result.failure())));
        emit(rolledBack);
    }
    releaseInFlight(name, session);
}

// ---- rename and remove ----

QCoro::Task<> WatchlistBloc::onRename(int index, QString name, Emitter<WatchlistState> emit) {
    const WatchlistState* current = loaded();
    if (!current || index < 0 || index >= current->watchlists.size())
        co_return;
    // A name without an id at the same position cannot be sent to the server, so the rename is
    // refused and the tabs stay unchanged.
    if (index >= current->watchlistIds.size()) {
        const WatchlistState same = *current;
        emit(refused(same, kInvalidWatchlistSelection));
        emit(same);
        co_return;
    }
    const quint64 session = m_session;
    const WatchlistState before = *current;
    const QString oldName = before.watchlists[index];
    const QString id = before.watchlistIds[index];
    QStringList names = before.watchlists;
    names[index] = name;
    // Renaming also selects the renamed tab.
    const WatchlistState optimistic = before.copyWith(names, std::nullopt, index, id);
    emit(optimistic);
    if (watchlist_id_utils::isClientOnlyWatchlistId(id))
        co_return; // not on the server yet: renamed here only

    auto renaming = m_updateWatchlist(UpdateWatchlistParams{id, name});
    Result<Watchlist> result = co_await renaming;
    if (!emit.isActive() || session != m_session)
        co_return;
    const WatchlistState* now = loaded();
    if (result.isOk()) {
        const WatchlistState base = now ? *now : optimistic;
        // The server's spelling is applied only if this id still stands at the same position;
        // otherwise the current state is kept.
        if (index < base.watchlists.size() && index < base.watchlistIds.size() && base.watchlistIds[index] == id) {
            QStringList renamed = base.watchlists;
            renamed[index] = result.value().name;
            emit(base.copyWith(renamed, std::nullopt, index, id));
        }
        co_return;
    }
    QStringList restored = now ? now->watchlists : optimistic.watchlists;
    if (index < restored.size())
        restored[index] = oldName;
    // The names go onto the state from before the rename; when tabs came or went meanwhile,
    // the current state keeps its tabs and only the old name comes back.
    WatchlistState rolledBack = before;
    // With three ids before and three names now, the earlier state returns, including the
    // selection that the rename had moved. With four names now, the current state is kept instead.
    if (restored.size() == before.watchlistIds.size())
        rolledBack.watchlists = restored;
    else if (now)
        rolledBack = now->copyWith(restored);
    emit(refused(rolledBack, watchlistFailureText(result.failure())));
    emit(rolledBack);
}

QCoro::Task<> WatchlistBloc::onRemove(int index, Emitter<WatchlistState> emit) {
    const WatchlistState* current = loaded();
    if (!current)
        co_return;
    const WatchlistState before = *current;
    // A state may hold a selected index without an id; the id is looked up here so that the
    // selection can be followed once positions shift.
    std::optional<QString> selectionId = before.selectedWatchlistId;
    if (!selectionId && before.selectedIndex >= 0 && before.selectedIndex < before.watchlistIds.size())
        selectionId = before.watchlistIds[before.selectedIndex];
    if (index < 0 || index >= before.watchlists.size())
        co_return;
    if (index >= before.watchlistIds.size()) {
        emit(refused(before, kInvalidWatchlistSelection));
        emit(before);
        co_return;
    }
    const quint64 session = m_session;
    const QString id = before.watchlistIds[index];
    WatchlistState next = before;
    next.watchlists.removeAt(index);
    next.watchlistIds.removeAt(index);
    if (selectionId == id) {
        next.selectedIndex = -1;
        next.selectedWatchlistId.reset();
    } else if (!selectionId) {
        if (index < before.selectedIndex)
            next.selectedIndex = before.selectedIndex - 1;
    } else {
        // With ids a, b, c and b selected, removing a gives index 0, while removing c leaves it at
        // 1.
        next.selectedIndex = int(next.watchlistIds.indexOf(*selectionId));
    }
    emit(next);
    if (watchlist_id_utils::isClientOnlyWatchlistId(id))
        co_return;

    auto deleting = m_deleteWatchlist(DeleteWatchlistParams{id});
    Result<bool> result = co_await deleting;
    // A success needs no further emit, as the tab has already gone from the state.
    if (!emit.isActive() || session != m_session || result.isOk())
        co_return;
    // The whole state from before the removal comes back, with the tab.
    emit(refused(before, watchlistFailureText(result.failure())));
    emit(before);
}

} // namespace brakenvale
