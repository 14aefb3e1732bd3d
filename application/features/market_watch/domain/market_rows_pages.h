#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_rows_page_reader.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// "page|flag|exchange": the flag "true", "false" or "null", the exchange id or empty.
QString marketItemsPageKey(const std::optional<QString>& exchangeId, int page, std::optional<bool> showInWatchlist);

struct MarketRowsPageResult : MarketRowsPage {
    bool succeeded = false;
    bool operator==(const MarketRowsPageResult&) const = default;
};

inline constexpr int kMarketRowsDefaultPageCeiling = 20;
inline constexpr int kMarketRowsExchangePageCeiling = 10;
inline constexpr int kMarketRowsPageBatch = 4;

// The market watch's page layer: page reads that overlapping callers of one page key share (one
// request), paginated reads four pages at a time, and the default rows of every trade exchange.
// Every positive symbol id met in a page is kept as a catalogue symbol id. Never fails: a failed
// page is an empty one. Owned by the market watch holder; reads still pending when it goes end
// without touching it.
class MarketRowsPageTable : public QObject {
    Q_OBJECT
public:
    MarketRowsPageTable(MarketRowsPageSource source, QObject* parent = nullptr);
    ~MarketRowsPageTable() override;

    QCoro::Task<MarketRowsPageResult> fetchDetailed(int page, std::optional<bool> showInWatchlist,
                                                    std::optional<QString> exchangeId);
    // Default rows (show flag true) of one exchange, or of all with none; `page1` when already
    // read. Pages are read while the server says more follow, up to `maxPages`; a list still
    // going on there is cut, and says so naming `exchangeName` (or the exchange, or the list).
    // Where the replies say nothing of what follows, the page past the bound tells.
    QCoro::Task<MarketRowsRead> fetchPaginated(std::optional<QString> exchangeId, int maxPages,
                                               std::optional<MarketRowsPage> page1, QSet<QString> deletedKeys,
                                               QString exchangeName = {});
    // The default rows of all exchanges and of each trade exchange (not binary, id not 0), in
    // parallel; joined, without deleted and binary rows, de-duplicated and ordered by sequence.
    QCoro::Task<MarketRowsRead> fetchAllWatchlistDefaults(QList<TradeSetting> exchanges, QSet<QString> deletedKeys);

    // A new load reads fresh pages; reads pending now complete for their callers only.
    void clear() { m_inFlight.clear(); }
    void clearCatalogueSymbolIds() { m_catalogueIds.clear(); }
    int inFlightCount() const { return int(m_inFlight.size()); }
    const QSet<qint64>& catalogueSymbolIds() const { return m_catalogueIds; }
    void seedCatalogueSymbolIds(const QList<MarketItem>& rows);

    class Pending;

private:
    MarketRowsPageSource m_source;
    QHash<QString, std::shared_ptr<Pending>> m_inFlight;
    QSet<qint64> m_catalogueIds;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// One read in flight, shared by every caller of its key.
class MarketRowsPageTable::Pending : public QObject {
    Q_OBJECT
public:
    bool done = false;
    MarketRowsPageResult result;
    void finish(MarketRowsPageResult value) {
        done = true;
        result = std::move(value);
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

} // namespace brakenvale
