#pragma once

#include "core/errors/result.h"
#include "core/export/admin_trading_export_params.h"
#include "core/export/byte_downloader.h"
#include "core/export/export_file_saver.h"

#include <QCoroTask>

#include <functional>

namespace brakenvale {

// Fetches a document that the server renders from a list's filters and saves it.
class AdminTradingExportService {
public:
    AdminTradingExportService(ByteDownloader& downloader, ExportFileSaver& saver, std::function<QString()> apiBase);

    // True when saved, false when the save dialog was cancelled or the download was stopped by
    // `watch`'s cancel (neither success nor failure: no file is written, the save dialog is
    // asked only once every byte has come); a ServerFailure with a message for display when the
    // server refuses or sends nothing, or an ExportFailure when the file could not be written.
    QCoro::Task<Result<bool>> downloadAndSave(QString fileTitle, AdminTradingExportParams params,
                                              ByteDownloadWatch watch = {});

    // The server's own message in an error body ("message", "error", "errMessage", where a
    // download that got no answer puts its failure in words), else "Failed to export (status N)."
    // or, with no answer at all (status 0), words that say so.
    static QString errorMessage(int status, const QByteArray& body);
    // Letters, digits, "_", "-" and blanks of the title, trimmed ("export" when nothing is left),
    // with ".xlsx" or ".pdf".
    static QString fileName(const QString& fileTitle, const QString& format);

private:
    ByteDownloader& m_downloader;
    ExportFileSaver& m_saver;
    std::function<QString()> m_apiBase;
};

} // namespace brakenvale
