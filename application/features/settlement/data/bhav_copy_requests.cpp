/*
 * Builds the multipart form of a price-file upload, or returns a ValidationFailure whose text can
 * be shown. The exchange and date are settled first; the content then comes from the bytes in
 * memory if there are any, otherwise from the file at the path. Reading that file blocks, which is
 * why the repository runs this on a worker thread.
 */
#include "features/settlement/data/bhav_copy_requests.h"

#include "core/network/form_file_type.h"

#include <QFile>
#include <QFileInfo>

namespace brakenvale {

Result<ApiFormData> bhavCopyUploadForm(const ImportBhavCopyParams& params) {
    const QString exchange = normalizeBhavCopyExchange(params.exchange);
    if (exchange.isEmpty())
        return ValidationFailure(QStringLiteral("Please select an exchange."));
    const QString tradeDate = params.tradeDate.trimmed();
    if (tradeDate.isEmpty())
        return ValidationFailure(QStringLiteral("Please select a trade date."));
    ApiFormFile file;
    file.field = QStringLiteral("file");
    // Bytes in memory win over a path; an empty byte array counts as none and falls through to the
    // path.
    if (params.fileBytes && !params.fileBytes->isEmpty()) {
        // The cap itself is allowed: 26,214,400 bytes pass and one byte more is refused.
        if (params.fileBytes->size() > kBhavCopyUploadCapBytes)
            return ValidationFailure(QStringLiteral("The price file is larger than 25 MB."));
        file.bytes = *params.fileBytes;
        file.fileName = params.fileName;
    } else {
        if (!params.filePath || params.filePath->isEmpty())
            return ValidationFailure(QStringLiteral("No file data to upload."));
        const QFileInfo info(*params.filePath);
        // A path that ends in a slash has no file name, so the caller's name stands in for it.
        const QString shownName = info.fileName().isEmpty() ? params.fileName : info.fileName();
        if (!info.isFile())
            return ValidationFailure(QStringLiteral("The price file %1 could not be found.").arg(shownName));
        if (info.size() > kBhavCopyUploadCapBytes)
            return ValidationFailure(QStringLiteral("The price file is larger than 25 MB."));
        QFile source(*params.filePath);
        if (!source.open(QIODevice::ReadOnly))
            return ValidationFailure(QStringLiteral("The price file %1 could not be read.").arg(shownName));
        // Read at most one byte past the cap: a file that grew since the check is still refused.
        file.bytes = source.read(kBhavCopyUploadCapBytes + 1);
        if (file.bytes.size() > kBhavCopyUploadCapBytes)
            return ValidationFailure(QStringLiteral("The price file is larger than 25 MB."));
        file.fileName = shownName;
    }
    // The type is worked out from the file name, so both branches must have set the name by now.
    file.contentType = tableFileContentType(file.fileName);
    ApiFormData form;
    form.fields = {{QStringLiteral("exchange"), exchange}, {QStringLiteral("trade_date"), tradeDate}};
    form.files = {file};
    return form;
}

} // namespace brakenvale
