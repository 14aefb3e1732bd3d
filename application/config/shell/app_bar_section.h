#pragma once

#include "config/top_bar/common_app_bar.h"
#include "core/navigation/app_bar_tab.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace brakenvale {

class DesktopOpenPages;
class Navigator;
class ShellGates;
class ShellSession;
class ThemeController;

// What every page frame shares, handed over by the composition root. `session` signals on
// every change of the session state and of the trigger settings. `runMenuAction` opens the
// tools and in-place dialogs of menu entries (page entries are navigated by the frame itself).
// `tickerBuilder`, when set, builds the spot-index ticker of the Market Watch tab.
struct ShellServices {
    Navigator* navigator = nullptr;
    DesktopOpenPages* openPages = nullptr;
    const ShellGates* gates = nullptr;
    ShellSession* session = nullptr;
    CommonAppBarContext rail{};
    std::function<void(QWidget* context, const MenuItemData& entry)> runMenuAction{};
    std::function<QWidget*(QWidget* parent, std::function<void(bool)> onVisibilityChanged)> tickerBuilder{};
};

// The owner's inputs of a page frame.
struct AppBarSectionInputs {
    using BodyBuilder =
        std::function<QWidget*(QWidget* parent, const QList<AppBarTab>& tabs, std::function<void(int)> chooseTab)>;

    int selectedIndex = -1;
    std::optional<QString> userRole{};
    std::optional<QString> selectedItemTitle{};
    std::function<void(int)> onTabSelected{};
    std::function<void()> onReload{};
    std::function<void()> onNotification{};
    std::function<QCoro::Task<void>()> onExportPdf{};
    std::function<QCoro::Task<void>()> onExportExcel{};
    bool showExportButtons = false;
    bool tickerVisible = true;
    std::function<void(bool)> onTickerVisibilityChanged{};
    BodyBuilder bodyBuilder{};
};

// The frame of every signed-in page ("app_bar_section"): the rail at the left; to its right
// the spot-index ticker (Market Watch tab only), a 38-high row with the open-pages strip and
// the filter corner button, and the page body. It keeps the tabs of the session's role and
// trigger settings (rebuilt only when what shapes them changed), remembers the menu entry the
// page belongs to, registers the page in the open-pages strip, sets the filter panel's default
// (shown on Market Watch, hidden elsewhere) and turns tab and entry choices into navigation.
class AppBarSection : public QWidget {
    Q_OBJECT

public:
    // `child` is the body when there is no builder or it gives none; the frame takes it.
    AppBarSection(ShellServices services, AppBarSectionInputs inputs, QWidget* child = nullptr,
                  QWidget* parent = nullptr);

    // Update by the owner: a new selected-entry title replaces the selection; a new role
    // rebuilds the tabs.
    void setInputs(AppBarSectionInputs inputs);

    const QList<AppBarTab>& tabs() const { return m_tabs; }
    bool hasDropdown(int index) const;
    const QHash<int, QString>& dropdownSelections() const { return m_dropdownSelections; }
    CommonAppBar* rail() const { return m_rail; }
    QWidget* body() const { return m_body; }
    QWidget* ticker() const { return m_ticker; }
    // How many times the tab list was built.
    int tabBuilds() const { return m_tabBuilds; }

    // The tab-choice callback given to the rail and to the body builder.
    void chooseTab(int index);
    // Reads the session again and updates the rail (runs on every session change).
    void refresh();

    // The shown user name: "DEMO02" unless signed in with a non-empty name.
    static QString shownUserName(bool signedIn, const std::optional<QString>& userName);
    // The strip title of a route without a page title.
    static std::optional<QString> titleForRoute(const QString& routeName);

protected:
    bool event(QEvent* event) override;

private:
    void syncTabsIfNeeded(const QString& role, bool demo);
    void initializeTabs();
    void bindEntries(int tabIndex, QList<MenuItemData>& entries);
    // The tab marked on the rail: the given index, else the tab labelled with the page's entry
    // title or whose menu holds that entry; -1 when none does.
    int shownTabIndex() const;
    void navigateToPage(int tabIndex, const QString& title, const QString& route);
    void setDropdownSelection(int index, const QString& title);
    void registerOpenPage();
    void applyPageFilterDefault();
    void rebuildBody();
    void applyBackground();
    void applyTickerVisibility();
    // Tab goes down the rail, then along the open-pages strip and its filter button, then into
    // the page; the rail and the strip make their controls anew, so this runs after each time.
    void orderTabStops();

    ShellServices m_services;
    AppBarSectionInputs m_in;
    QList<AppBarTab> m_tabs;
    QHash<int, QString> m_dropdownSelections;
    QString m_roleInForce;
    std::optional<QString> m_roleKey;
    std::optional<QString> m_gateKey;
    bool m_demo = false;
    std::optional<int> m_filterAppliedFor;
    int m_tabBuilds = 0;
    QString m_userName;
    std::optional<QString> m_userId;
    CommonAppBar* m_rail = nullptr;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_ticker;
    bool m_tickerTakesSpace = true; // until the ticker says otherwise
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_child;
    QVBoxLayout* m_column;
    QPointer<ThemeController> m_theme;
};

} // namespace brakenvale
