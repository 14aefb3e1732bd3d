#pragma once

#include "core/utils/staff_document_columns.h"
#include "core/widgets/desktop/table/table_column_description.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>

namespace brakenvale {

// A staff layout's columns laid out as the server's document of export type `type` lists them:
// each column the document lists takes its heading and, among the places those columns hold, its
// place in the document's order; a column it does not list (a check box, a column of buttons)
// stays where it stands. A layout without some of the document's columns (LOCATION for all but
// administrators) keeps the order of the rest.
template <class Row>
QList<TableColumnDescription<Row>> staffDocumentLayout(QList<TableColumnDescription<Row>> columns, QStringView type) {
    const QList<StaffDocumentColumn> document = staffDocumentColumns(type);
    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < document.size(); ++i)
        rank.insert(QString::fromLatin1(document[i].id), i);
    QList<qsizetype> places;
    QList<TableColumnDescription<Row>> listed;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto at = rank.constFind(columns[i].column.id);
        if (at == rank.cend())
            continue;
        columns[i].column.label = QString::fromUtf8(document[*at].label);
        places << i;
        listed << columns[i];
    }
    std::stable_sort(listed.begin(), listed.end(), [&rank](const auto& a, const auto& b) {
        return rank.value(a.column.id) < rank.value(b.column.id);
    });
    for (qsizetype i = 0; i < places.size(); ++i)
        columns[places[i]] = listed[i];
    return columns;
}

} // namespace brakenvale
