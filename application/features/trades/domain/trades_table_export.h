#pragma once

#include "core/widgets/desktop/table/view_table_column.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/trades/domain/trade.h"

#include <QList>
#include <QString>

namespace brakenvale {

// The columns and cell texts of the trades book's exports. Numbers have two decimals, "." and
// no grouping; times are local "dd/MM/yyyy | hh:mm:ss AM"; anything absent or blank is "-".
class TradesTableExport {
public:
    // The export of the rows on screen: the client's layout, or the back office's (order id and
    // location for administrators only); the equity tab adds its brokerage and interest columns.
    static QList<ViewTableColumn> columns(bool isAdmin, bool isClient, bool isEquity);
    static QString cellValue(const Trade& trade, const ViewTableColumn& column,
                             const QList<SymbolFilterOption>& symbolOptions);
    // The symbol shown for a trade: its own title when that differs from the symbol, else the
    // symbol filter's label of the symbol.
    static QString symbolLabel(const Trade& trade, const QList<SymbolFilterOption>& symbolOptions);

    // The fixed column list of an export of any list of trades: the equity brokerage columns
    // only when every trade is an equity trade.
    static QList<ViewTableColumn> bookColumns(const QList<Trade>& trades);
    static QString bookCellValue(const Trade& trade, const ViewTableColumn& column);

    // A text amount with two decimals, "-" when it is blank or not a number.
    static QString rawAmount(const QString& text);
    static QString number(double value);
};

} // namespace brakenvale
