/*
 * Puts the market watch rows in display order, either as they come or sorted by one column.
 * sortedItems tries the cheap answers first: the cached list, then the last id order, then an
 * order back from the worker, and only then starts a sort. A sort turns each row into a key,
 * orders row numbers by those keys and copies the rows out in that order. For a long list the keys
 * are read over event loop turns and ordered on a worker, and m_generation and m_pending decide
 * whether the result still counts.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"

#include "core/utils/hand_back.h"
#include "core/utils/let_go_off_thread.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace brakenvale {

void readQuoteSortKeys(QuoteSortKeys& keys, const QList<MarketItem>& rows, qsizetype from, qsizetype to,
                       const QuoteColumnDescription* column, const QuoteSortInputs& inputs) {
    if (!column || !column->sortValue)
        return;
    for (qsizetype i = from; i < to; ++i) {
        const auto at = std::size_t(i);
        // A value that is neither a number nor a text leaves the row's kind as it was, so the
        // caller has to fill kinds with none beforehand, as noKeys does.
        QuoteSortValue value = column->sortValue(rows[i], inputs);
        if (const double* x = std::get_if<double>(&value)) {
            keys.kinds[at] = QuoteSortKeys::number;
            keys.numbers[at] = *x;
        } else if (QString* text = std::get_if<QString>(&value)) {
            // The texts are sized at the first text met, so a purely numeric column never
            // allocates a string per row. The size comes from kinds, which covers the whole list
            // and not only this share, so later shares can write at their own row index.
            if (keys.texts.empty())
                keys.texts.resize(keys.kinds.size());
            keys.kinds[at] = QuoteSortKeys::text;
            keys.texts[at] = std::move(*text);
        }
    }
}

namespace {

QuoteSortKeys noKeys(qsizetype rows) {
    QuoteSortKeys keys;
    keys.kinds.assign(std::size_t(rows), QuoteSortKeys::none);
    keys.numbers.assign(std::size_t(rows), 0);
    return keys;
}

} // namespace

QuoteSortKeys quoteSortKeys(const QList<MarketItem>& rows, const QuoteColumnDescription* column,
                            const QuoteSortInputs& inputs) {
    QuoteSortKeys keys = noKeys(rows.size());
    readQuoteSortKeys(keys, rows, 0, rows.size(), column, inputs);
    return keys;
}

// Row numbers are split into three groups, the first two are sorted, and the groups are joined.
// Keys 3, "B", none, 1, "A" for rows 0 to 4 give 3, 0, 4, 1, 2 ascending. Descending, the four
// rows with a value are reversed before the row without one is added, which gives 1, 4, 0, 3, 2.
std::vector<int> quoteSortOrder(const QuoteSortKeys& keys, bool ascending) {
    struct Numbered {
        double key;
        int row;
    };
    std::vector<Numbered> numbers;
    std::vector<int> texts;
    std::vector<int> none;
    const int n = int(keys.kinds.size());
    numbers.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        switch (keys.kinds[std::size_t(i)]) {
        case QuoteSortKeys::number:
            // A number that is not one compares with nothing: it would break the sort's order.
            if (std::isnan(keys.numbers[std::size_t(i)]))
                none.push_back(i);
            else
                numbers.push_back({keys.numbers[std::size_t(i)], i});
            break;
        case QuoteSortKeys::text:
            texts.push_back(i);
            break;
        case QuoteSortKeys::none:
            none.push_back(i);
            break;
        }
    }
    // Ties go by the row's place, so that the order is the same whatever the sort's own moves.
    std::sort(numbers.begin(), numbers.end(), [](const Numbered& a, const Numbered& b) {
        return a.key < b.key || (!(b.key < a.key) && a.row < b.row);
    });
    std::sort(texts.begin(), texts.end(), [&](int a, int b) {
        const int c = keys.texts[std::size_t(a)].compare(keys.texts[std::size_t(b)]);
        return c < 0 || (c == 0 && a < b);
    });
    std::vector<int> out;
    out.reserve(std::size_t(n));
    for (const Numbered& e : numbers)
        out.push_back(e.row);
    out.insert(out.end(), texts.begin(), texts.end());
    // This has to happen before the rows without a value are added, or they would land at the
    // front. Ties turn round too: equal rows 0 and 2 come out as 2, 0.
    if (!ascending)
        std::reverse(out.begin(), out.end());
    if (ascending)
        out.insert(out.end(), none.begin(), none.end());
    else
        out.insert(out.end(), none.rbegin(), none.rend());
    return out;
}

void QuoteTableOrder::setSort(std::optional<QString> columnId, bool ascending) {
    // The same sort again (the holder's echo of a header click) keeps the order being made.
    if (columnId == m_sortColumnId && ascending == m_sortAscending)
        return;
    m_sortColumnId = std::move(columnId);
    m_sortAscending = ascending;
    dropCaches();
}

void QuoteTableOrder::dropCaches() {
    // The last order stays as the rows' order while a new one is made on the worker.
    m_cacheHolds = false;
    m_sortedIdOrder.reset();
}

void QuoteTableOrder::rowsReplaced(const QList<MarketItem>& rows) {
    m_sortedCache.reset();
    m_sortedPlaces.clear();
    if (m_sortedIdOrder && !m_sortedIdOrder->isEmpty() && !sameItemIds(*m_sortedIdOrder, rows))
        m_sortedIdOrder.reset();
}

// A fresh map is built and swapped in, never edited in place, because sorts remember the map by
// its pointer and notice new titles only through a changed one.
void QuoteTableOrder::rebuildSymbolTitles(const QList<SymbolSetting>& catalogue) {
    auto titles = std::make_shared<QHash<QString, QString>>();
    for (const auto& record : catalogue) {
        const QString symbolKey = record.symbol.trimmed().toLower();
        if (symbolKey.isEmpty())
            continue;
        const QString exchange = record.exchangeName.trimmed().toLower();
        const QString key = exchange.isEmpty() ? symbolKey : exchange + QStringLiteral("::") + symbolKey;
        const QString title = record.title.trimmed();
        if (!title.isEmpty())
            titles->insert(key, title);
    }
    m_symbolTitles = std::move(titles);
}

QString QuoteTableOrder::displaySymbol(const MarketItem& row) const {
    const QString title = row.title.trimmed();
    if (!title.isEmpty())
        return title;
    if (m_symbolTitles->isEmpty())
        return row.symbol; // no catalogue titles: nothing to look up
    const QString symbol = row.symbol.trimmed().toLower();
    const QString exchange = row.exchange.trimmed().toLower();
    const QString key = exchange.isEmpty() ? symbol : exchange + QStringLiteral("::") + symbol;
    if (const auto it = m_symbolTitles->constFind(key); it != m_symbolTitles->constEnd())
        return *it;
    if (const auto it = m_symbolTitles->constFind(symbol); it != m_symbolTitles->constEnd())
        return *it;
    return row.symbol;
}

bool QuoteTableOrder::sameItemIds(const QStringList& order, const QList<MarketItem>& rows) {
    if (order.size() != rows.size())
        return false;
    const QSet<QString> ids(order.begin(), order.end());
    // A repeated id makes the set smaller than the list. Such an order can't say which of the
    // equal rows goes where, so it is refused and the rows are sorted anew.
    if (ids.size() != order.size())
        return false;
    return std::all_of(rows.begin(), rows.end(), [&](const MarketItem& r) { return ids.contains(r.id); });
}

// The order leads and the rows fill in: with order c, a, x and rows a, b, c the result is c, a, b,
// as x has no row and b, which the order does not name, follows at the end. A second row with an
// id already taken is left out, so repeated ids make the result shorter than the rows.
QList<MarketItem> QuoteTableOrder::itemsInIdOrder(const QList<MarketItem>& rows, const QStringList& order) {
    QHash<QString, int> byId;
    byId.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        byId.insert(rows[i].id, byId.value(rows[i].id, i)); // the first row of an id wins
    QList<MarketItem> out;
    out.reserve(rows.size());
    QSet<QString> taken;
    for (const QString& id : order) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd() || taken.contains(id))
            continue;
        taken.insert(id);
        out.push_back(rows[*it]);
    }
    if (out.size() < rows.size()) {
        for (const auto& r : rows) {
            if (!taken.contains(r.id)) {
                taken.insert(r.id);
                out.push_back(r);
            }
        }
    }
    return out;
}

// The result points into this object and into `state`, so it may only be used while both live.
// readSomeKeys makes it afresh for each share, since the state may be another one by the next
// turn.
QuoteSortInputs QuoteTableOrder::sortInputs(const MarketWatchData& state) const {
    return {.displaySymbol = [this](const MarketItem& row) { return displaySymbol(row); },
            .netQty = m_netQty,
            .quotes = &state.liveQuotesBySymbol};
}

QuoteSortValue QuoteTableOrder::columnValue(const MarketItem& row, const QString& id,
                                            const MarketWatchData& state) const {
    const QuoteColumnDescription* d = findQuoteColumn(id);
    return d ? d->sortValue(row, sortInputs(state)) : QuoteSortValue{};
}

void QuoteTableOrder::sortOffThread(QObject* receiver, std::function<const MarketWatchData*()> current,
                                    std::function<void()> ready) {
    m_receiver = receiver;
    m_current = std::move(current);
    m_ready = std::move(ready);
}

void QuoteTableOrder::readSomeKeys(const MarketWatchData& state) {
    Pending& pending = *m_pending;
    const QList<MarketItem>& rows = pending.sortedFor.rows;
    // So many rows a turn and no more than its time, so that a turn that also builds rows or
    // paints stays within a frame.
    const qsizetype end = std::min(rows.size(), pending.read + kKeysPerTurn);
    const QuoteColumnDescription* column = findQuoteColumn(pending.sortedFor.columnId);
    const QuoteSortInputs inputs = sortInputs(state);
    QElapsedTimer clock;
    clock.start();
    while (pending.read < end) {
        // The clock is read once per 512 rows, so every turn gets at least one such step done
        // however slow the column is. With 20000 rows and time to spare, the shares end at 8192,
        // 16384 and 20000.
        const qsizetype to = std::min(end, pending.read + 512);
        readQuoteSortKeys(pending.keys, rows, pending.read, to, column, inputs);
        pending.read = to;
        if (clock.nsecsElapsed() > kKeysBudgetNs)
            break;
    }
    const quint64 generation = pending.generation;
    if (pending.read < rows.size()) {
        QTimer::singleShot(0, m_receiver, [this, alive = m_alive, generation] {
            // The flag is tested first, as `this` may not be touched once the owner is gone; the
            // captured shared pointer keeps the flag itself alive. After that, a missing or
            // renumbered pending sort means this turn belongs to a sort given up.
            if (!*alive || !m_pending || m_pending->generation != generation || m_pending->onWorker)
                return;
            const MarketWatchData* now = m_current ? m_current() : nullptr;
            if (!now || !holdsFor(m_pending->sortedFor, now->filteredItems)) {
                // The rows or the sort changed under it: the order is asked for again.
                m_pending.reset();
                if (m_ready)
                    m_ready();
                return;
            }
            readSomeKeys(*now);
        });
        return;
    }
    pending.onWorker = true;
    runThenHandBack(
        m_receiver,
        [keys = std::move(pending.keys), rows, ascending = pending.sortedFor.ascending] {
            // The captured `rows` shares its data with the list in m_pending, so the worker reads
            // a list that stays alive and unchanged even if the state replaces its own.
            return sortedRows(rows, quoteSortOrder(keys, ascending));
        },
        [this, alive = m_alive, generation](Sorted made) {
            if (!*alive || !m_pending || m_pending->generation != generation) {
                letGoOffThread(std::move(made)); // a newer sort started meanwhile
                return;
            }
            // The order is stored and m_pending cleared before m_ready runs, so that a sortedItems
            // call made from it finds the order and takes it. Whether the rows still match is
            // checked there and not here.
            m_readyOrder = Ready{.sortedFor = std::move(m_pending->sortedFor), .sorted = std::move(made)};
            m_pending.reset();
            if (m_ready)
                m_ready();
        });
}

QuoteTableOrder::SortedFor QuoteTableOrder::sortedForNow(const QList<MarketItem>& rows) const {
    return {.rows = rows,
            .columnId = m_sortColumnId.value_or(QString()),
            .ascending = m_sortAscending,
            .titles = m_symbolTitles};
}

bool QuoteTableOrder::holdsFor(const SortedFor& made, const QList<MarketItem>& rows) const {
    // isSharedWith compares the data pointer, not the rows, so it costs the same for any length.
    // As `made` holds its own share of the list, a writer elsewhere has to detach first, and the
    // address can't be reused by a newer list while `made` lives.
    if (!m_sortColumnId || made.columnId != *m_sortColumnId || made.ascending != m_sortAscending ||
        !made.rows.isSharedWith(rows))
        return false;
    // A sort by the symbol reads the catalogue titles.
    const QuoteColumnDescription* column = findQuoteColumn(made.columnId);
    return !column || column->kind != QuoteCellKind::symbol || made.titles == m_symbolTitles;
}

QuoteTableOrder::Sorted QuoteTableOrder::sortedRows(const QList<MarketItem>& rows, std::vector<int> order) {
    Sorted out;
    out.items.reserve(qsizetype(order.size()));
    out.ids.reserve(qsizetype(order.size()));
    for (const int i : order) {
        out.items.push_back(rows[i]);
        out.ids.push_back(rows[i].id);
    }
    out.places = std::move(order);
    return out;
}

namespace {

std::vector<int> placesInTurn(qsizetype rows) {
    std::vector<int> places;
    places.resize(std::size_t(rows));
    std::iota(places.begin(), places.end(), 0);
    return places;
}

} // namespace

const QList<MarketItem>& QuoteTableOrder::keepSorted(const QList<MarketItem>& rows, Sorted sorted) {
    // The order this one replaces may hold the last copies of a long list's rows.
    if (m_sortedCache || m_sortedIdOrder) {
        Sorted was{.items = m_sortedCache.value_or(QList<MarketItem>()),
                   .ids = m_sortedIdOrder.value_or(QStringList()),
                   .places = std::exchange(m_sortedPlaces, {})};
        m_sortedCache.reset();
        m_sortedIdOrder.reset();
        letGoOffThreadIfLong(was, std::size_t(was.items.size()));
    }
    m_sortedCache = std::move(sorted.items);
    m_sortedIdOrder = std::move(sorted.ids);
    m_sortedPlaces = std::move(sorted.places);
    m_sortedSource = rows;
    m_sortedColumnId = m_sortColumnId;
    m_sortedAscending = m_sortAscending;
    m_sortedTitles = m_symbolTitles;
    m_cacheHolds = true;
    return *m_sortedCache;
}

const QList<MarketItem>& QuoteTableOrder::orderMeanwhile(const QList<MarketItem>& rows) {
    if (!m_sortedCache || !m_sortedSource.isSharedWith(rows)) {
        m_sortedCache = rows;
        m_sortedSource = rows;
        m_sortedPlaces = placesInTurn(rows.size());
    }
    // Marks the list as provisional, so the next sortedItems call goes on looking for the finished
    // order instead of returning this one as the cached answer.
    m_cacheHolds = false;
    return *m_sortedCache;
}

const QList<MarketItem>& QuoteTableOrder::sortedItems(const MarketWatchData& state) {
    const auto& rows = state.filteredItems;
    if (!m_sortColumnId) {
        // Dropping the pending sort is enough to cancel it: its later callbacks find no m_pending
        // and discard what they bring.
        m_pending.reset();
        m_readyOrder.reset();
        m_sortedIdOrder.reset();
        m_sortedCache = rows;
        m_sortedSource = rows;
        // Filled places are a permutation of 0 to n-1, so the right size and an ascending run can
        // only mean 0, 1, 2 and so on; the list is then kept instead of built again.
        if (m_sortedPlaces.size() != std::size_t(rows.size()) ||
            !std::is_sorted(m_sortedPlaces.begin(), m_sortedPlaces.end()))
            m_sortedPlaces = placesInTurn(rows.size());
        m_sortedColumnId.reset();
        m_sortedAscending = m_sortAscending;
        m_sortedTitles = m_symbolTitles;
        m_cacheHolds = true;
        return *m_sortedCache;
    }
    if (m_sortedCache && m_cacheHolds && m_sortedSource.isSharedWith(rows) && m_sortedColumnId == m_sortColumnId &&
        m_sortedAscending == m_sortAscending && m_sortedTitles == m_symbolTitles)
        return *m_sortedCache;
    // A sort by the symbol reads the catalogue titles.
    const QuoteColumnDescription* column = findQuoteColumn(*m_sortColumnId);
    const bool titlesHold = !column || column->kind != QuoteCellKind::symbol || m_sortedTitles == m_symbolTitles;
    if (m_sortedIdOrder && m_sortedColumnId == m_sortColumnId && m_sortedAscending == m_sortAscending && titlesHold &&
        sameItemIds(*m_sortedIdOrder, rows)) {
        m_pending.reset();
        m_readyOrder.reset();
        m_sortedCache = itemsInIdOrder(rows, *m_sortedIdOrder);
        m_sortedSource = rows;
        // The rows were laid out by id, so their places in the new list were never worked out; an
        // empty list says so to callers of sortedPlaces.
        m_sortedPlaces.clear();
        m_cacheHolds = true;
        return *m_sortedCache;
    }
    if (m_readyOrder && holdsFor(m_readyOrder->sortedFor, rows)) {
        Sorted made = std::move(m_readyOrder->sorted);
        m_readyOrder.reset();
        return keepSorted(rows, std::move(made));
    }
    m_readyOrder.reset();
    // The same sort is already under way; starting another on each call would throw away the keys
    // read so far.
    if (m_pending && holdsFor(m_pending->sortedFor, rows))
        return orderMeanwhile(rows);
    const quint64 generation = ++m_generation;
    if (!m_receiver || rows.size() <= kSortOnTheSpotRows) {
        m_pending.reset();
        const QuoteSortKeys keys = quoteSortKeys(rows, column, sortInputs(state));
        return keepSorted(rows, sortedRows(rows, quoteSortOrder(keys, m_sortAscending)));
    }
    m_pending = Pending{.generation = generation, .sortedFor = sortedForNow(rows), .keys = noKeys(rows.size())};
    readSomeKeys(state);
    return orderMeanwhile(rows);
}

} // namespace brakenvale
