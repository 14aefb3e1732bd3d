#include "features/market_watch/presentation/market_watch_spread_lookup.h"

#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"
#include "features/market_watch/domain/market_keys.h"

#include <QFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace brakenvale {

namespace {

constexpr qint64 kSpreadRetryMs = 15'000;

// The rows of one list by their exact symbol form, with their exchange keys. Most symbols name
// one row: its index is kept in place, a list only for the others.
struct SpreadRowListIndex {
    struct Rows {
        int first = -1;
        QList<int> more;
    };
    const QList<MarketItem>* rows = nullptr;
    QHash<QString, Rows> bySymbol;
    QList<QString> exchangeKeys;
    bool anySuffixed = false; // whether a symbol ends in ".s" (else none is looked for)
    // The row a symbol's ticks find when it is the only row they match, by the number of the
    // symbol's text (wsSymbolId), so that a numbered tick finds its row without a look-up by text;
    // -1 where the text matches no row or several (its ticks are then looked for by their text).
    QList<int> rowOfNumber;

    int rowOfTick(WsSymbolId id) const {
        return id.value > 0 && qsizetype(id.value) < rowOfNumber.size() ? rowOfNumber[id.value] : -1;
    }
    // Numbers are given to texts in the order they are first met, by every reader: a list keeps
    // those below 65,536 or a few times its length (the ticks of a later symbol of a short list
    // are looked for by their text), so that a short list's index stays a few hundred kilobytes.
    void setRowOfNumber(WsSymbolId id, int row) {
        if (id.value == 0 || !rows || qsizetype(id.value) >= std::max<qsizetype>(4 * rows->size(), 65536))
            return;
        if (qsizetype(id.value) >= rowOfNumber.size()) {
            if (row < 0)
                return;
            rowOfNumber.resize(std::max(qsizetype(id.value) + 1, rowOfNumber.size() * 2), -1);
        }
        rowOfNumber[id.value] = row;
    }
    // Sets the row of `symbol`'s number anew from the rows by symbol.
    void settleNumber(const QString& symbol);
    // The same for every symbol whose matches a row of `symbol` added or dropped may change: its
    // own, and those of the rows of its form, of its form with ".s" and of its form without it.
    void settleNumbersAround(const QString& symbol) {
        settleNumber(symbol);
        const QString normSymbol = market_keys::norm(symbol);
        QStringList forms{normSymbol, normSymbol + QLatin1String(".s")};
        if (normSymbol.endsWith(QLatin1String(".s")))
            forms.append(normSymbol.chopped(2));
        for (const QString& form : std::as_const(forms)) {
            if (const Rows* at = find(form)) {
                const Rows rowsOfForm = *at;
                settleNumber((*rows)[rowsOfForm.first].symbol);
                for (const int row : rowsOfForm.more)
                    settleNumber((*rows)[row].symbol);
            }
        }
    }

    const Rows* find(const QString& normSymbol) const {
        const auto it = bySymbol.constFind(normSymbol);
        return it == bySymbol.constEnd() ? nullptr : &*it;
    }
    void add(const QString& normSymbol, int row) {
        anySuffixed = anySuffixed || normSymbol.endsWith(QLatin1String(".s"));
        Rows& at = bySymbol[normSymbol];
        if (at.first < 0) {
            at.first = row;
        } else if (row < at.first) {
            at.more.insert(0, at.first);
            at.first = row;
        } else {
            at.more.insert(std::lower_bound(at.more.begin(), at.more.end(), row), row);
        }
    }
    void drop(const QString& normSymbol, int row) {
        const auto it = bySymbol.find(normSymbol);
        if (it == bySymbol.end())
            return;
        if (it->first == row) {
            if (it->more.isEmpty()) {
                bySymbol.erase(it);
                return;
            }
            it->first = it->more.takeFirst();
        } else {
            it->more.removeOne(row);
        }
    }
};

struct SpreadSettingCandidate {
    SymbolSetting setting;
    QString symbol; // trimmed, lower-cased
    QString title;
};

QString spreadRowExchangeKey(const QList<MarketItem>& rows, const QList<QString>& keys, int i) {
    // Rows come in runs of one exchange: a run shares one key.
    if (i > 0 && rows[i].exchange == rows[i - 1].exchange)
        return keys[i - 1];
    return market_keys::exchangeKey(rows[i].exchange);
}

SpreadRowListIndex spreadIndexRows(const QList<MarketItem>& rows) {
    SpreadRowListIndex index;
    index.rows = &rows;
    index.bySymbol.reserve(rows.size());
    index.exchangeKeys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QString symbol = market_keys::norm(rows[i].symbol);
        index.anySuffixed = index.anySuffixed || symbol.endsWith(QLatin1String(".s"));
        SpreadRowListIndex::Rows& at = index.bySymbol[std::move(symbol)];
        if (at.first < 0)
            at.first = i;
        else
            at.more.append(i);
        index.exchangeKeys.append(spreadRowExchangeKey(rows, index.exchangeKeys, i));
    }
    // A symbol of one row (and no form with or without ".s" beside it) is found by its number.
    index.rowOfNumber.reserve(rows.size() + 1);
    for (auto it = index.bySymbol.cbegin(); it != index.bySymbol.cend(); ++it) {
        if (!it->more.isEmpty())
            continue;
        if (index.anySuffixed &&
            (index.bySymbol.contains(it.key() + QLatin1String(".s")) ||
             (it.key().endsWith(QLatin1String(".s")) && index.bySymbol.contains(it.key().chopped(2)))))
            continue;
        index.setRowOfNumber(wsSymbolId(rows[it->first].symbol.trimmed()), it->first);
    }
    return index;
}

bool spreadSameRowKeys(const MarketItem& a, const MarketItem& b) {
    return a.symbol == b.symbol && a.exchange == b.exchange;
}

// The index of `rows` made from `before`, the index of `old`, when the two lists differ in few
// places: the rows added at the end, or rows replaced in place (a row's fields edited, its
// spread enriched). A list whose rows moved, or that lost rows, is indexed anew.
std::optional<SpreadRowListIndex> spreadPatchedRows(const SpreadRowListIndex& before, const QList<MarketItem>& old,
                                                    const QList<MarketItem>& rows) {
    if (rows.size() < old.size())
        return std::nullopt;
    std::vector<int> replaced;
    const qsizetype limit = old.size() / 8 + 16;
    for (int i = 0; i < old.size(); ++i) {
        if (spreadSameRowKeys(old[i], rows[i]))
            continue;
        replaced.push_back(i);
        if (qsizetype(replaced.size()) > limit)
            return std::nullopt;
    }
    SpreadRowListIndex index = before;
    index.rows = &rows;
    for (const int i : replaced)
        index.drop(market_keys::norm(old[i].symbol), i);
    for (const int i : replaced)
        index.add(market_keys::norm(rows[i].symbol), i);
    index.exchangeKeys.reserve(rows.size());
    for (const int i : replaced)
        index.exchangeKeys[i] = market_keys::exchangeKey(rows[i].exchange);
    for (int i = int(old.size()); i < rows.size(); ++i) {
        index.add(market_keys::norm(rows[i].symbol), i);
        index.exchangeKeys.append(spreadRowExchangeKey(rows, index.exchangeKeys, i));
    }
    for (const int i : replaced) {
        index.settleNumbersAround(old[i].symbol);
        index.settleNumbersAround(rows[i].symbol);
    }
    for (int i = int(old.size()); i < rows.size(); ++i)
        index.settleNumbersAround(rows[i].symbol);
    return index;
}

// Indices of the rows whose symbol matches (symbol match: equal, or equal but for a ".s"), in order.
QList<int> spreadMatchingRows(const SpreadRowListIndex& index, const QString& normSymbol) {
    const SpreadRowListIndex::Rows* exact = index.find(normSymbol);
    const SpreadRowListIndex::Rows* withSuffix =
        index.anySuffixed ? index.find(normSymbol + QLatin1String(".s")) : nullptr;
    const SpreadRowListIndex::Rows* withoutSuffix =
        normSymbol.endsWith(QLatin1String(".s")) ? index.find(normSymbol.chopped(2)) : nullptr;
    QList<int> out;
    for (const SpreadRowListIndex::Rows* rows : {exact, withSuffix, withoutSuffix}) {
        if (rows) {
            out.append(rows->first);
            out += rows->more;
        }
    }
    if (withSuffix || withoutSuffix)
        std::sort(out.begin(), out.end());
    return out;
}

void SpreadRowListIndex::settleNumber(const QString& symbol) {
    const QList<int> matches = spreadMatchingRows(*this, market_keys::norm(symbol));
    setRowOfNumber(wsSymbolId(symbol.trimmed()), matches.size() == 1 ? matches.first() : -1);
}

int spreadIndexBySymbolAndExchange(const SpreadRowListIndex& index, const QList<int>& matches,
                                   const QString& exchange) {
    if (matches.isEmpty())
        return -1;
    const QString wanted = market_keys::exchangeKey(exchange);
    if (!wanted.isEmpty()) {
        for (const int i : matches) {
            if (index.exchangeKeys[i] == wanted)
                return i;
        }
    }
    return matches.size() == 1 ? matches.first() : -1;
}

bool spreadGiven(bool active, double percent) {
    return active || percent != 0;
}

} // namespace

// The indexes a flush looks ticks up in. They depend only on the state's row lists, its exchange
// symbols and trade exchanges, and the lookup's own settings, so consecutive flushes of a steady
// state share one: the lists are Qt's shared containers, kept here so that the row pointers of the
// indexes stay valid and compared by identity.
struct MarketWatchSpreadLookup::SpreadIndex {
    QList<MarketItem> items;
    QList<MarketItem> filteredItems;
    QMap<int, QList<MarketItem>> watchlistData;
    QList<SymbolSetting> exchangeSymbols;
    QList<TradeSetting> tradeExchanges;
    quint64 revision = 0;
    quint64 serial = 0; // names this index in the callers' memos

    QList<SpreadRowListIndex> lists; // items, filteredItems, then each tab in map order
    QList<SpreadSettingCandidate> candidates;
    QHash<qint64, int> candidateById;       // the place of each symbol id's candidate
    QHash<QString, QString> exchangeTitles; // exchange key to the name tradeExchanges gives it

    // The row each tick form found, so that a symbol quoted in every window is searched for
    // once: the answer depends only on the lists above, the tick's symbol, exchange and segment,
    // and the selected exchange (the memo starts over when that changes). Kept by the tick's
    // symbol; a tick of the same symbol from another exchange or segment is searched again.
    struct TickRow {
        QString exchange, segment;
        const MarketItem* row = nullptr;
    };
    mutable QHash<QString, TickRow> rowOfTick;
    mutable QString memoSelectedExchange;

    bool serves(const MarketWatchData& state, quint64 lookupRevision) const {
        return revision == lookupRevision && items.isSharedWith(state.items) &&
               filteredItems.isSharedWith(state.filteredItems) && watchlistData.isSharedWith(state.watchlistData) &&
               exchangeSymbols.isSharedWith(state.exchangeSymbols) && tradeExchanges.isSharedWith(state.tradeExchanges);
    }
};

struct MarketWatchSpreadLookup::FlushContext::Impl {
    const MarketWatchData& state;
    std::shared_ptr<const SpreadIndex> index;

    QString exchangeTitle(const QString& name) const {
        const QString key = market_keys::exchangeKey(name);
        if (key.isEmpty())
            return {};
        return index->exchangeTitles.value(key, name.trimmed());
    }
};

namespace {

// The index of `rows`: the previous one when the list is the one it indexed, patched when the
// list differs from that one in few places, else made anew (none when `mayBuild` is false).
std::optional<SpreadRowListIndex> spreadIndexRowsFrom(const QList<MarketItem>& rows, const SpreadRowListIndex* before,
                                                      bool mayBuild) {
    if (before && before->rows) {
        if (before->rows->isSharedWith(rows)) {
            SpreadRowListIndex same = *before;
            same.rows = &rows;
            return same;
        }
        if (std::optional<SpreadRowListIndex> patched = spreadPatchedRows(*before, *before->rows, rows))
            return patched;
    }
    if (!mayBuild)
        return std::nullopt;
    return spreadIndexRows(rows);
}

// Lists this long are indexed on a worker as soon as the state holds them, so that the flush
// that needs them finds them made instead of indexing every row on the UI thread.
constexpr qsizetype kSpreadRowsIndexedOnWorker = 4096;

} // namespace

// Row indexes made on a worker for the row lists of a state (items, filtered items, then each
// tab in map order). Their row pointers are set anew by the index that takes them.
struct MarketWatchSpreadLookup::PreparedRows {
    QList<MarketItem> items;
    QList<MarketItem> filteredItems;
    QMap<int, QList<MarketItem>> watchlistData;
    QFuture<QList<SpreadRowListIndex>> lists;

    bool serves(const MarketWatchData& state) const {
        return items.isSharedWith(state.items) && filteredItems.isSharedWith(state.filteredItems) &&
               watchlistData.isSharedWith(state.watchlistData);
    }
};

void MarketWatchSpreadLookup::prepareFor(const MarketWatchData& state) {
    if ((m_index && m_index->items.isSharedWith(state.items) &&
         m_index->filteredItems.isSharedWith(state.filteredItems) &&
         m_index->watchlistData.isSharedWith(state.watchlistData)) ||
        (m_prepared && m_prepared->serves(state)))
        return;
    qsizetype rows = state.items.size();
    if (!state.filteredItems.isSharedWith(state.items))
        rows += state.filteredItems.size();
    for (const QList<MarketItem>& tab : state.watchlistData)
        rows += tab.size();
    if (rows < kSpreadRowsIndexedOnWorker) {
        letGoOfPrepared();
        return;
    }
    auto prepared = std::make_shared<PreparedRows>();
    prepared->items = state.items;
    prepared->filteredItems = state.filteredItems;
    prepared->watchlistData = state.watchlistData;
    // The worker holds copies of the lists (shared, never written), and hands back values.
    prepared->lists = QtConcurrent::run(
        workerPool(), [items = state.items, filteredItems = state.filteredItems, watchlistData = state.watchlistData] {
            QList<SpreadRowListIndex> lists;
            lists.append(spreadIndexRows(items));
            if (filteredItems.isSharedWith(items))
                lists.append(lists.constFirst());
            else
                lists.append(spreadIndexRows(filteredItems));
            for (const QList<MarketItem>& tab : watchlistData)
                lists.append(spreadIndexRows(tab));
            for (SpreadRowListIndex& list : lists)
                list.rows = nullptr;
            return lists;
        });
    letGoOfPrepared();
    m_prepared = std::move(prepared);
}

void MarketWatchSpreadLookup::letGoOfPrepared() const {
    // The lists replaced may be the last copies of 100,000 rows, and a finished index of them
    // holds a hash of every symbol: freed on a worker, not in the slice that takes a new state in.
    if (m_prepared)
        letGoOffThreadShared(std::exchange(m_prepared, nullptr));
}

std::shared_ptr<const MarketWatchSpreadLookup::SpreadIndex>
MarketWatchSpreadLookup::indexFor(const MarketWatchData& state) const {
    if (m_index && m_index->serves(state, m_revision))
        return m_index;
    auto index = std::make_shared<SpreadIndex>();
    index->items = state.items;
    index->filteredItems = state.filteredItems;
    index->watchlistData = state.watchlistData;
    index->exchangeSymbols = state.exchangeSymbols;
    index->tradeExchanges = state.tradeExchanges;
    index->revision = m_revision;
    index->serial = ++m_indexSerial;
    // The lists of the last index, which a change of a few rows patches instead of indexing
    // every row again (the previous index, and so its lists, stay alive until this one is made).
    std::shared_ptr<const SpreadIndex> previous = m_index;
    // Lists being indexed on a worker are taken from it when it is done, or when a list would
    // have to be indexed whole here: then the worker's remaining time is waited for.
    const bool preparing = m_prepared && m_prepared->serves(state);
    const bool mayBuild = !preparing;
    bool complete = !preparing || !m_prepared->lists.isFinished();
    if (complete) {
        const SpreadRowListIndex* previousItems = previous ? &previous->lists[0] : nullptr;
        const SpreadRowListIndex* previousFiltered = previous ? &previous->lists[1] : nullptr;
        auto take = [&](const QList<MarketItem>& rows, const SpreadRowListIndex* before) {
            std::optional<SpreadRowListIndex> made = spreadIndexRowsFrom(rows, before, mayBuild);
            if (made)
                index->lists.append(std::move(*made));
            else
                complete = false;
            return complete;
        };
        if (take(index->items, previousItems)) {
            // The filtered rows are often all the rows: their index is the same then.
            if (index->filteredItems.isSharedWith(index->items)) {
                index->lists.append(index->lists.constFirst());
                index->lists.last().rows = &index->filteredItems;
            } else {
                take(index->filteredItems, previousFiltered);
            }
        }
        for (auto it = index->watchlistData.cbegin(); complete && it != index->watchlistData.cend(); ++it) {
            const SpreadRowListIndex* before = nullptr;
            if (previous) {
                const auto old = previous->watchlistData.constFind(it.key());
                if (old != previous->watchlistData.cend())
                    before = &previous->lists[2 + int(std::distance(previous->watchlistData.cbegin(), old))];
            }
            take(it.value(), before);
        }
    }
    if (!complete) {
        index->lists = m_prepared->lists.result(); // waits for what the worker has left
        index->lists[0].rows = &index->items;
        index->lists[1].rows = &index->filteredItems;
        int at = 2;
        for (auto it = index->watchlistData.cbegin(); it != index->watchlistData.cend(); ++it)
            index->lists[at++].rows = &it.value();
    }
    if (preparing)
        letGoOfPrepared();
    const bool sameCandidates =
        previous && previous->revision == m_revision && previous->exchangeSymbols.isSharedWith(index->exchangeSymbols);
    if (sameCandidates) {
        index->candidates = previous->candidates;
        index->candidateById = previous->candidateById;
    } else {
        QSet<qint64> seen;
        auto take = [&](const SymbolSetting& setting) {
            if (setting.symbolId > 0) {
                if (seen.contains(setting.symbolId))
                    return;
                seen.insert(setting.symbolId);
                index->candidateById.insert(setting.symbolId, int(index->candidates.size()));
            }
            index->candidates.append(
                SpreadSettingCandidate{setting, market_keys::norm(setting.symbol), market_keys::norm(setting.title)});
        };
        for (const SymbolSetting& setting : index->exchangeSymbols)
            take(setting);
        for (const QList<SymbolSetting>& list : m_exchangeSymbolCache)
            for (const SymbolSetting& setting : list)
                take(setting);
        for (const SymbolSetting& setting : m_settings)
            take(setting);
    }
    if (previous && previous->tradeExchanges.isSharedWith(index->tradeExchanges)) {
        index->exchangeTitles = previous->exchangeTitles;
    } else {
        for (const TradeSetting& exchange : index->tradeExchanges) {
            const QString key = market_keys::exchangeKey(exchange.exchangeName);
            if (!index->exchangeTitles.contains(key))
                index->exchangeTitles.insert(key, exchange.exchangeName);
        }
    }
    m_index = index;
    // The index replaced, of every row of the lists it served, goes on a worker.
    if (previous && previous.use_count() == 1)
        letGoOffThreadShared(std::const_pointer_cast<SpreadIndex>(std::move(previous)));
    return index;
}

MarketWatchSpreadLookup::FlushContext::FlushContext(const MarketWatchData& state, const MarketWatchSpreadLookup& lookup)
    : d(new Impl{state, lookup.indexFor(state)}) {}

MarketWatchSpreadLookup::FlushContext::~FlushContext() = default;

QString resolveExchangeTitle(const MarketWatchData& state, const QString& name) {
    const QString key = market_keys::exchangeKey(name);
    if (key.isEmpty())
        return {};
    for (const TradeSetting& exchange : state.tradeExchanges) {
        if (market_keys::exchangeKey(exchange.exchangeName) == key)
            return exchange.exchangeName;
    }
    return name.trimmed();
}

MarketWatchSpreadLookup::MarketWatchSpreadLookup(SymbolSettingsDatasource* settings, Clock nowMs)
    : m_source(settings), m_nowMs(std::move(nowMs)) {}

MarketWatchSpreadLookup::~MarketWatchSpreadLookup() {
    *m_alive = false;
}

void MarketWatchSpreadLookup::clear() {
    ++m_epoch;
    ++m_revision;
    m_settings.clear();
    m_inFlight.clear();
    m_withoutSetting.clear();
    m_retryAtMs.clear();
    m_catalogueSymbolIds.clear();
    m_exchangeSymbolCache.clear();
    letGoOfPrepared();
}

namespace {

int spreadRowForTick(const MarketWatchSpreadLookup::FlushContext::Impl& context, const SpreadRowListIndex& index,
                     const MarketWatchSpreadLookup::TickOrigin& tick, const QString& symbol) {
    if (const int numbered = index.rowOfTick(tick.symbolId); numbered >= 0)
        return numbered; // the one row of its symbol
    const QList<int> matches = spreadMatchingRows(index, market_keys::norm(symbol));
    if (matches.size() <= 1)
        return matches.isEmpty() ? -1 : matches.first(); // one row: every exchange picks it
    const QString selected = context.state.selectedExchange.value_or(QString());
    QString effective = context.exchangeTitle(tick.exchange);
    if (effective.isEmpty())
        effective = context.exchangeTitle(tick.segment);
    if (effective.isEmpty())
        effective = selected.trimmed();
    QStringList candidates;
    for (const QString& candidate : {effective, tick.exchange, tick.segment, selected}) {
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    }
    for (const QString& candidate : std::as_const(candidates)) {
        const int found = spreadIndexBySymbolAndExchange(index, matches, candidate);
        if (found >= 0)
            return found;
    }
    return matches.first();
}

} // namespace

int MarketWatchSpreadLookup::indexOfItemForTick(const MarketWatchData& state, const QList<MarketItem>& rows,
                                                const WsTickModel& tick) {
    MarketWatchSpreadLookup empty(nullptr, [] { return qint64(0); });
    const FlushContext context(state, empty);
    return spreadRowForTick(*context.d, spreadIndexRows(rows), TickOrigin::of(tick), tick.symbol);
}

SpreadParams MarketWatchSpreadLookup::paramsForTick(const MarketWatchData& state, const WsTickModel& tick) {
    const FlushContext context(state, *this);
    return paramsForTick(context, tick);
}

const MarketItem* MarketWatchSpreadLookup::rowForTick(const FlushContext& context, const TickOrigin& tick,
                                                      const QString& symbol) const {
    for (const SpreadRowListIndex& index : context.d->index->lists) {
        const int at = spreadRowForTick(*context.d, index, tick, symbol);
        if (at >= 0)
            return &(*index.rows)[at];
    }
    return nullptr;
}

SpreadParams MarketWatchSpreadLookup::paramsForTick(const FlushContext& context, const WsTickModel& tick) {
    const MarketWatchData& state = context.d->state;
    const SpreadIndex& spreadIndex = *context.d->index;
    const QString selected = state.selectedExchange.value_or(QString());
    if (selected != spreadIndex.memoSelectedExchange) {
        spreadIndex.rowOfTick.clear();
        spreadIndex.memoSelectedExchange = selected;
    }
    auto memo = spreadIndex.rowOfTick.find(tick.symbol);
    if (memo == spreadIndex.rowOfTick.end() || memo->exchange != tick.data.exchange ||
        memo->segment != tick.data.segment) {
        memo = spreadIndex.rowOfTick.insert(tick.symbol, {tick.data.exchange, tick.data.segment,
                                                          rowForTick(context, TickOrigin::of(tick), tick.symbol)});
    }
    const MarketItem* row = memo->row;
    std::optional<SpreadParams> setting;
    if (const std::optional<SymbolSetting> found = findSetting(context, row, tick.symbol))
        setting = SpreadParams{found->spreadIsActive, found->spreadPct, found->useFloorCeiling};
    const SpreadParams rowSpread =
        row ? SpreadParams{row->spreadIsActive, row->spreadPct, row->useFloorCeiling} : SpreadParams{};
    return paramsFor(context, tick.symbol, row ? &rowSpread : nullptr, setting, nullptr);
}

SpreadParams MarketWatchSpreadLookup::paramsForTick(const FlushContext& context, const TickOrigin& tick,
                                                    const QString& symbol, TickMemo& memo,
                                                    const MarketQuoteTick& stored) {
    const SpreadIndex& spreadIndex = *context.d->index;
    const QString& selected = context.d->state.selectedExchange ? *context.d->state.selectedExchange : QString();
    if (memo.index != spreadIndex.serial || memo.selected != selected || memo.exchange != tick.exchange ||
        memo.segment != tick.segment) {
        memo.index = spreadIndex.serial;
        memo.selected = selected;
        memo.exchange = tick.exchange;
        memo.segment = tick.segment;
        memo.row = rowForTick(context, tick, symbol);
        memo.rowActive = memo.row && memo.row->spreadIsActive;
        memo.rowPercent = memo.row ? memo.row->spreadPct : 0;
        memo.rowRounding = memo.row && memo.row->useFloorCeiling;
        memo.rowHasSymbolId = memo.row && memo.row->symbolId.value_or(0) > 0;
        memo.hasSetting = false;
    }
    // A setting found stays the symbol's while the indexes stand: whatever changes the settings
    // (a fetch's answer, a clear) moves the revision on and so makes new indexes. A symbol
    // without one is asked again, as it may be fetched meanwhile; one that has neither a symbol
    // id nor a candidate setting to match can find none.
    const bool mayFind = !spreadIndex.candidates.isEmpty() || memo.rowHasSymbolId;
    if (!memo.hasSetting && mayFind) {
        if (const std::optional<SymbolSetting> found = findSetting(context, memo.row, symbol)) {
            memo.hasSetting = true;
            memo.settingActive = found->spreadIsActive;
            memo.settingPercent = found->spreadPct;
            memo.settingRounding = found->useFloorCeiling;
        }
    }
    const SpreadParams rowSpread{memo.rowActive, memo.rowPercent, memo.rowRounding};
    const std::optional<SpreadParams> setting =
        memo.hasSetting
            ? std::optional<SpreadParams>(SpreadParams{memo.settingActive, memo.settingPercent, memo.settingRounding})
            : std::nullopt;
    return paramsFor(context, symbol, memo.row ? &rowSpread : nullptr, setting, &stored);
}

SpreadParams MarketWatchSpreadLookup::paramsForSymbol(const MarketWatchData& state, const QString& symbol,
                                                      std::optional<qint64> symbolId) {
    if (market_keys::norm(symbol).isEmpty())
        return {};
    const FlushContext context(state, *this);
    const QString noText;
    const MarketItem* row = rowForTick(context, TickOrigin{WsSymbolId{}, noText, noText}, symbol);
    const SpreadParams rowSpread =
        row ? SpreadParams{row->spreadIsActive, row->spreadPct, row->useFloorCeiling} : SpreadParams{};
    // Without a row the symbol id given stands in for it, so that the setting is found by its id
    // (and fetched once by it) as a row's would be.
    std::optional<MarketItem> byId;
    if (!row && symbolId && *symbolId > 0) {
        byId.emplace();
        byId->symbol = symbol.trimmed();
        byId->symbolId = symbolId;
    }
    std::optional<SpreadParams> setting;
    if (const std::optional<SymbolSetting> found = findSetting(context, row ? row : byId ? &*byId : nullptr, symbol))
        setting = SpreadParams{found->spreadIsActive, found->spreadPct, found->useFloorCeiling};
    return paramsFor(context, symbol, row ? &rowSpread : nullptr, setting, nullptr);
}

void MarketWatchSpreadLookup::prefetchForTick(const FlushContext& context, WsSymbolId symbolId, const TickMemo& memo,
                                              int stage) const {
    const SpreadIndex& spreadIndex = *context.d->index;
    const std::size_t id = symbolId.value;
    if (memo.index == spreadIndex.serial || spreadIndex.lists.isEmpty() || id == 0)
        return;
    const SpreadRowListIndex& first = spreadIndex.lists.first();
    if (qsizetype(id) >= first.rowOfNumber.size())
        return;
    if (stage == 0) {
        __builtin_prefetch(first.rowOfNumber.constData() + id);
        return;
    }
    const int row = first.rowOfNumber[qsizetype(id)];
    if (row >= 0 && first.rows && row < first.rows->size())
        __builtin_prefetch(&(*first.rows)[row].spreadPct);
}

SpreadParams MarketWatchSpreadLookup::paramsFor(const FlushContext& context, const QString& tickSymbol,
                                                const SpreadParams* rowSpread,
                                                const std::optional<SpreadParams>& setting,
                                                const MarketQuoteTick* stored) const {
    if (setting)
        return *setting;
    if (rowSpread && spreadGiven(rowSpread->active, rowSpread->percent))
        return *rowSpread;
    if (!stored) {
        const LiveQuoteMap& quotes = context.d->state.liveQuotesBySymbol;
        const auto quote = quotes.constFind(market_keys::liveQuoteKey(tickSymbol));
        if (quote != quotes.cend())
            stored = &*quote;
    }
    if (stored && spreadGiven(stored->spreadIsActive, stored->spreadPct))
        return SpreadParams{stored->spreadIsActive, stored->spreadPct, stored->useFloorCeiling};
    if (rowSpread)
        return *rowSpread;
    return {};
}

std::optional<SymbolSetting> MarketWatchSpreadLookup::findSetting(const FlushContext& context, const MarketItem* row,
                                                                  const QString& tickSymbol) {
    const qint64 id = row && row->symbolId ? *row->symbolId : 0;
    if (id > 0) {
        const auto cached = m_settings.constFind(id);
        if (cached != m_settings.cend())
            return *cached;
    }
    const QList<SpreadSettingCandidate>& candidates = context.d->index->candidates;
    if (!candidates.isEmpty()) {
        if (id > 0) {
            const auto byId = context.d->index->candidateById.constFind(id);
            if (byId != context.d->index->candidateById.cend()) {
                const SymbolSetting& setting = candidates[*byId].setting;
                m_settings.insert(id, setting);
                return setting;
            }
        }
        QStringList keys;
        for (const QString& text : {row ? row->symbol : QString(), row ? row->title : QString(), tickSymbol}) {
            const QString key = market_keys::norm(text);
            if (!key.isEmpty())
                keys.append(key);
        }
        if (keys.isEmpty())
            return std::nullopt;
        // The loose match covers the exact one: equal, equal but for ".s", or one a prefix of the other.
        auto loose = [](const QString& a, const QString& b) {
            if (a.isEmpty() || b.isEmpty())
                return false;
            if (a.startsWith(b) || b.startsWith(a))
                return true;
            const QLatin1String suffix(".s");
            return (a.endsWith(suffix) && QStringView(a).chopped(2) == b) ||
                   (b.endsWith(suffix) && QStringView(b).chopped(2) == a);
        };
        for (const SpreadSettingCandidate& candidate : candidates) {
            bool matches = false;
            for (const QString& key : std::as_const(keys)) {
                if (loose(candidate.symbol, key) || loose(candidate.title, key)) {
                    matches = true;
                    break;
                }
            }
            if (matches) {
                if (candidate.setting.symbolId > 0)
                    m_settings.insert(candidate.setting.symbolId, candidate.setting);
                return candidate.setting;
            }
        }
        if (id > 0 && m_catalogueSymbolIds.contains(id))
            return std::nullopt;
    }
    if (row)
        scheduleFetch(context.d->state, *row, tickSymbol);
    return std::nullopt;
}

void MarketWatchSpreadLookup::scheduleFetch(const MarketWatchData& state, const MarketItem& row,
                                            const QString& tickSymbol) {
    const qint64 id = row.symbolId.value_or(0);
    if (id <= 0 || !m_source)
        return;
    if (m_settings.contains(id) || m_withoutSetting.contains(id) || m_inFlight.contains(id))
        return;
    const auto retry = m_retryAtMs.constFind(id);
    if (retry != m_retryAtMs.cend() && *retry > m_nowMs())
        return;
    m_inFlight.insert(id);
    std::optional<qint64> exchangeId;
    QStringList candidates;
    for (const QString& text : {row.exchange.trimmed(), state.selectedExchange.value_or(QString()).trimmed()}) {
        if (!text.isEmpty())
            candidates.append(text);
    }
    for (const TradeSetting& exchange : state.tradeExchanges) {
        const QString name = market_keys::norm(exchange.exchangeName);
        bool hit = false;
        for (const QString& candidate : candidates)
            hit = hit || market_keys::norm(candidate) == name;
        if (hit) {
            exchangeId = exchange.exchangeId;
            break;
        }
    }
    QString symbol = row.symbol.trimmed();
    if (symbol.isEmpty())
        symbol = tickSymbol.trimmed();
    if (symbol.isEmpty())
        symbol = QStringLiteral("id:") + QString::number(id);
    runFetch(m_alive, this, m_source, row.exchange, exchangeId, symbol, id);
}

QCoro::Task<> MarketWatchSpreadLookup::runFetch(std::shared_ptr<bool> alive, MarketWatchSpreadLookup* self,
                                                SymbolSettingsDatasource* settings, QString exchange,
                                                std::optional<qint64> exchangeId, QString symbol, qint64 id) {
    const quint64 epoch = self->m_epoch;
    auto pending = settings->findSymbolSetting(exchange, exchangeId, symbol, id);
    Result<std::optional<SymbolSetting>> answer = co_await pending;
    if (!*alive || self->m_epoch != epoch)
        co_return;
    self->m_inFlight.remove(id);
    if (answer.isFailure()) {
        self->m_retryAtMs.insert(id, self->m_nowMs() + kSpreadRetryMs);
        co_return;
    }
    self->m_retryAtMs.remove(id);
    if (!answer.value()) {
        self->m_withoutSetting.insert(id);
        co_return;
    }
    self->m_withoutSetting.remove(id);
    self->m_settings.insert(id, *answer.value());
    ++self->m_revision; // a new candidate setting
}

} // namespace brakenvale
