/*
 * Hooks a coroutine into the hub's sign-out that awaits the watchlist write before any reset, and
 * stops early, without resetting, once the owner is gone.
 */
#include "features/market_watch/presentation/market_watch_session_steps.h"

#include "core/session/session_hub.h"
#include "features/market_watch/presentation/market_watch_persistence.h"
#include "features/market_watch/presentation/personal_watchlist_sync.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace brakenvale {

namespace {

QCoro::Task<> mwsEndSession(QPointer<QObject> owner, MarketWatchPersistence* persistence, PersonalWatchlistSync* sync,
                            std::function<void()> resetHolder) {
    if (!owner)
        co_return;
    auto flushing = persistence->flushAllTabWatchlistForSessionEnd();
    co_await flushing;
    // The owner may be destroyed during the wait, so the guard is read again before the raw
    // pointers are used.
    if (!owner)
        co_return;
    if (sync)
        sync->resetSession();
    persistence->resetSession();
    if (resetHolder)
        resetHolder();
}

} // namespace

void subscribeMarketWatchSessionEnd(SessionHub& hub, QObject* owner, MarketWatchPersistence& persistence,
                                    PersonalWatchlistSync* sync, std::function<void()> resetHolder) {
    QPointer<QObject> guard(owner);
    MarketWatchPersistence* stored = &persistence;
    auto reset = std::make_shared<std::function<void()>>(std::move(resetHolder));
    // A plain lambda, not a coroutine: its captures are copied into the parameters of
    // `mwsEndSession`, which live in the coroutine's frame, so a suspended run doesn't depend on
    // the lambda outliving it.
    SessionHub::Step step = [guard, stored, sync, reset] { return mwsEndSession(guard, stored, sync, *reset); };
    hub.onSigningOut(owner, SignOutStep::streams, std::move(step));
}

} // namespace brakenvale
