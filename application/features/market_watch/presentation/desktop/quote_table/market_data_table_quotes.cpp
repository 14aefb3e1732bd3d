#include "features/market_watch/presentation/desktop/quote_table/market_data_table_impl.h"

// The quote table's rows taking their quotes: a tick's rows in place, the rows on screen first and
// the others in shares, each changed cell reported to the view with its flash.
namespace brakenvale {

// A row takes the state's quote of its symbol in place; false when its live values (what its
// cells show) did not change. Only a row on screen (`seen`) starts flashes: a flash is a cue to
// the eye, and a row scrolled into view shows its current values without one that it would have
// shown before.
bool MarketDataTable::Impl::refreshQuote(int slot, qint64 t, bool up, bool seen) {
    if (slot < 0)
        return false;
    const QuoteRow& row = rows->row(slot);
    if (row.kind != QuoteRowKind::instrument)
        return false;
    return refreshQuoteTo(slot, state.liveQuotesBySymbol.find(row.quoteKey), t, up, seen);
}

bool MarketDataTable::Impl::refreshQuoteTo(int slot, const MarketQuoteTick* q, qint64 t, bool up, bool seen) {
    if (slot < 0)
        return false;
    QuoteRow& row = rows->edit(slot);
    if (row.kind != QuoteRowKind::instrument)
        return false;
    behindRows.reset(slot);
    // Only the live values are read and written: the row keeps no copy of the quote, which
    // would be three more cache lines per tick on a table of 100,000 rows.
    const QuoteLiveValues was = row.live;
    const bool wasQuoted = std::exchange(row.quoted, q != nullptr);
    overlayQuoteFields(row.live, row.item, q);
    if (wasQuoted == row.quoted && was == row.live)
        return false;
    const QList<QuoteRow::CellFlash> flashesWere = row.cellFlashes;
    const int hlWas = row.hlFlash;
    if (seen) {
        const QuoteFlashValues before = was.flashValues();
        const bool selected = state.selectedItemId == row.owner && selectedSubIndex == 0;
        flashes.compare(before, row, t, flashColumns, up, selected);
    }
    QuoteRowFlashes::dropEnded(row, t);
    row.changedColumns = quoteColumns(row, was, wasQuoted, flashesWere, hlWas);
    return true;
}

quint64 MarketDataTable::Impl::quoteColumns(const QuoteRow& row, const QuoteLiveValues& was, bool wasQuoted,
                                            const QList<QuoteRow::CellFlash>& flashesWere, int hlWas) const {
    constexpr quint64 all = ~quint64(0);
    // A first quote turns "--" into prices, and a high or low flash colours the whole row.
    if (wasQuoted != row.quoted || hlWas != row.hlFlash)
        return all;
    quint64 bits = 0;
    bool unknown = false;
    // Each shown column whose values the quote changed: the fields a column shows are its description's.
    if (const quint32 changed = quote_field::changed(was, row.live); changed != 0) {
        for (std::size_t at = 0; at < shownColumns.size(); ++at) {
            const QuoteColumnDescription* d = shownColumns[at].description;
            if (!d || !(d->shows & changed))
                continue;
            if (at >= 64)
                unknown = true;
            else
                bits |= quint64(1) << at;
        }
    }
    const auto mark = [&](const QString& id) {
        const int at = columnIndex.value(id, -1);
        if (at >= 64)
            unknown = true;
        else if (at >= 0)
            bits |= quint64(1) << at;
    };
    // A cell whose flash started, ended or turned.
    for (const auto& f : flashesWere)
        if (!row.cellFlashes.contains(f))
            mark(f.column);
    for (const auto& f : row.cellFlashes)
        if (!flashesWere.contains(f))
            mark(f.column);
    return unknown ? all : bits;
}

void MarketDataTable::Impl::quotesChanged(const std::vector<int>& slots) {
    if (slots.empty())
        return;
    rows->changed(slots);
    for (const int slot : slots)
        rows->edit(slot).changedColumns = ~quint64(0);
    // Reported to the view at once: a tick's cells are marked before the animation beat repaints
    // the ticker strip on the same pass, and that one repaint of the window draws them all.
    table->model().flushPendingChanges();
}

void MarketDataTable::Impl::takeQuote(int slot, const LiveQuoteMap& quotes) {
    behindRows.reset(slot);
    QuoteRow& live = rows->edit(slot);
    const MarketQuoteTick* quote = quotes.find(live.quoteKey);
    live.quoted = quote != nullptr;
    overlayQuoteFields(live.live, live.item, quote);
    QuoteRowFlashes::dropEnded(live, now());
}

void MarketDataTable::Impl::watchRow(int slot, const LiveQuoteMap& quotes) {
    if (watchedRows.test(slot) || slot >= rows->rowCount() || !rows->hasRow(slot) ||
        rows->row(slot).kind != QuoteRowKind::instrument)
        return;
    takeQuote(slot, quotes);
    watchedRows.set(slot);
    const QString& key = rows->row(slot).quoteKey;
    firstWatchedSlotByQuoteKey.findOrAdd(key, slot, [this](int at) -> const QString& { return quoteKeyAt(at); });
    const int place = state.liveQuotesBySymbol.slotOf(key);
    watchedList.push_back({slot, watchedPlacesStore == state.liveQuotesBySymbol.storeId() ? place : -1});
    // A key whose place was looked up before the row was watched: its later quotes reach the row.
    if (place >= 0 && quotePlacesStore == state.liveQuotesBySymbol.storeId() &&
        std::size_t(place) < slotsByQuotePlace.size()) {
        QuoteSlots& found = slotsByQuotePlace[std::size_t(place)];
        if (found.known && found.first < 0) {
            found.first = slot;
            found.many = slotsByManyRowQuoteKey.contains(key);
        }
    }
}

void MarketDataTable::Impl::catchUp(const QuoteRow& row, const LiveQuoteMap& quotes) {
    const int slot = row.liveSlot; // `row` itself is held by the live list
    if (slot < 0 || !lagging(slot))
        return;
    if (!watchedRows.test(slot))
        watchRow(slot, quotes);
    else
        takeQuote(slot, quotes);
}

// A state whose only news are quotes: the rows change in place, no copy of a row, and the model
// hears of the whole batch at once. When the state's quotes are a later version of the ones shown
// (the flush wrote the frame's ticks into them), only the rows of the keys that changed are
// visited: a frame costs its ticks, whatever the number of rows. Otherwise the rows on screen (and
// a few around them) change now and the others follow in shares (refreshLater).
const MarketDataTable::Impl::QuoteSlots& MarketDataTable::Impl::slotsOfQuote(const LiveQuoteMap::Change& change,
                                                                             quint32 keyHash) {
    const quint64 store = state.liveQuotesBySymbol.storeId();
    if (store != quotePlacesStore) {
        slotsByQuotePlace.clear();
        quotePlacesStore = store;
    }
    const std::size_t at = std::size_t(change.slot);
    if (at >= slotsByQuotePlace.size())
        slotsByQuotePlace.resize(std::max(at + 1, slotsByQuotePlace.size() * 2));
    QuoteSlots& place = slotsByQuotePlace[at];
    if (!place.known) {
        const int found = firstWatchedSlotByQuoteKey.find(*change.key, keyHash,
                                                          [this](int at) -> const QString& { return quoteKeyAt(at); });
        place.known = true;
        if (found >= 0) {
            place.first = found;
            place.many = slotsByManyRowQuoteKey.contains(*change.key);
        }
    }
    return place;
}

bool MarketDataTable::Impl::quotePlaceKnown(const LiveQuoteMap::Change& change) const {
    const std::size_t at = std::size_t(change.slot);
    return quotePlacesStore == state.liveQuotesBySymbol.storeId() && at < slotsByQuotePlace.size() &&
           slotsByQuotePlace[at].known;
}

void MarketDataTable::Impl::prefetchRowOf(const LiveQuoteMap::Change& change, quint32 keyHash) const {
    const bool known = quotePlaceKnown(change);
    // A key met for the first time: the row it most likely has.
    const int first = known ? slotsByQuotePlace[std::size_t(change.slot)].first
                            : firstWatchedSlotByQuoteKey.likelySlotOfHash(keyHash);
    if (first < 0 || first >= rows->rowCount() || (!known && !rows->hasRow(first)))
        return;
    // The parts of the row a quote reads and writes: the loaded values its own quote falls back
    // on, its kind and flashes after them, and its live values; for a key met for the first
    // time, also its key, which the look-up compares. A row neither built nor on screen is only
    // marked behind: none of it is read.
    const QuoteRow& row = rows->row(first);
    if (!known)
        __builtin_prefetch(&row.quoteKey);
    if (!builtRows.test(first))
        return;
    const auto lines = [](const void* from, const void* to) {
        for (const char* at = static_cast<const char*>(from); at <= static_cast<const char*>(to); at += 64)
            __builtin_prefetch(at);
        __builtin_prefetch(to);
    };
    lines(&row.item.buyQty, &row.live.lut); // one stretch: the live values follow the flashes
}

void MarketDataTable::Impl::refreshQuotes(const LiveQuoteMap& before) {
    // Fewer rows followed than keys written: each followed row asks after its own quote, and the
    // keys of the rows nobody follows are not even read (such a row lags, and takes the state's
    // quote when it is read).
    if (const std::optional<std::size_t> writes = state.liveQuotesBySymbol.writesSince(before)) {
        const std::vector<int> seen = slotsOnScreen();
        if (watchedList.size() + seen.size() < *writes) {
            refreshWatchedQuotes(before, seen);
            return;
        }
    }
    std::optional<std::vector<LiveQuoteMap::Change>> changes = state.liveQuotesBySymbol.changesSince(before);
    if (!changes && before.isEmpty()) {
        changes.emplace(); // the first quotes: every key is new
        changes->reserve(std::size_t(state.liveQuotesBySymbol.size()));
        for (auto it = state.liveQuotesBySymbol.constBegin(); it != state.liveQuotesBySymbol.constEnd(); ++it)
            changes->push_back(LiveQuoteMap::Change{it.slot(), &it.key(), &it.value(), it.keyHash()});
    }
    // Rows still behind an earlier state (shares of it left) keep taking their shares meanwhile.
    if (changes) {
        std::vector<int> changed;
        const qint64 t = now();
        const bool up = connected();
        const std::vector<int> seen = slotsOnScreen();
        // The rows on screen are watched from the values they showed, so that they flash.
        for (const int slot : seen)
            if (slot >= 0)
                watchRow(slot, before);
        auto refresh = [&](int slot, const MarketQuoteTick* quote) {
            const bool onScreen = std::binary_search(seen.begin(), seen.end(), slot);
            if (!onScreen && !builtRows.test(slot)) {
                behindRows.set(slot); // its cells are built from the state's quote when first read
                return;
            }
            if (refreshQuoteTo(slot, quote, t, up, onScreen))
                changed.push_back(slot);
        };
        changed.reserve(changes->size());
        // The changes' rows lie all over memory: each row is asked for a few changes ahead of its
        // turn (its place in the index a few before that), so that their fetches overlap.
        // A key met for the first time has its place in the key index asked for at the row's
        // turn to be asked for, and its row a few changes later.
        constexpr std::size_t kPlaceAhead = 16, kKeyAhead = 12, kRowAhead = 8;
        const std::vector<LiveQuoteMap::Change>& all = *changes;
        // The hash of a key met for the first time comes with its change (the store keeps it), so
        // that its look-up and the prefetches ahead of it never read the key's text.
        const auto keyHash = [&](std::size_t at) { return quotePlaceKnown(all[at]) ? quint32(0) : all[at].keyHash; };
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i + kPlaceAhead < all.size()) {
                const std::size_t at = std::size_t(all[i + kPlaceAhead].slot);
                if (at < slotsByQuotePlace.size())
                    __builtin_prefetch(&slotsByQuotePlace[at]);
            }
            if (i + kKeyAhead < all.size() && !quotePlaceKnown(all[i + kKeyAhead]))
                firstWatchedSlotByQuoteKey.prefetchHash(keyHash(i + kKeyAhead));
            if (i + kRowAhead < all.size())
                prefetchRowOf(all[i + kRowAhead], keyHash(i + kRowAhead));
            const LiveQuoteMap::Change& change = all[i];
            const QuoteSlots& found = slotsOfQuote(change, keyHash(i));
            if (found.many) {
                for (const int slot : slotsByManyRowQuoteKey.value(*change.key))
                    refresh(slot, change.quote);
            } else if (found.first >= 0) {
                refresh(found.first, change.quote);
            }
        }
        quotesChanged(changed);
        return;
    }
    refreshShownQuotes(true);
    laterLeft = shownSlots.size();
    if (laterLeft > 0 && !quotesLater.isActive())
        quotesLater.start();
}

void MarketDataTable::Impl::refreshWatchedQuotes(const LiveQuoteMap& before, const std::vector<int>& seen) {
    const LiveQuoteMap& quotes = state.liveQuotesBySymbol;
    std::vector<int> changed;
    const qint64 t = now();
    const bool up = connected();
    // The rows on screen are watched from the values they showed, so that they flash.
    for (const int slot : seen)
        if (slot >= 0)
            watchRow(slot, before);
    if (watchedPlacesStore != quotes.storeId()) {
        watchedPlacesStore = quotes.storeId();
        for (WatchedRow& watched : watchedList)
            watched.place = -1;
    }
    // The watched rows' slots in the store lie apart: each is asked for a few rows ahead of its turn.
    constexpr std::size_t kAhead = 8;
    const std::size_t count = watchedList.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && watchedList[i + kAhead].place >= 0)
            quotes.prefetchSlot(watchedList[i + kAhead].place);
        WatchedRow& watched = watchedList[i];
        if (watched.place < 0)
            watched.place = quotes.slotOf(rows->row(watched.slot).quoteKey);
        const LiveQuoteMap::SlotChange change = quotes.changeAt(before, watched.place);
        if (!change.changed)
            continue;
        const bool onScreen = std::binary_search(seen.begin(), seen.end(), watched.slot);
        if (!onScreen && !builtRows.test(watched.slot)) {
            behindRows.set(watched.slot); // its cells are built from the state's quote when first read
            continue;
        }
        if (refreshQuoteTo(watched.slot, change.quote, t, up, onScreen))
            changed.push_back(watched.slot);
    }
    quotesChanged(changed);
}

void MarketDataTable::Impl::refreshShownQuotes(bool flash) {
    std::vector<int> changed;
    const qint64 t = now();
    const bool up = connected();
    const int count = table->model().rowCount();
    int shownFirst = 0, shownLast = -1;
    const bool seen = rowsOnScreen(shownFirst, shownLast);
    // Nothing paints a hidden table: every row takes its quote now.
    int first = seen ? shownFirst : 0;
    int last = seen ? shownLast : count - 1;
    constexpr int kAround = 4;
    first = std::max(0, first - kAround);
    last = std::min(count - 1, last + kAround);
    for (int r = first; r <= last; ++r) {
        const int slot = table->model().sourceRow(r);
        if (refreshQuote(slot, t, up, flash && seen && r >= shownFirst && r <= shownLast))
            changed.push_back(slot);
    }
    quotesChanged(changed);
}

void MarketDataTable::Impl::refreshLater() {
    const std::size_t n = shownSlots.size();
    if (n == 0 || laterLeft == 0) {
        laterLeft = 0;
        return;
    }
    // Four shares reach every row well within one flush window of the state holder.
    const std::size_t share = std::min(laterLeft, std::max<std::size_t>(64, n / 4 + 1));
    std::vector<int> changed;
    const qint64 t = now();
    const bool up = connected();
    const std::vector<int> seen = slotsOnScreen();
    for (std::size_t i = 0; i < share; ++i) {
        laterCursor = laterCursor % n;
        const int slot = shownSlots[laterCursor++];
        if (refreshQuote(slot, t, up, std::binary_search(seen.begin(), seen.end(), slot)))
            changed.push_back(slot);
    }
    laterLeft -= share;
    quotesChanged(changed);
    if (laterLeft > 0)
        quotesLater.start();
}

} // namespace brakenvale
