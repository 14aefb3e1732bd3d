/*
 * Counts header lines, compares column definitions and builds columns whose alignment follows
 * `numeric`; the second builder starts from the first and adds right alignment for numbers.
 */
#include "core/widgets/desktop/table/view_table_column.h"

#include <algorithm>
#include <utility>

namespace brakenvale {

// A label "Net\nvalue" holds one break, so it gives 2 with `headerLines` 1, and 3 with
// `headerLines` 3.
int ViewTableColumn::effectiveHeaderLines() const {
    return std::max<int>(headerLines, int(label.count(QLatin1Char('\n'))) + 1);
}

bool ViewTableColumn::operator==(const ViewTableColumn& other) const {
    return id == other.id && label == other.label && width == other.width && numeric == other.numeric &&
           sortable == other.sortable && hasHeaderContent() == other.hasHeaderContent() &&
           alignment == other.alignment && noCellPadding == other.noCellPadding && headerLines == other.headerLines &&
           bool(editor) == bool(other.editor);
}

ViewTableColumn textLeftColumn(QString id, QString label, double width, bool numeric) {
    ViewTableColumn c{.id = std::move(id), .label = std::move(label), .width = width, .numeric = numeric};
    // A numeric column is left with no alignment, which the cell painter reads as centre.
    if (!numeric)
        c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return c;
}

ViewTableColumn textLeftNumbersRightColumn(QString id, QString label, double width, bool numeric) {
    ViewTableColumn c = textLeftColumn(std::move(id), std::move(label), width, numeric);
    if (numeric)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace brakenvale
