#pragma once

#include "features/order_entry/domain/trade_lot_quantity.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"
#include "features/settings_views/domain/brokerage_margin.h"

#include <optional>

namespace brakenvale::settings_views {

// The symbol the calculator's live quotes and look-ups go by: the resolved one when set; else,
// among the market watch's symbol records of the row's exchange, the one with the row's symbol
// id, else the first whose symbol loosely matches; else the row's symbol trimmed.
QString marginCalculatorCanonicalSymbol(const TradeMargin& row, const TradeMarketSnapshot* snapshot,
                                        const std::optional<QString>& resolved = std::nullopt);

// The price: the live quote's last when positive, else the mean of bid and ask when both are
// positive, else whichever is; failing a quote, the market watch row's last price, else its
// close; else 0.
double marginCalculatorPrice(const TradeMargin& row, const TradeMarketSnapshot* snapshot, const QString& canonical);

// The lot size (at least 1) from the market watch, 1 when nothing is known.
qint64 marginCalculatorLotSize(const TradeMargin& row, const TradeMarketSnapshot* snapshot, const QString& canonical);

// The lot buttons: up from ⌊lots⌋ + 1 (1 below one lot); down from quantity − 1 below one lot,
// else from ⌊lots⌋ − 1 (raised to the minimum lot). None where the button does nothing.
TradeLotQuantityValues marginCalculatorLotUp(const TradeLotQuantity& converter, double lots);
std::optional<TradeLotQuantityValues> marginCalculatorLotDown(const TradeLotQuantity& converter, qint64 quantity,
                                                              double lots);

// "-" for a value not above 0; two decimals when it has a fraction, none otherwise.
QString formatMarginCalculatorValue(double value);

} // namespace brakenvale::settings_views
