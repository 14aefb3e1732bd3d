#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/audit_reports/domain/spread_report_repository.h"
#include "features/audit_reports/presentation/desktop/audit_page_services.h"

#include <memory>

namespace brakenvale {

class PageRegistry;
class ServiceRegistry;

// "Spread Report": the spread of each symbol of one exchange as one master sees it. A master's
// report loads as soon as an exchange is chosen, with its own profile; an administrator chooses
// a user and an exchange and presses "View" ("Please select an exchange." without one; nothing
// without a user). Further pages join by row identifier.
class SpraedReportView final : public ReportScreen<SpraedReportEntity> {
public:
    struct State;

    SpraedReportView(AuditPageServices services, QWidget* parent = nullptr);

private:
    SpraedReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

// "/spraed-report" in the Report section, for every role but clients.
void registerSpreadReportPages(PageRegistry& pages, ServiceRegistry& sl);

} // namespace brakenvale
