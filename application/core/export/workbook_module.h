#pragma once

#include "core/export/export_table.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::spreadsheet {

// The spreadsheet writer (libxlsxwriter, with the zip and crypto libraries below it) lives in a
// module of its own beside the executable, loaded on the first spreadsheet export: the program
// starts without it. This is what the program and the module share.
inline constexpr char kWorkbookModuleName[] = "brakenvale_xlsx";
inline constexpr char kWorkbookModuleEntry[] = "brakenvale_write_workbook";

// One workbook to write: what the module needs of the table and how it looks.
struct WorkbookRequest {
    const ExportTable* table = nullptr;
    QByteArray path{};   // the .xlsx file
    QByteArray tmpdir{}; // the writer's scratch folder
    QByteArray sheetName{};
    QList<double> widths{};
    quint32 headerText = 0; // 0xRRGGBB
    quint32 headerFill = 0; // 0xRRGGBB
    // A cell text of a numeric column as a number (the program's reading, shared with the tests).
    std::optional<double> (*numericValue)(const QString& text) = nullptr;
    const ExportProgressSink* progress = nullptr;
};

// Writes the workbook file; the failure text, empty when it was written.
using WorkbookModuleEntry = QString (*)(const WorkbookRequest& request);

} // namespace brakenvale::spreadsheet
