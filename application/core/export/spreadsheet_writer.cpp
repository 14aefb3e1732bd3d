#include "core/export/spreadsheet_writer.h"

#include "core/export/export_logging.h"
#include "core/themes/theme_colors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brakenvale::spreadsheet {

namespace {

constexpr int kMaxSheetName = 31;
constexpr double kMaxColumnWidth = 100;
constexpr int kProgressStep = 1000;

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb)
            workbook_close(wb);
    }
};

// The first `count` characters, counting a surrogate pair as one.
QString leftCodePoints(const QString& text, int count) {
    int units = 0;
    for (int n = 0; n < count && units < text.size(); ++n)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString mendApostrophes(QString name) {
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    return name;
}

QString failureText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

} // namespace

QString sheetName(const QString& title) {
    QString name = title;
    for (QChar& ch : name) {
        switch (ch.unicode()) {
        case '[': case ']': case ':': case '*': case '?': case '/': case '\\':
            ch = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    // Before and after the cut: the cut can leave an apostrophe at the end.
    name = mendApostrophes(leftCodePoints(mendApostrophes(name), kMaxSheetName));
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

std::optional<double> numericValue(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char(','));
    plain = plain.trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QList<double> fittedWidths(const ExportTable& table) {
    QList<double> widths;
    for (int c = 0; c < table.columns.size(); ++c) {
        // The bold header is a little wider per character than body text.
        double w = table.columns[c].label.size() * 1.1;
        for (const auto& row : table.rows) {
            if (c < row.size())
                w = std::max<double>(w, row[c].size());
        }
        widths.append(std::min(kMaxColumnWidth, w + 2));
    }
    return widths;
}

Result<QByteArray> buildWorkbook(const ExportTable& table, const QString& tempRoot,
                                 const ExportProgressSink& progress) {
    QDir().mkpath(tempRoot);
    QTemporaryDir folder(QDir(tempRoot).filePath(QStringLiteral("xlsx-XXXXXX")));
    if (!folder.isValid())
        return ExportFailure(QStringLiteral("Could not create a temporary folder: ") + folder.errorString());
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("export.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(folder.path());

    {
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(path.constData(), &options));
        if (!workbook)
            return ExportFailure(QStringLiteral("Could not create the workbook"));
        const QByteArray name = sheetName(table.title).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), name.constData());
        if (!sheet)
            return ExportFailure(QStringLiteral("Could not add the sheet ") + QString::fromUtf8(name));

        lxw_format* header = workbook_add_format(workbook.get());
        format_set_bold(header);
        format_set_font_color(header, themeColor(ColorRole::onAccent, false).rgb() & 0xFFFFFF);
        format_set_bg_color(header, themeColor(ColorRole::brandDeepBlue, false).rgb() & 0xFFFFFF);
        format_set_pattern(header, LXW_PATTERN_SOLID);
        format_set_font_size(header, 10);

        for (int c = 0; c < table.columns.size(); ++c) {
            const QByteArray label = table.columns[c].label.toUtf8();
            worksheet_write_string(sheet, 0, lxw_col_t(c), label.constData(), header);
        }
        const int total = int(table.rows.size());
        for (int r = 0; r < total; ++r) {
            const auto& row = table.rows[r];
            for (int c = 0; c < table.columns.size() && c < row.size(); ++c) {
                const auto sheetRow = lxw_row_t(r + 1);
                if (table.columns[c].numeric) {
                    if (const auto number = numericValue(row[c])) {
                        worksheet_write_number(sheet, sheetRow, lxw_col_t(c), *number, nullptr);
                        continue;
                    }
                }
                if (row[c].isEmpty())
                    continue; // an empty text is an empty cell
                const QByteArray text = row[c].toUtf8();
                worksheet_write_string(sheet, sheetRow, lxw_col_t(c), text.constData(), nullptr);
            }
            if (progress && (r + 1) % kProgressStep == 0)
                progress(r + 1, total);
        }
        const auto widths = fittedWidths(table);
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);

        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            qCWarning(lcExport) << "workbook not written:" << failureText(closed);
            return ExportFailure(QStringLiteral("Could not write the workbook: ") + failureText(closed));
        }
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return ExportFailure(QStringLiteral("Could not read the workbook: ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (progress)
        progress(int(table.rows.size()), int(table.rows.size()));
    return bytes;
}

} // namespace brakenvale::spreadsheet
