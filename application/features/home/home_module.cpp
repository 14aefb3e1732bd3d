/*
 * Ties the "/home" route to the desktop home page: the shell services are looked up once, when
 * pages are registered, and a new page gets its own copy of them at each request.
 */
#include "features/home/home_module.h"

#include "config/shell/app_bar_section.h"
#include "core/di/service_registry.h"
#include "core/router/page_registry.h"
#include "features/home/presentation/desktop/desktop_home_page.h"

namespace brakenvale {

namespace {

class HomeModule final : public FeatureModule {
public:
    explicit HomeModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerPages(PageRegistry& pages) override {
        std::shared_ptr<ShellServices> shell = m_sl.get<ShellServices>();
        // The lambda shares ownership of the services, so they stay alive as long as the registry
        // keeps it.
        pages.registerPage(QStringLiteral("/home"), [shell](const PageRequest& request) -> QWidget* {
            return new DesktopHomePage(*shell, request.parent);
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeHomeModule(const ModuleMount& mount) {
    return std::make_unique<HomeModule>(mount);
}

} // namespace brakenvale
