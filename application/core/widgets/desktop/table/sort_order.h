#pragma once

#include "core/widgets/desktop/table/table_row_source.h"

#include <vector>

namespace brakenvale {

// One row to put in order: its sort value (kept alive by the caller during the sort), the
// rank it keeps among equal values (lower first in both directions) and the id handed back.
struct SortItem {
    const SortValue* value = nullptr;
    qint64 tie = 0;
    int id = 0;
};

// The ids of `items` in a table's order: by value as sortValueLess orders them (kinds first,
// none first), reversed when descending, equal values by tie (then by their place in `items`).
// Each value is read once into a plain key: numbers sort as ordered integers without a
// comparison, texts by their first characters before a whole-text compare; no comparison
// touches a variant or allocates.
std::vector<int> sortedItemIds(std::vector<SortItem> items, bool ascending);

// A row whose key is a number already made plain by orderedSortKey: for a column of numbers
// of one kind, the same order as sortedItemIds without a SortValue per row.
struct KeyedSortItem {
    quint64 key = 0;
    qint64 tie = 0;
    int id = 0;
};
// Numbers as unsigned integers of the order sortValueLess gives them.
quint64 orderedSortKey(qint64 value);
quint64 orderedSortKey(double value);
std::vector<int> sortedKeyedIds(std::vector<KeyedSortItem> items, bool ascending);

} // namespace brakenvale
