#pragma once

#include "core/errors/result.h"
#include "core/export/export_table.h"

#include <QByteArray>

namespace brakenvale::pdf_table {

// A landscape A4 document of the table: on every page a header with the title and
// "Records: N"; then one grid table (white bold labels on deep blue, 7-point rows, numeric
// columns right-aligned, equal column widths) flowing over as many pages as it needs.
// Safe to run off the UI thread.
Result<QByteArray> buildPdf(const ExportTable& table, const ExportProgressSink& progress = {});

} // namespace brakenvale::pdf_table
