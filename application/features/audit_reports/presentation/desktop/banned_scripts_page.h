#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/audit_reports/domain/banned_scripts_repository.h"
#include "features/audit_reports/presentation/desktop/audit_page_services.h"

#include <memory>

namespace brakenvale {

class AppTabBar;
class PageRegistry;
class ServiceRegistry;

// "Ban Script": the banned scripts in tabs by ban level ("Ban by Exchange", "Ban by Admin", and
// "Ban by Master" for clients and masters), with an exchange filter for everyone but a client,
// whose list is always NSE's. A tab change lists the bans of every exchange (the chosen
// exchange stays shown until "View"); further pages join by symbol id. A failed page says
// nothing: the table keeps what it shows ("No data found" and RECORD 0 before any).
class BanScriptReportView final : public ReportScreen<BanScriptEntity> {
public:
    struct State;

    BanScriptReportView(AuditPageServices services, QWidget* parent = nullptr);

    AppTabBar* tabs() const;
    // The tab labels shown and the ban level of the selected one.
    QStringList tabLabels() const;
    QString selectedLevel() const;
    void selectTab(int index);

private:
    BanScriptReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

// "/ban-script" in the Report section, for every role.
void registerBannedScriptsPages(PageRegistry& pages, ServiceRegistry& sl);

} // namespace brakenvale
