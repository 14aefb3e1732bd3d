/*
 * Runs a server export from URL to saved file: it builds the address, downloads the bytes, sorts
 * the reply into cancelled, refused, empty or good, and passes only a good one to the saver. Error
 * bodies are turned into text for display, and the title into a file name. The downloader and
 * saver are held by reference and must outlive every running export.
 */
#include "core/export/admin_trading_export_service.h"

#include "core/export/export_logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace brakenvale {

AdminTradingExportService::AdminTradingExportService(ByteDownloader& downloader, ExportFileSaver& saver,
                                                     std::function<QString()> apiBase)
    : m_downloader(downloader), m_saver(saver), m_apiBase(std::move(apiBase)) {}

QString AdminTradingExportService::errorMessage(int status, const QByteArray& body) {
    // Stateless decoding also counts a sequence cut off at the end as an error, so a binary or
    // truncated body falls through to the status text.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict(body);
    if (!strict.hasError() && !body.isEmpty()) {
        const auto doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject()) {
            const auto object = doc.object();
            // The first key with a non-blank value wins: {"message": " ", "error": "Denied"} gives
            // "Denied". Numbers and booleans are turned to text; null, arrays and objects are
            // passed over.
            for (const auto key : {"message", "error", "errMessage"}) {
                const auto value = object.value(QLatin1String(key));
                QString message;
                if (value.isString())
                    message = value.toString();
                else if (value.isDouble() || value.isBool())
                    message = value.toVariant().toString();
                if (!message.trimmed().isEmpty())
                    return message;
            }
        }
    }
    if (status == 0)
        return QStringLiteral("The export did not arrive: the server did not answer. Try again.");
    return QStringLiteral("Failed to export (status %1).").arg(status);
}

QString AdminTradingExportService::fileName(const QString& fileTitle, const QString& format) {
    QString kept;
    // Other characters are dropped, not replaced: "Deals: 01/02" with "xlsx" becomes "Deals
    // 0102.xlsx".
    for (QChar ch : fileTitle) {
        const char16_t u = ch.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == ' ')
            kept.append(ch);
    }
    kept = kept.trimmed();
    if (kept.isEmpty())
        kept = QStringLiteral("export");
    // Any format other than xlsx, in whatever case, gets the .pdf ending.
    const bool xlsx = format.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
    return kept + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".pdf"));
}

QCoro::Task<Result<bool>> AdminTradingExportService::downloadAndSave(QString fileTitle, AdminTradingExportParams params,
                                                                     ByteDownloadWatch watch) {
    const QString url = adminTradingExportUrl(m_apiBase(), params);
    // Kept aside because watch is moved into the download, and the cancel is asked again
    // afterwards.
    std::shared_ptr<ByteDownloadCancel> cancel = watch.cancel;
    // The download is under way from here: nothing of it has come yet.
    if (watch.progress)
        watch.progress(0, -1);
    const ByteReply reply = co_await m_downloader.getBytes(url, std::move(watch));
    // Checked before the status: a stopped download may carry status 0 or a partial body, which
    // would otherwise be shown as an error or saved.
    if (reply.cancelled || (cancel && cancel->cancelled())) {
        qCInfo(lcExport) << "server export cancelled";
        co_return false;
    }
    if (reply.status < 200 || reply.status > 299) {
        qCInfo(lcExport) << "server export refused, status" << reply.status;
        co_return ServerFailure(errorMessage(reply.status, reply.body));
    }
    // A success status with no bytes, such as 204, is a failure, so no empty file is offered for
    // saving.
    if (reply.body.isEmpty())
        co_return ServerFailure(QStringLiteral("Export returned no data."));
    const auto saved = co_await m_saver.saveAndOpen(reply.body, QStringLiteral("Save Export"),
                                                    fileName(fileTitle, params.format));
    if (saved.isFailure())
        co_return saved.failure();
    const bool written = saved.value();
    co_return written;
}

} // namespace brakenvale
