/*
 * Wires the dashboard into the application: session-scoped services in the registry and a page
 * body for its route. Data runs from the request layer through the repository and the use cases
 * into one DashboardBloc, which each page built in the session receives. The registrations are
 * lazy factories that fetch their own dependencies on first use, so their order does not matter,
 * but everything they ask for must be registered by then.
 */
#include "features/dashboard/dashboard_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/dashboard/presentation/dashboard_bloc.h"
#include "features/dashboard/presentation/desktop/dashboard_page.h"
#include "features/hierarchy/domain/session_user_scope.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

namespace {

class DashboardModule final : public FeatureModule {
public:
    explicit DashboardModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The dashboard's readers and its one state holder are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The factories capture the registry by reference, so it has to outlive them.
        sl.registerLazySingleton<DashboardRepository>([&sl]() -> std::shared_ptr<DashboardRepository> {
            return makeOverLayer<DashboardRepository, DashboardRepositoryImpl>(sl.get<RequestLayer>());
        });
        sl.registerLazySingleton<GetOrderStatusSummaryUseCase>(
            [&sl] { return std::make_shared<GetOrderStatusSummaryUseCase>(sl.get<DashboardRepository>()); });
        sl.registerLazySingleton<GetDashboardWeeklyProgressUseCase>(
            [&sl] { return std::make_shared<GetDashboardWeeklyProgressUseCase>(sl.get<DashboardRepository>()); });
        sl.registerLazySingleton<GetDashboardSymbolReportUseCase>(
            [&sl] { return std::make_shared<GetDashboardSymbolReportUseCase>(sl.get<DashboardRepository>()); });
        sl.registerLazySingleton<GetDashboardExchangesUseCase>(
            [&sl] { return std::make_shared<GetDashboardExchangesUseCase>(sl.get<DashboardRepository>()); });
        // The session's one dashboard state holder: it keeps the user's dashboard (clients,
        // exchanges, figures) and goes with the session.
        sl.registerLazySingleton<DashboardBloc>([&sl] {
            std::shared_ptr<SessionUserScope> scope = sl.get<SessionUserScope>();
            // Filled by position, so the order must follow the fields of the struct. The two user
            // checks differ in time: the first asks the scope afresh at each call, while the last
            // takes the session's match when it is requested and returns a check bound to it. Work
            // started under one session can thus be tested later against that same session.
            DashboardBloc::Dependencies deps{
                sl.get<GetDashboardExchangesUseCase>(),
                sl.get<GetDashboardSymbolReportUseCase>(),
                sl.get<GetDashboardWeeklyProgressUseCase>(),
                sl.get<GetOrderStatusSummaryUseCase>(),
                sl.get<GetUserHierarchy>(),
                [scope](const User& user) { return scope->matchesUser(user); },
                [] { return QDate::currentDate(); },
                [scope] { return [match = scope->sessionMatch()](const User& user) { return match.matches(user); }; }};
            return std::make_shared<DashboardBloc>(std::move(deps));
        });
    }

    void registerPages(PageRegistry& pages) override {
        std::shared_ptr<ShellServices> shell = m_sl.get<ShellServices>();
        pages.registerBody(QStringLiteral("/dashboard"), [this, shell](const PageRequest& request) -> QWidget* {
            // The role is read through a QPointer at each call, so a page that outlives the shell
            // session gets no role instead of a dangling access. A signed-out view also gives
            // none, even if it still carries a role.
            QPointer<ShellSession> session = shell->session;
            DashboardPage::Context context;
            context.role = [session]() -> std::optional<QString> {
                if (!session)
                    return std::nullopt;
                const ShellSessionView view = session->view();
                return view.signedIn ? view.role : std::nullopt;
            };
            context.now = [] { return QDateTime::currentDateTime(); };
            return new DashboardPage(bloc(), std::move(context), request.parent);
        });
    }

private:
    // Borrowed from the registry, which keeps the instance; the first call creates it. Pages must
    // not delete it.
    DashboardBloc* bloc() { return m_sl.get<DashboardBloc>().get(); }

    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeDashboardModule(const ModuleMount& mount) {
    return std::make_unique<DashboardModule>(mount);
}

} // namespace brakenvale
