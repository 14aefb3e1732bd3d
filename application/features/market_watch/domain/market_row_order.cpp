#include "features/market_watch/domain/market_row_order.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace brakenvale::market_row_order {

namespace {

const QString& topSpacerKey() {
    static const QString key = QString::fromLatin1(kTopSpacerId);
    return key;
}

int rowIndexOfId(const QList<MarketItem>& items, const QString& id) {
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].id == id)
            return i;
    }
    return -1;
}

QString nsePriorityNormalForm(const QString& text) {
    QString out;
    const QString upper = text.trimmed().toUpper();
    out.reserve(upper.size());
    for (const QChar c : upper) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'/')
            continue;
        out.append(c);
    }
    return out;
}

bool nsePriorityMatches(const QString& text, QLatin1String entry) {
    return !text.isEmpty() && text.startsWith(entry);
}

QString symbolDisplayLabel(const SymbolSetting& setting) {
    const QString title = setting.title.trimmed();
    return title.isEmpty() ? setting.symbol : title;
}

} // namespace

void setSpacerCount(SpacerMap& spacers, const QString& id, int count) {
    if (count > 0)
        spacers.insert(id, count);
    else
        spacers.remove(id);
}

bool isValidSpacerSlot(const QString& id, const SpacerMap& spacers, int slot) {
    return slot > 0 && spacers.value(id, 0) >= slot;
}

int reorderInsertIndex(bool after, int rowCount, int targetIndex, int formerIndex) {
    int index = formerIndex < targetIndex ? targetIndex - 1 : targetIndex;
    if (after)
        ++index;
    return std::clamp(index, 0, std::max(rowCount, 0));
}

QList<MarketItem> itemsInDisplayOrder(const QList<MarketItem>& items, const QStringList& shownIds) {
    if (shownIds.isEmpty())
        return items;
    QHash<QString, int> indexById;
    indexById.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        indexById.insert(items[i].id, i); // the last row of an id wins, as a lookup by id does
    QList<MarketItem> ordered;
    ordered.reserve(items.size());
    QSet<int> taken;
    for (const QString& id : shownIds) {
        const auto it = indexById.constFind(id);
        if (it == indexById.constEnd() || taken.contains(*it))
            continue;
        taken.insert(*it);
        ordered.append(items[*it]);
    }
    for (int i = 0; i < items.size(); ++i) {
        if (!taken.contains(i))
            ordered.append(items[i]);
    }
    return ordered;
}

std::optional<RowMove> reorderAtDisplayIndex(const SpacerMap& spacers, const QString& draggedId, int displayIndex,
                                             const QList<MarketItem>& items) {
    const int former = rowIndexOfId(items, draggedId);
    if (former < 0)
        return std::nullopt;
    RowMove move{items, spacers};
    const MarketItem dragged = move.items.takeAt(former);
    const int index = std::clamp(former < displayIndex ? displayIndex - 1 : displayIndex, 0, int(move.items.size()));
    move.items.insert(index, dragged);
    return move;
}

std::optional<RowMove> reorderOntoTarget(const SpacerMap& spacers, const QString& draggedId, const QString& targetId,
                                         bool after, const QList<MarketItem>& items) {
    const int former = rowIndexOfId(items, draggedId);
    if (former < 0)
        return std::nullopt;
    const int target = targetId == topSpacerKey() ? 0 : rowIndexOfId(items, targetId);
    if (target < 0)
        return std::nullopt;
    RowMove move{items, spacers};
    const MarketItem dragged = move.items.takeAt(former);
    move.items.insert(reorderInsertIndex(after, int(move.items.size()), target, former), dragged);
    return move;
}

SpacerMap spacersForSlotPlacement(const QString& targetId, const SpacerMap& spacers, const QString& movedId, int slot) {
    const int targetCount = spacers.value(targetId, 0);
    const int movedCount = spacers.value(movedId, 0);
    SpacerMap result = spacers;
    result.remove(movedId);
    setSpacerCount(result, targetId, slot - 1);
    setSpacerCount(result, movedId, targetCount + movedCount - slot);
    return result;
}

std::optional<RowMove> shiftIntoOwnSpacerSlot(const SpacerMap& spacers, const QString& rowId,
                                              const QList<MarketItem>& items, int slot) {
    const int index = rowIndexOfId(items, rowId);
    if (index < 0 || slot <= 0)
        return std::nullopt;
    const int count = spacers.value(rowId, 0);
    if (count < slot)
        return std::nullopt;
    RowMove move{items, spacers};
    const QString above = index == 0 ? topSpacerKey() : items[index - 1].id;
    setSpacerCount(move.spacers, above, move.spacers.value(above, 0) + slot);
    setSpacerCount(move.spacers, rowId, count - slot);
    return move;
}

std::optional<RowMove> reorderWithSpacerSlot(const QString& targetId, const SpacerMap& spacers,
                                             const QString& draggedId, bool after, const QList<MarketItem>& items,
                                             int slot) {
    if (!isValidSpacerSlot(targetId, spacers, slot))
        return std::nullopt;
    if (targetId == draggedId)
        return shiftIntoOwnSpacerSlot(spacers, draggedId, items, slot);
    const int former = rowIndexOfId(items, draggedId);
    const bool toTop = targetId == topSpacerKey();
    const int target = toTop ? 0 : rowIndexOfId(items, targetId);
    if (former < 0 || target < 0)
        return std::nullopt;
    RowMove move{items, spacersForSlotPlacement(targetId, spacers, draggedId, slot)};
    const MarketItem dragged = move.items.takeAt(former);
    move.items.insert(reorderInsertIndex(after, int(move.items.size()), target, former), dragged);
    return move;
}

QList<MarketItem> renumberSequences(QList<MarketItem> items) {
    for (int i = 0; i < items.size(); ++i)
        items[i].sequence = i + 1;
    return items;
}

SpacerMap spacersAfterDeletingSymbol(const QString& deletedId, const QStringList& shownIdsBefore,
                                     const SpacerMap& spacers) {
    if (spacers.isEmpty())
        return {};
    SpacerMap result = spacers;
    const int removed = result.take(deletedId);
    if (removed > 0) {
        const int shownAt = int(shownIdsBefore.indexOf(deletedId));
        const QString heir = shownAt > 0 ? shownIdsBefore[shownAt - 1] : topSpacerKey();
        setSpacerCount(result, heir, result.value(heir, 0) + removed);
    }
    return result;
}

QList<MarketItem> reorderMarketItemsByIds(const QString& draggedId, const QList<MarketItem>& items,
                                          const QString& targetId) {
    if (draggedId == targetId)
        return items;
    const int from = rowIndexOfId(items, draggedId);
    const int to = rowIndexOfId(items, targetId);
    if (from < 0 || to < 0 || from == to)
        return items;
    QList<MarketItem> moved = items;
    const MarketItem dragged = moved.takeAt(from);
    moved.insert(to, dragged);
    return renumberSequences(std::move(moved));
}

std::optional<SpacerMap> moveSpacer(const SpacerMap& spacers, const QString& sourceId, const QString& destinationId) {
    if (sourceId == destinationId)
        return std::nullopt;
    const int source = spacers.value(sourceId, 0);
    if (source <= 0)
        return std::nullopt;
    SpacerMap result = spacers;
    setSpacerCount(result, sourceId, source - 1);
    setSpacerCount(result, destinationId, result.value(destinationId, 0) + 1);
    return result;
}

bool isNseExchange(const QString& name) {
    return name.trimmed().toUpper() == QLatin1String("NSE");
}

int nseSymbolPriorityRank(const QString& first, const QString& second) {
    static const std::array<QLatin1String, 4> priority{QLatin1String("NIFTY"), QLatin1String("BANKNIFTY"),
                                                       QLatin1String("FINNIFTY"), QLatin1String("SENSEX")};
    const QString a = nsePriorityNormalForm(first);
    const QString b = nsePriorityNormalForm(second);
    for (int rank = 0; rank < int(priority.size()); ++rank) {
        if (nsePriorityMatches(a, priority[rank]) || nsePriorityMatches(b, priority[rank]))
            return rank;
    }
    return int(priority.size());
}

QList<SymbolSetting> sortMarketWatchExchangeSymbols(const QList<SymbolSetting>& symbols, const QString& exchange) {
    if (!isNseExchange(exchange) || symbols.size() <= 1)
        return symbols;
    struct Keyed {
        int rank;
        QString label;
        SymbolSetting setting;
    };
    QList<Keyed> keyed;
    keyed.reserve(symbols.size());
    for (const SymbolSetting& s : symbols)
        keyed.append({nseSymbolPriorityRank(s.symbol, s.title), symbolDisplayLabel(s).toLower(), s});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
        if (x.rank != y.rank)
            return x.rank < y.rank;
        return x.label < y.label;
    });
    QList<SymbolSetting> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& k : keyed)
        sorted.append(k.setting);
    return sorted;
}

QStringList sortMarketWatchSymbolLabels(const QMap<QString, QString>& labelsBySymbol, const QString& exchange) {
    QStringList keys = labelsBySymbol.keys(); // a QMap's keys come in code-unit order
    if (!isNseExchange(exchange))
        return keys;
    auto rankOf = [&labelsBySymbol](const QString& key) {
        const QString label = labelsBySymbol.value(key);
        return nseSymbolPriorityRank(label.isEmpty() ? key : label, key);
    };
    std::stable_sort(keys.begin(), keys.end(), [&rankOf](const QString& x, const QString& y) {
        const int rx = rankOf(x);
        const int ry = rankOf(y);
        if (rx != ry)
            return rx < ry;
        return x.toLower() < y.toLower();
    });
    return keys;
}

QString layoutKeyFor(int selectedWatchlistIndex, const std::optional<QString>& watchlistId) {
    if (selectedWatchlistIndex < 0)
        return QStringLiteral("all");
    if (watchlistId && !watchlistId->isEmpty())
        return *watchlistId;
    return QStringLiteral("tab_%1").arg(selectedWatchlistIndex);
}

} // namespace brakenvale::market_row_order
