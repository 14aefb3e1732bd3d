#include "features/market_watch/market_watch_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/socket/market_data_repository.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/box_file.h"
#include "core/storage/database_helper.h"
#include "core/storage/shared_box_opener.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/ws_service/ws_service.h"
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/domain/market_watch_exchange_filter.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/market_watch/domain/watchlist_repository.h"
#include "features/market_watch/market_watch_page_builder.h"
#include "features/market_watch/market_watch_symbol_sources.h"
#include "features/market_watch/presentation/desktop/page/market_watch_connection_keeper.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_order_session.h"
#include "features/market_watch/presentation/desktop/panels/market_filters.h"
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
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/positions/domain/net_position_source.h"
#include "features/user_directory/domain/user_dialog_openers.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace brakenvale {

namespace {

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
            new market_watch_module::HeldSessionServices({marketWatch}, section);
            if (onVisibilityChanged)
                QObject::connect(section, &SpotIndexTickerSection::takesSpaceChanged, section,
                                 [onVisibilityChanged](bool takesSpace) { onVisibilityChanged(takesSpace); });
            return section;
        };
        pages.registerPage(QStringLiteral("/market-watch"), [sl](const PageRequest& request) -> QWidget* {
            return market_watch_module::buildMarketWatchPage(*sl, request);
        });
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
