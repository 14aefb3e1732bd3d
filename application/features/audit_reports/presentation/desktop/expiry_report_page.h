#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/audit_reports/domain/expiry_report_repository.h"
#include "features/audit_reports/presentation/desktop/audit_page_services.h"

#include <memory>

namespace brakenvale {

class PageRegistry;
class ServiceRegistry;

// "Expiry Report": the contracts of one exchange expiring in a month of this year (this month
// to December), 100 a page. Nothing is read until "View" with an exchange chosen; until then
// the table is empty (RECORD 0, "No data found").
class ExpiryReportView final : public ReportScreen<ExpiryReportModel> {
public:
    struct State;

    ExpiryReportView(AuditPageServices services, QWidget* parent = nullptr);

private:
    ExpiryReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

// "/expiry-report" in the Report section, for every role.
void registerExpiryReportPages(PageRegistry& pages, ServiceRegistry& sl);

} // namespace brakenvale
