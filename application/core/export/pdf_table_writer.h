#pragma once

#include "core/errors/result.h"
#include "core/export/export_table.h"

#include <QByteArray>
#include <QList>

namespace brakenvale::pdf_table {

// A landscape A4 document of the table: on every page a header with the title and
// "Records: N"; then one grid table (white bold labels on deep blue, 7-point rows, numeric
// columns right-aligned, each column as wide as its content within the page) flowing over as
// many pages as it needs; a cell wraps only at spaces. Safe to run off the UI thread.
Result<QByteArray> buildPdf(const ExportTable& table, const ExportProgressSink& progress = {});

// What one column's texts ask for, in points: `natural` the widest text on one line, `minimum`
// the widest word (the narrowest the column can be without breaking a word).
struct ColumnDemand {
    double natural = 0;
    double minimum = 0;
};

// The widths of the columns across `pageWidth`: every column its natural width when they all fit
// (the rest of the page shared out in proportion); otherwise every column at least its widest
// word, the columns that need less than a common level on one line and the longer ones at that
// level; when even the words do not fit, the words' widths scaled to the page. The widths add up
// to `pageWidth`.
QList<double> columnWidths(const QList<ColumnDemand>& demands, double pageWidth);

} // namespace brakenvale::pdf_table
