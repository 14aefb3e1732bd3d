#pragma once

#include "core/export/admin_trading_export_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace brakenvale {

// Who the signed-in session is, as far as exports care.
struct ExportSessionRoles {
    bool adminOrSuperAdmin = false; // may upload positions: super administrators and administrators
    bool master = false;            // signed in (or must change the password) with a master role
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
    // dialog was cancelled.
    QCoro::Task<bool> exportOrFallback(QPointer<QObject> screen, std::function<QCoro::Task<>()> localExport,
                                       QString fileTitle,
                                       std::function<QCoro::Task<AdminTradingExportParams>()> params,
                                       bool allowMaster = false);

    // A master role: the flag, or the role name normalised to "MASTER", or shown as "Master".
    static bool isMasterSessionRole(const std::optional<QString>& role, bool isMaster = false);
    // "Super Admin", "Admin", "Master", "Client", "Broker", or the name in capitalised words.
    static QString displayTypeFromApiRole(const std::optional<QString>& role);

private:
    AdminTradingExportService& m_service;
    std::function<ExportSessionRoles()> m_roles;
    Notify m_notify;
};

} // namespace brakenvale
