#pragma once

#include <functional>

class QObject;

namespace brakenvale {

class MarketWatchPersistence;
class PersonalWatchlistSync;
class SessionHub;

// The market watch's part of a sign-out, as one awaited step of the session hub (with the
// streams, before the session's values and caches are cleared, so the user id is still there):
// the All tab's rows are written under the signed-in user's key and the write is awaited, then
// the personal watchlist sync and the persistence forget the session and `resetHolder` runs
// (it sends the holder its session reset). Released with `owner`.
void subscribeMarketWatchSessionEnd(SessionHub& hub, QObject* owner, MarketWatchPersistence& persistence,
                                    PersonalWatchlistSync* sync, std::function<void()> resetHolder);

} // namespace brakenvale
