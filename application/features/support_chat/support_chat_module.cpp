/*
 * Connects support chat to the rest of the program: it registers the services, the support page
 * and a hook that starts the two live listeners at sign-in. The service factories resolve what
 * they need from the registry when they run. Several objects take raw pointers to others, so each
 * factory hands the shared owners on together with the object it made. Callbacks that need the
 * store or the request layer hold them weakly and fall back to empty values once those are gone.
 */
#include "features/support_chat/support_chat_module.h"

#include "core/di/service_registry.h"
#include "core/network/api_root.h"
#include "core/network/held_with_layer.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/network/session_value_store.h"
#include "core/platform/trading_alert_sound.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"
#include "features/support_chat/data/support_repository_impl.h"
#include "features/support_chat/presentation/support_bloc.h"
#include "features/support_chat/presentation/support_live_alerts.h"
#include "features/support_chat/presentation/support_logo_cache.h"

#include <QPointer>

namespace brakenvale {

namespace {

using namespace support;

// The id is read from the store at each call, so a changed profile is picked up without rebuilding
// the services. Anything unusable becomes 0, as when the store is gone, no value is held or the
// text is not a number: " 42 " gives 42 and "4x" gives 0.
std::function<qint64()> storedProfileId(std::weak_ptr<SessionValueStore> weak) {
    return [weak] {
        const std::shared_ptr<SessionValueStore> store = weak.lock();
        if (!store)
            return qint64(0);
        bool ok = false;
        const qint64 id = store->read(SessionKeys::profileId).value_or(QString()).trimmed().toLongLong(&ok);
        return ok ? id : qint64(0);
    };
}

// The REST base of the environment in use: the API root without its "/api/v1".
QString restBase(const RequestLayer& layer) {
    QString root = apiRoot(layer.api());
    // Only an exact ending is cut off. A root ending in "/api/v1/" with a final slash stays whole.
    const QString suffix = QStringLiteral("/api/v1");
    if (root.endsWith(suffix))
        root.chop(suffix.size());
    return root;
}

// Keeps a reference to the registry, and its callbacks a pointer to it, so the registry has to
// outlive both.
class SupportChatModule final : public FeatureModule {
public:
    explicit SupportChatModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The support repository, its live alerts and notifications are for the signed-in user's
    // profile: one session's (the notification sound is the engine's).
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The repository stands for the whole set: once it is registered, a repeated call adds
        // nothing.
        if (sl.isRegistered<SupportRepository>())
            return;
        sl.registerLazySingleton<SupportChatActiveSession>([] { return std::make_shared<SupportChatActiveSession>(); });
        // The notification sound: one of its own, unless the program was given one.
        if (!sl.isRegistered<TradingAlertSound>())
            sl.registerApplicationLazySingleton<TradingAlertSound>(
                [] { return std::make_shared<TradingAlertSound>(); });
        sl.registerLazySingleton<SupportRepository>([&sl]() -> std::shared_ptr<SupportRepository> {
            std::shared_ptr<SessionValueStore> store = sl.get<SessionValueStore>();
            // The data source gets the store, and the repository the data source, as plain objects
            // and not as shared pointers. That is why both owners are passed to heldWith below, to
            // last as long as the repository.
            auto source = makeOverLayer<SupportRemoteDataSourceImpl>(sl.get<RequestLayer>(), *store);
            auto repository = std::make_shared<SupportRepositoryImpl>(*source);
            return heldWith<SupportRepository>(std::move(repository), std::move(source), std::move(store));
        });
        sl.registerLazySingleton<SupportLiveAlertsCubit>([&sl] {
            std::shared_ptr<SupportChatRealtimeBus> bus = sl.get<SupportChatRealtimeBus>();
            std::shared_ptr<SupportChatActiveSession> session = sl.get<SupportChatActiveSession>();
            SupportLiveAlertsCubit::Dependencies deps;
            // The cubit sees the bus and the session only as raw pointers; their shared owners go
            // to heldWith with it.
            deps.bus = bus.get();
            deps.session = session.get();
            // The shared pointer turns into a weak one in this call, so the callback does not keep
            // the store alive.
            deps.profileId = storedProfileId(sl.get<SessionValueStore>());
            auto cubit = std::make_shared<SupportLiveAlertsCubit>(std::move(deps));
            return heldWith<SupportLiveAlertsCubit>(std::move(cubit), std::move(bus), std::move(session));
        });
        sl.registerLazySingleton<SupportChatNotificationCoordinator>([&sl] {
            std::shared_ptr<SupportChatRealtimeBus> bus = sl.get<SupportChatRealtimeBus>();
            std::shared_ptr<SupportChatActiveSession> session = sl.get<SupportChatActiveSession>();
            std::shared_ptr<TradingAlertSound> sound = sl.get<TradingAlertSound>();
            SupportChatNotificationCoordinator::Dependencies deps;
            deps.bus = bus.get();
            deps.session = session.get();
            deps.profileId = storedProfileId(sl.get<SessionValueStore>());
            // The callback owns the sound through its capture, so the sound is not among the
            // owners given to heldWith. The result of the call is held only until the lambda
            // returns; nobody waits for the sound to end. With notify left unset, the coordinator
            // just logs its notification requests.
            deps.playSound = [sound] { [[maybe_unused]] auto playing = sound->playNotificationAlert(); };
            auto coordinator = std::make_shared<SupportChatNotificationCoordinator>(std::move(deps));
            return heldWith<SupportChatNotificationCoordinator>(std::move(coordinator), std::move(bus),
                                                                std::move(session));
        });
        sl.registerLazySingleton<SupportLogoBytesCache>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            SupportLogoBytesCache::Dependencies deps;
            // Both pointers lead into the request layer, so the layer itself is handed over with
            // the cache below.
            deps.api = &layer->apiType();
            deps.network = &layer->network();
            // The callback holds the layer weakly. Once the layer is gone the base is empty,
            // sameOrigin is then false for every address, and load skips the authenticated
            // request.
            std::weak_ptr<RequestLayer> weak = layer;
            deps.apiBase = [weak] {
                const std::shared_ptr<RequestLayer> held = weak.lock();
                return held ? restBase(*held) : QString();
            };
            auto cache = std::make_shared<SupportLogoBytesCache>(std::move(deps));
            return heldWithLayer<SupportLogoBytesCache>(std::move(cache), std::move(layer));
        });
        // A new holder on every request; nothing in the program asks for one yet.
        sl.registerFactory<SupportBloc>([&sl] { return makeBloc(sl); });
    }

    void registerPages(PageRegistry& pages) override {
        // The page callback captures the registry pointer and not the module, so it does not
        // depend on the module still being there.
        ServiceRegistry* sl = &m_sl;
        // The support route shows an empty page; a signed-in session is moved on to the market
        // watch.
        pages.registerBody(QStringLiteral("/tools/support"), [sl](const PageRequest& request) -> QWidget* {
            GatedSectionFrame::Fields fields;
            fields.section = AppSection::tools;
            fields.title = QStringLiteral("Support");
            fields.body = [](QWidget* parent) { return new QWidget(parent); };
            fields.access = [](const SectionSessionView&) { return false; };
            // Without registered frame services the page is still built, with default ones.
            const SectionFrameServices services =
                sl->isRegistered<SectionFrameServices>() ? *sl->get<SectionFrameServices>() : SectionFrameServices{};
            return new GatedSectionFrame(std::move(fields), services, request.parent);
        });
    }

    // The session's notification coordinator and then its toasts start with its account stream
    // and go with the session.
    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        // The module is not a QObject, so this member serves as the owner that the hub asks for.
        QObject* owner = &m_owner;
        hub.onSignedIn(owner, [sl](const SignedInSession&) {
            // Both listeners need the bus to be built, so without one neither is created.
            if (!sl->isRegistered<SupportChatRealtimeBus>())
                return;
            // Qt calls directly connected receivers in the order they connected, so on a first
            // start the coordinator handles an event before the toasts do.
            sl->get<SupportChatNotificationCoordinator>()->start();
            sl->get<SupportLiveAlertsCubit>()->start();
        });
    }

private:
    // Gathers shared owners for everything the bloc uses, gives the bloc raw pointers and weak
    // callbacks, and ties the owners' lifetime to the returned pointer.
    static std::shared_ptr<SupportBloc> makeBloc(ServiceRegistry& sl) {
        std::shared_ptr<SupportRepository> repository = sl.get<SupportRepository>();
        std::shared_ptr<SupportChatRealtimeBus> bus = sl.get<SupportChatRealtimeBus>();
        std::shared_ptr<SupportChatActiveSession> session = sl.get<SupportChatActiveSession>();
        std::shared_ptr<SupportLiveAlertsCubit> alerts = sl.get<SupportLiveAlertsCubit>();
        std::shared_ptr<SupportLogoBytesCache> logos = sl.get<SupportLogoBytesCache>();
        std::shared_ptr<SessionValueStore> store = sl.get<SessionValueStore>();
        std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
        std::weak_ptr<SessionValueStore> weakStore = store;
        std::weak_ptr<RequestLayer> weakLayer = layer;
        SupportBloc::Dependencies deps;
        deps.repository = repository;
        deps.bus = bus.get();
        deps.session = session.get();
        deps.alerts = alerts.get();
        deps.profileId = storedProfileId(store);
        // Reading the store never fails the caller: nothing stored reads as empty.
        deps.sessionValue = [weakStore](const QString& key) {
            const std::shared_ptr<SessionValueStore> held = weakStore.lock();
            return held ? held->read(key).value_or(QString()) : QString();
        };
        std::weak_ptr<SupportLogoBytesCache> weakLogos = logos;
        deps.prefetchLogos = [weakLogos, weakStore, weakLayer](const QList<SupportConversationEntity>& rows) {
            // Without the cache or the layer there is nothing to prefetch. A missing store only
            // means no session logo, and each conversation's own logo is still tried.
            const std::shared_ptr<SupportLogoBytesCache> cache = weakLogos.lock();
            const std::shared_ptr<RequestLayer> held = weakLayer.lock();
            if (!cache || !held)
                return;
            const std::shared_ptr<SessionValueStore> store = weakStore.lock();
            const QString sessionLogo =
                store ? store->read(QStringLiteral("brakenvale_server_logo")).value_or(QString()).trimmed() : QString();
            const QString base = restBase(*held);
            // The results are dropped on purpose, since the loads only fill the cache; a QCoro
            // task starts at once and runs on after its Task object is gone. Repeated addresses
            // cost nothing extra: ten rows with the same session logo lead to one download of it.
            for (const SupportConversationEntity& row : rows)
                for (const QString& address : SupportPeerAvatar::candidateUrls(row, sessionLogo, base))
                    [[maybe_unused]] auto loading = cache->load(address);
        };
        auto bloc = std::make_shared<SupportBloc>(std::move(deps));
        // The returned pointer has a deleter that owns the bloc and all it points to. On the last
        // release the bloc is shut down and then let go while its bus, session and alerts still
        // exist; the other captures go afterwards. The lambda is mutable because reset changes a
        // captured copy.
        return std::shared_ptr<SupportBloc>(
            bloc.get(), [bloc, repository, bus, session, alerts, logos, store, layer](SupportBloc*) mutable {
                bloc->shutDown();
                bloc.reset();
            });
    }

    ServiceRegistry& m_sl;
    QObject m_owner;
};

} // namespace

// The module class is local to this source, so other code can create it only through this
// function.
std::unique_ptr<FeatureModule> makeSupportChatModule(const ModuleMount& mount) {
    return std::make_unique<SupportChatModule>(mount);
}

} // namespace brakenvale
