#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The tab texts of the user details dialog. Tabs are told apart by these texts everywhere:
// selection, insertion and the choice of the screen a tab hosts.
namespace user_details_tabs {
inline const QString position = QStringLiteral("Position");
inline const QString trades = QStringLiteral("Trades");
inline const QString pendingOrders = QStringLiteral("Pending Orders");
inline const QString groupSettings = QStringLiteral("Group Settings");
inline const QString quantitySettings = QStringLiteral("Quantity Settings");
inline const QString brokerage = QStringLiteral("Brk");
inline const QString equity = QStringLiteral("Equity");
inline const QString credit = QStringLiteral("Credit");
inline const QString userList = QStringLiteral("User List");
inline const QString rejectionLog = QStringLiteral("Rejection Log");
inline const QString sharingDetails = QStringLiteral("Sharing Details");
inline const QString tradeMargin = QStringLiteral("Trade Margin");
inline const QString changePassword = QStringLiteral("Change Password");
inline const QString intradaySquareOff = QStringLiteral("INT. Square off");
inline const QString positionLimit = QStringLiteral("Ex. Wise Position Lmt");
inline const QString accounting = QStringLiteral("Accounting");
} // namespace user_details_tabs

// The design size of a details dialog, by the role of the user it shows.
struct UserDetailsDialogSize {
    double width = 0;
    double height = 0;
    double minWidth = 0;
    double minHeight = 0;
    bool operator==(const UserDetailsDialogSize&) const = default;
};

// Which tabs a user's details dialog offers, as pure functions of the viewed user's role text
// and the signed-in session's role text (none when nobody is signed in).
struct UserDetailsTabConfig {
    // The role displays as "Admin" or "Super Admin": such a dialog is its header only.
    static bool isAdminOnlyDetails(const User& user);
    static UserDetailsDialogSize dialogSize(const User& user);
    static QStringList tabsForUser(const User& user, const std::optional<QString>& sessionRole);
    static bool canViewAccountingTab(const std::optional<QString>& sessionRole);
    static bool shouldShowAccountingTab(const User& user, const std::optional<QString>& sessionRole);
    // A copy of `tabs` without "Equity"; with `allowed`, "Equity" right after "Brk" (last
    // when "Brk" is missing).
    static QStringList withEquityTab(const QStringList& tabs, bool allowed);
    // "Quantity Settings" right after "Group Settings" (last when that is missing), once.
    static QStringList withQuantitySettingsTab(const QStringList& tabs);
    // Whether the change-password dialog offers the choice of password type for this role.
    static bool showsBothPasswordTypes(const QString& role);
    // The tabs that open a dialog and never become the selection.
    static bool isActionTab(const QString& tab);
    // The position of `tab`, else 0.
    static int indexOrFirst(const QStringList& tabs, const QString& tab);
};

} // namespace brakenvale
