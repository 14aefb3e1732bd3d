/*
 * Puts a page inside the signed-in frame and keeps it in step with the session. The owner's inputs
 * and the session view meet in refresh(), which settles the role, rebuilds the tabs when needed
 * and hands the rail one full set of inputs. Choices travel back through chooseTab() for tabs and
 * through the taps set by bindEntries() for menu entries, and both may replace the current route.
 * A tab rebuild also rebuilds the body, since its builder receives the tab list. Navigation can
 * destroy the frame, so callbacks hold guarded pointers and deferred work checks them.
 */
#include "config/shell/app_bar_section.h"

#include "config/shell/shell_session.h"
#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/shell_gates.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/navigation/desktop_open_pages_bar.h"
#include "core/navigation/shell_palette.h"
#include "core/router/navigator.h"
#include "core/router/page_first_focus.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/filter_corner_button.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// Gates that pass nothing, for a frame built without trigger settings.
class NoGates : public ShellGates {
public:
    bool showOperationsTab(const QString&) const override { return false; }
    bool showSurveillanceTab(const QString&) const override { return false; }
    bool showCreateUserMenuItem(const QString&) const override { return false; }
    bool showSettlementProgressMenuItem(const QString&) const override { return false; }
    bool showIndianTokenUpdateMenuItem(const QString&) const override { return false; }
    bool showProfitLossReportMenuItem(const QString&) const override { return false; }
    bool showManualTradeMenuItem(const QString&) const override { return false; }
    bool showDeleteTradeActions(const QString&) const override { return false; }
    bool showRejectTradeActions(const QString&) const override { return false; }
    bool enabled(const QString&) const override { return false; }
    int revision() const override { return 0; }
};

// The fallback is a static, so the returned reference stays valid after the call.
const ShellGates& gatesOf(const ShellServices& services) {
    static const NoGates none;
    return services.gates ? *services.gates : none;
}

} // namespace

AppBarSection::AppBarSection(ShellServices services, AppBarSectionInputs inputs, QWidget* child, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_in(std::move(inputs)), m_child(child) {
    setObjectName(QStringLiteral("app_bar_section"));
    setAutoFillBackground(true);
    // The title is stored under the index as given, even -1; refresh() moves it to the right tab
    // for the rail.
    if (m_in.selectedItemTitle && !m_in.selectedItemTitle->isEmpty())
        setDropdownSelection(m_in.selectedIndex, *m_in.selectedItemTitle);

    // First set-up: the input role is the role in force until the session says otherwise.
    m_roleInForce = m_in.userRole.value_or(QString());
    m_roleKey = m_roleInForce;
    // Role and gate key are recorded along with the first build, so the refresh() at the end of
    // the constructor builds again only if the session brings a different role or gate key.
    m_gateKey = AppBarTabs::gateKey(m_roleInForce, m_demo, gatesOf(m_services));
    // m_rail is still null here, which makes initializeTabs() skip rebuildBody(); the body needs
    // m_column and is built further down.
    initializeTabs();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 0, 10);
    row->setSpacing(10);
    m_rail = new CommonAppBar({}, m_services.rail, this);
    m_rail->setProperty(PageFirstFocus::kChromeProperty, true);
    row->addWidget(m_rail);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 10, 0);
    m_column->setSpacing(0);
    if (m_in.selectedIndex == 0 && m_services.tickerBuilder) {
        // The ticker takes its row only while it says it takes space and the owner shows it.
        QPointer<AppBarSection> self(this);
        // The builder may report before it returns. m_ticker is then still null and only the flag
        // is recorded, which is why the visibility is applied once more after the ticker joins the
        // column.
        m_ticker = m_services.tickerBuilder(this, [self](bool takesSpace) {
            if (!self)
                return;
            self->m_tickerTakesSpace = takesSpace;
            self->applyTickerVisibility();
            if (self->m_in.onTickerVisibilityChanged)
                self->m_in.onTickerVisibilityChanged(takesSpace);
        });
        if (m_ticker)
            m_column->addWidget(m_ticker);
        applyTickerVisibility();
    }
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("app_bar_strip_row"));
    strip->setFixedHeight(38);
    strip->setProperty(PageFirstFocus::kChromeProperty, true);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(8);
    // The strip of chips needs both services; without them a stretch fills its place and keeps the
    // filter button at the right edge.
    if (m_services.openPages && m_services.navigator) {
        auto* chips = new DesktopOpenPagesBar(*m_services.openPages, *m_services.navigator, strip);
        connect(chips, &DesktopOpenPagesBar::chipsRebuilt, this, &AppBarSection::orderTabStops);
        stripRow->addWidget(chips, 1);
    } else {
        stripRow->addStretch(1);
    }
    stripRow->addWidget(new FilterCornerButton(strip), 0, Qt::AlignVCenter);
    m_column->addWidget(strip);
    m_strip = strip;
    connect(m_rail, &CommonAppBar::rebuilt, this, &AppBarSection::orderTabStops);
    row->addLayout(m_column, 1);
    rebuildBody();

    if (m_services.session)
        connect(m_services.session, &ShellSession::changed, this, &AppBarSection::refresh);
    refresh();
    // The route of this page is known once the navigator has mounted it.
    QTimer::singleShot(0, this, &AppBarSection::registerOpenPage);
    applyPageFilterDefault();
    applyBackground();
    orderTabStops();
}

// Chains each focusable control to the one before it. With rail controls A and B and strip control
// C it sets A to B, then B to C; with fewer than two controls nothing is changed.
void AppBarSection::orderTabStops() {
    QWidgetList stops;
    const auto collect = [&stops](QWidget* root) {
        if (!root)
            return;
        // Children come in the order they were made, which is the order of their layouts.
        for (QWidget* widget : root->findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) &&
                !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                stops << widget;
    };
    collect(m_rail);
    collect(m_strip);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void AppBarSection::setInputs(AppBarSectionInputs inputs) {
    // Both comparisons must come before the move, which overwrites the old inputs. An unchanged
    // title leaves the present selection alone, and so does a change to an empty or absent one.
    const bool titleChanged = inputs.selectedItemTitle != m_in.selectedItemTitle;
    const bool roleChanged = inputs.userRole != m_in.userRole;
    m_in = std::move(inputs);
    if (titleChanged && m_in.selectedItemTitle && !m_in.selectedItemTitle->isEmpty())
        setDropdownSelection(m_in.selectedIndex, *m_in.selectedItemTitle);
    if (roleChanged) {
        // The owner's role applies first; the refresh() below then puts the role of a signed-in
        // session over it, if there is one.
        m_roleInForce = m_in.userRole.value_or(QString());
        m_roleKey = m_roleInForce;
        m_gateKey.reset();
        initializeTabs();
        m_gateKey = AppBarTabs::gateKey(m_roleInForce, m_demo, gatesOf(m_services));
    }
    applyTickerVisibility();
    refresh();
}

void AppBarSection::applyTickerVisibility() {
    if (m_ticker)
        m_ticker->setVisible(m_in.tickerVisible && m_tickerTakesSpace);
}

bool AppBarSection::hasDropdown(int index) const {
    return index >= 0 && index < m_tabs.size() && m_tabs.at(index).hasDropdown();
}

QString AppBarSection::shownUserName(bool signedIn, const std::optional<QString>& userName) {
    if (signedIn && userName && !userName->isEmpty())
        return *userName;
    return QStringLiteral("DEMO02");
}

// Exact, case-sensitive matches only. For any other route the empty result makes
// registerOpenPage() leave the strip unchanged.
std::optional<QString> AppBarSection::titleForRoute(const QString& routeName) {
    if (routeName == QLatin1String("/market-watch"))
        return QStringLiteral("Market Watch");
    if (routeName == QLatin1String("/dashboard"))
        return QStringLiteral("Dashboard");
    if (routeName == QLatin1String("/tools"))
        return QStringLiteral("Tools");
    return std::nullopt;
}

void AppBarSection::refresh() {
    const ShellSessionView view = m_services.session ? m_services.session->view() : ShellSessionView{};
    m_userName = shownUserName(view.signedIn, view.userName);
    QString role = m_in.userRole.value_or(QString());
    m_userId.reset();
    if (view.signedIn) {
        // The session's role wins over the owner's only while signed in; a signed-in session
        // without a role keeps the owner's.
        if (view.role)
            role = *view.role;
        // An id made of blanks counts as no id.
        const QString id = view.userId.value_or(QString()).trimmed();
        if (!id.isEmpty())
            m_userId = id;
    }
    // This must precede the rail inputs: shownTabIndex() and rail.tabs read m_tabs, which may be
    // replaced here.
    syncTabsIfNeeded(role, view.demo);
    registerOpenPage();

    CommonAppBarInputs rail;
    rail.shownUserName = m_userName;
    rail.selectedIndex = shownTabIndex();
    QPointer<AppBarSection> self(this);
    rail.onTabSelected = [self](int index) {
        if (self)
            self->chooseTab(index);
    };
    rail.tabs = m_tabs;
    // Tab 0 shows the reload button even without a callback; elsewhere the callback decides.
    rail.showReloadButton = m_in.selectedIndex == 0 || static_cast<bool>(m_in.onReload);
    rail.showNotificationButton = m_in.selectedIndex == 0;
    rail.showExportButtons = m_in.showExportButtons;
    rail.onReload = m_in.onReload;
    rail.onNotification = m_in.onNotification;
    rail.onExportPdf = m_in.onExportPdf;
    rail.onExportExcel = m_in.onExportExcel;
    rail.dropdownSelections = m_dropdownSelections;
    // A page built for a menu entry without its tab index marks the tab that holds the entry.
    if (rail.selectedIndex >= 0 && rail.dropdownSelections.contains(-1))
        rail.dropdownSelections.insert(rail.selectedIndex, rail.dropdownSelections.take(-1));
    if (!role.isEmpty())
        rail.userRole = role;
    rail.shownUserId = m_userId;
    // The -1 entry was moved only in the rail's copy. With {-1: X} and shown tab 3 the rail gets
    // {3: X}, while the member keeps -1, so the place is worked out afresh after the tabs change.
    m_rail->setInputs(std::move(rail));
}

int AppBarSection::shownTabIndex() const {
    if (m_in.selectedIndex >= 0 || !m_in.selectedItemTitle)
        return m_in.selectedIndex;
    const QString& title = *m_in.selectedItemTitle;
    // Labels of all tabs are tried before any menu, so a tab named like the title wins over an
    // equal entry in an earlier tab's menu.
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).label == title)
            return i;
    }
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (!m_tabs.at(i).items)
            continue;
        for (const MenuItemData& entry : *m_tabs.at(i).items) {
            if (entry.label == title)
                return i;
        }
    }
    return -1;
}

// Role and demo flag are stored even when nothing is rebuilt. The gate key is compared beside the
// role so that a change of trigger settings under the same role can still rebuild the tabs.
void AppBarSection::syncTabsIfNeeded(const QString& role, bool demo) {
    m_roleInForce = role;
    m_demo = demo;
    const QString gateKey = AppBarTabs::gateKey(role, demo, gatesOf(m_services));
    if (m_roleKey == role && m_gateKey == gateKey)
        return;
    m_roleKey = role;
    m_gateKey = gateKey;
    initializeTabs();
}

// Each build yields new entries without this frame's taps, so they are bound again every time
// before the body builder sees them.
void AppBarSection::initializeTabs() {
    m_tabs = AppBarTabs::build(m_roleInForce, gatesOf(m_services));
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].items)
            bindEntries(i, *m_tabs[i].items);
    }
    ++m_tabBuilds;
    if (m_rail)
        rebuildBody();
}

void AppBarSection::bindEntries(int tabIndex, QList<MenuItemData>& entries) {
    QPointer<AppBarSection> self(this);
    for (MenuItemData& entry : entries) {
        // Taken by value before onTap is set, so the closure neither refers into a list that a
        // rebuild replaces nor contains itself.
        const MenuItemData copy = entry;
        entry.onTap = [self, tabIndex, copy] {
            if (!self)
                return;
            // Page entries are navigated here. Other kinds go to runMenuAction through a local
            // copy of the callable, which stays alive even if the action destroys the frame; an
            // unset one does nothing.
            if (copy.action.kind == MenuAction::Kind::page)
                self->navigateToPage(tabIndex, copy.label, copy.action.route);
            else if (const auto run = self->m_services.runMenuAction)
                run(self, copy);
        };
    }
}

void AppBarSection::navigateToPage(int tabIndex, const QString& title, const QString& route) {
    if (tabIndex == -1)
        return;
    // Selection and rail are updated first, while the frame surely still exists.
    setDropdownSelection(tabIndex, title);
    refresh();
    if (m_services.openPages)
        m_services.openPages->open(route, title);
    // The replacement may discard this page at once: nothing runs after it.
    if (m_services.navigator)
        m_services.navigator->pushReplacementNamed(route);
}

void AppBarSection::setDropdownSelection(int index, const QString& title) {
    // Clearing first keeps at most one selection across all tabs; refresh() relies on this when it
    // moves the -1 entry.
    m_dropdownSelections.clear();
    m_dropdownSelections.insert(index, title);
}

void AppBarSection::chooseTab(int index) {
    // Copied before navigating, because the replacement may delete this frame and m_in with it;
    // the final call uses locals only.
    const std::function<void(int)> owner = m_in.onTabSelected;
    QPointer<AppBarSection> self(this);
    QString route;
    QString title;
    if (index == 0) {
        route = QStringLiteral("/market-watch");
        title = QStringLiteral("Market Watch");
    } else if (index == 1) {
        route = QStringLiteral("/dashboard");
        title = QStringLiteral("Dashboard");
    } else if (index >= 0 && index == AppBarTabs::tabIndex(m_tabs, QStringLiteral("Tools"))) {
        // Tools is found by label since its position depends on the role's tabs. Tabs other than
        // this one, 0 and 1 have no route here and are only reported to the owner.
        route = QStringLiteral("/tools");
        title = QStringLiteral("Tools");
    }
    if (!route.isEmpty()) {
        if (m_services.openPages)
            m_services.openPages->open(route, title);
        if (m_services.navigator)
            m_services.navigator->pushReplacementNamed(route);
    }
    if (owner)
        owner(index);
}

// Runs on every refresh() as well as from the constructor's timer; a call made before the
// navigator knows the route does nothing.
void AppBarSection::registerOpenPage() {
    if (!m_services.navigator || !m_services.openPages)
        return;
    const std::optional<RouteInfo> route = m_services.navigator->routeOf(this);
    if (!route || route->name.isEmpty())
        return;
    // A title that is set but empty still wins over the route's own: on /tools an empty title
    // registers nothing, an absent one registers "Tools".
    const std::optional<QString> title = m_in.selectedItemTitle ? m_in.selectedItemTitle : titleForRoute(route->name);
    if (title && !title->isEmpty())
        m_services.openPages->open(route->name, *title);
}

void AppBarSection::applyPageFilterDefault() {
    if (m_filterAppliedFor == m_in.selectedIndex)
        return;
    // Remembering the index keeps a repeated call for the same tab from overriding what the user
    // chose since.
    m_filterAppliedFor = m_in.selectedIndex;
    QPointer<AppBarSection> self(this);
    const bool visible = m_in.selectedIndex == 0;
    // Deferred to the event loop, so the frame can be placed in its window before the window
    // context is looked up.
    QTimer::singleShot(0, this, [self, visible] {
        if (!self)
            return;
        if (WindowContext* context = WindowContext::of(self); context && context->headerFiltersVisible() != visible)
            context->setHeaderFiltersVisible(visible);
    });
}

// Takes the builder's widget, else the child, else an empty placeholder, and swaps it in. It runs
// from the constructor and after tab builds only, so a new builder in setInputs() waits for the
// next build.
void AppBarSection::rebuildBody() {
    QWidget* body = nullptr;
    if (m_in.bodyBuilder) {
        QPointer<AppBarSection> self(this);
        body = m_in.bodyBuilder(this, m_tabs, [self](int index) {
            if (self)
                self->chooseTab(index);
        });
    }
    if (!body)
        body = m_child;
    if (!body) {
        body = new QWidget(this);
        body->setObjectName(QStringLiteral("app_bar_section_empty_body"));
    }
    if (body == m_body)
        return;
    // A built body is deleted later, not at once, because a handler inside it may have started
    // this rebuild. The child is only hidden, since a later rebuild can fall back to it.
    if (m_body && m_body != m_child)
        m_body->deleteLater();
    else if (m_body)
        m_body->hide();
    m_body = body;
    body->setParent(this);
    // The stretch gives the body all height left by the ticker and the strip. Changing a widget's
    // parent hides it, hence the show() after this.
    m_column->addWidget(body, 1);
    body->show();
}

bool AppBarSection::event(QEvent* event) {
    if (event->type() == QEvent::Show) {
        ThemeController* theme = ThemeController::of(this);
        // A frame can be shown many times; comparing with the stored controller avoids one more
        // connection, and one more restyle, for every show.
        if (theme && theme != m_theme) {
            m_theme = theme;
            connect(theme, &ThemeController::darkChanged, this, [this] {
                applyBackground();
                m_rail->restyle();
            });
        }
        applyBackground();
    }
    return QWidget::event(event);
}

void AppBarSection::applyBackground() {
    QPalette palette = this->palette();
    // Works through the auto-fill set in the constructor, which paints the Window colour; starting
    // from the current palette keeps the other colours.
    palette.setColor(QPalette::Window, ThemePalette::of(this).role(VisualRole::pageBackground));
    setPalette(palette);
}

} // namespace brakenvale
