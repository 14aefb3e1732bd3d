/*
 * Builds the widget behind the market watch route by collecting services from the registry into
 * one context of pointers and callbacks, handing that context to the page, and wrapping the page
 * in an app bar section. Services passed on as raw pointers are also kept in a list of shared
 * pointers, which ends up owned by the section and is copied into the dialogs opened from the
 * page. An unregistered optional service leaves its pointer null or its callback unset. Callbacks
 * that may run late hold guarded or weak pointers and check them first. The order of the steps
 * matters: a callback captures copies of what exists when it is made, and the context is moved
 * into the page near the end.
 */
#include "features/market_watch/market_watch_page_builder.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/market_data_repository.h"
#include "core/socket/socket_manager.h"
#include "core/storage/box_file.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/desktop/common/admin_our_net_widget.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/ws_service/ws_service.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/market_watch_symbol_sources.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/announcement_popup.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_order_session.h"
#include "features/market_watch/presentation/desktop/panels/market_filters.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_dialog.h"
#include "features/market_watch/presentation/desktop/panels/symbol_info_dialog.h"
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"
#include "features/market_watch/presentation/desktop/panels/watchlist_tabs.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_dialogs.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"
#include "features/market_watch/presentation/market_price_connection.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_live_quote_holds.h"
#include "features/market_watch/presentation/market_watch_order_feed.h"
#include "features/market_watch/presentation/market_watch_position_quotes.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"
#include "features/market_watch/presentation/watchlist_bloc.h"
#include "features/market_watch/watchlists_module.h"
#include "features/order_entry/domain/order_entry_repositories.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/positions/domain/net_position_source.h"
#include "features/user_directory/domain/user_dialog_openers.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace brakenvale::market_watch_module {

namespace {

// T's service (none when T has no registration), kept in `held` for the screen.
template <class T>
T* heldService(ServiceRegistry& sl, std::vector<std::shared_ptr<void>>& held) {
    // Null is the answer for a feature that is not registered, so a caller that can do without the
    // service passes the null on in the context.
    if (!sl.isRegistered<T>())
        return nullptr;
    std::shared_ptr<T> service = sl.get<T>();
    // A shared_ptr<void> still runs the deleter of the original type, so services of unrelated
    // types can share one list and each is destroyed correctly.
    held.push_back(service);
    return service.get();
}

// The symbol's trade context for the symbol information dialog; the repository is kept by the
// call, which may outlive the page.
QCoro::Task<Result<SymbolTradeContext>> loadSymbolTradeContext(std::shared_ptr<TradeWalletRepository> wallet,
                                                               qint64 symbolId) {
    // The use case is built on a reference to the repository. `wallet` is a by-value coroutine
    // parameter, so it lives in the coroutine's frame and the reference holds across the co_await
    // below.
    const GetSymbolTradeContext load(*wallet);
    auto loading = load(symbolId);
    Result<SymbolTradeContext> context = co_await loading;
    co_return context;
}

// BINARY chosen in a market depth dialog: the binary-trading window of the exchange's first
// symbol, as BINARY chosen in the filter bar opens it, while the market watch's own filters stay
// as the person left them. `held` keeps the market watch's services for the read.
QCoro::Task<> openFirstBinarySymbol(std::vector<std::shared_ptr<void>> held, QPointer<MarketWatchBloc> marketWatch,
                                    MarketWatchBinaryTradeOpener* opener, QPointer<QWidget> at, QString exchange) {
    (void)held;
    // `opener` is a raw pointer with no guard of its own; the copy of the service list in this
    // coroutine's frame is what keeps it usable after the suspension.
    if (!marketWatch || !opener)
        co_return;
    auto reading = marketWatch->exchangeSymbolsFor(exchange);
    const Result<QList<SymbolSetting>> symbols = co_await reading;
    // Checked again because the window or the state holder may have gone while the read was
    // suspended; without a widget there is nowhere to open the window or show the message.
    if (!marketWatch || !at)
        co_return;
    // A failed read counts as an empty list, so failure and "no symbols" both end in the message
    // at the bottom.
    const QList<SymbolSetting> listed = symbols.isOk() ? symbols.value() : QList<SymbolSetting>{};
    for (const SymbolSetting& first : listed) {
        // Entries with a blank symbol are passed over: with symbols "  " and " ABC ", the second
        // is opened, as "ABC".
        const QString symbol = first.symbol.trimmed();
        if (symbol.isEmpty())
            continue;
        const QString title = first.title.trimmed();
        // A blank title falls back to the symbol, and an id of 0 or below is sent as no id, so the
        // receiver doesn't take it for a real one.
        opener->open(at,
                     MarketWatchSymbolRef{QStringLiteral("BINARY"), symbol, title.isEmpty() ? symbol : title,
                                          first.symbolId > 0 ? std::optional<qint64>(first.symbolId) : std::nullopt});
        // Leaves after the first usable symbol; the message below is reached only when the loop
        // found none.
        co_return;
    }
    AppToast::showNow(at, {.message = QStringLiteral("No binary symbols available"), .tone = SnackBarTone::neutral});
}

} // namespace

// The page of "/market-watch" in the window's frame, with the frame's reload, export and
// market watch tab wired to it. The services it is given raw are kept by its frame for as long
// as the page and its parts live.
QWidget* buildMarketWatchPage(ServiceRegistry& sl, const PageRequest& request) {
    std::shared_ptr<ShellServices> shell = sl.get<ShellServices>();
    QPointer<ShellSession> session = shell->session;
    // Asks the session anew at each call, so callbacks made here follow a later change of role. It
    // gives none when the session object is gone or nobody is signed in.
    auto role = [session]() -> std::optional<QString> {
        if (!session)
            return std::nullopt;
        const ShellSessionView view = session->view();
        return view.signedIn ? view.role : std::nullopt;
    };
    // Callbacks that copy this list get only what was added before them. The dialogs' copies are
    // taken before the watchlist tabs are added, so a dialog left open does not keep the tabs'
    // state holder.
    std::vector<std::shared_ptr<void>> held;
    MarketWatchPageContext context;
    context.bloc = heldService<MarketWatchBloc>(sl, held);
    context.arrangement = heldService<ArrangeSymbolBloc>(sl, held);
    context.font = heldService<SymbolFontBloc>(sl, held);
    context.role = role;
    // Taken out as plain pointers for the lambdas below, because `context` itself is moved from
    // before any of them runs.
    ArrangeSymbolBloc* arrangement = context.arrangement;
    SymbolFontBloc* font = context.font;
    context.openArrangeSymbol = [arrangement, role](QWidget* at) {
        const std::optional<QString> r = role();
        // The role is compared trimmed and in lower case, so " Client " counts as client; a
        // missing role does not.
        ArrangeSymbolDialog::show(at, *arrangement, r && r->trimmed().toLower() == u"client");
    };
    context.openSymbolFont = [font](QWidget* at) { SymbolFontDialog::show(at, *font); };
    std::shared_ptr<SessionTriggerSettingsStore> triggers;
    if (sl.isRegistered<SessionTriggerSettingsStore>())
        triggers = sl.get<SessionTriggerSettingsStore>();
    // Three outcomes: no role refuses, a role without a settings store allows, and otherwise the
    // store's settings decide for that role. The role is read at each call, so the answer can
    // change while the page is open.
    context.canOpenMarketTrade = [role, triggers] {
        const std::optional<QString> r = role();
        if (!r)
            return false;
        return !triggers || SessionTriggerSettings(triggers).showMarketTradeActions(*r);
    };
    context.canUseBinaryTrading = [role] { return sessionAllowsBinaryTrading(role()); };
    context.orders = heldService<OrderTicketLauncher>(sl, held);
    context.chart = heldService<MarketWatchChartOpener>(sl, held);
    context.binaryTrade = heldService<MarketWatchBinaryTradeOpener>(sl, held);
    context.exporter = heldService<TableExportService>(sl, held);
    context.positions = heldService<NetPositionSource>(sl, held);
    SymbolSettingsDatasource* symbolSettings = heldService<SymbolSettingsDatasource>(sl, held);
    // The one depth session: the order launch reads its board, the depth dialog shows it.
    QPointer<MarketDepthBloc> depth(heldService<MarketDepthBloc>(sl, held));
    context.depthBoard = [depth]() -> std::optional<MarketWatchDepthBoard> {
        if (!depth)
            return std::nullopt;
        const MarketDepthState& s = depth->state();
        // Whether the board is open, with its exchange and symbol, is reported even before depth
        // data arrives; the prices are filled in only once there is data.
        MarketWatchDepthBoard board{s.isOpen, s.exchange, s.symbol, std::nullopt};
        if (s.marketDepthData) {
            board.ltp = s.marketDepthData->ltp;
            // The flag picks the side: true reads the bid, false the ask.
            board.bid = quoteFromDepth(s.marketDepthData, true);
            board.ask = quoteFromDepth(s.marketDepthData, false);
        }
        return board;
    };
    // Before the dialogs' services below, which take a copy of it.
    QPointer<Navigator> navigator(request.navigator ? request.navigator : shell->navigator);
    context.replaceRoute = [navigator](const QString& route) {
        if (navigator)
            navigator->pushReplacementNamed(route);
    };
    MarketDepthDialogServices depthServices;
    depthServices.depth = depth.data();
    depthServices.marketWatch = context.bloc;
    depthServices.orders = context.orders;
    depthServices.symbolSettings = symbolSettings;
    // These two are copied by value here, so both must be set on the context before this point;
    // setting them later would leave the dialog with empty functions.
    depthServices.canOpenMarketTrade = context.canOpenMarketTrade;
    depthServices.navigate = context.replaceRoute;
    // The dialogs keep what the page keeps, for as long as they are open.
    context.openMarketDepth =
        [depthServices, held, marketWatch = QPointer<MarketWatchBloc>(context.bloc), binaryTrade = context.binaryTrade,
         canUseBinary = context.canUseBinaryTrading](QWidget* at, const QString& exchange, const QString& symbol) {
            // A fresh copy for each opening, since the binary callback added to it is tied to the
            // widget this dialog was opened from.
            MarketDepthDialogServices services = depthServices;
            services.chooseBinaryExchange = [held, marketWatch, binaryTrade, canUseBinary,
                                             where = QPointer<QWidget>(at)](const QString& chosen) {
                // The permission is asked when BINARY is chosen, not when the dialog opens, so a
                // role that changed in between is respected.
                if (canUseBinary && canUseBinary())
                    openFirstBinarySymbol(held, marketWatch, binaryTrade, where, chosen);
            };
            // Without a dialog no keeper is made. With one, the keeper is tied to the dialog, so
            // the services are released with it even if the page closed earlier.
            if (CommonDialog* dialog = MarketDepthDialog::show(at, services, exchange, symbol))
                new HeldSessionServices(held, dialog);
        };
    SymbolInfoServices infoServices;
    infoServices.marketWatch = context.bloc;
    infoServices.symbolSettings = symbolSettings;
    // Without the repository `tradeContext` stays an empty function. With it, the closure shares
    // ownership, and each call passes that share on to the coroutine.
    if (sl.isRegistered<TradeWalletRepository>()) {
        std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
        infoServices.tradeContext = [wallet](qint64 symbolId) { return loadSymbolTradeContext(wallet, symbolId); };
    }
    context.openSymbolInfo = [infoServices, held](QWidget* at, const MarketItem& row) {
        if (CommonDialog* dialog = SymbolInfoDialog::show(at, infoServices, row))
            new HeldSessionServices(held, dialog);
    };
    MarketWatchBloc* marketWatch = context.bloc;
    // Read once while the page is built, unlike `role`: a filter panel made later still gets this
    // value, or an empty text when there was no role.
    const QString sessionRole = role().value_or(QString());
    context.filtersPanel = [marketWatch, sessionRole](QWidget* parent) -> QWidget* {
        MarketFiltersContext filters;
        filters.sessionRole = sessionRole;
        filters.actions = marketWatchFilterActions(*marketWatch);
        return new MarketFilters(*marketWatch, std::move(filters), parent);
    };
    context.announcementLine = [](QWidget* parent) -> QWidget* { return new AnnouncementInfo(parent); };
    // A master's live our-net figure of its default profit-and-loss report, where a feature
    // provides the report.
    if (sl.isRegistered<DefaultOurNetSource>() && sl.isRegistered<PnlSessionSource>() &&
        sl.isRegistered<LiveQuotesSource>()) {
        // The widget takes these three as raw pointers, so the closure that makes it holds the
        // shared ones.
        std::shared_ptr<DefaultOurNetSource> report = sl.get<DefaultOurNetSource>();
        std::shared_ptr<PnlSessionSource> pnlSession = sl.get<PnlSessionSource>();
        std::shared_ptr<LiveQuotesSource> liveQuotes = sl.get<LiveQuotesSource>();
        // Hidden from a user whose "show_p_l" switch staff turned off, as soon as the session's
        // settings say so (they arrive after the sign-in).
        context.barFigure = [report, pnlSession, liveQuotes, triggers, role](QWidget* parent) -> QWidget* {
            auto* figure = new AdminOurNetWidget(pnlSession.get(), liveQuotes.get(), report.get(), parent);
            if (triggers) {
                // With no role the figure is shown; with one, the settings decide.
                const auto follow = [figure, triggers, role] {
                    const std::optional<QString> r = role();
                    figure->setVisible(!r || SessionTriggerSettings(triggers).showProfitLossReportMenuItem(*r));
                };
                // Applied once by hand because the signal reports only later changes. Passing
                // `figure` as the connection's context ends it with the widget, so the raw pointer
                // is not used after that.
                follow();
                QObject::connect(triggers.get(), &SessionTriggerSettingsStore::changed, figure, follow);
            }
            return figure;
        };
    }
    QPointer<MarketWatchBloc> bloc(context.bloc);
    std::shared_ptr<WatchlistBloc> tabs;
    if (sl.isRegistered<WatchlistBloc>()) {
        tabs = sl.get<WatchlistBloc>();
        held.push_back(tabs);
    }
    // Weak, so the name lookup does not prolong the tabs' life; once they are gone, or were never
    // registered, the name is empty.
    std::weak_ptr<WatchlistBloc> weakTabs = tabs;
    if (tabs) {
        WatchlistBloc* strip = tabs.get();
        context.watchlistTabs = [strip](QWidget* parent) -> QWidget* { return new WatchlistWidget(*strip, parent); };
    }
    context.selectedWatchlistName = [weakTabs]() -> QString {
        std::shared_ptr<WatchlistBloc> strip = weakTabs.lock();
        if (!strip)
            return {};
        const WatchlistState& tabs = strip->state();
        // Guards the `at` below: with three tabs only indexes 0 to 2 pass, while -1, 3 or tabs not
        // yet loaded give an empty name.
        if (!tabs.tabsLoaded() || tabs.selectedIndex < 0 || tabs.selectedIndex >= tabs.watchlists.size())
            return {};
        return tabs.watchlists.at(tabs.selectedIndex);
    };
    // The user picker needs both services; with either absent, `context.users` keeps its default.
    if (sl.isRegistered<GetUserHierarchy>() && sl.isRegistered<SessionUserScope>()) {
        std::shared_ptr<GetUserHierarchy> hierarchy = sl.get<GetUserHierarchy>();
        std::shared_ptr<SessionUserScope> scope = sl.get<SessionUserScope>();
        MarketWatchUserDropdown::Context users;
        users.loadHierarchy = [hierarchy] { return (*hierarchy)(GetUserHierarchyParams{}); };
        users.signedInUser = [scope] { return scope->sessionMatch(); };
        users.filterByUser = [bloc](std::optional<QString> user) {
            if (bloc)
                bloc->add(FilterByUserEvent{std::move(user)});
        };
        if (sl.isRegistered<UserDetailsDialogOpener>()) {
            // The openers are held weakly and looked up when used. `access` and `edit` stay empty
            // when unregistered and are passed on like that to the builder of the dialog's
            // actions.
            std::weak_ptr<UserDetailsDialogOpener> details = sl.get<UserDetailsDialogOpener>();
            std::weak_ptr<UserUpdateAccessOpener> access;
            if (sl.isRegistered<UserUpdateAccessOpener>())
                access = sl.get<UserUpdateAccessOpener>();
            std::weak_ptr<UserEditFlowOpener> edit;
            if (sl.isRegistered<UserEditFlowOpener>())
                edit = sl.get<UserEditFlowOpener>();
            // The details' Action and Edit reload the picker's users once they saved.
            users.openUserDetails = [details, access, edit](QWidget* at, const User& user,
                                                            std::function<void()> reload) {
                if (std::shared_ptr<UserDetailsDialogOpener> opener = details.lock())
                    opener->open(at, user, false, userDetailsDialogActions(at, user, access, edit, std::move(reload)));
            };
        }
        context.users = std::move(users);
    }
    // `context` is moved from here on, so anything needed later has to be taken out of it above
    // this line.
    auto* page = new MarketWatchPage(std::move(context));
    QPointer<MarketWatchPage> target(page);
    // Finds the strip only if the page has already created it by now; otherwise nothing is
    // connected. An empty id is handed on as no id.
    if (auto* strip = page->findChild<WatchlistWidget*>())
        QObject::connect(strip, &WatchlistWidget::watchlistSelected, page, [target](int index, const QString& id) {
            if (target)
                target->onWatchlistSelected(index, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
    AppBarSectionInputs inputs;
    inputs.selectedIndex = 0;
    inputs.userRole = role();
    inputs.selectedItemTitle = request.title.isEmpty() ? QStringLiteral("Market Watch") : request.title;
    inputs.showExportButtons = true;
    if (sl.isRegistered<RequestLayer>()) {
        std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
        MarketWatchNotificationServices notices;
        // Each call makes a new state holder. The API type and client are read from the layer at
        // each fetch, so a page requested later uses the values current then.
        notices.makeBloc = [layer] {
            return std::make_unique<MarketWatchNotificationBloc>([layer](GetMarketWatchNotificationsParams params) {
                return fetchMarketWatchNotificationsPage(layer->apiType(), layer->api(), params.pageNumber);
            });
        };
        inputs.onNotification = [target, notices] {
            if (target)
                MarketWatchNotificationDialog::show(target, notices);
        };
    }
    inputs.onReload = [target] {
        if (target)
            target->reload();
    };
    inputs.onExportExcel = [target]() -> QCoro::Task<void> {
        if (target)
            return target->exportQuotes(TableExportService::Format::xlsx);
        // The caller gets a task it can await even when the page is gone. The inner lambda
        // captures nothing, so its coroutine does not depend on the temporary lambda, which is
        // destroyed at once.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    inputs.onExportPdf = [target]() -> QCoro::Task<void> {
        if (target)
            return target->exportQuotes(TableExportService::Format::pdf);
        return []() -> QCoro::Task<void> { co_return; }();
    };
    auto* section = new AppBarSection(*shell, std::move(inputs), page, request.parent);
    // The list can be moved because the dialog callbacks already have their own copies. Qt deletes
    // children in the order they were added, which is why this keeper must be created after the
    // section has taken the page.
    new HeldSessionServices(std::move(held), section); // last: let go of after the page's parts
    return section;
}

} // namespace brakenvale::market_watch_module
