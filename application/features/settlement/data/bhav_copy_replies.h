#pragma once

#include "core/network/api_response.h"
#include "features/settlement/domain/bhav_copy_records.h"

namespace brakenvale {

// Reply judging of the upload, the feed update and a price page. A 2xx upload or update with no
// body succeeds with its default result; a price page needs an object.
Result<BhavCopyImportResult> readBhavCopyImportReply(const ApiResponse& reply);
Result<BhavCopyUpdateResult> readBhavCopyUpdateReply(const ApiResponse& reply);
Result<BhavCopyPricesResult> readBhavCopyPricesReply(const ApiResponse& reply);
// The sample format: a CSV text body (or an object whose "message" holds one) read as rows.
Result<QList<BhavCopySampleRow>> readBhavCopySampleReply(const ApiResponse& reply);

} // namespace brakenvale
