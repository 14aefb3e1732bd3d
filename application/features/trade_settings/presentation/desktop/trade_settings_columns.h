#pragma once
// The trade settings tables' column descriptions: what the exchange and symbol lists of each tab
// show and sort by of each column, on the trade settings page and in its equity view. The screens
// and their tests read them; a column is added here only. The selection table puts its tick
// column before them.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <functional>
#include <optional>

namespace brakenvale::trade_settings {

// A tap on an exchange's link.
using TradeSettingsOpenExchange = std::function<void(const TradeSetting& row)>;

// The page's list of tab `tab` (margin, brokerage, leverage, trade seconds): the exchange (a link
// to its symbols, but under leverage) or the symbol, the tab's values ("-" for none), when and by
// whom it changed. The values sort by the text as the server sent it, so numbers sort as text.
TableColumnDescriptions<TradeSetting> tradeSettingsColumns(int tab, bool symbols,
                                                           TradeSettingsOpenExchange openExchange = {});

// The equity view's list of tab `tab` (brokerage, interest): the exchange (a link to its symbols)
// or the symbol, the tab's values and when and by whom it changed. A symbol without a value of its
// own shows its exchange's (`exchange`) marked " (exchange)", else "-"; the values sort nowhere.
TableColumnDescriptions<TradeSetting> equityTradeSettingsColumns(int tab, bool symbols,
                                                                 std::optional<TradeSetting> exchange = std::nullopt,
                                                                 TradeSettingsOpenExchange openExchange = {});

} // namespace brakenvale::trade_settings
