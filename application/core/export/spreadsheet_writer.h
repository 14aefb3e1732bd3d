#pragma once

#include "core/errors/result.h"
#include "core/export/export_table.h"
#include "core/utils/deferred_module.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace brakenvale::spreadsheet {

// The sheet name of a title: the characters spreadsheets forbid ([ ] : * ? / \) and a leading
// or trailing apostrophe become "_", then the first 31 characters; an empty title gives "Sheet1".
QString sheetName(const QString& title);

// A cell text of a numeric column as a number: every "," removed, then a finite real number.
std::optional<double> numericValue(const QString& text);

// Column widths in character units, fitted to the longest text of each column (the writer
// has no auto-fit of its own).
QList<double> fittedWidths(const ExportTable& table);

// The .xlsx bytes of a table. The writer only writes files, so the workbook goes through a
// temporary file in a private folder under `tempRoot`, which is removed before returning. The
// writer is the spreadsheet module (workbook_module.h), loaded on the first call; without it
// the export fails with the reason.
Result<QByteArray> buildWorkbook(const ExportTable& table, const QString& tempRoot,
                                 const ExportProgressSink& progress = {});
// The same through a given module.
Result<QByteArray> buildWorkbook(const ExportTable& table, const QString& tempRoot, const ExportProgressSink& progress,
                                 DeferredModule& module);

// The spreadsheet module beside the executable, one per process.
DeferredModule& workbookModule();

} // namespace brakenvale::spreadsheet
