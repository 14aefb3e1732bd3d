#include "features/audit_reports/audit_reports_module.h"

#include "core/router/page_registry.h"
#include "features/audit_reports/activity_reports_registration.h"

namespace brakenvale {

namespace {

class AuditReportsModule final : public FeatureModule {
public:
    explicit AuditReportsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerPages(PageRegistry& pages) override { registerActivityReportPages(pages, m_sl); }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeAuditReportsModule(const ModuleMount& mount) {
    return std::make_unique<AuditReportsModule>(mount);
}

} // namespace brakenvale
