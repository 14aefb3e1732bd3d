#include "core/widgets/desktop/table/view_table_column.h"

#include <algorithm>

namespace brakenvale {

int ViewTableColumn::effectiveHeaderLines() const {
    return std::max<int>(headerLines, int(label.count(QLatin1Char('\n'))) + 1);
}

bool ViewTableColumn::operator==(const ViewTableColumn& other) const {
    return id == other.id && label == other.label && width == other.width
        && numeric == other.numeric && sortable == other.sortable
        && hasHeaderContent() == other.hasHeaderContent() && alignment == other.alignment
        && noCellPadding == other.noCellPadding && headerLines == other.headerLines;
}

} // namespace brakenvale
