/*
 * Brings trade surveillance into the program: it registers the repositories, the alert stream and
 * the live alerts, builds the pages under their routes, ties the stream to sign-in and sign-out,
 * and puts the alert overlay into the window. The page builders and session handlers fetch what
 * they need from the shared service registry when they run, so nothing is built at registration.
 * The cubit reads from the stream and the stream from its connection; sign-in starts that chain
 * and sign-out stops it. The overlay shows the same cubit that the session handlers start and
 * stop.
 */
#include "features/surveillance/surveillance_module.h"

#include "core/di/service_registry.h"
#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/session/session_hub.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/common/time_of_day_picker.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "core/ws_service/ws_service.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"
#include "features/surveillance/presentation/desktop/surveillance_alerts_page.h"
#include "features/surveillance/presentation/desktop/surveillance_inbox_page.h"
#include "features/surveillance/presentation/desktop/surveillance_live_alerts_overlay.h"
#include "features/surveillance/presentation/desktop/surveillance_settings_page.h"
#include "features/surveillance/presentation/surveillance_alert_stream_service.h"
#include "features/surveillance/presentation/surveillance_live_alerts_cubit.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using namespace surveillance;

// Keeps the registry by reference and the root, navigator and session as plain pointers, so
// whoever mounts the module must keep them alive longer than it.
class SurveillanceModule final : public FeatureModule {
public:
    explicit SurveillanceModule(const ModuleMount& mount)
        : m_sl(mount.services), m_root(mount.root), m_navigator(mount.navigator), m_session(&mount.session) {}

    // The alert and setting readers are one session's. The live alerts (their stream and the
    // window's alert overlay over them) are the engine's: the overlay is the window's, and the
    // stream's sign-out step stops them and empties their list.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    // The alert repository stands for the whole set: once it is registered, a further call returns
    // before touching the others. The factories are lazy, so the request layer and the connection
    // are looked up at first use and not here.
    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<SurveillanceAlertRepository>())
            return;
        sl.registerLazySingleton<SurveillanceAlertRepository>([&sl]() -> std::shared_ptr<SurveillanceAlertRepository> {
            return makeOverLayer<SurveillanceAlertRepository, SurveillanceAlertRemoteDataSourceImpl>(
                sl.get<RequestLayer>());
        });
        // The stream's signed-in check may be asked after the hub is gone. The guarded pointer is
        // null by then, and the check answers false instead of reading a deleted object.
        QPointer<SessionHub> hub(m_session);
        sl.registerLazySingleton<SurveillanceSettingRepository>(
            [&sl]() -> std::shared_ptr<SurveillanceSettingRepository> {
                return makeOverLayer<SurveillanceSettingRepository, SurveillanceSettingRemoteDataSourceImpl>(
                    sl.get<RequestLayer>());
            });
        sl.registerApplicationLazySingleton<SurveillanceAlertStreamService>([&sl, hub] {
            std::shared_ptr<WSService> connection = sl.get<WSService>(QStringLiteral("surveillance"));
            auto service = std::make_shared<SurveillanceAlertStreamService>(
                connection.get(), [hub] { return hub && hub->current().has_value(); });
            // The service got only a raw pointer to its connection, so the owning pointer is
            // handed on together with it and does not simply end with this lambda.
            return heldWith<SurveillanceAlertStreamService>(std::move(service), std::move(connection));
        });
        sl.registerApplicationLazySingleton<SurveillanceLiveAlertsCubit>([&sl] {
            std::shared_ptr<SurveillanceAlertStreamService> stream = sl.get<SurveillanceAlertStreamService>();
            auto cubit = std::make_shared<SurveillanceLiveAlertsCubit>(stream.get());
            // The same tie one level up: the cubit works on a raw stream pointer, and the stream's
            // owner goes along with it.
            return heldWith<SurveillanceLiveAlertsCubit>(std::move(cubit), std::move(stream));
        });
    }

    // The builders run long after this call, so they capture the registry's address and not the
    // module. That is also why the helpers they use are static.
    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        // Every Surveillance page admits the sessions whose top bar has the Surveillance tab (a
        // super administrator, an administrator with the "surveillance" trigger setting), the
        // server answering administrators only; anyone else lands on the market watch.
        for (const SurveillanceModuleInfo& info : surveillanceModules()) {
            // The current route and the older ones get the same page: a module with two older
            // routes is registered three times.
            QList<QString> routes{info.route};
            routes += info.olderRoutes;
            // Kind and title are copied out because the builders outlast this loop; a captured
            // reference to the list entry would depend on the list staying alive.
            const SurveillanceModuleKind kind = info.kind;
            const QString title = info.title;
            for (const QString& route : routes)
                pages.registerBody(route, [sl, kind, title](const PageRequest& request) -> QWidget* {
                    return framed(*sl, title, request, [sl, kind](QWidget* parent) {
                        return makeSurveillanceAlertsPage(kind, screenServices(*sl), parent);
                    });
                });
        }
        pages.registerBody(QString::fromLatin1(kSurveillanceNotificationRoute),
                           [sl](const PageRequest& request) -> QWidget* {
                               // Taken out of the request now, because the callback below fires
                               // when the user opens an alert, after the build call has returned.
                               // It does nothing once the navigator is gone.
                               QPointer<Navigator> nav(request.navigator);
                               return framed(*sl, QStringLiteral("Notification"), request, [sl, nav](QWidget* parent) {
                                   return makeSurveillanceInboxPage(
                                       screenServices(*sl),
                                       [nav](const QString& route) {
                                           if (nav)
                                               nav->pushReplacementNamed(route);
                                       },
                                       makeQtDebounceTimer(), parent);
                               });
                           });
        registerSettings(pages);
    }

    // The settings page under its route and the older paths that open it.
    void registerSettings(PageRegistry& pages) {
        ServiceRegistry* sl = &m_sl;
        for (const char* route :
             {"/surveillance/setting", "/surveillance/bulk-order-tracker", "/surveillance/trade-compression"})
            pages.registerBody(QLatin1String(route), [sl](const PageRequest& request) -> QWidget* {
                return framed(*sl, QStringLiteral("Surveillance Setting"), request, [sl](QWidget* parent) {
                    SurveillanceSettingsServices services;
                    services.screens = screenServices(*sl);
                    services.settings = sl->get<SurveillanceSettingRepository>();
                    // An unregistered helper leaves its field at the default. The local owner ends
                    // with the if, so the page relies on the registry to keep the saver alive, and
                    // likewise the picker below.
                    if (auto saver = registeredOrNull<ExportFileSaver>(*sl))
                        services.saver = saver.get();
                    if (auto picker = registeredOrNull<FilePickerDialog>(*sl))
                        services.picker = picker.get();
                    // Both reads come from one service, so the page gets the exchanges and the
                    // symbol options together or neither.
                    if (auto reads = registeredOrNull<ExchangeSymbolFilterReads>(*sl)) {
                        services.exchanges = reads->visibleExchanges;
                        services.symbolOptions = reads->symbolOptions;
                    }
                    if (auto time = registeredOrNull<TimeOfDayPicker>(*sl))
                        services.pickTime = time->pick;
                    return makeSurveillanceSettingsPage(services, parent);
                });
            });
    }

    // Both handlers are registered with the root view, so a module mounted without one subscribes
    // to nothing.
    void subscribeSession(SessionHub& hub) override {
        if (!m_root)
            return;
        ServiceRegistry* sl = &m_sl;
        hub.onSignedIn(m_root, [sl](const SignedInSession&) {
            // Whichever comes first, this handler or start(), builds the singletons; the other
            // then gets the same objects.
            auto stream = sl->get<SurveillanceAlertStreamService>();
            auto cubit = sl->get<SurveillanceLiveAlertsCubit>();
            // A switch of account starts from an empty list too.
            cubit->stop();
            // The connection is opened before the cubit starts over it. Sign-out runs the reverse
            // order.
            stream->connect();
            cubit->start();
        });
        // The cubit stops first, so it is no longer at work on the stream when the connection is
        // closed.
        hub.onSigningOut(m_root, SignOutStep::streams, [sl] {
            sl->get<SurveillanceLiveAlertsCubit>()->stop();
            sl->get<SurveillanceAlertStreamService>()->disconnect();
        });
    }

    // Without a root, a navigator or the named layer there is no overlay, and the rest of the
    // module works on. Call it once, since each call that finds the layer adds another overlay.
    void start() override {
        if (!m_root || !m_navigator)
            return;
        // The root view's surveillance layer, filled once for the window.
        QWidget* layer = m_root->findChild<QWidget*>(QStringLiteral("frame_layer_surveillance_alerts"));
        if (!layer)
            return;
        std::shared_ptr<SurveillanceLiveAlertsCubit> cubit = m_sl.get<SurveillanceLiveAlertsCubit>();
        QPointer<Navigator> nav(m_navigator);
        auto* overlay = new SurveillanceLiveAlertsOverlay(
            *cubit,
            [nav](const QString& route) {
                if (nav)
                    nav->pushNamed(route);
            },
            layer);
        // A Qt widget takes only one layout, so one that is already there is kept. The zero
        // margins of a new one let the overlay reach the layer's edges.
        if (!layer->layout()) {
            auto* layout = new QVBoxLayout(layer);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layer->layout()->addWidget(overlay);
        // While this attribute is set, Qt delivers no mouse events to the layer or its children,
        // so clicks would never reach the overlay.
        layer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The overlay was given the cubit by reference; this owner keeps it alive as long as the
        // module.
        m_cubit = cubit;
        SurveillanceLiveAlertsOverlay::observe(*m_navigator, *cubit, overlay);
    }

private:
    // Wraps a page in the section's frame. The body is passed as a builder and not as a finished
    // widget, so the frame supplies the parent. A signed-out session is refused before its role or
    // triggers are looked at.
    static QWidget* framed(ServiceRegistry& sl, const QString& title, const PageRequest& request,
                           std::function<QWidget*(QWidget*)> body) {
        GatedSectionFrame::Fields fields;
        fields.section = AppSection::surveillance;
        fields.title = title;
        fields.body = std::move(body);
        fields.access = [](const SectionSessionView& session) {
            return session.signedIn && session.triggers.showSurveillanceTab(session.role);
        };
        // The frame services are copied from the registry, or default ones are used when none are
        // registered.
        const SectionFrameServices services =
            sl.isRegistered<SectionFrameServices>() ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
        return new GatedSectionFrame(std::move(fields), services, request.parent);
    }

    // Asks before it fetches, so an optional service that is absent comes back as null and callers
    // can test it in an if.
    template <class T>
    static std::shared_ptr<T> registeredOrNull(ServiceRegistry& sl) {
        return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
    }

    // Alerts and stream are required and fetched directly; filter options, exchange lookup and
    // exporter are optional and keep their defaults when absent. It is called for each page built,
    // so a new page gets the repository registered at that time.
    static SurveillanceScreenServices screenServices(ServiceRegistry& sl) {
        SurveillanceScreenServices services;
        services.alerts = sl.get<SurveillanceAlertRepository>();
        if (auto options = registeredOrNull<BookFilterOptions>(sl))
            services.filterOptions = options.get();
        if (auto reads = registeredOrNull<ExchangeSymbolFilterReads>(sl))
            services.exchangeId = reads->exchangeId;
        if (auto exporter = registeredOrNull<TableExportService>(sl))
            services.exporter = exporter.get();
        // The temporary owner ends with this statement, so the page's pointer is valid only while
        // the registry holds the stream.
        services.stream = sl.get<SurveillanceAlertStreamService>().get();
        return services;
    }

    // The root and the navigator may be null and are tested before use; the session comes from a
    // reference and is not. The cubit stays empty until start() has placed the overlay.
    ServiceRegistry& m_sl;
    QWidget* m_root;
    Navigator* m_navigator;
    SessionHub* m_session;
    std::shared_ptr<SurveillanceLiveAlertsCubit> m_cubit;
};

} // namespace

std::unique_ptr<FeatureModule> makeSurveillanceModule(const ModuleMount& mount) {
    return std::make_unique<SurveillanceModule>(mount);
}

} // namespace brakenvale
