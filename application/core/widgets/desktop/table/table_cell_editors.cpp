/*
 * Keeps live widgets over the visible cells of columns that have an editor. Scrolling, model
 * resets and layout changes run `place` at once; section changes, viewport resizes and shows, and
 * row inserts or removals go through `schedule`, which gathers them into one later run. `place`
 * works out the rows in view, makes or reuses a widget for each row key and column in `m_placed`,
 * then drops the entries it did not want. The map holds guarded pointers, so a widget deleted
 * elsewhere reads as null.
 */
#include "core/widgets/desktop/table/table_cell_editors.h"

#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace brakenvale {

TableCellEditors::TableCellEditors(ViewDataTable& table) : QObject(&table), m_table(&table) {
    QTableView& view = table.view();
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    connect(view.horizontalHeader(), &QHeaderView::sectionResized, this, [this] { schedule(); });
    connect(view.horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { schedule(); });
    connect(view.verticalHeader(), &QHeaderView::sectionResized, this, [this] { schedule(); });
    ViewDataTableModel& model = table.model();
    // The editors are the table's children over their cells, not the view's index widgets: a
    // reset (new rows of the same list after every keystroke of an edit) keeps the editor of a
    // row key and column that is still in view, with its text, caret and focus.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { place(); });
    connect(&model, &QAbstractItemModel::layoutChanged, this, [this] { place(); });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this] { schedule(); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] { schedule(); });
    view.viewport()->installEventFilter(this);
    schedule();
}

void TableCellEditors::schedule() {
    if (m_scheduled)
        return;
    // Requests made before the timer fires share one run, so a burst of section resizes costs one
    // `place`. The flag is cleared before placing, so that a change made during `place` can ask
    // for another run.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        place();
    });
}

bool TableCellEditors::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        schedule();
    return QObject::eventFilter(watched, event);
}

void TableCellEditors::place() {
    QTableView& view = m_table->view();
    ViewDataTableModel& model = m_table->model();
    const int rows = model.rowCount();
    const QList<ViewTableColumn> columns = model.columns();
    // Not laid out or not shown yet: no row is in view (the show and the resize place them).
    if (!view.viewport()->isVisible() || view.viewport()->height() < 1) {
        clearPlaced(view);
        return;
    }
    // `rowAt` gives -1 where no row lies. With 3 rows of 30 pixels in a viewport 300 high, the
    // bottom gives -1 and `last` becomes 2. With no rows `first` stays -1, the loop does not run
    // and every editor is dropped.
    int first = rows > 0 ? view.rowAt(0) : -1;
    int last = rows > 0 ? view.rowAt(view.viewport()->height() - 1) : -1;
    if (rows > 0 && first < 0)
        first = 0;
    if (rows > 0 && last < 0)
        last = rows - 1;
    QSet<QString> wanted;
    for (int row = first; row >= 0 && row <= last; ++row) {
        const QString rowKey = model.rowKey(row);
        for (int c = 0; c < columns.size(); ++c) {
            const ViewTableColumn& shown = columns.at(c);
            if (!shown.editor)
                continue;
            const QString& column = shown.id;
            const QString key = keyOf(rowKey, column);
            const QModelIndex index = model.index(row, c);
            auto found = m_placed.find(key);
            // An entry whose widget has been deleted counts as missing and is made anew.
            if (found == m_placed.end() || !found->widget) {
                if (found != m_placed.end())
                    m_placed.erase(found);
                QWidget* widget = shown.editor.make(rowKey, view.viewport());
                if (!widget)
                    continue;
                found =
                    m_placed.insert(key, Placed{rowKey, QPersistentModelIndex(index), widget, shown.editor.refresh});
            } else {
                // The key may now stand on another row and the column may carry a new `refresh`,
                // so both are renewed while the widget stays. Placing does not call `refresh`.
                found->index = QPersistentModelIndex(index);
                found->refresh = shown.editor.refresh;
            }
            wanted.insert(key);
            found->widget->setGeometry(view.visualRect(index));
            found->widget->show();
        }
    }
    for (auto it = m_placed.begin(); it != m_placed.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        dropWidget(it->widget);
        it = m_placed.erase(it);
    }
}

// Hidden at once because the deletion waits for the event loop; that delay lets an editor be
// dropped from inside one of its own signals.
void TableCellEditors::dropWidget(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

void TableCellEditors::clearPlaced(QTableView& /*view*/) {
    for (const Placed& placed : std::as_const(m_placed))
        dropWidget(placed.widget);
    m_placed.clear();
}

// Fresh editors are made by the scheduled run, not before this returns.
void TableCellEditors::clear() {
    clearPlaced(m_table->view());
    schedule();
}

QWidget* TableCellEditors::editor(const QString& rowKey, const QString& columnId) const {
    const auto found = m_placed.constFind(keyOf(rowKey, columnId));
    return found == m_placed.constEnd() ? nullptr : found->widget.data();
}

int TableCellEditors::count() const {
    int n = 0;
    for (const Placed& placed : m_placed)
        n += placed.widget ? 1 : 0;
    return n;
}

void TableCellEditors::refresh() const {
    for (const Placed& placed : m_placed)
        if (placed.widget && placed.refresh)
            placed.refresh(placed.rowKey, placed.widget);
}

} // namespace brakenvale
