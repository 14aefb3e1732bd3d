#pragma once

#include "core/export/table_export_service.h"
#include "core/widgets/desktop/screens/report_export_text.h"

#include <functional>
#include <optional>
#include <vector>

namespace brakenvale {

// A column of a settlement report's export: its id, title and width, and whether it holds numbers.
inline ViewTableColumn settlementExportColumn(const char* key, const char* title, double width, bool numeric) {
    return ViewTableColumn{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .numeric = numeric};
}

// A page export's text of a settlement row: the user's name and type as they are, an amount
// column (`amountOf`, none for any other key) as report numbers, else "-".
template <class Row, class AmountOf>
QString settlementPageExportText(const Row& row, const ViewTableColumn& column, AmountOf amountOf) {
    if (column.id == u"username")
        return row.username;
    if (column.id == u"userType")
        return row.userType;
    if (const std::optional<double> v = amountOf(row, column.id))
        return reportNumberText(*v);
    return QStringLiteral("-");
}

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
