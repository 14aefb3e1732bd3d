/*
 * Plugs the positions feature into the application: its data source, dialog openers, phone-layout
 * holders, session start and the "/net-position" page. `netPositionBookContextOf` is the shared
 * centre, gathering what a book may read or do, and the page and the three openers each build a
 * fresh context through it. Many services are optional, so a context member stays unset when its
 * service is not registered and users of the context have to test for that. Prices arrive by
 * signal from `PositionQuoteSource`, which the page and the dialogs connect to separately.
 */
#include "features/positions/positions_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/table_export_service.h"
#include "core/network/held_with_layer.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/order_entry/domain/order_ticket_activity.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/net_position_dialog_opener.h"
#include "features/positions/domain/net_position_source.h"
#include "features/positions/domain/open_position_dialog_opener.h"
#include "features/positions/domain/position_actions_opener.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/positions/presentation/net_position_dialog.h"
#include "features/positions/presentation/net_position_live_keys.h"
#include "features/positions/presentation/open_position_dialog.h"
#include "features/positions/presentation/position_action_dialogs.h"
#include "features/positions/presentation/position_summary_bloc.h"
#include "features/positions/presentation/positions_list_bloc.h"
#include "features/positions/presentation/session_net_position_source.h"
#include "features/trading_chart/domain/chart_live_feed.h"

namespace brakenvale {
namespace {

// Builds the parameters of a server export from the screen's filters. The arguments are taken by
// value because this is a coroutine: references could dangle once it suspends at the `co_await`.
QCoro::Task<AdminTradingExportParams> netPositionServerParams(std::shared_ptr<AdminTradingExportFilterMapper> mapper,
                                                              ScreenFilters filters, QString format,
                                                              QList<SymbolFilterOption> symbols,
                                                              std::optional<qint64> profileId) {
    QList<ExportSymbolOption> options;
    // An option without an id is entered as 0, which the search below passes over.
    for (const SymbolFilterOption& o : symbols)
        options << ExportSymbolOption{o.symbol, int(o.id.value_or(0))};
    const std::optional<QString> symbol = filters.chosen(QString::fromLatin1(book_filter::kSymbol));
    std::optional<int> symbolId;
    // Finds the id of the chosen symbol. The first option with the same name and an id above 0
    // wins; with no such option `symbolId` stays empty and only the symbol's text reaches the
    // mapper.
    for (const ExportSymbolOption& o : options)
        if (symbol && o.symbol == symbol->trimmed() && o.symbolId > 0) {
            symbolId = o.symbolId;
            break;
        }
    // A profile id of zero or below counts as no profile, so 0 is passed on as empty and 42 as 42.
    auto mapping = mapper->forNetPosition(
        filters.chosen(QString::fromLatin1(book_filter::kExchange)), std::nullopt, format,
        profileId && *profileId > 0 ? std::optional<int>(int(*profileId)) : std::nullopt, symbol, symbolId, options);
    AdminTradingExportParams params = co_await mapping;
    co_return params;
}

// The net positions book's exports: local for everyone, the server's for the sessions the
// launcher lets through.
void netPositionExportsOf(ServiceRegistry& sl, NetPositionBookContext& context) {
    // Only the bare pointer goes into the context, which therefore does not keep the service alive
    // by itself.
    if (sl.isRegistered<TableExportService>())
        context.exporter = sl.get<TableExportService>().get();
    // Without the launcher both `server` and `serverParams` stay unset, and the context offers the
    // local export alone.
    if (!sl.isRegistered<AdminTradingExportLauncher>())
        return;
    context.server = sl.get<AdminTradingExportLauncher>().get();
    const BookFilterScope filters = bookFilterScopeOf(sl);
    std::shared_ptr<AdminTradingExportFilterMapper> mapper = bookExportMapperOf(filters);
    std::function<std::optional<qint64>()> profile = filters.chosenProfileId;
    // The profile function is captured, not its answer, so each export uses the profile chosen at
    // that moment and not the one chosen when the book was built.
    context.serverParams = [mapper, profile](ScreenFilters f, QString format, QList<SymbolFilterOption> symbols) {
        return netPositionServerParams(mapper, std::move(f), std::move(format), std::move(symbols),
                                       profile ? profile() : std::nullopt);
    };
}

// What a net positions book reads, from the engine's services: the page and the "M2M" pop-up
// build theirs alike.
NetPositionBookContext netPositionBookContextOf(ServiceRegistry& services) {
    // Collects the services and callbacks of one net positions book. The data source has to be
    // registered, as it is fetched without a check; the quote source, filter options, exports,
    // quote holds and order tickets are each tested first.
    ServiceRegistry* sl = &services;
    std::shared_ptr<ShellServices> shell = sl->get<ShellServices>();
    std::shared_ptr<PositionsRemoteDataSourceImpl> positions = sl->get<PositionsRemoteDataSourceImpl>();
    std::shared_ptr<OrdersStreamPageRegistry> slots =
        sl->isRegistered<OrdersStreamPageRegistry>() ? sl->get<OrdersStreamPageRegistry>() : nullptr;
    ShellSession* session = shell ? shell->session : nullptr;
    NetPositionBookContext context;
    context.positions = positions.get();
    context.pages = slots;
    // These callbacks ask the session at every call, so a context built earlier still answers for
    // the session's present state. They capture a bare pointer, so the session has to outlive the
    // context.
    context.isClient = [session] { return sessionIsClient(session); };
    context.spreadAware = [session] { return sessionSeesSpread(session); };
    // Empty without a session or when its view has no user id; otherwise the id as
    // `parseSessionProfileId` reads it.
    context.sessionProfileId = [session]() -> std::optional<qint64> {
        if (!session || !session->view().userId)
            return std::nullopt;
        return parseSessionProfileId(session->view().userId);
    };
    std::shared_ptr<PositionQuoteSource> quotes =
        sl->isRegistered<PositionQuoteSource>() ? sl->get<PositionQuoteSource>() : nullptr;
    // The callback owns a share of the quote source, which keeps the source alive for as long as
    // any copy of the context does.
    if (quotes)
        context.quotes = [quotes] { return quotes->quotes(); };
    if (sl->isRegistered<BookFilterOptions>())
        context.filterOptions = sl->get<BookFilterOptions>().get();
    netPositionExportsOf(*sl, context);
    // The rows' symbols are held through the market watch's count while a book shows them.
    if (sl->isRegistered<LiveQuoteHolds>()) {
        // The two callbacks are set together or not at all. Each hold needs one release with the
        // same symbols, or the count of a symbol never returns to where it was.
        std::shared_ptr<LiveQuoteHolds> holds = sl->get<LiveQuoteHolds>();
        context.holdQuotes = [holds](const QStringList& symbols) { holds->hold(symbols); };
        context.releaseQuotes = [holds](const QStringList& symbols) { holds->release(symbols); };
    }
    if (sl->isRegistered<OrderTicketLauncher>()) {
        std::shared_ptr<OrderTicketLauncher> tickets = sl->get<OrderTicketLauncher>();
        std::function<PositionQuoteBook()> book = context.quotes;
        context.openOrder = [tickets, book](QWidget* at, const NetPosition& row, bool isSell) {
            const std::optional<NetPositionOrderTarget> target = netPositionOrderTarget(row, book(), isSell);
            // A row that gives no order target opens no ticket.
            if (!target)
                return;
            OrderTicketTarget ticket;
            ticket.exchange = target->exchange;
            ticket.price = target->price;
            ticket.symbol = target->symbol;
            ticket.lotSize = target->lotSize;
            ticket.quantity = target->quantity;
            ticket.symbolId = target->symbolId;
            ticket.symbolTitle = target->symbolTitle;
            if (isSell)
                tickets->showSellOrder(at, ticket);
            else
                tickets->showBuyOrder(at, ticket);
        };
    }
    return context;
}

// The book reprices its rows whenever the market watch merged a batch of ticks, and reads them
// again when the order ticket placed an order.
void followPositionQuotes(ServiceRegistry& sl, NetPositionBook* book) {
    // The ticket connection is made before the early return below, so a book still reloads after
    // an order where no quote source is registered. The book is the receiver in both connections,
    // so Qt drops them when it is destroyed.
    if (sl.isRegistered<OrderTicketActivity>()) {
        std::shared_ptr<OrderTicketActivity> ticket = sl.get<OrderTicketActivity>();
        QObject::connect(ticket.get(), &OrderTicketActivity::orderPlaced, book, &NetPositionBook::orderPlaced);
    }
    if (!sl.isRegistered<PositionQuoteSource>())
        return;
    std::shared_ptr<PositionQuoteSource> quotes = sl.get<PositionQuoteSource>();
    QObject::connect(quotes.get(), &PositionQuoteSource::quotesChanged, book, &NetPositionBook::quotesChanged);
}

// The "M2M" pop-up of the profit-and-loss reports.
class PositionsM2mDialogOpener final : public NetPositionDialogOpener {
public:
    explicit PositionsM2mDialogOpener(ServiceRegistry& sl) : m_sl(sl) {}

    void open(QWidget* context, const QString& exchange, std::optional<qint64> exchangeId,
              const std::optional<QString>& symbol, std::optional<qint64> symbolId) override {
        if (!context)
            return;
        // Ids below 1 mean no id: 0 becomes empty and 7 stays 7. The dialog then never filters by
        // a meaningless id.
        const auto known = [](std::optional<qint64> id) { return id && *id >= 1 ? id : std::nullopt; };
        CommonDialog* dialog = NetPositionDialog::show(context, netPositionBookContextOf(m_sl), exchange,
                                                       known(exchangeId), symbol, known(symbolId));
        if (!dialog)
            return;
        // The dialog builds its own book, so the book is looked up among the dialog's children to
        // connect it to the quote and order signals, just as the page does for its own.
        if (auto* book = dialog->findChild<NetPositionBook*>())
            followPositionQuotes(m_sl, book);
    }

private:
    // Held by reference, so the registry must outlive the opener. It is read again at every
    // `open`, which picks up the services registered by then.
    ServiceRegistry& m_sl;
};

// The open positions of one symbol, for the profit-and-loss reports: its quote is held while the
// dialog is open.
class PositionsOpenPositionOpener final : public OpenPositionDialogOpener {
public:
    explicit PositionsOpenPositionOpener(ServiceRegistry& sl) : m_sl(sl) {}

    // Shows the dialog for one symbol, then holds that symbol's quote until the dialog is
    // destroyed. Nothing opens without a parent widget or with a symbol id below 1.
    void open(QWidget* context, const QString& exchange, const QString& symbol, qint64 symbolId,
              std::optional<qint64> profileId) override {
        if (!context || symbolId < 1)
            return;
        auto host = std::make_shared<OpenPositionHost>();
        host->context = std::make_shared<const NetPositionBookContext>(netPositionBookContextOf(m_sl));
        std::shared_ptr<PositionQuoteSource> quotes =
            m_sl.isRegistered<PositionQuoteSource>() ? m_sl.get<PositionQuoteSource>() : nullptr;
        // The dialog supplies the receiver, so the price connection ends with that object and
        // needs no explicit disconnect. Without a quote source `followPrices` stays unset.
        if (quotes)
            host->followPrices = [quotes](QObject* receiver, std::function<void()> changed) {
                QObject::connect(quotes.get(), &PositionQuoteSource::quotesChanged, receiver, std::move(changed));
            };
        // The row only identifies the symbol: apart from its id, exchange, symbol and symbol id,
        // its fields keep their defaults.
        NetPosition row;
        row.id = NetPosition::summaryId(std::nullopt, symbolId, exchange, symbol);
        row.exchange = exchange.trimmed();
        row.symbol = symbol.trimmed();
        row.symbolId = symbolId;
        CommonDialog* dialog =
            OpenPositionDialog::show(context, host, row, false, profileId && *profileId > 0 ? profileId : std::nullopt);
        if (!dialog)
            return;
        const QStringList held = netPositionQuoteSymbols({row});
        // Both callbacks are required before holding anything, since a hold that could not be
        // released would keep the symbol counted after the dialog is gone.
        if (held.isEmpty() || !host->context->holdQuotes || !host->context->releaseQuotes)
            return;
        // Held only once the dialog exists. Done earlier, a `show` that returned null would leave
        // a hold with no `destroyed` signal to end it.
        host->context->holdQuotes(held);
        // Copied out of the context so that the release does not depend on the host still being
        // alive when the dialog is destroyed. The captured `held` list is the one passed to the
        // hold, which keeps the count balanced.
        std::function<void(const QStringList&)> release = host->context->releaseQuotes;
        QObject::connect(dialog, &QObject::destroyed, [release, held] { release(held); });
    }

private:
    ServiceRegistry& m_sl;
};

// A request of the dialog that runs `done` once it went through.
template <class R>
QCoro::Task<Result<R>> positionActionThen(QCoro::Task<Result<R>> request, std::function<void()> done) {
    Result<R> result = co_await request;
    // A failed request skips `done`, and an empty `done` is allowed. The callback runs before the
    // result is returned, so whatever it refreshes is triggered before the awaiting dialog
    // continues.
    if (result && done)
        done();
    co_return result;
}

// Opens the square-off or roll-over dialog for one profile. The dialog gets the requests as
// callbacks already wrapped in `positionActionThen`, so the caller's `done` follows each
// successful request without the dialog knowing of it.
class PositionsActionsOpener final : public PositionActionsOpener {
public:
    explicit PositionsActionsOpener(ServiceRegistry& sl) : m_sl(sl) {}

    void open(QWidget* context, bool rollOver, qint64 profileId, std::function<void()> done) override {
        if (!context || profileId < 1)
            return;
        auto books = std::make_shared<const NetPositionBookContext>(netPositionBookContextOf(m_sl));
        // The pointer is borrowed from the context and captured by both request callbacks, so the
        // data source must still exist when the user confirms.
        PositionsRepository* positions = books->positions;
        if (!positions)
            return;
        PositionActionHost host;
        host.context = books;
        // Closes by id alone: the filter argument is left empty, so the "profit" and "loss"
        // choices are not reachable from here. `done` is copied into each callback and can
        // therefore run once per successful request, not just once per dialog.
        host.closePositions = [positions, done](QList<qint64> ids) {
            return positionActionThen(positions->closePositions(std::move(ids), std::nullopt), done);
        };
        host.rolloverPositions = [positions, done](QList<qint64> ids) {
            return positionActionThen(positions->rolloverPositions(std::move(ids)), done);
        };
        std::shared_ptr<PositionQuoteSource> quotes =
            m_sl.isRegistered<PositionQuoteSource>() ? m_sl.get<PositionQuoteSource>() : nullptr;
        if (quotes)
            host.followPrices = [quotes](QObject* receiver, std::function<void()> changed) {
                QObject::connect(quotes.get(), &PositionQuoteSource::quotesChanged, receiver, std::move(changed));
            };
        host.successContext = context;
        PositionActionDialogs::openForUser(context, std::move(host), rollOver, profileId);
    }

private:
    ServiceRegistry& m_sl;
};

// The feature as the application mounts it. Its constructor creates an empty shared cell that
// links two hooks: the `NetPositionSource` factory fills it, and the sign-in handler reads it.
class PositionsModule final : public FeatureModule {
public:
    explicit PositionsModule(const ModuleMount& mount)
        : m_sl(mount.services), m_source(std::make_shared<std::weak_ptr<SessionNetPositionSource>>()) {}

    // The positions' readers and the session's net positions are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // Registers recipes only; no data source or opener is built here. A lazy singleton is made at
    // its first request, whereas the two holders at the end come from factories. The lambdas keep
    // the registry by reference or pointer, so it must outlive them.
    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<PositionsRemoteDataSourceImpl>([&sl] {
            PositionsClientScope scope;
            // The user chosen in the shared user filter is the profile the reads are for.
            if (BookFilterScope filters = bookFilterScopeOf(sl); filters.chosenProfileId)
                scope.selectedProfileId = std::move(filters.chosenProfileId);
            // The scope carries the profile as a function, so a later change in the user filter
            // can be seen without rebuilding the data source.
            return makeOverLayer<PositionsRemoteDataSourceImpl>(sl.get<RequestLayer>(), std::move(scope));
        });
        // The same reads under their domain name, for the user details' positions tab.
        sl.registerLazySingleton<PositionReads>(
            [&sl]() -> std::shared_ptr<PositionReads> { return sl.get<PositionsRemoteDataSourceImpl>(); });
        // The session's net positions beside the book, merged live from the page registry's slot.
        std::shared_ptr<std::weak_ptr<SessionNetPositionSource>> made = m_source;
        sl.registerLazySingleton<NetPositionSource>([&sl, made] {
            std::shared_ptr<PositionsRemoteDataSourceImpl> positions = sl.get<PositionsRemoteDataSourceImpl>();
            // The page registry is optional; without it the source is built with a null pointer
            // for the pages.
            std::shared_ptr<OrdersStreamPageRegistry> pages =
                sl.isRegistered<OrdersStreamPageRegistry>() ? sl.get<OrdersStreamPageRegistry>() : nullptr;
            // Noted in the shared cell before `source` is moved from on the next line. In the
            // other order the cell would record an empty pointer, and sign-in would never reach
            // the source.
            auto source = std::make_shared<SessionNetPositionSource>(positions, pages);
            *made = source;
            return heldWith<NetPositionSource>(std::move(source), std::move(positions), std::move(pages));
        });
        ServiceRegistry* registry = &sl;
        sl.registerLazySingleton<NetPositionDialogOpener>(
            [registry] { return std::make_shared<PositionsM2mDialogOpener>(*registry); });
        sl.registerLazySingleton<OpenPositionDialogOpener>(
            [registry] { return std::make_shared<PositionsOpenPositionOpener>(*registry); });
        sl.registerLazySingleton<PositionActionsOpener>(
            [registry] { return std::make_shared<PositionsActionsOpener>(*registry); });
        // The phone layout's positions list and totals: a new holder each time one is asked for.
        sl.registerFactory<PositionsListBloc>([registry] {
            std::shared_ptr<PositionsRemoteDataSourceImpl> positions = registry->get<PositionsRemoteDataSourceImpl>();
            PositionsListBloc::Deps deps;
            // Each callback owns a share of the data source, so the reads stay valid for as long
            // as the list holder keeps its dependencies.
            deps.getPositions = [positions](GetPositionsParams params) { return positions->fetchPositions(params); };
            deps.getNetPositions = [positions](bool isClient) { return positions->getNetPositions(isClient); };
            return std::make_shared<PositionsListBloc>(std::move(deps));
        });
        sl.registerFactory<PositionSummaryBloc>([registry] {
            std::shared_ptr<PositionsRemoteDataSourceImpl> positions = registry->get<PositionsRemoteDataSourceImpl>();
            return std::make_shared<PositionSummaryBloc>([positions] { return positions->fetchPositionSummary(); });
        });
    }

    // Only a source already made has anything to start.
    void subscribeSession(SessionHub& hub) override {
        std::shared_ptr<std::weak_ptr<SessionNetPositionSource>> made = m_source;
        // `lock()` gives null both before the source is first requested and after it has been
        // destroyed, and sign-in then does nothing. Asking the registry instead would build the
        // source just to start it.
        hub.onSignedIn(&m_owner, [made](const SignedInSession&) {
            if (std::shared_ptr<SessionNetPositionSource> source = made->lock())
                source->sessionStarted();
        });
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // Every request for the page gets its own context and book. The context is moved into the
        // book, and the signals are connected afterwards because they need the book as their
        // receiver.
        pages.registerBody(QStringLiteral("/net-position"), [sl](const PageRequest& request) -> QWidget* {
            NetPositionBookContext context = netPositionBookContextOf(*sl);
            auto* book = new NetPositionBook(std::move(context), request.parent);
            followPositionQuotes(*sl, book);
            // The clients and the slot registry live at least as long as the page.
            return book;
        });
    }

private:
    ServiceRegistry& m_sl;
    // A weak pointer inside a shared cell: the cell lets lambdas created earlier see a source made
    // later, and the weak pointer keeps the module from prolonging the source's life.
    std::shared_ptr<std::weak_ptr<SessionNetPositionSource>> m_source;
    QObject m_owner;
};

} // namespace

// The only way in from outside, since the module class and its openers live in the unnamed
// namespace.
std::unique_ptr<FeatureModule> makePositionsModule(const ModuleMount& mount) {
    return std::make_unique<PositionsModule>(mount);
}

} // namespace brakenvale
