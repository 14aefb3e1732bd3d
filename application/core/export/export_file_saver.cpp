/*
 * Asks for a path, writes the bytes on a worker thread, then has the opener show the file. Both
 * save methods share one route, and the simpler one reduces the resulting path to a yes or no.
 * Only a failed write makes the export fail; a cancelled dialog and an unopened file do not.
 */
#include "core/export/export_file_saver.h"

#include "core/export/export_logging.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QSaveFile>
#include <QtConcurrent>

namespace brakenvale {

QString ExportFileSaver::extensionOf(const QString& fileName) {
    const auto dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "report" gives "bin" and "Deals.XLSX" gives "xlsx"; a name ending in a dot gives an empty
    // extension.
    if (dot < 0)
        return QStringLiteral("bin");
    return fileName.mid(dot + 1).toLower();
}

QString ExportFileSaver::withExtension(const QString& path, const QString& extension) {
    const QString suffix = QLatin1Char('.') + extension;
    // Only the same extension counts: with "xlsx", "a.XLSX" is kept while "a.pdf" becomes
    // "a.pdf.xlsx".
    if (path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    return path + suffix;
}

QCoro::Task<Result<bool>> ExportFileSaver::saveAndOpen(QByteArray bytes, QString dialogTitle,
                                                       QString fileName) {
    auto saving = saveAndOpenAt(std::move(bytes), std::move(dialogTitle), std::move(fileName));
    const Result<std::optional<QString>> saved = co_await saving;
    if (saved.isFailure())
        co_return saved.failure();
    co_return saved.value().has_value();
}

QCoro::Task<Result<std::optional<QString>>> ExportFileSaver::saveAndOpenAt(QByteArray bytes, QString dialogTitle,
                                                                           QString fileName) {
    // Taken from the suggested name, so the file keeps its document type whatever the user types.
    const QString extension = extensionOf(fileName);
    const std::optional<QString> chosen = co_await m_dialog.chooseSavePath(dialogTitle, fileName, extension);
    if (!chosen || chosen->isEmpty())
        co_return std::optional<QString>();
    const QString path = withExtension(*chosen, extension);
    // Written off the UI thread: a broker-sized document is tens of megabytes.
    auto writing = QtConcurrent::run(workerPool(), [path, bytes = std::move(bytes)]() -> QString {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves an earlier file at this path intact.
        QSaveFile file(path);
        // A short write counts as a failure too. The error text must not be empty here, since an
        // empty string is how the worker reports success.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return file.errorString().isEmpty() ? QStringLiteral("the file could not be written") : file.errorString();
        return {};
    });
    const QString writeError = co_await writing;
    if (!writeError.isEmpty()) {
        qCWarning(lcExport) << "could not write the export file:" << writeError;
        co_return ExportFailure(QStringLiteral("Could not write the file: ") + writeError);
    }
    // The file is already committed at this point, so a refusal is logged and noted but the path
    // is still returned.
    const auto opened = m_opener.open(path);
    if (opened.isFailure()) {
        qCInfo(lcExport) << "the saved export file was not opened:" << opened.failure().message();
        if (m_openNote)
            m_openNote(unopenedNote(path));
    }
    co_return std::optional<QString>(path);
}

QString ExportFileSaver::unopenedNote(const QString& path) {
    return QStringLiteral("Saved to ") + path + QStringLiteral(". No program on this computer is set to open it.");
}

} // namespace brakenvale
