/*
 * Answers the admin export route with one trading list as an .xlsx or .pdf document. A request
 * passes the token, type and format checks in turn, then a row builder from the books routes or
 * from the P&L report routes makes the table as rows of text. Refusals and faults come back
 * through out strings and become error replies before anything is rendered. A title and a period
 * read from the query go above the table in both formats.
 */
#include "sandbox/trading_export_routes.h"

#include "sandbox/books_routes.h"
#include "sandbox/pnl_report_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/text_pdf.h"
#include "sandbox/xlsx_workbook.h"

#include <QDate>
#include <QHash>

namespace brakenvale::sandbox {

namespace {

// The order here is the order of the lines `describeExportFilters` writes, whatever order the
// query had. `format` is not among them.
const QStringList kExportFilterKeys{"type",           "from",       "to",      "profile_id", "exchange_ids",
                                    "exchange_names", "symbol_ids", "symbols", "order_types"};

// The document's title lines: what it lists and the period asked for.
QStringList exportTitleLines(const QString& type, const QUrlQuery& query) {
    // Built once, on the first call. A type without an entry is titled with its own key by
    // `value(type, type)` below, so a missing entry never leaves the title empty.
    static const QHash<QString, QString> titles{{"rejection_logs", "Rejection Logs"},
                                                {"cancelled_orders", "Cancelled Orders"},
                                                {"pending_orders", "Pending Orders"},
                                                {"deals", "Deals"},
                                                {"trades", "Trades"},
                                                {"net_position", "Net Position"},
                                                {"user_wise_pnl", "User Wise Profit & Loss"}};
    QStringList lines{titles.value(type, type)};
    // A missing or malformed date parses to an invalid QDate and counts as not given; the caller
    // is not told.
    const QDate from = QDate::fromString(query.queryItemValue(QStringLiteral("from")), QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(query.queryItemValue(QStringLiteral("to")), QStringLiteral("yyyy-MM-dd"));
    if (from.isValid() || to.isValid()) {
        const QString format = QStringLiteral("dd-MM-yyyy");
        // An open end is put in words: from=2024-01-05 alone gives "Period: 05-01-2024 to today".
        // With neither date the title stays a single line.
        lines << QStringLiteral("Period: ") + (from.isValid() ? from.toString(format) : QStringLiteral("the start")) +
                     QStringLiteral(" to ") + (to.isValid() ? to.toString(format) : QStringLiteral("today"));
    }
    return lines;
}

QStringList describeExportFilters(const QUrlQuery& query) {
    QStringList lines;
    // A key present without a value still gets its line. Of a repeated key the first value is
    // shown, and FullyDecoded turns percent escapes back into plain characters.
    for (const auto& key : kExportFilterKeys) {
        if (query.hasQueryItem(key))
            lines << key + QStringLiteral(": ") + query.queryItemValue(key, QUrl::FullyDecoded);
    }
    return lines;
}

} // namespace

// The route refuses a type that is not in this list before any rows are read, so a new document
// has to be named here as well as be known to its row builder.
QStringList tradingExportTypes() {
    return {"rejection_logs", "cancelled_orders", "pending_orders", "deals", "trades", "net_position", "user_wise_pnl"};
}

std::optional<QList<QStringList>> tradingExportRows(SandboxServer& server, const SandboxRequest& request,
                                                    const QString& type, QString* refusal, QString* fault) {
    // The explicit std::optional gives both arms of the conditional one type. `refusal` and
    // `fault` are handed on as they came, null included.
    return type == u"user_wise_pnl" ? std::optional(pnlUsersExportRows(server, request, refusal, fault))
                                    : booksExportRows(server, request, type, refusal, fault);
}

void registerTradingExportRoutes(SandboxServer& server) {
    // The handler keeps this plain pointer, so the server has to outlive the route.
    SandboxServer* srv = &server;
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trading/export"),
                    [srv](const SandboxRequest& request) {
                        if (!SandboxAccounts::fromRequest(request))
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QString type = request.query.queryItemValue(QStringLiteral("type"));
                        const QString format = request.query.queryItemValue(QStringLiteral("format"));
                        if (!tradingExportTypes().contains(type))
                            return SandboxReply::error(400, QStringLiteral("Unknown export type"));
                        if (format != QLatin1String("xlsx") && format != QLatin1String("pdf"))
                            return SandboxReply::error(400, QStringLiteral("Unsupported export format"));
                        // The records the caller reads under the filters; without a trading engine, the
                        // filters it was asked with.
                        QList<QStringList> rows;
                        QString refusal;
                        QString fault;
                        const std::optional<QList<QStringList>> book =
                            tradingExportRows(*srv, request, type, &refusal, &fault);
                        // Both strings are looked at before `book`: a refused caller gets no rows,
                        // and testing `book` first would answer it with the sheet of filters
                        // instead of the 403.
                        if (!refusal.isEmpty())
                            return SandboxReply::error(403, refusal);
                        if (!fault.isEmpty())
                            return SandboxReply::error(500, QStringLiteral("Export could not be written: ") + fault);
                        if (book) {
                            rows = *book;
                        } else {
                            rows << QStringList{QStringLiteral("Sandbox export")};
                            for (const QString& line : describeExportFilters(request.query))
                                rows << QStringList{line};
                        }
                        // A title and its period above the table, in both formats.
                        const QStringList title = exportTitleLines(type, request.query);
                        SandboxReply reply;
                        if (format == QLatin1String("pdf")) {
                            reply.body = tablePdfOf(title, rows);
                            reply.contentType = "application/pdf";
                        } else {
                            // Title lines become one-cell rows, so the table's header sits at
                            // index title.size(), counted from 0: 2 when there is a period line, 1
                            // otherwise. That index is what `xlsxBookOf` is given below.
                            QList<QStringList> sheet;
                            for (const QString& line : title)
                                sheet << QStringList{line};
                            sheet << rows;
                            // The amounts under the header are number cells of their exact text.
                            reply.body = xlsxBookOf(sheet, int(title.size()), QStringLiteral("Export"));
                            reply.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
                        }
                        // An empty body is how a failed rendering shows, such as a PDF asked for
                        // without a QGuiApplication.
                        if (reply.body.isEmpty())
                            return SandboxReply::error(500, QStringLiteral("Export could not be rendered"));
                        return reply;
                    });
}

} // namespace brakenvale::sandbox
