/*
 * Carries an export from the table to a saved file across two threads. exportTableTo moves the
 * table into a job for the worker pool, where the spreadsheet or the PDF builder turns it into
 * bytes, then resumes and hands the bytes to the file saver with a suggested name. The worker gets
 * copies of what it needs from the service, but the code after the await still uses the saver and
 * the clock, so the service must outlive its exports.
 */
#include "core/export/table_export_service.h"

#include "core/export/export_logging.h"
#include "core/export/pdf_table_writer.h"
#include "core/export/spreadsheet_writer.h"
#include "core/utils/worker_pool.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent>

#include <memory>

namespace brakenvale {

// The saver is held by reference and must outlive the service; a null module selects the
// process-wide one.
TableExportService::TableExportService(ExportFileSaver& saver, std::function<qint64()> nowMs, QString tempRoot,
                                       DeferredModule* spreadsheetModule)
    : m_saver(saver), m_nowMs(std::move(nowMs)), m_tempRoot(std::move(tempRoot)),
      m_spreadsheetModule(spreadsheetModule ? spreadsheetModule : &spreadsheet::workbookModule()) {}

QString TableExportService::sanitizeTitle(const QString& title) {
    // Characters are dropped first and spaces joined after, so "Q1 & Q2" becomes "Q1_Q2" and not
    // "Q1__Q2". Spaces at the ends are not trimmed, and a title with no kept character gives an
    // empty text.
    QString kept;
    kept.reserve(title.size());
    for (QChar ch : title) {
        const char16_t u = ch.unicode();
        const bool latin = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (latin || u == '_' || u == '-' || ch.isSpace())
            kept.append(ch);
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return kept.replace(spaces, QStringLiteral("_"));
}

QString TableExportService::fileName(const QString& title, qint64 nowMs, const QString& extension) {
    // "Sales" at 1700000000000 as pdf gives "Sales_1700000000000.pdf".
    return sanitizeTitle(title) + QLatin1Char('_') + QString::number(nowMs) + QLatin1Char('.') + extension;
}

QCoro::Task<Result<bool>> TableExportService::exportTable(ExportTable table, Format format, Progress progress) {
    auto exporting = exportTableTo(std::move(table), format, std::move(progress));
    const Result<std::optional<QString>> saved = co_await exporting;
    if (saved.isFailure())
        co_return saved.failure();
    // No path means that the export was cancelled, which is false and not a failure.
    co_return saved.value().has_value();
}

QCoro::Task<Result<std::optional<QString>>> TableExportService::exportTableTo(ExportTable table, Format format,
                                                                              Progress progress) {
    // Worker progress is posted to the UI thread; the sink outlives neither the export nor
    // the application object it posts through.
    ExportProgressSink sink;
    // Below the threshold the sink stays empty, and the builders test for that before they report.
    if (progress && table.rows.size() >= kProgressThreshold) {
        // Shared, because the sink is copied into the job and each queued call must keep the
        // callback alive until it runs.
        auto shared = std::make_shared<Progress>(std::move(progress));
        QPointer<QCoreApplication> app = QCoreApplication::instance();
        sink = [shared, app](int done, int total) {
            if (app)
                QMetaObject::invokeMethod(app, [shared, done, total] { (*shared)(done, total); }, Qt::QueuedConnection);
        };
    }
    // Copied before the table is moved away below; the dialog and the file name need it after the
    // build.
    const QString title = table.title;
    const QString tempRoot = m_tempRoot;
    // The worker owns its copy of the texts; named objects only around the co_await (the
    // compiler mishandles temporaries that live across a suspension).
    // The texts go with the worker's job, so that a long table is also freed off this thread.
    const std::shared_ptr<const std::atomic<bool>> cancel = table.cancel;
    auto shared = std::make_shared<const ExportTable>(std::move(table));
    DeferredModule* module = m_spreadsheetModule;
    auto work = [shared = std::move(shared), format, tempRoot, sink, module]() mutable -> Result<QByteArray> {
        Result<QByteArray> built = format == Format::xlsx ? spreadsheet::buildWorkbook(*shared, tempRoot, sink, *module)
                                                          : pdf_table::buildPdf(*shared, sink);
        // The job holds the last reference, so the texts are freed here, on the worker.
        shared.reset();
        return built;
    };
    QFuture<Result<QByteArray>> future = QtConcurrent::run(workerPool(), std::move(work));
    Result<QByteArray> bytes = co_await future;
    // A cancelled export is neither saved nor failed: nothing is asked and nothing said.
    if (cancel && cancel->load())
        co_return std::optional<QString>();
    if (bytes.isFailure()) {
        qCWarning(lcExport) << "export not built:" << bytes.failure().message();
        co_return bytes.failure();
    }
    const bool xlsx = format == Format::xlsx;
    const QString extension = xlsx ? QStringLiteral("xlsx") : QStringLiteral("pdf");
    const QString dialogTitle = (xlsx ? QStringLiteral("Save spreadsheet — ") : QStringLiteral("Save PDF — ")) + title;
    // The clock is read after the build, so the stamp tells when the document was ready and not
    // when it was asked for.
    co_return co_await m_saver.saveAndOpenAt(std::move(bytes).value(), dialogTitle,
                                             fileName(title, m_nowMs(), extension));
}

} // namespace brakenvale
