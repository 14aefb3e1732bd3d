/*
 * Defines the watchlists logging category and writes each line without quotes.
 */
#include "features/market_watch/domain/watchlist_logging.h"

Q_LOGGING_CATEGORY(lcWatchlists, "watchlists")

namespace brakenvale {

void watchlistLog(const QString& text) {
    qCDebug(lcWatchlists).noquote() << text;
}

} // namespace brakenvale
