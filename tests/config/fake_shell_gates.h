/*
 * Answers the shell's permission questions from a plain set of setting keys, so a test can pick
 * what a role sees without a real session. Each show method hands its own key and a fallback
 * answer to one private function, which decides by role. The set and the revision number are
 * public and read afresh at every call.
 */
#pragma once

#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/shell_gates.h"

#include <QSet>

namespace brakenvale::test {

// Trigger settings as the session loaded them: a super administrator passes every test, an
// administrator by the named setting, other roles by the fixed rule of each test.
class FakeShellGates : public ShellGates {
public:
    explicit FakeShellGates(QSet<QString> on = {}) : settings(std::move(on)) {}

    bool showOperationsTab(const QString& r) const override { return gate(r, "operation_allowed", false); }
    bool showSurveillanceTab(const QString& r) const override { return gate(r, "surveillance", false); }
    bool showCreateUserMenuItem(const QString& r) const override { return gate(r, "add_master", true); }
    bool showSettlementProgressMenuItem(const QString& r) const override { return gate(r, "can_do_settlement", false); }
    bool showIndianTokenUpdateMenuItem(const QString& r) const override { return gate(r, "token_update", false); }
    bool showProfitLossReportMenuItem(const QString& r) const override { return gate(r, "show_p_l", true); }
    bool showManualTradeMenuItem(const QString& r) const override { return gate(r, "manual_trade", false); }
    bool showDeleteTradeActions(const QString& r) const override { return gate(r, "delete_trade", true); }
    bool showRejectTradeActions(const QString& r) const override { return gate(r, "reject_trade", true); }
    // Looks at the set alone, without a role, so it can be true for a key whose show method
    // refuses the role at hand.
    bool enabled(const QString& key) const override { return settings.contains(key); }
    int revision() const override { return rev; }

    QSet<QString> settings;
    int rev = 1;

private:
    // `others` counts only for roles outside the two named here. With just "delete_trade" in the
    // set, an admin may delete trades but not reject them, while a role outside the two may do
    // both.
    bool gate(const QString& role, const char* key, bool others) const {
        const QString k = AppBarTabs::normalizedRoleKey(role);
        if (k == QLatin1String("superadmin"))
            return true;
        if (k == QLatin1String("admin"))
            return settings.contains(QString::fromLatin1(key));
        return others;
    }
};

// Holds the key of each show method above. A new gate needs its key here too, or an admin given
// this set is refused by it.
inline QSet<QString> allAdminSettings() {
    return {"operation_allowed", "surveillance", "add_master", "can_do_settlement", "token_update",
            "show_p_l",          "manual_trade", "delete_trade", "reject_trade"};
}

} // namespace brakenvale::test
