#pragma once

#include "core/state/bloc.h"
#include "core/state/shared_outcome.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/presentation/watchlist_state.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

using WatchlistBlocBase =
    Bloc<WatchlistState, LoadWatchlistsEvent, ResetWatchlistsSessionEvent, AddWatchlistEvent, EnsureNamedWatchlistEvent,
         RemoveWatchlistEvent, SelectWatchlistEvent, RenameWatchlistEvent>;

// The tab strip beside the fixed "All" tab: the signed-in user's named server watchlists in tab
// order, the selected tab, and optimistic create, rename and remove that roll back when the
// server refuses. It holds no rows (the market watch state holder does).
//
// Handlers run concurrently; each awaits at most one server call and applies its answer to the
// state current on arrival, only to the tab that still carries the same id. A session reset
// ends every answer in flight. Names being created count towards the limit of two custom
// watchlists and towards the next generated name.
class WatchlistBloc final : public WatchlistBlocBase {
public:
    struct Options {
        std::function<qint64()> nowMicros; // microseconds since 1970; the system clock when empty
    };

    WatchlistBloc(WatchlistRepository& repository, Options options = {}, QObject* parent = nullptr);

    // Names whose creation is unanswered (tests and diagnostics).
    QStringList namesInFlight() const { return m_inFlight.keys(); }

    // Removes the tab with `id`: the selection follows its tab, or becomes "All" when it was
    // the removed one.
    static WatchlistState removeTab(const WatchlistState& state, const QString& id);

private:
    using LoadOutcome = std::optional<WatchlistState>;

    QCoro::Task<> onLoad(Emitter<WatchlistState> emit);
    QCoro::Task<> loadInline(Emitter<WatchlistState> emit);
    QCoro::Task<> onAdd(Emitter<WatchlistState> emit);
    QCoro::Task<> onEnsure(EnsureNamedWatchlistEvent event, Emitter<WatchlistState> emit);
    QCoro::Task<> create(QString name, bool select, Emitter<WatchlistState> emit);
    QCoro::Task<> onRemove(int index, Emitter<WatchlistState> emit);
    QCoro::Task<> onRename(int index, QString name, Emitter<WatchlistState> emit);
    void onSelect(int index, Emitter<WatchlistState> emit);
    void onReset(Emitter<WatchlistState> emit);

    const WatchlistState* loaded() const { return state().tabsLoaded() ? &state() : nullptr; }
    // The tab names and the names in flight, each once (compared trimmed and lower-cased).
    QStringList namesCountingInFlight(const WatchlistState& state) const;
    void releaseInFlight(const QString& name, quint64 session);
    QString nextTempId();

    GetWatchlists m_getWatchlists;
    AddWatchlist m_addWatchlist;
    UpdateWatchlist m_updateWatchlist;
    DeleteWatchlist m_deleteWatchlist;
    Options m_options;
    QHash<QString, int> m_inFlight; // name to the number of its creations unanswered
    qint64 m_tempCounter = 0;       // per instance, never reset
    quint64 m_session = 0;          // moves on at every session reset
    std::shared_ptr<SharedOutcome<LoadOutcome>> m_pendingLoad;
};

} // namespace brakenvale
