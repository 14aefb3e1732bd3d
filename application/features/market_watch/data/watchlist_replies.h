#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/domain/watchlist_repository.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace brakenvale::watchlist_replies {

// The reply's object when it says "success" true; otherwise the failure to report (the server's
// message, else `fallback`).
Result<QJsonObject> wlsReadReply(const QJsonValue& reply, const QString& fallback);
// The reply's "data" object, or the failure naming what came instead.
Result<QJsonObject> wlsDataObject(const QJsonObject& body);
// A created or renamed watchlist; one without an id or a name fails with `invalid`.
// The user's watchlists: the reply checked as above, then the records of its "data" that have an
// id and a name and are not deleted.
Result<QList<Watchlist>> wlsReadWatchlists(const QJsonValue& reply);
Result<Watchlist> wlsReadWatchlist(const QJsonValue& reply, const QString& fallback, const QString& invalid);
// A reply that only confirms.
Result<bool> wlsReadConfirmation(const QJsonValue& reply, const QString& fallback);
// The reply to a change of a watchlist's symbols, read with its status. A refusal (a status of
// 400 or above whose body carries the server's words) fails as a ServerFailure in those words.
// Anything else is read as `wlsReadConfirmation` reads it: no answer, an outcome not known, a
// reply without words, and `heldStatus` (the watchlist already is as the change wants it, so
// nothing is to be taken back) fail as a CacheFailure.
Result<bool> wlsReadSymbolChange(int status, const QJsonValue& reply, const QString& fallback, int heldStatus);

// One page of a watchlist's symbols, by sequence then symbol id, and whether another follows.
struct WlsPage {
    QList<MarketItem> rows{};
    bool hasNext = false;
};
Result<WlsPage> wlsReadSymbolPage(const QJsonValue& reply, int pageNumber);

} // namespace brakenvale::watchlist_replies
