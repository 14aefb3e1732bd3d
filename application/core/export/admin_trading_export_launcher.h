#pragma once

#include "core/export/admin_trading_export_service.h"

#include <QCoroTask>
#include <QString>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace brakenvale {

// Who the signed-in session is, as far as exports care.
struct ExportSessionRoles {
    bool adminOrSuperAdmin = false; // may upload positions: super administrators and administrators
    bool master = false;            // signed in (or must change the password) with a master role

    // By the shared role rules (UserRoles): `signedIn` is a session that is signed in or must
    // change its password and has its user; administrators count by role text or flag, masters
    // by the role text alone.
    static ExportSessionRoles ofSession(bool signedIn, const std::optional<QString>& role, bool isAdmin = false,
                                        bool isSuperadmin = false);
};

// Decides between the server export and the local one for the seven trading lists, and
// reports the outcome of the server path.
class AdminTradingExportLauncher {
public:
    // `notify(success, message)` shows a toast (success or error tone).
    using Notify = std::function<void(bool success, const QString& message)>;

    AdminTradingExportLauncher(AdminTradingExportService& service, std::function<ExportSessionRoles()> roles, Notify notify);

    // True when the server path was taken (whatever its outcome), false when `localExport`
    // ran. No toast once `screen` is gone (the file is still saved), and none when the save
    // dialog was cancelled or `watch`'s cancel stopped the download.
    QCoro::Task<bool> exportOrFallback(QPointer<QObject> screen, std::function<QCoro::Task<>()> localExport,
                                       QString fileTitle, std::function<QCoro::Task<AdminTradingExportParams>()> params,
                                       bool allowMaster = false, ByteDownloadWatch watch = {});

private:
    AdminTradingExportService& m_service;
    std::function<ExportSessionRoles()> m_roles;
    Notify m_notify;
};

} // namespace brakenvale
