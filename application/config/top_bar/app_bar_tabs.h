#pragma once

#include "core/navigation/app_bar_tab.h"

#include <QList>
#include <QString>

namespace brakenvale {

class ShellGates;

// The top bar's content as a function of the session's role text and trigger settings: which
// tabs a role gets, what each menu holds and in which order. Pure; the widgets render it.
class AppBarTabs {
public:
    // "superadmin", "admin", "master", "broker", "client", "other", or "" for no role.
    static QString normalizedRoleKey(const QString& role);
    // The View and Report menu variant: "Client", "Master" or "Admin".
    static QString roleLabelForDropdowns(const QString& role);

    static QList<AppBarTab> build(const QString& role, const ShellGates& gates);

    static QList<MenuItemData> viewItems(const QString& role, const ShellGates& gates);
    static QList<MenuItemData> userItems(const QString& role, const ShellGates& gates);
    static QList<MenuItemData> reportItems(const QString& role, const ShellGates& gates);
    static QList<MenuItemData> toolsItems(const QString& role);
    static QList<MenuItemData> operationsItems(const QString& role, const ShellGates& gates);
    static QList<MenuItemData> surveillanceItems();

    static int reportTabIndexForRole(const QString& role);
    static int toolsTabIndexForRole(const QString& role);
    static int operationsTabIndexForRole(const QString& role);
    static int surveillanceTabIndexForRole(const QString& role, const ShellGates& gates);
    static bool showBinaryProfitLossMenuItem(const QString& role, const ShellGates& gates);

    // Two keys differ exactly when the tabs must be built again.
    static QString gateKey(const QString& role, bool demo, const ShellGates& gates);

    // Index of the first tab labelled `label`, else -1.
    static int tabIndex(const QList<AppBarTab>& tabs, const QString& label);

    // Clients, masters and brokers may lock their own account.
    static bool canSelfLock(const QString& role);
    // "SA" for exactly "Super Admin", else the role's first character upper-cased, "U" for none.
    static QString avatarText(const QString& role);
    // The Material icon of a tab title by keyword, or empty for none.
    static QString tabIcon(const QString& title);
};

} // namespace brakenvale
