/*
 * Combines market row lists that overlap: removes deleted and duplicate rows, fills a watchlist's
 * gaps from default rows, and carries prices over from an older list to a fresh one. Rows are
 * identified mainly by the key mergeRowKey makes from exchange and symbol, and hash maps on that
 * key let the merges find a counterpart without a scan. For the All-tab merge the defaults are put
 * in sequence order first, and rows with a blank exchange that repeat a symbol are weeded out
 * last. Nothing is held between calls.
 */
#include "features/market_watch/domain/market_rows_merge.h"

#include "features/market_watch/domain/market_keys.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace brakenvale::market_rows_merge {

namespace {

QString mergeRowKey(const MarketItem& row) {
    return market_keys::rowKey(row.exchange, row.symbol);
}

QString mergeTrimmedImage(const MarketItem& row) {
    return row.imageUrl.value_or(QString()).trimmed();
}

// The row's own values win; the fallback serves only where text is blank, the id is absent or a
// number is below 1. The image is stored trimmed, whichever side it comes from.
MarketItem mergeFillGaps(MarketItem row, const MarketItem& fallback) {
    if (row.exchange.trimmed().isEmpty())
        row.exchange = fallback.exchange;
    if (row.title.trimmed().isEmpty())
        row.title = fallback.title;
    if (!row.symbolId)
        row.symbolId = fallback.symbolId;
    if (row.lotSize < 1)
        row.lotSize = fallback.lotSize;
    if (row.sequence < 1)
        row.sequence = fallback.sequence;
    const QString own = mergeTrimmedImage(row);
    const QString other = mergeTrimmedImage(fallback);
    if (!own.isEmpty())
        row.imageUrl = own;
    else if (!other.isEmpty())
        row.imageUrl = other;
    return row;
}

// The quote fields travel together, so a row does not mix two quotes. Identity, title, lot size
// and image stay as the row had them.
void mergeCopyPrices(MarketItem& row, const MarketItem& from) {
    row.buyQty = from.buyQty;
    row.buyPrice = from.buyPrice;
    row.sellPrice = from.sellPrice;
    row.sellQty = from.sellQty;
    row.netChange = from.netChange;
    row.high = from.high;
    row.low = from.low;
    row.open = from.open;
    row.close = from.close;
    row.ltp = from.ltp;
    row.netChangePercent = from.netChangePercent;
    row.strikePrice = from.strikePrice;
    row.lowerCkt = from.lowerCkt;
    row.upperCkt = from.upperCkt;
    row.tbq = from.tbq;
    row.tsq = from.tsq;
    row.lut = from.lut;
}

} // namespace

QList<MarketItem> withoutDeleted(const QList<MarketItem>& rows, const QSet<QString>& deletedKeys) {
    if (deletedKeys.isEmpty())
        return rows;
    QList<MarketItem> out;
    out.reserve(rows.size());
    for (const MarketItem& row : rows)
        if (!deletedKeys.contains(mergeRowKey(row)))
            out.append(row);
    return out;
}

// Live prices decide first, then a known exchange, and on a tie the held row stays. The winner is
// taken whole, with only a blank image filled from the other; the two quotes are not blended.
MarketItem preferRowWithLivePrices(const MarketItem& held, const MarketItem& later) {
    MarketItem winner;
    const MarketItem* loser = nullptr;
    if (held.hasPrice() != later.hasPrice()) {
        winner = held.hasPrice() ? held : later;
        loser = held.hasPrice() ? &later : &held;
    } else if (held.exchange.trimmed().isEmpty() && !later.exchange.trimmed().isEmpty()) {
        winner = later;
        loser = &held;
    } else {
        winner = held;
        loser = &later;
    }
    if (mergeTrimmedImage(winner).isEmpty() && !mergeTrimmedImage(*loser).isEmpty())
        winner.imageUrl = loser->imageUrl;
    return winner;
}

// Two passes are needed because the row with an exchange may come after the one without. Given
// "abc" without an exchange and "abc" with one, only the latter stays; a lone "abc" stays too.
QList<MarketItem> dropRedundantEmptyExchangeRows(const QList<MarketItem>& rows) {
    QSet<QString> withExchange;
    for (const MarketItem& row : rows)
        if (!market_keys::exchangeKey(row.exchange).isEmpty())
            withExchange.insert(market_keys::norm(row.symbol));
    QList<MarketItem> out;
    out.reserve(rows.size());
    for (const MarketItem& row : rows) {
        const QString symbol = market_keys::norm(row.symbol);
        if (!market_keys::exchangeKey(row.exchange).isEmpty() || symbol.isEmpty() || !withExchange.contains(symbol))
            out.append(row);
    }
    return out;
}

QList<MarketItem> dedupeByExchangeAndSymbol(const QList<MarketItem>& rows) {
    QList<MarketItem> out;
    out.reserve(rows.size());
    QHash<QString, qsizetype> at;
    for (const MarketItem& row : rows) {
        const QString key = mergeRowKey(row);
        if (key.isEmpty())
            continue;
        const auto found = at.constFind(key);
        if (found == at.cend()) {
            at.insert(key, out.size());
            out.append(row);
        } else {
            // The winner takes the first row's place, so the order does not depend on which
            // duplicate had prices.
            out[*found] = preferRowWithLivePrices(out[*found], row);
        }
    }
    return dropRedundantEmptyExchangeRows(out);
}

QList<MarketItem> mergeWatchlistWithDefaults(const QList<MarketItem>& rows, const QList<MarketItem>& defaults) {
    if (defaults.isEmpty())
        return rows;
    QHash<qint64, qsizetype> byId;
    QHash<QString, qsizetype> byKey;
    QHash<QString, qsizetype> bySymbol;
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        const MarketItem& d = defaults[i];
        if (d.symbolId)
            byId.insert(*d.symbolId, i);
        const QString key = mergeRowKey(d);
        if (!key.isEmpty())
            byKey.insert(key, i);
        bySymbol.insert(market_keys::norm(d.symbol), i);
    }
    QList<MarketItem> out;
    out.reserve(rows.size());
    for (const MarketItem& row : rows) {
        // Goes from the most exact match to the loosest: id, then exchange and symbol, then symbol
        // alone, which can pair rows of different exchanges. Where defaults repeat a key, the last
        // one is used.
        qsizetype found = -1;
        if (row.symbolId)
            found = byId.value(*row.symbolId, -1);
        if (found < 0)
            found = byKey.value(mergeRowKey(row), -1);
        if (found < 0)
            found = bySymbol.value(market_keys::norm(row.symbol), -1);
        out.append(found < 0 ? row : mergeFillGaps(row, defaults[found]));
    }
    return out;
}

void sortBySequence(QList<MarketItem>& rows) {
    // The lower-case symbols are made once, not in every comparison.
    struct SortEntry {
        qint64 sequence;
        QString symbol;
        qsizetype index;
    };
    std::vector<SortEntry> entries;
    entries.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        entries.push_back(SortEntry{rows[i].sequence, rows[i].symbol.toLower(), i});
    // Equal sequences fall back to the symbol: (2, "b"), (1, "z"), (2, "A") come out as z, A, b.
    // Full ties keep their former order.
    std::stable_sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.symbol < b.symbol;
    });
    QList<MarketItem> sorted;
    sorted.reserve(rows.size());
    for (const SortEntry& entry : entries)
        sorted.append(std::move(rows[entry.index]));
    rows = std::move(sorted);
}

QList<MarketItem> mergeAllTabWithWatchlistDefaults(const QList<MarketItem>& rows, const QList<MarketItem>& defaults,
                                                   const QSet<QString>& deletedKeys) {
    if (defaults.isEmpty())
        return rows;
    QList<MarketItem> ordered = defaults;
    sortBySequence(ordered);
    if (rows.isEmpty()) {
        QList<MarketItem> out = dedupeByExchangeAndSymbol(defaults);
        sortBySequence(out);
        return out;
    }
    QList<MarketItem> out;
    QHash<QString, qsizetype> at;
    for (const MarketItem& row : rows) {
        const QString key = mergeRowKey(row);
        if (key.isEmpty() || at.contains(key))
            continue;
        at.insert(key, out.size());
        out.append(row);
    }
    // Defaults not yet in the list are appended in sequence order after the rows already there;
    // one whose key is present only fills gaps. Adding its key to `at` makes a repeated default
    // fill the first instead of showing twice.
    for (const MarketItem& d : std::as_const(ordered)) {
        const QString key = mergeRowKey(d);
        if (key.isEmpty() || deletedKeys.contains(key))
            continue;
        const auto found = at.constFind(key);
        if (found == at.cend()) {
            at.insert(key, out.size());
            out.append(d);
        } else {
            out[*found] = mergeFillGaps(out[*found], d);
        }
    }
    return dropRedundantEmptyExchangeRows(out);
}

QList<MarketItem> overlayLivePrices(const QList<MarketItem>& fresh, const QList<MarketItem>& old) {
    // The pointers refer to elements of `old`, which must stay unmodified while the map is used.
    // For a repeated key the last priced row wins, but the first image.
    QHash<QString, const MarketItem*> priced;
    QHash<QString, QString> images;
    for (const MarketItem& row : old) {
        const QString key = mergeRowKey(row);
        if (key.isEmpty())
            continue;
        if (row.hasPrice())
            priced.insert(key, &row);
        const QString image = mergeTrimmedImage(row);
        if (!image.isEmpty() && !images.contains(key))
            images.insert(key, image);
    }
    QList<MarketItem> out;
    out.reserve(fresh.size());
    // Only fresh rows come out; a row found in `old` alone is gone. A fresh row with its own price
    // keeps it.
    for (MarketItem row : fresh) {
        const QString key = mergeRowKey(row);
        if (const MarketItem* previous = priced.value(key, nullptr); previous && !row.hasPrice())
            mergeCopyPrices(row, *previous);
        if (mergeTrimmedImage(row).isEmpty() && images.contains(key))
            row.imageUrl = images.value(key);
        out.append(row);
    }
    return out;
}

} // namespace brakenvale::market_rows_merge
