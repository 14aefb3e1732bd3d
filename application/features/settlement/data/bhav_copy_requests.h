#pragma once

#include "core/network/api_response.h"
#include "features/settlement/domain/bhav_copy_records.h"
#include "features/settlement/domain/bhav_copy_repository.h"

#include <optional>

namespace brakenvale {

// The largest price file read for upload; a bigger one is refused before a byte of it is read.
inline constexpr qint64 kBhavCopyUploadCapBytes = 25LL * 1024 * 1024;

// The upload form ("exchange", "trade_date", "file"), or the message that stops it before any
// request: the exchange first, then the date, then the file (no data, too large, unreadable).
Result<ApiFormData> bhavCopyUploadForm(const ImportBhavCopyParams& params);

// Reply judging of the upload, the feed update and a price page. A 2xx upload or update with no
// body succeeds with its default result; a price page needs an object.
Result<BhavCopyImportResult> readBhavCopyImportReply(const ApiResponse& reply);
Result<BhavCopyUpdateResult> readBhavCopyUpdateReply(const ApiResponse& reply);
Result<BhavCopyPricesResult> readBhavCopyPricesReply(const ApiResponse& reply);
// The sample format: a CSV text body (or an object whose "message" holds one) read as rows.
Result<QList<BhavCopySampleRow>> readBhavCopySampleReply(const ApiResponse& reply);

} // namespace brakenvale
