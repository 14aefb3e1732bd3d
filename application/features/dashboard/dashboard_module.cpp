#include "features/dashboard/dashboard_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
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
    explicit DashboardModule(const ModuleMount& mount) : m_sl(mount.services), m_root(mount.root) {}

    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<DashboardRepository>([&sl]() -> std::shared_ptr<DashboardRepository> {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            auto repository = std::make_shared<DashboardRepositoryImpl>(layer->apiType(), layer->api());
            return repository;
        });
        sl.registerLazySingleton<GetOrderStatusSummaryUseCase>(
            [&sl] { return std::make_shared<GetOrderStatusSummaryUseCase>(sl.get<DashboardRepository>()); });
        sl.registerLazySingleton<GetDashboardWeeklyProgressUseCase>(
            [&sl] { return std::make_shared<GetDashboardWeeklyProgressUseCase>(sl.get<DashboardRepository>()); });
        sl.registerLazySingleton<GetDashboardSymbolReportUseCase>(
            [&sl] { return std::make_shared<GetDashboardSymbolReportUseCase>(sl.get<DashboardRepository>()); });
        sl.registerLazySingleton<GetDashboardExchangesUseCase>(
            [&sl] { return std::make_shared<GetDashboardExchangesUseCase>(sl.get<DashboardRepository>()); });
        sl.registerFactory<DashboardBloc>([&sl] {
            std::shared_ptr<SessionUserScope> scope = sl.get<SessionUserScope>();
            DashboardBloc::Dependencies deps{sl.get<GetDashboardExchangesUseCase>(),
                                             sl.get<GetDashboardSymbolReportUseCase>(),
                                             sl.get<GetDashboardWeeklyProgressUseCase>(),
                                             sl.get<GetOrderStatusSummaryUseCase>(),
                                             sl.get<GetUserHierarchy>(),
                                             [scope](const User& user) { return scope->matchesUser(user); },
                                             [] { return QDate::currentDate(); }};
            return std::make_shared<DashboardBloc>(std::move(deps));
        });
    }

    void registerPages(PageRegistry& pages) override {
        std::shared_ptr<ShellServices> shell = m_sl.get<ShellServices>();
        pages.registerBody(QStringLiteral("/dashboard"), [this, shell](const PageRequest& request) -> QWidget* {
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

    void subscribeSession(SessionHub& hub) override {
        // The state holder keeps the ended user's dashboard (clients, exchanges, figures): it goes
        // with the session's pages, and the next page gets a fresh one.
        hub.onSigningOut(m_root.data(), SignOutStep::pages, [this] { m_bloc.reset(); });
    }

private:
    // The window's one dashboard state holder for the session, made when a page first asks.
    DashboardBloc* bloc() {
        if (!m_bloc)
            m_bloc = m_sl.get<DashboardBloc>();
        return m_bloc.get();
    }

    ServiceRegistry& m_sl;
    QPointer<QWidget> m_root;
    std::shared_ptr<DashboardBloc> m_bloc;
};

} // namespace

std::unique_ptr<FeatureModule> makeDashboardModule(const ModuleMount& mount) {
    return std::make_unique<DashboardModule>(mount);
}

} // namespace brakenvale
