#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxRequest;

// The books over the trading engine: "GET /api/v1/orders" by status (pending, cancelled,
// rejected, filled) in pages, "PATCH" and "DELETE /api/v1/orders/{id}" (a change, "order_type"
// "MARKET" fills it now, a cancellation), "POST /api/v1/orders/cancel/bulk" with a result per
// order, "GET /api/v1/orders/rejections", the open positions ("GET /api/v1/positions"), their
// summary and net summary (with "parent_profile_id", the positions of everyone below that
// profile in the user directory), "POST /api/v1/positions/close" (by ids or a filter "PROFIT", "LOSS",
// "ALL") and "/api/v1/positions/rollover", and "GET /api/v1/wallet/margin-history". A caller sees
// and touches only profiles it may trade for (a client its own); other profiles are refused.
void registerBooksRoutes(SandboxServer& server);

// The rows of a staff export of a book ("trades", "pending_orders", "cancelled_orders",
// "net_position", "deals", "rejection_logs"): a header row, then one row a record the caller may
// read, under the export's filters ("profile_id", "exchange_names", "exchange_ids", "symbols",
// "symbol_ids", "order_types", "from" and "to" as yyyy-MM-dd). None for another type; a caller
// refused the asked profile gets none and the refusal's words in `refusal`. Each document carries
// the administrator's screen of the book: the columns of its staff document description
// (`staffDocumentColumns`) in their order, each cell the text the screen shows of the same record
// (the books' tests compare the two, column for column). A document whose rows miss a cell of a
// column, or hold one of no column, is written with the fault's words in `fault` (and the log).
// The texts of the staff exports: an amount with two decimals, a time as the books show it (the
// local day and clock, "dd/MM/yyyy | hh:mm:ss AM"; "-" for none).
QString booksExportAmount(double value);
QString booksExportTime(const QDateTime& at);
std::optional<QList<QStringList>> booksExportRows(SandboxServer& server, const SandboxRequest& request,
                                                  const QString& type, QString* refusal = nullptr,
                                                  QString* fault = nullptr);

} // namespace brakenvale::sandbox
