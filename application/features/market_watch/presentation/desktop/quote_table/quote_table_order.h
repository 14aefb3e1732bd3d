#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace brakenvale {

// The sort keys of a list of rows, one per row, read once: a number, a text or none.
struct QuoteSortKeys {
    enum Kind : quint8 { number, text, none };
    std::vector<Kind> kinds{};
    std::vector<double> numbers{}; // by row, for a number
    std::vector<QString> texts{};  // by row, for a text; empty when no row has one
};
// Reads into `keys` (sized for `rows`, none for every row) the column's values of rows `from` to
// `to` (exclusive) through `inputs` (no column: none).
void readQuoteSortKeys(QuoteSortKeys& keys, const QList<MarketItem>& rows, qsizetype from, qsizetype to,
                       const QuoteColumnDescription* column, const QuoteSortInputs& inputs);
// The column's value of every row of `rows`.
QuoteSortKeys quoteSortKeys(const QList<MarketItem>& rows, const QuoteColumnDescription* column,
                            const QuoteSortInputs& inputs);
// The rows' places in sorted order: numbers before texts, by value (texts by character codes),
// ties in the rows' own order, the whole reversed descending; rows with no value (or a number
// that is not one) last in both directions, in the rows' order ascending and reversed
// descending. A pure function of its values, so it may run on any thread.
std::vector<int> quoteSortOrder(const QuoteSortKeys& keys, bool ascending);

// The quote table's display order: the state holder's order, or the rows sorted by one column.
// A sorted order is kept while only prices change (a row never moves on a tick); it is made
// again when the sort changes, when rows come or go, or when catalogue titles change under a
// symbol sort. The caches compare lists by identity (Qt's shared data), as the state holder
// replaces a list whenever its content changes.
//
// The keys are read on the calling thread (a live column reads the state's quotes, which belong
// to it); with a worker receiver set, a list of more than kSortOnTheSpotRows rows has its keys
// read a share per turn of the event loop and is then sorted on the worker pool, and until its
// order comes back the rows keep the order last made for them (the holder's order for rows not
// ordered before). Each sort started is numbered: an order that
// comes back after a newer sort started, or after the rows, the sort or the titles changed, is
// dropped, so the newest sort always wins.
class QuoteTableOrder {
public:
    // Net quantity of the client's position in a row, none without one.
    using NetQtyLookup = std::function<std::optional<double>(const MarketItem&)>;

    QuoteTableOrder() = default;
    QuoteTableOrder(const QuoteTableOrder&) = delete;
    QuoteTableOrder& operator=(const QuoteTableOrder&) = delete;
    ~QuoteTableOrder() { *m_alive = false; }

    void setSort(std::optional<QString> columnId, bool ascending);
    const std::optional<QString>& sortColumnId() const { return m_sortColumnId; }
    bool sortAscending() const { return m_sortAscending; }
    // Drops the last order (a header click or a new sort in the state).
    void dropCaches();
    // A new row list: the cached order goes; the id order stays only while it names exactly
    // the new rows.
    void rowsReplaced(const QList<MarketItem>& rows);
    void setNetQtyLookup(NetQtyLookup lookup) { m_netQty = std::move(lookup); }

    static constexpr qsizetype kSortOnTheSpotRows = 4096;
    // The rows whose keys one turn of the event loop reads, for a long list.
    static constexpr qsizetype kKeysPerTurn = 8192;
    // and at most this much of the thread's time.
    static constexpr qint64 kKeysBudgetNs = 3'000'000;
    // Sorts of long lists go to the worker pool while `receiver` lives, their keys read a share
    // per turn of the event loop from `current` (the state the rows are shown from, which a share
    // checks still holds the rows); `ready` runs on the calling thread when a sort's order has come
    // back and is the newest (sortedItems then gives it), or when the rows or the sort changed
    // under a sort whose keys were being read (sortedItems then starts it again). None: every sort
    // is made on the spot.
    void sortOffThread(QObject* receiver, std::function<const MarketWatchData*()> current, std::function<void()> ready);
    // Whether a sort is on the worker and not yet back.
    bool sorting() const { return m_pending.has_value(); }

    // The catalogue titles of the selected exchange, by "exchange::symbol" and by symbol, lower case.
    void rebuildSymbolTitles(const QList<SymbolSetting>& catalogue);
    QString displaySymbol(const MarketItem& row) const;
    // Names the titles in force: another value once they are built again.
    quintptr symbolTitlesId() const { return quintptr(m_symbolTitles.get()); }

    // The rows of `state.filteredItems` in display order (while a sort is on the worker, the order
    // the rows had).
    const QList<MarketItem>& sortedItems(const MarketWatchData& state);
    // The places in `state.filteredItems` of the rows sortedItems last gave, in its order; empty
    // when not known.
    const std::vector<int>& sortedPlaces() const { return m_sortedPlaces; }
    QuoteSortValue columnValue(const MarketItem& row, const QString& columnId, const MarketWatchData& state) const;
    // What the columns' sort values read besides the row: this order's titles and positions, the
    // state's quotes.
    QuoteSortInputs sortInputs(const MarketWatchData& state) const;

    static bool sameItemIds(const QStringList& order, const QList<MarketItem>& rows);
    static QList<MarketItem> itemsInIdOrder(const QList<MarketItem>& rows, const QStringList& order);

private:
    // What an order was made for: the rows (by identity), the column, the direction, the titles.
    struct SortedFor {
        QList<MarketItem> rows{};
        QString columnId{};
        bool ascending = true;
        std::shared_ptr<const QHash<QString, QString>> titles{};
    };
    SortedFor sortedForNow(const QList<MarketItem>& rows) const;
    // Whether an order made for `made` is the order of `rows` by the sort in force.
    bool holdsFor(const SortedFor& made, const QList<MarketItem>& rows) const;
    // Rows in a sorted order with their ids (made on the worker for a long list).
    struct Sorted {
        QList<MarketItem> items{};
        QStringList ids{};
        std::vector<int> places{};
    };
    static Sorted sortedRows(const QList<MarketItem>& rows, std::vector<int> order);
    // Takes `sorted`, an order of `rows` by the sort in force, as the order shown.
    const QList<MarketItem>& keepSorted(const QList<MarketItem>& rows, Sorted sorted);
    // The order of `rows` while their sort is on the worker: the last one made for them, else
    // the holder's.
    const QList<MarketItem>& orderMeanwhile(const QList<MarketItem>& rows);

    struct Pending {
        quint64 generation = 0;
        SortedFor sortedFor{};
        QuoteSortKeys keys{};
        qsizetype read = 0; // the rows whose keys are read
        bool onWorker = false;
    };
    // Reads the next share of the pending sort's keys from `state`; once all are read, hands the
    // sort to the worker, else asks for the next turn.
    void readSomeKeys(const MarketWatchData& state);
    struct Ready {
        SortedFor sortedFor{};
        Sorted sorted{};
    };

    std::optional<QString> m_sortColumnId;
    bool m_sortAscending = true;
    std::shared_ptr<const QHash<QString, QString>> m_symbolTitles = std::make_shared<QHash<QString, QString>>();
    NetQtyLookup m_netQty;

    std::optional<QList<MarketItem>> m_sortedCache;
    QList<MarketItem> m_sortedSource;
    std::optional<QString> m_sortedColumnId;
    bool m_sortedAscending = true;
    std::shared_ptr<const QHash<QString, QString>> m_sortedTitles;
    std::optional<QStringList> m_sortedIdOrder;
    bool m_cacheHolds = false;       // whether m_sortedCache is the order of the m_sorted… sort
    std::vector<int> m_sortedPlaces; // of m_sortedCache's rows in m_sortedSource

    QObject* m_receiver = nullptr;
    std::function<const MarketWatchData*()> m_current;
    std::function<void()> m_ready;
    quint64 m_generation = 0;
    std::optional<Pending> m_pending;
    std::optional<Ready> m_readyOrder;
    // A flag the worker's hand-back checks: the order's owner may go before its receiver does.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale
