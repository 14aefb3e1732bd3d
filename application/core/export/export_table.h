#pragma once

#include "core/widgets/desktop/table/view_table_column.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace brakenvale {

// The texts of a table as they are to appear in an export: gathered on the UI thread from the
// screen's rows, then handed to a worker thread by value.
struct ExportTable {
    struct Column {
        QString label{}; // as declared, not upper-cased
        bool numeric = false;
    };
    QString title{};
    // The period the rows cover ("01-12-2026 to 29-12-2026"), shown after the title; empty when
    // the list has none.
    QString period{};
    QList<Column> columns{};
    QList<QStringList> rows{}; // one text per column
    // Set on the UI thread to stop the export; the writers read it on their worker between rows
    // and give up (none: the export runs to its end).
    std::shared_ptr<const std::atomic<bool>> cancel{};

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    // The line above the table: the title and its period.
    QString heading() const { return period.isEmpty() ? title : title + u' ' + period; }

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

// What a writer answers when the table's export was cancelled.
inline QString exportCancelledText() {
    return QStringLiteral("Export cancelled");
}

} // namespace brakenvale
