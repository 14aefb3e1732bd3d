#pragma once

#include "core/widgets/desktop/table/view_table_column.h"

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QTableView;
class QWidget;

namespace brakenvale {

class ViewDataTable;

// Live widgets (fields, tick boxes) in the columns of a data table that have an `editor`, made
// only for the rows in view: a table of thousands of rows holds about a screenful of editors, and
// an editor leaves when its row scrolls out. Each column's own `editor` makes the widget of a row
// key and brings a placed one up to date; the screen keeps no widget of its own and calls
// `refresh` after a change.
// An editor belongs to its row key and column, not to a model index: new rows for the same
// keys (the screen's state after each keystroke) keep the editor being typed in.
class TableCellEditors : public QObject {
    Q_OBJECT
public:
    explicit TableCellEditors(ViewDataTable& table);

    // Places editors on the rows in view and drops those of rows out of view; runs by itself on
    // scrolling, resizing and row changes, and after the screen changes its columns.
    void place();
    // Drops every editor (the next `place` makes fresh ones).
    void clear();
    QWidget* editor(const QString& rowKey, const QString& columnId) const;
    int count() const;
    // Brings every placed editor up to date through its column's `refresh`.
    void refresh() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QString rowKey{};
        QPersistentModelIndex index{};
        QPointer<QWidget> widget{};
        CellEditorRefresh refresh{}; // the column's, as the table now lists it
    };
    void schedule();
    void clearPlaced(QTableView& view);
    static void dropWidget(QWidget* widget);
    static QString keyOf(const QString& rowKey, const QString& columnId) { return rowKey + u'\x1f' + columnId; }

    ViewDataTable* m_table;
    QHash<QString, Placed> m_placed;
    bool m_scheduled = false;
};

} // namespace brakenvale
