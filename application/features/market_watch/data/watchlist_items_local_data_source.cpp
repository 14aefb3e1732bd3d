/*
 * Stores each tab's rows as one text per key, turned to and from rows by market_item_json. Loading
 * is synchronous and looks in the table first, then in the box if there is one; saving and
 * removing are coroutines that work on the table. The three methods build their key with
 * storageKey, so they address the same entry for a given tab.
 */
#include "features/market_watch/data/watchlist_items_local_data_source.h"

#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "features/market_watch/domain/market_item_json.h"

#include "features/market_watch/domain/watchlist_logging.h"

#include <exception>

namespace brakenvale {

QList<MarketItem> WatchlistItemsLocalDataSourceImpl::loadItems(const QString& tabKey) {
    const QString key = storageKey(tabKey);
    std::optional<QString> text = m_database.getMwKvSync(key);
    if (!text || text->isEmpty()) {
        // Empty text counts as no entry, so it also sends the lookup to the box; the reset lets
        // the single check below cover both cases.
        text.reset();
        if (m_box) {
            const std::optional<QString> boxed = m_box->read<QString>(key);
            if (boxed && !boxed->isEmpty()) {
                text = boxed;
                // The key moves into the table on its first read.
                auto moving = m_database.setMwKv(key, *boxed);
                // The write is not awaited, as this method is synchronous: the rows come from the
                // boxed text already in hand.
                Q_UNUSED(moving);
            }
        }
    }
    if (!text)
        return {};
    try {
        return market_item_json::rowsFromText(*text);
    } catch (const std::exception& e) {
        watchlistLog(QStringLiteral("WatchlistItemsLocalDataSource.loadItems error: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

QCoro::Task<> WatchlistItemsLocalDataSourceImpl::persistItems(QString tabKey, QList<MarketItem> rows) {
    QString text;
    try {
        // Converting before the write means that rows which cannot be turned into text leave the
        // stored entry as it was.
        text = market_item_json::rowsToText(rows);
    } catch (const std::exception& e) {
        watchlistLog(QStringLiteral("WatchlistItemsLocalDataSource.persistItems error: ") +
                     QString::fromUtf8(e.what()));
        co_return;
    }
    const QString key = storageKey(tabKey);
    auto writing = m_database.setMwKv(key, text);
    co_await writing;
}

QCoro::Task<> WatchlistItemsLocalDataSourceImpl::removeItems(QString tabKey) {
    const QString key = storageKey(tabKey);
    auto deleting = m_database.deleteMwKv(key);
    co_await deleting;
}

} // namespace brakenvale
