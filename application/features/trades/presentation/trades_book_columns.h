#pragma once
// The trades book's one column description: what the table shows, sorts by, measures and
// exports of each column, for each layout (the client's, the back office's) and tab. The book,
// its export and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"
#include "features/trades/presentation/trades_book.h"

#include <QString>

#include <functional>

namespace brakenvale {

// What the trades book's cells read beyond the trade itself.
struct TradesColumnsInput {
    TradesBookRoles roles{};
    TradesBookTab tab = TradesBookTab::futures;
    // The symbol filter's labels: a symbol without a title of its own shows its label.
    std::function<QList<SymbolFilterOption>()> symbols{};
    // With bulk selection, the book's check box and action cells (none: an empty cell).
    std::function<CellContent(const Trade&)> selection{};
    std::function<CellContent(const Trade&)> actions{};
};

// The columns for the roles and the tab: the client's thirteen (seventeen on the equity tab),
// or the back office's with order id and location for administrators and the selection and
// action columns (on screen only) with bulk selection.
TableColumnDescriptions<Trade> tradesBookColumns(const TradesColumnsInput& input);

// The symbol's title, or its code when it has none.
QString tradesDisplaySymbol(const Trade& t);

} // namespace brakenvale
