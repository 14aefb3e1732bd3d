#pragma once

#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_server.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>
#include <variant>

namespace brakenvale::sandbox {

// The exchange a spread import's "exchange_code" names: an exchange of the catalogue by its own
// name ("NSE", "MCX", "COMEX", "CE/PE", "GIFTNIFTY" …, case and blanks aside) or by the code the
// client's exchange list gives it ("COMEX_FUTURE", "GIFT", "USSTOCK"); none for any other code or
// a deleted exchange.
std::optional<qint64> spreadExchangeOfCode(const QString& code);

// A spread CSV upload's rows: the "file" part's "symbol_id,spread_pct" lines (a header allowed)
// for the exchange named by the "exchange_code" part, as {"exchange_id", "symbol_id",
// "spread_pct"} objects; or the refusal (no file, no exchange code, an exchange code of no
// exchange, named in the words, a row of a symbol listed on another exchange or of a spread
// below 0, named by its line, no row read).
std::variant<QJsonArray, SandboxReply> spreadCsvRows(const MultipartForm& parts);

// The spread rows after an import: the rows already held, each symbol the import names taking
// its imported row (in its place), and the import's other rows after them. An import changes
// only the symbols it names; every other row, of its exchange or another, is kept.
QJsonArray spreadRowsAfterImport(const QJsonArray& held, const QJsonArray& imported);

} // namespace brakenvale::sandbox
