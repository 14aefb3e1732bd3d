#pragma once

#include <QString>

namespace brakenvale {

// The trigger-settings tests that shape the top bar's tabs and menus, for the role text of the
// caller's session (a super administrator always passes, an administrator by the loaded
// setting, other roles by the fixed rule of each test). Implemented over the session's
// trigger settings by the composition root.
class ShellGates {
public:
    virtual ~ShellGates() = default;
    virtual bool showOperationsTab(const QString& role) const = 0;
    virtual bool showSurveillanceTab(const QString& role) const = 0;
    virtual bool showCreateUserMenuItem(const QString& role) const = 0;
    virtual bool showSettlementProgressMenuItem(const QString& role) const = 0;
    virtual bool showIndianTokenUpdateMenuItem(const QString& role) const = 0;
    virtual bool showProfitLossReportMenuItem(const QString& role) const = 0;
    virtual bool showManualTradeMenuItem(const QString& role) const = 0;
    virtual bool showDeleteTradeActions(const QString& role) const = 0;
    virtual bool showRejectTradeActions(const QString& role) const = 0;
    // The named setting as loaded ("show_p_l" and so on).
    virtual bool enabled(const QString& key) const = 0;
    // Changes whenever the loaded settings change; 0 before they are loaded.
    virtual int revision() const = 0;
};

} // namespace brakenvale
