/*
 * Puts the order ticket's services into the session's registry, builds the launcher that shows buy
 * and sell tickets, and closes an open ticket at sign-out. The services are made when first asked
 * for, each pulling in the ones it needs. The launcher gathers them in one OrderEntryServices of
 * plain pointers and callbacks, while the shared owners are stored beside it so that the pointers
 * stay valid. Features the engine may lack are looked up at that moment and otherwise left unset.
 * The launcher, the activity feed and the sign-out handler all work on the same OrderDialogBloc.
 */
#include "features/order_entry/order_entry_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_storage.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/order_entry/domain/order_ticket_activity.h"
#include "features/order_entry/domain/order_ticket_chart.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/order_entry/order_entry_clients.h"
#include "features/order_entry/presentation/desktop/common_order_dialog.h"
#include "features/order_entry/presentation/order_dialog_bloc.h"
#include "features/order_entry/presentation/order_ticket_activity_feed.h"
#include "features/order_entry/presentation/place_order_bloc.h"
#include "features/positions/domain/net_position_source.h"
#include "features/positions/domain/position_reads.h"
#include "features/trade_settings/domain/group_repository.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/users/domain/user_details_read_cache.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brakenvale {

namespace {

// Reads the signed-in user's stored JSON. Storage that is gone, a missing entry and text that is
// not a JSON object all give an empty object, so callers can chain lookups without a check.
QJsonObject orderEntryStoredUser(const std::weak_ptr<HiveStorage>& weak) {
    std::shared_ptr<HiveStorage> hive = weak.lock();
    if (!hive)
        return {};
    const QString data = hive->read<QString>(QStringLiteral("brakenvale_user_data")).value_or(QString());
    return QJsonDocument::fromJson(data.toUtf8()).object();
}

bool orderEntryClientSession(const std::weak_ptr<HiveStorage>& weak) {
    std::shared_ptr<HiveStorage> hive = weak.lock();
    // The login flag comes first: a role still in storage does not count when nobody is logged in.
    if (!hive || !hive->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false))
        return false;
    const QString role = hive->read<QString>(QStringLiteral("brakenvale_user_role")).value_or(QString());
    // Only a real JSON true equals QJsonValue(true). A missing field, the text "true" or the
    // number 1 leaves the flag false, and the role text is then passed on with that.
    const bool isClient = orderEntryStoredUser(weak)
                              .value(QLatin1String("userRoleResponse"))
                              .toObject()
                              .value(QLatin1String("isClient")) == QJsonValue(true);
    return UserRoles::isClientSessionRole(role, isClient);
}

QString orderEntrySessionUserName(const std::weak_ptr<HiveStorage>& weak) {
    const QJsonObject user = orderEntryStoredUser(weak);
    // The spellings are tried in this order and the first that is not blank wins; a value that is
    // not a string reads as empty and is passed over.
    for (const char* key : {"userName", "username", "user_name"}) {
        const QString name = user.value(QLatin1String(key)).toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

// The engine's launcher: the ticket's services, made once, over the registry's singletons.
class OrderEntryLauncher final : public OrderTicketLauncher {
public:
    // The services are mostly plain pointers, so a launcher must not outlive their owners. The
    // registration below stores those owners together with it.
    explicit OrderEntryLauncher(OrderEntryServices services) : m_services(std::move(services)) {}
    void showBuyOrder(QWidget* context, const OrderTicketTarget& t) override {
        CommonOrderDialog::showBuyOrder(context, m_services, t.exchange, t.price, t.symbol, options(t));
    }
    void showSellOrder(QWidget* context, const OrderTicketTarget& t) override {
        CommonOrderDialog::showSellOrder(context, m_services, t.exchange, t.price, t.symbol, options(t));
    }
    std::optional<OpenOrderTicket> openTicket() const override {
        // The bloc may be absent, already closed, or alive with no ticket showing; each of these
        // means there is no open ticket. The order matters, since the state is read only from a
        // bloc that exists and is not closed.
        if (!m_services.dialog || m_services.dialog->isClosed() || !m_services.dialog->state().isOpen())
            return std::nullopt;
        const OrderDialogState& s = m_services.dialog->state();
        // The values are copied out, so the result does not follow later changes to the ticket.
        return OpenOrderTicket{s.exchange, s.symbol, s.lotSize, s.price, s.isSell()};
    }
    void retargetOpenTicket(const std::optional<QString>& exchange, const std::optional<QString>& symbol,
                            std::optional<qint64> lotSize, std::optional<double> price) override {
        // This also guards the pointer below: when openTicket has a value, the dialog exists and
        // still takes events.
        if (!openTicket())
            return;
        OrderDialogBloc* dialog = m_services.dialog;
        // Each value given becomes an event of its own, and one that is not set leaves that part
        // of the ticket alone. The lot size and price are added last, after the symbol they belong
        // to.
        if (exchange)
            dialog->add(OrderUpdateExchangeEvent{*exchange});
        if (symbol)
            dialog->add(OrderUpdateSymbolEvent{*symbol});
        if (lotSize)
            dialog->add(SetLotSizeEvent{*lotSize});
        if (price)
            dialog->add(UpdatePriceEvent{*price});
    }

private:
    static ShowOrderOptions options(const OrderTicketTarget& t) {
        // The fields are filled by position, so this list must follow the order of the members in
        // ShowOrderOptions.
        return ShowOrderOptions{t.lotSize, t.quantity, t.symbolId, t.symbolTitle, t.preferMarketDepthTarget};
    }
    OrderEntryServices m_services;
};

class OrderEntryModule final : public FeatureModule {
public:
    explicit OrderEntryModule(const ModuleMount& mount) : m_sl(mount.services), m_root(mount.root) {}

    // The ticket, its placement and the wallet readers are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The dialog bloc stands for the whole set: when it is registered already, none of the
        // services below is registered again.
        if (sl.isRegistered<OrderDialogBloc>())
            return;
        sl.registerLazySingleton<TradeOrderRemoteDataSourceImpl>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            // The plain pointer is taken before the layer is moved away, since the shared pointer
            // is empty afterwards. The callback uses it to resolve the device details when called,
            // not at registration.
            RequestLayer* raw = layer.get();
            return makeOverLayer<TradeOrderRemoteDataSourceImpl>(
                std::move(layer), [raw] { return raw->deviceIdentity().resolveLoginDeviceInfo(); });
        });
        sl.registerLazySingleton<TradeOrderRepository>([&sl] {
            std::shared_ptr<TradeOrderRemoteDataSourceImpl> source = sl.get<TradeOrderRemoteDataSourceImpl>();
            // The repository is built from the source object and not from its shared pointer, so
            // heldWith stores that pointer alongside to keep the source alive as long as the
            // repository.
            auto repository = std::make_shared<TradeOrderRepositoryImpl>(*source);
            return heldWith<TradeOrderRepository>(std::move(repository), std::move(source));
        });
        sl.registerLazySingleton<TradeWalletRepository>(
            [&sl] { return makeOverLayer<TradeWalletRepository, TradeWalletRepositoryImpl>(sl.get<RequestLayer>()); });
        sl.registerLazySingleton<OrderDialogBloc>([] { return std::make_shared<OrderDialogBloc>(); });
        sl.registerLazySingleton<PlaceOrderBloc>([&sl] {
            std::shared_ptr<TradeOrderRepository> orders = sl.get<TradeOrderRepository>();
            // The same arrangement as for the repository: PlaceOrder receives only the object, and
            // heldWith keeps its owner.
            auto bloc = std::make_shared<PlaceOrderBloc>(PlaceOrder(*orders));
            return heldWith<PlaceOrderBloc>(std::move(bloc), std::move(orders));
        });
        // Screens beside the ticket follow what it does.
        sl.registerLazySingleton<OrderTicketActivity>([&sl] {
            // The feed receives the same two singletons that the launcher uses, so what it reports
            // is what the ticket on screen does.
            return std::make_shared<OrderTicketActivityFeed>(sl.get<OrderDialogBloc>(), sl.get<PlaceOrderBloc>());
        });
        // A factory, unlike its neighbours: each request makes a new bloc with its own state,
        // while the wallet repository behind them is shared.
        sl.registerFactory<WalletMarginBloc>([&sl] {
            std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
            auto bloc = std::make_shared<WalletMarginBloc>(GetMarginSummary(*wallet));
            return heldWith<WalletMarginBloc>(std::move(bloc), std::move(wallet));
        });
        // The optional services below are looked up once, when the launcher is first requested. A
        // feature registered after that stays unknown to this launcher.
        sl.registerLazySingleton<OrderTicketLauncher>([&sl] {
            std::shared_ptr<OrderDialogBloc> dialog = sl.get<OrderDialogBloc>();
            std::shared_ptr<PlaceOrderBloc> placement = sl.get<PlaceOrderBloc>();
            std::shared_ptr<TradeOrderRepository> orders = sl.get<TradeOrderRepository>();
            std::shared_ptr<TradeWalletRepository> wallet = sl.get<TradeWalletRepository>();
            // Stays empty when there is no storage. The two session callbacks then answer "not a
            // client" and an empty name.
            std::weak_ptr<HiveStorage> hive;
            if (sl.isRegistered<HiveStorage>())
                hive = sl.get<HiveStorage>();
            OrderEntryServices services;
            // These plain pointers own nothing. The shared pointers they come from are moved into
            // heldWith at the end of this function.
            services.dialog = dialog.get();
            services.placement = placement.get();
            services.orders = orders.get();
            services.wallet = wallet.get();
            // Storage is read on each call and nothing is remembered here, so the answers follow
            // what is stored at that time.
            services.isClientSession = [hive] { return orderEntryClientSession(hive); };
            services.sessionUserName = [hive] { return orderEntrySessionUserName(hive); };
            // The market watch's quotes and rows, when the engine has a market watch.
            std::shared_ptr<OrderMarketFeed> market;
            if (sl.isRegistered<OrderMarketFeed>())
                market = sl.get<OrderMarketFeed>();
            // When the engine has no market feed this is a null pointer; depth, chart and net
            // positions follow the same pattern.
            services.market = market.get();
            // The engine's one depth session, when the market watch panels provide it.
            std::shared_ptr<OrderDepthSession> depth;
            if (sl.isRegistered<OrderDepthSession>())
                depth = sl.get<OrderDepthSession>();
            services.depth = depth.get();
            // The chart beside the ticket, when the engine has one.
            std::shared_ptr<OrderTicketChart> chart;
            if (sl.isRegistered<OrderTicketChart>())
                chart = sl.get<OrderTicketChart>();
            services.chart = chart.get();
            // The session's net positions for the ticket's summary, when the engine has them.
            std::shared_ptr<NetPositionSource> netPositions;
            if (sl.isRegistered<NetPositionSource>())
                netPositions = sl.get<NetPositionSource>();
            services.netPositions = netPositions.get();
            if (sl.isRegistered<PositionReads>()) {
                // Held weakly, so that the ticket does not keep the reader alive. The pointer is
                // locked on each call and is null once the reader is gone.
                std::weak_ptr<PositionReads> reads = sl.get<PositionReads>();
                services.clientPositions = [reads](qint64 profileId) {
                    return readOpenPositionsOf(reads.lock(), profileId);
                };
            }
            // The client picker reads the user hierarchy; without it the picker stays empty.
            if (sl.isRegistered<GetUserHierarchy>()) {
                std::weak_ptr<GetUserHierarchy> hierarchy = sl.get<GetUserHierarchy>();
                // A reader that has gone locks to null, which loadTradeClients answers with a
                // failure instead of a tree.
                services.clients = [hierarchy] { return loadTradeClients(hierarchy.lock()); };
            }
            if (sl.isRegistered<SessionUserScope>()) {
                std::weak_ptr<SessionUserScope> scope = sl.get<SessionUserScope>();
                services.isSignedInUser = [scope](const TradeClientNode& node) {
                    std::shared_ptr<SessionUserScope> held = scope.lock();
                    // Without a session scope no node counts as the signed-in user.
                    return held && tradeClientIsSessionUser(*held, node);
                };
                services.isSignedInProfile = [scope](qint64 profileId) {
                    std::shared_ptr<SessionUserScope> held = scope.lock();
                    // The opposite default to the node test above: without a scope every profile
                    // counts as the signed-in one. The identifiers are text, so profile 42 is
                    // looked up as "42".
                    return !held || held->sessionIdentifierSet().contains(QString::number(profileId));
                };
                // The session read once, as a plain value a worker may match a whole tree against.
                services.signedInUserSnapshot = [scope]() -> std::function<bool(const TradeClientNode&)> {
                    std::shared_ptr<SessionUserScope> held = scope.lock();
                    if (!held)
                        return {};
                    // The match data is copied into the function, which then no longer touches the
                    // scope and does not depend on its lifetime.
                    return [match = held->sessionMatch()](const TradeClientNode& node) {
                        return tradeClientMatchesSession(match, node);
                    };
                };
            }
            // The administrator's trade settings, groups and symbols, when the engine has them: the
            // ticket's margins, limits and lot size follow a save of them.
            std::shared_ptr<trade_settings::TradeSettingsRepository> tradeSettings;
            // Held by a shared pointer that goes into heldWith below, which is why the callback
            // can use a plain pointer to it. Groups and symbols are held weakly and locked when
            // the callback runs.
            if (sl.isRegistered<trade_settings::TradeSettingsRepository>())
                tradeSettings = sl.get<trade_settings::TradeSettingsRepository>();
            std::weak_ptr<trade_settings::GroupRepository> groups;
            if (sl.isRegistered<trade_settings::GroupRepository>())
                groups = sl.get<trade_settings::GroupRepository>();
            std::weak_ptr<SymbolSettingsDatasource> symbols;
            if (sl.isRegistered<SymbolSettingsDatasource>())
                symbols = sl.get<SymbolSettingsDatasource>();
            // With none of the three sources the callback stays unset, so its user must check for
            // it before calling.
            if (tradeSettings || !groups.expired() || !symbols.expired())
                services.watchTradeSettings = [settings = tradeSettings.get(), groups,
                                               symbols](QObject* receiver, std::function<void()> written) {
                    if (settings)
                        settings->watchWrites(receiver, written);
                    if (std::shared_ptr<SymbolSettingsDatasource> held = symbols.lock())
                        held->watchWrites(receiver, written);
                    if (std::shared_ptr<trade_settings::GroupRepository> held = groups.lock())
                        held->watchWrites(receiver, std::move(written));
                };
            // The details reader of the users, when the engine has it: the ticket's margins
            // follow a save of a user's sections.
            if (sl.isRegistered<UserDetailsReadCache>()) {
                std::weak_ptr<UserDetailsReadCache> details = sl.get<UserDetailsReadCache>();
                services.watchUserSaves = [details](QObject* receiver, std::function<void()> saved) {
                    if (std::shared_ptr<UserDetailsReadCache> held = details.lock())
                        held->watchSaves(receiver, [saved = std::move(saved)](const QString&) { saved(); });
                };
            }
            // The account stream, when the engine has it: the ticket's limits and free margin follow
            // the server's announcements of a change of them, whichever session made it.
            if (sl.isRegistered<AccountStreamBroadcasts>()) {
                std::weak_ptr<AccountStreamBroadcasts> stream = sl.get<AccountStreamBroadcasts>();
                services.watchAnnouncements = [stream](QObject* receiver,
                                                       std::function<void(qint64 profileId)> changed) {
                    const std::shared_ptr<AccountStreamBroadcasts> broadcasts = stream.lock();
                    // Checked when the ticket subscribes: without a stream or a receiver no
                    // connection is made. Those made below end by themselves when either object is
                    // destroyed.
                    if (!broadcasts || !receiver)
                        return;
                    // Only the profile id is handed on, not the new quantities, so the listener
                    // has to obtain the current values itself.
                    QObject::connect(
                        broadcasts.get(), &AccountStreamBroadcasts::scriptQuantityMessages, receiver,
                        [changed](const ScriptQuantityStreamMessage& message) { changed(message.profileId); });
                    QObject::connect(broadcasts.get(), &AccountStreamBroadcasts::walletCreditMessages, receiver,
                                     [changed](const WalletCreditStreamMessage& message) {
                                         // A credit touches two wallets, so both profiles are
                                         // reported, the receiving one first. A credit from 7 to 9
                                         // reports 9 and then 7; one from 7 to 7 reports 7 once.
                                         changed(message.toProfileId);
                                         if (message.fromProfileId != message.toProfileId)
                                             changed(message.fromProfileId);
                                     });
                    QObject::connect(
                        broadcasts.get(), &AccountStreamBroadcasts::walletUpdatedMessages, receiver,
                        [changed](const WalletUpdatedStreamMessage& message) { changed(message.profileId); });
                };
            }
            auto launcher = std::make_shared<OrderEntryLauncher>(services);
            // Every plain pointer placed in the services or captured by their callbacks has its
            // owner in this list. A new one must be added here too, or it may dangle while the
            // launcher is still in use. Whatever is held weakly is left out on purpose, as it is
            // locked on each use.
            return heldWith<OrderTicketLauncher>(std::move(launcher), std::move(dialog), std::move(placement),
                                                 std::move(orders), std::move(wallet), std::move(market),
                                                 std::move(depth), std::move(chart), std::move(netPositions),
                                                 std::move(tradeSettings));
        });
    }

    // The ticket open at sign-out closes with the session's dialogs.
    void subscribeSession(SessionHub& hub) override {
        // The handler captures the registry's address and not this module, so it depends only on
        // the registry still being there when sign-out runs.
        ServiceRegistry* sl = &m_sl;
        hub.onSigningOut(m_root, SignOutStep::notices, [sl] {
            if (sl->isRegistered<OrderDialogBloc>()) {
                // The request can create the bloc if no one has used it yet. The test below then
                // limits the close event to a ticket that is open.
                std::shared_ptr<OrderDialogBloc> dialog = sl->get<OrderDialogBloc>();
                if (dialog->state().isOpen())
                    dialog->add(CloseOrderDialogEvent{});
            }
        });
    }

private:
    // A reference that is not owned: the registry has to outlive the module. The root widget is
    // likewise only borrowed and serves as the context of the sign-out handler.
    ServiceRegistry& m_sl;
    QWidget* m_root;
};

} // namespace

// The module class is local to this source, so the engine receives it only as a FeatureModule and
// owns the result.
std::unique_ptr<FeatureModule> makeOrderEntryModule(const ModuleMount& mount) {
    return std::make_unique<OrderEntryModule>(mount);
}

} // namespace brakenvale
