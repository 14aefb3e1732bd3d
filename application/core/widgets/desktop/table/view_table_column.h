#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brakenvale {

// Custom content of a header cell (for example a select-all check box): painted by the header
// and tapped through it. A column with header content shows no label and cannot be sorted,
// dragged, resized or dropped on.
struct HeaderContent {
    std::function<void(QPainter& painter, const QRectF& cell, bool dark)> paint;
    std::function<void()> onTap;
};

// The live widget (a field, a tick box) over a column's cell of the row keyed `rowKey`, made under
// `parent`; none for a row that takes no editor.
using CellEditorFactory = std::function<QWidget*(const QString& rowKey, QWidget* parent)>;
// Brings the placed editor of the row keyed `rowKey` to what the screen now holds.
using CellEditorRefresh = std::function<void(const QString& rowKey, QWidget* editor)>;

// A column's live widgets: `make` places one on a row in view, `refresh` brings a placed one up
// to date after a change (none: it stays as made).
struct CellEditor {
    CellEditorFactory make{};
    CellEditorRefresh refresh{};

    explicit operator bool() const { return bool(make); }
};

// One column of the data table, its footer and its exports. An immutable value; screens
// usually declare their column lists as constants.
struct ViewTableColumn {
    QString id{};     // unique within one table: key of widths, sort, reorder, footer and export
    QString label{};  // "\n" splits it into lines; shown upper-cased; may be empty
    double width = 0; // declared width, also the smallest width the user can drag it to
    bool numeric = false;
    bool sortable = true;
    std::optional<HeaderContent> headerContent{};
    std::optional<Qt::Alignment> alignment{}; // none: centre
    bool noCellPadding = false;
    int headerLines = 1;
    // The editor over this column's cells, placed by the table's `TableCellEditors` on the rows
    // in view. None: the column only paints its cells.
    CellEditor editor{};

    bool hasHeaderContent() const { return headerContent.has_value(); }
    // The larger of headerLines and the number of lines of the label.
    int effectiveHeaderLines() const;
    // Same definition apart from header content and the editor, which hold functions and are
    // compared by presence only.
    bool operator==(const ViewTableColumn& other) const;
};

// A column whose text cells (a column not `numeric`) are left-aligned; numbers stay where the
// table puts them.
ViewTableColumn textLeftColumn(QString id, QString label, double width, bool numeric);
// The same with the numbers right-aligned.
ViewTableColumn textLeftNumbersRightColumn(QString id, QString label, double width, bool numeric);

} // namespace brakenvale
