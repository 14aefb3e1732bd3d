#pragma once

#include "config/top_bar/header_clock.h"
#include "core/navigation/app_bar_tab.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace brakenvale {

class ConnectivityStateSource;
class DropdownMenu;
class SessionActions;

// The version of the running program, from the platform's package information.
struct RailVersion {
    QString version{};
    QString build{};
};

// What the page frame hands the rail.
struct CommonAppBarInputs {
    QString shownUserName{};
    int selectedIndex = -1;
    std::function<void(int)> onTabSelected{};
    QList<AppBarTab> tabs{};
    bool showReloadButton = false;
    bool showNotificationButton = false;
    bool showExportButtons = false;
    std::function<void()> onReload{};
    std::function<void()> onNotification{};
    std::function<QCoro::Task<void>()> onExportPdf{};
    std::function<QCoro::Task<void>()> onExportExcel{};
    QHash<int, QString> dropdownSelections{};
    std::optional<QString> userRole{};
    std::optional<QString> shownUserId{};
};

// What the rail reads of the engine: the session actions (lock, sign-out), the connection
// state, the clock, the program version (none until known) and the API environment.
struct CommonAppBarContext {
    SessionActions* actions = nullptr;
    ConnectivityStateSource* connectivity = nullptr;
    HeaderClock::Clock clock{};
    std::optional<RailVersion> version{};
    bool productionLocked = false;
    QString environmentLabel{}; // "PROD", "UAT" or "STAGE"
};

// The navigation rail along the left edge of every signed-in page ("common_app_bar"): the logo
// with the connection dot (and, expanded, the India-time clock), the role's tabs ("nav_tab_" +
// label) with their pop-out menus, the page's action buttons and the theme switch, and the user
// section with the lock and logout buttons. 84 wide collapsed (its start) and 232 expanded.
class CommonAppBar : public QFrame {
    Q_OBJECT

public:
    enum class ExportFormat { pdf, excel };
    static constexpr int kCollapsedWidth = 84;
    static constexpr int kExpandedWidth = 232;

    CommonAppBar(CommonAppBarInputs inputs, CommonAppBarContext context, QWidget* parent = nullptr);
    ~CommonAppBar() override;

    // Update by the owner: a change of the selected tab collapses the export buttons. Inputs that
    // show the same rail (only their callbacks are new) keep its controls, which call the
    // callbacks in force when pressed.
    void setInputs(CommonAppBarInputs inputs);
    const CommonAppBarInputs& inputs() const { return m_in; }
    // Makes the controls anew in the colours of the theme in force.
    void restyle() { rebuild(); }
    // Whether two inputs show the same rail: the same tabs, selection, buttons and user.
    static bool showSameRail(const CommonAppBarInputs& a, const CommonAppBarInputs& b);
    // The same but for which tab is selected and what its entry chose: the rail's controls stay,
    // and only its tabs show the new selection.
    static bool showSameRailBesidesSelection(const CommonAppBarInputs& a, const CommonAppBarInputs& b);

    bool labelsShown() const { return m_showLabels; }
    int targetWidth() const { return m_showLabels ? kExpandedWidth : kCollapsedWidth; }
    void toggleLabels();
    std::optional<int> openDropdownIndex() const { return m_openDropdownIndex; }
    DropdownMenu* openMenu() const;
    bool exportButtonsShown() const { return m_showExportButtons; }
    std::optional<ExportFormat> exportingFormat() const { return m_exportingFormat; }
    bool isLocking() const { return m_isLocking; }

    // The label a tab shows: the chosen entry's title for the selected tab, else its title.
    static QString tabLabel(const CommonAppBarInputs& inputs, int index);
    // The version badge: "—" before the version is known; the environment is added except for
    // clients and when production is locked.
    static QString versionBadge(const std::optional<RailVersion>& version, const std::optional<QString>& role,
                                bool productionLocked, const QString& environment);
    // A self-lock failure as the toast says it.
    static QString lockFailureText(const QString& message);

    // The tab tap (menu toggle, or the tab callback for a tab without a menu).
    void tapTab(int index);
    QCoro::Task<void> runExport(ExportFormat format);
    // Asks for confirmation, then locks the account and signs out.
    void requestSelfLock();
    QCoro::Task<void> performSelfLock();

Q_SIGNALS:
    // The rail's controls were made anew (a new role, labels, export state): their place in
    // the window's Tab order is set again by the owner.
    void rebuilt();

private:
    void rebuild();
    // Shows the selection of `m_in` on the tabs as they stand.
    void showSelection();
    QWidget* buildLogo();
    QWidget* buildTabs();
    QWidget* buildRightSection();
    QWidget* buildUserSection();
    void showDropdown(int index);
    void closeDropdown();
    void updateConnectivity();
    void startExport(ExportFormat format);

    CommonAppBarInputs m_in;
    CommonAppBarContext m_ctx;
    bool m_showLabels = false;
    std::optional<int> m_openDropdownIndex;
    std::optional<int> m_hoveredIndex;
    bool m_showExportButtons = false;
    std::optional<ExportFormat> m_exportingFormat;
    bool m_isLocking = false;
    QPointer<DropdownMenu> m_menu;
    QPointer<QWidget> m_content;
    QPointer<PulsingDot> m_dot;
    QPointer<QWidget> m_logo;
    QHash<int, QPointer<QWidget>> m_tabWidgets;
    QVBoxLayout* m_layout;
    QVariantAnimation* m_widthAnimation;
};

} // namespace brakenvale
