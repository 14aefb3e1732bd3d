/*
 * Puts the deals feature into the application: the repository and the state holders go into the
 * service registry, the "/deals" page into the page registry. The repository is made over the
 * request layer, with the shared filter's functions as its scope. The state holders and the page
 * are given that same repository, so they all read through one scope. Registering only stores
 * builders, which look up what they need when they run.
 */
#include "features/deals/deals_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/held_with_layer.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/deals/data/deals_remote_data_source.h"
#include "features/deals/presentation/deal_detail_bloc.h"
#include "features/deals/presentation/deals_bloc.h"
#include "features/deals/presentation/deals_list_bloc.h"
#include "features/deals/presentation/desktop/deals_book.h"
#include "features/deals/presentation/desktop/order_duration_dialog.h"

namespace brakenvale {
namespace {

// Keeps a reference to the registry, and the page builder captures its address, so the registry
// must outlive both the module and the page registration.
class DealsModule final : public FeatureModule {
public:
    explicit DealsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The deals reader follows the signed-in user's filter: each session builds its own.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<DealsRepository>([&sl] {
            // The shared user filter's profile narrows the lists; exchanges go by their ids.
            const BookFilterScope filters = bookFilterScopeOf(sl);
            // The functions taken from the filter may be empty, as the data source tests each one
            // before it calls it. The chosen profile is copied only when there is one, which
            // otherwise keeps the scope's default that answers none.
            DealsClientScope scope;
            if (filters.chosenProfileId)
                scope.selectedProfileId = filters.chosenProfileId;
            scope.resolveExchangeId = filters.exchangeId;
            scope.exchanges = filters.exchanges;
            scope.symbols = filters.symbols;
            return makeOverLayer<DealsRepository, DealsRemoteDataSourceImpl>(sl.get<RequestLayer>(), std::move(scope));
        });
        // The state holders: a new one on each request.
        sl.registerFactory<DealsBloc>([&sl] {
            DealsBloc::Deps deps;
            // Only the plain pointer is passed on, so the state holder has no share in the
            // repository: the registry's singleton has to outlive it. The same holds for the other
            // two state holders and for the page.
            deps.deals = sl.get<DealsRepository>().get();
            return std::make_shared<DealsBloc>(std::move(deps));
        });
        sl.registerFactory<DealsListBloc>([&sl] {
            DealsListBloc::Deps deps;
            deps.deals = sl.get<DealsRepository>().get();
            return std::make_shared<DealsListBloc>(std::move(deps));
        });
        sl.registerFactory<DealDetailBloc>(
            [&sl] { return std::make_shared<DealDetailBloc>(sl.get<DealsRepository>().get()); });
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        pages.registerBody(QStringLiteral("/deals"), [sl](const PageRequest& request) -> QWidget* {
            // The shell is optional, and without it the role is read from a null session. This
            // shared handle ends with the builder while the role reader keeps the session's
            // pointer, so the session must outlive the page.
            std::shared_ptr<ShellServices> shell =
                sl->isRegistered<ShellServices>() ? sl->get<ShellServices>() : nullptr;
            ShellSession* session = shell ? shell->session : nullptr;
            // Calls sessionRoleText at each check instead of keeping the role found when the page
            // was built.
            const auto role = [session] { return sessionRoleText(session); };
            DealsRepository* deals = sl->get<DealsRepository>().get();
            DealsBookContext context;
            context.deals = deals;
            // Without a registry of stream pages the book gets an empty hold.
            context.pages = sl->isRegistered<OrdersStreamPageRegistry>()
                                ? StreamPagesHold(sl->get<OrdersStreamPageRegistry>())
                                : StreamPagesHold();
            context.isClient = [role] { return UserRoles::isClientSessionRole(role()); };
            // Masters count as admin-like here, beside admins and super admins.
            context.isAdminLike = [role] {
                const QString r = role();
                return UserRoles::isAdminOrSuperAdminSessionRole(r) || UserRoles::isMasterSessionRole(r);
            };
            // The window's one local export service, made when a page first needs it.
            if (sl->isRegistered<TableExportService>())
                context.exporter = sl->get<TableExportService>().get();
            if (sl->isRegistered<BookFilterOptions>())
                context.filterOptions = sl->get<BookFilterOptions>().get();
            // The client flag is worked out when the dialog opens, not when the page is made.
            context.openOrderDuration = [deals, role](QWidget* from, qint64 dealId) {
                OrderDurationDialog::show(from, deals, dealId, UserRoles::isClientSessionRole(role()));
            };
            return new DealsBook(std::move(context), request.parent);
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

// The module keeps the registry that the mount refers to, not the mount itself, which may end
// after this call.
std::unique_ptr<FeatureModule> makeDealsModule(const ModuleMount& mount) {
    return std::make_unique<DealsModule>(mount);
}

} // namespace brakenvale
