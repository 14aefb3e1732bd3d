/*
 * Registers the builder of the "/deleted-trade" page. Services are looked up when a page is built,
 * not at registration, and handed to the book in one context. The orders repository is required,
 * while the shell, the stream registry, the exporter and the filter options are looked up only if
 * registered.
 */
#include "features/deleted_trades/deleted_trades_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/router/page_registry.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/deleted_trades/presentation/desktop/deleted_trades_book.h"
#include "features/orders/domain/orders_repository.h"

namespace brakenvale {
namespace {

class DeletedTradesModule final : public FeatureModule {
public:
    explicit DeletedTradesModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerPages(PageRegistry& pages) override {
        // The builder captures the registry's address and not the module, so it is the registry
        // that must live as long as pages can be opened.
        ServiceRegistry* sl = &m_sl;
        pages.registerBody(QStringLiteral("/deleted-trade"), [sl](const PageRequest& request) -> QWidget* {
            std::shared_ptr<ShellServices> shell =
                sl->isRegistered<ShellServices>() ? sl->get<ShellServices>() : nullptr;
            ShellSession* session = shell ? shell->session : nullptr;
            // Reads the role at each call, not once here. The session is held by plain pointer and
            // must outlive these closures.
            const auto role = [session] { return sessionRoleText(session); };
            DeletedTradesBookContext context;
            context.orders = sl->get<OrdersRepository>().get();
            // With an empty hold the book sets up no subscription and shows fetched rows only.
            context.pages = sl->isRegistered<OrdersStreamPageRegistry>()
                                ? StreamPagesHold(sl->get<OrdersStreamPageRegistry>())
                                : StreamPagesHold();
            context.isClient = [role] { return UserRoles::isClientSessionRole(role()); };
            context.isAdministrator = [role] { return UserRoles::isAdminOrSuperAdminSessionRole(role()); };
            // The window's one local export service, made when a page first needs it.
            if (sl->isRegistered<TableExportService>())
                context.exporter = sl->get<TableExportService>().get();
            // Left null otherwise, and the book then attaches nothing to its filter bar.
            if (sl->isRegistered<BookFilterOptions>())
                context.filterOptions = sl->get<BookFilterOptions>().get();
            return new DeletedTradesBook(std::move(context), request.parent);
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeDeletedTradesModule(const ModuleMount& mount) {
    return std::make_unique<DeletedTradesModule>(mount);
}

} // namespace brakenvale
