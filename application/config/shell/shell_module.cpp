/*
 * Wires the page frame into the application as a feature module. One shared ShellServices is
 * filled in stages: navigator, strip and session in the constructor, gates, actions and
 * environment in registerPages(), and the menu runner in registerTools(). Each AppBarSection
 * copies the bundle when it is built, so a field set later does not reach frames that already
 * exist. Session transitions run from the hub through HubShellSession::changed to the frames and
 * to listeners registered through SectionFrameServices.
 */
#include "config/shell/shell_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/session_actions.h"
#include "config/top_bar/shell_gates.h"
#include "core/di/service_registry.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/network/api_environment_state.h"
#include "core/network/auth_handler.h"
#include "core/router/page_registry.h"
#include "core/router/route_placeholder_page.h"
#include "core/router/tool_registry.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/state/page_choices.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "core/widgets/desktop/screens/page_choices_scope.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kShellMarketWatchRoute{"/market-watch"};
constexpr QLatin1StringView kShellHomeRoute{"/home"};

// The top bar's gates over the session's trigger settings.
class TriggerSettingGates final : public ShellGates {
public:
    explicit TriggerSettingGates(std::shared_ptr<const SessionTriggerSettingsStore> store)
        : m_settings(std::move(store)) {}

    // The role is passed on as it came; the rules themselves live in the settings object, and this
    // class only adapts it to the interface the top bar knows.
    bool showOperationsTab(const QString& role) const override { return m_settings.showOperationsTab(role); }
    bool showSurveillanceTab(const QString& role) const override { return m_settings.showSurveillanceTab(role); }
    bool showCreateUserMenuItem(const QString& role) const override { return m_settings.showCreateUserMenuItem(role); }
    bool showSettlementProgressMenuItem(const QString& role) const override {
        return m_settings.showSettlementProgressMenuItem(role);
    }
    bool showIndianTokenUpdateMenuItem(const QString& role) const override {
        return m_settings.showIndianTokenUpdateMenuItem(role);
    }
    bool showProfitLossReportMenuItem(const QString& role) const override {
        return m_settings.showProfitLossReportMenuItem(role);
    }
    bool showManualTradeMenuItem(const QString& role) const override {
        return m_settings.showManualTradeMenuItem(role);
    }
    bool showDeleteTradeActions(const QString& role) const override { return m_settings.showDeleteTradeActions(role); }
    bool showRejectTradeActions(const QString& role) const override { return m_settings.showRejectTradeActions(role); }
    bool enabled(const QString& key) const override { return m_settings.enabled(key); }
    int revision() const override { return m_settings.revision(); }

private:
    SessionTriggerSettings m_settings;
};

// The session as the page frame reads it, following the session hub.
class HubShellSession final : public ShellSession {
public:
    // The snapshots are dropped on purpose of the interface: changed() carries no data, and
    // listeners call view() for the present state.
    HubShellSession(SessionHub& hub, QObject* parent) : ShellSession(parent), m_hub(&hub) {
        // Every transition of the session holder, not only a new session: the gates read
        // settings that arrive after the sign-in.
        hub.onTransition(this, [this](const SessionSnapshot&, const SessionSnapshot&) { Q_EMIT changed(); });
    }

    ShellSessionView view() const override {
        // A default view means signed out. It is returned both when the hub is gone and when it
        // has no session, and the frame then shows its fallback user name.
        ShellSessionView out;
        if (!m_hub || !m_hub->current())
            return out;
        const SignedInSession& session = *m_hub->current();
        out.signedIn = true;
        out.demo = session.demo;
        out.userName = session.userName;
        out.userId = session.userId;
        out.role = session.role;
        out.name = session.name;
        return out;
    }

private:
    // Guarded, so a view asked for after the hub is destroyed reads as signed out.
    QPointer<SessionHub> m_hub;
};

// A gated body's top bar inputs: its section's tab, its title in the open-pages strip and its
// export actions.
AppBarSectionInputs gatedSectionInputs(const GatedSectionFrame& gated) {
    // No role is set, so the frame takes it from the session alone. With no reload callback
    // either, the reload button appears only when the section sits on tab 0.
    AppBarSectionInputs inputs;
    inputs.selectedIndex = gated.tabIndex();
    inputs.selectedItemTitle = gated.title();
    inputs.onExportPdf = gated.onExportPdf();
    inputs.onExportExcel = gated.onExportExcel();
    // Both conditions count: a section that has exports but shows no body at the moment gets no
    // export buttons.
    inputs.showExportButtons = gated.hasExports() && gated.body();
    return inputs;
}

class ShellModule final : public FeatureModule {
public:
    // The session adapter is a child of the mount's root, which owns it. Gates and actions are
    // left for registerPages(), where they are looked up in the registry.
    explicit ShellModule(const ModuleMount& mount) : m_sl(mount.services), m_shell(std::make_shared<ShellServices>()) {
        m_shell->navigator = mount.navigator;
        m_shell->openPages = mount.openPages;
        m_shell->session = new HubShellSession(mount.session, mount.root);
        m_shell->rail.connectivity = mount.connectivity;
        m_shell->rail.version =
            RailVersion{QStringLiteral(BRAKENVALE_VERSION), QString::number(BRAKENVALE_BUILD_NUMBER)};
    }

    void registerServices(ServiceRegistry& services) override {
        // The registry gets the same object, not a copy, so whoever holds the pointer also sees
        // the fields that registerPages() and registerTools() fill in later.
        services.registerInstance<ShellServices>(m_shell);
        ServiceRegistry* sl = &m_sl;
        std::shared_ptr<ShellServices> shell = m_shell;
        services.registerLazySingleton<SectionFrameServices>([sl, shell] {
            auto out = std::make_shared<SectionFrameServices>();
            // Looked up when the services are first requested, not at registration, so the
            // settings store need only be registered by then.
            std::shared_ptr<const SessionTriggerSettingsStore> store = sl->get<SessionTriggerSettingsStore>();
            // Reads the session anew on every call, so callers should ask again after a change
            // instead of keeping a view. A missing role becomes an empty string.
            out->session = [shell, store] {
                SectionSessionView view;
                const ShellSessionView session = shell->session ? shell->session->view() : ShellSessionView{};
                view.signedIn = session.signedIn;
                view.role = session.role.value_or(QString());
                view.triggers = SessionTriggerSettings(store);
                return view;
            };
            QPointer<ShellSession> session(shell->session);
            // Listens to two sources, because trigger settings can change without a session
            // transition. A listener may therefore run twice around one sign-in and must tolerate
            // that. Qt drops both connections when the owner is destroyed.
            out->onSessionChange = [session, store](QObject* owner, std::function<void()> listener) {
                if (session)
                    QObject::connect(session.data(), &ShellSession::changed, owner, listener);
                QObject::connect(store.get(), &SessionTriggerSettingsStore::changed, owner, listener);
            };
            // Decided once, when the services are first built; without an AuthHandler the callback
            // keeps its default.
            if (sl->isRegistered<AuthHandler>()) {
                std::shared_ptr<AuthHandler> auth = sl->get<AuthHandler>();
                out->scheduleMarketWatch = [auth](QObject* page) {
                    auth->scheduleMarketWatchIfLoggedInWithoutPermission(page);
                };
            }
            out->tabIndexForRole = [shell](AppSection section, const QString& role) {
                switch (section) {
                // The view section has a fixed place, while the places of the others are worked
                // out from the role.
                case AppSection::view:
                    return 2;
                case AppSection::report:
                    return AppBarTabs::reportTabIndexForRole(role);
                case AppSection::tools:
                    return AppBarTabs::toolsTabIndexForRole(role);
                case AppSection::operations:
                    return AppBarTabs::operationsTabIndexForRole(role);
                case AppSection::surveillance:
                    // The gates are read at call time, so this works although registerPages() sets
                    // them after the lambda may have been made; until then the answer is -1.
                    return shell->gates ? AppBarTabs::surveillanceTabIndexForRole(role, *shell->gates) : -1;
                }
                return -1;
            };
            return out;
        });
    }

    void registerPages(PageRegistry& pages) override {
        m_gates = std::make_shared<TriggerSettingGates>(m_sl.get<SessionTriggerSettingsStore>());
        // The bundle holds a plain pointer; m_gates is what keeps the object alive.
        m_shell->gates = m_gates.get();
        if (m_sl.isRegistered<SessionActions>()) {
            m_actions = m_sl.get<SessionActions>();
            m_shell->rail.actions = m_actions.get();
        }
        std::shared_ptr<ApiEnvironmentState> environment = m_sl.get<ApiEnvironmentState>();
        // Lock and label are read once, here, and every frame built later copies these values.
        m_shell->rail.productionLocked = environment->isProdTrue();
        m_shell->rail.environmentLabel = apiEnvironmentName(environment->current()).toUpper();

        // Every signed-in route opens inside the page frame; a feature that has no page yet
        // shows the plain "not available" body there.
        std::shared_ptr<ShellServices> shell = m_shell;
        // The frame callback does not use gates and actions by name, but capturing them keeps
        // alive the objects that the bundle's plain pointers refer to. Removing the captures would
        // tie those objects to the module's own lifetime.
        std::shared_ptr<ShellGates> gates = m_gates;
        std::shared_ptr<SessionActions> actions = m_actions;
        ServiceRegistry* sl = &m_sl;
        pages.setFrame([shell, gates, actions, sl](const PageRequest& request, QWidget* body) -> QWidget* {
            AppBarSection* section = nullptr;
            // A null body also fails this cast and takes the other branch, where AppBarSection
            // supplies an empty body itself.
            if (auto* gated = qobject_cast<GatedSectionFrame*>(body)) {
                section = new AppBarSection(*shell, gatedSectionInputs(*gated), body, request.parent);
                QPointer<AppBarSection> guard(section);
                // The section is the connection's context, so the link ends with the frame; gated
                // is the sender and thus exists while the signal is delivered.
                QObject::connect(gated, &GatedSectionFrame::sectionChanged, section, [guard, gated] {
                    if (guard)
                        guard->setInputs(gatedSectionInputs(*gated));
                });
            } else {
                AppBarSectionInputs inputs;
                // Only the title is known, so selectedIndex stays -1 and the frame finds its tab
                // by matching labels, then menu entries.
                inputs.selectedItemTitle = request.title;
                section = new AppBarSection(*shell, std::move(inputs), body, request.parent);
            }
            // What the page's screens applied comes back with the page in the same session.
            if (sl->isRegistered<PageChoices>()) {
                std::shared_ptr<PageChoices> choices = sl->get<PageChoices>();
                new PageChoicesScope(request.routeName, choices, section);
                // A page's kept state holder lasts while its tab is open in the strip.
                if (DesktopOpenPages* strip = shell->openPages) {
                    // A weak pointer, so that this connection does not prolong the life of the
                    // choices.
                    std::weak_ptr<PageChoices> kept = choices;
                    QPointer<DesktopOpenPages> watched(strip);
                    QObject::connect(strip, &DesktopOpenPages::changed, section, [kept, watched] {
                        std::shared_ptr<PageChoices> live = kept.lock();
                        if (!live || !watched)
                            return;
                        QStringList open;
                        for (const DesktopOpenPage& page : watched->pages())
                            open << page.routeName;
                        // Takes the full list of routes still open, not the one that closed: with
                        // A and B open, closing B passes just A. Every live frame has its own
                        // connection, so one change of the strip can repeat the call with the same
                        // list.
                        live->keepHoldersOf(open);
                    });
                }
            }
            return section;
        });
        pages.setFallbackBody([](const PageRequest& request) -> QWidget* {
            return new RoutePlaceholderPage(request.routeName, request.title, request.parent);
        });
    }

    void subscribeSession(SessionHub& hub) override {
        // The open-pages strip belongs to one session: every sign-out empties it, so no chip of
        // one user's pages reaches the next user.
        QPointer<DesktopOpenPages> strip(m_shell->openPages);
        // The guarded pointer lets the callback run harmlessly when the strip has already been
        // destroyed.
        hub.onSigningOut(m_shell->session, SignOutStep::pages, [strip] {
            if (strip)
                strip->clear();
        });
    }

    void registerTools(ToolRegistry& tools) override {
        // Tools open over the market watch, or over the home page.
        tools.setToolHostRoutes({kShellMarketWatchRoute, kShellHomeRoute});
        // Captured as a plain pointer and consulted at each tap, so tools registered after this
        // call are found too; the registry must outlive every frame that holds the callable.
        const ToolRegistry* registry = &tools;
        Navigator* navigator = m_shell->navigator;
        // Frames copy this callable when they are built, so it has to be set before the first one;
        // in a frame without it, entries that are not pages do nothing when tapped.
        m_shell->runMenuAction = [registry, navigator](QWidget* context, const MenuItemData& entry) {
            registry->runMenuAction(navigator, context, entry);
        };
    }

private:
    ServiceRegistry& m_sl;
    std::shared_ptr<ShellServices> m_shell;
    // These two own what m_shell->gates and m_shell->rail.actions point to; replacing either means
    // updating the plain pointer as well.
    std::shared_ptr<ShellGates> m_gates;
    std::shared_ptr<SessionActions> m_actions;
};

} // namespace

std::unique_ptr<FeatureModule> makeShellModule(const ModuleMount& mount) {
    return std::make_unique<ShellModule>(mount);
}

} // namespace brakenvale
