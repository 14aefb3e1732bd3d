#include "core/export/admin_trading_export_launcher.h"

namespace brakenvale {

AdminTradingExportLauncher::AdminTradingExportLauncher(AdminTradingExportService& service,
                                                       std::function<ExportSessionRoles()> roles, Notify notify)
    : m_service(service), m_roles(std::move(roles)), m_notify(std::move(notify)) {}

QCoro::Task<bool> AdminTradingExportLauncher::exportOrFallback(
    QPointer<QObject> screen, std::function<QCoro::Task<>()> localExport, QString fileTitle,
    std::function<QCoro::Task<AdminTradingExportParams>()> params, bool allowMaster) {
    const ExportSessionRoles roles = m_roles ? m_roles() : ExportSessionRoles{};
    if (!roles.adminOrSuperAdmin && !(allowMaster && roles.master)) {
        co_await localExport();
        co_return false;
    }
    const AdminTradingExportParams p = co_await params();
    const Result<bool> outcome = co_await m_service.downloadAndSave(fileTitle, p);
    if (!screen)
        co_return true;
    if (outcome.isOk()) {
        // A cancelled save dialog is neither a success nor a failure: nothing to say.
        if (outcome.value())
            m_notify(true, QStringLiteral("Export downloaded."));
    } else {
        QString message = outcome.failure().message();
        if (message.startsWith(QLatin1String("Exception: ")))
            message = message.mid(11);
        m_notify(false, message);
    }
    co_return true;
}

QString AdminTradingExportLauncher::displayTypeFromApiRole(const std::optional<QString>& role) {
    if (!role || role->trimmed().isEmpty())
        return {};
    QString name = role->trimmed().toUpper();
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (name == QLatin1String("SUPER_ADMIN") || name == QLatin1String("SUPERADMIN"))
        return QStringLiteral("Super Admin");
    if (name == QLatin1String("ADMIN"))
        return QStringLiteral("Admin");
    if (name == QLatin1String("MASTER"))
        return QStringLiteral("Master");
    if (name == QLatin1String("CLIENT"))
        return QStringLiteral("Client");
    if (name == QLatin1String("BROKER"))
        return QStringLiteral("Broker");
    QStringList words;
    for (const auto& w : name.replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words.append(w.left(1).toUpper() + w.mid(1).toLower());
    return words.join(QLatin1Char(' '));
}

bool AdminTradingExportLauncher::isMasterSessionRole(const std::optional<QString>& role, bool isMaster) {
    if (isMaster)
        return true;
    if (!role || role->trimmed().isEmpty())
        return false;
    QString name = role->trimmed().toUpper();
    for (QChar& ch : name) {
        if (ch == QLatin1Char('-') || ch.isSpace())
            ch = QLatin1Char('_');
    }
    return name == QLatin1String("MASTER") || displayTypeFromApiRole(role) == QLatin1String("Master");
}

} // namespace brakenvale
