#pragma once
// Checks of a table's column description as its screen reads it: the order the table puts the
// rows in by a column, through the model over the description's sort keys, against a plain
// stable sort by the value the column shows; and an export's texts against the cells.
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/view_data_table_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace brakenvale::test {

// The rows' places in the order the table's model shows them sorted by `column`, through the
// description's sort keys.
template <class Row>
std::vector<int> tableOrderByColumn(const TableColumnDescriptions<Row>& entries, const std::vector<Row>& rows,
                                    const QString& column, bool ascending) {
    typename TableRows<Row>::Functions fn;
    fn.rowKey = [](const Row&) { return QString(); };
    fn.cellBuilder = [&entries](const Row& r, const ViewTableColumn& c) { return entries.cell(r, c); };
    fn.sortValue = [&entries](const Row& r, const QString& id) { return entries.sortKey(r, id); };
    ViewDataTableModel model;
    model.setColumns(entries.columns());
    model.setRows(std::make_shared<TableRows<Row>>(rows, fn), 1);
    model.setSort(column, ascending);
    std::vector<int> shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown.push_back(model.sourceRow(i));
    return shown;
}

// The rows' places in the table's order by `column`, both directions, against a stable sort
// of `rows` by `keyOf` (any type with `<`); and the description's own sort of the rows (what a
// state holder sorts by) gives the rows in that order.
template <class Row, class Key>
void expectTableOrderByColumn(const TableColumnDescriptions<Row>& entries, const std::vector<Row>& rows,
                              const QString& column, const std::function<Key(const Row&)>& keyOf) {
    ASSERT_NE(entries.find(column), nullptr) << column.toStdString();
    for (const bool ascending : {true, false}) {
        std::vector<int> expected(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            expected[i] = int(i);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const Key x = keyOf(rows[std::size_t(a)]);
            const Key y = keyOf(rows[std::size_t(b)]);
            return ascending ? x < y : y < x;
        });
        EXPECT_EQ(tableOrderByColumn(entries, rows, column, ascending), expected)
            << column.toStdString() << (ascending ? " ascending" : " descending");
        std::vector<Row> inOrder;
        for (const int i : expected)
            inOrder.push_back(rows[std::size_t(i)]);
        EXPECT_EQ(entries.exportTable(entries.sortedBy(rows, column, ascending), QString()).rows,
                  entries.exportTable(inOrder, QString()).rows)
            << column.toStdString() << (ascending ? " ascending" : " descending") << ", sorted by the description";
    }
}

// Every text of an export of `rows` is the text its cell shows, in the exported columns, where
// the cell shows one and the export has no rule of its own for the column.
template <class Row>
void expectExportShowsTheCells(const TableColumnDescriptions<Row>& entries, const std::vector<Row>& rows) {
    const ExportTable table = entries.exportTable(rows, QStringLiteral("export"));
    const QList<ViewTableColumn> exported = entries.exportColumns();
    ASSERT_EQ(table.rows.size(), qsizetype(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < exported.size(); ++c) {
            if (entries.find(exported[c].id)->exportAs)
                continue;
            const QString shown = entries.cell(rows[r], exported[c]).displayText();
            if (!shown.isEmpty()) {
                EXPECT_EQ(table.rows[qsizetype(r)][c], shown) << exported[c].id.toStdString() << " of row " << r;
            }
        }
    }
}

} // namespace brakenvale::test
