#pragma once

#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_server.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <variant>

namespace brakenvale::sandbox {

// A spread CSV upload's rows: the "file" part's "symbol_id,spread_pct" lines (a header allowed)
// for the exchange named by the "exchange_code" part, as {"exchange_id", "symbol_id",
// "spread_pct"} objects; or the refusal (no file, no exchange code, no row read).
std::variant<QJsonArray, SandboxReply> spreadCsvRows(const MultipartForm& parts);

} // namespace brakenvale::sandbox
