#include "sandbox/trading_export_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace brakenvale::sandbox {

namespace {

const QSet<QString> kExportTypes{"rejection_logs", "cancelled_orders", "pending_orders", "deals",
                           "trades", "net_position", "user_wise_pnl"};
const QStringList kExportFilterKeys{"type", "from", "to", "profile_id", "exchange_ids", "exchange_names",
                              "symbol_ids", "symbols", "order_types"};

QStringList describeExportFilters(const QUrlQuery& query) {
    QStringList lines;
    for (const auto& key : kExportFilterKeys) {
        if (query.hasQueryItem(key))
            lines << key + QStringLiteral(": ") + query.queryItemValue(key, QUrl::FullyDecoded);
    }
    return lines;
}

// Painting text needs a GUI application (its font database); without one QPainter aborts the
// process, so the route answers an error instead.
QByteArray exportPdfOf(const QStringList& lines) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20)));
    QPainter painter(&writer);
    double y = 20;
    for (const auto& line : lines) {
        painter.drawText(QPointF(0, y), line);
        y += 14;
    }
    painter.end();
    return bytes;
}

QByteArray exportXlsxOf(const QStringList& lines) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Export");
    for (int i = 0; i < lines.size(); ++i)
        worksheet_write_string(sheet, lxw_row_t(i), 0, lines[i].toUtf8().constData(), nullptr);
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return {};
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void registerTradingExportRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trading/export"), [](const SandboxRequest& request) {
        if (!SandboxAccounts::fromRequest(request))
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        const QString type = request.query.queryItemValue(QStringLiteral("type"));
        const QString format = request.query.queryItemValue(QStringLiteral("format"));
        if (!kExportTypes.contains(type))
            return SandboxReply::error(400, QStringLiteral("Unknown export type"));
        if (format != QLatin1String("xlsx") && format != QLatin1String("pdf"))
            return SandboxReply::error(400, QStringLiteral("Unsupported export format"));
        QStringList lines{QStringLiteral("Sandbox export")};
        lines << describeExportFilters(request.query) << QStringLiteral("RELIANCE BUY 10 @ 2450.50")
              << QStringLiteral("INFY SELL 5 @ 1510.00");
        SandboxReply reply;
        if (format == QLatin1String("pdf")) {
            reply.body = exportPdfOf(lines);
            reply.contentType = "application/pdf";
        } else {
            reply.body = exportXlsxOf(lines);
            reply.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        }
        if (reply.body.isEmpty())
            return SandboxReply::error(500, QStringLiteral("Export could not be rendered"));
        return reply;
    });
}

} // namespace brakenvale::sandbox
