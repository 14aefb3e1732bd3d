/*
 * Keeps the market watch's rows, order, sort, spacers and pending additions in memory and in two
 * local stores. Layout values travel as text through one read, one write and one delete helper,
 * while rows go through the watchlist repository, with the session-end flush writing the table
 * directly. The user id picks the storage keys of the All tab, so entry points that depend on the
 * user first compare it with the scoped one and drop another user's memory before they touch a
 * store. Text that does not parse into the expected shape reads as nothing stored.
 */
#include "features/market_watch/presentation/market_watch_persistence.h"

#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/utils/json_readers.h"
#include "features/market_watch/domain/market_item_json.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_merge.h"
#include "features/market_watch/domain/watchlist_logging.h"
#include "features/market_watch/domain/watchlist_repository.h"

#include <QCborValue>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <exception>

namespace brakenvale {

namespace {

// A row is identified by exchange and symbol, not by its id. Order lists, key sets and pending
// additions leave out a row whose key is empty.
QString mwpRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

QString mwpCompact(const QJsonDocument& document) {
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QString mwpKeysText(const QStringList& keys) {
    return mwpCompact(QJsonDocument(QJsonArray::fromStringList(keys)));
}

// The caller drops the task without awaiting it, so the tab key and rows are taken by value and
// live in the coroutine's own frame; references would dangle once it suspends. The repository is
// only pointed to and has to outlive the save. Both a failed result and an exception end in the
// log, since nobody waits to receive them.
QCoro::Task<> mwpSaveRows(WatchlistRepository* watchlists, QString tabKey, QList<MarketItem> rows) {
    try {
        SaveWatchlistItems save(*watchlists);
        auto saving = save(SaveWatchlistItemsParams{tabKey, rows});
        Result<bool> saved = co_await saving;
        if (!saved)
            watchlistLog(QStringLiteral("WatchlistItems persist failed: ") + saved.failure().message());
    } catch (const std::exception& e) {
        watchlistLog(QStringLiteral("WatchlistItems persist failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// The database and the repository are held by reference and must outlive this object. The box may
// be null: layout values then live in the table alone, and the session values that would come from
// the box read as no user and not logged in.
MarketWatchPersistence::MarketWatchPersistence(DatabaseHelper& database, HiveStorage* box,
                                               WatchlistRepository& watchlists, Session session)
    : m_database(database), m_box(box), m_watchlists(watchlists), m_session(std::move(session)) {}

// ---- store access ----

std::optional<QString> MarketWatchPersistence::readMwLayoutKv(const QString& key) {
    // Deletions are not awaited, so a store could still hand back the old text. The set hides a
    // deleted key until it is written again.
    if (key.isEmpty() || m_deletedLayoutKeys.contains(key))
        return std::nullopt;
    const std::optional<QString> held = m_database.getMwKvSync(key);
    // An empty text in the table counts as missing, so the box still gets its turn.
    if (held && !held->isEmpty())
        return held;
    if (!m_box)
        return std::nullopt;
    const std::optional<QString> boxed = m_box->read<QString>(key);
    if (!boxed || boxed->isEmpty())
        return std::nullopt;
    // Copies the boxed text into the table, so later reads find it there. The box keeps its copy,
    // and the text is returned without waiting for the table.
    auto moving = m_database.setMwKv(key, *boxed);
    Q_UNUSED(moving);
    return boxed;
}

void MarketWatchPersistence::writeMwLayoutKv(const QString& key, const QString& text) {
    if (key.isEmpty())
        return;
    // Must happen on every write: a key left in the set would read as missing although both stores
    // hold a value.
    m_deletedLayoutKeys.remove(key);
    auto writing = m_database.setMwKv(key, text);
    Q_UNUSED(writing);
    if (m_box) {
        auto boxing = m_box->save(key, QCborValue(text)); // skips texts above the box's limit
        Q_UNUSED(boxing);
    }
}

void MarketWatchPersistence::deleteMwLayoutKv(const QString& key) {
    if (key.isEmpty())
        return;
    // Marked before either store is touched, so the key reads as gone at once, whatever the two
    // unawaited removals have done so far.
    m_deletedLayoutKeys.insert(key);
    auto deleting = m_database.deleteMwKv(key);
    Q_UNUSED(deleting);
    if (m_box) {
        auto removing = m_box->remove(key);
        Q_UNUSED(removing);
    }
}

// ---- keys and scope ----

QString MarketWatchPersistence::userId() const {
    // Whether the callback is set decides, not what it returns: a callback that yields an empty id
    // means no user, and the box is not asked.
    if (m_session.userId)
        return m_session.userId().trimmed();
    if (!m_box)
        return QString();
    return m_box->read<QString>(QStringLiteral("brakenvale_user_id")).value_or(QString()).trimmed();
}

QString MarketWatchPersistence::allTabWatchlistKey() const {
    const QString id = userId();
    return id.isEmpty() ? QStringLiteral("desktop_default") : QStringLiteral("desktop_") + id;
}

QString MarketWatchPersistence::layoutKeyFor(const MarketWatchData& state) {
    if (state.selectedWatchlistIndex < 0)
        return QStringLiteral("all");
    if (state.selectedWatchlistId && !state.selectedWatchlistId->isEmpty())
        return *state.selectedWatchlistId;
    // A tab without a watchlist id is known by its position, so index 2 gives "tab_2".
    return QStringLiteral("tab_") + QString::number(state.selectedWatchlistIndex);
}

// Without a user id nothing changes and the last scoped id stays. With "7" scoped, a spell without
// an id returns false and keeps the memory; "7" coming back keeps it too, while "9" clears it and
// returns true. The first id seen is only recorded, so values gathered before it survive.
bool MarketWatchPersistence::applyUserSessionScope() {
    const QString id = userId();
    if (id.isEmpty())
        return false;
    bool changed = false;
    if (m_scopedUserId && !m_scopedUserId->isEmpty() && *m_scopedUserId != id) {
        m_allTabRows.reset();
        m_orderKeys.clear();
        m_pendingAdds.clear();
        // An empty list reads back as nothing stored, so once the shared default key is emptied,
        // readAllTabWatchlistCache finds no rows there to hand to the new user.
        persistWatchlistItems(QStringLiteral("mobile_default"), {});
        persistWatchlistItems(QStringLiteral("desktop_default"), {});
        changed = true;
    }
    m_scopedUserId = id;
    return changed;
}

// Touches memory only. With the scoped id gone, the next id counts as the first one and not as a
// change, so applyUserSessionScope returns false for it and leaves the default keys alone.
void MarketWatchPersistence::resetSession() {
    m_scopedUserId.reset();
    m_allTabRows.reset();
    m_orderKeys.clear();
    m_pendingAdds.clear();
}

// ---- rows ----

bool MarketWatchPersistence::mayStoreRows() const {
    // Asked before the login flag, because a user can still count as logged in while the sign-out
    // runs.
    if (m_session.sessionEnding && m_session.sessionEnding())
        return false;
    if (m_session.loggedIn)
        return m_session.loggedIn();
    return m_box && m_box->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false);
}

void MarketWatchPersistence::persistWatchlistItems(const QString& tabKey, const QList<MarketItem>& rows) {
    if (tabKey.isEmpty() || !mayStoreRows())
        return;
    try {
        // Seeding comes before the save, so a read straight after sees the new rows. If turning
        // the rows into text throws, that is logged and the repository save is still tried.
        m_database.seedMwKvCache(QLatin1String(kItemsPrefix) + tabKey, market_item_json::rowsToText(rows));
    } catch (const std::exception& e) {
        watchlistLog(QStringLiteral("WatchlistItems persist failed: ") + QString::fromUtf8(e.what()));
    }
    auto saving = mwpSaveRows(&m_watchlists, tabKey, rows);
    Q_UNUSED(saving);
}

std::optional<QList<MarketItem>> MarketWatchPersistence::loadWatchlistItemsForKey(const QString& tabKey) {
    if (tabKey.isEmpty())
        return std::nullopt;
    GetWatchlistItems read(m_watchlists);
    const Result<QList<MarketItem>> rows = read(GetWatchlistItemsParams{tabKey});
    // A failed read and an empty list look the same to the caller. This is what lets storing an
    // empty list serve as clearing a tab's rows.
    if (!rows || rows.value().isEmpty())
        return std::nullopt;
    return rows.value();
}

void MarketWatchPersistence::persistAllTabWatchlist(const QList<MarketItem>& rows) {
    // While signed out or ending a session the rows in memory stay too: the screens empty
    // their rows then, and the next read must not take that for the user's list.
    if (!mayStoreRows())
        return;
    // Has to run before the rows are assigned: on a change of user it resets m_allTabRows and
    // would throw the new rows away.
    applyUserSessionScope();
    m_allTabRows = rows;
    persistWatchlistItems(allTabWatchlistKey(), rows);
}

void MarketWatchPersistence::persistAllTabWatchlistIfAllTab(const MarketWatchData& state) {
    if (state.selectedWatchlistIndex < 0)
        persistAllTabWatchlist(state.items);
}

std::optional<QList<MarketItem>> MarketWatchPersistence::readAllTabWatchlistCache() {
    applyUserSessionScope();
    // An empty list in memory is no hit; the store is asked again.
    if (m_allTabRows && !m_allTabRows->isEmpty())
        return m_allTabRows;
    const QString key = allTabWatchlistKey();
    if (std::optional<QList<MarketItem>> stored = loadWatchlistItemsForKey(key)) {
        m_allTabRows = stored;
        return stored;
    }
    // Without a user id this key is the legacy key itself. Going on would copy the rows onto
    // themselves and then empty them.
    if (key == QLatin1String("desktop_default"))
        return std::nullopt;
    // Rows stored before there was a user id move to this user, with their order.
    std::optional<QList<MarketItem>> legacy = loadWatchlistItemsForKey(QStringLiteral("desktop_default"));
    if (!legacy)
        return std::nullopt;
    // The rows are written under the user's key before the default key is emptied. While rows may
    // not be stored, both calls do nothing and the stored rows stay where they are.
    persistWatchlistItems(key, *legacy);
    persistWatchlistItems(QStringLiteral("desktop_default"), {});
    migrateLegacyAllTabOrderKeys(key);
    m_allTabRows = legacy;
    return legacy;
}

QCoro::Task<> MarketWatchPersistence::flushAllTabWatchlistForSessionEnd() {
    const MarketWatchData* loaded = loadedState();
    // An empty list is not flushed, so a screen that was already cleared leaves the stored rows as
    // they are.
    if (!loaded || loaded->items.isEmpty())
        co_return;
    const QString id = userId();
    if (id.isEmpty())
        co_return;
    const QList<MarketItem> rows = loaded->items;
    m_allTabRows = rows;
    QString text;
    try {
        text = market_item_json::rowsToText(rows);
    } catch (const std::exception& e) {
        watchlistLog(QStringLiteral("flush watchlist on logout failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Written straight to the table, because persistWatchlistItems would refuse during a session
    // end. The id was checked above, so these rows cannot land under the default key.
    const QString key = QLatin1String(kItemsPrefix) + QStringLiteral("desktop_") + id;
    // Seeded before the wait, so a read made while the table write is still running gets these
    // rows.
    m_database.seedMwKvCache(key, text);
    auto writing = m_database.setMwKv(key, text);
    co_await writing;
}

// ---- the All tab's order ----

void MarketWatchPersistence::rememberAllTabOrder(const QList<MarketItem>& rows) {
    QStringList keys;
    keys.reserve(rows.size());
    for (const MarketItem& row : rows) {
        // Rows without a key cannot be placed later, so they are not remembered. If no key is
        // left, the stored order is deleted.
        const QString key = mwpRowKey(row);
        if (!key.isEmpty())
            keys.append(key);
    }
    m_orderKeys = keys;
    persistAllTabOrderKeys(keys);
}

void MarketWatchPersistence::persistAllTabOrderKeys(const QStringList& keys) {
    const QString storageKey = QLatin1String(kOrderPrefix) + allTabWatchlistKey();
    if (keys.isEmpty())
        deleteMwLayoutKv(storageKey);
    else
        writeMwLayoutKv(storageKey, mwpKeysText(keys));
}

// Takes strings and numbers and skips other elements instead of rejecting the list: ["a", 5, null,
// ""] gives "a" and the text of 5. Anything but an array gives an empty list, the same as no
// stored order.
QStringList MarketWatchPersistence::decodeAllTabOrderKeys(const QString& storageKey) {
    const std::optional<QString> text = readMwLayoutKv(storageKey);
    if (!text)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray())
        return {};
    QStringList keys;
    for (const QJsonValue& element : document.array()) {
        const QString key = element.isString() || element.isDouble() ? jsonScalarText(element) : QString();
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

void MarketWatchPersistence::loadAllTabOrderKeysIntoMemory() {
    // An order already in memory wins over the stored one, so calling this again does not undo a
    // newer arrangement.
    if (!m_orderKeys.isEmpty())
        return;
    const QString tabKey = allTabWatchlistKey();
    const QString userKey = QLatin1String(kOrderPrefix) + tabKey;
    const QStringList own = decodeAllTabOrderKeys(userKey);
    if (!own.isEmpty()) {
        m_orderKeys = own;
        return;
    }
    // For "desktop_default" the user key and kLegacyOrderKey are the same string. It has just been
    // read, and the move below would delete the very key it wrote.
    if (tabKey == QLatin1String("desktop_default"))
        return;
    const QStringList legacy = decodeAllTabOrderKeys(QLatin1String(kLegacyOrderKey));
    if (legacy.isEmpty())
        return;
    m_orderKeys = legacy;
    writeMwLayoutKv(userKey, mwpKeysText(legacy));
    deleteMwLayoutKv(QLatin1String(kLegacyOrderKey));
}

void MarketWatchPersistence::migrateLegacyAllTabOrderKeys(const QString& tabKey) {
    if (tabKey == QLatin1String("desktop_default"))
        return;
    const std::optional<QString> legacy = readMwLayoutKv(QLatin1String(kLegacyOrderKey));
    if (!legacy || legacy->isEmpty())
        return;
    const QString userKey = QLatin1String(kOrderPrefix) + tabKey;
    // An order the user already has wins, and the legacy one is deleted either way. The text moves
    // over unparsed and m_orderKeys is not touched; loadAllTabOrderKeysIntoMemory picks the order
    // up when memory holds none.
    if (!readMwLayoutKv(userKey))
        writeMwLayoutKv(userKey, *legacy);
    deleteMwLayoutKv(QLatin1String(kLegacyOrderKey));
}

QList<MarketItem> MarketWatchPersistence::applyAllTabOrderKeys(const QList<MarketItem>& rows,
                                                               std::optional<QStringList> orderKeys) const {
    // Passing an empty list is not the same as passing none: it returns the rows unchanged, while
    // none falls back to the order in memory. With an order, rows it names come first and the rest
    // follow in their old sequence: rows A, B, C, D with order C, A, X, C give C, A, B, D before
    // the final filter. Rows without a key drop out on this path.
    const QStringList order = orderKeys ? *orderKeys : m_orderKeys;
    if (order.isEmpty() || rows.isEmpty())
        return rows;
    QStringList keysInPlace;
    QHash<QString, MarketItem> byKey;
    for (const MarketItem& row : rows) {
        const QString key = mwpRowKey(row);
        if (key.isEmpty())
            continue;
        if (!byKey.contains(key))
            keysInPlace.append(key);
        byKey.insert(key, row); // a later row wins, at the first one's place
    }
    QList<MarketItem> result;
    result.reserve(byKey.size());
    QSet<QString> placed;
    for (const QString& key : order) {
        // A key repeated in the order would otherwise put its row into the result twice.
        if (placed.contains(key))
            continue;
        const auto it = byKey.constFind(key);
        if (it == byKey.cend())
            continue;
        placed.insert(key);
        result.append(*it);
    }
    for (const QString& key : std::as_const(keysInPlace)) {
        if (!placed.contains(key))
            result.append(byKey.value(key));
    }
    return market_rows_merge::dropRedundantEmptyExchangeRows(result);
}

// Ignores order and compares keys as sets, so A, B equals B, A, and with equal sizes A, A, B also
// equals A, B, B. Rows without a key count only towards the size.
bool MarketWatchPersistence::sameAllTabItemKeys(const QList<MarketItem>& a, const QList<MarketItem>& b) {
    if (a.size() != b.size())
        return false;
    QSet<QString> keysA;
    QSet<QString> keysB;
    for (const MarketItem& row : a)
        if (const QString key = mwpRowKey(row); !key.isEmpty())
            keysA.insert(key);
    for (const MarketItem& row : b)
        if (const QString key = mwpRowKey(row); !key.isEmpty())
            keysB.insert(key);
    return keysA == keysB;
}

// Compares keys position by position; a changed price or id does not make a difference. Two rows
// without a key at the same position count as equal.
bool MarketWatchPersistence::sameAllTabItemOrder(const QList<MarketItem>& a, const QList<MarketItem>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (mwpRowKey(a[i]) != mwpRowKey(b[i]))
            return false;
    }
    return true;
}

// Memory leads and the store fills in: memory B, A with stored A, C gives B, A, C before the final
// filter. If either side is empty, the other is only deduplicated.
QList<MarketItem> MarketWatchPersistence::mergeAllTabMemoryAndHive(const QList<MarketItem>& memory,
                                                                   const std::optional<QList<MarketItem>>& stored) {
    if (!stored || stored->isEmpty())
        return market_rows_merge::dedupeByExchangeAndSymbol(memory);
    if (memory.isEmpty())
        return market_rows_merge::dedupeByExchangeAndSymbol(*stored);
    QStringList order;
    QHash<QString, MarketItem> byKey;
    for (const MarketItem& row : memory) {
        const QString key = mwpRowKey(row);
        if (key.isEmpty())
            continue;
        // A key repeated in memory keeps its first position, while preferRowWithLivePrices settles
        // which content stays.
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            order.append(key);
            byKey.insert(key, row);
        } else {
            *it = market_rows_merge::preferRowWithLivePrices(*it, row);
        }
    }
    for (const MarketItem& row : *stored) {
        const QString key = mwpRowKey(row);
        if (key.isEmpty())
            continue;
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            order.append(key);
            byKey.insert(key, row);
        } else if ((!it->imageUrl || it->imageUrl->trimmed().isEmpty()) && row.imageUrl &&
                   !row.imageUrl->trimmed().isEmpty()) {
            // For a row memory already has, the stored one supplies nothing but the image, and
            // only where memory's is missing or blank.
            it->imageUrl = row.imageUrl;
        }
    }
    QList<MarketItem> result;
    result.reserve(order.size());
    for (const QString& key : std::as_const(order))
        result.append(byKey.value(key));
    return market_rows_merge::dropRedundantEmptyExchangeRows(result);
}

QList<MarketItem> MarketWatchPersistence::sortByWatchlistSequence(const QList<MarketItem>& rows) {
    QList<MarketItem> sorted = rows;
    // Orders by sequence, then by symbol without regard to case: (2, a), (1, B), (1, a) becomes
    // (1, a), (1, B), (2, a). The sort is stable, so the same symbol on two exchanges with equal
    // sequence keeps its given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MarketItem& a, const MarketItem& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.symbol.toLower() < b.symbol.toLower();
    });
    return sorted;
}

// ---- sort and spacers ----

void MarketWatchPersistence::persistSort(const QString& layoutKey, const std::optional<QString>& columnId,
                                         bool ascending) {
    const QString key = QLatin1String(kSortPrefix) + layoutKey;
    // No column means no sort, so the key goes and the direction with it; loadSort then reports
    // ascending.
    if (!columnId) {
        deleteMwLayoutKv(key);
        return;
    }
    QJsonObject value;
    value.insert(QStringLiteral("columnId"), *columnId);
    value.insert(QStringLiteral("ascending"), ascending);
    writeMwLayoutKv(key, mwpCompact(QJsonDocument(value)));
}

std::pair<std::optional<QString>, bool> MarketWatchPersistence::loadSort(const QString& layoutKey) {
    const std::pair<std::optional<QString>, bool> none{std::nullopt, true};
    const std::optional<QString> text = readMwLayoutKv(QLatin1String(kSortPrefix) + layoutKey);
    if (!text)
        return none;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return none;
    const QJsonObject value = document.object();
    const QJsonValue column = value.value(QLatin1String("columnId"));
    const QJsonValue ascending = value.value(QLatin1String("ascending"));
    // A missing or null field is accepted, a wrong type rejects the whole value. {"columnId":"x"}
    // loads as x ascending, while a numeric columnId loads as no sort, even beside a valid
    // direction.
    if (!(column.isString() || column.isNull() || column.isUndefined()) ||
        !(ascending.isBool() || ascending.isNull() || ascending.isUndefined()))
        return none;
    std::optional<QString> id;
    if (column.isString())
        id = column.toString();
    return {id, ascending.isBool() ? ascending.toBool() : true};
}

void MarketWatchPersistence::persistSpacers(const QString& layoutKey, const QMap<QString, int>& map,
                                            const QList<MarketItem>& rows) {
    // With rows, ids are turned into row keys, which still match when a row comes back under
    // another id. Without rows the map is stored as given, including counts of zero or less.
    const QMap<QString, int> stored = rows.isEmpty() ? map : spacersToPersistentKeys(map, rows);
    const QString key = QLatin1String(kSpacersPrefix) + layoutKey;
    if (stored.isEmpty()) {
        deleteMwLayoutKv(key);
        return;
    }
    QJsonObject value;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        value.insert(it.key(), it.value());
    writeMwLayoutKv(key, mwpCompact(QJsonDocument(value)));
}

QMap<QString, int> MarketWatchPersistence::loadSpacers(const QString& layoutKey) {
    // A missing marker also differs from "1", so the first call does the reset, whichever layout
    // it asks for. A named tab then goes on to load its own map.
    if (readMwLayoutKv(QLatin1String(kSpacersResetMarker)) != QStringLiteral("1")) {
        // Once per machine the All tab starts without spacers; named tabs keep theirs.
        deleteMwLayoutKv(QLatin1String(kSpacersPrefix) + QStringLiteral("all"));
        writeMwLayoutKv(QLatin1String(kSpacersResetMarker), QStringLiteral("1"));
        if (layoutKey == QLatin1String("all"))
            return {};
    }
    const std::optional<QString> text = readMwLayoutKv(QLatin1String(kSpacersPrefix) + layoutKey);
    if (!text)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return {};
    QMap<QString, int> map;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isDouble())
            return {}; // one unreadable count makes the whole map unreadable
        // Cuts towards zero, so 2.9 becomes 2 and -2.9 becomes -2. The limit comes before the cast
        // because converting a double outside the range of int is undefined.
        const double count = std::trunc(it.value().toDouble());
        map.insert(it.key(), count > 1e9 ? 1000000000 : count < -1e9 ? -1000000000 : int(count));
    }
    return map;
}

QMap<QString, int> MarketWatchPersistence::spacersToPersistentKeys(const QMap<QString, int>& map,
                                                                   const QList<MarketItem>& rows) {
    QMap<QString, int> out;
    if (map.isEmpty())
        return out;
    QHash<QString, QString> keyOfId;
    for (const MarketItem& row : rows) {
        const QString key = mwpRowKey(row);
        if (!key.isEmpty())
            keyOfId.insert(row.id, key);
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        if (it.key() == QLatin1String(kTopSpacerKey)) {
            out[it.key()] += it.value();
            continue;
        }
        const auto key = keyOfId.constFind(it.key());
        // Adds instead of assigning, since two entries can end on one key: with row id "7" under
        // key K, {7: 2, K: 1} becomes {K: 3}. An id no row has is kept as it stands.
        out[key == keyOfId.cend() ? it.key() : *key] += it.value();
    }
    return out;
}

QMap<QString, int> MarketWatchPersistence::hydrateSpacers(const QMap<QString, int>& stored,
                                                          const QList<MarketItem>& rows) {
    // Without rows there is nothing to match against, so the stored map is handed back whole
    // instead of losing its entries.
    if (stored.isEmpty() || rows.isEmpty())
        return stored;
    QSet<QString> ids;
    QHash<QString, QString> idOfKey;
    for (const MarketItem& row : rows) {
        ids.insert(row.id);
        const QString key = mwpRowKey(row);
        // If rows share a key, the first one gets the spacers: stored {K: 3} with rows "9" and
        // "12" both under K gives {9: 3}.
        if (!key.isEmpty() && !idOfKey.contains(key))
            idOfKey.insert(key, row.id);
    }
    QMap<QString, int> out;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        if (it.key() == QLatin1String(kTopSpacerKey)) {
            out[it.key()] += it.value();
        } else if (ids.contains(it.key())) {
            // An entry that already names a row id is taken as such before it is tried as a row
            // key. One that matches neither is dropped.
            out[it.key()] += it.value();
        } else if (const auto id = idOfKey.constFind(it.key()); id != idOfKey.cend()) {
            out[*id] += it.value();
        }
    }
    return out;
}

QMap<QString, int> MarketWatchPersistence::pruneSpacersForItems(const QMap<QString, int>& map,
                                                                const QList<MarketItem>& rows) {
    // An empty row list leaves the map untouched, unlike in spacersAfterDeletingItem, where
    // removing the last row leaves at most the top entry.
    if (map.isEmpty() || rows.isEmpty())
        return map;
    QSet<QString> ids;
    for (const MarketItem& row : rows)
        ids.insert(row.id);
    QMap<QString, int> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() > 0 && (it.key() == QLatin1String(kTopSpacerKey) || ids.contains(it.key())))
            out.insert(it.key(), it.value());
    }
    return out;
}

QMap<QString, int> MarketWatchPersistence::spacersAfterDeletingItem(const QString& deletedId,
                                                                    const QList<MarketItem>& shownBefore,
                                                                    const QList<MarketItem>& rowsAfter,
                                                                    const QMap<QString, int>& map) {
    QMap<QString, int> next = map;
    // Gives 0 when the row had no spacers, and then there is nothing to pass on.
    const int moved = next.take(deletedId);
    if (moved > 0) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < shownBefore.size(); ++i) {
            if (shownBefore[i].id == deletedId) {
                at = i;
                break;
            }
        }
        // Position 0 and "not shown" (-1) both lead to the top entry. With A, B, C shown and {A:
        // 1, B: 2}, deleting B gives {A: 3}; deleting A instead gives {__top__: 1, B: 2}.
        const QString heir = at > 0 ? shownBefore[at - 1].id : QString::fromLatin1(kTopSpacerKey);
        next[heir] += moved;
    }
    QSet<QString> ids;
    for (const MarketItem& row : rowsAfter)
        ids.insert(row.id);
    QMap<QString, int> out;
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        if (it.value() > 0 && (it.key() == QLatin1String(kTopSpacerKey) || ids.contains(it.key())))
            out.insert(it.key(), it.value());
    }
    return out;
}

bool MarketWatchPersistence::spacerMapsEqual(const QMap<QString, int>& a, const QMap<QString, int>& b) {
    // Keys are unique, so with equal sizes it is enough to look up each entry of one map in the
    // other. An entry of 0 is not equal to a missing one.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || *other != it.value())
            return false;
    }
    return true;
}

// ---- pending additions ----

QString MarketWatchPersistence::pendingAddsStorageKey() const {
    return QLatin1String(kPendingAddsPrefix) + allTabWatchlistKey();
}

void MarketWatchPersistence::addPendingKey(const QString& key) {
    if (!key.isEmpty() && !m_pendingAdds.contains(key))
        m_pendingAdds.append(key);
}

bool MarketWatchPersistence::removePendingKey(const QString& key) {
    return !key.isEmpty() && m_pendingAdds.removeAll(key) > 0;
}

void MarketWatchPersistence::markPendingPersonalWatchlistAdd(const MarketItem& row) {
    const QString key = mwpRowKey(row);
    // Marking a row twice keeps its first place in the list and does not write the store again.
    if (key.isEmpty() || m_pendingAdds.contains(key))
        return;
    m_pendingAdds.append(key);
    persistPendingPersonalWatchlistAdds();
}

void MarketWatchPersistence::clearPendingPersonalWatchlistAdd(const MarketItem& row) {
    if (removePendingKey(mwpRowKey(row)))
        persistPendingPersonalWatchlistAdds();
}

void MarketWatchPersistence::persistPendingPersonalWatchlistAdds() {
    // Comes first so that, after a change of user, the previous user's additions are cleared
    // instead of being written under the new user's key.
    applyUserSessionScope();
    if (m_pendingAdds.isEmpty())
        deleteMwLayoutKv(pendingAddsStorageKey());
    else
        writeMwLayoutKv(pendingAddsStorageKey(), mwpKeysText(m_pendingAdds));
}

void MarketWatchPersistence::loadPendingPersonalWatchlistAdds() {
    applyUserSessionScope();
    const std::optional<QString> text = readMwLayoutKv(pendingAddsStorageKey());
    if (!text)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray())
        return;
    for (const QJsonValue& element : document.array()) {
        // Stored keys join those in memory instead of replacing them: memory B with stored A, B
        // gives B, A. Only strings count here, unlike in the order list, and the store is not
        // written.
        if (element.isString())
            addPendingKey(element.toString().trimmed());
    }
}

void MarketWatchPersistence::acknowledgePendingPersonalWatchlistAdds(const QList<MarketItem>& serverRows) {
    if (m_pendingAdds.isEmpty())
        return;
    bool removed = false;
    // The removal stands left of the "or" so that it runs for each server row; the other way
    // round, the first hit would short-circuit the rest. The store is written once at the end, and
    // only if something was removed.
    for (const MarketItem& row : serverRows)
        removed = removePendingKey(mwpRowKey(row)) || removed;
    if (removed)
        persistPendingPersonalWatchlistAdds();
}

} // namespace brakenvale
