/*
 * Answers whether a role may see a gated tab, menu item or action by combining the kind of the
 * role text with the switches of a shared read-only store. Most of these tests go through one
 * gate, and differ only in the switch key and in whether roles outside the two administrator kinds
 * may see the item. Nothing is cached here, so a changed store shows at the next question. Without
 * a store, switches read as off but not as held off.
 */
#include "core/session/session_trigger_settings.h"

#include "core/session/session_trigger_settings_store.h"
#include "core/utils/user_roles.h"

namespace brakenvale {

SessionTriggerSettings::SessionTriggerSettings(std::shared_ptr<const SessionTriggerSettingsStore> store)
    : m_store(std::move(store)) {}

QString SessionTriggerSettings::normalizedRoleKey(const QString& role) {
    switch (UserRoles::kindOf(role)) {
    case UserRoleKind::none:
        return QString();
    case UserRoleKind::admin:
        return QStringLiteral("admin");
    case UserRoleKind::superAdmin:
        return QStringLiteral("superadmin");
    default:
        return QStringLiteral("other");
    }
}

// Takes the switch value from the caller and does not ask the store.
bool SessionTriggerSettings::profitLossReportVisibleForRole(const QString& role, bool showPl) {
    return UserRoles::kindOf(role) == UserRoleKind::admin ? showPl : true;
}

bool SessionTriggerSettings::enabled(const QString& key) const { return m_store && m_store->isEnabled(key); }
// Compares with a present false, so a switch the store has no value for is not held off.
bool SessionTriggerSettings::heldOff(const QString& key) const {
    return m_store && m_store->heldValue(key) == std::optional<bool>(false);
}
int SessionTriggerSettings::revision() const { return m_store ? m_store->revision() : 0; }
bool SessionTriggerSettings::isLoaded() const { return m_store && m_store->isLoaded(); }

// A super administrator passes without the store being asked. For the other kinds a missing switch
// counts differently: it hides the item from an administrator, while another role still sees it
// when `otherRolesSee` is true.
bool SessionTriggerSettings::gate(const QString& role, const QString& key, bool otherRolesSee) const {
    const UserRoleKind kind = UserRoles::kindOf(role);
    if (kind == UserRoleKind::superAdmin)
        return true;
    if (kind == UserRoleKind::admin)
        return enabled(key);
    return otherRolesSee && !heldOff(key);
}

// With false as the last argument the switch matters to administrators alone: other roles are
// refused even when it is on.
bool SessionTriggerSettings::showSurveillanceTab(const QString& r) const { return gate(r, QStringLiteral("surveillance"), false); }
bool SessionTriggerSettings::showOperationsTab(const QString& r) const { return gate(r, QStringLiteral("operation_allowed"), false); }
bool SessionTriggerSettings::showSettlementProgressMenuItem(const QString& r) const { return gate(r, QStringLiteral("can_do_settlement"), false); }
bool SessionTriggerSettings::showIndianTokenUpdateMenuItem(const QString& r) const { return gate(r, QStringLiteral("token_update"), false); }
bool SessionTriggerSettings::showManualTradeMenuItem(const QString& r) const { return gate(r, QStringLiteral("manual_trade"), false); }
bool SessionTriggerSettings::showProfitLossReportMenuItem(const QString& r) const {
    return gate(r, QStringLiteral("show_p_l"), true);
}
// Does not use the gate, so a held-off switch leaves the menu in place: with "add_master" held
// false, a master sees this item while mayCreateMasters answers false.
bool SessionTriggerSettings::showCreateUserMenuItem(const QString& r) const {
    const UserRoleKind kind = UserRoles::kindOf(r);
    return kind == UserRoleKind::superAdmin || kind != UserRoleKind::admin || addMaster();
}
bool SessionTriggerSettings::mayCreateMasters(const QString& r) const {
    return gate(r, QStringLiteral("add_master"), true);
}
bool SessionTriggerSettings::showDeleteTradeActions(const QString& r) const { return gate(r, QStringLiteral("delete_trade"), true); }
bool SessionTriggerSettings::showRejectTradeActions(const QString& r) const { return gate(r, QStringLiteral("reject_trade"), true); }
bool SessionTriggerSettings::showMarketTradeActions(const QString& r) const { return gate(r, QStringLiteral("market_trade"), true); }
bool SessionTriggerSettings::showMastersClientUserType(const QString& r) const { return gate(r, QStringLiteral("masters_client"), true); }
bool SessionTriggerSettings::showCreditDebitAddActions(const QString& r) const { return gate(r, QStringLiteral("cr_dr_access"), true); }
bool SessionTriggerSettings::showCancelOrderActions(const QString& r) const { return gate(r, QStringLiteral("cancel_order"), true); }
bool SessionTriggerSettings::showModifyPendingOrderActions(const QString& r) const { return gate(r, QStringLiteral("modify_pending_order"), true); }

} // namespace brakenvale
