/*
 * Wires the login history, rejection log and intraday history into the application: their data
 * sources, their pages and the login history tool. Registering a page only stores a builder; when
 * a page is requested, the builder makes a section frame, whose body callback collects the
 * services and the user's role into a context and builds the page from it. A holder shared between
 * the body and the two export callbacks lets the frame export the page it shows. Services that may
 * be absent are looked up softly, while the sources, the request layer and the clock are required.
 */
#include "features/histories/histories_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/held_with.h"
#include "core/di/service_registry.h"
#include "core/export/table_export_service.h"
#include "core/network/device_identity.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/router/market_watch_tools_dialog.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/utils/india_time.h"
#include "core/utils/user_roles.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/histories/data/intraday_history_data_source.h"
#include "features/histories/data/login_history_data_source.h"
#include "features/histories/data/rejection_log_data_source.h"
#include "features/histories/presentation/desktop/intraday_history_page.h"
#include "features/histories/presentation/desktop/login_history_page.h"
#include "features/histories/presentation/desktop/rejection_log_page.h"
#include "features/order_books/domain/cancelled_orders_book_maker.h"

#include <QPointer>
#include <QTimer>

namespace brakenvale {
namespace {

// Asks before getting, so a service that is not registered comes back as null and the caller can
// leave that feature out.
template <class T>
std::shared_ptr<T> optionalService(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// Without shell services the role is empty text, which the callers pass on to the role checks as
// it is.
QString sessionRole(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = optionalService<ShellServices>(sl);
    return shell ? sessionRoleText(shell->session) : QString();
}

// The page is held weakly because an export can be asked for when no page was built or after it is
// gone; then nothing is exported. The check covers the start only, before the page's own export
// takes over.
QCoro::Task<void> exportLoginHistory(QPointer<LoginHistoryPage> page, TableExportService::Format format) {
    if (!page)
        co_return;
    auto exporting = page->exportHistory(format);
    co_await exporting;
}

QCoro::Task<void> exportIntradayHistory(QPointer<IntradayHistoryPage> page, TableExportService::Format format) {
    if (!page)
        co_return;
    auto exporting = page->exportCandles(format);
    co_await exporting;
}

QCoro::Task<void> exportRejectionLog(QPointer<RejectionLogPage> page, TableExportService::Format format) {
    // This export belongs to the page's screen, so both the page and its screen must exist.
    if (!page || !page->screen())
        co_return;
    auto exporting = page->screen()->exportAs(format);
    co_await exporting;
}

// `Source` made over the session's request layer (once).
template <class Source>
void registerSourceOverLayer(ServiceRegistry& sl) {
    // A source registered earlier is kept. The request layer is looked up when the source is first
    // asked for, not here, and the factory holds the registry by reference, so the registry must
    // outlive it.
    if (!sl.isRegistered<Source>())
        sl.registerLazySingleton<Source>([&sl] { return makeOverLayer<Source>(sl.get<RequestLayer>()); });
}

// Without registered frame services, the frame gets a default-constructed set.
SectionFrameServices frameServices(ServiceRegistry& sl) {
    return optionalService<SectionFrameServices>(sl) ? *sl.get<SectionFrameServices>() : SectionFrameServices{};
}

// A page of the View section under `title`: `body` builds it (and names the page it built in
// `shown`), and the frame's two exports hand their format to `exportAs` with the page shown.
template <class Page>
QWidget* viewSectionFrame(ServiceRegistry& sl, const PageRequest& request, QString title,
                          std::function<QWidget*(QWidget* parent, QPointer<Page>& shown)> body,
                          QCoro::Task<void> (*exportAs)(QPointer<Page>, TableExportService::Format)) {
    // The frame is created before the page is known, so the body and both exports share this one
    // holder. The body fills it when it builds a page; the exports read it at the time they are
    // used. It is a weak pointer, so it turns null when the page is destroyed, and it stays null
    // when the body builds no page, as for a client on the login history.
    auto holder = std::make_shared<QPointer<Page>>();
    GatedSectionFrame::Fields fields;
    fields.section = AppSection::view;
    fields.title = std::move(title);
    fields.body = [body = std::move(body), holder](QWidget* parent) { return body(parent, *holder); };
    fields.onExportPdf = [holder, exportAs] { return exportAs(*holder, TableExportService::Format::pdf); };
    fields.onExportExcel = [holder, exportAs] { return exportAs(*holder, TableExportService::Format::xlsx); };
    // The export format is fixed per callback, so the page type and its export function are all
    // that differ between the three histories.
    return new GatedSectionFrame(std::move(fields), frameServices(sl), request.parent);
}

// Holds the mount's registry and session hub by reference and its navigator by pointer, owning
// none of them. The page and tool builders capture the module itself, so it must stay alive for as
// long as they can be called.
class HistoriesModule final : public FeatureModule {
public:
    explicit HistoriesModule(const ModuleMount& mount)
        : m_sl(mount.services), m_hub(mount.session), m_navigator(mount.navigator) {}

    // The days collected and the readers of the histories are the signed-in user's: each
    // session builds its own.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The intraday days collected this session, and their reader.
        if (!sl.isRegistered<IntradayCandleCache>())
            sl.registerLazySingleton<IntradayCandleCache>([] { return std::make_shared<IntradayCandleCache>(); });
        if (!sl.isRegistered<IntradayHistoryRemoteSource>()) {
            // The cache is a service of its own, so it is shared with whoever else gets it from
            // this registry. The source is made over a reference to it, and both are handed to
            // heldWith so that the cache is kept along with the source.
            sl.registerLazySingleton<IntradayHistoryRemoteSource>([&sl] {
                std::shared_ptr<IntradayCandleCache> cache = sl.get<IntradayCandleCache>();
                auto source = makeOverLayer<IntradayHistoryRemoteSource>(sl.get<RequestLayer>(), *cache);
                return heldWith<IntradayHistoryRemoteSource>(std::move(source), std::move(cache));
            });
        }
        registerSourceOverLayer<RejectionLogRemoteSource>(sl);
        registerSourceOverLayer<LoginHistoryRemoteSource>(sl);
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        HistoriesModule* self = this;
        pages.registerBody(QStringLiteral("/login-history"), [sl, self](const PageRequest& request) -> QWidget* {
            // The page for every role but a client's; a client gets the market watch's dialog.
            std::function<QWidget*(QWidget*, QPointer<LoginHistoryPage>&)> body =
                [self](QWidget* parent, QPointer<LoginHistoryPage>& shown) -> QWidget* {
                // The role is read each time the body is built, not when the page is registered,
                // so the choice follows the session in force at that moment.
                if (UserRoles::isClientSessionRole(sessionRole(self->m_sl))) {
                    auto* empty = new QWidget(parent);
                    QPointer<Navigator> navigator(self->m_navigator);
                    // The zero delay puts the navigation off until control is back in the event
                    // loop, because replacing the route here would happen while this page is still
                    // being built. The placeholder is the timer's context, so if it is destroyed
                    // first the callback does not run; the navigator is held weakly and checked
                    // for the same reason.
                    QTimer::singleShot(0, empty, [navigator] {
                        if (navigator)
                            navigator->pushReplacementNamed(QStringLiteral("/market-watch"),
                                                            QVariant::fromValue(MarketWatchToolsDialog::loginHistory));
                    });
                    return empty;
                }
                auto* page = new LoginHistoryPage(self->pageContext(true), parent);
                shown = page;
                return page;
            };
            return viewSectionFrame(*sl, request, QStringLiteral("Login History"), std::move(body),
                                    &exportLoginHistory);
        });
        registerRejectionLog(pages);
        registerIntradayHistory(pages);
    }

    void registerIntradayHistory(PageRegistry& pages) {
        HistoriesModule* self = this;
        pages.registerBody(QStringLiteral("/intraday-history"), [self](const PageRequest& request) -> QWidget* {
            std::function<QWidget*(QWidget*, QPointer<IntradayHistoryPage>&)> body =
                [self](QWidget* parent, QPointer<IntradayHistoryPage>& shown) -> QWidget* {
                ServiceRegistry& registry = self->m_sl;
                IntradayHistoryPageContext context;
                // The context takes plain pointers and no share of ownership, so the registry must
                // keep these services for as long as the page uses them.
                context.source = registry.get<IntradayHistoryRemoteSource>().get();
                // The exporter and the filter options are set only when registered; otherwise the
                // context keeps its own defaults.
                if (auto exporter = optionalService<TableExportService>(registry))
                    context.exporter = exporter.get();
                if (auto options = optionalService<BookFilterOptions>(registry))
                    context.filterOptions = options.get();
                context.isClient = UserRoles::isClientSessionRole(sessionRole(registry));
                // Passed as a function, not a date, so a page left open past midnight can ask
                // again and get the new day.
                context.today = indiaTodayOf(registry);
                auto* page = new IntradayHistoryPage(std::move(context), parent);
                shown = page;
                return page;
            };
            return viewSectionFrame(self->m_sl, request, QStringLiteral("Intraday History"), std::move(body),
                                    &exportIntradayHistory);
        });
    }

    void registerRejectionLog(PageRegistry& pages) {
        HistoriesModule* self = this;
        pages.registerBody(QStringLiteral("/rejection-log"), [self](const PageRequest& request) -> QWidget* {
            std::function<QWidget*(QWidget*, QPointer<RejectionLogPage>&)> body =
                [self](QWidget* parent, QPointer<RejectionLogPage>& shown) -> QWidget* {
                // The context is built anew for each page, so the role and the optional services
                // are those at the time of opening.
                auto* page = new RejectionLogPage(self->rejectionContext(), parent);
                shown = page;
                return page;
            };
            return viewSectionFrame(self->m_sl, request, QStringLiteral("Rejection Log"), std::move(body),
                                    &exportRejectionLog);
        });
    }

    // Collects what the rejection log page works with. Only the source and the clock must be
    // registered; the stream registry, broadcasts, cancelled orders, exporter and filter options
    // may each be missing.
    RejectionLogPageContext rejectionContext() {
        ServiceRegistry& sl = m_sl;
        const QString role = sessionRole(sl);
        RejectionLogPageContext context;
        context.source = sl.get<RejectionLogRemoteSource>().get();
        // The stream page registry is handed over as the shared pointer itself, unlike the plain
        // pointers below.
        if (auto pages = optionalService<OrdersStreamPageRegistry>(sl))
            context.pages = pages;
        if (auto broadcasts = optionalService<AccountStreamBroadcasts>(sl))
            context.broadcasts = broadcasts.get();
        if (auto cancelled = optionalService<CancelledOrdersBookMaker>(sl))
            context.cancelled = cancelled.get();
        if (auto exporter = optionalService<TableExportService>(sl))
            context.exporter = exporter.get();
        std::shared_ptr<BookFilterOptions> options = optionalService<BookFilterOptions>(sl);
        // The plain pointer may be null here. The lookup below takes the shared pointer instead,
        // so it keeps the options alive and copes with there being none.
        context.filterOptions = options.get();
        context.profileOf = profileLookup(options);
        context.isClient = UserRoles::isClientSessionRole(role);
        context.isMaster = UserRoles::isMasterSessionRole(role);
        context.isAdministrator = UserRoles::isAdminOrSuperAdminSessionRole(role);
        context.today = todayOf(sl);
        return context;
    }

    // The returned function shares ownership of the clock, so it can be called after this registry
    // lookup is long over.
    static std::function<QDate()> todayOf(ServiceRegistry& sl) {
        std::shared_ptr<WallClock> clock = sl.get<WallClock>();
        return [clock] { return clock->today(); };
    }
    // The intraday history is read by market days, which are India's days whatever the machine's
    // zone: its today is India's.
    static std::function<QDate()> indiaTodayOf(ServiceRegistry& sl) {
        std::shared_ptr<WallClock> clock = sl.get<WallClock>();
        // India is 5 hours 30 minutes ahead of UTC, so 20:00 UTC on the 4th is 01:30 on the 5th
        // there and gives the 5th.
        return [clock] { return ExchangeTimezoneTime::toIndiaTime(clock->now()).date(); };
    }

    // Turns a typed user name into a profile id, ignoring outer spaces and letter case. Without
    // filter options it finds none.
    static std::function<std::optional<qint64>(const QString&)>
    profileLookup(std::shared_ptr<BookFilterOptions> options) {
        return [options](const QString& userName) -> std::optional<qint64> {
            if (!options)
                return std::nullopt;
            return options->profileIdOf(userName.trimmed(), Qt::CaseInsensitive);
        };
    }

    void registerTools(ToolRegistry& tools) override {
        HistoriesModule* self = this;
        // The dialog a client is redirected to is opened through this tool id. It gets the same
        // context as the page but for the exporter.
        tools.registerTool(MarketWatchToolsDialog::loginHistory,
                           [self](QWidget* context) { showLoginHistoryDialog(context, self->pageContext(false)); });
    }

private:
    // Builds the context for both forms of the login history; `page` is true for the full page and
    // false for the dialog, and decides only whether an exporter is looked up.
    LoginHistoryPageContext pageContext(bool page) {
        ServiceRegistry& sl = m_sl;
        const QString role = sessionRole(sl);
        LoginHistoryPageContext context;
        // The logout callbacks below capture this plain pointer, so they may be called only while
        // the registry still holds the source.
        LoginHistoryRemoteSource* source = sl.get<LoginHistoryRemoteSource>().get();
        context.source = source;
        context.isClient = UserRoles::isClientSessionRole(role);
        context.isAdministrator = UserRoles::isAdminOrSuperAdminSessionRole(role);
        if (page) {
            if (std::shared_ptr<TableExportService> exporter = optionalService<TableExportService>(sl))
                context.exporter = exporter.get();
        }
        std::shared_ptr<BookFilterOptions> options = optionalService<BookFilterOptions>(sl);
        context.filterOptions = options.get();
        context.profileOf = profileLookup(options);
        context.services.logoutSession = [source](qint64 id) { return source->logoutSession(id); };
        context.services.logoutSessions = [source](QList<qint64> ids) { return source->logoutSessions(ids); };
        std::shared_ptr<DeviceIdentity> identity = optionalService<DeviceIdentity>(sl);
        // Shares ownership of the device identity. When none is registered, no session is reported
        // as the current one.
        context.services.isCurrent = [identity](const QString& id, const std::optional<AuthSessionRecord>& record) {
            return identity && identity->isCurrentAuthSession(id, record);
        };
        // A pointer to the hub is captured and not the module, so signing out depends on the hub's
        // lifetime alone.
        SessionHub* hub = &m_hub;
        context.signOut = [hub] { hub->requestSignOut(); };
        return context;
    }

    ServiceRegistry& m_sl;
    SessionHub& m_hub;
    Navigator* m_navigator;
};

} // namespace

std::unique_ptr<FeatureModule> makeHistoriesModule(const ModuleMount& mount) {
    return std::make_unique<HistoriesModule>(mount);
}

} // namespace brakenvale
