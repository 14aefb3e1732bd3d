/*
 * Chooses between a server-rendered export and the caller's local one from the session's roles,
 * read afresh through the callback at each export. On the server path it collects the parameters,
 * hands them to the service and turns the result into at most one toast. The launcher is used
 * again after the awaits, so it must outlive a running export.
 */
#include "core/export/admin_trading_export_launcher.h"

#include "core/utils/user_roles.h"

namespace brakenvale {

ExportSessionRoles ExportSessionRoles::ofSession(bool signedIn, const std::optional<QString>& role, bool isAdmin,
                                                 bool isSuperadmin) {
    ExportSessionRoles roles;
    // Without a session both flags stay false, whatever role text or flags were passed in.
    if (!signedIn)
        return roles;
    const QString text = role.value_or(QString());
    roles.adminOrSuperAdmin = UserRoles::isAdminOrSuperAdminSessionRole(text, isAdmin, isSuperadmin);
    roles.master = UserRoles::isMasterSessionRole(text);
    return roles;
}

AdminTradingExportLauncher::AdminTradingExportLauncher(AdminTradingExportService& service,
                                                       std::function<ExportSessionRoles()> roles, Notify notify)
    : m_service(service), m_roles(std::move(roles)), m_notify(std::move(notify)) {}

QCoro::Task<bool> AdminTradingExportLauncher::exportOrFallback(
    QPointer<QObject> screen, std::function<QCoro::Task<>()> localExport, QString fileTitle,
    std::function<QCoro::Task<AdminTradingExportParams>()> params, bool allowMaster, ByteDownloadWatch watch) {
    const ExportSessionRoles roles = m_roles ? m_roles() : ExportSessionRoles{};
    // A master gets the server path only where the caller sets allowMaster; a missing role
    // callback means no roles and so the local export.
    if (!roles.adminOrSuperAdmin && !(allowMaster && roles.master)) {
        co_await localExport();
        co_return false;
    }
    const AdminTradingExportParams p = co_await params();
    // Cancelled while the parameters were being gathered: true keeps the caller from treating this
    // as a local export.
    if (watch.cancel && watch.cancel->cancelled())
        co_return true;
    const Result<bool> outcome = co_await m_service.downloadAndSave(fileTitle, p, std::move(watch));
    if (!screen)
        co_return true;
    if (outcome.isOk()) {
        // A cancelled save dialog is neither a success nor a failure: nothing to say.
        if (outcome.value())
            m_notify(true, QStringLiteral("Export downloaded."));
    } else {
        QString message = outcome.failure().message();
        // The prefix is 11 characters long, so "Exception: Disk full" is shown as "Disk full".
        if (message.startsWith(QLatin1String("Exception: ")))
            message = message.mid(11);
        m_notify(false, message);
    }
    co_return true;
}

} // namespace brakenvale
