#include "features/market_watch/presentation/desktop/quote_table/market_data_table_impl.h"

#include <QFocusEvent>
#include <QProxyStyle>
#include <QStyleFactory>

#include <numeric>

namespace brakenvale {

namespace {

// The view's style, but for the panel the view draws under each cell before its delegate: the
// style draws one only under a selected cell or an alternate row, which the quote table never
// has (its delegate paints every cell's background), and working that out in the style costs
// the palette's outline colours on each cell of each repaint.
class QuoteViewStyle final : public QProxyStyle {
public:
    explicit QuoteViewStyle(const QString& base) : QProxyStyle(QStyleFactory::create(base)) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelItemViewRow) {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            if (item && !(item->state & State_Selected) && !(item->features & QStyleOptionViewItem::Alternate))
                return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

bool sameQuoteList(const QList<MarketItem>& a, const QList<MarketItem>& b) {
    return a.isSharedWith(b) || a == b;
}

// What changes the grid's rows or their order: the rows, the spacers, the sort, the titles.
bool quoteRowsChanged(const MarketWatchData& a, const MarketWatchData& b) {
    return !sameQuoteList(a.filteredItems, b.filteredItems) || a.sortColumnId != b.sortColumnId ||
           a.sortAscending != b.sortAscending || a.expandedRowCounts != b.expandedRowCounts ||
           !a.exchangeSymbols.isSharedWith(b.exchangeSymbols);
}

// Whether of what changes the grid's rows only the sort changed.
bool onlyTheSortChanged(const MarketWatchData& a, const MarketWatchData& b) {
    return a.filteredItems.isSharedWith(b.filteredItems) && a.expandedRowCounts == b.expandedRowCounts &&
           a.exchangeSymbols.isSharedWith(b.exchangeSymbols);
}

// What changes only how the rows look: the selection, the row being deleted, the grid lines.
bool quoteLookChanged(const MarketWatchData& a, const MarketWatchData& b) {
    return a.selectedItemId != b.selectedItemId || a.selectedSpacerSlotIndex != b.selectedSpacerSlotIndex ||
           a.deletingItemId != b.deletingItemId || a.showGrid != b.showGrid;
}

} // namespace

// ----- building -------------------------------------------------------------------------------

std::optional<double> MarketDataTable::Impl::netQtyFor(const MarketItem& item) const {
    const auto norm = [](const QString& s) { return market_keys::liveQuoteKey(s); };
    QSet<QString> names{norm(item.symbol)};
    if (!item.title.trimmed().isEmpty())
        names.insert(norm(item.title));
    const QString exchange = item.exchange.trimmed().toUpper();
    for (const auto& p : positions) {
        if (p.netQty == 0 || p.exchange.trimmed().toUpper() != exchange)
            continue;
        bool match = p.symbolId && item.symbolId && *p.symbolId == *item.symbolId;
        for (const QString& n : {p.symbol, p.symbolTitle, p.displaySymbol}) {
            const QString k = norm(n);
            match = match || (!k.isEmpty() && names.contains(k));
        }
        if (match)
            return p.netQty;
    }
    return std::nullopt;
}

QuoteRow MarketDataTable::Impl::instrumentRow(const MarketItem& item) const {
    QuoteRow r = quoteInstrumentRow(item, state.liveQuotesBySymbol);
    r.displaySymbol = order.displaySymbol(item);
    if (!positions.isEmpty()) {
        r.netQty = netQtyFor(item);
        if (r.netQty)
            r.side = *r.netQty > 0 ? QuotePositionSide::buy : QuotePositionSide::sell;
    }
    return r;
}

// Carries the running flashes of the row that `row` replaces and starts those of the change.
void MarketDataTable::Impl::prepareRow(QuoteRow& row, const QuoteRow* before) {
    const qint64 t = now();
    if (before && row.kind == QuoteRowKind::instrument && before->kind == QuoteRowKind::instrument) {
        row.liveSlot = before->liveSlot;
        row.cellFlashes = before->cellFlashes;
        row.hlFlash = before->hlFlash;
        row.hlUntil = before->hlUntil;
        row.firstSeenMs = before->firstSeenMs;
        const bool selected = state.selectedItemId == row.owner && selectedSubIndex == 0;
        flashes.compare(QuoteFlashValues::of(before->live), row, t, flashColumns, connected(), selected);
    } else if (row.firstSeenMs < 0) {
        row.firstSeenMs = t;
    }
    QuoteRowFlashes::dropEnded(row, t);
}

bool MarketDataTable::Impl::rearrangeRows() {
    if (building() || drag.active() || laterLeft > 0 || !state.expandedRowCounts.isEmpty() ||
        gridRows != shown.size() || !builtFrom.isSharedWith(state.filteredItems) ||
        !builtSymbols.isSharedWith(state.exchangeSymbols))
        return false;
    const QList<MarketItem>& sorted = order.sortedItems(state);
    if (sorted.size() != shown.size())
        return false;
    std::vector<int> slots;
    slots.reserve(std::size_t(sorted.size()));
    const std::vector<int>& places = order.sortedPlaces();
    const std::size_t n = std::size_t(sorted.size());
    if (places.size() == n && shownPlaces.size() == n && shownSlots.size() == n) {
        // Each row's slot by its place in the state's rows, from the order shown: no look-up by key.
        std::vector<int> slotOfPlace(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (shownPlaces[i] < 0 || std::size_t(shownPlaces[i]) >= n)
                return false;
            slotOfPlace[std::size_t(shownPlaces[i])] = shownSlots[i];
        }
        for (const int place : places) {
            const int slot = place >= 0 && std::size_t(place) < n ? slotOfPlace[std::size_t(place)] : -1;
            if (slot < 0)
                return false;
            slots.push_back(slot);
        }
    } else {
        for (const MarketItem& item : sorted) {
            const int slot = rows->slotOfKey(QuoteRow::instrumentKey(item.id));
            if (slot < 0)
                return false;
            slots.push_back(slot);
        }
    }
    // The stripes follow the places on screen; no row is visited.
    showRows(sorted);
    shownPlaces = places;
    rows->arrangeSlots(slots);
    // No spacer rows and no gap: the order shown is the instrument rows' alone.
    baseDisplay = slots;
    baseOthers.clear();
    instrumentAt.resize(slots.size());
    std::iota(instrumentAt.begin(), instrumentAt.end(), 0);
    shownSlots = std::move(slots);
    applyRowHeights();
    table->view().viewport()->update();
    return true;
}

bool MarketDataTable::Impl::keepsShownOrderMeanwhile() {
    const QList<MarketItem>& sorted = order.sortedItems(state);
    return order.sorting() && sorted.isSharedWith(shown);
}

void MarketDataTable::Impl::rebuildRows(const LiveQuoteMap* before) {
    startBuild(before, false);
    buildShare(std::numeric_limits<qsizetype>::max(), 0);
    finishBuild();
}

void MarketDataTable::Impl::requestRebuild(const LiveQuoteMap* before) {
    if (state.filteredItems.size() <= rowsPerShare()) {
        rebuildRows(before);
        return;
    }
    startBuild(before, true);
    shareOnNextTurn(); // the first share on the next turn: this one took the state in
}

void MarketDataTable::Impl::shareOnNextTurn() {
    onNextTurn(&Impl::pending, &Impl::continueBuild);
}

void MarketDataTable::Impl::startBuild(const LiveQuoteMap* before, bool fitInShares) {
    pending.reset(); // a build under way measures no longer
    if (!fitInShares)
        refitColumns(); // at once for a short list; a long one rebuilt at once (a drag) in shares
    PendingBuild& p = pending.emplace();
    p.generation = ++buildGeneration;
    p.staged = rows->stage();
    p.items = state.filteredItems;
    p.symbols = state.exchangeSymbols;
    p.before = before ? *before : state.liveQuotesBySymbol;
    p.slotOfPlace.assign(std::size_t(p.items.size()), -1);
    if (!state.expandedRowCounts.isEmpty())
        p.spacersFrom.assign(std::size_t(p.items.size()) + 1, 0);
    p.firstSlotByQuoteKey.reserve(p.items.size());
    flashes.reserveRows(p.items.size());
    if (fitInShares && !fitHolds(p.items)) {
        p.fit = fitStart();
        pendingFit.reset(); // the build measures the rows in force
    }
    const auto stageSpacer = [&](const QString& owner, int n, QuoteRowKind kind) {
        QuoteRow r;
        r.kind = kind;
        r.owner = owner;
        r.slot = n;
        r.key = QuoteRow::spacerKey(owner, n);
        const int slot = p.staged.slotFor(r.key);
        p.staged.put(slot, std::move(r));
        return slot;
    };
    for (int n = 1; n <= spacers(kQuoteTopOwner); ++n)
        p.topSpacers.push_back(stageSpacer(kQuoteTopOwner, n, QuoteRowKind::topSpacer));
    if (drag.insertGapIndex(int(p.items.size()))) {
        QuoteRow r;
        r.kind = QuoteRowKind::gap;
        r.key = kQuoteGapKey;
        p.gapSlot = p.staged.slotFor(r.key);
        p.staged.put(p.gapSlot, std::move(r));
    }
}

void MarketDataTable::Impl::continueBuild() {
    if (!pending)
        return;
    // The rows, then their display order, then the taking in, each on a turn of its own, so that
    // no slice holds the last share and the work of the whole set together.
    PendingBuild& p = *pending;
    if (p.next < p.items.size())
        buildShare(rowsPerShare(), kShareBudgetNs);
    else if (!p.layout)
        p.layout = layOut(p);
    else
        return finishBuild();
    shareOnNextTurn();
}

bool MarketDataTable::Impl::buildShare(qsizetype count, qint64 budgetNs) {
    PendingBuild& p = *pending;
    QElapsedTimer clock;
    clock.start();
    const qsizetype to = std::min(p.items.size(), count > p.items.size() - p.next ? p.items.size() : p.next + count);
    const qsizetype from = p.next;
    // A lagging row is compared as it would have been had it followed every quote: with the
    // quotes it lagged. When those are the state's own and its loaded prices did not change, that
    // is the new row's values, with no look-up of its quote.
    const bool sameQuotes = p.before == state.liveQuotesBySymbol;
    const QMap<QString, int>& expanded = state.expandedRowCounts;
    const auto stagedKeyOf = [&p](int at) -> const QString& {
        static const QString none;
        const QuoteRow* r = p.staged.staged(at);
        return r ? r->quoteKey : none;
    };
    qsizetype i = from;
    qsizetype fitted = from;
    while (i < to) {
        const MarketItem& item = p.items.at(i);
        QuoteRow r = instrumentRow(item);
        bool held = false;
        const int slot = p.staged.slotFor(r.key, &held);
        const QuoteRow* was = held ? &rows->row(slot) : nullptr;
        if (was && was->kind == QuoteRowKind::instrument && was->liveSlot >= 0 && lagging(was->liveSlot)) {
            if (sameQuotes && QuoteLiveValues::of(was->item) == QuoteLiveValues::of(r.item)) {
                QuoteRow& lagged = rows->edit(was->liveSlot);
                lagged.live = r.live;
                lagged.quoted = r.quoted;
            } else {
                takeQuote(was->liveSlot, p.before);
            }
        }
        prepareRow(r, was);
        r.liveSlot = slot;
        const QString quoteKey = r.quoteKey;
        p.staged.put(slot, std::move(r));
        p.slotOfPlace[std::size_t(i)] = slot;
        bool added = false;
        const int first = p.firstSlotByQuoteKey.findOrAdd(quoteKey, slot, stagedKeyOf, &added);
        if (!added) {
            std::vector<int>& all = p.slotsByManyRowQuoteKey[quoteKey];
            if (all.empty())
                all.push_back(first);
            all.push_back(slot);
        }
        // The spacer counts walked beside the rows: one look-up per expanded row, none per row.
        const int spacerCount = expanded.isEmpty() ? 0 : expanded.value(item.id, 0);
        for (int n = 1; n <= spacerCount; ++n) {
            QuoteRow spacer;
            spacer.kind = QuoteRowKind::spacer;
            spacer.owner = item.id;
            spacer.slot = n;
            spacer.key = QuoteRow::spacerKey(item.id, n);
            const int at = p.staged.slotFor(spacer.key);
            p.staged.put(at, std::move(spacer));
            p.spacerSlots.push_back(at);
        }
        if (!p.spacersFrom.empty())
            p.spacersFrom[std::size_t(i) + 1] = int(p.spacerSlots.size());
        ++i;
        // Every 32 rows the widths take in the rows built, and the share ends once its time is up.
        if ((i - from) % 32 == 0 || i == to) {
            if (p.fit)
                fitRows(*p.fit, p.items, fitted, i);
            fitted = i;
            if (budgetNs > 0 && clock.nsecsElapsed() > budgetNs)
                break;
        }
    }
    p.next = i;
    return p.next >= p.items.size();
}

MarketDataTable::Impl::BuiltLayout MarketDataTable::Impl::layOut(const PendingBuild& p) {
    BuiltLayout out;
    // The rows in the order in force now: a sort that came back during the build holds.
    out.sorted = order.sortedItems(state);
    out.places = order.sortedPlaces();
    const std::size_t n = p.slotOfPlace.size();
    if (out.places.size() != n || std::size_t(out.sorted.size()) != n) {
        QHash<QString, int> placeOf;
        placeOf.reserve(p.items.size());
        for (int i = p.items.size() - 1; i >= 0; --i)
            placeOf.insert(p.items.at(i).id, i); // the first row of an id
        out.places.clear();
        for (const MarketItem& item : std::as_const(out.sorted))
            out.places.push_back(placeOf.value(item.id, -1));
    }
    std::vector<int>& display = out.display;
    display.reserve(n + p.topSpacers.size() + 1);
    const auto other = [&](int slot) {
        out.others.push_back(int(display.size()));
        display.push_back(slot);
    };
    for (const int slot : p.topSpacers)
        other(slot);
    out.instrumentSlots.reserve(n);
    out.instrumentAt.reserve(n);
    for (std::size_t i = 0; i < out.places.size(); ++i) {
        const int place = out.places[i];
        if (place < 0 || std::size_t(place) >= n)
            continue;
        const int slot = p.slotOfPlace[std::size_t(place)];
        out.instrumentSlots.push_back(slot);
        out.instrumentAt.push_back(int(display.size()));
        display.push_back(slot);
        if (!p.spacersFrom.empty())
            for (int s = p.spacersFrom[std::size_t(place)]; s < p.spacersFrom[std::size_t(place) + 1]; ++s)
                other(p.spacerSlots[std::size_t(s)]);
    }
    return out;
}

bool MarketDataTable::Impl::layoutHolds(const BuiltLayout& layout) {
    const QList<MarketItem>& sorted = order.sortedItems(state);
    return sorted.isSharedWith(layout.sorted) &&
           (order.sortedPlaces().empty() || order.sortedPlaces() == layout.places);
}

void MarketDataTable::Impl::placeGap() {
    if (!building()) // else the finished set is arranged with the gap of that moment
        arrangeShown(false);
}

void MarketDataTable::Impl::arrangeShown(bool rowsTakenIn) {
    const std::optional<int> gap = drag.insertGapIndex(int(instrumentAt.size()));
    int gapSlot = rows->slotOfKey(kQuoteGapKey);
    if (gap && gapSlot < 0) {
        QuoteRow r;
        r.kind = QuoteRowKind::gap;
        r.key = kQuoteGapKey;
        rows->upsert(std::move(r));
        gapSlot = rows->slotOfKey(kQuoteGapKey);
    } else if (!gap && gapSlot >= 0) {
        rows->remove(kQuoteGapKey);
        gapSlot = -1;
    }
    otherRowsAt = baseOthers;
    if (!gap) {
        // Rows in their order stay so as a gap row goes (it was inserted into it): only rows taken in
        // are arranged.
        if (rowsTakenIn)
            rows->arrangeSlots(baseDisplay);
    } else {
        // The gap stands before the row of its place (after the spacer rows of the row above), or last.
        const int at =
            std::size_t(*gap) < instrumentAt.size() ? instrumentAt[std::size_t(*gap)] : int(baseDisplay.size());
        std::vector<int> display;
        display.reserve(baseDisplay.size() + 1);
        display.insert(display.end(), baseDisplay.begin(), baseDisplay.begin() + at);
        display.push_back(gapSlot);
        display.insert(display.end(), baseDisplay.begin() + at, baseDisplay.end());
        rows->arrangeSlots(display);
        const auto after = std::lower_bound(otherRowsAt.begin(), otherRowsAt.end(), at);
        for (auto it = after; it != otherRowsAt.end(); ++it)
            ++*it;
        otherRowsAt.insert(after, at);
        letGoOffThreadIfLong(display, display.size());
    }
    gridRows = int(baseDisplay.size()) + (gap ? 1 : 0);
    applyRowHeights();
    table->view().viewport()->update();
}

void MarketDataTable::Impl::showRows(const QList<MarketItem>& rows) {
    // The lists replaced may hold the last copies of a long list's rows; the drag's ids of the
    // rows shown before go with them (a drag under way reads the new ones at its next move).
    letGoOffThreadIfLong(shownRows, std::size_t(shownRows.size()));
    shownRows = rows;
    if (!drag.active())
        letGoOffThreadIfLong(dragOrderNow, std::size_t(dragOrderNow.ids.size()));
}

void MarketDataTable::Impl::finishBuild() {
    PendingBuild p = std::move(*pending);
    pending.reset();
    quotesLater.stop(); // every row is built from the state's quotes
    laterLeft = 0;
    // The order laid out on the turn before, unless a sort came back or the gap moved since.
    BuiltLayout layout = p.layout && layoutHolds(*p.layout) ? std::move(*p.layout) : layOut(p);
    p.layout.reset();
    // A row on screen that ticked after its share was built keeps the flashes it started since.
    for (const WatchedRow& w : watchedList) {
        QuoteRow* next = p.staged.stagedRow(w.slot);
        if (!next || next->kind != QuoteRowKind::instrument || !rows->hasRow(w.slot))
            continue;
        const QuoteRow& was = rows->row(w.slot);
        if (was.key != next->key)
            continue;
        for (const QuoteRow::CellFlash& f : was.cellFlashes)
            if (next->flashOf(f.column) == 0)
                next->cellFlashes.push_back(f);
        if (next->hlFlash == 0 && was.hlFlash != 0) {
            next->hlFlash = was.hlFlash;
            next->hlUntil = was.hlUntil;
        }
    }
    // Every row is new to the watch: a row whose cells the model compares as the set is taken in
    // takes the state's quotes then, the other built ones below.
    behindRows.clear();
    watchedRows.clear();
    watchedList.clear();
    firstWatchedSlotByQuoteKey.clear();
    slotsByQuotePlace.clear();
    if (!rows->takeStaged(std::move(p.staged))) {
        requestRebuild(); // keys came or went beside the build: made again
        return;
    }
    letGoOffThreadIfLong(baseDisplay, baseDisplay.size());
    letGoOffThreadIfLong(instrumentAt, instrumentAt.size());
    baseDisplay = std::move(layout.display);
    baseOthers = std::move(layout.others);
    instrumentAt = std::move(layout.instrumentAt);
    arrangeShown(true);
    showRows(layout.sorted);
    shownPlaces = std::move(layout.places);
    shownSlots = std::move(layout.instrumentSlots);
    firstSlotByQuoteKey = std::move(p.firstSlotByQuoteKey);
    slotsByManyRowQuoteKey = std::move(p.slotsByManyRowQuoteKey);
    for (const int slot : shownSlots)
        if (builtRows.test(slot))
            watchRow(slot, state.liveQuotesBySymbol);
    letGoOffThreadIfLong(builtFrom, std::size_t(builtFrom.size()));
    builtFrom = p.items;
    builtSymbols = p.symbols;
    if (p.fit) {
        const auto was = fitWidths;
        if (p.fit->key == fitKey())
            fitEnd(*p.fit, p.items);
        else
            refitColumns(); // the font, columns or titles changed during the build
        if (was != fitWidths)
            table->setColumns(tableColumns());
    }
    // What the build kept beside its rows (for 100,000 rows some milliseconds to free) goes on a worker.
    letGoOffThreadIfLong(p.slotOfPlace, p.slotOfPlace.size());
    if (p.fit)
        letGoOffThreadIfLong(p.fit->seen, std::size_t(p.items.size()));
}

// The display rows on screen (`first` to `last`); false while the table is hidden, when no row
// is seen.
bool MarketDataTable::Impl::rowsOnScreen(int& first, int& last) const {
    const QTableView& view = table->view();
    first = view.rowAt(0);
    last = view.rowAt(std::max(0, view.viewport()->height() - 1));
    if (!view.isVisible() || first < 0)
        return false;
    if (last < 0)
        last = table->model().rowCount() - 1;
    return true;
}

std::vector<int> MarketDataTable::Impl::slotsOnScreen() const {
    std::vector<int> out;
    int first = 0, last = -1;
    if (!rowsOnScreen(first, last))
        return out;
    out.reserve(std::size_t(last - first + 1));
    for (int r = first; r <= last; ++r)
        out.push_back(table->model().sourceRow(r));
    std::sort(out.begin(), out.end()); // searched by halves for each changed row
    return out;
}

std::optional<QColor> MarketDataTable::Impl::background(const QuoteRow& row, int displayRow) const {
    const ThemePalette palette = themePalette();
    const bool dragging = drag.active();
    switch (row.kind) {
    case QuoteRowKind::gap:
        return QuoteTableColors::plain(palette);
    case QuoteRowKind::topSpacer:
        if (state.selectedItemId == kQuoteTopOwner && selectedSubIndex == row.slot)
            return QuoteTableColors::selected();
        return QuoteTableColors::plain(palette);
    case QuoteRowKind::spacer: {
        const bool selected = state.selectedItemId == row.owner && selectedSubIndex == row.slot;
        if (selected && state.deletingItemId == row.owner)
            return QuoteTableColors::banned(palette);
        if (selected && !dragging)
            return QuoteTableColors::selected();
        return QuoteTableColors::plain(palette);
    }
    case QuoteRowKind::instrument:
        break;
    }
    if (state.deletingItemId == row.owner || row.item.isExchangeBanned())
        return QuoteTableColors::banned(palette);
    if (state.selectedItemId == row.owner && selectedSubIndex == 0 && !dragging)
        return QuoteTableColors::selected();
    if (row.hlFlash != 0 && !dragging)
        return row.hlFlash > 0 ? QuoteTableColors::newHigh() : QuoteTableColors::newLow();
    // The stripes alternate by the row's place among the instrument rows on screen.
    const auto above = std::lower_bound(otherRowsAt.begin(), otherRowsAt.end(), displayRow) - otherRowsAt.begin();
    if ((displayRow - int(above)) % 2 == 1)
        return QuoteTableColors::stripe(palette);
    return QuoteTableColors::plain(palette);
}

void MarketDataTable::Impl::onArrangement() {
    applyColumns(false);
}

void MarketDataTable::Impl::onState() {
    const MarketWatchData* next = loadedStateForReaders(bloc.state());
    if (!next)
        return; // keep what is shown
    const MarketWatchData old = state;
    const bool first = !hasState;
    state = *next;
    hasState = true;
    if (first) {
        order.setSort(state.sortColumnId, state.sortAscending);
        order.rebuildSymbolTitles(state.exchangeSymbols);
        selectedSubIndex = state.selectedSpacerSlotIndex;
        look->showGrid = state.showGrid;
        if (state.filteredItems.size() <= rowsPerShare())
            computeFitWidths();
        table->setColumns(tableColumns());
        requestRebuild();
        return;
    }
    const bool rowsChanged =
        !old.filteredItems.isSharedWith(state.filteredItems) || !old.items.isSharedWith(state.items);
    if (rowsChanged)
        order.rowsReplaced(state.filteredItems);
    if (!old.exchangeSymbols.isSharedWith(state.exchangeSymbols))
        order.rebuildSymbolTitles(state.exchangeSymbols);
    if (old.sortColumnId != state.sortColumnId || old.sortAscending != state.sortAscending) {
        order.setSort(state.sortColumnId, state.sortAscending);
        table->setExternalSort(state.sortColumnId, state.sortAscending);
    }
    if (old.selectedItemId != state.selectedItemId || old.selectedSpacerSlotIndex != state.selectedSpacerSlotIndex)
        selectedSubIndex = state.selectedSpacerSlotIndex;
    if (old.selectedItemId != state.selectedItemId && state.selectedItemId)
        scrollAfterFrame.start();
    look->showGrid = state.showGrid;
    if (quoteRowsChanged(old, state)) {
        // A rebuild under way of the same rows takes the order in force once it is done; a long
        // list is sorted on the worker meanwhile.
        if (onlyTheSortChanged(old, state) && building())
            order.sortedItems(state);
        if (onlyTheSortChanged(old, state) && (building() || keepsShownOrderMeanwhile() || rearrangeRows())) {
            refreshQuotes(old.liveQuotesBySymbol);
            return;
        }
        requestRebuild(&old.liveQuotesBySymbol);
        return;
    }
    // The same rows in another list (equal, not shared): what is built, or being built, is theirs.
    // A state of quotes alone brings the very list built from: nothing is handed over then.
    if (builtFrom.isSharedWith(old.filteredItems) && !builtFrom.isSharedWith(state.filteredItems)) {
        letGoOffThreadIfLong(builtFrom, std::size_t(builtFrom.size()));
        builtFrom = state.filteredItems;
    }
    if (pending && pending->items.isSharedWith(old.filteredItems))
        pending->items = state.filteredItems;
    refreshQuotes(old.liveQuotesBySymbol);
    if (quoteLookChanged(old, state))
        table->view().viewport()->update(); // backgrounds and grid lines; no row changes
}

// ----- the widget -------------------------------------------------------------------------------

namespace {

// The floating copy of the dragged row, drawn over the table; it takes no pointer input.
class QuoteDragPreview : public QWidget {
public:
    QuoteDragPreview(ViewDataTable* table, const QuoteTableDrag& drag,
                     std::function<const QuoteRow*(const QString&)> find, std::function<ThemePalette()> palette)
        : QWidget(table), m_table(table), m_drag(drag), m_find(std::move(find)), m_palette(std::move(palette)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto top = m_drag.previewTop();
        if (!m_drag.active() || !top)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = m_palette();
        const QTableView& view = m_table->view();
        const int h = view.verticalHeader()->defaultSectionSize();
        const QRectF strip(view.mapTo(m_table, QPoint(0, 0)).x(), *top, view.viewport()->width(), h);
        QColor fill = palette.color(ColorRole::cardSurface);
        fill.setAlphaF(0.95);
        QColor edge = palette.color(ColorRole::accent);
        edge.setAlphaF(0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(strip.translated(0, 4), 4, 4);
        p.setBrush(fill);
        p.setPen(QPen(edge, 1));
        p.drawRoundedRect(strip, 4, 4);
        if (m_drag.draggingSlot() != 0)
            return;
        const QuoteRow* row = m_find(QuoteRow::instrumentKey(m_drag.draggingId()));
        const int r = row ? m_table->model().displayRowOfKey(row->key) : -1;
        if (r < 0)
            return;
        double x = strip.left() - view.horizontalScrollBar()->value();
        p.setClipRect(strip);
        for (int c = 0; c < m_table->model().columnCount(); ++c) {
            const double w = view.columnWidth(c);
            const CellContent& cell = m_table->model().cellAt(r, c);
            if (cell.paint)
                cell.paint(p, QRectF(x, strip.top(), w, strip.height()), palette == ThemePalette(true));
            x += w;
        }
    }

private:
    ViewDataTable* m_table;
    const QuoteTableDrag& m_drag;
    std::function<const QuoteRow*(const QString&)> m_find;
    std::function<ThemePalette()> m_palette;
};

} // namespace

MarketDataTable::MarketDataTable(MarketWatchBloc& marketWatch, ArrangeSymbolBloc& arrangement, SymbolFontBloc& font,
                                 MarketDataTableOptions options, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, marketWatch, arrangement, font, std::move(options))) {
    d->steady.start();
    // A long list is sorted on a worker; its rows are put in the new order once it is back.
    d->order.sortOffThread(
        this, [impl = d.get()] { return impl->hasState ? &impl->state : nullptr; },
        [impl = d.get()] {
            // A rebuild under way takes the order when it is done.
            if (impl->hasState && !impl->building() && !impl->rearrangeRows())
                impl->requestRebuild();
        });
    setFocusPolicy(Qt::StrongFocus);
    ViewDataTableOptions o;
    o.emptyMessage = QStringLiteral("Nothing to show yet");
    o.headerHeight = Impl::kQuoteHeaderHeight;
    o.headerFontSize = 10.5;
    o.rowHeight = 32;
    o.uniformRowHeights = false; // the dragged row folds to 1 px
    o.stretchColumns = true;
    o.fillAvailableWidth = true;
    o.showRowDividers = false;
    o.onSort = [this](const QString& id, bool ascending) {
        // A click on the sorted column flips it; another column sorts ascending.
        const bool asc = d->order.sortColumnId() == id ? !d->order.sortAscending() : true;
        Q_UNUSED(ascending);
        d->order.setSort(id, asc);
        d->table->setExternalSort(id, asc);
        if (d->hasState && d->building())
            d->order.sortedItems(d->state); // sorted beside the build, which shows it when done
        else if (d->hasState && !d->keepsShownOrderMeanwhile() && !d->rearrangeRows())
            d->requestRebuild();
        d->bloc.add(UpdateSortEvent{id, asc});
    };
    o.onColumnDrop = [this](const QString& dragged, const QString& target) {
        if (dragged == target)
            return;
        if (d->arrangement.state().columns.isEmpty())
            d->arrangement.add(LoadColumnsEvent{});
        const auto& columns = d->arrangement.state().columns;
        int from = -1, to = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].id == dragged)
                from = i;
            if (columns[i].id == target)
                to = i;
        }
        if (from < 0 || to < 0 || from == to)
            return;
        d->arrangement.add(ReorderColumnEvent{from, from < to ? to + 1 : to});
        d->arrangement.add(SaveColumnsEvent{});
    };
    d->table = new ViewDataTable(std::move(o), this);
    d->table->setFocusPolicy(Qt::NoFocus);
    auto* viewStyle = new QuoteViewStyle(d->table->view().style()->name());
    viewStyle->setParent(this); // outlives the view, which goes first
    d->table->view().setStyle(viewStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->table);

    LiveTableRows<QuoteRow>::Functions fn;
    fn.rowKey = [](const QuoteRow& r) { return r.key; };
    Impl* impl = d.get();
    fn.cellBuilder = [impl](const QuoteRow& r, const ViewTableColumn& c) {
        if (r.liveSlot >= 0) {
            impl->builtRows.set(r.liveSlot);
            impl->catchUp(r, impl->state.liveQuotesBySymbol);
        }
        const int at = impl->placeOf(c);
        if (at < 0)
            return buildQuoteCell(r, findQuoteColumn(c.id), c, 0, impl->look);
        return buildQuoteCell(r, impl->shownColumns[std::size_t(at)].description, c, at, impl->look);
    };
    fn.cellMayHaveChanged = [impl](const QuoteRow& r, const ViewTableColumn& c) {
        if (r.changedColumns == ~quint64(0))
            return true;
        const int at = impl->placeOf(c);
        return at < 0 || at >= 64 || (r.changedColumns >> at & 1) != 0;
    };
    fn.rowColor = [impl](const QuoteRow& r, int displayRow) {
        impl->catchUp(r, impl->state.liveQuotesBySymbol);
        return impl->background(r, displayRow);
    };
    d->rows = std::make_shared<LiveTableRows<QuoteRow>>(std::vector<QuoteRow>{}, std::move(fn));
    d->table->setRows(d->rows, 1);

    d->dragPreview = new QuoteDragPreview(
        d->table, d->drag, [impl](const QString& key) { return impl->rows->find(key); },
        [impl] { return impl->themePalette(); });
    d->table->view().verticalHeader()->setMinimumSectionSize(1); // the dragged row folds to 1 px
    d->table->view().viewport()->installEventFilter(this);
    d->table->view().setMouseTracking(true);
    // The holder sends at most one state of quotes a flush window (and flashes end on a timer of
    // their own): the changed cells of a state are reported to the view as it comes (see
    // quotesChanged), and other changes of rows at the end of the pass, all painted on that
    // wake, not on a frame timer that would wake the program again.
    d->table->model().setFrameInterval(std::chrono::milliseconds(0));
    d->quotesLater.setSingleShot(true);
    d->quotesLater.setInterval(ViewDataTableModel::kFrameInterval / 2);
    connect(&d->quotesLater, &QTimer::timeout, this, [this] { d->refreshLater(); });
    d->scrollAfterFrame.setSingleShot(true);
    d->scrollAfterFrame.setInterval(0);
    connect(&d->scrollAfterFrame, &QTimer::timeout, this, [this] { scrollToSelectedItem(); });
    connect(d->table->view().verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { d->onVerticalScroll(); });
    d->flashes.setChanged([impl](const QStringList& keys, qint64 endedBy) {
        std::vector<int> ended;
        for (const QString& key : keys) {
            const int slot = impl->rows->slotOfKey(key);
            if (slot >= 0 && QuoteRowFlashes::dropEnded(impl->rows->edit(slot), endedBy))
                ended.push_back(slot);
        }
        if (!ended.empty()) {
            impl->rows->changed(ended);
            impl->table->model().flushPendingChanges();
        }
    });
    d->flashes.setClock([impl] { return impl->now(); });
    d->flashes.armAll(d->now());

    connect(&d->arrangement, &StateHolder::stateChanged, this, [this] { d->onArrangement(); });
    connect(&d->fontBloc, &StateHolder::stateChanged, this, [this] { d->onFont(); });
    connect(&d->bloc, &StateHolder::stateChanged, this, [this] { d->onState(); });
    d->onFont();
    d->onState();
}

MarketDataTable::~MarketDataTable() {
    // The table goes first: its teardown moves its scroll bars, whose handlers read the state.
    d->table->view().viewport()->removeEventFilter(this);
    disconnect(d->table->view().verticalScrollBar(), nullptr, this, nullptr);
    delete d->table;
    d->table = nullptr;
}

void MarketDataTable::setTypeAhead(QuoteTableTypeAhead* typeAhead) {
    d->typeAhead = typeAhead;
}

void MarketDataTable::setClientPositions(QList<QuoteTablePosition> positions, bool showPositionIndicators) {
    if (positions == d->positions && showPositionIndicators == d->showPositionIndicators)
        return;
    d->positions = std::move(positions);
    d->showPositionIndicators = showPositionIndicators;
    d->order.setNetQtyLookup([impl = d.get()](const MarketItem& item) { return impl->netQtyFor(item); });
    d->fitHash.reset();
    d->applyColumns(true);
    if (d->hasState)
        d->requestRebuild();
}

void MarketDataTable::setDark(bool dark) {
    d->forcedDark = dark;
    d->table->setDark(dark);
}

bool MarketDataTable::handleTypeAheadKey(QKeyEvent* event) {
    if (d->visible.isEmpty())
        return false;
    return d->typeAheadKey(event);
}

void MarketDataTable::scrollToSelectedItem() {
    if (!d->state.selectedItemId || d->visible.isEmpty())
        return;
    const int index = d->selectedIndex();
    if (index >= 0)
        d->scrollToCurrentIndex(index);
}

QStringList MarketDataTable::displayOrderIds() const {
    QStringList ids;
    for (const auto& r : d->shown)
        ids << r.id;
    return ids;
}

const QList<ColumnItem>& MarketDataTable::visibleColumns() const {
    return d->visible;
}

QFont MarketDataTable::cellFont() const {
    return d->look->cellFont;
}

double MarketDataTable::rowHeight() const {
    return d->rowHeight;
}

int MarketDataTable::selectedSubIndex() const {
    return d->selectedSubIndex;
}

ViewDataTable& MarketDataTable::table() {
    return *d->table;
}

void MarketDataTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!d->shownOnce) {
        d->shownOnce = true;
        setFocus(Qt::OtherFocusReason); // the table has the keys from its first showing
    }
}

void MarketDataTable::keyPressEvent(QKeyEvent* event) {
    if (d->handleKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

// The rows take the keyboard through this holder: Tab here rings the table, as Tab to a table does.
void MarketDataTable::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        d->table->setFocusFrameShown(true);
}

void MarketDataTable::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    d->table->setFocusFrameShown(false);
}

bool MarketDataTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == d->table->view().viewport() && d->viewportEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace brakenvale
