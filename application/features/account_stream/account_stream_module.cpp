/*
 * Registers the services behind the signed-in user's account stream and shared filters, and ties
 * them to the session. Registration stores lazy factories, so a service is built when something
 * first asks for it, and one factory may use another registered further down. At sign-in the
 * module sets the filter scope, starts loading the users and connects the stream; the coordinator
 * starts once that connection attempt has returned with the stream still active. At sign-out the
 * coordinator stops before the stream disconnects. Session facts such as role and profile are read
 * from the local storage at each call, not cached here.
 */
#include "features/account_stream/account_stream_module.h"

#include "core/platform/trading_alert_sound.h"
#include "core/session/session_hub.h"

#include "core/di/service_registry.h"
#include "core/network/api_environment_state.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/observers/view_user_filter_reset.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_storage.h"
#include "core/storage/notification_settings_store.h"
#include "core/utils/user_roles.h"
#include "core/ws_service/ws_service.h"
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"
#include "features/account_stream/data/orders_stream_event_reader.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/account_stream_logging.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/account_stream/domain/live_profile_scope.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/account_stream/domain/session_exchange_scope.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"
#include "features/account_stream/filter_users_hierarchy_source.h"
#include "features/account_stream/own_user_filter.h"
#include "features/account_stream/presentation/account_stream_coordinator.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/orders_stream_service.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/settings_views/domain/script_quantity_repository.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/user_details/domain/user_brokerage_setting.h"
#include "features/user_details/domain/user_quantity_settings.h"
#include "features/users/domain/user_create_draft_repository.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace brakenvale {
namespace {

// Storage that is gone and a key that was never written both count as signed out. The weak pointer
// lets the callbacks that ask this outlive the storage without keeping it alive.
bool storedLoggedIn(const std::weak_ptr<HiveStorage>& weak) {
    std::shared_ptr<HiveStorage> hive = weak.lock();
    return hive && hive->read<bool>(QStringLiteral("brakenvale_is_logged_in")).value_or(false);
}

// The stored session's role and the role flags of its user record.
struct StoredSessionRole {
    // Empty when neither role key is stored; the flags may still tell the role then.
    QString role;
    QJsonObject flags;
};

// Collects both sources the role checks below look at. Without storage it returns an empty role
// and no flags, which is also what a session with nothing stored gives.
StoredSessionRole storedSessionRole(const std::weak_ptr<HiveStorage>& weak) {
    StoredSessionRole out;
    std::shared_ptr<HiveStorage> hive = weak.lock();
    if (!hive)
        return out;
    out.role = hive->read<QString>(QStringLiteral("brakenvale_user_role")).value_or(QString());
    // The second key is a fallback for an absent or empty first one; when both are filled the
    // first wins.
    if (out.role.isEmpty())
        out.role = hive->read<QString>(QStringLiteral("brakenvale_role_name")).value_or(QString());
    const QString userData = hive->read<QString>(QStringLiteral("brakenvale_user_data")).value_or(QString());
    // Text that is not a JSON object, or a record without the nested role object, ends as an empty
    // object here rather than as an error, so every flag then reads as false.
    if (!userData.trimmed().isEmpty())
        out.flags =
            QJsonDocument::fromJson(userData.toUtf8()).object().value(QLatin1String("userRoleResponse")).toObject();
    return out;
}

// Strict comparison with JSON true: a missing flag, the number 1 and the string "true" all give
// false.
bool storedRoleFlag(const StoredSessionRole& stored, const char* flag) {
    return stored.flags.value(QLatin1String(flag)) == QJsonValue(true);
}

// Role text and flag go in together, so the decision on how they combine stays with UserRoles.
bool isStoredClientRole(const StoredSessionRole& stored) {
    return UserRoles::isClientSessionRole(stored.role, storedRoleFlag(stored, "isClient"));
}

bool isStoredAdministratorRole(const StoredSessionRole& stored) {
    return UserRoles::isAdminOrSuperAdminSessionRole(stored.role, storedRoleFlag(stored, "isAdmin"),
                                                     storedRoleFlag(stored, "isSuperadmin"));
}

// Reads the storage anew at each call, so a holder of this check follows a change of session
// without being told of it.
bool storedClientSession(const std::weak_ptr<HiveStorage>& weak) {
    return isStoredClientRole(storedSessionRole(weak));
}

// Returns 0 for no usable profile: storage gone, key absent or text that is not a whole number.
// For example " 42 " is trimmed and gives 42, while "42a" fails the conversion and gives 0.
// Callers have to treat 0 as unknown, not as an id.
qint64 storedProfileId(const std::weak_ptr<HiveStorage>& weak) {
    std::shared_ptr<HiveStorage> hive = weak.lock();
    if (!hive)
        return 0;
    bool ok = false;
    const qint64 id =
        hive->read<QString>(QStringLiteral("brakenvale_profile_id")).value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// For services that another feature may or may not provide: the check comes before get, and the
// caller handles the null. Asking for a lazy service this way also builds it if this is its first
// use.
template <class T>
std::shared_ptr<T> registeredOrNull(ServiceRegistry& registry) {
    return registry.isRegistered<T>() ? registry.get<T>() : nullptr;
}

// The exchanges a master or a client may pick in a filter bar: a client's own, as its script
// quantity settings list them, a master's what the trade settings allow under it. A registry
// without the feature that knows them gives none.
QCoro::Task<Result<QStringList>> allowedFilterExchanges(ServiceRegistry* sl, QString profileId, bool clientFlow) {
    // The two flows ask different features, and the profile id is moved into whichever request is
    // made, so it must not be used after that. The parameters are taken by value because the
    // coroutine may still need them after its caller has returned.
    if (clientFlow) {
        std::shared_ptr<settings_views::ScriptQuantityRepository> quantities =
            registeredOrNull<settings_views::ScriptQuantityRepository>(*sl);
        if (!quantities)
            co_return QStringList();
        auto reading = quantities->getClientFilterData(std::move(profileId));
        const Result<settings_views::ScriptQuantityClientFilterData> data = co_await reading;
        // A failed read is passed on as a failure, so the caller can tell it from the empty list
        // that a missing feature gives.
        if (data.isFailure())
            co_return data.failure();
        co_return data.value().exchanges;
    }
    std::shared_ptr<GetExchangeAllowOptions> allow = registeredOrNull<GetExchangeAllowOptions>(*sl);
    if (!allow)
        co_return QStringList();
    auto reading = (*allow)(GetExchangeAllowOptionsParams{std::move(profileId)});
    const Result<QList<ExchangeAllowItem>> items = co_await reading;
    if (items.isFailure())
        co_return items.failure();
    // Names keep the order of the reply, trimmed, without blanks and repeats. The items " A", "A"
    // and "" give the one name "A"; the comparison is case-sensitive, so "a" would be kept beside
    // it.
    QStringList names;
    for (const ExchangeAllowItem& item : items.value())
        if (const QString name = item.exchangeName.trimmed(); !name.isEmpty() && !names.contains(name))
            names.append(name);
    co_return names;
}

// Opens the stream and then starts the coordinator over it. Both are shared pointers taken by
// value, so the coroutine keeps them alive while it is suspended, even if the session lets go of
// them meanwhile.
QCoro::Task<> connectAccountStream(std::shared_ptr<OrdersStreamService> service,
                                   std::shared_ptr<AccountStreamCoordinator> coordinator) {
    auto connecting = service->connect();
    co_await connecting;
    // A sign-out while the connection opened has stopped the stream: nothing starts then.
    if (service->isActive())
        coordinator->start();
}

// What the module hands the services besides the registry.
struct AccountStreamOptions {
    // The audible order alert; none plays nothing.
    std::function<void()> playOrderAlert{};
    // The engine's account ("stream") connection, kept alive by what it returns.
    std::function<std::shared_ptr<WSService>()> streamConnection{};
};

// The sign-out counterpart of connectAccountStream. It takes weak pointers so that a sign-out with
// no stream made, or one already gone, finishes without doing anything and builds no service just
// to close it.
QCoro::Task<> stopAccountStream(std::weak_ptr<AccountStreamCoordinator> weakCoordinator,
                                std::weak_ptr<OrdersStreamService> weakService) {
    // The coordinator stops first, so it is no longer running over the stream while that closes.
    if (std::shared_ptr<AccountStreamCoordinator> coordinator = weakCoordinator.lock())
        coordinator->stop();
    // The locked pointer is held across the await below, which keeps the service alive until its
    // disconnect has finished.
    std::shared_ptr<OrdersStreamService> service = weakService.lock();
    if (!service)
        co_return;
    auto closing = service->disconnect();
    co_await closing;
}

// Whose live rows the session's books take now: the session's role and profile, the user chosen
// in the shared filter and the tree of the last hierarchy read.
LiveProfileScope sessionLiveProfileScope(const std::weak_ptr<HiveStorage>& hive,
                                         const std::weak_ptr<ViewUserFilterCubit>& weakUsers) {
    // Filled in steps from what is known. A signed-out session returns at once with known false
    // and the other fields at their defaults, so a reader has to look at known first.
    LiveProfileScope scope;
    scope.known = storedLoggedIn(hive);
    if (!scope.known)
        return scope;
    const StoredSessionRole role = storedSessionRole(hive);
    scope.client = isStoredClientRole(role);
    // Client wins over administrator: a stored record that matches both checks yields client true
    // and administrator false, so the two are not set together.
    scope.administrator = !scope.client && isStoredAdministratorRole(role);
    const qint64 own = storedProfileId(hive);
    // The 0 that stands for no stored profile is not copied into the scope; the field keeps its
    // default then.
    if (own > 0)
        scope.ownProfileId = own;
    // A client's scope leaves out the chosen user, since a client sees its own rows whatever the
    // shared filter holds. The tree's parents are given for either kind of session. If the filter
    // is already gone, both fields stay at their defaults.
    if (std::shared_ptr<ViewUserFilterCubit> users = weakUsers.lock()) {
        if (!scope.client)
            scope.chosenProfileId = users->session().profileId();
        scope.parents = users->treeParents();
    }
    return scope;
}

// A new screen's start over the session's shared user filter: no user chosen, the lists kept.
class SharedUserFilterReset final : public ViewUserFilterReset {
public:
    // Shares ownership of the filter, so the reset can be called for as long as this object is
    // held.
    explicit SharedUserFilterReset(std::shared_ptr<ViewUserFilterCubit> users) : m_users(std::move(users)) {}
    // The namespace qualifier is needed: inside the class the bare name finds this member, which
    // takes no argument and hides the free function.
    void resetViewUserFilterForNewScreen() override { brakenvale::resetViewUserFilterForNewScreen(m_users.get()); }

private:
    std::shared_ptr<ViewUserFilterCubit> m_users;
};

// Stores the factories without building any of the services. The factories keep a reference to the
// registry, so it has to outlive them, and they take one another's services from it by type. Where
// an object is built with plain references or pointers to others, the shared pointer handed out
// also holds those others, so that they are released after it.
void registerAccountStreamServices(ServiceRegistry& sl, AccountStreamOptions options) {
    sl.registerLazySingleton<OrdersStreamPageRegistry>([&sl] {
        auto registry = std::make_shared<OrdersStreamPageRegistry>();
        if (sl.isRegistered<HiveStorage>()) {
            // Storage and user filter are held weakly, and the scope is worked out at each call of
            // liveScope. The books therefore follow a change of the chosen user without the
            // registry being made again. Without storage liveScope is left unset.
            std::weak_ptr<HiveStorage> hive = sl.get<HiveStorage>();
            std::weak_ptr<ViewUserFilterCubit> users = sl.get<ViewUserFilterCubit>();
            registry->liveScope = [hive, users] { return sessionLiveProfileScope(hive, users); };
        }
        return registry;
    });
    sl.registerLazySingleton<AccountStreamRegistry>([] { return std::make_shared<AccountStreamRegistry>(); });
    sl.registerLazySingleton<SupportChatRealtimeBus>([] { return std::make_shared<SupportChatRealtimeBus>(); });
    sl.registerLazySingleton<OrdersStreamService>([&sl, options] {
        // Dereferenced below without a check, so streamConnection must be set and must return a
        // connection.
        std::shared_ptr<WSService> live = options.streamConnection();
        std::shared_ptr<OrdersStreamPageRegistry> pages = sl.get<OrdersStreamPageRegistry>();
        std::shared_ptr<SupportChatRealtimeBus> chat = sl.get<SupportChatRealtimeBus>();
        // Both session callbacks read through this weak pointer when they are called, so they
        // answer for the session stored at that moment, not for the one stored when the service
        // was made.
        std::weak_ptr<HiveStorage> hive = sl.get<HiveStorage>();
        auto service = std::make_shared<OrdersStreamService>(OrdersStreamService::Dependencies{
            .connection = *live,
            .pages = *pages,
            .supportChat = chat.get(),
            .isSignedIn = [hive] { return storedLoggedIn(hive); },
            .ownProfileId = [hive] { return storedProfileId(hive); },
            .readEvent = ordersStreamEventReader(),
        });
        // The service goes before the connection and the registries it refers to.
        return heldWith<OrdersStreamService>(std::move(service), std::move(live), std::move(pages), std::move(chat));
    });
    // The users' quantity settings tabs follow the script quantity messages through this feed.
    sl.registerLazySingleton<ScriptQuantityFeedSource>([&sl] {
        // Getting the feed source builds the stream service if nothing has yet, but the feed does
        // not keep it alive.
        std::weak_ptr<OrdersStreamService> weak = sl.get<OrdersStreamService>();
        return std::make_shared<ScriptQuantityFeedSource>(ScriptQuantityFeedSource{
            [weak](QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive) {
                // When the service is gone the subscriber gets an empty connection, on which a
                // disconnect does nothing. Otherwise the connection is bound to the subscriber's
                // context object and ends when either that object or the service is destroyed.
                const std::shared_ptr<OrdersStreamService> service = weak.lock();
                if (!service)
                    return QMetaObject::Connection();
                return QObject::connect(service.get(), &OrdersStreamService::scriptQuantityMessages, context,
                                        std::move(receive));
            }});
    });
    // The users' brokerage tabs follow the brokerage messages through this feed.
    sl.registerLazySingleton<BrokerageFeedSource>([&sl] {
        std::weak_ptr<OrdersStreamService> weak = sl.get<OrdersStreamService>();
        return std::make_shared<BrokerageFeedSource>(
            BrokerageFeedSource{[weak](QObject* context, std::function<void(const BrokerageStreamMessage&)> receive) {
                // Same contract as the script quantity feed: an empty connection once the service
                // is gone, and a subscription that ends with its context object.
                const std::shared_ptr<OrdersStreamService> service = weak.lock();
                if (!service)
                    return QMetaObject::Connection();
                return QObject::connect(service.get(), &OrdersStreamService::brokerageMessages, context,
                                        std::move(receive));
            }});
    });
    // Reacts to what the stream service reports, using the feeds, the notification settings and
    // the alert sound. Building it does not start it; connectAccountStream does that once the
    // stream is up.
    sl.registerLazySingleton<AccountStreamCoordinator>([&sl, options] {
        std::shared_ptr<OrdersStreamService> service = sl.get<OrdersStreamService>();
        std::shared_ptr<AccountStreamRegistry> feeds = sl.get<AccountStreamRegistry>();
        // May be null, in which case the settings callback below hands the coordinator a null
        // pointer. That callback holds the shared pointer, so settings that do exist live as long
        // as it does.
        std::shared_ptr<NotificationSettingsStore> settings = registeredOrNull<NotificationSettingsStore>(sl);
        std::weak_ptr<HiveStorage> hive = sl.get<HiveStorage>();
        // An empty std::function throws when called, so a missing alert is replaced by a function
        // that does nothing.
        std::function<void()> play = options.playOrderAlert ? options.playOrderAlert : [] {};
        auto coordinator = std::make_shared<AccountStreamCoordinator>(AccountStreamCoordinator::Dependencies{
            .service = *service,
            .feeds = *feeds,
            .settings = [settings] { return static_cast<const NotificationSettingsStore*>(settings.get()); },
            .isClientSession = [hive] { return storedClientSession(hive); },
            .playAlert = play,
        });
        return heldWith<AccountStreamCoordinator>(std::move(coordinator), std::move(service), std::move(feeds));
    });
    sl.registerLazySingleton<ExchangeSymbolFilterRemoteDataSource>(
        [&sl]() -> std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> {
            // Made over the registry's request layer. The same instance serves the filter service,
            // the filter reads and the exchange scope below, so clearing its cache takes effect
            // for all of them.
            std::shared_ptr<ExchangeSymbolFilterRemoteDataSourceImpl> source =
                makeOverLayer<ExchangeSymbolFilterRemoteDataSourceImpl, ExchangeSymbolFilterRemoteDataSourceImpl>(
                    sl.get<RequestLayer>());
            // The lists keep the exchanges and their symbols as read: a write of them on the
            // exchange or symbol administration's pages has them read again at the next filter
            // shown.
            const auto readAgain = [lists = QPointer<ExchangeSymbolFilterRemoteDataSourceImpl>(source.get())] {
                if (lists)
                    lists->clearSessionCache();
            };
            // These look-ups run when the source is first asked for, not when the module
            // registers. Exchange and symbol settings come after the account stream in the mount
            // list, so a check made during registration would run before those modules had
            // registered anything.
            if (sl.isRegistered<exchange_settings::ExchangeSettingsRepository>())
                sl.get<exchange_settings::ExchangeSettingsRepository>()->watchWrites(source.get(), readAgain);
            if (sl.isRegistered<symbol_settings::SymbolMasterSource>())
                sl.get<symbol_settings::SymbolMasterSource>()->watchWrites(source.get(), readAgain);
            return source;
        });
    // One object for the whole session: the sign-in handler updates it, and the filter services
    // read it when they are called.
    sl.registerLazySingleton<ExchangeSymbolFilterSession>(
        [] { return std::make_shared<ExchangeSymbolFilterSession>(); });
    sl.registerLazySingleton<ScopedExchangeSymbolFilterService>([&sl] {
        std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> source = sl.get<ExchangeSymbolFilterRemoteDataSource>();
        // The allowed lists' features are looked up when a list is read: they may be registered
        // after this service, and script quantity reads the filter reads made over it.
        ServiceRegistry* registry = &sl;
        auto service = std::make_shared<ScopedExchangeSymbolFilterService>(
            *source, [registry](QString profileId, bool clientFlow) {
                return allowedFilterExchanges(registry, std::move(profileId), clientFlow);
            });
        // The service was built with a reference to the source, so the source is held along with
        // it.
        return heldWith<ScopedExchangeSymbolFilterService>(std::move(service), std::move(source));
    });
    // The stream service's messages under the domain's name; the service is made on first use.
    sl.registerLazySingleton<AccountStreamBroadcasts>([&sl] {
        std::shared_ptr<OrdersStreamService> service = sl.get<OrdersStreamService>();
        auto broadcasts = std::make_shared<AccountStreamBroadcasts>();
        // Each connection below forwards a signal of the service straight to the matching signal
        // of this object, so listeners need not know the stream service. A new kind of message
        // needs its own line here to reach them.
        AccountStreamBroadcasts* out = broadcasts.get();
        QObject::connect(service.get(), &OrdersStreamService::messages, out, &AccountStreamBroadcasts::orderMessages);
        QObject::connect(service.get(), &OrdersStreamService::positionMessages, out,
                         &AccountStreamBroadcasts::positionMessages);
        QObject::connect(service.get(), &OrdersStreamService::walletCreditMessages, out,
                         &AccountStreamBroadcasts::walletCreditMessages);
        QObject::connect(service.get(), &OrdersStreamService::walletUpdatedMessages, out,
                         &AccountStreamBroadcasts::walletUpdatedMessages);
        QObject::connect(service.get(), &OrdersStreamService::rejectionLogMessages, out,
                         &AccountStreamBroadcasts::rejectionLogMessages);
        QObject::connect(service.get(), &OrdersStreamService::scriptQuantityMessages, out,
                         &AccountStreamBroadcasts::scriptQuantityMessages);
        QObject::connect(service.get(), &OrdersStreamService::brokerageMessages, out,
                         &AccountStreamBroadcasts::brokerageMessages);
        QObject::connect(service.get(), &OrdersStreamService::marketStatusMessages, out,
                         &AccountStreamBroadcasts::marketStatusMessages);
        // The returned pointer does not own the object directly; its deleter holds the two real
        // owners. When the last user lets go, the deleter destroys the broadcasts object first,
        // and the service is let go with the deleter after that. The connections are thus gone
        // before this hold on the service ends.
        return std::shared_ptr<AccountStreamBroadcasts>(
            out, [broadcasts, service](AccountStreamBroadcasts*) mutable { broadcasts.reset(); });
    });
    // A bundle of functions for readers that should not depend on the services behind them. Each
    // function holds a shared pointer to its service, so the bundle stays usable on its own for as
    // long as it is kept.
    sl.registerLazySingleton<ExchangeSymbolFilterReads>([&sl] {
        std::shared_ptr<ScopedExchangeSymbolFilterService> service = sl.get<ScopedExchangeSymbolFilterService>();
        auto reads = std::make_shared<ExchangeSymbolFilterReads>();
        // A default context is passed here on purpose of this read: it does not take up the
        // session's context, which filterContext below offers separately.
        reads->visibleExchanges = [service] { return service->getExchanges(ScriptQuantityFilterContext{}); };
        reads->symbolLabels = [service](QString exchange) { return service->getSymbolLabels(std::move(exchange)); };
        std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> source = sl.get<ExchangeSymbolFilterRemoteDataSource>();
        reads->exchangeId = [source](QString name) { return source->resolveExchangeId(std::move(name)); };
        reads->symbolOptions = [source](QString name) { return source->getSymbols(std::move(name)); };
        std::shared_ptr<ExchangeSymbolFilterSession> scope = sl.get<ExchangeSymbolFilterSession>();
        // Looked up at each call through the shared session object, so the values set at a later
        // sign-in are seen without making the bundle again.
        reads->filterContext = [scope] { return scope->filterContext; };
        std::shared_ptr<ViewUserFilterSession> chosen = sl.get<ViewUserFilterSession>();
        reads->chosenProfileId = [chosen] { return chosen->profileId(); };
        return reads;
    });
    // The role answer is read from the session object at call time; before a sign-in has updated
    // that object it gives the object's initial value.
    sl.registerLazySingleton<SessionExchangeScope>([&sl] {
        std::shared_ptr<ExchangeSymbolFilterSession> session = sl.get<ExchangeSymbolFilterSession>();
        std::shared_ptr<ExchangeSymbolFilterRemoteDataSource> source = sl.get<ExchangeSymbolFilterRemoteDataSource>();
        auto scope = std::make_shared<SessionExchangeScope>();
        scope->isAdminOrSuperAdmin = [session] { return session->isAdminOrSuperAdmin; };
        scope->exchangeNames = [source] { return source->getExchangeIdToNameMap(); };
        return scope;
    });
    // Registered apart from the cubit because others read the chosen user too: the cubit below is
    // built over this same instance, so chosenProfileId in the filter reads tells what is chosen
    // there.
    sl.registerLazySingleton<ViewUserFilterSession>([] { return std::make_shared<ViewUserFilterSession>(); });
    sl.registerLazySingleton<ViewUserFilterCubit>([&sl] {
        std::shared_ptr<ViewUserFilterSession> session = sl.get<ViewUserFilterSession>();
        std::shared_ptr<ApiEnvironmentState> environment = registeredOrNull<ApiEnvironmentState>(sl);
        // The cubit is handed the session object itself, not the shared pointer, which is why that
        // pointer is held beside it in the return below.
        auto cubit = std::make_shared<ViewUserFilterCubit>(userFilterSources(sl), *session);
        // A user created from whichever screen is one more name to offer: the list shown is read
        // again.
        if (sl.isRegistered<UserCreateDraftRepository>())
            sl.get<UserCreateDraftRepository>()->watchCreates(
                cubit.get(), [held = QPointer<ViewUserFilterCubit>(cubit.get())] {
                    if (!held)
                        return;
                    // The task is dropped, not awaited. A QCoro task starts running when it is
                    // called and goes on after its handle is destroyed, so the reload still
                    // completes; its outcome is not looked at here.
                    [[maybe_unused]] auto reloading = held->reloadListed();
                });
        return heldWith<ViewUserFilterCubit>(std::move(cubit), std::move(session), std::move(environment));
    });
    // The desktop's own reset looks this up at each new screen and does nothing while it is not
    // registered, so this entry is what connects screen changes to the session's filter.
    sl.registerLazySingleton<ViewUserFilterReset>(
        [&sl] { return std::make_shared<SharedUserFilterReset>(sl.get<ViewUserFilterCubit>()); });
    sl.registerLazySingleton<BookFilterOptions>([&sl] {
        std::shared_ptr<ViewUserFilterCubit> users = sl.get<ViewUserFilterCubit>();
        auto options = std::make_shared<SourcedBookFilterOptions>(bookFilterOptionSources(
            users.get(), sl.get<ScopedExchangeSymbolFilterService>(), sl.get<ExchangeSymbolFilterSession>(), &sl));
        // The shared user filter lives as long as the options that point at it.
        return heldWith<BookFilterOptions>(std::move(options), std::move(users));
    });
}

// The session's stream, as the sign-out's stream step closes it.
struct SessionStream {
    // Weak, so that this record, which the hub's handlers keep, does not prolong the life of one
    // session's services into the next.
    std::weak_ptr<AccountStreamCoordinator> coordinator;
    std::weak_ptr<OrdersStreamService> service;
    // Kept so that the next sign-in can drop it before making its own.
    QMetaObject::Connection ended;
};

// Registers session-scoped services and subscribes to the session hub. Those services are resolved
// inside the sign-in handler and not stored as members, because each session gets its own while
// the module lives on.
class AccountStreamModule final : public FeatureModule {
public:
    explicit AccountStreamModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The account stream, its page registries, the shared filters and their caches hold the
    // signed-in user's rows and reads: one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // One service stands for the whole group: if it is registered already, none of the others
        // are added either.
        if (sl.isRegistered<OrdersStreamService>())
            return;
        AccountStreamOptions options;
        // The sound object is owned by the function below, which is copied into the options and
        // from there into the coordinator, so it lives as long as any of those copies.
        auto alertSound = std::make_shared<TradingAlertSound>();
        options.playOrderAlert = [alertSound] { [[maybe_unused]] auto playing = alertSound->playNotificationAlert(); };
        // The look-up by name waits until the stream service is built, so the connection need not
        // be registered yet at this point.
        options.streamConnection = [&sl] { return sl.get<WSService>(QStringLiteral("stream")); };
        registerAccountStreamServices(sl, std::move(options));
    }

    // The stream, the filters and their caches are the session's: made at sign-in (the stream
    // connects, the user filter loads) and gone with it. The connection under the stream is the
    // engine's, so the stream closes with the other streams first.
    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        QObject* owner = &m_owner;
        // Shared by the sign-in handler, which fills it, and the sign-out step, which reads it.
        // Until the first sign-in its pointers are empty and the step has nothing to stop.
        auto live = std::make_shared<SessionStream>();
        QPointer<SessionHub> hubGuard(&hub);
        hub.onSignedIn(owner, [sl, live, hubGuard](const SignedInSession& session) {
            // The filter scope is set from the new session before the user list and the stream are
            // started, so what those trigger finds the new role and not the previous one.
            sl->get<ExchangeSymbolFilterSession>()->updateFromSession(session);
            ViewUserFilterCubit::LoadRequest request;
            request.force = true;
            [[maybe_unused]] auto loading = sl->get<ViewUserFilterCubit>()->loadUsers(request);
            std::shared_ptr<OrdersStreamService> service = sl->get<OrdersStreamService>();
            std::shared_ptr<AccountStreamCoordinator> coordinator = sl->get<AccountStreamCoordinator>();
            // Recorded before the connection is started: a sign-out that comes while it is still
            // opening must find the stream to stop. The active check in connectAccountStream then
            // keeps the coordinator from starting.
            live->service = service;
            live->coordinator = coordinator;
            // The server's word that this session ended ends it here at once, with its reason.
            QObject::disconnect(live->ended);
            // With the earlier connection dropped, one message from the server asks for one
            // sign-out even if the same service is met again. The service is its own context
            // object, so the connection also ends with it.
            live->ended = QObject::connect(service.get(), &OrdersStreamService::sessionEnded, service.get(),
                                           [hubGuard](const QString& reason) {
                                               // The guard covers a message that arrives after the
                                               // hub is gone.
                                               if (hubGuard)
                                                   hubGuard->requestSignOut(SignOutRequest::whileActive, reason);
                                           });
            // Not awaited, so the sign-in handler returns while the stream is still connecting;
            // the coroutine holds its own pointers to both services.
            [[maybe_unused]] auto connecting = connectAccountStream(service, coordinator);
        });
        // The pointers are read when the step runs, so it closes the stream of the latest sign-in.
        // Returning the task lets the hub wait for the disconnect.
        SessionHub::Step stopStream = [live] { return stopAccountStream(live->coordinator, live->service); };
        hub.onSigningOut(owner, SignOutStep::streams, std::move(stopStream));
    }

private:
    // A reference to the mount's registry, which the sign-in handler also reaches by pointer, so
    // the registry has to outlive the module.
    ServiceRegistry& m_sl;
    // The subscriptions end with the module.
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makeAccountStreamModule(const ModuleMount& mount) {
    return std::make_unique<AccountStreamModule>(mount);
}

} // namespace brakenvale
