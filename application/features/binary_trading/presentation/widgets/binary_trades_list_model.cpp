/*
 * Turns the trades of a BinaryTradingState into list rows and tells the attached views only what
 * changed. apply is the entry point and has two paths: while the trade and symbol lists are still
 * the ones last built from, it refreshes the open rows in place; otherwise build makes a complete
 * row vector and applyEntries merges it into m_entries as updates, insertions or a reset. build
 * also leaves behind the titles and the row numbers of the open trades, which the short path
 * relies on until the next build.
 */
#include "features/binary_trading/presentation/widgets/binary_trades_list_model.h"

#include "core/utils/soft_assert.h"
#include "core/utils/symbol_match.h"

#include <QLocale>
#include <QThread>

#include <algorithm>

namespace brakenvale::binary {

namespace {

// Zero is neutral, and so is NaN, since both comparisons fail for it.
BinaryRowTone toneOf(double amount) {
    if (amount > 0)
        return BinaryRowTone::win;
    if (amount < 0)
        return BinaryRowTone::loss;
    return BinaryRowTone::neutral;
}

// A trade whose symbol id is not in the symbol list falls back to its own asset symbol.
QString titleFor(const BinaryTrade& trade, const QHash<qint64, QString>& titles) {
    const auto it = titles.constFind(trade.symbolId);
    return it != titles.constEnd() ? *it : trade.assetSymbol;
}

} // namespace

double livePriceForTrade(const BinaryTrade& trade, const QHash<QString, double>& quotes,
                         const std::optional<BinaryTradeLiveProgress>& liveProgress) {
    // A mark of 0 or less counts as no price, just like a missing one.
    if (liveProgress && liveProgress->markPrice && *liveProgress->markPrice > 0)
        return *liveProgress->markPrice;
    if (quotes.isEmpty())
        return 0;
    // The price symbol has priority: the asset symbol is tried only when the first is empty or
    // leads to no quote above 0.
    for (const QString& raw : {trade.priceSymbol, trade.assetSymbol}) {
        SymbolMatcher matcher(raw);
        if (matcher.isEmpty())
            continue;
        const double exact = quotes.value(matcher.wantedKey(), 0);
        if (exact > 0)
            return exact;
        // Only keys with a price above 0 are offered to the matcher. With EURUSD at 0 and EURUSD.S
        // at 1.1, the exact lookup gives 0 and the list holds just EURUSD.S, so a dead quote
        // cannot win.
        QStringList keys;
        for (auto it = quotes.constBegin(); it != quotes.constEnd(); ++it)
            if (it.value() > 0)
                keys.append(it.key());
        if (const std::optional<QString> best = matcher.bestKeyOf(keys))
            return quotes.value(*best);
    }
    return 0;
}

BinaryTradesListModel::BinaryTradesListModel(QObject* parent) : QAbstractListModel(parent) {}

// A flat list has no children, so a valid parent must report 0 rows.
int BinaryTradesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant BinaryTradesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const BinaryTradeListEntry& e = m_entries[std::size_t(index.row())];
    if (role == EntryRole)
        return QVariant::fromValue(e);
    // Day headers fill only title, so their plain text comes from there; trade rows have theirs in
    // leftTop.
    if (role == Qt::DisplayRole)
        return e.kind == BinaryTradeListEntry::Kind::dayHeader ? e.title : e.leftTop;
    return {};
}

// The creation time wins over the entry time. A trade with neither is filed under the day of now,
// and that label is not cached because it depends on the clock.
QString BinaryTradesListModel::dayLabelOf(const BinaryTrade& trade, const QDateTime& now) {
    const std::optional<QDateTime> at = trade.createdAt ? trade.createdAt : trade.entryTime;
    const qint64 epoch = at ? at->toMSecsSinceEpoch() : now.toMSecsSinceEpoch();
    // The local calendar day is looked up once per trade, not at every tick.
    const auto cached = m_dayLabels.constFind(trade.id);
    // The stored epoch must match too: a trade that first had only an entry time and later gets a
    // different creation time has its label worked out again.
    if (at && cached != m_dayLabels.constEnd() && cached->first == epoch)
        return cached->second;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(epoch).toLocalTime();
    // English is used whatever the system locale, for example "5 MARCH". The label is also the
    // grouping key in build and part of the header's row key, so another format would change the
    // identity of the rows.
    const QString label = QLocale(QLocale::English).toString(local.date(), QStringLiteral("d MMMM")).toUpper();
    if (at)
        m_dayLabels.insert(trade.id, {epoch, label});
    return label;
}

BinaryTradeListEntry BinaryTradesListModel::openEntry(const BinaryTrade& trade, const QString& title,
                                                      const BinaryTradingState& state) const {
    BinaryTradeListEntry e;
    // build gives the settled row of this trade the same key, so a trade that closes can be
    // updated in place.
    e.key = QStringLiteral("trade:") + QString::number(trade.id);
    e.isUp = trade.isUp();
    const auto live = state.liveByTradeId.constFind(trade.id);
    const std::optional<BinaryTradeLiveProgress> progress =
        live != state.liveByTradeId.constEnd() ? std::optional<BinaryTradeLiveProgress>(*live) : std::nullopt;
    // No quotes are passed, so this gives the live mark or 0. Without a mark m_quotePrice is
    // asked, and if it is not set the result is computed from a price of 0.
    double price = livePriceForTrade(trade, {}, progress);
    if (price <= 0 && m_quotePrice)
        price = m_quotePrice(trade);
    const double result = trade.liveExpectedPnl(price);
    e.kind = BinaryTradeListEntry::Kind::openTrade;
    e.title = title;
    e.leftTop = title;
    e.rightTop = formatBinaryCountdown(trade.remainingAt(state.now));
    e.leftBottom = formatBinaryMoney(trade.amount);
    e.middleBottom = progress ? progress->livePctSummary().value_or(QString()) : QString();
    e.rightBottom = formatBinaryResultMoney(true, result);
    e.tone = toneOf(result);
    return e;
}

// Compares buffers, not contents: isSharedWith is true only while both lists point at the same
// implicitly shared data, so the cost does not grow with the history. An equal list in its own
// buffer takes the full build.
bool BinaryTradesListModel::tickOnly(const BinaryTradingState& state) const {
    return !m_entries.empty() && state.trades.isSharedWith(m_builtTrades) && state.symbols.isSharedWith(m_builtSymbols);
}

std::vector<BinaryTradeListEntry> BinaryTradesListModel::build(const BinaryTradingState& state) {
    m_titles.clear();
    for (const BinarySymbol& symbol : state.symbols)
        m_titles.insert(symbol.id, symbol.displayTitle());
    const QHash<qint64, QString>& titles = m_titles;
    m_openRows.clear();
    // These copies are shallow, and holding them is what makes tickOnly reliable: a later write to
    // the state's list must detach first, because its buffer has a second owner.
    m_builtTrades = state.trades;
    m_builtSymbols = state.symbols;
    int settledCount = 0;
    for (const BinaryTrade& trade : state.trades) {
        if (trade.isSettled())
            ++settledCount;
    }
    // Day groups in order of first appearance, trades in list order within each.
    QList<QString> dayOrder;
    // byDay finds the group and dayOrder keeps the sequence, since a QHash has no defined order of
    // iteration.
    QHash<QString, QList<int>> byDay;
    for (int i = 0; i < state.trades.size(); ++i) {
        const QString label = dayLabelOf(state.trades.at(i), state.now);
        auto it = byDay.find(label);
        if (it == byDay.end()) {
            dayOrder.append(label);
            it = byDay.insert(label, {});
        }
        it->append(i);
    }
    QHash<int, int> sequenceOf; // list index -> number
    int position = 0;
    for (int i = 0; i < state.trades.size(); ++i) {
        // The first settled trade in the list gets the highest number and the last gets 1. For
        // open, settled, settled the count is 2, so indexes 1 and 2 get the numbers 2 and 1, and
        // the open trade gets none.
        if (state.trades.at(i).isSettled())
            sequenceOf.insert(i, settledCount - position++);
    }
    std::vector<BinaryTradeListEntry> out;
    out.reserve(std::size_t(state.trades.size() + dayOrder.size()));
    const QString bullet = QStringLiteral("  \u2022  ");
    for (const QString& label : dayOrder) {
        BinaryTradeListEntry header;
        header.kind = BinaryTradeListEntry::Kind::dayHeader;
        header.key = QStringLiteral("day:") + label;
        header.title = label;
        out.push_back(header);
        for (int index : byDay.value(label)) {
            const BinaryTrade& trade = state.trades.at(index);
            BinaryTradeListEntry e;
            e.key = QStringLiteral("trade:") + QString::number(trade.id);
            e.isUp = trade.isUp();
            const QString title = titleFor(trade, titles);
            if (trade.isOpen()) {
                e = openEntry(trade, title, state);
                // out.size() is the row this entry is about to take, as nothing else is pushed
                // before it. apply later uses the pair to get from the row to its trade without a
                // search.
                m_openRows.emplace_back(int(out.size()), index);
            } else {
                // 0 marks a trade that is neither open nor settled; its title then shows the trade
                // id.
                const int number = sequenceOf.value(index, 0);
                auto cached = m_settledRows.find(trade.id);
                // The number has to be compared as well: an older page with settled trades raises
                // the numbers of rows whose trades stayed equal.
                if (cached != m_settledRows.end() && cached->number == number && cached->title == title &&
                    cached->trade == trade) {
                    out.push_back(cached->entry);
                    continue;
                }
                const QString word = trade.isWin()    ? QStringLiteral("WIN")
                                     : trade.isLoss() ? QStringLiteral("LOSS")
                                     : trade.isDraw() ? QStringLiteral("DRAW")
                                                      : trade.statusKey();
                e.kind = BinaryTradeListEntry::Kind::settledTrade;
                e.title = QStringLiteral("#%1 %2").arg(number > 0 ? qint64(number) : trade.id).arg(word);
                e.leftTop = e.title + bullet + (trade.isUp() ? QStringLiteral("UP") : QStringLiteral("DOWN")) + bullet +
                            QStringLiteral("Bid ") + formatBinaryAmount(trade.amount);
                // Both prices are needed for the "entry → exit" text; if either is missing, the
                // symbol title takes its place.
                e.leftBottom = trade.entryPrice && trade.exitPrice
                                   ? formatBinaryTradePrice(*trade.entryPrice) + QStringLiteral(" \u2192 ") +
                                         formatBinaryTradePrice(*trade.exitPrice)
                                   : title;
                e.rightBottom = formatBinaryMoney(trade.realizedPnl(), true);
                e.tone = trade.isWin()    ? BinaryRowTone::win
                         : trade.isLoss() ? BinaryRowTone::loss
                                          : BinaryRowTone::neutral;
                m_settledRows.insert(trade.id, SettledRow{trade, title, number, e});
            }
            out.push_back(std::move(e));
        }
    }
    return out;
}

void BinaryTradesListModel::apply(const BinaryTradingState& state) {
    BV_SOFT_ASSERT(QThread::currentThread() == thread(), "the trade history changes on its own thread");
    // Counts rows reported through dataChanged; inserted rows and a reset do not add to it.
    m_lastChanged = 0;
    if (tickOnly(state)) {
        // The clock or the live progress moved: only the open rows can change.
        for (const auto& [row, index] : m_openRows) {
            // The index is still valid because tickOnly has shown that this is the very list
            // m_openRows was made from.
            const BinaryTrade& trade = state.trades.at(index);
            BinaryTradeListEntry next = openEntry(trade, titleFor(trade, m_titles), state);
            if (next == m_entries[std::size_t(row)])
                continue;
            m_entries[std::size_t(row)] = std::move(next);
            const QModelIndex at = this->index(row);
            Q_EMIT dataChanged(at, at, {EntryRole, Qt::DisplayRole});
            ++m_lastChanged;
        }
        return;
    }
    applyEntries(build(state));
}

// Every path must leave m_entries equal to next, because build counted the row numbers in
// m_openRows against next.
void BinaryTradesListModel::applyEntries(std::vector<BinaryTradeListEntry> next) {
    const std::size_t oldSize = m_entries.size();
    auto sameKeys = [&](std::size_t oldFrom, std::size_t newFrom, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (m_entries[oldFrom + i].key != next[newFrom + i].key)
                return false;
        }
        return true;
    };
    // Takes the new offset first and the old one second, the reverse of sameKeys.
    auto changedRange = [&](std::size_t newFrom, std::size_t oldFrom, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (m_entries[oldFrom + i] == next[newFrom + i])
                continue;
            m_entries[oldFrom + i] = next[newFrom + i];
            const QModelIndex at = index(int(oldFrom + i));
            Q_EMIT dataChanged(at, at, {EntryRole, Qt::DisplayRole});
            ++m_lastChanged;
        }
    };
    // The first fill also comes through here: with oldSize 0 the key check has nothing to compare,
    // and all rows are inserted.
    if (next.size() >= oldSize && sameKeys(0, 0, oldSize)) {
        // The same rows, perhaps with more at the end (an older page).
        changedRange(0, 0, oldSize);
        if (next.size() > oldSize) {
            beginInsertRows(QModelIndex(), int(oldSize), int(next.size() - 1));
            m_entries.insert(m_entries.end(), next.begin() + qsizetype(oldSize), next.end());
            endInsertRows();
        }
        return;
    }
    // New trades of today at the head: the day header stays first, the rows come after it.
    if (oldSize > 0 && next.size() > oldSize && next.front().key == m_entries.front().key) {
        // Old rows H, A, B and new rows H, N, A, B give added = 1, so A and B are compared with
        // next from position 2 on. N is inserted at row 1, and only then are the other rows
        // updated, once both vectors agree on positions.
        const std::size_t added = next.size() - oldSize;
        if (sameKeys(1, 1 + added, oldSize - 1)) {
            beginInsertRows(QModelIndex(), 1, int(added));
            m_entries.insert(m_entries.begin() + 1, next.begin() + 1, next.begin() + 1 + qsizetype(added));
            endInsertRows();
            changedRange(0, 0, 1);
            changedRange(1 + added, 1 + added, oldSize - 1);
            return;
        }
    }
    // Reached when a new day puts another header first, when rows vanish or move, or when trades
    // arrive at both ends at once. Views drop their selection on a reset, so it comes last.
    beginResetModel();
    m_entries = std::move(next);
    endResetModel();
}

} // namespace brakenvale::binary
