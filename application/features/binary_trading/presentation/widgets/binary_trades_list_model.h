#pragma once

#include "features/binary_trading/presentation/binary_trading_state.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>
#include <vector>

namespace brakenvale::binary {

// The colour a figure of the trade history carries.
enum class BinaryRowTone { neutral, win, loss };

// What one line of the trade history shows: a day header, an open trade with its countdown and
// live result, or a settled (or other) trade with its outcome.
struct BinaryTradeListEntry {
    enum class Kind { dayHeader, openTrade, settledTrade };
    Kind kind = Kind::dayHeader;
    QString key{}; // "day:<label>" or "trade:<id>"
    QString title{};
    QString leftTop{};
    QString rightTop{};
    QString leftBottom{};
    QString middleBottom{};
    QString rightBottom{};
    BinaryRowTone tone = BinaryRowTone::neutral;
    bool isUp = true;
    bool operator==(const BinaryTradeListEntry&) const = default;
};

// The trade history as a list: day groups in order of first appearance, open rows with their
// countdown and live result, settled rows numbered oldest first. A new state changes only the
// rows whose texts changed (`dataChanged` on those rows alone); new trades at the head or older
// pages at the end are inserted; only another order of the list resets it.
class BinaryTradesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1 };
    // The live price of an open trade from the market watch's quotes; 0 when none.
    using QuotePrice = std::function<double(const BinaryTrade&)>;

    explicit BinaryTradesListModel(QObject* parent = nullptr);

    void setQuotePrice(QuotePrice quotePrice) { m_quotePrice = std::move(quotePrice); }
    void apply(const BinaryTradingState& state);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const BinaryTradeListEntry& entry(int row) const { return m_entries.at(std::size_t(row)); }

    // Diagnostics and the benchmark: how many rows the last apply repainted.
    int lastChangedRows() const { return m_lastChanged; }

private:
    QString dayLabelOf(const BinaryTrade& trade, const QDateTime& now);
    std::vector<BinaryTradeListEntry> build(const BinaryTradingState& state);
    BinaryTradeListEntry openEntry(const BinaryTrade& trade, const QString& title,
                                   const BinaryTradingState& state) const;
    void applyEntries(std::vector<BinaryTradeListEntry> next);
    bool tickOnly(const BinaryTradingState& state) const;

    // What the rows were built from: a state that shares both lists (the clock or the live
    // progress moved) only refreshes the open rows.
    QList<BinaryTrade> m_builtTrades;
    QList<BinarySymbol> m_builtSymbols;
    QHash<qint64, QString> m_titles;
    std::vector<std::pair<int, int>> m_openRows; // entry row -> trade index

    std::vector<BinaryTradeListEntry> m_entries;
    QHash<qint64, std::pair<qint64, QString>> m_dayLabels; // trade id -> (epoch ms, label)
    // A settled row's texts change only with its trade, title or number: kept per trade id.
    struct SettledRow {
        BinaryTrade trade{};
        QString title{};
        int number = 0;
        BinaryTradeListEntry entry{};
    };
    QHash<qint64, SettledRow> m_settledRows;
    QuotePrice m_quotePrice;
    int m_lastChanged = 0;
};

// The live price of a trade: its live mark when above 0, else the quote above 0 that
// SymbolMatcher finds for its price symbol, else for its asset symbol (the exact key first,
// then the ".S" variant, then a loose match that never takes another instrument).
double livePriceForTrade(const BinaryTrade& trade, const QHash<QString, double>& quotes,
                         const std::optional<BinaryTradeLiveProgress>& liveProgress);

} // namespace brakenvale::binary

Q_DECLARE_METATYPE(brakenvale::binary::BinaryTradeListEntry)
