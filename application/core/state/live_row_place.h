#pragma once

#include <utility>

namespace brakenvale {

// Where a row of a key a list does not hold yet goes when it arrives live (a stream's message,
// not a page): the books are read newest first, so a new fill, order or position lands on top
// of them, in the state holder's rows and on the screen alike; pages keep the server's order.
enum class LiveRowPlace { first, last };

// The books' rule, the one their holders and their screens both follow.
inline constexpr LiveRowPlace kBookLiveRowPlace = LiveRowPlace::first;

// Adds `row` (of a key `rows` does not hold) where `place` puts a live row.
template <class List, class Row>
void placeNewLiveRow(List& rows, Row&& row, LiveRowPlace place = kBookLiveRowPlace) {
    if (place == LiveRowPlace::first)
        rows.insert(rows.begin(), std::forward<Row>(row));
    else
        rows.push_back(std::forward<Row>(row));
}

} // namespace brakenvale
