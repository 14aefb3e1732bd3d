/*
 * Connects the order books to the application: it registers the session's order services and the
 * page bodies for pending orders and rejected trades. Books and dialogs get their dependencies
 * through an `OrderBooksContext`, which is built from the service registry each time one is
 * opened. Most services are optional, and a missing one leaves its part of the context at the
 * default. The registry is held by reference or pointer throughout, so it must outlive the module
 * and whatever its factories create.
 */
#include "features/order_books/order_books_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/table_export_service.h"
#include "core/router/page_registry.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/order_books/domain/cancelled_orders_book_maker.h"
#include "features/order_books/domain/pending_order_details_opener.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/orders_list_bloc.h"
#include "features/order_books/presentation/pending_order_dialogs.h"
#include "features/order_entry/domain/order_depth.h"
#include "features/orders/domain/orders_repository.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/domain/position_reads.h"
#include "features/trading_chart/domain/chart_live_feed.h"

namespace brakenvale {
namespace {

// Parameters are taken by value because the coroutine may suspend: references could dangle before
// it resumes, and the shared pointer keeps the mapper alive until the mapping is done. A profile
// id is passed on only when above 0, so 42 goes through as an `int` while 0 or -1 means no
// profile.
QCoro::Task<AdminTradingExportParams> pendingOrdersServerParams(std::shared_ptr<AdminTradingExportFilterMapper> mapper,
                                                                ScreenFilters filters, QString format,
                                                                std::optional<qint64> profileId) {
    auto mapping =
        mapper->forPendingOrders(filters.chosen(QString::fromLatin1(book_filter::kExchange)), format,
                                 filters.chosen(QString::fromLatin1(book_filter::kOrderType)),
                                 profileId && *profileId > 0 ? std::optional<int>(int(*profileId)) : std::nullopt,
                                 filters.chosen(QString::fromLatin1(book_filter::kSymbol)));
    AdminTradingExportParams params = co_await mapping;
    co_return params;
}

// Gathers what the books and dialogs need. Session questions are stored as callbacks, not as
// values, so each call sees the session as it is then. The session itself is captured as a plain
// pointer, null when there is no shell, and the context does not keep it alive.
OrderBooksContext orderBooksContextOf(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.get<ShellServices>();
    ShellSession* session = shell ? shell->session : nullptr;
    OrderBooksContext context;
    // Passed as a raw pointer, like the depth session, filter options, exporter and export
    // launcher below: the context does not own them, so they must outlive its users.
    context.orders = sl.get<OrdersRepository>().get();
    context.pages = sl.isRegistered<OrdersStreamPageRegistry>() ? StreamPagesHold(sl.get<OrdersStreamPageRegistry>())
                                                                : StreamPagesHold();
    context.isClient = [session] { return sessionIsClient(session); };
    // Staff price each order under its own user's spread, the one its fill takes; a client's own
    // watch already carries the client's.
    context.spreadAware = [session] { return !sessionIsClient(session); };
    context.isAdmin = [session] { return sessionSeesSpread(session); };
    // What the role may do with pending orders, from the session's trigger settings (every
    // action when none are registered).
    if (sl.isRegistered<SessionTriggerSettingsStore>()) {
        // Both callbacks share this one settings object. The role is read again at each call and
        // is an empty string without a session or a role.
        auto triggers = std::make_shared<SessionTriggerSettings>(sl.get<SessionTriggerSettingsStore>());
        const auto role = [session] { return session ? session->view().role.value_or(QString()) : QString(); };
        context.mayCancel = [triggers, role] { return triggers->showCancelOrderActions(role()); };
        context.mayModify = [triggers, role] { return triggers->showModifyPendingOrderActions(role()); };
    }
    // A dialog's symbols are held through the market watch's count while it shows them.
    if (sl.isRegistered<LiveQuoteHolds>()) {
        // The callbacks own a share of the holder, so a dialog that closes late can still release
        // the symbols it held.
        std::shared_ptr<LiveQuoteHolds> holds = sl.get<LiveQuoteHolds>();
        context.holdQuotes = [holds](const QStringList& symbols) { holds->hold(symbols); };
        context.releaseQuotes = [holds](const QStringList& symbols) { holds->release(symbols); };
    }
    if (sl.isRegistered<PositionQuoteSource>()) {
        std::shared_ptr<PositionQuoteSource> quotes = sl.get<PositionQuoteSource>();
        // Asks the source at each call, so readers get current quotes instead of a copy from when
        // the context was built.
        context.quotes = [quotes] { return quotes->quotes(); };
    }
    if (sl.isRegistered<OrderDepthSession>())
        context.depth = sl.get<OrderDepthSession>().get();
    if (sl.isRegistered<PositionReads>()) {
        // A weak pointer, unlike the shared captures above, so a context that lives on does not
        // prolong the position reads. Once they are gone, `lock()` hands a null pointer to the
        // read.
        std::weak_ptr<PositionReads> reads = sl.get<PositionReads>();
        context.userPositions = [reads](QString userName) {
            return readOpenPositionsOf(reads.lock(), std::nullopt, std::move(userName));
        };
    }
    if (sl.isRegistered<BookFilterOptions>())
        context.filterOptions = sl.get<BookFilterOptions>().get();
    if (sl.isRegistered<TableExportService>())
        context.exporter = sl.get<TableExportService>().get();
    if (sl.isRegistered<AdminTradingExportLauncher>()) {
        // The launcher and the parameter builder are set together, so server export has either
        // both or neither.
        context.server = sl.get<AdminTradingExportLauncher>().get();
        const BookFilterScope filters = bookFilterScopeOf(sl);
        std::shared_ptr<AdminTradingExportFilterMapper> mapper = bookExportMapperOf(filters);
        // The mapper is made once per context, but the chosen profile is asked for at each export,
        // so a selection changed while the book is open takes effect.
        std::function<std::optional<qint64>()> profile = filters.chosenProfileId;
        context.pendingServerParams = [mapper, profile](ScreenFilters f, QString format) {
            return pendingOrdersServerParams(mapper, std::move(f), std::move(format),
                                             profile ? profile() : std::nullopt);
        };
    }
    return context;
}

// The details of one order over the registry's orders and quotes, read afresh for each opening
// so that the session's role is the one signed in now.
class RegistryPendingOrderDetailsOpener final : public PendingOrderDetailsOpener {
public:
    explicit RegistryPendingOrderDetailsOpener(ServiceRegistry& sl) : m_sl(sl) {}

    void open(QWidget* context, const PendingOrder& order, std::function<void()> changed) override {
        // Without a widget or an orders repository nothing opens, and `changed` is never called.
        if (!context || !m_sl.isRegistered<OrdersRepository>())
            return;
        // Shared and const, so the host can keep the context after this function returns without
        // anyone altering it.
        auto books = std::make_shared<const OrderBooksContext>(orderBooksContextOf(m_sl));
        PendingOrderDetailsHost* host = PendingOrderDetailsHost::of(context, books, std::move(changed));
        // The unique connection keeps a second opening that gets the same host from connecting it
        // twice, which would run its quote handler twice per change. As the host is the receiver,
        // the connection ends when it is destroyed.
        if (m_sl.isRegistered<PositionQuoteSource>())
            QObject::connect(m_sl.get<PositionQuoteSource>().get(), &PositionQuoteSource::quotesChanged, host,
                             &PendingOrderDetailsHost::quotesChanged, Qt::UniqueConnection);
        PendingOrderDialogs::openTradeDetails(host, order);
    }

private:
    ServiceRegistry& m_sl;
};

// Builds the cancelled orders book on request for screens that know only the
// `CancelledOrdersBookMaker` interface. Every `make` call takes a fresh context, so nothing is
// carried from one book to the next.
class RegistryCancelledOrdersBookMaker final : public CancelledOrdersBookMaker {
public:
    explicit RegistryCancelledOrdersBookMaker(ServiceRegistry& sl) : m_sl(sl) {}

    QWidget* make(QWidget* parent) override { return makeCancelledOrdersBook(orderBooksContextOf(m_sl), parent); }

private:
    ServiceRegistry& m_sl;
};

class OrderBooksModule final : public FeatureModule {
public:
    explicit OrderBooksModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The order books' holders and openers are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The phone layout's orders list, one holder per request and tab ("PENDING", "FILLED").
        ServiceRegistry* registry = &sl;
        sl.registerLazySingleton<PendingOrderDetailsOpener>(
            [registry] { return std::make_shared<RegistryPendingOrderDetailsOpener>(*registry); });
        sl.registerLazySingleton<CancelledOrdersBookMaker>(
            [registry] { return std::make_shared<RegistryCancelledOrdersBookMaker>(*registry); });
        sl.registerFactoryParam<OrdersListBloc>([registry](const QString& statusTab) {
            OrdersListBloc::Deps deps;
            std::shared_ptr<OrdersRepository> orders = registry->get<OrdersRepository>();
            deps.orders = orders.get();
            deps.exchanges = bookFilterScopeOf(*registry).exchanges;
            // The bloc gets the repository as a raw pointer, so the deleter captures the shared
            // one. The repository therefore stays alive until the bloc has been deleted, even if
            // the registry drops it first.
            auto* bloc = new OrdersListBloc(statusTab, std::move(deps));
            return std::shared_ptr<OrdersListBloc>(bloc, [orders](OrdersListBloc* b) { delete b; });
        });
    }

    // Each page request builds a new book on a new context, under the parent that the request
    // names.
    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        pages.registerBody(QStringLiteral("/pending_order-orders"), [sl](const PageRequest& request) -> QWidget* {
            auto* book = new PendingOrdersBook(orderBooksContextOf(*sl), request.parent);
            // Live prices reach the book through this signal. With the book as receiver, Qt drops
            // the connection when the book is destroyed. The rejected trades book below is not
            // connected to quotes.
            if (sl->isRegistered<PositionQuoteSource>())
                QObject::connect(sl->get<PositionQuoteSource>().get(), &PositionQuoteSource::quotesChanged, book,
                                 &PendingOrdersBook::quotesChanged);
            return book;
        });
        pages.registerBody(QStringLiteral("/rejected-trade"), [sl](const PageRequest& request) -> QWidget* {
            return new RejectedTradesBook(orderBooksContextOf(*sl), request.parent);
        });
    }

private:
    ServiceRegistry& m_sl;
};

} // namespace

// The module keeps a reference to the mount's registry but not the mount itself, so the mount need
// only last for this call.
std::unique_ptr<FeatureModule> makeOrderBooksModule(const ModuleMount& mount) {
    return std::make_unique<OrderBooksModule>(mount);
}

} // namespace brakenvale
