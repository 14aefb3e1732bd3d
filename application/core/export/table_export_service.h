#pragma once

#include "core/errors/result.h"
#include "core/export/export_file_saver.h"
#include "core/export/export_table.h"
#include "core/utils/deferred_module.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace brakenvale {

// Exports the rows a screen shows as a spreadsheet or a landscape PDF, without the server.
// The texts are gathered on the UI thread; the document is built on a worker thread (with
// progress reported on the UI thread for large tables) and handed to the file saver.
class TableExportService {
public:
    enum class Format { xlsx, pdf };
    // Progress on the UI thread: rows written of all rows.
    using Progress = std::function<void(int done, int total)>;

    // `nowMs` gives the file names' time stamp; `tempRoot` is the process's private folder;
    // `spreadsheetModule` writes the spreadsheets (none: the one beside the executable).
    TableExportService(ExportFileSaver& saver, std::function<qint64()> nowMs, QString tempRoot,
                       DeferredModule* spreadsheetModule = nullptr);

    // True when saved and opened, false when the save dialog or the export itself (the table's
    // `cancel`) was cancelled; a failure with the writer's or the file's error otherwise. Nothing
    // on screen changes either way.
    template <class Row>
    QCoro::Task<Result<bool>> exportAsExcel(std::function<QString(const Row&, const ViewTableColumn&)> cellText,
                                            QList<ViewTableColumn> columns, const std::vector<Row>& rows,
                                            QString title, Progress progress = {}) {
        return exportTable(ExportTable::from<Row>(cellText, columns, rows, title), Format::xlsx, std::move(progress));
    }
    template <class Row>
    QCoro::Task<Result<bool>> exportAsPdf(std::function<QString(const Row&, const ViewTableColumn&)> cellText,
                                          QList<ViewTableColumn> columns, const std::vector<Row>& rows,
                                          QString title, Progress progress = {}) {
        return exportTable(ExportTable::from<Row>(cellText, columns, rows, title), Format::pdf, std::move(progress));
    }

    QCoro::Task<Result<bool>> exportTable(ExportTable table, Format format, Progress progress = {});
    // The same, with the path the document was saved to (none when the save was cancelled).
    QCoro::Task<Result<std::optional<QString>>> exportTableTo(ExportTable table, Format format, Progress progress = {});

    // Letters and digits of the basic Latin alphabet, "_", "-" and white space are kept, then
    // every run of white space becomes one "_".
    static QString sanitizeTitle(const QString& title);
    // The sanitised title, "_", the milliseconds and the extension.
    static QString fileName(const QString& title, qint64 nowMs, const QString& extension);

    // Tables at least this long report progress.
    static constexpr int kProgressThreshold = 2000;

private:
    ExportFileSaver& m_saver;
    std::function<qint64()> m_nowMs;
    QString m_tempRoot;
    DeferredModule* m_spreadsheetModule;
};

} // namespace brakenvale
