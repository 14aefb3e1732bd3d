/*
 * Builds the binary trading feature out of services in the registry. Requests run from the
 * workspace's bloc through the use cases and the repository to the remote source; trade and wallet
 * messages come the other way, from the orders stream through a channel adapter. Registering
 * stores closures that look up their dependencies when a service is asked for, so the registry
 * they capture by reference must outlive them. The role and the profile number are read from
 * storage at each question, so blocs and workspaces see later changes to them.
 */
#include "features/binary_trading/binary_trading_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/platform/deferred_sound_sink.h"
#include "core/platform/platform_messenger.h"
#include "core/session/session_hub.h"
#include "core/socket/trade_sound_player.h"
#include "core/storage/hive_storage.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/presentation/orders_stream_service.h"
#include "features/binary_trading/binary_market_prices.h"
#include "features/binary_trading/binary_trade_opener.h"
#include "features/binary_trading/data/admin_binary_trades_data.h"
#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/binary_trading/domain/binary_trading_workspaces.h"
#include "features/binary_trading/presentation/admin_binary_trades_bloc.h"
#include "features/binary_trading/presentation/binary_trading_bloc.h"
#include "features/binary_trading/presentation/widgets/binary_chart_pane.h"
#include "features/binary_trading/presentation/widgets/binary_trading_workspace.h"
#include "features/chart_windows/domain/chart_window_opener.h"
#include "features/order_entry/domain/order_entry_repositories.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/trading_chart/domain/trading_chart_services.h"

#include <QDateTime>
#include <QPointer>

namespace brakenvale {

namespace {

using namespace binary;

// The account stream's binary channel and wallet messages for the state holders.
class OrdersStreamBinaryChannel final : public BinaryTradesChannel {
public:
    // Signals are chained to signals, so messages pass through without a copy of any state here.
    // The service must not be null, as it is used at once.
    explicit OrdersStreamBinaryChannel(std::shared_ptr<OrdersStreamService> service) : m_service(std::move(service)) {
        QObject::connect(m_service.get(), &OrdersStreamService::binaryTradeMessages, this,
                         &BinaryTradesChannel::binaryTradeEvents);
        QObject::connect(m_service.get(), &OrdersStreamService::walletUpdatedMessages, this,
                         &BinaryTradesChannel::walletUpdated);
    }
    QCoro::Task<> connect() override { return connectService(m_service); }
    void subscribeBinaryTrades(const QStringList& symbols) override { m_service->subscribeBinaryTrades(symbols); }
    void unsubscribeBinaryTrades(const QStringList& symbols) override { m_service->unsubscribeBinaryTrades(symbols); }

private:
    // Static and with the service taken by value: the coroutine's own copy keeps the service alive
    // during the wait, even when the channel is destroyed meanwhile. A member coroutine would go
    // on with a dangling this.
    static QCoro::Task<> connectService(std::shared_ptr<OrdersStreamService> service) {
        auto connecting = service->connect();
        co_await connecting;
    }
    std::shared_ptr<OrdersStreamService> m_service;
};

// Starts sounds without waiting for them: the returned tasks are dropped, so a caller is not held
// up by playback and learns nothing of how it ended.
class PlayerSounds final : public BinaryTradeSounds {
public:
    explicit PlayerSounds(std::shared_ptr<TradeSoundPlayer> player) : m_player(std::move(player)) {}
    void playPlaced() override { [[maybe_unused]] auto playing = m_player->playBinaryPlaced(); }
    void playFail() override { [[maybe_unused]] auto playing = m_player->playFail(); }
    void playExpired() override { [[maybe_unused]] auto playing = m_player->playBinaryExpired(); }
    void playProfit() override { [[maybe_unused]] auto playing = m_player->playBinaryProfit(); }
    bool claimSettlementSound(qint64 tradeId) override { return m_player->claimBinarySettlementSound(tradeId); }

private:
    std::shared_ptr<TradeSoundPlayer> m_player;
};

// Takes the repository by value so that the suspended read owns it, whatever happens to the
// closure that started it. A failed balance is passed on with its own failure, not turned into
// zero figures.
QCoro::Task<Result<BinaryWalletFigures>> readWallet(std::shared_ptr<TradeWalletRepository> wallet) {
    auto reading = wallet->getWalletBalance();
    Result<WalletBalance> balance = co_await reading;
    if (balance.isFailure())
        co_return Failure(balance.failure());
    co_return BinaryWalletFigures{balance.value().equity, balance.value().binaryPnl};
}

// Stands in for the wallet read where no wallet repository is registered, so the bloc can call the
// same kind of function and gets an ordinary failure.
QCoro::Task<Result<BinaryWalletFigures>> walletNotAvailable() {
    co_return Failure(ServerFailure(QStringLiteral("Wallet is not available.")));
}

// Gives a stored text only when it says something: released storage, a missing key, blanks and the
// literal text "null" are alike an absent value. The trim comes first, so " null " counts as
// absent too.
std::optional<QString> storedText(const std::weak_ptr<HiveStorage>& weak, const char* key) {
    std::shared_ptr<HiveStorage> hive = weak.lock();
    if (!hive)
        return std::nullopt;
    const QString value = hive->read<QString>(QString::fromLatin1(key)).value_or(QString()).trimmed();
    if (value.isEmpty() || value == u"null")
        return std::nullopt;
    return value;
}

// Makes closures, not values, so each question reads the storage as it is then. They hold it
// weakly and do not prolong its life. Storage that is not registered at this moment stays unknown
// to these facts, even if it is registered later.
BinarySessionFacts sessionFacts(ServiceRegistry& sl) {
    BinarySessionFacts facts;
    std::weak_ptr<HiveStorage> hive;
    if (sl.isRegistered<HiveStorage>())
        hive = sl.get<HiveStorage>();
    facts.storedRole = [hive]() -> std::optional<QString> {
        // The role name is a fallback for when the first key yields nothing; with both stored, the
        // first wins.
        if (std::optional<QString> role = storedText(hive, "brakenvale_user_role"))
            return role;
        return storedText(hive, "brakenvale_role_name");
    };
    facts.profileId = [hive]() -> std::optional<qint64> {
        bool ok = false;
        // An absent value becomes an empty text, which fails to parse like any other non-number.
        // So "12" gives 12, while "abc", "0" and "-3" give no profile.
        const qint64 id = storedText(hive, "brakenvale_profile_id").value_or(QString()).toLongLong(&ok);
        return ok && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
    };
    return facts;
}

// The workspace over the registry's state holders, the trading chart and the stored session.
class RegistryWorkspaces final : public BinaryTradingWorkspaces {
public:
    RegistryWorkspaces(ServiceRegistry& sl, SessionHub* session) : m_sl(sl), m_session(session) {}
    QWidget* create(const QString& startSymbol, std::function<void(const QString&)> onTitle, QWidget* parent) override {
        BinaryTradingWorkspace::Context context;
        // The facts are copied into the closures below, which are called after this function has
        // returned.
        const BinarySessionFacts facts = sessionFacts(m_sl);
        // The buttons are offered to client sessions only: the engine's signed-in session says
        // (a window engine stores no role of its own), else the stored role. The holder's own
        // gate lets a session without a stored role through and the server decides.
        QPointer<SessionHub> session = m_session;
        // A living hub decides alone: with no current session the answer is no, and the stored
        // role is not consulted. The role counts only when there was no hub or it has since been
        // destroyed, and a missing role then means no.
        context.ticket.mayPlace = [facts, session] {
            if (session)
                return session->current() && session->current()->clientSession;
            const std::optional<QString> role = facts.storedRole();
            return role && UserRoles::allowsBinaryPlaceTradeSession(*role);
        };
        // Set only when there is a hub to watch. The hub is checked again inside because it may be
        // gone by the time the ticket subscribes.
        if (session)
            context.ticket.watchMayPlace = [session](QObject* owner, std::function<void()> changed) {
                if (session)
                    session->onChanged(owner, std::move(changed));
            };
        // Unlike mayPlace, this reads the stored role alone, hub or not; without a stored role the
        // session is not an administrator's.
        context.isAdminSession = [facts] {
            const std::optional<QString> role = facts.storedRole();
            return role && UserRoles::isAdminOrSuperAdminSessionRole(*role);
        };
        std::shared_ptr<TradingChartServices> charts =
            m_sl.isRegistered<TradingChartServices>() ? m_sl.get<TradingChartServices>() : nullptr;
        // The pane receives a plain pointer, null when no chart services are registered. The
        // shared pointer captured here keeps the services alive for as long as this closure
        // exists.
        context.chartPane = [charts](BinaryTradingBloc& bloc, QWidget* host) -> QWidget* {
            return new BinaryChartPane(bloc, charts.get(), true, host);
        };
        // Another plain pointer, with no owner on this side: the ticket relies on the registry to
        // keep the price source alive.
        context.ticket.prices = m_sl.isRegistered<BinaryLivePrices>() ? m_sl.get<BinaryLivePrices>().get() : nullptr;
        context.onTitle = std::move(onTitle);
        // The bloc is registered as a factory, so each workspace gets its own trading state, and
        // two open workspaces do not share one.
        return new BinaryTradingWorkspace(m_sl.get<BinaryTradingBloc>(), startSymbol, std::move(context), parent);
    }

private:
    ServiceRegistry& m_sl;
    QPointer<SessionHub> m_session;
};

class BinaryTradingModule final : public FeatureModule {
public:
    // Keeps the registry by reference and the hub by guarded pointer, not the mount itself, which
    // may end after construction.
    explicit BinaryTradingModule(const ModuleMount& mount) : m_sl(mount.services), m_session(&mount.session) {}

    // The symbol catalogue, the readers and the trading holders are one session's (the trade
    // sounds are the engine's).
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The repository serves as the mark for the whole set: when it is already there, nothing
        // below is registered a second time.
        if (sl.isRegistered<BinaryRepository>())
            return;
        sl.registerLazySingleton<BinarySymbolCatalogue>([&sl] {
            return makeOverLayer<BinarySymbolCatalogue>(sl.get<RequestLayer>(),
                                                        [] { return QDateTime::currentDateTimeUtc(); });
        });
        sl.registerLazySingleton<BinaryRemoteDataSourceImpl>([&sl] {
            // The source is given the catalogue by reference, so the catalogue must live as long
            // as the source; its shared pointer is handed to heldWith together with the source for
            // that reason.
            std::shared_ptr<BinarySymbolCatalogue> catalogue = sl.get<BinarySymbolCatalogue>();
            auto source = makeOverLayer<BinaryRemoteDataSourceImpl>(sl.get<RequestLayer>(), *catalogue);
            return heldWith<BinaryRemoteDataSourceImpl>(std::move(source), std::move(catalogue));
        });
        // The same object under its interface, not a second source, so users of either type share
        // one instance and one catalogue.
        sl.registerLazySingleton<BinaryRepository>(
            [&sl]() -> std::shared_ptr<BinaryRepository> { return sl.get<BinaryRemoteDataSourceImpl>(); });
        // The administrators' symbol pages, read by the binary administration of other features.
        sl.registerLazySingleton<AdminBinarySymbolPages>([&sl]() -> std::shared_ptr<AdminBinarySymbolPages> {
            return makeOverLayer<AdminBinarySymbolPages, AdminBinarySymbolPagesImpl>(sl.get<RequestLayer>());
        });
        sl.registerLazySingleton<GetBinarySymbols>(
            [&sl] { return std::make_shared<GetBinarySymbols>(sl.get<BinaryRepository>()); });
        sl.registerLazySingleton<GetBinaryTimeframes>(
            [&sl] { return std::make_shared<GetBinaryTimeframes>(sl.get<BinaryRepository>()); });
        sl.registerLazySingleton<GetBinaryTrades>(
            [&sl] { return std::make_shared<GetBinaryTrades>(sl.get<BinaryRepository>()); });
        sl.registerLazySingleton<PlaceBinaryTrade>(
            [&sl] { return std::make_shared<PlaceBinaryTrade>(sl.get<BinaryRepository>()); });
        sl.registerLazySingleton<BinaryTradesChannel>([&sl]() -> std::shared_ptr<BinaryTradesChannel> {
            return std::make_shared<OrdersStreamBinaryChannel>(sl.get<OrdersStreamService>());
        });
        // The player belongs to the application while this module is registered per session, so a
        // later session can find it already present and must leave it in place.
        if (!sl.isRegistered<TradeSoundPlayer>()) {
            sl.registerApplicationLazySingleton<TradeSoundPlayer>([&sl] {
                TradeSoundPlayerOptions options;
                // In process behind the host's channel; on Linux the sound module, loaded with the
                // first sound it plays, so that the program starts without the audio libraries.
                options.fallbackSink = [] { return makeInProcessSoundSink(); };
                // The host's sound channel of this engine first, as every window plays its sounds.
                std::shared_ptr<PlatformMessenger> messenger =
                    sl.isRegistered<PlatformMessenger>() ? sl.get<PlatformMessenger>() : nullptr;
                return std::make_shared<TradeSoundPlayer>(messenger.get(), std::move(options));
            });
        }
        sl.registerLazySingleton<BinaryTradeSounds>([&sl]() -> std::shared_ptr<BinaryTradeSounds> {
            return std::make_shared<PlayerSounds>(sl.get<TradeSoundPlayer>());
        });
        // Each request builds a new bloc, while the use cases, channel and sounds it receives are
        // shared singletons.
        sl.registerFactory<BinaryTradingBloc>([&sl] {
            std::shared_ptr<BinaryTradesChannel> channel = sl.get<BinaryTradesChannel>();
            std::shared_ptr<BinaryTradeSounds> sounds = sl.get<BinaryTradeSounds>();
            BinaryTradingBloc::Dependencies deps;
            deps.getSymbols = sl.get<GetBinarySymbols>();
            deps.getTimeframes = sl.get<GetBinaryTimeframes>();
            deps.getTrades = sl.get<GetBinaryTrades>();
            deps.placeTrade = sl.get<PlaceBinaryTrade>();
            // Chosen once, when the bloc is built: a wallet repository registered later does not
            // reach a bloc that already exists.
            if (sl.isRegistered<TradeWalletRepository>()) {
                std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
                deps.readWallet = [wallet] { return readWallet(wallet); };
            } else {
                deps.readWallet = [] { return walletNotAvailable(); };
            }
            // The bloc gets the channel and the sounds as plain pointers. The shared pointers are
            // moved into heldWith below, after these addresses are taken, so that both outlast the
            // bloc.
            deps.channel = channel.get();
            deps.sounds = sounds.get();
            deps.scheduler = makeQtBinaryScheduler();
            deps.session = sessionFacts(sl);
            auto bloc = std::make_shared<BinaryTradingBloc>(std::move(deps));
            return heldWith<BinaryTradingBloc>(std::move(bloc), std::move(channel), std::move(sounds));
        });
        // The price card follows the engine's market watch.
        sl.registerLazySingleton<BinaryLivePrices>([&sl]() -> std::shared_ptr<BinaryLivePrices> {
            return std::make_shared<MarketFeedBinaryPrices>(
                sl.isRegistered<OrderMarketFeed>() ? sl.get<OrderMarketFeed>() : nullptr);
        });
        sl.registerLazySingleton<AdminBinaryTradesRepository>([&sl]() -> std::shared_ptr<AdminBinaryTradesRepository> {
            return makeOverLayer<AdminBinaryTradesRepository, AdminBinaryTradesRemoteDataSourceImpl>(
                sl.get<RequestLayer>());
        });
        registerAdminBinaryTradeServices(sl);
        // The guarded pointer is copied into the closure and read at the first request. If the hub
        // is gone by then, the workspaces start without one and placing is decided by the stored
        // role.
        sl.registerLazySingleton<BinaryTradingWorkspaces>(
            [&sl, session = m_session]() -> std::shared_ptr<BinaryTradingWorkspaces> {
                return std::make_shared<RegistryWorkspaces>(sl, session.data());
            });
        // "Binary Trade" of the market watch opens the binary-trading window, where the engine
        // opens windows (the main engine; the chart windows' module registers the launcher first).
        if (sl.isRegistered<BinaryTradeWindowOpener>())
            sl.registerLazySingleton<MarketWatchBinaryTradeOpener>(
                [&sl] { return std::make_shared<BinaryTradeOpener>(sl.get<BinaryTradeWindowOpener>()); });
    }

private:
    ServiceRegistry& m_sl;
    QPointer<SessionHub> m_session;
};

} // namespace

std::unique_ptr<FeatureModule> makeBinaryTradingModule(const ModuleMount& mount) {
    return std::make_unique<BinaryTradingModule>(mount);
}

} // namespace brakenvale
