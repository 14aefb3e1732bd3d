#pragma once

#include "core/export/export_table.h"
#include "core/widgets/desktop/table/table_row_source.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale {

// A column's header as a description declares it: its id, its label (UTF-8), width and kind.
inline ViewTableColumn tableColumn(const char* id, const char* label, double width, bool numeric = false) {
    return ViewTableColumn{
        .id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .width = width, .numeric = numeric};
}

// Everything one column of a table says of a row: its header (id, label, width, alignment),
// its cell, the value it sorts by and the text it exports. A table is a list of these: the
// screen, its export and its tests read the one list, so a column is added in one place.
template <class Row>
struct TableColumnDescription {
    ViewTableColumn column{};
    std::function<CellContent(const Row&)> cell;
    // None: every row sorts as equal (the table keeps their order).
    std::function<SortValue(const Row&)> sortKey{};
    // An export writes the cell's text as the table shows it; this is the text of a cell that
    // shows none (a painted cell, or a blank that exports "-"). None: the blank stays blank.
    std::function<QString(const Row&)> exportText{};
    // The text an export writes in place of the cell's, where the export has its own rule for the
    // column (the text the server sent as it is, a number written by the export's rule). None:
    // the cell's text, else `exportText`.
    std::function<QString(const Row&)> exportAs{};
    // The text the table measures to fit the column to its content; none: the column is not
    // measured.
    std::function<QString(const Row&)> fitText{};
    // The column's heading in an export; empty: its label.
    QString exportLabel{};
    // A column only the screen has (a check box, a cell of buttons) stays out of exports.
    bool exported = true;
};

// Where the cells of a text column sit: where the table puts a text (the cell says nothing), in
// the column's own alignment (none: where the table puts it), or in the column's alignment and on
// the left when it has none.
enum class TextCellAlignment { table, column, columnOrLeft };

// A text of the row (`text`: a function of the row giving a QString), sorted as it is shown.
template <class Row, class Text>
TableColumnDescription<Row> textColumnDescription(ViewTableColumn column, Text text,
                                                  TextCellAlignment placed = TextCellAlignment::table) {
    std::optional<Qt::Alignment> alignment;
    if (placed == TextCellAlignment::column)
        alignment = column.alignment;
    else if (placed == TextCellAlignment::columnOrLeft)
        alignment = column.alignment.value_or(Qt::AlignLeft | Qt::AlignVCenter);
    return {.column = std::move(column),
            .cell =
                [text, alignment](const Row& r) {
                    CellContent cell = CellContent::textCell(QString(std::invoke(text, r)));
                    cell.alignment = alignment;
                    return cell;
                },
            .sortKey = [text](const Row& r) { return SortValue(QString(std::invoke(text, r))); }};
}

// A number of the row (a `double` member of it or of its base) and the value it sorts by,
// shown with `decimals` places (none: a whole number bare, any other with two).
template <class Row, class Base>
TableColumnDescription<Row> numberColumnDescription(ViewTableColumn column, double Base::*field,
                                                    std::optional<int> decimals) {
    return {.column = std::move(column),
            .cell =
                [field, decimals](const Row& r) {
                    CellContent c = CellContent::numberCell(r.*field);
                    c.decimals = decimals;
                    return c;
                },
            .sortKey = [field](const Row& r) { return SortValue(r.*field); }};
}

// A price of the row with the places of its column's prices, sorted by value.
template <class Row, class Base>
TableColumnDescription<Row> priceColumnDescription(ViewTableColumn column, double Base::*field) {
    return {.column = std::move(column),
            .cell = [field](const Row& r) { return CellContent::priceCell(r.*field); },
            .sortKey = [field](const Row& r) { return SortValue(r.*field); }};
}

// `rows` (a QList or a std::vector) in the order of `sortKey`, as a table sorts them: a stable
// sort (equal rows keep their order), each key read once.
template <class Rows, class SortKey>
Rows sortedBySortKey(const Rows& rows, const SortKey& sortKey, bool ascending) {
    std::vector<std::pair<SortValue, qsizetype>> keyed;
    keyed.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
        keyed.emplace_back(sortKey(rows[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? sortValueLess(a.first, b.first) : sortValueLess(b.first, a.first);
    });
    Rows out;
    out.reserve(rows.size());
    for (const auto& k : keyed)
        out.push_back(rows[k.second]);
    return out;
}

// The columns of one table in their order, found by id through an index built once: a cell,
// a sort key or a text costs one hash look-up and one call, whatever the number of columns.
template <class Row>
class TableColumnDescriptions {
public:
    using Description = TableColumnDescription<Row>;

    TableColumnDescriptions() = default;
    explicit TableColumnDescriptions(QList<Description> entries) : m_entries(std::move(entries)) {
        m_index.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries.at(i).column.id, int(i));
    }

    const QList<Description>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }

    // The columns as the table shows them.
    QList<ViewTableColumn> columns() const {
        QList<ViewTableColumn> out;
        out.reserve(m_entries.size());
        for (const Description& s : m_entries)
            out.append(s.column);
        return out;
    }
    // The columns of an export, in the table's declared order, with their export headings.
    QList<ViewTableColumn> exportColumns() const {
        QList<ViewTableColumn> out;
        for (const Description& s : m_entries) {
            if (!s.exported)
                continue;
            ViewTableColumn c = s.column;
            if (!s.exportLabel.isEmpty())
                c.label = s.exportLabel;
            out.append(std::move(c));
        }
        return out;
    }

    // The ids of the columns only the screen has, which an export of the table as shown leaves out.
    QStringList screenOnlyIds() const {
        QStringList out;
        for (const Description& s : m_entries) {
            if (!s.exported)
                out.append(s.column.id);
        }
        return out;
    }

    // The column with `id`; none when the table has no such column.
    const Description* find(const QString& id) const {
        const auto at = m_index.constFind(id);
        return at == m_index.cend() ? nullptr : &m_entries.at(*at);
    }

    // An unknown column shows an empty text, sorts as equal, exports and measures nothing.
    CellContent cell(const Row& row, const ViewTableColumn& column) const {
        const Description* s = find(column.id);
        return s && s->cell ? s->cell(row) : CellContent::textCell(QString());
    }
    SortValue sortKey(const Row& row, const QString& id) const {
        const Description* s = find(id);
        return s && s->sortKey ? s->sortKey(row) : SortValue();
    }
    QString exportText(const Row& row, const ViewTableColumn& column) const {
        const Description* s = find(column.id);
        if (!s)
            return QString();
        if (s->exportAs)
            return s->exportAs(row);
        QString shown = s->cell ? s->cell(row).displayText() : QString();
        if (shown.isEmpty() && s->exportText)
            return s->exportText(row);
        return shown;
    }
    QString fitText(const Row& row, const ViewTableColumn& column) const {
        const Description* s = find(column.id);
        return s && s->fitText ? s->fitText(row) : QString();
    }

    // `rows` (a QList or a std::vector) in the order the table shows them sorted by the column
    // `id`: a stable sort by its sort key, each key read once. A column without one, or none
    // with that id, keeps the order.
    template <class Rows>
    Rows sortedBy(const Rows& rows, const QString& id, bool ascending) const {
        const Description* s = find(id);
        if (!s || !s->sortKey)
            return rows;
        return sortedBySortKey(rows, s->sortKey, ascending);
    }

    // The export of `rows` under `title`: the exported columns and their texts.
    ExportTable exportTable(const std::vector<Row>& rows, const QString& title) const {
        return ExportTable::from<Row>([this](const Row& row, const ViewTableColumn& c) { return exportText(row, c); },
                                      exportColumns(), rows, title);
    }

private:
    QList<Description> m_entries;
    QHash<QString, int> m_index;
};

} // namespace brakenvale
