#include "features/positions/positions_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/presentation/net_position_book.h"

namespace brakenvale {
namespace {

class PositionsModule final : public FeatureModule {
public:
    explicit PositionsModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<PositionsRemoteDataSourceImpl>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            PositionsClientScope scope;
            // The user chosen in the shared user filter is the profile the reads are for.
            if (BookFilterScope filters = bookFilterScopeOf(sl); filters.chosenProfileId)
                scope.selectedProfileId = std::move(filters.chosenProfileId);
            auto client =
                std::make_shared<PositionsRemoteDataSourceImpl>(layer->apiType(), layer->api(), std::move(scope));
            return std::shared_ptr<PositionsRemoteDataSourceImpl>(
                client.get(), [client, layer](PositionsRemoteDataSourceImpl*) mutable {
                    client.reset();
                    layer.reset();
                });
        });
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        pages.registerBody(QStringLiteral("/net-position"), [sl](const PageRequest& request) -> QWidget* {
            std::shared_ptr<ShellServices> shell = sl->get<ShellServices>();
            std::shared_ptr<PositionsRemoteDataSourceImpl> positions = sl->get<PositionsRemoteDataSourceImpl>();
            std::shared_ptr<OrdersStreamPageRegistry> slots =
                sl->isRegistered<OrdersStreamPageRegistry>() ? sl->get<OrdersStreamPageRegistry>() : nullptr;
            ShellSession* session = shell ? shell->session : nullptr;
            NetPositionBookContext context;
            context.positions = positions.get();
            context.pages = slots.get();
            context.isClient = [session] {
                if (!session)
                    return true;
                const ShellSessionView view = session->view();
                return view.signedIn && view.role && view.role->trimmed().toLower() == u"client";
            };
            context.spreadAware = [session] {
                return session && session->view().role &&
                       UserRoles::isAdminOrSuperAdminSessionRole(*session->view().role);
            };
            context.sessionProfileId = [session]() -> std::optional<qint64> {
                if (!session || !session->view().userId)
                    return std::nullopt;
                return parseSessionProfileId(session->view().userId);
            };
            std::shared_ptr<PositionQuoteSource> quotes =
                sl->isRegistered<PositionQuoteSource>() ? sl->get<PositionQuoteSource>() : nullptr;
            if (quotes)
                context.quotes = [quotes] { return quotes->quotes(); };
            if (sl->isRegistered<BookFilterOptions>())
                context.filterOptions = sl->get<BookFilterOptions>().get();
            auto* book = new NetPositionBook(std::move(context), request.parent);
            if (quotes)
                QObject::connect(quotes.get(), &PositionQuoteSource::quotesChanged, book,
                                 &NetPositionBook::quotesChanged);
            // The clients and the slot registry live at least as long as the page.
            return book;
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makePositionsModule(const ModuleMount& mount) {
    return std::make_unique<PositionsModule>(mount);
}

} // namespace brakenvale
