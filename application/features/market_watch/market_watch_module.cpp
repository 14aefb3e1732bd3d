#include "features/market_watch/market_watch_module.h"
#include "features/market_watch/market_watch_symbol_sources.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/api_environment_state.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/socket/market_data_repository.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/box_file.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/storage/shared_box_opener.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/desktop/common/admin_our_net_widget.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/ws_service/ws_service.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/market_watch/data/add_symbol_catalog_cache.h"
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/market_watch/data/market_watch_local_data_source.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_watch_exchange_filter.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/market_watch/domain/watchlist_logging.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/presentation/desktop/page/market_watch_connection_keeper.h"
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

namespace brakenvale {

namespace market_watch_module {

namespace {

// The connectivity check's two host names: the environment file's, else these defaults.
ConnectivityRepositoryImpl::Options connectivityOptions(const ApiEnvironmentState* environment) {
    ConnectivityRepositoryImpl::Options options;
    options.firstHost = QStringLiteral("dns.google");
    options.secondHost = QStringLiteral("one.one.one.one");
    if (environment) {
        options.firstHost = environment->readEnv(QStringLiteral("connectivity_check_host"), options.firstHost);
        options.secondHost =
            environment->readEnv(QStringLiteral("connectivity_check_host_fallback"), options.secondHost);
    }
    return options;
}

QCoro::Task<std::shared_ptr<BoxFile>> openSymbolCatalogBox(std::weak_ptr<HiveStorage> weak) {
    std::shared_ptr<HivePath> path; // the store itself is not held across the wait
    if (std::shared_ptr<HiveStorage> hive = weak.lock())
        path = hive->hivePath();
    auto opening = openBoxInHiveFolder(path, QLatin1String(AddSymbolCatalogCache::kBoxName));
    Result<std::shared_ptr<BoxFile>> box = co_await opening;
    if (box.isFailure()) {
        watchlistLog(QStringLiteral("AddSymbolCatalogCache open failed: ") + box.failure().message());
        co_return std::shared_ptr<BoxFile>();
    }
    co_return std::shared_ptr<BoxFile>(box.value());
}

// A use case of the market rows; it keeps the repository it calls alive.
template <class UseCase>
void registerMarketRowsUseCase(ServiceRegistry& registry) {
    ServiceRegistry* sl = &registry;
    registry.registerLazySingleton<UseCase>([sl] {
        std::shared_ptr<MarketWatchRepository> repository = sl->get<MarketWatchRepository>();
        auto useCase = std::make_shared<UseCase>(*repository);
        return std::shared_ptr<UseCase>(useCase.get(), [useCase, repository](UseCase*) mutable {
            useCase.reset();
            repository.reset();
        });
    });
}

// The symbol catalogue's box of the main engine, which the catalogues of every session share.
class SymbolCatalogBox final : public SharedBoxOpener {
public:
    using SharedBoxOpener::SharedBoxOpener;
};

QCoro::Task<std::shared_ptr<BoxFile>> openSharedBox(std::weak_ptr<SymbolCatalogBox> weak) {
    std::shared_ptr<SymbolCatalogBox> box = weak.lock();
    if (!box)
        co_return std::shared_ptr<BoxFile>();
    auto opening = box->box();
    co_return co_await opening;
}

// What a read of an ended session gives: its replies are dropped too.
Failure endedSessionRead() {
    return Failure(FailureKind::server, QStringLiteral("Request was cancelled."));
}

// One page of the market rows through the session's use case, held while the read is out.
QCoro::Task<Result<MarketRowsPage>> readMarketRows(std::weak_ptr<GetMarketItems> weak, GetMarketItemsParams params) {
    std::shared_ptr<GetMarketItems> getItems = weak.lock();
    if (!getItems)
        co_return Result<MarketRowsPage>(endedSessionRead());
    auto reading = (*getItems)(std::move(params));
    co_return co_await reading;
}

QCoro::Task<Result<bool>> deleteMarketRow(std::weak_ptr<DeleteMarketItem> weak, QString rowId) {
    std::shared_ptr<DeleteMarketItem> deleteItem = weak.lock();
    if (!deleteItem)
        co_return Result<bool>(endedSessionRead());
    auto deleting = (*deleteItem)(DeleteMarketItemParams{rowId});
    co_return co_await deleting;
}

QCoro::Task<QHash<QString, QString>> readSymbolCatalogImages(std::weak_ptr<AddSymbolCatalogCache> weak) {
    std::shared_ptr<AddSymbolCatalogCache> catalog = weak.lock();
    if (!catalog)
        co_return QHash<QString, QString>{};
    auto reading = catalog->loadImageUrlIndex();
    co_return co_await reading;
}

QCoro::Task<> clearSymbolCatalog(std::weak_ptr<AddSymbolCatalogCache> weak) {
    std::shared_ptr<AddSymbolCatalogCache> catalog = weak.lock();
    if (!catalog)
        co_return;
    auto clearing = catalog->clear();
    co_await clearing;
}

} // namespace

void registerRowServices(ServiceRegistry& registry, bool isChartWindowEngine) {
    // The symbol catalogue: the session's, over a box of the main engine (the engine's, opened
    // once); a window engine keeps it in memory only.
    if (!registry.isRegistered<AddSymbolCatalogCache>()) {
        ServiceRegistry* sl = &registry;
        if (!isChartWindowEngine && registry.isRegistered<HiveStorage>() && !registry.isRegistered<SymbolCatalogBox>())
            registry.registerApplicationLazySingleton<SymbolCatalogBox>([sl] {
                std::weak_ptr<HiveStorage> weak = sl->get<HiveStorage>();
                return std::make_shared<SymbolCatalogBox>([weak] { return openSymbolCatalogBox(weak); });
            });
        registry.registerLazySingleton<AddSymbolCatalogCache>([sl] {
            AddSymbolCatalogCache::BoxOpener opener;
            if (sl->isRegistered<SymbolCatalogBox>()) {
                std::weak_ptr<SymbolCatalogBox> box = sl->get<SymbolCatalogBox>();
                opener = [box] { return openSharedBox(box); };
            }
            return std::make_shared<AddSymbolCatalogCache>(opener);
        });
    }
    if (!registry.isRegistered<RequestLayer>() || registry.isRegistered<MarketWatchRepository>())
        return;
    ServiceRegistry* sl = &registry;
    registry.registerLazySingleton<MarketWatchRepository>(
        [sl] { return makeOverLayer<MarketWatchRepository, MarketWatchLocalDataSourceImpl>(sl->get<RequestLayer>()); });
    registerMarketRowsUseCase<GetMarketItems>(registry);
    registerMarketRowsUseCase<AddMarketItem>(registry);
    registerMarketRowsUseCase<DeleteMarketItem>(registry);
}

void subscribeRowServicesSession(ServiceRegistry& registry, SessionHub& hub, QObject* owner) {
    if (!registry.isRegistered<AddSymbolCatalogCache>())
        return;
    ServiceRegistry* sl = &registry;
    // Made here when it was not yet: its box may still hold an earlier run's catalogue.
    SessionHub::Step clear = [sl] {
        std::weak_ptr<AddSymbolCatalogCache> catalog = sl->get<AddSymbolCatalogCache>();
        return clearSymbolCatalog(catalog);
    };
    hub.onSigningOut(owner, SignOutStep::symbolCatalogCache, std::move(clear));
}

void registerSideServices(ServiceRegistry& registry) {
    // The machine's network, the engine's.
    if (!registry.isRegistered<NetworkKindsSource>())
        registry.registerApplicationLazySingleton<NetworkKindsSource>(
            [] { return std::make_shared<QtNetworkKindsSource>(); });
    if (!registry.isRegistered<ConnectivityRepository>()) {
        registry.registerApplicationLazySingleton<ConnectivityRepository>([&registry] {
            std::shared_ptr<NetworkKindsSource> kinds = registry.get<NetworkKindsSource>();
            std::shared_ptr<ApiEnvironmentState> environment;
            if (registry.isRegistered<ApiEnvironmentState>())
                environment = registry.get<ApiEnvironmentState>();
            auto* repository = new ConnectivityRepositoryImpl(*kinds, connectivityOptions(environment.get()));
            return std::shared_ptr<ConnectivityRepository>(repository,
                                                           [kinds](ConnectivityRepository* r) { delete r; });
        });
    }
    // One per ticker strip.
    registry.registerFactory<SpotIndexTickerBloc>([&registry] {
        std::shared_ptr<RequestLayer> layer = registry.get<RequestLayer>();
        auto* bloc =
            new SpotIndexTickerBloc([layer] { return fetchSpotIndexSelection(layer->apiType(), layer->api()); });
        return std::shared_ptr<SpotIndexTickerBloc>(bloc, [layer](SpotIndexTickerBloc* b) { delete b; });
    });
}

void registerServices(ServiceRegistry& registry, bool isChartWindowEngine) {
    // The engine's one price connection; each session's holder subscribes through it.
    if (!registry.isRegistered<MarketPriceConnection>()) {
        registry.registerApplicationLazySingleton<MarketPriceConnection>([&registry] {
            std::shared_ptr<WSService> market = registry.get<WSService>(QStringLiteral("market"));
            auto* connection = new WsMarketPriceConnection(*market);
            // The connection goes before the live connection it wraps.
            return std::shared_ptr<MarketPriceConnection>(connection, [market](MarketPriceConnection* c) { delete c; });
        });
    }
    registry.registerLazySingleton<MarketWatchBloc>([&registry, isChartWindowEngine] {
        std::shared_ptr<MarketPriceConnection> connection = registry.get<MarketPriceConnection>();
        std::shared_ptr<MarketDataRepository> marketData = registry.get<MarketDataRepository>();
        std::shared_ptr<HiveStorage> storage = registry.get<HiveStorage>();
        std::shared_ptr<SymbolSettingsDatasource> settings;
        if (registry.isRegistered<SymbolSettingsDatasource>())
            settings = registry.get<SymbolSettingsDatasource>();
        MarketWatchBloc::Options options;
        options.isChartWindowEngine = isChartWindowEngine;
        std::weak_ptr<HiveStorage> weakStorage = storage;
        options.hasActiveAuthSession = [weakStorage] {
            const std::shared_ptr<HiveStorage> hive = weakStorage.lock();
            return hive && hive->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false);
        };
        options.sessionRole = [weakStorage]() -> std::optional<QString> {
            const std::shared_ptr<HiveStorage> hive = weakStorage.lock();
            return hive ? readExchangeRuleSession(hive.get()).role : std::nullopt;
        };
        auto* bloc = new MarketWatchBloc(*connection, *marketData, settings.get(), std::move(options));
        // The rows and tabs come from the server and the local store when both are there (an
        // engine without them streams quotes only).
        std::shared_ptr<MarketWatchWatchlists> watchlists;
        std::shared_ptr<RequestLayer> layer;
        if (registry.isRegistered<RequestLayer>() && registry.isRegistered<DatabaseHelper>() &&
            registry.isRegistered<WatchlistRepository>()) {
            layer = registry.get<RequestLayer>();
            watchlists = attachWatchlists(registry, *bloc, bloc);
            RequestLayer* requests = layer.get();
            MarketWatchBloc::RowSources sources;
            if (registry.isRegistered<GetMarketItems>()) {
                // Held weakly: the session's scope owns them, and a read the holder left running
                // when its session ended (a census between two pages) keeps nothing of it.
                std::weak_ptr<GetMarketItems> getItems = registry.get<GetMarketItems>();
                std::weak_ptr<DeleteMarketItem> deleteItem = registry.get<DeleteMarketItem>();
                sources.pages = [getItems](int page, std::optional<bool> flag, QString exchangeId) {
                    GetMarketItemsParams params;
                    params.pageNumber = page;
                    params.showInWatchlist = flag;
                    if (!exchangeId.isEmpty())
                        params.exchangeId = exchangeId;
                    return readMarketRows(getItems, std::move(params));
                };
                sources.deleteRow = [deleteItem](QString rowId) {
                    return deleteMarketRow(deleteItem, std::move(rowId));
                };
            } else {
                sources.pages = [requests](int page, std::optional<bool> flag, QString exchangeId) {
                    return fetchMarketRowsPage(requests->apiType(), requests->api(), page, flag, std::move(exchangeId));
                };
            }
            sources.searchSymbols = [requests](QString exchangeId, QString search) {
                return fetchMarketRowsPage(requests->apiType(), requests->api(), 1, std::nullopt, std::move(exchangeId),
                                           std::move(search));
            };
            if (registry.isRegistered<AddSymbolCatalogCache>()) {
                std::weak_ptr<AddSymbolCatalogCache> catalog = registry.get<AddSymbolCatalogCache>();
                sources.loadImageIndex = [catalog]() -> QCoro::Task<QHash<QString, QString>> {
                    return readSymbolCatalogImages(catalog);
                };
                sources.rememberImages = [catalog](QHash<QString, QString> urls) {
                    if (std::shared_ptr<AddSymbolCatalogCache> held = catalog.lock()) {
                        auto remembering = held->rememberImageUrls(std::move(urls)); // runs on by itself
                        Q_UNUSED(remembering);
                    }
                };
                sources.catalogSymbols = catalogSymbolsSource(catalog);
                sources.exchangesLoaded = [catalog](const QList<TradeSetting>& exchanges) {
                    if (std::shared_ptr<AddSymbolCatalogCache> held = catalog.lock()) {
                        auto saving = held->saveExchanges(exchanges); // runs on by itself
                        Q_UNUSED(saving);
                    }
                };
            }
            sources.exchanges = [requests](int page) {
                return fetchTradeExchangePage(requests->apiType(), requests->api(), page);
            };
            sources.binarySymbols = binarySymbolsSource(registry);
            sources.persistence = watchlists->persistence.get();
            sources.sync = watchlists->sync.get();
            bloc->attachRowSources(std::move(sources));
        }
        // The holder keeps what it was built from for its life; its watchlist parts go after it.
        return std::shared_ptr<MarketWatchBloc>(
            bloc, [connection, marketData, storage, settings, watchlists, layer](MarketWatchBloc* b) { delete b; });
    });
}

void onSignedIn(MarketWatchBloc& bloc) {
    if (bloc.hasRowSources())
        bloc.add(ReloadMarketWatchForAccountSwitchEvent{}); // loads, then starts the prices
    else
        bloc.add(StartWebSocketConnectionEvent{false});
}

void onSignedOut(MarketWatchBloc& bloc) {
    bloc.add(ResetMarketWatchSessionEvent{});
}

} // namespace market_watch_module

namespace {

// What a screen of the session was built with, kept for as long as the screen: the session's
// scope lets go of its objects once its calls are back, which can come before a closed screen is
// deleted (and its parts let go of their quotes and subscriptions then).
class HeldSessionServices final : public QObject {
public:
    HeldSessionServices(std::vector<std::shared_ptr<void>> held, QObject* screen)
        : QObject(screen), m_held(std::move(held)) {}

private:
    std::vector<std::shared_ptr<void>> m_held;
};

// T's service (none when T has no registration), kept in `held` for the screen.
template <class T>
T* heldService(ServiceRegistry& sl, std::vector<std::shared_ptr<void>>& held) {
    if (!sl.isRegistered<T>())
        return nullptr;
    std::shared_ptr<T> service = sl.get<T>();
    held.push_back(service);
    return service.get();
}

// The symbol's trade context for the symbol information dialog; the repository is kept by the
// call, which may outlive the page.
QCoro::Task<Result<SymbolTradeContext>> loadSymbolTradeContext(std::shared_ptr<TradeWalletRepository> wallet,
                                                               qint64 symbolId) {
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
    if (!marketWatch || !opener)
        co_return;
    auto reading = marketWatch->exchangeSymbolsFor(exchange);
    const Result<QList<SymbolSetting>> symbols = co_await reading;
    if (!marketWatch || !at)
        co_return;
    const QList<SymbolSetting> listed = symbols.isOk() ? symbols.value() : QList<SymbolSetting>{};
    for (const SymbolSetting& first : listed) {
        const QString symbol = first.symbol.trimmed();
        if (symbol.isEmpty())
            continue;
        const QString title = first.title.trimmed();
        opener->open(at,
                     MarketWatchSymbolRef{QStringLiteral("BINARY"), symbol, title.isEmpty() ? symbol : title,
                                          first.symbolId > 0 ? std::optional<qint64>(first.symbolId) : std::nullopt});
        co_return;
    }
    AppToast::showNow(at, {.message = QStringLiteral("No binary symbols available"), .tone = SnackBarTone::neutral});
}

// The page of "/market-watch" in the window's frame, with the frame's reload, export and
// market watch tab wired to it. The services it is given raw are kept by its frame for as long
// as the page and its parts live.
QWidget* buildMarketWatchPage(ServiceRegistry& sl, const PageRequest& request) {
    std::shared_ptr<ShellServices> shell = sl.get<ShellServices>();
    QPointer<ShellSession> session = shell->session;
    auto role = [session]() -> std::optional<QString> {
        if (!session)
            return std::nullopt;
        const ShellSessionView view = session->view();
        return view.signedIn ? view.role : std::nullopt;
    };
    std::vector<std::shared_ptr<void>> held;
    MarketWatchPageContext context;
    context.bloc = heldService<MarketWatchBloc>(sl, held);
    context.arrangement = heldService<ArrangeSymbolBloc>(sl, held);
    context.font = heldService<SymbolFontBloc>(sl, held);
    context.role = role;
    ArrangeSymbolBloc* arrangement = context.arrangement;
    SymbolFontBloc* font = context.font;
    context.openArrangeSymbol = [arrangement, role](QWidget* at) {
        const std::optional<QString> r = role();
        ArrangeSymbolDialog::show(at, *arrangement, r && r->trimmed().toLower() == u"client");
    };
    context.openSymbolFont = [font](QWidget* at) { SymbolFontDialog::show(at, *font); };
    std::shared_ptr<SessionTriggerSettingsStore> triggers;
    if (sl.isRegistered<SessionTriggerSettingsStore>())
        triggers = sl.get<SessionTriggerSettingsStore>();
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
        MarketWatchDepthBoard board{s.isOpen, s.exchange, s.symbol, std::nullopt};
        if (s.marketDepthData) {
            board.ltp = s.marketDepthData->ltp;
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
    depthServices.canOpenMarketTrade = context.canOpenMarketTrade;
    depthServices.navigate = context.replaceRoute;
    // The dialogs keep what the page keeps, for as long as they are open.
    context.openMarketDepth =
        [depthServices, held, marketWatch = QPointer<MarketWatchBloc>(context.bloc), binaryTrade = context.binaryTrade,
         canUseBinary = context.canUseBinaryTrading](QWidget* at, const QString& exchange, const QString& symbol) {
            MarketDepthDialogServices services = depthServices;
            services.chooseBinaryExchange = [held, marketWatch, binaryTrade, canUseBinary,
                                             where = QPointer<QWidget>(at)](const QString& chosen) {
                if (canUseBinary && canUseBinary())
                    openFirstBinarySymbol(held, marketWatch, binaryTrade, where, chosen);
            };
            if (CommonDialog* dialog = MarketDepthDialog::show(at, services, exchange, symbol))
                new HeldSessionServices(held, dialog);
        };
    SymbolInfoServices infoServices;
    infoServices.marketWatch = context.bloc;
    infoServices.symbolSettings = symbolSettings;
    if (sl.isRegistered<TradeWalletRepository>()) {
        std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
        infoServices.tradeContext = [wallet](qint64 symbolId) { return loadSymbolTradeContext(wallet, symbolId); };
    }
    context.openSymbolInfo = [infoServices, held](QWidget* at, const MarketItem& row) {
        if (CommonDialog* dialog = SymbolInfoDialog::show(at, infoServices, row))
            new HeldSessionServices(held, dialog);
    };
    MarketWatchBloc* marketWatch = context.bloc;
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
        std::shared_ptr<DefaultOurNetSource> report = sl.get<DefaultOurNetSource>();
        std::shared_ptr<PnlSessionSource> pnlSession = sl.get<PnlSessionSource>();
        std::shared_ptr<LiveQuotesSource> liveQuotes = sl.get<LiveQuotesSource>();
        // Hidden from a user whose "show_p_l" switch staff turned off, as soon as the session's
        // settings say so (they arrive after the sign-in).
        context.barFigure = [report, pnlSession, liveQuotes, triggers, role](QWidget* parent) -> QWidget* {
            auto* figure = new AdminOurNetWidget(pnlSession.get(), liveQuotes.get(), report.get(), parent);
            if (triggers) {
                const auto follow = [figure, triggers, role] {
                    const std::optional<QString> r = role();
                    figure->setVisible(!r || SessionTriggerSettings(triggers).showProfitLossReportMenuItem(*r));
                };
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
        if (!tabs.tabsLoaded() || tabs.selectedIndex < 0 || tabs.selectedIndex >= tabs.watchlists.size())
            return {};
        return tabs.watchlists.at(tabs.selectedIndex);
    };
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
    auto* page = new MarketWatchPage(std::move(context));
    QPointer<MarketWatchPage> target(page);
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
        return []() -> QCoro::Task<void> { co_return; }();
    };
    inputs.onExportPdf = [target]() -> QCoro::Task<void> {
        if (target)
            return target->exportQuotes(TableExportService::Format::pdf);
        return []() -> QCoro::Task<void> { co_return; }();
    };
    auto* section = new AppBarSection(*shell, std::move(inputs), page, request.parent);
    new HeldSessionServices(std::move(held), section); // last: let go of after the page's parts
    return section;
}

// The exchange filter for other screens, held weakly: the market watch may close first.
class MarketWatchBlocExchangeFilter final : public MarketWatchExchangeFilter {
public:
    explicit MarketWatchBlocExchangeFilter(std::weak_ptr<MarketWatchBloc> bloc) : m_bloc(std::move(bloc)) {}
    void selectExchange(const QString& exchange) override {
        if (std::shared_ptr<MarketWatchBloc> bloc = m_bloc.lock(); bloc && !bloc->isClosed())
            bloc->add(FilterByExchangeEvent{exchange});
    }

private:
    std::weak_ptr<MarketWatchBloc> m_bloc;
};

class MarketWatchModule final : public FeatureModule {
public:
    explicit MarketWatchModule(const ModuleMount& mount)
        : m_sl(mount.services), m_isChartWindowEngine(mount.engine.isChartWindowEngine()), m_root(mount.root),
          m_connectivity(mount.connectivity), m_hub(&mount.session) {}

    void start() override {
        if (!m_root || !m_sl.isRegistered<SocketManager>())
            return;
        // Restarts the live connections after a resume, a regained connection or a wake-up.
        ServiceRegistry* sl = &m_sl;
        QPointer<SessionHub> hub(m_hub);
        MarketWatchConnectionKeeper::Hooks hooks;
        hooks.signedIn = [hub] { return hub && hub->current().has_value(); };
        hooks.ensureSockets = [sl] { sl->get<SocketManager>()->ensureConnected(); };
        if (!m_isChartWindowEngine)
            hooks.ensureMarketWatch = [sl] { sl->get<MarketWatchBloc>()->add(EnsureMarketWatchLoadedEvent{}); };
        // The signed-in session's holder only (none is made for a window signed out).
        hooks.startPrices = [sl, hub](bool force) {
            if (hub && hub->current())
                sl->get<MarketWatchBloc>()->add(StartWebSocketConnectionEvent{force});
        };
        hooks.pricesConnected = [sl] { return sl->get<WSService>(QStringLiteral("market"))->isConnected(); };
        auto* keeper = new MarketWatchConnectionKeeper(std::move(hooks), m_connectivity, m_root);
        if (m_sl.isRegistered<SocketBootstrap>()) {
            std::shared_ptr<SocketBootstrap> bootstrap = m_sl.get<SocketBootstrap>();
            QPointer<MarketWatchConnectionKeeper> guard(keeper);
            bootstrap->setWakeCallback([guard] {
                if (guard)
                    guard->onNativeBackgroundWake();
            });
        }
    }

    // The rows, tabs, quotes, depth and catalogue are the signed-in session's; the price
    // connection, the network state, the catalogue's box and the table's look are the engine's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<MarketWatchBloc>())
            return;
        if (!sl.isRegistered<WatchlistRepository>() && sl.isRegistered<RequestLayer>() &&
            sl.isRegistered<DatabaseHelper>())
            market_watch_module::registerWatchlistServices(sl);
        market_watch_module::registerRowServices(sl, m_isChartWindowEngine);
        market_watch_module::registerServices(sl, m_isChartWindowEngine);
        market_watch_module::registerSideServices(sl);
        // The one market depth session of the signed-in session and the order ticket's view of
        // it, registered here only: the session prices its frames through the market watch
        // registered beside it, whichever of them is made first.
        if (!sl.isRegistered<MarketDepthBloc>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<MarketDepthBloc>([registry] {
                std::shared_ptr<MarketPriceConnection> connection = registry->get<MarketPriceConnection>();
                auto* bloc = new MarketDepthBloc(*connection, marketWatchDepthSpread(registry->get<MarketWatchBloc>()));
                return std::shared_ptr<MarketDepthBloc>(bloc, [connection](MarketDepthBloc* b) { delete b; });
            });
        }
        if (!sl.isRegistered<OrderDepthSession>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<OrderDepthSession>([registry] {
                std::shared_ptr<MarketDepthBloc> bloc = registry->get<MarketDepthBloc>();
                auto* session = new MarketDepthOrderSession(*bloc);
                return std::shared_ptr<OrderDepthSession>(session, [bloc](OrderDepthSession* s) { delete s; });
            });
        }
        // The quote table's column arrangement and font: one of each per engine, kept over
        // signing out and in (they hold no user's data).
        if (!sl.isRegistered<ArrangeSymbolBloc>())
            sl.registerApplicationLazySingleton<ArrangeSymbolBloc>(
                [] { return std::make_shared<ArrangeSymbolBloc>(); });
        if (!sl.isRegistered<SymbolFontBloc>())
            sl.registerApplicationLazySingleton<SymbolFontBloc>([] { return std::make_shared<SymbolFontBloc>(); });
        // The positions and order books price their rows with the market watch's quotes.
        if (!sl.isRegistered<PositionQuoteSource>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<PositionQuoteSource>(
                [registry] { return std::make_shared<MarketWatchPositionQuotes>(registry->get<MarketWatchBloc>()); });
        }
        // The order ticket reads its quotes, rows and symbol records from the market watch.
        if (!sl.isRegistered<OrderMarketFeed>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<OrderMarketFeed>(
                [registry] { return std::make_shared<MarketWatchOrderFeed>(registry->get<MarketWatchBloc>()); });
        }
        // The charts hold their symbols' quotes through the market watch's count.
        if (!sl.isRegistered<LiveQuoteHolds>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<LiveQuoteHolds>(
                [registry] { return std::make_shared<MarketWatchLiveQuoteHolds>(registry->get<MarketWatchBloc>()); });
        }
        if (!sl.isRegistered<MarketWatchExchangeFilter>()) {
            ServiceRegistry* registry = &sl;
            sl.registerLazySingleton<MarketWatchExchangeFilter>([registry] {
                return std::make_shared<MarketWatchBlocExchangeFilter>(registry->get<MarketWatchBloc>());
            });
        }
    }

    void registerPages(PageRegistry& pages) override {
        if (m_isChartWindowEngine || !m_sl.isRegistered<ShellServices>())
            return;
        ServiceRegistry* sl = &m_sl;
        // The frame of the Market Watch tab shows the spot-index ticker over its strip row; a
        // new section (with its own selection holder) for each frame.
        m_sl.get<ShellServices>()->tickerBuilder = [sl](QWidget* parent,
                                                        std::function<void(bool)> onVisibilityChanged) -> QWidget* {
            std::shared_ptr<MarketWatchBloc> marketWatch = sl->get<MarketWatchBloc>();
            auto* section = new SpotIndexTickerSection(sl->get<SpotIndexTickerBloc>(), *marketWatch, parent);
            new HeldSessionServices({marketWatch}, section);
            if (onVisibilityChanged)
                QObject::connect(section, &SpotIndexTickerSection::takesSpaceChanged, section,
                                 [onVisibilityChanged](bool takesSpace) { onVisibilityChanged(takesSpace); });
            return section;
        };
        pages.registerPage(QStringLiteral("/market-watch"),
                           [sl](const PageRequest& request) -> QWidget* { return buildMarketWatchPage(*sl, request); });
    }

    void subscribeSession(SessionHub& hub) override {
        market_watch_module::subscribeRowServicesSession(m_sl, hub, &m_owner);
        ServiceRegistry* sl = &m_sl;
        auto made = m_made;
        // Each session's holder is made at its sign-in, so a window that never signs in opens no
        // price connection.
        hub.onSignedIn(&m_owner, [sl, made](const SignedInSession&) {
            std::shared_ptr<MarketWatchBloc> bloc = sl->get<MarketWatchBloc>();
            *made = bloc;
            market_watch_module::onSignedIn(*bloc);
        });
        // With the other streams, after the signed-out state shows: subscriptions, timers and
        // quotes of the ending session go (a holder never made has none).
        // (With rows, the watchlists' session-end step flushes the All tab and resets instead.)
        hub.onSigningOut(&m_owner, SignOutStep::streams, [made] {
            std::shared_ptr<MarketWatchBloc> bloc = made->lock();
            if (bloc && !bloc->hasRowSources())
                market_watch_module::onSignedOut(*bloc);
        });
        // After the holder: the signed-in user's tabs (each session's own holder).
        hub.onSignedIn(&m_owner, [sl](const SignedInSession&) {
            if (sl->isRegistered<WatchlistBloc>())
                sl->get<WatchlistBloc>()->add(LoadWatchlistsEvent{});
        });
    }

private:
    ServiceRegistry& m_sl;
    bool m_isChartWindowEngine = false;
    QPointer<QWidget> m_root;
    QPointer<ConnectivityStateSource> m_connectivity;
    QPointer<SessionHub> m_hub;
    std::shared_ptr<std::weak_ptr<MarketWatchBloc>> m_made = std::make_shared<std::weak_ptr<MarketWatchBloc>>();
    // The subscriptions end with the module.
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makeMarketWatchModule(const ModuleMount& mount) {
    return std::make_unique<MarketWatchModule>(mount);
}

} // namespace brakenvale
