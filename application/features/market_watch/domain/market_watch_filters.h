#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The filters of the market watch: the rows a tab shows, the pruning of an exchange's rows by a
// fresh symbol list, the option-chain dropdown merge and the rows a symbol selection makes.
namespace market_watch_filters {

// The rows to show: never rows of an exchange hidden for the session; on the All tab
// (`selectedWatchlistIndex` below 0) never rows of the binary exchange.
QList<MarketItem> applyFilters(const QList<MarketItem>& rows, int selectedWatchlistIndex, bool appleReviewSession);

// Rows of the exchange (by exchange key) stay only when their symbol id or symbol is among the
// symbols; an empty list drops every row of the exchange; a blank exchange changes nothing.
QList<MarketItem> pruneItemsForExchangeSymbols(const QList<MarketItem>& rows, const QString& exchange,
                                               const QList<SymbolSetting>& symbols);

// The symbol keys the option-chain dropdown shows for the chosen expiry and option type.
QStringList cePeVisibleDropdownSymbolKeys(const MarketWatchData& state);
// The dropdown's selection kept together with the tab's symbols it hides (option-chain
// exchanges with an option type or an expiry chosen); otherwise the selection as it is.
QStringList mergeCePeDropdownSelection(const MarketWatchData& state, const QStringList& selection);

// A row for a symbol that has no row yet: from the state's exchange filter, the symbol's setting
// among the candidates and its live quote; `now` stands in for a quote without its own time.
MarketItem placeholderMarketRow(const QString& symbol, const MarketWatchData& state,
                                const QList<SymbolSetting>& candidates, const QDateTime& now);

// What a symbol selection does to the tab shown.
struct SymbolSelectionOutcome {
    QList<MarketItem> rows{};
    QList<MarketItem> removed{};
    QList<MarketItem> added{};
    bool changed = false;                       // a named tab whose rows did not change only takes the selection
    bool limitExceeded = false;                 // more than 100 rows after adding: refused, nothing changes
    std::optional<QStringList> selectedSymbols{}; // none when the selection is empty
};
// `nowMs` numbers the placeholder rows of a named tab (one more per row added by the event).
SymbolSelectionOutcome applySymbolSelection(const MarketWatchData& state, const QStringList& symbols,
                                            const QList<SymbolSetting>& candidates, const QDateTime& now, qint64 nowMs);

} // namespace market_watch_filters

} // namespace brakenvale
