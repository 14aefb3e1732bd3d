/*
 * Computes column order, widths and header sizes for a table from the declared columns and the
 * user's `ColumnState`. Widths are stored unscaled and multiplied by the stretch factor only when
 * they are read for display, so a resize has to divide by the same factor before it stores. A
 * hand-resized column is remembered by id, and content fit skips it from then on. Width
 * initialization comes before content fit, since it removes stale ids and sets the declared widths
 * that the fit then replaces.
 */
#include "core/widgets/desktop/table/column_state.h"

#include <algorithm>

namespace brakenvale::table_columns {

namespace {

int indexOfId(const QList<ViewTableColumn>& columns, const QString& id) {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].id == id)
            return i;
    }
    return -1;
}

QString firstLineOfTitle(const QString& text) {
    const auto newline = text.indexOf(QLatin1Char('\n'));
    return newline < 0 ? text : text.left(newline);
}

} // namespace

int headerLineCount(const QList<ViewTableColumn>& columns) {
    int lines = 1;
    for (const auto& c : columns)
        lines = std::max(lines, c.effectiveHeaderLines());
    return lines;
}

// A `given` height is returned as it is, with neither factor applied. Otherwise the larger factor
// wins and they are not multiplied together: two lines with heightFactor 1 and textScale 1.25 give
// 52 * 1.25 = 65.
double headerHeight(const QList<ViewTableColumn>& columns, std::optional<double> given,
                    double heightFactor, double textScale) {
    if (given)
        return *given;
    const int lines = headerLineCount(columns);
    const double base = lines >= 3 ? 58 : lines == 2 ? 52 : 38;
    return std::max(base * heightFactor, base * textScale);
}

double headerLabelFontSize(const ViewTableColumn& column, std::optional<double> given) {
    const int lines = column.effectiveHeaderLines();
    // With 12 given, a two-line label gets 11 and a three-line one 10.
    if (given)
        return *given - (lines >= 3 ? 2 : lines == 2 ? 1 : 0);
    return lines == 2 ? 11 : 10;
}

double totalOriginalWidth(const QList<ViewTableColumn>& columns) {
    double total = 0;
    for (const auto& c : columns)
        total += c.width;
    return total;
}

double scaleFactor(const QList<ViewTableColumn>& columns, double availableWidth, bool stretch) {
    const double total = totalOriginalWidth(columns);
    // The test on `total` also keeps the division below away from zero when there are no columns.
    // Declared widths of 400 in 600 available give 1.5.
    if (!stretch || total <= 0 || total >= availableWidth)
        return 1;
    return std::max(1.0, availableWidth / total);
}

double currentWidth(const ColumnState& state, const ViewTableColumn& column) {
    return state.columnWidths.value(column.id, column.width);
}

double displayedWidth(const ColumnState& state, const ViewTableColumn& column, double scale) {
    return currentWidth(state, column) * scale;
}

double tableWidth(const ColumnState& state, double scale) {
    double total = 0;
    for (const auto& c : state.activeColumns)
        total += displayedWidth(state, c, scale);
    return total;
}

QList<ViewTableColumn> columnsAtDisplayedWidths(const ColumnState& state, double scale) {
    QList<ViewTableColumn> out = state.activeColumns;
    for (auto& c : out)
        c.width = displayedWidth(state, c, scale);
    return out;
}

// Order counts: the same ids in another order are not the same.
bool sameColumnIds(const QList<ViewTableColumn>& a, const QList<ViewTableColumn>& b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id)
            return false;
    }
    return true;
}

// An active column whose id has no new definition stays as it was, and a new id is not added here.
void syncActiveColumnDefinitions(ColumnState& state, const QList<ViewTableColumn>& columns) {
    for (auto& active : state.activeColumns) {
        const int i = indexOfId(columns, active.id);
        if (i >= 0)
            active = columns[i];
    }
}

void initializeColumnWidths(ColumnState& state, const QList<ViewTableColumn>& columns,
                            bool preserveManual) {
    QSet<QString> ids;
    for (const auto& c : columns)
        ids.insert(c.id);
    // `erase` returns the next entry, so the iterator is advanced by hand only past entries that
    // stay.
    for (auto it = state.columnWidths.begin(); it != state.columnWidths.end();) {
        it = ids.contains(it.key()) ? std::next(it) : state.columnWidths.erase(it);
    }
    for (auto it = state.manuallyResizedIds.begin(); it != state.manuallyResizedIds.end();) {
        it = ids.contains(*it) ? std::next(it) : state.manuallyResizedIds.erase(it);
    }
    // Must come before the loop below, which skips marked columns only when `preserveManual` is
    // set.
    if (!preserveManual)
        state.manuallyResizedIds.clear();
    for (const auto& c : columns) {
        if (preserveManual && state.manuallyResizedIds.contains(c.id))
            continue;
        state.columnWidths.insert(c.id, c.width);
    }
}

// The result starts from the declared width, not the current one, so a repeated fit can shrink a
// column back when its content gets shorter. A sortable header 60 wide needs 76; with a widest
// cell of 90 the column becomes 122, or stays at 150 if that is declared.
void applyContentFit(ColumnState& state, const QList<ViewTableColumn>& columns,
                     const ContentFitInput& input) {
    for (const auto& column : columns) {
        if (state.manuallyResizedIds.contains(column.id))
            continue;
        double w = input.measureHeader ? input.measureHeader(firstLineOfTitle(column.label)) : 0;
        if (column.sortable)
            w += kSortIconAllowance;
        // The batch measurer gets whole texts, empty ones and line breaks included, so it has to
        // cut each to its first line itself, as `ContentFitMeasurer::widest` does.
        if (input.fitText && input.widestCell) {
            QStringList texts;
            texts.reserve(input.rowCount);
            for (int row = 0; row < input.rowCount; ++row)
                texts.append(input.fitText(row, column));
            w = std::max(w, input.widestCell(texts));
        } else if (input.fitText && input.measureCell) {
            for (int row = 0; row < input.rowCount; ++row) {
                const QString text = input.fitText(row, column);
                if (!text.isEmpty())
                    w = std::max(w, input.measureCell(firstLineOfTitle(text)));
            }
        }
        // Measured with `measureCell` even when the batch measurer handled the rows; without
        // `measureCell` the extra text is ignored.
        const QString extra = input.extraTexts.value(column.id);
        if (!extra.isEmpty() && input.measureCell)
            w = std::max(w, input.measureCell(firstLineOfTitle(extra)));
        state.columnWidths.insert(column.id, std::max(w + kContentFitExtra, column.width));
    }
}

bool resizeColumn(ColumnState& state, const QString& id, double dx, double scale) {
    if (dx == 0 || scale <= 0)
        return false;
    const int i = indexOfId(state.activeColumns, id);
    if (i < 0)
        return false;
    const auto& column = state.activeColumns[i];
    const double current = currentWidth(state, column);
    // The drag is added in displayed pixels and converted back: 100 stored at scale 1.5 with dx 30
    // shows 180 and stores 120. The floor applies to the displayed width, so the stored one can
    // fall below the declared width.
    const double displayed = std::max(current * scale + dx, column.width);
    const double stored = displayed / scale;
    // Marked even when the width ends up unchanged, so a drag stopped by the floor still takes the
    // column out of content fit.
    state.manuallyResizedIds.insert(id);
    if (stored == current)
        return false;
    state.columnWidths.insert(id, stored);
    return true;
}

bool reorderColumns(QList<ViewTableColumn>& columns, const QString& draggedId, const QString& targetId) {
    if (draggedId == targetId)
        return false;
    const int from = indexOfId(columns, draggedId);
    const int to = indexOfId(columns, targetId);
    if (from < 0 || to < 0)
        return false;
    // `to` is not adjusted after the removal. In A B C D, A dropped on C gives B C A D, while D
    // dropped on B gives A D B C. At most `to` equals the shortened list's size, which appends.
    auto dragged = columns.takeAt(from);
    columns.insert(to, std::move(dragged));
    return true;
}

} // namespace brakenvale::table_columns
