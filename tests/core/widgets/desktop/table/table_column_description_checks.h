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

// The rows' places in the table's order by `column`, both directions, against a stable sort
// of `rows` by `keyOf` (any type with `<`).
template <class Row, class Key>
void expectTableOrderByColumn(const TableColumnDescriptions<Row>& entries, const std::vector<Row>& rows,
                              const QString& column, const std::function<Key(const Row&)>& keyOf) {
    ASSERT_NE(entries.find(column), nullptr) << column.toStdString();
    typename TableRows<Row>::Functions fn;
    fn.rowKey = [](const Row&) { return QString(); };
    fn.cellBuilder = [&entries](const Row& r, const ViewTableColumn& c) { return entries.cell(r, c); };
    fn.sortValue = [&entries](const Row& r, const QString& id) { return entries.sortKey(r, id); };
    ViewDataTableModel model;
    model.setColumns(entries.columns());
    model.setRows(std::make_shared<TableRows<Row>>(rows, fn), 1);
    for (const bool ascending : {true, false}) {
        std::vector<int> expected(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            expected[i] = int(i);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const Key x = keyOf(rows[std::size_t(a)]);
            const Key y = keyOf(rows[std::size_t(b)]);
            return ascending ? x < y : y < x;
        });
        model.setSort(column, ascending);
        std::vector<int> shown;
        for (int i = 0; i < model.rowCount(); ++i)
            shown.push_back(model.sourceRow(i));
        EXPECT_EQ(shown, expected) << column.toStdString() << (ascending ? " ascending" : " descending");
    }
}

// Every text of an export of `rows` is the text its cell shows, in the exported columns, where
// the cell shows one.
template <class Row>
void expectExportShowsTheCells(const TableColumnDescriptions<Row>& entries, const std::vector<Row>& rows) {
    const ExportTable table = entries.exportTable(rows, QStringLiteral("export"));
    const QList<ViewTableColumn> exported = entries.exportColumns();
    ASSERT_EQ(table.rows.size(), qsizetype(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < exported.size(); ++c) {
            const QString shown = entries.cell(rows[r], exported[c]).displayText();
            if (!shown.isEmpty()) {
                EXPECT_EQ(table.rows[qsizetype(r)][c], shown) << exported[c].id.toStdString() << " of row " << r;
            }
        }
    }
}

} // namespace brakenvale::test
