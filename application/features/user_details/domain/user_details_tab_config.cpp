#include "features/user_details/domain/user_details_tab_config.h"

#include "core/utils/user_roles.h"

namespace brakenvale {

namespace tabs = user_details_tabs;

namespace {

QString displayRoleOfDetailsUser(const User& user) {
    return UserRoles::displayTypeFromApiRole(user.type);
}

QStringList insertedAfter(QStringList list, const QString& anchor, const QString& tab) {
    const qsizetype at = list.indexOf(anchor);
    if (at < 0)
        list.append(tab);
    else
        list.insert(at + 1, tab);
    return list;
}

} // namespace

bool UserDetailsTabConfig::isAdminOnlyDetails(const User& user) {
    const QString display = displayRoleOfDetailsUser(user);
    return display == u"Admin" || display == u"Super Admin";
}

UserDetailsDialogSize UserDetailsTabConfig::dialogSize(const User& user) {
    if (isAdminOnlyDetails(user))
        return {560, 140, 420, 120};
    return {1520, 760, 1200, 640};
}

bool UserDetailsTabConfig::canViewAccountingTab(const std::optional<QString>& sessionRole) {
    if (!sessionRole)
        return false;
    return UserRoles::isAdminOrSuperAdminSessionRole(*sessionRole) || UserRoles::isMasterSessionRole(*sessionRole);
}

bool UserDetailsTabConfig::shouldShowAccountingTab(const User& user, const std::optional<QString>& sessionRole) {
    if (!canViewAccountingTab(sessionRole))
        return false;
    if (displayRoleOfDetailsUser(user) == u"Master")
        return true;
    const QString upper = user.type.trimmed().toUpper();
    return upper.contains(u"MASTER") && !upper.contains(u"CLIENT");
}

QStringList UserDetailsTabConfig::tabsForUser(const User& user, const std::optional<QString>& sessionRole) {
    if (isAdminOnlyDetails(user))
        return {};
    QStringList list{tabs::position,       tabs::trades,      tabs::pendingOrders,  tabs::groupSettings,
                     tabs::brokerage,      tabs::credit,      tabs::userList,       tabs::rejectionLog,
                     tabs::sharingDetails, tabs::tradeMargin, tabs::changePassword, tabs::intradaySquareOff,
                     tabs::positionLimit};
    const QString display = displayRoleOfDetailsUser(user);
    if (display != u"Master")
        list.removeAll(tabs::userList);
    if (display == u"Client" || display == u"Master's Client")
        list.removeAll(tabs::sharingDetails);
    if (shouldShowAccountingTab(user, sessionRole))
        list = insertedAfter(list, tabs::positionLimit, tabs::accounting);
    return list;
}

QStringList UserDetailsTabConfig::withEquityTab(const QStringList& current, bool allowed) {
    QStringList list = current;
    list.removeAll(tabs::equity);
    return allowed ? insertedAfter(list, tabs::brokerage, tabs::equity) : list;
}

QStringList UserDetailsTabConfig::withQuantitySettingsTab(const QStringList& current) {
    if (current.contains(tabs::quantitySettings))
        return current;
    return insertedAfter(current, tabs::groupSettings, tabs::quantitySettings);
}

bool UserDetailsTabConfig::showsBothPasswordTypes(const QString& role) {
    return UserRoles::isClientSessionRole(role) || UserRoles::isMasterSessionRole(role);
}

bool UserDetailsTabConfig::isActionTab(const QString& tab) {
    return tab == tabs::changePassword || tab == tabs::intradaySquareOff || tab == tabs::positionLimit ||
           tab == tabs::userList;
}

int UserDetailsTabConfig::indexOrFirst(const QStringList& list, const QString& tab) {
    const qsizetype at = list.indexOf(tab);
    return at < 0 ? 0 : int(at);
}

} // namespace brakenvale
