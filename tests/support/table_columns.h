#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

// A table's columns as a test names them: by the header a person reads or by the column's id,
// never by its position, so a column added elsewhere in the table changes no test that is not
// about it.
namespace brakenvale::test {

// The header labels of a model, left to right.
inline QStringList columnTitles(const QAbstractItemModel& model) {
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    return titles;
}

// The column whose header reads `title`, or -1.
inline int columnTitled(const QAbstractItemModel& model, const QString& title) {
    return int(columnTitles(model).indexOf(title));
}

// The ids of a table's column descriptions (anything with `.id`: a model's `columns()`, an
// export's `columns`), in order.
template <class Columns>
QStringList columnIdsOf(const Columns& columns) {
    QStringList ids;
    for (const auto& column : columns)
        ids << column.id;
    return ids;
}

// The labels of a table's column descriptions (anything with `.label`), in order.
template <class Columns>
QStringList columnLabelsOf(const Columns& columns) {
    QStringList labels;
    for (const auto& column : columns)
        labels << column.label;
    return labels;
}

// The position of the column with id `id` among `columns`, or -1.
template <class Columns>
int columnWithId(const Columns& columns, const QString& id) {
    return int(columnIdsOf(columns).indexOf(id));
}

} // namespace brakenvale::test
