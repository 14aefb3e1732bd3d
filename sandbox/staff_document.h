#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

namespace brakenvale::sandbox {

// A staff book's server document, built a row at a time with each cell under the id of its
// screen's column (`staffDocumentColumns`): the rows are laid out in the columns' order and headed
// by their labels, so a column is named and placed in the column description only and given its
// cell where the row is made. A column a row gives no cell, or a cell of no column, is a fault of
// the document, named in `fault()`; the route answers it rather than write a shifted table.
class StaffDocument {
public:
    using Cell = std::pair<const char*, QString>;

    explicit StaffDocument(QStringView type);

    void add(const QList<Cell>& cells);
    void reserve(qsizetype rows) { m_rows.reserve(rows + 1); }

    // The heading row, then a row a call of `add`.
    const QList<QStringList>& rows() const { return m_rows; }
    // What the first faulty row lacked or held over ("the trades document has no cell for its
    // column BRK (brokerage)"); empty while every row was whole.
    const QString& fault() const { return m_fault; }
    // The rows, the fault (if any) logged and handed to `fault` where one is asked for.
    QList<QStringList> finish(QString* fault) const;

private:
    QString m_type;
    QStringList m_ids;
    QStringList m_labels;
    QList<QStringList> m_rows;
    QString m_fault;
};

} // namespace brakenvale::sandbox
