/*
 * Builds the bytes of an .xlsx file by preparing a request and handing it to a separately loaded
 * module that does the writing. buildWorkbook resolves the module's entry point, creates a
 * temporary folder, fills the request, calls the module and reads the finished file back. The
 * request points at the caller's table and progress sink, which outlive the synchronous call.
 */
#include "core/export/spreadsheet_writer.h"

#include "core/export/export_logging.h"
#include "core/export/paper_colors.h"
#include "core/export/workbook_module.h"
#include "core/utils/number_readers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace brakenvale::spreadsheet {

namespace {

constexpr int kMaxSheetName = 31;
constexpr double kMaxColumnWidth = 100;

// The first `count` characters, counting a surrogate pair as one.
QString leftCodePoints(const QString& text, int count) {
    // Counts UTF-16 units while n counts characters, so the cut never falls between the halves of
    // a surrogate pair.
    int units = 0;
    for (int n = 0; n < count && units < text.size(); ++n)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString mendApostrophes(QString name) {
    // Both tests fail on an empty name, so nothing is indexed there.
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    return name;
}

} // namespace

QString sheetName(const QString& title) {
    // Works on a copy, character by character: "'Sales/Q1'" becomes "_Sales_Q1_".
    QString name = title;
    for (QChar& ch : name) {
        switch (ch.unicode()) {
        case '[':
        case ']':
        case ':':
        case '*':
        case '?':
        case '/':
        case '\\':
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
    return realFromText(text, NumberText::grouped);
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
        // Two characters of room, then the cap: a label of 10 characters asks for 11, a longest
        // cell of 15 raises that to 15, and the column gets 17.
        widths.append(std::min(kMaxColumnWidth, w + 2));
    }
    return widths;
}

DeferredModule& workbookModule() {
    // Constructed on the first call and shared from then on; the language lets only one thread
    // construct it.
    static DeferredModule module(DeferredModule::besideExecutable(QString::fromLatin1(kWorkbookModuleName)));
    return module;
}

Result<QByteArray> buildWorkbook(const ExportTable& table, const QString& tempRoot,
                                 const ExportProgressSink& progress) {
    return buildWorkbook(table, tempRoot, progress, workbookModule());
}

Result<QByteArray> buildWorkbook(const ExportTable& table, const QString& tempRoot, const ExportProgressSink& progress,
                                 DeferredModule& module) {
    // Resolved before anything touches the disk, so a missing module leaves no folder behind.
    const auto write = reinterpret_cast<WorkbookModuleEntry>(module.entry(kWorkbookModuleEntry));
    if (!write) {
        qCWarning(lcExport) << "spreadsheet module not loaded:" << module.failure();
        return ExportFailure(QStringLiteral("Could not load the spreadsheet writer: ") + module.failure());
    }
    // The result is not tested here: if the root is still missing, the temporary folder cannot be
    // created and isValid reports it.
    QDir().mkpath(tempRoot);
    QTemporaryDir folder(QDir(tempRoot).filePath(QStringLiteral("xlsx-XXXXXX")));
    if (!folder.isValid())
        return ExportFailure(QStringLiteral("Could not create a temporary folder: ") + folder.errorString());
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    WorkbookRequest request;
    request.table = &table;
    request.path = QFile::encodeName(folder.filePath(QStringLiteral("export.xlsx")));
    request.tmpdir = QFile::encodeName(folder.path());
    request.sheetName = sheetName(table.title).toUtf8();
    request.widths = fittedWidths(table);
    // rgb() carries alpha in its top byte; the mask leaves 0xRRGGBB, so opaque white 0xFFFFFFFF
    // becomes 0xFFFFFF.
    request.headerText = paperColor(ColorRole::onAccent).rgb() & 0xFFFFFF;
    request.headerFill = paperColor(ColorRole::brandDeepBlue).rgb() & 0xFFFFFF;
    // Handed over as a pointer, so that the module reads numbers by the program's own rule.
    request.numericValue = &numericValue;
    request.progress = &progress;
    const QString failure = write(request);
    // An empty text means success; a cancelled export also comes back here as a failure text.
    if (!failure.isEmpty()) {
        qCWarning(lcExport) << "workbook not written:" << failure;
        return ExportFailure(failure);
    }
    // Declared after the folder and so closed before the folder is removed; some platforms refuse
    // to delete an open file.
    QFile file(QFile::decodeName(request.path));
    if (!file.open(QIODevice::ReadOnly))
        return ExportFailure(QStringLiteral("Could not read the workbook: ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (progress)
        progress(int(table.rows.size()), int(table.rows.size()));
    return bytes;
}

} // namespace brakenvale::spreadsheet
