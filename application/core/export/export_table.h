#pragma once

#include "core/widgets/desktop/table/view_table_column.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace brakenvale {

// The texts of a table as they are to appear in an export: gathered on the UI thread from the
// screen's rows, then handed to a worker thread by value.
struct ExportTable {
    struct Column {
        QString label; // as declared, not upper-cased
        bool numeric = false;
    };
    QString title;
    QList<Column> columns;
    QList<QStringList> rows; // one text per column

    template <class Row>
    static ExportTable from(const std::function<QString(const Row&, const ViewTableColumn&)>& cellText,
                            const QList<ViewTableColumn>& columns, const std::vector<Row>& rows,
                            const QString& title) {
        ExportTable table;
        table.title = title;
        for (const auto& c : columns)
            table.columns.append({c.label, c.numeric});
        table.rows.reserve(qsizetype(rows.size()));
        for (const auto& row : rows) {
            QStringList texts;
            texts.reserve(columns.size());
            for (const auto& c : columns)
                texts.append(cellText(row, c));
            table.rows.append(std::move(texts));
        }
        return table;
    }
};

// Reports how far a worker has come; called on the worker thread.
using ExportProgressSink = std::function<void(int done, int total)>;

} // namespace brakenvale
