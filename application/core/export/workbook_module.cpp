// The spreadsheet module: the workbook over libxlsxwriter, loaded by the program on its first
// spreadsheet export.
#include "core/export/workbook_module.h"

#include <QtGlobal>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWorkbookProgressStep = 1000;

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb)
            workbook_close(wb);
    }
};

QString writeWorkbook(const brakenvale::spreadsheet::WorkbookRequest& request) {
    const brakenvale::ExportTable& table = *request.table;
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(request.tmpdir.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(request.path.constData(), &options));
    if (!workbook)
        return QStringLiteral("Could not create the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), request.sheetName.constData());
    if (!sheet)
        return QStringLiteral("Could not add the sheet ") + QString::fromUtf8(request.sheetName);

    lxw_format* header = workbook_add_format(workbook.get());
    format_set_bold(header);
    format_set_font_color(header, request.headerText);
    format_set_bg_color(header, request.headerFill);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_font_size(header, 10);

    // The title and its period on the first row, the column header under it.
    const QString heading = table.heading();
    const lxw_row_t headerRow = heading.isEmpty() ? 0 : 1;
    if (!heading.isEmpty()) {
        lxw_format* title = workbook_add_format(workbook.get());
        format_set_bold(title);
        format_set_font_size(title, 12);
        const QByteArray text = heading.toUtf8();
        worksheet_write_string(sheet, 0, 0, text.constData(), title);
    }
    for (int c = 0; c < table.columns.size(); ++c) {
        const QByteArray label = table.columns[c].label.toUtf8();
        worksheet_write_string(sheet, headerRow, lxw_col_t(c), label.constData(), header);
    }
    // A number keeps the decimals its text shows ("100.00" shows as 100.00, not 100).
    lxw_format* byDecimals[7] = {};
    const auto numberFormat = [&](const QString& text) -> lxw_format* {
        const qsizetype point = text.lastIndexOf(u'.');
        const int decimals = point < 0 ? 0 : int(std::min<qsizetype>(6, text.size() - point - 1));
        if (!byDecimals[decimals]) {
            byDecimals[decimals] = workbook_add_format(workbook.get());
            const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(byDecimals[decimals], pattern.constData());
        }
        return byDecimals[decimals];
    };
    const int total = int(table.rows.size());
    for (int r = 0; r < total; ++r) {
        if (table.cancelled())
            return QStringLiteral("Export cancelled"); // the part written goes with its temporary folder
        const auto& row = table.rows[r];
        for (int c = 0; c < table.columns.size() && c < row.size(); ++c) {
            const auto sheetRow = lxw_row_t(headerRow + 1 + lxw_row_t(r));
            if (table.columns[c].numeric) {
                if (const auto number = request.numericValue(row[c])) {
                    worksheet_write_number(sheet, sheetRow, lxw_col_t(c), *number, numberFormat(row[c].trimmed()));
                    continue;
                }
            }
            if (row[c].isEmpty())
                continue; // an empty text is an empty cell
            const QByteArray text = row[c].toUtf8();
            worksheet_write_string(sheet, sheetRow, lxw_col_t(c), text.constData(), nullptr);
        }
        if (request.progress && *request.progress && (r + 1) % kWorkbookProgressStep == 0)
            (*request.progress)(r + 1, total);
    }
    for (int c = 0; c < request.widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), request.widths[c], nullptr);

    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        return QStringLiteral("Could not write the workbook: ") + QString::fromUtf8(lxw_strerror(closed));
    return {};
}

} // namespace

extern "C" Q_DECL_EXPORT QString brakenvale_write_workbook(const brakenvale::spreadsheet::WorkbookRequest& request) {
    static_assert(std::is_same_v<decltype(&brakenvale_write_workbook), brakenvale::spreadsheet::WorkbookModuleEntry>);
    return writeWorkbook(request);
}
