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

} // namespace brakenvale
