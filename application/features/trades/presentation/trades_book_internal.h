#pragma once
// Shared by the trades book's files (the book, its columns and cells, its delete and reject
// actions): the symbol a trade shows and the value a column sorts it by.
#include "core/widgets/desktop/table/table_row_source.h"
#include "features/trades/domain/trades_book_rules.h"

#include <QString>

namespace brakenvale {

// The symbol's title, or its code when it has none.
QString tradesDisplaySymbol(const Trade& t);

SortValue tradesSortValue(const Trade& t, const QString& id);

} // namespace brakenvale
