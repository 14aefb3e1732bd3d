// Every dialog of the client by the keyboard alone. Each row brings the keyboard to the control a
// person opens the dialog from and presses the key that opens it there; then the dialog starts
// with the keyboard inside it, Tab and Shift+Tab go round its own controls and reach each of them,
// never the page beneath, and Escape closes it with the keyboard back on the control that opened
// it. The dialogs are found in the client's sources (the functions that show one), so a new one
// without a row here fails.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/platform/multi_window.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "sandbox/activity_log_routes.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/support/run_task.h"
#include "tests/support/source_sites.h"
#include "tests/support/table_columns.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace brakenvale::test {
namespace {

// More Tab presses than any dialog's ring holds stops.
constexpr int kMostStops = 200;
// More Tab presses than the window's ring holds stops, to reach a control that opens a dialog.
constexpr int kMostWindowStops = 400;

using Step = std::function<::testing::AssertionResult(JourneyTest&)>;

// One dialog opened from the keyboard: the function that shows it ("Class::function", as its
// source names it, told apart by `variant` where one function shows several), the account that
// reaches it, its title as it shows, the steps that bring the keyboard to the control it opens
// from, and the keys pressed there (Enter on a button, or a menu walked by its arrows).
struct DialogKeysRow {
    const char* site;
    const char* variant;
    const char* account;
    const char* title;
    Step reach;
    Step open;
};

void PrintTo(const DialogKeysRow& row, std::ostream* out) {
    *out << row.site << ' ' << row.variant;
}

std::string dialogKeysRowName(const ::testing::TestParamInfo<DialogKeysRow>& info) {
    std::string name;
    for (const char* part : {info.param.site, info.param.variant})
        for (const char* c = part; c && *c; ++c)
            if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
                name += *c;
    return name;
}

bool inside(const QWidget* scope, const QWidget* widget) {
    return scope && widget && (widget == scope || scope->isAncestorOf(widget));
}

// Presses Tab until the focused widget is one `wanted` accepts; a list that opened as Tab came
// to it is closed again.
::testing::AssertionResult tabUntil(const std::function<bool(QWidget*)>& wanted, const QString& what) {
    for (int press = 0; press <= kMostWindowStops; ++press) {
        if (QWidget* focused = QApplication::focusWidget(); focused && wanted(focused))
            return ::testing::AssertionSuccess();
        if (press < kMostWindowStops)
            JourneyTest::pressKey(Qt::Key_Tab);
        if (QApplication::activePopupWidget())
            JourneyTest::pressKey(Qt::Key_Escape);
    }
    return ::testing::AssertionFailure() << "Tab does not reach " << what.toStdString();
}

bool showsButton(QWidget* widget, const QString& text) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    return button && button->isVisible() && (button->text() == text || button->accessibleName() == text);
}

// The page of `route`, with the keyboard brought by Tab to its button that reads `button`.
Step buttonOnPage(const char* route, const char* button) {
    return [route, button](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString name = QLatin1String(route);
        if (journey.openRoute(name) != name)
            return ::testing::AssertionFailure() << route << " does not open";
        journey.waitForStill();
        const QString text = QLatin1String(button);
        if (!waitUntil([&] {
                for (QWidget* widget : journeyVisibleWidgets(&journey.window()))
                    if (showsButton(widget, text) && widget->isEnabled())
                        return true;
                return false;
            }))
            return ::testing::AssertionFailure() << route << " shows no " << button;
        return tabUntil([&](QWidget* focused) { return showsButton(focused, text); }, text);
    };
}

// The page of `route`, with the keyboard brought by Tab to its control of object name `name`.
Step namedOnPage(const char* route, const char* name) {
    return [route, name](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString page = QLatin1String(route);
        if (journey.openRoute(page) != page)
            return ::testing::AssertionFailure() << route << " does not open";
        const QString wanted = QLatin1String(name);
        if (!journey.waitForNamed(wanted))
            return ::testing::AssertionFailure() << route << " shows no " << name;
        journey.waitForStill();
        return tabUntil([&](QWidget* focused) { return focused->objectName() == wanted; }, wanted);
    };
}

// The rail's control of object name `tab` (a tab "nav_tab_…", a button "nav_…_button"), reached by
// Tab from the market watch.
Step railTab(const char* tab) {
    return [tab](JourneyTest& journey) -> ::testing::AssertionResult {
        journey.waitForStill();
        const QString name = QLatin1String(tab);
        return tabUntil([&](QWidget* focused) { return focused->objectName() == name; }, name);
    };
}

// Enter on the focused rail tab, then the arrows down its menu to `entry` and Enter there.
Step menuEntry(const char* entry) {
    return [entry](JourneyTest& journey) -> ::testing::AssertionResult {
        JourneyTest::pressKey(Qt::Key_Return);
        JourneyTest::settle();
        QList<QWidget*> rows;
        for (QWidget* widget : journeyVisibleWidgets(&journey.window()))
            if (widget->objectName().startsWith(QLatin1String("nav_menu_")) && !widget->accessibleName().isEmpty())
                rows << widget;
        std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
        });
        const auto at = std::find_if(rows.cbegin(), rows.cend(),
                                     [&](const QWidget* row) { return row->accessibleName() == QLatin1String(entry); });
        if (at == rows.cend())
            return ::testing::AssertionFailure() << "the menu shows no " << entry;
        // Nothing is highlighted as the menu opens: the first Down comes to its first entry.
        for (auto i = rows.cbegin(); i <= at; ++i)
            JourneyTest::pressKey(Qt::Key_Down);
        JourneyTest::pressKey(Qt::Key_Return);
        return ::testing::AssertionSuccess();
    };
}

// The market watch's quote table, holding the keyboard on its first row.
::testing::AssertionResult marketWatchTable(JourneyTest& journey) {
    if (!journey.waitForMarketRow(QStringLiteral("GOLD")))
        return ::testing::AssertionFailure() << "the market watch shows no GOLD";
    journey.waitForStill();
    QAbstractItemView* table = journey.marketWatchTable();
    QWidget* holder = table;
    while (holder && !holder->inherits("brakenvale::MarketDataTable"))
        holder = holder->parentWidget();
    if (!waitUntil([&] { return inside(holder ? holder : table, QApplication::focusWidget()); }))
        return ::testing::AssertionFailure()
               << "the market watch starts on " << journeyDescribe(QApplication::focusWidget()).toStdString();
    JourneyTest::pressKey(Qt::Key_Home);
    return ::testing::AssertionSuccess();
}

Step key(Qt::Key pressed) {
    return [pressed](JourneyTest&) -> ::testing::AssertionResult {
        JourneyTest::pressKey(pressed);
        return ::testing::AssertionSuccess();
    };
}

Step enter() {
    return key(Qt::Key_Return);
}

// Enter on the focused list box, the arrow down to its first choice and Enter there.
Step firstChoice() {
    return [](JourneyTest&) -> ::testing::AssertionResult {
        JourneyTest::pressKey(Qt::Key_Return);
        JourneyTest::settle();
        JourneyTest::pressKey(Qt::Key_Down);
        JourneyTest::pressKey(Qt::Key_Return);
        return ::testing::AssertionSuccess();
    };
}

// The data table of object name `name` holding the keyboard, by Tab, with its first row chosen by Down.
Step tableRowOnPage(const char* route, const char* name) {
    return [route, name](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString page = QLatin1String(route);
        if (journey.openRoute(page) != page)
            return ::testing::AssertionFailure() << route << " does not open";
        const QString wanted = QLatin1String(name);
        if (!journey.waitForNamed(wanted))
            return ::testing::AssertionFailure() << route << " shows no " << name;
        auto* table = journey.window().findChild<ViewDataTable*>(wanted);
        if (!waitUntil([&] { return table && table->isVisible() && table->model().rowCount() > 0; }))
            return ::testing::AssertionFailure() << name << " shows no row";
        journey.waitForStill();
        if (auto found = tabUntil([&](QWidget* focused) { return focused == table; }, wanted); !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// On the focused data table's chosen row, the arrows to the cell of column `column` (its part
// `part`, counted from its left), then `pressed` there.
Step cellByKeys(const char* column, int part, Qt::Key pressed) {
    return [column, part, pressed](JourneyTest&) -> ::testing::AssertionResult {
        auto* table = qobject_cast<ViewDataTable*>(QApplication::focusWidget());
        if (!table)
            return ::testing::AssertionFailure()
                   << "no table holds the keyboard but " << journeyDescribe(QApplication::focusWidget()).toStdString();
        const QList<ViewTableColumn>& columns = table->model().columns();
        const auto at = std::find_if(columns.cbegin(), columns.cend(),
                                     [&](const ViewTableColumn& c) { return c.id == QLatin1String(column); });
        if (at == columns.cend())
            return ::testing::AssertionFailure() << "the table has no column " << column;
        // Left enough times for the first cell whatever its parts, then right to the one wanted.
        for (int press = 0; press < 4 * columns.size(); ++press)
            JourneyTest::pressKey(Qt::Key_Left);
        for (int press = 0; press < int(at - columns.cbegin()) + part; ++press)
            JourneyTest::pressKey(Qt::Key_Right);
        JourneyTest::pressKey(pressed);
        return ::testing::AssertionSuccess();
    };
}

// Into the first exchange of the group page by Enter on its link, with the first group chosen.
Step firstExchangesGroups() {
    Step rows = tableRowOnPage("/group", "groupTable");
    return [rows](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto reached = rows(journey); !reached)
            return reached;
        JourneyTest::pressKey(Qt::Key_Return);
        if (!journey.waitForNamed(QStringLiteral("groupBack")))
            return ::testing::AssertionFailure() << "Enter on the exchange does not open its groups";
        auto* table = journey.window().findChild<ViewDataTable*>(QStringLiteral("groupTable"));
        if (!waitUntil([&] {
                return table && table->model().rowCount() > 0 &&
                       test::columnWithId(table->model().columns(), QStringLiteral("action")) >= 0;
            }))
            return ::testing::AssertionFailure() << "the exchange shows no group";
        journey.waitForStill();
        if (QApplication::focusWidget() != table)
            return ::testing::AssertionFailure() << "the groups open with the keyboard on "
                                                 << journeyDescribe(QApplication::focusWidget()).toStdString();
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// Into the first group of the first exchange by Enter on its name, with its first symbol chosen.
Step firstGroupsSymbols() {
    Step groups = firstExchangesGroups();
    return [groups](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto reached = groups(journey); !reached)
            return reached;
        JourneyTest::pressKey(Qt::Key_Return);
        auto* table = journey.window().findChild<ViewDataTable*>(QStringLiteral("groupTable"));
        if (!waitUntil([&] {
                return table && table->model().rowCount() > 0 &&
                       test::columnWithId(table->model().columns(), QStringLiteral("lotSize")) >= 0;
            }))
            return ::testing::AssertionFailure() << "Enter on the group shows none of its symbols";
        journey.waitForStill();
        if (QApplication::focusWidget() != table)
            return ::testing::AssertionFailure() << "the symbols open with the keyboard on "
                                                 << journeyDescribe(QApplication::focusWidget()).toStdString();
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// The row menu of the market watch's selected row (the menu key), walked down by its arrows to the
// entry of object name `entry` and run by Enter.
Step rowMenuEntry(const char* entry) {
    return [entry](JourneyTest& journey) -> ::testing::AssertionResult {
        JourneyTest::pressKey(Qt::Key_Menu);
        JourneyTest::settle();
        QList<QWidget*> rows;
        for (QWidget* widget : journeyVisibleWidgets(&journey.window()))
            if (widget->objectName().startsWith(QLatin1String("market_watch_menu_")) &&
                widget->objectName() != QLatin1String("market_watch_menu_barrier"))
                rows << widget;
        std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
        });
        const auto at = std::find_if(rows.cbegin(), rows.cend(),
                                     [&](const QWidget* row) { return row->objectName() == QLatin1String(entry); });
        if (at == rows.cend())
            return ::testing::AssertionFailure() << "the row menu shows no " << entry;
        // The menu opens from the keys with its first entry highlighted.
        for (auto i = rows.cbegin(); i < at; ++i)
            JourneyTest::pressKey(Qt::Key_Down);
        JourneyTest::pressKey(Qt::Key_Return);
        return ::testing::AssertionSuccess();
    };
}

// The create-user page's Create User button: the page opens the kind picker as it comes, which
// Escape closes first.
::testing::AssertionResult createUserButton(JourneyTest& journey) {
    const QString route = QStringLiteral("/create-user");
    if (journey.openRoute(route) != route)
        return ::testing::AssertionFailure() << "/create-user does not open";
    if (!journey.waitForDialog(QStringLiteral("User Type")))
        return ::testing::AssertionFailure() << "the page opens no kind picker";
    journey.waitForStill();
    JourneyTest::pressKey(Qt::Key_Escape);
    if (!waitUntil([&] { return !journey.dialogTitles().contains(QStringLiteral("User Type")); }))
        return ::testing::AssertionFailure() << "Escape leaves the page's kind picker open";
    return tabUntil([](QWidget* focused) { return showsButton(focused, QStringLiteral("Create User")); },
                    QStringLiteral("Create User"));
}

// Enter on the focused Create User, then in the kind picker that opens Tab to the tile of `kind`,
// Space on it, Tab to Create and Enter there.
Step createdKind(const char* kind) {
    return [kind](JourneyTest& journey) -> ::testing::AssertionResult {
        JourneyTest::pressKey(Qt::Key_Return);
        if (!journey.waitForDialog(QStringLiteral("User Type")))
            return ::testing::AssertionFailure() << "Enter opens no kind picker";
        journey.waitForStill();
        const QString wanted = QLatin1String(kind);
        if (auto onTile =
                tabUntil([&](QWidget* focused) { return focused->property("kind").toString() == wanted; }, wanted);
            !onTile)
            return onTile;
        JourneyTest::pressKey(Qt::Key_Space);
        journey.waitForStill();
        if (auto onCreate =
                tabUntil([](QWidget* focused) { return focused->objectName() == QLatin1String("user_type_create"); },
                         QStringLiteral("Create"));
            !onCreate)
            return onCreate;
        JourneyTest::pressKey(Qt::Key_Return);
        return ::testing::AssertionSuccess();
    };
}

// Search User, opened from the rail's menu by its arrows, with `userName` typed into its search and
// the arrow down to the first user it finds, where Enter opens the user's details.
Step foundUser(const char* userName) {
    return [userName](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto reached = railTab("nav_tab_user")(journey); !reached)
            return reached;
        if (auto chosen = menuEntry("Search User")(journey); !chosen)
            return chosen;
        if (!journey.waitForDialog(QStringLiteral("Search User")))
            return ::testing::AssertionFailure() << "Search User does not open";
        journey.waitForStill();
        JourneyTest::typeKeys(QLatin1String(userName));
        journey.waitForStill();
        auto* list = qobject_cast<QAbstractItemView*>(JourneyTest::visibleNamed(QStringLiteral("search_user_rows")));
        if (!waitUntil([&] {
                list = qobject_cast<QAbstractItemView*>(JourneyTest::visibleNamed(QStringLiteral("search_user_rows")));
                return list && list->model() && list->model()->rowCount() > 0;
            }))
            return ::testing::AssertionFailure() << "Search User finds no " << userName;
        // The user's own row, which names him in brackets (a staff's search shows the masters above
        // their clients): the first Down comes to the first row.
        const QString named = QStringLiteral("(") + QLatin1String(userName) + QStringLiteral(")");
        int row = 0;
        while (row < list->model()->rowCount() &&
               !list->model()->index(row, 0).data().toString().contains(named, Qt::CaseInsensitive))
            ++row;
        if (row == list->model()->rowCount())
            return ::testing::AssertionFailure() << "Search User shows no row naming " << named.toStdString();
        for (int press = 0; press <= row; ++press)
            JourneyTest::pressKey(Qt::Key_Down);
        if (!inside(list, QApplication::focusWidget()))
            return ::testing::AssertionFailure()
                   << "Down leaves the keyboard on " << journeyDescribe(QApplication::focusWidget()).toStdString();
        return ::testing::AssertionSuccess();
    };
}

// The details of `userName` opened from Search User by the keys, with the keyboard brought by Tab
// to their button that reads `button`.
Step detailsButton(const char* userName, const char* button) {
    return [userName, button](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto found = foundUser(userName)(journey); !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Return);
        if (!journey.waitForDialog(QStringLiteral("User Details")))
            return ::testing::AssertionFailure() << "Enter opens no details of " << userName;
        journey.waitForStill();
        const QString text = QLatin1String(button);
        return tabUntil([&](QWidget* focused) { return showsButton(focused, text); }, text);
    };
}

// The details of `userName` opened from Search User by the keys, with the keyboard brought by Tab
// to their tab row.
Step detailsTabs(const char* userName) {
    return [userName](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto found = foundUser(userName)(journey); !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Return);
        if (!journey.waitForDialog(QStringLiteral("User Details")))
            return ::testing::AssertionFailure() << "Enter opens no details of " << userName;
        journey.waitForStill();
        QWidget* details = journey.dialogTitled(QStringLiteral("User Details"));
        return tabUntil([&](QWidget* focused) { return qobject_cast<AppTabBar*>(focused) && inside(details, focused); },
                        QStringLiteral("the details' tabs"));
    };
}

// The arrows along the focused tab row, which switch its tabs as they go, to the tab that reads
// `tab` (or `tab` and the count it shows, as "Active Sessions (2)"): a tab passed on the way that opens a dialog of its
// own is left by Escape, and the arrows go on from it.
Step arrowsToTab(const char* tab) {
    return [tab](JourneyTest&) -> ::testing::AssertionResult {
        const QPointer<AppTabBar> bar = qobject_cast<AppTabBar*>(QApplication::focusWidget());
        if (!bar)
            return ::testing::AssertionFailure() << "no tab row holds the keyboard";
        int count = 0;
        int index = -1;
        for (; !bar->tabText(count).isEmpty(); ++count)
            if (const QString text = bar->tabText(count);
                text == QLatin1String(tab) || text.startsWith(QLatin1String(tab) + QStringLiteral(" (")))
                index = count;
        if (index < 0)
            return ::testing::AssertionFailure() << "the tab row shows no " << tab;
        for (int press = (index - bar->selectedIndex() + count) % count; press > 0; --press) {
            if (bar && QApplication::focusWidget() != bar.data()) {
                JourneyTest::pressKey(Qt::Key_Escape);
                JourneyTest::settle();
            }
            if (!bar || QApplication::focusWidget() != bar.data())
                return ::testing::AssertionFailure()
                       << "on the way to " << tab << " the keyboard is on "
                       << journeyDescribe(QApplication::focusWidget()).toStdString() << ", not on the tab row";
            JourneyTest::pressKey(Qt::Key_Right);
            JourneyTest::settle();
        }
        return ::testing::AssertionSuccess();
    };
}

// The page of `route` with its tab row's arrows on the tab that reads `tab`, and the keyboard then
// brought by Tab to the button that reads `button`.
Step buttonOnPageTab(const char* route, const char* tab, const char* button) {
    return [route, tab, button](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString page = QLatin1String(route);
        if (journey.openRoute(page) != page)
            return ::testing::AssertionFailure() << route << " does not open";
        journey.waitForStill();
        if (auto onRow = tabUntil([](QWidget* focused) { return qobject_cast<AppTabBar*>(focused) != nullptr; },
                                  QStringLiteral("the page's tabs"));
            !onRow)
            return onRow;
        if (auto onTab = arrowsToTab(tab)(journey); !onTab)
            return onTab;
        journey.waitForStill();
        const QString text = QLatin1String(button);
        return tabUntil([&](QWidget* focused) { return showsButton(focused, text); }, text);
    };
}

// The pending orders' Cancel All Orders opened by Enter over a limit order of the client's resting
// far under the market, with the keyboard brought by Tab to the button of that dialog that reads
// `button`.
Step cancelAllButton(const char* button) {
    return [button](JourneyTest& journey) -> ::testing::AssertionResult {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
        request.symbol = QStringLiteral("GOLD");
        request.side = sandbox::EngineOrderSide::buy;
        request.type = sandbox::EngineOrderType::limit;
        request.lots = 1;
        request.price = 1000;
        if (const sandbox::EngineResult placed = sandbox::TradingEngine::of(journey.sandbox())->place(request);
            !placed.ok())
            return ::testing::AssertionFailure() << "the client's order: " << placed.message.toStdString();
        if (auto reached = buttonOnPage("/pending_order-orders", "Cancel All Orders")(journey); !reached)
            return reached;
        JourneyTest::pressKey(Qt::Key_Return);
        if (!journey.waitForDialog(QStringLiteral("Cancel Order")))
            return ::testing::AssertionFailure() << "Enter opens no Cancel Order";
        journey.waitForStill();
        const QString text = QLatin1String(button);
        QWidget* cancelAll = journey.dialogTitled(QStringLiteral("Cancel Order"));
        return tabUntil([&](QWidget* focused) { return showsButton(focused, text) && inside(cancelAll, focused); },
                        text);
    };
}

// The page of `route` with its tab row's arrows on the tab that reads `tab`, and the keyboard then
// brought by Tab to the shown data table of that tab, with its first row chosen by Down.
Step tableRowOnPageTab(const char* route, const char* tab) {
    return [route, tab](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString page = QLatin1String(route);
        if (journey.openRoute(page) != page)
            return ::testing::AssertionFailure() << route << " does not open";
        journey.waitForStill();
        if (auto onRow = tabUntil([](QWidget* focused) { return qobject_cast<AppTabBar*>(focused) != nullptr; },
                                  QStringLiteral("the page's tabs"));
            !onRow)
            return onRow;
        if (auto onTab = arrowsToTab(tab)(journey); !onTab)
            return onTab;
        const auto shownTable = [&]() -> ViewDataTable* {
            for (QWidget* widget : journeyVisibleWidgets(&journey.window()))
                if (auto* table = qobject_cast<ViewDataTable*>(widget); table && table->model().rowCount() > 0)
                    return table;
            return nullptr;
        };
        if (!waitUntil([&] { return shownTable() != nullptr; }))
            return ::testing::AssertionFailure() << tab << " shows no row";
        journey.waitForStill();
        if (auto found = tabUntil([&](QWidget* focused) { return focused == shownTable(); }, QLatin1String(tab));
            !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// `first`, then `then` from where it left the keyboard.
Step andThen(Step first, Step then) {
    return [first, then](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto done = first(journey); !done)
            return done;
        journey.waitForStill();
        return then(journey);
    };
}

// Tab from where the keyboard is to the button that reads `button`.
Step tabToButton(const char* button) {
    return [button](JourneyTest&) -> ::testing::AssertionResult {
        const QString text = QLatin1String(button);
        return tabUntil([&](QWidget* focused) { return showsButton(focused, text); }, text);
    };
}

// Tab from where the keyboard is to the shown data table of object name `name` once it holds a row,
// with its first row chosen by Down.
Step tabToTable(const char* name) {
    return [name](JourneyTest&) -> ::testing::AssertionResult {
        const QString wanted = QLatin1String(name);
        const auto shown = [&]() -> ViewDataTable* {
            auto* table = qobject_cast<ViewDataTable*>(JourneyTest::visibleNamed(wanted));
            return table && table->model().rowCount() > 0 ? table : nullptr;
        };
        if (!waitUntil([&] { return shown() != nullptr; }))
            return ::testing::AssertionFailure() << name << " shows no row";
        if (auto found = tabUntil([&](QWidget* focused) { return focused == shown(); }, wanted); !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// Tab from where the keyboard is to the shown data table of the dialog titled `title` once it holds
// a row, with its first row chosen by Down.
Step tabToTableOf(const char* title) {
    return [title](JourneyTest& journey) -> ::testing::AssertionResult {
        const auto shown = [&]() -> ViewDataTable* {
            QWidget* dialog = journey.dialogTitled(QString::fromUtf8(title));
            for (QWidget* widget : dialog ? journeyVisibleWidgets(dialog) : QList<QWidget*>{})
                if (auto* table = qobject_cast<ViewDataTable*>(widget); table && table->model().rowCount() > 0)
                    return table;
            return nullptr;
        };
        if (!waitUntil([&] { return shown() != nullptr; }))
            return ::testing::AssertionFailure() << title << " shows no row";
        if (auto found = tabUntil([&](QWidget* focused) { return focused == shown(); }, QString::fromUtf8(title));
            !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// Down on the focused data table, from its first row, to the row that shows `text`.
Step downToRowWith(const char* text) {
    return [text](JourneyTest&) -> ::testing::AssertionResult {
        auto* table = qobject_cast<ViewDataTable*>(QApplication::focusWidget());
        const QList<QAbstractItemView*> views = table ? JourneyTest::visibleTables(table) : QList<QAbstractItemView*>{};
        const int row = views.isEmpty() ? -1 : JourneyTest::findRow(views.first(), {QString::fromUtf8(text)});
        if (row < 0)
            return ::testing::AssertionFailure() << "the focused table shows no " << text;
        for (int press = 0; press < row; ++press)
            JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// Manual Trade opened from the rail's menu by its arrows, its form filled by the keys (each list
// opened by Enter, narrowed by typing, its first match taken by Down and Enter) for a buy of 100
// Gold for the client at 71,000, with the keyboard brought by Tab to its Buy.
::testing::AssertionResult manualTradeBuy(JourneyTest& journey) {
    sandbox::MarketStream::of(journey.sandbox())->hold(QStringLiteral("GOLD"), 71'000);
    if (auto reached = railTab("nav_tab_view")(journey); !reached)
        return reached;
    if (auto chosen = menuEntry("Manual Trade")(journey); !chosen)
        return chosen;
    QWidget* dialog = nullptr;
    if (!journey.waitForDialog(QStringLiteral("Manual Trade")) || !waitUntil([&] {
            dialog = journey.dialogTitled(QStringLiteral("Manual Trade"));
            QWidget* user = JourneyTest::visibleNamed(QStringLiteral("manualTradeUser"), dialog);
            return user && user->isEnabled();
        }))
        return ::testing::AssertionFailure() << "the manual trade's form does not load";
    journey.waitForStill();
    const auto named = [](const char* name) {
        return [wanted = QLatin1String(name)](QWidget* focused) { return focused->objectName() == wanted; };
    };
    for (const auto& [field, text] : {std::pair{"manualTradeUser", "client"}, std::pair{"manualTradeExchange", "MCX"},
                                      std::pair{"manualTradeSymbol", "GOLD"}}) {
        if (!waitUntil([&] {
                QWidget* box = JourneyTest::visibleNamed(QLatin1String(field), dialog);
                return box && box->isEnabled();
            }))
            return ::testing::AssertionFailure() << field << " is not offered";
        if (auto onField = tabUntil(named(field), QLatin1String(field)); !onField)
            return onField;
        JourneyTest::pressKey(Qt::Key_Return);
        JourneyTest::settle();
        JourneyTest::typeKeys(QLatin1String(text));
        journey.waitForStill();
        JourneyTest::pressKey(Qt::Key_Down);
        JourneyTest::pressKey(Qt::Key_Return);
        journey.waitForStill();
    }
    for (const auto& [field, text] : {std::pair{"manualTradeQty", "100"}, std::pair{"manualTradePrice", "71000"}}) {
        if (auto onField = tabUntil(named(field), QLatin1String(field)); !onField)
            return onField;
        JourneyTest::typeKeys(QLatin1String(text));
    }
    journey.waitForStill();
    return tabUntil([](QWidget* focused) { return showsButton(focused, QStringLiteral("Buy")); },
                    QStringLiteral("Buy"));
}

// The settlement wizard opened from Start Settlement by the keys, its markets closed and its steps
// gone through to the readiness check by Enter on its buttons, with the keyboard brought by Tab to
// NSE's View there (NSE lacks NIFTY's closing price).
::testing::AssertionResult nseReadinessView(JourneyTest& journey) {
    for (const sandbox::CatalogueExchange& e : sandbox::catalogueExchanges())
        if (e.name == QLatin1String("NSE"))
            sandbox::setSettlementMissingSymbols(journey.sandbox(), e.id, {QStringLiteral("NIFTY")});
    if (auto reached = buttonOnPage("/settlement-progress", "Start Settlement")(journey); !reached)
        return reached;
    JourneyTest::pressKey(Qt::Key_Return);
    if (!journey.waitForDialog(QStringLiteral("Settlement Process")))
        return ::testing::AssertionFailure() << "Enter opens no wizard";
    QWidget* wizard = journey.dialogTitled(QStringLiteral("Settlement Process"));
    if (!journey.waitForNamed(QStringLiteral("settlementWizardExchange-NSE"), wizard))
        return ::testing::AssertionFailure() << "the wizard's exchanges never came";
    journey.waitForStill();
    const auto pressNamed = [&](const char* name) -> ::testing::AssertionResult {
        const QString wanted = QLatin1String(name);
        if (!waitUntil([&] {
                QWidget* button = JourneyTest::visibleNamed(wanted, wizard);
                return button && button->isEnabled();
            }))
            return ::testing::AssertionFailure() << "the wizard offers no " << name;
        journey.waitForStill();
        if (auto onIt = tabUntil([&](QWidget* focused) { return focused->objectName() == wanted; }, wanted); !onIt)
            return onIt;
        JourneyTest::pressKey(Qt::Key_Return);
        journey.waitForStill();
        return ::testing::AssertionSuccess();
    };
    if (auto closed = pressNamed("settlementWizardCloseMarket"); !closed)
        return closed;
    if (!journey.waitForNamed(QStringLiteral("settlementHaltResult"), wizard))
        return ::testing::AssertionFailure() << "the markets were not closed";
    for (int step = 0; step < 2; ++step)
        if (auto next = pressNamed("wizard_next"); !next)
            return next;
    QWidget* row = journey.waitForNamed(QStringLiteral("settlementReadiness-NSE"), wizard);
    QWidget* view = nullptr;
    if (!waitUntil([&] {
            view = row ? JourneyTest::visibleNamed(QStringLiteral("settlementReadinessView"), row) : nullptr;
            return view != nullptr;
        }))
        return ::testing::AssertionFailure() << "NSE's readiness offers no View";
    journey.waitForStill();
    return tabUntil([&](QWidget* focused) { return focused == view; }, QStringLiteral("NSE's View"));
}

// A holiday of the exchange named `exchange` a week ahead, 10:00 to 14:00 in India, as another
// administrator left it.
void holidayAWeekAhead(JourneyTest& journey, const QString& exchange) {
    constexpr int indiaOffset = 5 * 3600 + 1800;
    qint64 exchangeId = 0;
    for (const sandbox::CatalogueExchange& e : sandbox::catalogueExchanges())
        if (e.name == exchange)
            exchangeId = e.id;
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(journey.sandbox());
    const QDate day = QDateTime::currentDateTimeUtc().toOffsetFromUtc(indiaOffset).date().addDays(7);
    const QDateTime start = QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, indiaOffset).toUTC();
    desk->holidays.append({desk->nextId++, exchangeId, QStringLiteral("Holi"), start, start.addSecs(4 * 3600)});
}

Step withHoliday(Step then) {
    return [then](JourneyTest& journey) -> ::testing::AssertionResult {
        holidayAWeekAhead(journey, QStringLiteral("MCX"));
        return then(journey);
    };
}

// Market orders of the client's in Gold, one of each side in `sides`, that fill as its own session
// would have placed them, before `then`.
Step withClientsGold(QList<sandbox::EngineOrderSide> sides, Step then) {
    return [sides, then](JourneyTest& journey) -> ::testing::AssertionResult {
        for (const sandbox::EngineOrderSide side : sides) {
            sandbox::EngineOrderRequest request;
            request.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
            request.symbol = QStringLiteral("GOLD");
            request.side = side;
            request.type = sandbox::EngineOrderType::market;
            request.lots = 1;
            if (const sandbox::EngineResult placed = sandbox::TradingEngine::of(journey.sandbox())->place(request);
                !placed.ok())
                return ::testing::AssertionFailure() << "the client's order: " << placed.message.toStdString();
        }
        return then(journey);
    };
}

// A buy of the client's in Gold, filled, and two buys of his resting far under the market, before `then`.
Step withClientsGoldAndTwoResting(Step then) {
    return [then](JourneyTest& journey) -> ::testing::AssertionResult {
        for (const sandbox::EngineOrderType type :
             {sandbox::EngineOrderType::market, sandbox::EngineOrderType::limit, sandbox::EngineOrderType::limit}) {
            sandbox::EngineOrderRequest request;
            request.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
            request.symbol = QStringLiteral("GOLD");
            request.side = sandbox::EngineOrderSide::buy;
            request.type = type;
            request.lots = 1;
            request.price = type == sandbox::EngineOrderType::limit ? 1000 : 0;
            if (const sandbox::EngineResult placed = sandbox::TradingEngine::of(journey.sandbox())->place(request);
                !placed.ok())
                return ::testing::AssertionFailure() << "the client's order: " << placed.message.toStdString();
        }
        return then(journey);
    };
}

// A buy of the client's in Gold, filled, before `then`.
Step withClientsGoldBought(Step then) {
    return withClientsGold({sandbox::EngineOrderSide::buy}, std::move(then));
}

// A deal of the client's in Gold, a buy and the sell that closed it, before `then`.
Step withClientsGoldDeal(Step then) {
    return withClientsGold({sandbox::EngineOrderSide::buy, sandbox::EngineOrderSide::sell}, std::move(then));
}

// The page of `route`, with the keyboard brought by Tab to its shown data table once it holds a
// row, and its first row chosen by Down.
Step shownTableRowOnPage(const char* route) {
    return [route](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString page = QLatin1String(route);
        if (journey.openRoute(page) != page)
            return ::testing::AssertionFailure() << route << " does not open";
        const auto shownTable = [&]() -> ViewDataTable* {
            for (QWidget* widget : journeyVisibleWidgets(&journey.window()))
                if (auto* table = qobject_cast<ViewDataTable*>(widget); table && table->model().rowCount() > 0)
                    return table;
            return nullptr;
        };
        if (!waitUntil([&] { return shownTable() != nullptr; }))
            return ::testing::AssertionFailure() << route << " shows no row";
        journey.waitForStill();
        if (auto found = tabUntil([&](QWidget* focused) { return focused == shownTable(); }, page); !found)
            return found;
        JourneyTest::pressKey(Qt::Key_Down);
        return ::testing::AssertionSuccess();
    };
}

// The page of `route` with the first choice of its list box of object name `box` taken by the keys
// (Enter opens the list, Down comes to its first choice, Enter takes it), and the keyboard then
// brought by Tab to the button that reads `button`.
Step buttonAfterChoice(const char* route, const char* box, const char* button) {
    return [route, box, button](JourneyTest& journey) -> ::testing::AssertionResult {
        if (auto onBox = namedOnPage(route, box)(journey); !onBox)
            return onBox;
        if (auto chosen = firstChoice()(journey); !chosen)
            return chosen;
        journey.waitForStill();
        const QString text = QLatin1String(button);
        return tabUntil([&](QWidget* focused) { return showsButton(focused, text); }, text);
    };
}

// Empty when `widget` shows in its window: a button whole, anything larger (a table, a list, a
// chart) a part a person can see and act on; else how it is cut, and by what.
QString cutShort(const QWidget* widget) {
    const QWidget* top = widget->window();
    const QRect whole(widget->mapTo(top, QPoint(0, 0)), widget->size());
    QRect seen = whole;
    const QWidget* cutter = nullptr;
    for (const QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        const QRect box(at->mapTo(top, QPoint(0, 0)), at->size());
        if (!cutter && !box.contains(seen))
            cutter = at;
        seen &= box;
    }
    const bool button = qobject_cast<const QAbstractButton*>(widget) != nullptr;
    const int wantedWidth = button ? whole.width() : std::min(whole.width(), 60);
    const int wantedHeight = button ? whole.height() : std::min(whole.height(), 20);
    if (seen.width() >= wantedWidth - 1 && seen.height() >= wantedHeight - 1)
        return {};
    return QStringLiteral("%1 shows %2x%3 of its %4x%5, cut by %6")
        .arg(journeyDescribe(widget))
        .arg(seen.width())
        .arg(seen.height())
        .arg(whole.width())
        .arg(whole.height())
        .arg(journeyDescribe(cutter));
}

// Tab from where the keyboard is to the control of object name `name` (or a control inside it),
// which the window then shows.
Step tabToNamed(const char* name) {
    return [name](JourneyTest& journey) -> ::testing::AssertionResult {
        const QString wanted = QLatin1String(name);
        if (!journey.waitForNamed(wanted))
            return ::testing::AssertionFailure() << "no " << name << " on show";
        journey.waitForStill();
        if (auto reached = tabUntil(
                [&](QWidget* focused) {
                    for (QWidget* at = focused; at; at = at->parentWidget())
                        if (at->objectName() == wanted)
                            return at->isVisible();
                    return false;
                },
                wanted);
            !reached)
            return reached;
        if (const QString cut = cutShort(QApplication::focusWidget()); !cut.isEmpty())
            return ::testing::AssertionFailure() << "Tab comes to " << cut.toStdString();
        return ::testing::AssertionSuccess();
    };
}

// Enter on the focused list box, `typed` typed into its search, the arrow down to its first match
// and Enter there.
Step typedChoice(const char* typed) {
    return [typed](JourneyTest& journey) -> ::testing::AssertionResult {
        JourneyTest::pressKey(Qt::Key_Return);
        JourneyTest::settle();
        JourneyTest::typeKeys(QLatin1String(typed));
        journey.waitForStill();
        JourneyTest::pressKey(Qt::Key_Down);
        JourneyTest::pressKey(Qt::Key_Return);
        journey.waitForStill();
        return ::testing::AssertionSuccess();
    };
}

// `steps` one after the other, each from where the one before left the keyboard.
Step inTurn(QList<Step> steps) {
    return [steps](JourneyTest& journey) -> ::testing::AssertionResult {
        for (const Step& step : steps) {
            if (auto done = step(journey); !done)
                return done;
            journey.waitForStill();
        }
        return ::testing::AssertionSuccess();
    };
}

// A lock of the client's, as a staff member left it, then the Activity Report opened from the
// rail's menu by its arrows, its filters shown by the corner button and filled by the keys (the
// user type Client, the user typed and taken from its list) and read by View, with the client's
// categories' table holding the keyboard on its first row.
::testing::AssertionResult clientsActivityCategories(JourneyTest& journey) {
    sandbox::recordProfileChange(journey.sandbox(), sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id,
                                 QStringLiteral("lock_user"), QStringLiteral("false"), QStringLiteral("true"),
                                 sandbox::SandboxRequest{});
    const Step filled =
        inTurn({railTab("nav_tab_report"), menuEntry("Activity Report"), tabToNamed("FilterCornerButton"), enter(),
                tabToNamed("filter_userType"), typedChoice("Client"), tabToNamed("filter_user"), typedChoice("client"),
                tabToNamed("viewButton"), enter()});
    if (auto done = filled(journey); !done)
        return done;
    QWidget* page = journey.waitForNamed(QStringLiteral("profile_activity_report"));
    const auto shown = [&]() -> ViewDataTable* {
        for (QWidget* widget : page ? journeyVisibleWidgets(page) : QList<QWidget*>{})
            if (auto* table = qobject_cast<ViewDataTable*>(widget); table && table->model().rowCount() > 0)
                return table;
        return nullptr;
    };
    if (!waitUntil([&] { return shown() != nullptr; }))
        return ::testing::AssertionFailure() << "View shows no category of the client's";
    journey.waitForStill();
    if (auto found = tabUntil([&](QWidget* focused) { return focused == shown(); }, QStringLiteral("the categories"));
        !found)
        return found;
    JourneyTest::pressKey(Qt::Key_Down);
    return ::testing::AssertionSuccess();
}

// The create-user wizard opened on a Client by the keys, its personal details typed, its pages
// gone through by Enter on Next (the equity of NSE ticked by Space and applied by Enter on the
// way), with the keyboard brought by Tab to its Submit.
::testing::AssertionResult clientWizardSubmit(JourneyTest& journey) {
    static int runs = 0;
    const QString username = QStringLiteral("keysclient%1").arg(++runs);
    if (auto reached = createUserButton(journey); !reached)
        return reached;
    if (auto opened = createdKind("Client")(journey); !opened)
        return opened;
    if (!journey.waitForNamed(QStringLiteral("personalDetailsStep")))
        return ::testing::AssertionFailure() << "the wizard shows no personal details";
    for (const auto& [field, text] :
         {std::pair{"name_input", QStringLiteral("Keys Client")}, std::pair{"username_input", username},
          std::pair{"password_input", QStringLiteral("Pass#123")},
          std::pair{"confirmPassword_input", QStringLiteral("Pass#123")}}) {
        if (auto onField = tabToNamed(field)(journey); !onField)
            return onField;
        JourneyTest::typeKeys(text);
    }
    const auto next = [&]() -> QAbstractButton* {
        return qobject_cast<QAbstractButton*>(JourneyTest::visibleNamed(QStringLiteral("wizard_next")));
    };
    const auto pressable = [&] { return next() && next()->property("pressable").toBool(); };
    bool equityApplied = false;
    for (int page = 0; page < 12; ++page) {
        if (!waitUntil(pressable))
            return ::testing::AssertionFailure() << "Next cannot be pressed on page " << page;
        journey.waitForStill();
        if (next()->text() == QLatin1String("Submit"))
            return tabUntil([&](QWidget* focused) { return focused == next(); }, QStringLiteral("Submit"));
        if (!equityApplied && JourneyTest::visibleNamed(QStringLiteral("equitySettingStep"))) {
            equityApplied = true;
            if (auto onTick = tabToNamed("equityTick_NSE")(journey); !onTick)
                return onTick;
            JourneyTest::pressKey(Qt::Key_Space);
            if (auto onApply = tabToNamed("equityApply")(journey); !onApply)
                return onApply;
            JourneyTest::pressKey(Qt::Key_Return);
            journey.waitForStill();
            continue;
        }
        if (auto onNext = tabUntil([&](QWidget* focused) { return focused == next(); }, QStringLiteral("Next"));
            !onNext)
            return onNext;
        if (const QString cut = cutShort(next()); !cut.isEmpty())
            return ::testing::AssertionFailure() << "Tab comes to " << cut.toStdString();
        JourneyTest::pressKey(Qt::Key_Return);
        journey.waitForStill();
    }
    return ::testing::AssertionFailure() << "Next never turns to Submit";
}

// The client's Login History, which a client reaches only by its route (a link, a page remembered
// from before): the route sends him to the market watch, where it opens as a dialog.
Step loginHistoryRoute() {
    return [](JourneyTest& journey) -> ::testing::AssertionResult {
        journey.openRoute(QStringLiteral("/login-history"));
        return ::testing::AssertionSuccess();
    };
}

const QList<DialogKeysRow>& dialogKeysRows() {
    static const QList<DialogKeysRow> rows{
        // The rail's menus.
        {"AboutDialogBox::show", "", "master", "About", railTab("nav_tab_tools"), menuEntry("About")},
        {"ChangePasswordDialog::show", "", "master", "Change Password", railTab("nav_tab_tools"),
         menuEntry("Change Password")},
        {"ToolsFeedDialog::show", "messages", "master", "Messages", railTab("nav_tab_tools"), menuEntry("Message")},
        {"ToolsFeedDialog::show", "announcements", "client", "Announcement", railTab("nav_tab_tools"),
         menuEntry("Announcement")},
        {"NotificationSettingsDialog::show", "", "client", "Notification Settings", railTab("nav_tab_tools"),
         menuEntry("Notification Settings")},
        {"ShortcutsDialog::show", "", "client", "Short Cuts", railTab("nav_tab_tools"), menuEntry("ShortCuts")},
        {"TotalVolumeDialog::show", "", "master", "Total Volume", railTab("nav_tab_tools"), menuEntry("Total Volume")},
        {"ScriptMasterView::showDialog", "", "master", "Script Master", railTab("nav_tab_view"),
         menuEntry("Script Master")},
        {"UserSearchDialog::show", "", "master", "Search User", railTab("nav_tab_user"), menuEntry("Search User")},
        {"UserTypeSelection::show", "", "master", "User Type", createUserButton, enter()},
        {"BrokerFormDialog::showCreate", "", "master", "Create Broker", createUserButton, createdKind("Broker")},
        {"showReportDrillDown", "credit history", "client", "Credit History", railTab("nav_tab_report"),
         menuEntry("Credit History")},
        {"ManualTradeDialog::show", "", "admin", "Manual Trade", railTab("nav_tab_view"), menuEntry("Manual Trade")},
        {"UsersBillSummaryContent::show", "", "admin", "User's Bill Summary", railTab("nav_tab_report"),
         menuEntry("User's Bill Summary")},
        {"MfaTotpDialog::show", "", "admin", "Authenticator MFA", railTab("nav_tab_tools"),
         menuEntry("Authenticator MFA")},
        {"UserDetailsDialog::show", "", "master", "User Details", foundUser("client"), enter()},
        {"UpdateAccessDialog::show", "", "master", "Update Access (client)", detailsButton("client", "Action"),
         enter()},
        {"openFormDialog", "edit", "master", "Edit Client", detailsButton("client", "Edit"), enter()},
        {"showActionDialog", "intraday square off", "master", "Intraday Square off", detailsTabs("client"),
         arrowsToTab("INT. Square off")},
        {"showActionDialog", "position limit", "master", "Exchange Wise Position Limit", detailsTabs("client"),
         arrowsToTab("Ex. Wise Position Lmt")},
        {"UserHierarchyDialog::show", "", "admin", "master's User list", detailsTabs("master"),
         arrowsToTab("User List")},
        {"ChangePasswordDialog::show", "from the details", "master", "Change Password", detailsTabs("client"),
         arrowsToTab("Change Password")},
        {"InactivityManagementDialog::show", "", "admin", "Inactivity Management", railTab("nav_tab_operations"),
         menuEntry("Inactivity Management")},
        {"IndianTokenUpdateDialog::show", "", "superadmin", "Indian Token Update", railTab("nav_tab_operations"),
         menuEntry("Indian Token Update")},
        {"MarketWatchNotificationDialog::show", "", "client", "Notifications", railTab("nav_notification_button"),
         enter()},
        {"UserPositionsTabView::showPendingOrdersOf", "", "master", "Pending Orders - ",
         withClientsGoldAndTwoResting(andThen(detailsTabs("client"), tabToTable("activityTabTable"))), enter()},
        {"UserAccountingTabView::openEdit", "", "admin", "Edit Entry",
         andThen(andThen(detailsTabs("master"), arrowsToTab("Accounting")), tabToTable("activityTabTable")),
         cellByKeys("action", 0, Qt::Key_Return)},
        {"ManualTradeConfirmDialog::show", "", "admin", "Confirm Order", manualTradeBuy, enter()},
        {"showUserTradeUploadDialog", "admin", "admin", "Upload Trade",
         andThen(andThen(detailsTabs("client"), arrowsToTab("Trades")), tabToButton("Upload Trade")), enter()},
        {"showUserTradeUploadDialog", "super administrator", "superadmin", "Upload Trade",
         andThen(andThen(detailsTabs("client"), arrowsToTab("Trades")), tabToButton("Upload Trade")), enter()},
        {"showMissingSymbols", "", "admin", "NSE \u2014 Missing Symbols", nseReadinessView, enter()},
        // Buttons of the pages.
        {"bmvOpenRowsDialog", "brokerage", "master", "Brokerage", buttonOnPage("/brokerage", "View"), enter()},
        {"bmvOpenRowsDialog", "trade margin", "client", "Trade Margin", buttonOnPage("/trade-margin", "View"), enter()},
        {"ScriptQuantityDialogHolder::showOrUpdate", "", "client", "Script Quantity",
         buttonAfterChoice("/script-quantity", "scriptQuantityExchange", "View"), enter()},
        {"showPendingDialog", "cancel all", "client", "Cancel Order",
         buttonOnPage("/pending_order-orders", "Cancel All Orders"), enter()},
        {"CancelAllContent::confirm", "", "client", "Want to Delete Orders ?", cancelAllButton("Yes"), enter()},
        {"PositionActionDialogs::openSelectUser", "", "admin", "Select User",
         buttonOnPage("/net-position", "Square Off"), enter()},
        {"GroupDialogs::openCreate", "", "admin", "Add Group", buttonOnPage("/group", "Add New Group"), enter()},
        {"GroupDialogs::openEdit", "", "admin", "Edit Group", firstExchangesGroups(),
         cellByKeys("action", 0, Qt::Key_Return)},
        {"GroupDialogs::openEditSymbol", "", "admin", "Edit symbol", firstGroupsSymbols(),
         cellByKeys("action", 0, Qt::Key_Space)},
        {"ConfirmActionDialog::show", "trade settings update", "admin", "Confirm",
         buttonOnPage("/trade-settings", "Update"), enter()},
        {"ImportExternalSettingDialog::show", "", "admin", "Import Data", buttonOnPage("/external-setting", "Import"),
         enter()},
        {"showSettingDialog", "add", "admin", "Add Setting", buttonOnPage("/surveillance/setting", "Add Setting"),
         enter()},
        {"SettlementWizardDialog::show", "", "admin", "Settlement Process",
         buttonOnPage("/settlement-progress", "Start Settlement"), enter()},
        {"AddEditServerDialog::show", "add", "superadmin", "Add Server", buttonOnPage("/server", "Add New Server"),
         enter()},
        {"AddThirdPartyDialog::show", "", "admin", "Add Third Party",
         buttonOnPage("/settlement-master-sharing", "Add Third Party"), enter()},
        {"openPositionActionOver", "square off", "client", "Square Off", buttonOnPage("/net-position", "Square Off"),
         enter()},
        {"openPositionActionOver", "roll over", "client", "Roll Over", buttonOnPage("/net-position", "Roll Over"),
         enter()},
        {"openUsedMarginDialog", "", "client", "Used Margin", namedOnPage("/net-position", "netPositionMarginStats"),
         enter()},
        {"openExchangeHolidayDialog", "add", "admin", "Add Holiday",
         buttonOnPageTab("/exchange-settings", "Holiday Settings", "Add Holiday"), enter()},
        {"LoginHistoryPage::confirmLogoutAll", "", "admin", "Logout All Sessions",
         buttonOnPageTab("/login-history", "Active Sessions", "Logout All"), enter()},
        {"SymbolImportDialog::show", "", "admin", "Import symbols",
         buttonAfterChoice("/date-settings", "dateSettingsExchange", "Import"), enter()},
        {"MarketTimingDialog::show", "", "client", "Market Timing",
         namedOnPage("/tools/market-timing", "market_timing_exchange_choice"), firstChoice()},
        {"SettingsTypeTab::openImport", "", "admin", "Import Data",
         buttonOnPage("/surveillance/setting", "Import Data"), enter()},
        {"GroupDialogs::openImport", "a group", "admin", "Import Group Data \u2014 NSE / NSE_X", firstExchangesGroups(),
         cellByKeys("import", 0, Qt::Key_Return)},
        {"GroupDialogs::openImport", "the group's symbols", "admin", "Import Group Data \u2014 NSE / NSE_X",
         andThen(firstGroupsSymbols(), tabToButton("Import Data")), enter()},
        // The cells of the pages' tables.
        {"openEditExchangeDialog", "", "admin", "Edit Exchange",
         tableRowOnPageTab("/exchange-settings", "Add Exchange"), cellByKeys("actions", 0, Qt::Key_Return)},
        {"espOpenRemarkDelete", "exchange", "admin", "Delete Exchange",
         tableRowOnPageTab("/exchange-settings", "Add Exchange"), cellByKeys("actions", 1, Qt::Key_Return)},
        {"SymbolEditDialog::show", "", "admin", "Symbol Edit - NIFTY",
         tableRowOnPageTab("/exchange-settings", "Add Symbol"), cellByKeys("actions", 0, Qt::Key_Return)},
        {"openMarketTimingSlotsDialog", "", "admin", "Market Timing - NSE",
         tableRowOnPageTab("/exchange-settings", "Market Timing"), cellByKeys("exchange", 0, Qt::Key_Return)},
        {"openDeleteHolidayDialog", "", "admin", "Delete Holiday",
         withHoliday(tableRowOnPageTab("/exchange-settings", "Holiday Settings")),
         cellByKeys("actions", 1, Qt::Key_Return)},
        {"OpenPositionDialog::show", "admin", "admin", "Open Position - GOLD",
         withClientsGoldBought(shownTableRowOnPage("/net-position")), cellByKeys("netQty", 0, Qt::Key_Return)},
        {"OpenPositionDialog::show", "master", "master", "Open Position - GOLD",
         withClientsGoldBought(shownTableRowOnPage("/net-position")), cellByKeys("netQty", 0, Qt::Key_Return)},
        {"openEditExchangeDialog", "super administrator", "superadmin", "Edit Exchange",
         tableRowOnPageTab("/exchange-settings", "Add Exchange"), cellByKeys("actions", 0, Qt::Key_Return)},
        {"espOpenRemarkDelete", "exchange, super administrator", "superadmin", "Delete Exchange",
         tableRowOnPageTab("/exchange-settings", "Add Exchange"), cellByKeys("actions", 1, Qt::Key_Return)},
        {"SymbolEditDialog::show", "super administrator", "superadmin", "Symbol Edit - NIFTY",
         tableRowOnPageTab("/exchange-settings", "Add Symbol"), cellByKeys("actions", 0, Qt::Key_Return)},
        {"openMarketTimingSlotsDialog", "super administrator", "superadmin", "Market Timing - NSE",
         tableRowOnPageTab("/exchange-settings", "Market Timing"), cellByKeys("exchange", 0, Qt::Key_Return)},
        {"openDeleteHolidayDialog", "super administrator", "superadmin", "Delete Holiday",
         withHoliday(tableRowOnPageTab("/exchange-settings", "Holiday Settings")),
         cellByKeys("actions", 1, Qt::Key_Return)},
        {"TradeActionConfirmDialog::show", "delete", "admin", "Delete Trade",
         withClientsGoldBought(shownTableRowOnPage("/trades")), cellByKeys("actions", 0, Qt::Key_Return)},
        {"TradeActionConfirmDialog::show", "reject", "admin", "Reject Trade",
         withClientsGoldBought(shownTableRowOnPage("/trades")), cellByKeys("actions", 1, Qt::Key_Return)},
        {"showSurveillanceTradesDialog", "", "admin", "Trades \u2014 Alert #1",
         shownTableRowOnPage("/surveillance/same-ip-address"), cellByKeys("trades", 0, Qt::Key_Return)},
        {"showSurveillanceInvestigateDialog", "", "admin", "Investigate Alert #1",
         shownTableRowOnPage("/surveillance/same-ip-address"), cellByKeys("action", 0, Qt::Key_Return)},
        {"OrderDurationDialog::show", "client", "client", "Order Duration",
         withClientsGoldDeal(shownTableRowOnPage("/deals")), cellByKeys("orderDuration", 0, Qt::Key_Return)},
        {"OrderDurationDialog::show", "admin", "admin", "Order Duration",
         withClientsGoldDeal(shownTableRowOnPage("/deals")), cellByKeys("orderDuration", 0, Qt::Key_Return)},
        {"BrokerListView::showClients", "", "master", "Broker's Client", shownTableRowOnPage("/broker-list"),
         cellByKeys("clientsCount", 0, Qt::Key_Return)},
        {"showClientBreakdownDialog", "", "master", "Detailed Client Breakdown",
         andThen(andThen(shownTableRowOnPage("/broker-list"), cellByKeys("clientsCount", 0, Qt::Key_Return)),
                 tabToTable("brokerClientsTable")),
         cellByKeys("name", 0, Qt::Key_Return)},
        {"MarginCalculatorHolder::showOrUpdate", "", "client", "Margin Calculator",
         andThen(andThen(buttonAfterChoice("/trade-margin", "tradeMarginExchange", "View"), enter()),
                 tabToTableOf("Trade Margin")),
         cellByKeys("symbol", 0, Qt::Key_Return)},
        {"showBackOfficeActivityDetailDialog", "", "admin", "Trade Setting",
         shownTableRowOnPage("/back-office-activity-report"), cellByKeys("activityName", 0, Qt::Key_Return)},
        {"SymbolBulkUpdateDialog::show", "", "admin", "Bulk Update (1 selected)",
         andThen(shownTableRowOnPage("/symbol-settings"), tabToButton("Bulk Update (1)")), enter()},
        {"AssignMasterDialog::show", "", "admin", "Assign master", shownTableRowOnPage("/settlement-master-sharing"),
         cellByKeys("action", 0, Qt::Key_Return)},
        {"NetPositionDialog::show", "exchange wise", "client", "M2M",
         withClientsGoldBought(shownTableRowOnPage("/exchange-wise-report")), cellByKeys("m2m", 0, Qt::Key_Return)},
        {"NetPositionDialog::show", "symbol wise", "master", "M2M",
         withClientsGoldBought(shownTableRowOnPage("/symbol-wise-pl")), cellByKeys("m2m", 0, Qt::Key_Return)},
        {"SettlementStatementScreen::openUserDialog", "", "admin", "Settlement User: master [M - 40]",
         andThen(shownTableRowOnPage("/settlement"), downToRowWith("master [M - 40]")),
         cellByKeys("username", 0, Qt::Key_Return)},
        {"SettlementSharingScreen::openDetail", "", "admin", "Settlement Sharing User: master",
         shownTableRowOnPage("/settlement-with-sharing"), cellByKeys("username", 0, Qt::Key_Return)},
        // The market watch's keys and its row menu.
        {"MarketDepthDialog::show", "", "client", "Market Depth", marketWatchTable, key(Qt::Key_F5)},
        {"CommonOrderDialog::show", "", "client", "", marketWatchTable, key(Qt::Key_F1)},
        {"ArrangeSymbolDialog::show", "", "client", "Arrange Symbols", marketWatchTable,
         rowMenuEntry("market_watch_menu_arrange_symbol")},
        {"SymbolFontDialog::show", "", "client", "Symbol Font", marketWatchTable,
         rowMenuEntry("market_watch_menu_set_symbol_font")},
        {"SymbolInfoDialog::show", "", "client", "Symbol Info", marketWatchTable,
         rowMenuEntry("market_watch_menu_symbol_info")},
        {"ViewChartOpener::showChartDialog", "", "client", "Gold", marketWatchTable,
         rowMenuEntry("market_watch_menu_view_chart")},
        // The reports' cells.
        {"showActivityDetailDialog", "", "admin", "Lock User", clientsActivityCategories,
         cellByKeys("activityName", 0, Qt::Key_Return)},
        // The create-user wizard's end.
        {"UserCreateSuccessDialog::show", "", "master", "Success", clientWizardSubmit, enter()},
        // A route with no menu entry of the client's.
        {"showLoginHistoryDialog", "", "client", "Login History", marketWatchTable, loginHistoryRoute()},
    };
    return rows;
}

// The functions that show a dialog whose keyboard no row walks yet. A function that shows a dialog
// and is in neither list fails the check of the sources below.
const QSet<QString>& sitesWithoutARowYet() {
    // The compact registration page belongs to the compact sign-in page, which the desktop shell
    // never shows: no person reaches its notice.
    static const QSet<QString> sites{QStringLiteral("RegisterMobilePage::submit")};
    return sites;
}

TEST(DialogKeysSites, EveryDialogInTheSourcesHasARow) {
    // The frame's own `show` is where every dialog opens, not a dialog of its own.
    QSet<QString> sources =
        functionsWithLine(QStringLiteral("application"), QRegularExpression(QStringLiteral(R"(CommonDialog::show\()")));
    sources.remove(QStringLiteral("CommonDialog::show"));
    ASSERT_FALSE(sources.isEmpty()) << "no dialog found in the sources";
    QSet<QString> rows;
    for (const DialogKeysRow& row : dialogKeysRows())
        rows.insert(QLatin1String(row.site));
    for (const QString& site : sources)
        EXPECT_TRUE(rows.contains(site) || sitesWithoutARowYet().contains(site))
            << "no row for the dialog shown in " << site.toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(sources.contains(row)) << "a row for no dialog: " << row.toStdString();
    for (const QString& site : sitesWithoutARowYet())
        EXPECT_TRUE(sources.contains(site) && !rows.contains(site))
            << site.toStdString() << " shows no dialog or has a row: take it off the list";
}

// The dialogs that do not give the keyboard back to the control the journey stood on: the wizard's
// end closes the wizard, its Submit with it; the route's dialog opens once the route has brought
// the keyboard to the market watch's page, where it goes back.
bool closesItsOpener(const DialogKeysRow& row) {
    return QLatin1String(row.site) == QLatin1String("UserCreateSuccessDialog::show") ||
           QLatin1String(row.site) == QLatin1String("showLoginHistoryDialog");
}

class DialogKeysJourney : public JourneyTest, public ::testing::WithParamInterface<DialogKeysRow> {
protected:
    // The chart's dialog stands in for a chart window that cannot open: the program runs without
    // the window facility, as on a machine that offers none.
    void registerBeforeStart(ServiceRegistry& sl) override {
        if (QLatin1String(GetParam().site) == QLatin1String("ViewChartOpener::showChartDialog"))
            sl.unregister<MultiWindow>();
    }

    CommonDialog* shownDialog(const QString& title) {
        for (CommonDialog* dialog : CommonDialog::openDialogs(&window()))
            if (dialog->title() == title && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // The row's dialog opened, gone round and left by the keys; with `inSight`, every control the
    // keyboard stops on in it, and the one it opens from, also shows in the window.
    void walkByKeys(bool inSight);
};

// The controls of `dialog` a person stops on with Tab: each shown, enabled Tab stop that no other
// stop holds (a table's cells and a list's parts are reached through it) and that holds none (a
// panel that takes the keyboard for its keys is gone through by its parts).
QList<QWidget*> tabStopsOf(const CommonDialog* dialog) {
    QList<QWidget*> stops;
    const auto isStop = [dialog](const QWidget* widget) {
        return widget->isVisibleTo(dialog) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
               !widget->focusProxy();
    };
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!isStop(widget))
            continue;
        bool held = false;
        for (const QWidget* up = widget->parentWidget(); up && up != dialog && !held; up = up->parentWidget())
            held = isStop(up) || qobject_cast<const QAbstractItemView*>(up);
        const QList<QWidget*> parts = widget->findChildren<QWidget*>();
        const bool holds = std::any_of(parts.cbegin(), parts.cend(), isStop);
        if (!held && !holds)
            stops << widget;
    }
    return stops;
}

void DialogKeysJourney::walkByKeys(bool inSight) {
    const DialogKeysRow& row = GetParam();
    const QString title = QString::fromUtf8(row.title);
    ASSERT_TRUE(signIn(QLatin1String(row.account)));
    ASSERT_TRUE(row.reach(*this));
    const QPointer<QWidget> opener = QApplication::focusWidget();
    ASSERT_TRUE(opener) << "nothing holds the keyboard before the dialog opens";
    if (inSight) {
        const QString cut = cutShort(opener);
        EXPECT_TRUE(cut.isEmpty()) << "the dialog opens from " << cut.toStdString();
    }
    ASSERT_TRUE(row.open(*this));
    ASSERT_TRUE(waitUntil([&] { return shownDialog(title) != nullptr; }))
        << "\"" << row.title << "\" does not open from " << journeyDescribe(opener).toStdString()
        << "; open: " << dialogTitles().join(QStringLiteral(", ")).toStdString();
    waitForStill();
    const QPointer<CommonDialog> dialog = shownDialog(title);
    ASSERT_TRUE(dialog);
    if (inSight) {
        const QRect card =
            dialog->frameRect().toAlignedRect().translated(dialog->parentWidget()->mapTo(&window(), QPoint(0, 0)));
        EXPECT_TRUE(window().rect().contains(card))
            << "the dialog is drawn at " << card.x() << ',' << card.y() << ' ' << card.width() << 'x' << card.height()
            << ", past the " << window().width() << 'x' << window().height() << " window";
    }
    QStringList cutStops;

    // The keyboard starts inside the dialog, on a control of its own; a dialog with nothing but its
    // header's controls holds it on its frame, from which Tab comes to them.
    QWidget* first = QApplication::focusWidget();
    const QList<QWidget*> stops = tabStopsOf(dialog);
    const bool onlyHeader = std::all_of(stops.cbegin(), stops.cend(), [](const QWidget* stop) {
        return stop->objectName() == QLatin1String("dialog_close") ||
               stop->objectName() == QLatin1String("dialog_minimize");
    });
    ASSERT_TRUE(first && (dialog->isAncestorOf(first) || (first == dialog && onlyHeader)))
        << "the dialog opens with the keyboard on " << journeyDescribe(first).toStdString();
    EXPECT_NE(first->objectName(), QStringLiteral("dialog_close")) << "the dialog starts on its close cross";
    // Nor on a button that undoes or ends something, but for the answer of a question the person
    // asked by the press that opened it.
    if (!first->property(CommonDialog::kAnswerButton).toBool()) {
        for (const char* undoing : {"Reset", "Delete", "Reject", "Logout", "Logout All"})
            EXPECT_FALSE(showsButton(first, QLatin1String(undoing))) << "the dialog starts on its " << undoing;
    }

    // The keyboard's place shows once the person moves by the keys: the control it starts on, come
    // back to by Tab and Shift+Tab, is drawn otherwise than once Tab has taken the keyboard on (its
    // ring, its accent border); a text field's blinking caret is kept out of the pictures.
    if (first != dialog.data()) {
        const QPointer<QWidget> start = first;
        const auto backToStart = [&] {
            pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            if (QApplication::activePopupWidget())
                pressKey(Qt::Key_Escape);
            waitForStill();
            return start && QApplication::focusWidget() == start.data();
        };
        const auto onwards = [&] {
            pressKey(Qt::Key_Tab);
            if (QApplication::activePopupWidget())
                pressKey(Qt::Key_Escape);
            waitForStill();
        };
        onwards();
        ASSERT_TRUE(backToStart()) << "Shift+Tab brings the keyboard to "
                                   << journeyDescribe(QApplication::focusWidget()).toStdString()
                                   << ", not back to where the dialog started";
        const int blink = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const QImage focused = start->grab().toImage();
        onwards();
        const bool moved = start && QApplication::focusWidget() != start.data();
        const QImage unfocused = start ? start->grab().toImage() : QImage();
        QApplication::setCursorFlashTime(blink);
        EXPECT_TRUE(!moved || focused != unfocused) << "the dialog starts on " << journeyDescribe(start).toStdString()
                                                    << ", which looks the same with the keyboard on it as without";
        if (moved) {
            ASSERT_TRUE(backToStart()) << "Shift+Tab brings the keyboard to "
                                       << journeyDescribe(QApplication::focusWidget()).toStdString()
                                       << ", not back to where the dialog started";
        }
    }

    // Tab goes round the dialog's own controls, each of them, and Shift+Tab round the same ones the
    // other way, the keyboard never leaving the dialog.
    // Held by guarded pointers: a list that draws its cards again (a page that arrives as the keys
    // scroll it) frees widgets, and a new one may take a freed one's address.
    QList<QPointer<QWidget>> stopsAtOpen;
    for (QWidget* stop : stops)
        stopsAtOpen << stop;
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        QList<QPointer<QWidget>> reachedSoFar{first};
        const auto wasReached = [&](const QWidget* widget) {
            return std::any_of(reachedSoFar.cbegin(), reachedSoFar.cend(),
                               [widget](const QPointer<QWidget>& known) { return known && known == widget; });
        };
        bool round = false;
        for (int press = 0; press < kMostStops && !round; ++press) {
            if (forward)
                pressKey(Qt::Key_Tab);
            else
                pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            if (QApplication::activePopupWidget())
                pressKey(Qt::Key_Escape); // a list that opened as the keyboard came to it
            ASSERT_TRUE(dialog) << "the keys closed the dialog";
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && dialog->isAncestorOf(focused))
                << "the keyboard left the dialog for " << journeyDescribe(focused).toStdString();
            round = wasReached(focused);
            reachedSoFar << focused;
            if (inSight)
                if (const QString cut = cutShort(focused); !cut.isEmpty() && !cutStops.contains(cut))
                    cutStops << cut;
        }
        EXPECT_TRUE(round) << "the keys never come round";
        // A stop drawn again since the dialog opened is judged by its new self, which the round met.
        for (const QPointer<QWidget>& stop : stopsAtOpen) {
            if (stop) {
                EXPECT_TRUE(wasReached(stop)) << "never reached: " << journeyDescribe(stop).toStdString();
            }
        }
    }

    EXPECT_TRUE(cutStops.isEmpty()) << "the keyboard stops where the window does not show it: "
                                    << cutStops.join(QStringLiteral("; ")).toStdString();

    // Escape closes it, and the keyboard is back on the control it was opened from.
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return shownDialog(title) == nullptr; }))
        << "Escape leaves \"" << row.title << "\" open";
    settle();
    if (closesItsOpener(row)) {
        waitForStill();
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && focused->isVisible() && focused->window() == &window())
            << "after Escape the keyboard is on " << journeyDescribe(focused).toStdString();
        return;
    }
    ASSERT_TRUE(opener) << "the control the dialog opened from is gone";
    EXPECT_EQ(QApplication::focusWidget(), opener.data())
        << "after Escape the keyboard is on " << journeyDescribe(QApplication::focusWidget()).toStdString()
        << ", not on " << journeyDescribe(opener).toStdString();
}

TEST_P(DialogKeysJourney, OpensLeavesAndGoesRoundByKeys) {
    walkByKeys(false);
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogKeysJourney, ::testing::ValuesIn(dialogKeysRows()), dialogKeysRowName);

// The same in a half-screen window (960 x 1000), for the dialogs a person reaches deep in a page or
// a wizard, and the pages they start from.
using HalfScreenDialogKeysJourney = DialogKeysJourney;

TEST_P(HalfScreenDialogKeysJourney, OpensLeavesAndGoesRoundByKeysInAHalfScreenWindow) {
    window().resize(960, 1000);
    settle();
    ASSERT_EQ(window().size(), QSize(960, 1000)) << "the window cannot be made as small as half a screen";
    walkByKeys(true);
}

QList<DialogKeysRow> halfScreenRows() {
    const QSet<QString> sites{
        QStringLiteral("ViewChartOpener::showChartDialog"), QStringLiteral("showActivityDetailDialog"),
        QStringLiteral("UserCreateSuccessDialog::show"), QStringLiteral("showLoginHistoryDialog")};
    QList<DialogKeysRow> rows;
    for (const DialogKeysRow& row : dialogKeysRows())
        if (sites.contains(QLatin1String(row.site)))
            rows << row;
    return rows;
}

INSTANTIATE_TEST_SUITE_P(DeepDialogs, HalfScreenDialogKeysJourney, ::testing::ValuesIn(halfScreenRows()),
                         dialogKeysRowName);

} // namespace
} // namespace brakenvale::test
