#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brakenvale {

class DatabaseHelper;
class HiveStorage;

// The rows a tab keeps on this machine, under "brakenvale_wl_items_" + its tab storage key, in
// the market-watch table. Reads come from the table's memory copy; a key the table does not
// hold yet is read once from the key-value box and moved into the table. Never fails: errors
// are logged and read as no rows.
class WatchlistItemsLocalDataSource {
public:
    virtual ~WatchlistItemsLocalDataSource() = default;
    virtual QList<MarketItem> loadItems(const QString& tabKey) = 0;
    virtual QCoro::Task<> persistItems(QString tabKey, QList<MarketItem> rows) = 0;
    virtual QCoro::Task<> removeItems(QString tabKey) = 0;
};

class WatchlistItemsLocalDataSourceImpl final : public WatchlistItemsLocalDataSource {
public:
    static constexpr auto kItemsPrefix = "brakenvale_wl_items_";

    // The box may be absent (a window engine without one): reads then use the table only.
    WatchlistItemsLocalDataSourceImpl(DatabaseHelper& database, HiveStorage* box) : m_database(database), m_box(box) {}

    static QString storageKey(const QString& tabKey) { return QLatin1String(kItemsPrefix) + tabKey; }

    QList<MarketItem> loadItems(const QString& tabKey) override;
    QCoro::Task<> persistItems(QString tabKey, QList<MarketItem> rows) override;
    QCoro::Task<> removeItems(QString tabKey) override;

private:
    DatabaseHelper& m_database;
    HiveStorage* m_box;
};

} // namespace brakenvale
