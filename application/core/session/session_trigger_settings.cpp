#include "core/session/session_trigger_settings.h"

#include "core/session/session_trigger_settings_store.h"


namespace brakenvale {

SessionTriggerSettings::SessionTriggerSettings(std::shared_ptr<const SessionTriggerSettingsStore> store)
    : m_store(std::move(store)) {}

QString SessionTriggerSettings::normalizedRoleKey(const QString& role) {
    if (role.trimmed().isEmpty())
        return QString();
    QString compact;
    for (const QChar c : role.trimmed().toUpper()) {
        if (!c.isSpace() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            compact.append(c);
    }
    if (compact == QLatin1String("ADMIN") || compact == QLatin1String("ADMINISTRATOR") ||
        compact == QLatin1String("ROLEADMIN"))
        return QStringLiteral("admin");
    if ((compact.contains(QLatin1String("SUPER")) && compact.contains(QLatin1String("ADMIN"))) ||
        compact == QLatin1String("SADMIN"))
        return QStringLiteral("superadmin");
    return QStringLiteral("other");
}

bool SessionTriggerSettings::profitLossReportVisibleForRole(const QString& role, bool showPl) {
    return normalizedRoleKey(role) == QLatin1String("admin") ? showPl : true;
}

bool SessionTriggerSettings::enabled(const QString& key) const { return m_store && m_store->isEnabled(key); }
int SessionTriggerSettings::revision() const { return m_store ? m_store->revision() : 0; }
bool SessionTriggerSettings::isLoaded() const { return m_store && m_store->isLoaded(); }

bool SessionTriggerSettings::gate(const QString& role, const QString& key, bool otherRolesSee) const {
    const QString normalized = normalizedRoleKey(role);
    if (normalized == QLatin1String("superadmin"))
        return true;
    if (normalized == QLatin1String("admin"))
        return enabled(key);
    return otherRolesSee;
}

bool SessionTriggerSettings::showSurveillanceTab(const QString& r) const { return gate(r, QStringLiteral("surveillance"), false); }
bool SessionTriggerSettings::showOperationsTab(const QString& r) const { return gate(r, QStringLiteral("operation_allowed"), false); }
bool SessionTriggerSettings::showSettlementProgressMenuItem(const QString& r) const { return gate(r, QStringLiteral("can_do_settlement"), false); }
bool SessionTriggerSettings::showIndianTokenUpdateMenuItem(const QString& r) const { return gate(r, QStringLiteral("token_update"), false); }
bool SessionTriggerSettings::showManualTradeMenuItem(const QString& r) const { return gate(r, QStringLiteral("manual_trade"), false); }
bool SessionTriggerSettings::showProfitLossReportMenuItem(const QString& r) const {
    return normalizedRoleKey(r) == QLatin1String("superadmin") || profitLossReportVisibleForRole(r, showPl());
}
bool SessionTriggerSettings::showCreateUserMenuItem(const QString& r) const { return gate(r, QStringLiteral("add_master"), true); }
bool SessionTriggerSettings::showDeleteTradeActions(const QString& r) const { return gate(r, QStringLiteral("delete_trade"), true); }
bool SessionTriggerSettings::showRejectTradeActions(const QString& r) const { return gate(r, QStringLiteral("reject_trade"), true); }
bool SessionTriggerSettings::showMarketTradeActions(const QString& r) const { return gate(r, QStringLiteral("market_trade"), true); }
bool SessionTriggerSettings::showMastersClientUserType(const QString& r) const { return gate(r, QStringLiteral("masters_client"), true); }
bool SessionTriggerSettings::showCreditDebitAddActions(const QString& r) const { return gate(r, QStringLiteral("cr_dr_access"), true); }
bool SessionTriggerSettings::showCancelOrderActions(const QString& r) const { return gate(r, QStringLiteral("cancel_order"), true); }
bool SessionTriggerSettings::showModifyPendingOrderActions(const QString& r) const { return gate(r, QStringLiteral("modify_pending_order"), true); }

} // namespace brakenvale
