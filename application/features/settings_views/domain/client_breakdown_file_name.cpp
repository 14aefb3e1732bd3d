/*
 * Builds the name a breakdown's PDF is saved under; only the client name needs sanitizing, the
 * other pieces being fixed text and a number.
 */
#include "features/settings_views/domain/client_breakdown_file_name.h"

#include "core/export/table_export_service.h"

namespace brakenvale::settings_views {

QString clientBreakdownFileName(const QString& clientName, qint64 nowMs) {
    return QStringLiteral("Client_Breakdown_") + TableExportService::sanitizeTitle(clientName.trimmed()) +
           QLatin1Char('_') + QString::number(nowMs) + QStringLiteral(".pdf");
}

} // namespace brakenvale::settings_views
