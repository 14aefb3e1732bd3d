/*
 * Builds a table of text rows whose column order comes from the column description, not from the
 * caller. The constructor reads the ids and labels and puts the labels in as the first row, add()
 * places its cells by id, and finish() hands back the rows with the first fault met.
 */
#include "sandbox/staff_document.h"

#include "core/utils/staff_document_columns.h"

#include <QHash>

namespace brakenvale::sandbox {

StaffDocument::StaffDocument(QStringView type) : m_type(type.toString()) {
    for (const StaffDocumentColumn& c : staffDocumentColumns(type)) {
        m_ids << QString::fromUtf8(c.id);
        m_labels << QString::fromUtf8(c.label);
    }
    m_rows << m_labels;
}

void StaffDocument::add(const QList<Cell>& cells) {
    QHash<QString, QString> byId;
    byId.reserve(cells.size());
    for (const Cell& cell : cells) {
        const QString id = QString::fromUtf8(cell.first);
        if (!m_ids.contains(id) && m_fault.isEmpty())
            m_fault = QStringLiteral("the %1 document has a cell for %2, which is none of its columns").arg(m_type, id);
        // An id given twice in one call keeps its last text.
        byId.insert(id, cell.second);
    }
    QStringList row;
    row.reserve(m_ids.size());
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        const auto at = byId.constFind(m_ids[i]);
        if (at == byId.constEnd()) {
            if (m_fault.isEmpty())
                m_fault = QStringLiteral("the %1 document has no cell for its column %2 (%3)")
                              .arg(m_type, m_labels[i], m_ids[i]);
            // The empty cell holds the column's place, so later cells stay under their own
            // headings.
            row << QString();
            continue;
        }
        row << *at;
    }
    m_rows << std::move(row);
}

QList<QStringList> StaffDocument::finish(QString* fault) const {
    if (!m_fault.isEmpty()) {
        qCritical("[sandbox] %s", qPrintable(m_fault));
        if (fault)
            *fault = m_fault;
    }
    return m_rows;
}

} // namespace brakenvale::sandbox
