#pragma once

#include "core/widgets/desktop/table/view_table_column.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// The user's view of a table's columns: order, widths and which widths were set by hand.
// View state only: never stored, never reported to the screen. Pure functions below.
struct ColumnState {
    QList<ViewTableColumn> activeColumns{};
    QHash<QString, double> columnWidths{}; // unscaled
    QSet<QString> manuallyResizedIds{};
};

namespace table_columns {

inline constexpr double kResizeHandleWidth = 12;
inline constexpr double kContentFitExtra = 32;
inline constexpr double kSortIconAllowance = 16;

// The largest effective line count of the columns, at least 1.
int headerLineCount(const QList<ViewTableColumn>& columns);
// `given` when set; else 58, 52 or 38 for 3+, 2 or 1 lines, each at least that times textScale.
double headerHeight(const QList<ViewTableColumn>& columns, std::optional<double> given,
                    double heightFactor = 1, double textScale = 1);
// S, S-1, S-2 by the column's own line count with `given` S; else 10, 11, 10.
double headerLabelFontSize(const ViewTableColumn& column, std::optional<double> given);

double totalOriginalWidth(const QList<ViewTableColumn>& columns);
// availableWidth / declared total when stretching and the declared total is below it; never
// below 1. Computed from declared widths, not current ones.
double scaleFactor(const QList<ViewTableColumn>& columns, double availableWidth, bool stretch);
double currentWidth(const ColumnState& state, const ViewTableColumn& column);
double displayedWidth(const ColumnState& state, const ViewTableColumn& column, double scale);
double tableWidth(const ColumnState& state, double scale);
// Copies of the active columns in the user's order with `width` set to the displayed width.
QList<ViewTableColumn> columnsAtDisplayedWidths(const ColumnState& state, double scale);

bool sameColumnIds(const QList<ViewTableColumn>& a, const QList<ViewTableColumn>& b);
// Keeps the user's order and takes the new definitions by id.
void syncActiveColumnDefinitions(ColumnState& state, const QList<ViewTableColumn>& columns);
// Drops widths and manual marks of ids that are gone; declared widths for the others (manual
// ones kept when `preserveManual`). Content fit is the caller's next step.
void initializeColumnWidths(ColumnState& state, const QList<ViewTableColumn>& columns,
                            bool preserveManual);

// What content fit measures. `measureCell`/`measureHeader` give the width of a text's first
// line. `widestCell`, when given, answers the widest of a column's cell texts at once (see
// ContentFitMeasurer), which spares laying out every text one by one.
struct ContentFitInput {
    int rowCount = 0;
    std::function<QString(int row, const ViewTableColumn& column)> fitText;
    QHash<QString, QString> extraTexts{};
    std::function<double(const QString&)> measureCell;
    std::function<double(const QString&)> measureHeader;
    std::function<double(const QStringList&)> widestCell;
};
// Widens (never narrows) every column not resized by hand to its content plus 32.
void applyContentFit(ColumnState& state, const QList<ViewTableColumn>& columns,
                     const ContentFitInput& input);

// A drag of the resize handle by dx displayed pixels; the displayed width never goes below the
// declared width, with no upper limit. Returns whether the width changed.
bool resizeColumn(ColumnState& state, const QString& id, double dx, double scale);

// The drop rule: the dragged column is removed, then inserted at the index the target had
// before the removal. Returns whether the order changed.
bool reorderColumns(QList<ViewTableColumn>& columns, const QString& draggedId, const QString& targetId);

} // namespace table_columns
} // namespace brakenvale
