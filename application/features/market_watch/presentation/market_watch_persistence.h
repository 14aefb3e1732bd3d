#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace brakenvale {

class DatabaseHelper;
class HiveStorage;
class WatchlistRepository;

// What the market watch keeps on this machine: each tab's rows, the All tab's manual order and
// its pending server additions, every layout's sort and spacer rows. Rows live in the
// market-watch table ("brakenvale_wl_items_" + tab key), layout values in the table with a
// second copy in the key-value box; reads come from the table's memory copy and fall back to
// the box, moving the key into the table.
//
// Values of the All tab are scoped to the signed-in user ("desktop_" + user id); a change of
// user drops what memory holds of the previous one, and rows stored without a user id move to
// the first user who reads them. Rows are never stored while signed out or while a session
// ends, except by the session-end flush, so a sign-out cannot overwrite a user's rows with an
// emptied list. Writes are not awaited (the flush excepted); the memory copy is updated first,
// so a read right after a write sees it.
class MarketWatchPersistence {
public:
    struct Session {
        std::function<QString()> userId;                       // trimmed; the box's "brakenvale_user_id" when empty
        std::function<bool()> loggedIn;                        // the box's "brakenvale_is_logged_in" when empty
        std::function<bool()> sessionEnding;                   // a session end or sign-out under way; false when empty
        std::function<const MarketWatchData*()> loadedState;   // the holder's loaded state, or none
    };

    static constexpr auto kItemsPrefix = "brakenvale_wl_items_";
    static constexpr auto kOrderPrefix = "brakenvale_wl_order_";
    static constexpr auto kPendingAddsPrefix = "brakenvale_wl_pending_adds_";
    static constexpr auto kSortPrefix = "brakenvale_wl_sort_";
    static constexpr auto kSpacersPrefix = "brakenvale_wl_spacers_";
    static constexpr auto kSpacersResetMarker = "brakenvale_wl_spacers_reset_v2";
    static constexpr auto kLegacyOrderKey = "brakenvale_wl_order_desktop_default";
    static constexpr auto kTopSpacerKey = "__top__";

    MarketWatchPersistence(DatabaseHelper& database, HiveStorage* box, WatchlistRepository& watchlists,
                           Session session);

    // ---- store access ----
    std::optional<QString> readMwLayoutKv(const QString& key);
    void writeMwLayoutKv(const QString& key, const QString& text);
    void deleteMwLayoutKv(const QString& key);

    // ---- keys ----
    QString userId() const;
    // "desktop_" + the user id, "desktop_default" without one.
    QString allTabWatchlistKey() const;
    // "all" on the All tab, else the tab's watchlist id, else "tab_" + its index.
    static QString layoutKeyFor(const MarketWatchData& state);
    // Drops what memory holds of another user; true when the user changed.
    bool applyUserSessionScope();

    // ---- rows ----
    void persistWatchlistItems(const QString& tabKey, const QList<MarketItem>& rows);
    std::optional<QList<MarketItem>> loadWatchlistItemsForKey(const QString& tabKey);
    void persistAllTabWatchlist(const QList<MarketItem>& rows);
    void persistAllTabWatchlistIfAllTab(const MarketWatchData& state);
    std::optional<QList<MarketItem>> readAllTabWatchlistCache();
    // Writes the All tab's rows of the loaded state under the signed-in user's key and waits for
    // the table; neither the signed-out flag nor a running session end stops it.
    QCoro::Task<> flushAllTabWatchlistForSessionEnd();
    // The session reset's part: forgets the scoped user, the All tab's rows and order in memory
    // and the pending additions, so the next user's values are read afresh.
    void resetSession();

    // ---- the All tab's order ----
    void rememberAllTabOrder(const QList<MarketItem>& rows);
    void persistAllTabOrderKeys(const QStringList& keys);
    void loadAllTabOrderKeysIntoMemory();
    QStringList decodeAllTabOrderKeys(const QString& storageKey);
    void migrateLegacyAllTabOrderKeys(const QString& tabKey);
    QList<MarketItem> applyAllTabOrderKeys(const QList<MarketItem>& rows,
                                           std::optional<QStringList> orderKeys = std::nullopt) const;
    const QStringList& allTabOrderKeys() const { return m_orderKeys; }

    static bool sameAllTabItemKeys(const QList<MarketItem>& a, const QList<MarketItem>& b);
    static bool sameAllTabItemOrder(const QList<MarketItem>& a, const QList<MarketItem>& b);
    static QList<MarketItem> mergeAllTabMemoryAndHive(const QList<MarketItem>& memory,
                                                      const std::optional<QList<MarketItem>>& stored);
    static QList<MarketItem> sortByWatchlistSequence(const QList<MarketItem>& rows);

    // ---- sort and spacers ----
    void persistSort(const QString& layoutKey, const std::optional<QString>& columnId, bool ascending);
    std::pair<std::optional<QString>, bool> loadSort(const QString& layoutKey);
    void persistSpacers(const QString& layoutKey, const QMap<QString, int>& map, const QList<MarketItem>& rows = {});
    QMap<QString, int> loadSpacers(const QString& layoutKey);
    static QMap<QString, int> spacersToPersistentKeys(const QMap<QString, int>& map, const QList<MarketItem>& rows);
    static QMap<QString, int> hydrateSpacers(const QMap<QString, int>& stored, const QList<MarketItem>& rows);
    static QMap<QString, int> pruneSpacersForItems(const QMap<QString, int>& map, const QList<MarketItem>& rows);
    // The deleted row's spacers go to the row shown above it before the deletion ("__top__" when
    // it was first or not shown); then entries of rows that are gone are dropped.
    static QMap<QString, int> spacersAfterDeletingItem(const QString& deletedId, const QList<MarketItem>& shownBefore,
                                                       const QList<MarketItem>& rowsAfter,
                                                       const QMap<QString, int>& map);
    static bool spacerMapsEqual(const QMap<QString, int>& a, const QMap<QString, int>& b);

    // ---- pending additions to the personal watchlist (row keys, per user) ----
    QString pendingAddsStorageKey() const;
    const QStringList& pendingAdds() const { return m_pendingAdds; }
    void markPendingPersonalWatchlistAdd(const MarketItem& row);
    void clearPendingPersonalWatchlistAdd(const MarketItem& row);
    void addPendingKey(const QString& key);    // no store write
    bool removePendingKey(const QString& key); // no store write; true when it was there
    void loadPendingPersonalWatchlistAdds();
    void persistPendingPersonalWatchlistAdds();
    void acknowledgePendingPersonalWatchlistAdds(const QList<MarketItem>& serverRows);

    // Read by tests and diagnostics.
    std::optional<QString> scopedUserId() const { return m_scopedUserId; }
    bool holdsAllTabRows() const { return m_allTabRows.has_value(); }

private:
    bool mayStoreRows() const;
    const MarketWatchData* loadedState() const { return m_session.loadedState ? m_session.loadedState() : nullptr; }

    DatabaseHelper& m_database;
    HiveStorage* m_box;
    WatchlistRepository& m_watchlists;
    Session m_session;

    std::optional<QString> m_scopedUserId;
    std::optional<QList<MarketItem>> m_allTabRows;
    QStringList m_orderKeys;
    QSet<QString> m_deletedLayoutKeys; // for the holder's life; a later write takes a key out
    QStringList m_pendingAdds;         // in the order they were added
};

} // namespace brakenvale
