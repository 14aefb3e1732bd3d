#pragma once

#include <QString>

#include <memory>

namespace brakenvale {

class SessionTriggerSettingsStore;

// The role tests of gated menus, tabs and actions, answered from the session's trigger
// settings: a super administrator always passes, an administrator when the setting is on,
// other roles by a fixed rule per test, except that a switch their own settings hold off (staff
// turned it off for the user) hides what it gates. Every test takes the role text of the
// caller's session.
class SessionTriggerSettings {
public:
    explicit SessionTriggerSettings(std::shared_ptr<const SessionTriggerSettingsStore> store);

    // "superadmin", "admin", "other", or "" for an absent or blank role.
    static QString normalizedRoleKey(const QString& role);
    // The given value for "admin", true for every other role.
    static bool profitLossReportVisibleForRole(const QString& role, bool showPl);

    bool enabled(const QString& key) const;
    // The session's own settings hold the switch off, whatever the role.
    bool heldOff(const QString& key) const;
    int revision() const;
    bool isLoaded() const;

    bool surveillance() const { return enabled(QStringLiteral("surveillance")); }
    bool tokenUpdate() const { return enabled(QStringLiteral("token_update")); }
    bool canDoSettlement() const { return enabled(QStringLiteral("can_do_settlement")); }
    bool operationAllowed() const { return enabled(QStringLiteral("operation_allowed")); }
    bool showPl() const { return enabled(QStringLiteral("show_p_l")); }
    bool addMaster() const { return enabled(QStringLiteral("add_master")); }
    bool manualTrade() const { return enabled(QStringLiteral("manual_trade")); }
    bool rejectTrade() const { return enabled(QStringLiteral("reject_trade")); }
    bool deleteTrade() const { return enabled(QStringLiteral("delete_trade")); }
    bool marketTrade() const { return enabled(QStringLiteral("market_trade")); }
    bool mastersClient() const { return enabled(QStringLiteral("masters_client")); }
    bool crDrAccess() const { return enabled(QStringLiteral("cr_dr_access")); }
    bool cancelOrder() const { return enabled(QStringLiteral("cancel_order")); }
    bool modifyPendingOrder() const { return enabled(QStringLiteral("modify_pending_order")); }

    bool showSurveillanceTab(const QString& role) const;
    bool showOperationsTab(const QString& role) const;
    bool showSettlementProgressMenuItem(const QString& role) const;
    bool showIndianTokenUpdateMenuItem(const QString& role) const;
    bool showManualTradeMenuItem(const QString& role) const;
    bool showProfitLossReportMenuItem(const QString& role) const;
    bool showCreateUserMenuItem(const QString& role) const;
    // Whether the create wizard offers "Master": the "add_master" switch (a master may still
    // create clients with it off, so the menu stays).
    bool mayCreateMasters(const QString& role) const;
    bool showDeleteTradeActions(const QString& role) const;
    bool showRejectTradeActions(const QString& role) const;
    bool showMarketTradeActions(const QString& role) const;
    bool showMastersClientUserType(const QString& role) const;
    bool showCreditDebitAddActions(const QString& role) const;
    bool showCancelOrderActions(const QString& role) const;
    bool showModifyPendingOrderActions(const QString& role) const;

private:
    bool gate(const QString& role, const QString& key, bool otherRolesSee) const;

    std::shared_ptr<const SessionTriggerSettingsStore> m_store;
};

} // namespace brakenvale
