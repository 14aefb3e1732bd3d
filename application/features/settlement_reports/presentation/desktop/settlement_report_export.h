#pragma once

#include "core/export/table_export_service.h"

#include <functional>
#include <vector>

namespace brakenvale {

// A settlement report's profit rows then its loss rows, exported in `format` under `title`, each
// cell's text by `text`. The texts are read before this returns.
template <class Row>
QCoro::Task<Result<bool>> exportProfitThenLoss(TableExportService& exporter, TableExportService::Format format,
                                               const std::function<QString(const Row&, const ViewTableColumn&)>& text,
                                               const QList<ViewTableColumn>& columns, const QList<Row>& profit,
                                               const QList<Row>& loss, const QString& title) {
    std::vector<Row> rows;
    rows.reserve(std::size_t(profit.size() + loss.size()));
    rows.insert(rows.end(), profit.cbegin(), profit.cend());
    rows.insert(rows.end(), loss.cbegin(), loss.cend());
    return exporter.exportTable(ExportTable::from<Row>(text, columns, rows, title), format);
}

} // namespace brakenvale
