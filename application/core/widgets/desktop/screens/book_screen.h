#pragma once

#include "core/widgets/desktop/screens/list_screen.h"

namespace brakenvale {

template <class Row>
struct BookScreenOptions : ListScreenOptions<Row> {
    BookFilterChoices choices{};
    // False: the frame's own `filterBar` stands (none: the book has no bar).
    bool bookBar = true;
};

// A live book (orders, trades, positions): the book filter bar over a keyed live table that
// live messages of the book's feed merge into by key, with totals, record count, paging and
// the exports (server-side for administrators when the frame's `exporting.server` is given).
template <class Row>
class BookScreen : public ListScreen<Row> {
public:
    using Options = BookScreenOptions<Row>;

    explicit BookScreen(Options options, QWidget* parent = nullptr)
        : ListScreen<Row>(withBookBar(std::move(options)), parent) {}

private:
    static ListScreenOptions<Row> withBookBar(Options options) {
        if (options.bookBar)
            options.frame.filterBar = bookFilterBarOptions(options.choices);
        return std::move(static_cast<ListScreenOptions<Row>&>(options));
    }
};

} // namespace brakenvale
