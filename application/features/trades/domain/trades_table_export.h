#pragma once

#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/trades/domain/trade.h"

#include <QList>
#include <QString>

namespace brakenvale {

// The texts a trade's tables share (the Trades book, trades_book_columns.h, and the realised
// P&L drill-down, each with its own column description).
class TradesTableExport {
public:
    // The symbol shown for a trade: its own title when that differs from the symbol, else the
    // symbol filter's label of the symbol.
    static QString symbolLabel(const Trade& trade, const QList<SymbolFilterOption>& symbolOptions);
};

} // namespace brakenvale
