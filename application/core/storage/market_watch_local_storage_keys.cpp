/*
 * Decides by key name alone whether a stored entry outlives a session: spacer keys pass at once,
 * while the four watchlist prefixes pass only with a per-user id behind them.
 */
#include "core/storage/market_watch_local_storage_keys.h"

#include <QRegularExpression>

#include <array>

namespace brakenvale {

bool MarketWatchLocalStorageKeys::shouldPreserveAcrossSessions(const QString& key) {
    if (key == QLatin1String("brakenvale_wl_spacers_reset_v2") || key.startsWith(QLatin1String("brakenvale_wl_spacers_")))
        return true;
    static const std::array<QLatin1String, 4> prefixes = {
        QLatin1String("brakenvale_wl_items_"), QLatin1String("brakenvale_wl_order_"),
        QLatin1String("brakenvale_wl_pending_adds_"), QLatin1String("brakenvale_wl_catalog_")};
    // The per-user watchlist id: "desktop_" or "mobile_" and anything but exactly "default".
    static const QRegularExpression userWatchlist(QStringLiteral("^(?:desktop|mobile)_(?!default$).+"));
    // No prefix begins another, so the first match settles it: "brakenvale_wl_items_desktop_42"
    // leaves "desktop_42" and is kept, "brakenvale_wl_items_desktop_default" is not.
    for (const QLatin1String& prefix : prefixes) {
        if (key.startsWith(prefix))
            return userWatchlist.match(QStringView(key).mid(prefix.size())).hasMatch();
    }
    return false;
}

} // namespace brakenvale
