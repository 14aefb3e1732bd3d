#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxRequest;

// "GET /api/v1/admin/trading/export": the server-side export of the trading lists. Answers the
// document of the type asked for (one of `tradingExportTypes()`) under a title and its period, as
// .xlsx or .pdf, to a request with a valid bearer token (401 without one): the book's or the
// report's rows the caller reads under the filters. The PDF needs a QGuiApplication; under a
// plain QCoreApplication the route answers 500 rather than painting.
void registerTradingExportRoutes(SandboxServer& server);

// The types of document the route writes ("type"), every one of them.
QStringList tradingExportTypes();

// The table of the document of `type` the route writes for `request`, its header row first: each
// type the rows of its book's or report's screen. None without a trading engine; a caller refused
// the asked profile gets none and the refusal's words in `refusal`; a document whose rows miss a
// column's cell names it in `fault`.
std::optional<QList<QStringList>> tradingExportRows(SandboxServer& server, const SandboxRequest& request,
                                                    const QString& type, QString* refusal = nullptr,
                                                    QString* fault = nullptr);

} // namespace brakenvale::sandbox
