#pragma once

#include "core/widgets/desktop/table/view_table_column.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/trades/domain/trade.h"

#include <QList>
#include <QString>

namespace brakenvale {

// The columns and plain texts of a list of trades shown as texts only (the realised P&L
// drill-down; the trades book has its own description, trades_book_columns.h). Numbers have two
// decimals, "." and no grouping; times are local "dd/MM/yyyy | hh:mm:ss AM"; anything absent or
// blank is "-".
class TradesTableExport {
public:
    // The client's layout, or the back office's (order id and location for administrators
    // only); the equity layout adds its brokerage and interest columns.
    static QList<ViewTableColumn> columns(bool isAdmin, bool isClient, bool isEquity);
    static QString cellValue(const Trade& trade, const ViewTableColumn& column,
                             const QList<SymbolFilterOption>& symbolOptions);
    // The symbol shown for a trade: its own title when that differs from the symbol, else the
    // symbol filter's label of the symbol.
    static QString symbolLabel(const Trade& trade, const QList<SymbolFilterOption>& symbolOptions);

    // A text amount with two decimals, "-" when it is blank or not a number.
    static QString rawAmount(const QString& text);
    static QString number(double value);
};

} // namespace brakenvale
