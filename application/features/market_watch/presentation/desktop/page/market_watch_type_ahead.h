#pragma once

#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QKeyEvent;
class QTimer;

namespace brakenvale {

// The characters typed on one market watch page, gathered into one upper-case query that
// empties itself a while after the last one (1,200 ms). The page owns it and hands it to its
// quote table, so both search with the same query.
class MarketWatchTypeAheadController final : public QuoteTableTypeAhead {
public:
    explicit MarketWatchTypeAheadController(std::chrono::milliseconds resetAfter = std::chrono::milliseconds(1200));
    ~MarketWatchTypeAheadController() override;

    // One ASCII letter or digit is appended (upper-cased) and the reset timer starts again;
    // the new query is returned. Any other text changes nothing and gives none.
    std::optional<QString> absorbCharacter(const QString& text);
    std::optional<QString> absorbCharacter(const QKeyEvent& event) override;
    void reset() override;
    const QString& buffer() const { return m_buffer; }

    // The character of a key press without Ctrl, Meta or Alt (Shift allowed); none otherwise.
    static std::optional<QString> characterFromEvent(const QKeyEvent& event);
    static bool hasBlockingModifier(Qt::KeyboardModifiers modifiers);

private:
    QString m_buffer;
    std::chrono::milliseconds m_resetAfter;
    QPointer<QTimer> m_timer;
};

// Every run of white space removed, then lower case.
QString normalizeMarketWatchSearchText(const QString& text);
// Whether the row's symbol, label, title, exchange+symbol or "exchange symbol" contains the query.
bool marketWatchItemMatchesTypeAhead(const QString& label, const MarketItem& row, const QString& query);
// The first matching row after `start`, wrapping round and trying `start` last; -1 when none.
int findMarketWatchTypeAheadIndex(const QList<MarketItem>& rows, const std::function<QString(const MarketItem&)>& label,
                                  const QString& query, int start);
// The page's label of a row: its trimmed title, else its symbol.
QString marketWatchRowLabel(const MarketItem& row);

// The selected row (filtered rows first, then all rows); none for no selection or "__top__".
std::optional<MarketItem> resolveSelectedMarketWatchItem(const MarketWatchData& loaded);
// The row of an exchange and symbol (trimmed, upper-cased, blanks removed; an empty exchange
// matches any), filtered rows first; none for an empty symbol.
std::optional<MarketItem> findMatchingMarketWatchItem(const MarketWatchData& loaded, const QString& exchange,
                                                      const QString& symbol);

} // namespace brakenvale
