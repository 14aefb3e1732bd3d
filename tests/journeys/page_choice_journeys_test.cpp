// Each staff book keeps its own choice of user: a user chosen on one book reaches no other. The
// staff choose the client on Net Position, then open every other book of the View menu that has
// a Username box; each starts on "All", asks the server for no one user, and the pending orders
// show every order the server holds, the master's among them, as Cancel All Orders offers them.
// Then every page of the route table, each with its row below, for the staff and a master: the
// pages with a Username box start on nobody chosen after the client was chosen on the page before,
// and ask for no one user; and so they do for another role signed in after a sign-out. A name
// picked in a book's Username box counts once viewed: until then the book's live rows, and a
// pop-up opened after another was viewed, read the user viewed.
#include "tests/journeys/role_journey.h"
#include "tests/journeys/user_details_journey.h"

#include "core/router/navigator.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "sandbox/account_stream.h"
#include "sandbox/market_stream.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace brakenvale::test {
namespace {

class PageChoiceJourney : public RoleJourney {
protected:
    // The entries of the View menu as it shows them, read with the menu open; closed after.
    QStringList viewMenuEntries() {
        EXPECT_TRUE(openMenu({QStringLiteral("View")}));
        QStringList entries;
        waitUntil([&] {
            entries.clear();
            for (QWidget* w : QApplication::allWidgets())
                if (w->isVisible() && w->objectName().startsWith(QLatin1String("nav_menu_")) &&
                    !w->accessibleName().isEmpty() && !entries.contains(w->accessibleName()))
                    entries << w->accessibleName();
            return !entries.isEmpty();
        });
        pressKey(Qt::Key_Escape);
        settle();
        return entries;
    }

    // The requests sent since `from` that ask for one user's rows.
    QStringList askedForOneUser(qsizetype from) {
        QStringList asked;
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        for (qsizetype i = from; i < sent.size(); ++i)
            if (sent[i].query.hasQueryItem(QStringLiteral("profile_id")))
                asked << sent[i].method + u' ' + sent[i].rawPath + u'?' + sent[i].query.toString();
        return asked;
    }

    // A pending order of `user`'s own, left on the server as that user's session would.
    void restFor(const QString& user, sandbox::EngineOrderSide side, double price) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(user)->id;
        request.symbol = kGold;
        request.side = side;
        request.type = sandbox::EngineOrderType::limit;
        request.lots = 1;
        request.price = price;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }
};

TEST_P(PageChoiceJourney, AUserChosenOnOneBookLeavesEveryOtherBookOnAll) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    restFor(QStringLiteral("master"), sandbox::EngineOrderSide::sell, 99'000);
    restFor(kClient, sandbox::EngineOrderSide::buy, 60'000);
    ASSERT_TRUE(signIn(account()));
    const QStringList entries = viewMenuEntries();
    ASSERT_TRUE(entries.contains(QStringLiteral("Net Position")) && entries.contains(QStringLiteral("Pending Orders")))
        << entries.join(u',').toStdString();

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    QWidget* users = waitForNamed(QStringLiteral("filter_user"));
    ASSERT_TRUE(users);
    ASSERT_TRUE(chooseFromDropdown(users, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    waitForStill();
    ASSERT_FALSE(askedForOneUser(0).isEmpty()) << "the client's net position is asked for by profile";

    const int pending = int(trading().pendingOrders().size());
    QStringList withUserBox;
    for (const QString& entry : entries) {
        if (entry == QLatin1String("Net Position"))
            continue;
        const qsizetype from = sandbox().captured().size();
        ASSERT_TRUE(openMenu({QStringLiteral("View"), entry})) << entry.toStdString();
        waitForStill();
        auto* box = visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"));
        if (!box) {
            if (!dialogTitles().isEmpty()) {
                ASSERT_TRUE(closeTopDialog()) << entry.toStdString();
            }
            continue;
        }
        withUserBox << entry;
        EXPECT_EQ(box->displayText(), QStringLiteral("All")) << entry.toStdString();
        EXPECT_EQ(askedForOneUser(from), QStringList()) << entry.toStdString() << " asks for one user";
        if (entry == QLatin1String("Pending Orders")) {
            EXPECT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == pending; }))
                << "the server holds " << pending << " pending orders; shown " << tableRows(pageTable()).size();
            EXPECT_GE(findRow(pageTable(), {QStringLiteral("master")}), 0) << "the master's order shows";
            // Cancel All Orders offers what the page shows: every pending order, on "All Users".
            ASSERT_TRUE(clickButton(QStringLiteral("Cancel All Orders")));
            ASSERT_TRUE(waitForDialog(QStringLiteral("Cancel Order")));
            QWidget* dialog = dialogTitled(QStringLiteral("Cancel Order"));
            EXPECT_EQ(visibleNamedAs<AppDropdown>(QStringLiteral("cancelAllUser"), dialog)->displayText(),
                      QStringLiteral("All Users"));
            const auto listed = [&]() -> QAbstractItemView* {
                QWidget* holder = visibleNamed(QStringLiteral("cancelAllTable"), dialog);
                return holder ? holder->findChild<QAbstractItemView*>() : nullptr;
            };
            EXPECT_TRUE(waitUntil([&] { return listed() && tableRows(listed()).size() == pending; }))
                << "the dialog lists " << (listed() ? tableRows(listed()).size() : 0) << " of " << pending;
            ASSERT_TRUE(closeTopDialog());
        }
    }
    EXPECT_TRUE(withUserBox.contains(QStringLiteral("Pending Orders")) &&
                withUserBox.contains(QStringLiteral("Trades")))
        << "books with a Username box: " << withUserBox.join(u',').toStdString();
}

const JourneyRole kStaff[] = {{"admin", true}, {"superadmin", true}};
INSTANTIATE_TEST_SUITE_P(Staff, PageChoiceJourney, ::testing::ValuesIn(kStaff), journeyRoleName);

// A page of the route table and its Username box: what the box shows with nobody chosen, or none
// when the page has no such box; `staffOnly`: a master's page has none.
struct PageUserBox {
    const char* route;
    const char* unchosen;
    bool staffOnly = false;
};

// Every route of the main window.
constexpr PageUserBox kPageUserBoxes[] = {
    {"/home", nullptr},
    {"/market-watch", nullptr},
    {"/dashboard", nullptr},
    {"/pending_order-orders", "All"},
    {"/trades", "All"},
    {"/deals", "All"},
    {"/net-position", "All"},
    {"/rejection-log", "All"},
    {"/login-history", "All"},
    {"/intraday-history", nullptr},
    {"/script-master", nullptr},
    {"/script-quantity", nullptr},
    {"/bulk-trade", nullptr},
    {"/total-volume", nullptr},
    {"/deleted-trade", "All"},
    {"/manual-trade", nullptr},
    {"/broker-list", nullptr},
    {"/brokerage", nullptr},
    {"/create-user", nullptr},
    {"/inactive-user", "All"},
    {"/trade-logs", "All"},
    {"/trade-margin", nullptr},
    {"/settlement", nullptr},
    {"/settlement-with-sharing", nullptr},
    {"/credit-history", "All"},
    {"/bill-generate", nullptr},
    {"/activity-report", "Username"},
    {"/back-office-activity-report", nullptr},
    {"/profit-loss", "All"},
    {"/user-wise-pl", "All"},
    {"/weekly-profit-loss", nullptr},
    {"/user-script-position", "Username"},
    {"/symbol-wise-position", nullptr},
    {"/symbol-wise-pl", nullptr},
    {"/exchange-wise-report", nullptr},
    {"/rejected-trade", "All"},
    {"/exchange-settings", nullptr},
    {"/group", nullptr},
    {"/trade-settings", nullptr},
    {"/date-settings", nullptr},
    {"/script-settings", nullptr},
    {"/external-setting", nullptr},
    {"/surveillance", nullptr},
    {"/surveillance/setting", nullptr},
    {"/surveillance/notification", nullptr},
    {"/surveillance/same-ip-address", nullptr},
    {"/surveillance/same-device", nullptr},
    {"/surveillance/same-time-trading", nullptr},
    {"/surveillance/same-symbol-trading", nullptr},
    {"/surveillance/group-trading-detection", nullptr},
    {"/surveillance/opposite-trades", nullptr},
    {"/surveillance/profit-percent-notification", nullptr},
    {"/surveillance/high-frequency-trading", nullptr},
    {"/surveillance/pnl-surveillance", nullptr},
    {"/surveillance/margin-surveillance", nullptr},
    {"/surveillance/time-based-surveillance", nullptr},
    {"/surveillance/group-trade", nullptr},
    {"/surveillance/bulk-order-tracker", nullptr},
    {"/surveillance/trade-compression", nullptr},
    {"/surveillance/profit-cross", nullptr},
    {"/surveillance/jobber-tracker", nullptr},
    {"/surveillance/btst-stbt", nullptr},
    {"/surveillance/same-ip-tracker", nullptr},
    {"/surveillance/same-device-tracker", nullptr},
    {"/settlement-progress", nullptr},
    {"/bhav-copy", nullptr},
    {"/server", nullptr},
    {"/bill-comparison", nullptr},
    {"/operations-accounting", nullptr},
    {"/settlement-master-sharing", nullptr},
    {"/operations-message", nullptr},
    {"/operations/rules-regulations", nullptr},
    {"/tools", nullptr},
    {"/tools/about", nullptr},
    {"/tools/change-password", nullptr},
    {"/tools/market-timing", nullptr},
    {"/tools/message", nullptr},
    {"/tools/announcement", nullptr},
    {"/tools/rules-regulations", nullptr},
    {"/tools/shortcuts", nullptr},
    {"/tools/total-volume", nullptr},
    {"/tools/support", nullptr},
    {"/expiry-report", nullptr},
    {"/spraed-report", "All", true},
    {"/ban-script", nullptr},
    {"/symbol-settings", nullptr},
    {"/calyxo-chart", nullptr},
};

// The route table is walked in parts, each every `kRouteParts`-th route from its own start, so that one
// part stays short on a busy machine.
constexpr int kRouteParts = 3;

using RoutePartParam = std::tuple<JourneyRole, int>;

class RouteUserChoiceJourney : public JourneyTest, public ::testing::WithParamInterface<RoutePartParam> {
protected:
    Navigator* navigator() const { return window().findChild<Navigator*>(); }

    static const PageUserBox* rowOf(const QString& route) {
        for (const PageUserBox& row : kPageUserBoxes)
            if (route == QLatin1String(row.route))
                return &row;
        return nullptr;
    }

    // The requests sent since `from` that name the client, by profile or by name, in their query
    // or body (a role of that name aside).
    QStringList askedForTheClient(qsizetype from) {
        const QString id = QString::number(sandbox::SandboxAccounts::byUserName(kClient)->id);
        const auto names = [&](const QString& key, const QString& value) {
            return !key.contains(QLatin1String("role"), Qt::CaseInsensitive) &&
                   !key.contains(QLatin1String("type"), Qt::CaseInsensitive) &&
                   (value == id || value.compare(kClient, Qt::CaseInsensitive) == 0);
        };
        QStringList asked;
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        for (qsizetype i = from; i < sent.size(); ++i) {
            bool hit = false;
            for (const auto& [key, value] : sent[i].query.queryItems(QUrl::FullyDecoded))
                hit = hit || names(key, value);
            const QJsonObject body = sent[i].json();
            for (auto it = body.begin(); it != body.end(); ++it)
                hit = hit || names(it.key(), it.value().toVariant().toString());
            if (hit)
                asked << sent[i].method + u' ' + sent[i].rawPath + u'?' + sent[i].query.toString();
        }
        return asked;
    }

    // The page's filters, shown by the corner button where they start folded away.
    void unfoldFilters() {
        if (QWidget* corner = visibleNamed(QStringLiteral("FilterCornerButton"));
            corner && !visibleNamed(QStringLiteral("filters_open"))) {
            click(corner);
            waitForStill();
        }
    }

    // Chooses the client in the page's Username box (a client's user type first where the box
    // waits for one) and views: the page the walk opens next starts after this choice.
    void chooseTheClient() {
        if (auto* type = visibleNamedAs<AppDropdown>(QStringLiteral("filter_userType")))
            if (chooseFromDropdown(type, QStringLiteral("Client")))
                waitForStill();
        auto* box = visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"));
        if (!box || !box->isEnabled() || !box->options().items.contains(kClient) || !chooseFromDropdown(box, kClient))
            return;
        QWidget* bar = box;
        while (bar && !bar->findChild<QWidget*>(QStringLiteral("viewButton")))
            bar = bar->parentWidget();
        if (bar)
            click(bar->findChild<QWidget*>(QStringLiteral("viewButton")));
        waitForStill();
    }
};

TEST_P(RouteUserChoiceJourney, EveryPageStartsOnNobodyChosenAfterTheClientWasChosenBeforeIt) {
    const JourneyRole role = std::get<0>(GetParam());
    ASSERT_TRUE(signIn(QString::fromLatin1(role.account)));
    Navigator* nav = navigator();
    ASSERT_NE(nav, nullptr);
    QStringList routes = nav->routes().names();
    routes.removeAll(QStringLiteral("/"));
    ASSERT_GT(routes.size(), kRouteParts);

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_TRUE(waitForNamed(QStringLiteral("filter_user")));
    chooseTheClient();
    ASSERT_EQ(visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"))->displayText(), kClient);

    // Each route of this part, in the table's order; `choose`: the client is chosen on each page
    // with a Username box before the next opens.
    const auto walk = [&](bool choose, bool staff) {
        int boxes = 0;
        for (qsizetype at = std::get<1>(GetParam()); at < routes.size(); at += kRouteParts) {
            const QString& route = routes.at(at);
            SCOPED_TRACE(route.toStdString());
            const PageUserBox* row = rowOf(route);
            EXPECT_NE(row, nullptr) << route.toStdString() << " has no row in kPageUserBoxes";
            if (!row)
                continue;
            const qsizetype from = sandbox().captured().size();
            nav->pushNamedAndRemoveAll(route);
            settle();
            waitForStill();
            if (topRoute() != route)
                continue; // a page the role may not open
            CommonDialog::closeAll(&window());
            settle();
            unfoldFilters();
            const char* unchosen = row->staffOnly && !staff ? nullptr : row->unchosen;
            auto* box = unchosen ? qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")))
                                 : visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"));
            if (!unchosen) {
                EXPECT_EQ(box, nullptr) << route.toStdString() << " shows a Username box its row does not name";
            } else if (box) {
                ++boxes;
                EXPECT_EQ(box->displayText(), QString::fromLatin1(unchosen)) << route.toStdString();
                EXPECT_EQ(askedForTheClient(from), QStringList()) << route.toStdString() << " asks for the client";
                if (choose)
                    chooseTheClient();
            } else {
                ADD_FAILURE() << route.toStdString() << " shows no Username box";
            }
            CommonDialog::closeAll(&window());
            settle();
        }
        EXPECT_GT(boxes, 0) << "no page of this part showed its Username box";
    };
    walk(true, role.staff);

    // Another role signed in on the same window after a sign-out meets the same pages: the
    // administrator after the super administrator or a master, the super administrator after the
    // administrator.
    ASSERT_TRUE(signOut());
    const bool afterAdmin = QString::fromLatin1(role.account) == QLatin1String("admin");
    ASSERT_TRUE(signIn(afterAdmin ? QStringLiteral("superadmin") : QStringLiteral("admin")));
    nav = navigator();
    ASSERT_NE(nav, nullptr);
    walk(false, true);
}

std::string routePartName(const ::testing::TestParamInfo<RoutePartParam>& info) {
    return std::string(std::get<0>(info.param).account) + "_part" + std::to_string(std::get<1>(info.param));
}

const JourneyRole kChoosers[] = {{"admin", true}, {"superadmin", true}, {"master", false}};
INSTANTIATE_TEST_SUITE_P(Choosers, RouteUserChoiceJourney,
                         ::testing::Combine(::testing::ValuesIn(kChoosers), ::testing::Range(0, kRouteParts)),
                         routePartName);

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// Login History's two tabs read one user: the one applied on either tab.
class LoginTabsJourney : public RoleJourney {};

TEST_P(LoginTabsJourney, TheSessionsTabReadsTheUserChosenOnTheHistoryTab) {
    ASSERT_TRUE(signIn(account()));
    auto* nav = window().findChild<Navigator*>();
    ASSERT_NE(nav, nullptr);
    nav->pushNamedAndRemoveAll(QStringLiteral("/login-history"));
    settle();
    waitForStill();
    auto* box = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
    ASSERT_TRUE(box);
    ASSERT_TRUE(chooseFromDropdown(box, kClient));
    waitForStill();
    const QString client = QString::number(sandbox::SandboxAccounts::byUserName(kClient)->id);

    const qsizetype from = sandbox().captured().size();
    auto* tabs = qobject_cast<AppTabBar*>(visibleNamed(QStringLiteral("login_history_tabs")));
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(clickAt(tabs, tabs->tabRect(1).center().toPoint()));
    waitForStill();
    QStringList read;
    const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
    for (qsizetype i = from; i < sent.size(); ++i)
        if (sent[i].rawPath.endsWith(QLatin1String("/auth/active-sessions")))
            read << sent[i].query.queryItemValue(QStringLiteral("user_id"));
    EXPECT_EQ(read, QStringList{client}) << "the sessions are read for the client chosen on the history tab";
    if (auto* own = visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"))) {
        EXPECT_EQ(own->displayText(), kClient) << "the sessions tab's box shows whom it reads";
    }
}

const JourneyRole kLoginTabRoles[] = {{"admin", true}, {"master", false}};
INSTANTIATE_TEST_SUITE_P(Roles, LoginTabsJourney, ::testing::ValuesIn(kLoginTabRoles), journeyRoleName);

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// A book's user is the one it was viewed for: a name picked in its Username box and not viewed
// yet changes neither its live rows nor what a pop-up opened later reads.
class ViewedUserJourney : public RoleJourney {
protected:
    int dialogCount(const QString& title) const { return int(dialogTitles().count(title)); }
    // The requests sent since `from` with a profile parameter of `profile`.
    QStringList askedForProfile(qsizetype from, qint64 profile) {
        QStringList asked;
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        for (qsizetype i = from; i < sent.size(); ++i)
            for (const auto& [key, value] : sent[i].query.queryItems(QUrl::FullyDecoded))
                if (key.contains(QLatin1String("profile")) && value == QString::number(profile))
                    asked << sent[i].method + u' ' + sent[i].rawPath + u'?' + sent[i].query.toString();
        return asked;
    }
    // A filled market order of `user`'s own in GOLD, as that user's session would have placed it.
    void fillFor(const QString& user) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(user)->id;
        request.symbol = kGold;
        request.side = sandbox::EngineOrderSide::buy;
        request.type = sandbox::EngineOrderType::market;
        request.lots = 1;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }
    qint64 clientId() const { return sandbox::SandboxAccounts::byUserName(kClient)->id; }
};

TEST_P(ViewedUserJourney, ALiveTradeJoinsTheTradesOfTheUserViewedNotOfOnePickedSince) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    fillFor(QStringLiteral("master"));
    fillFor(kClient);
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    auto* box = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
    ASSERT_TRUE(box);
    const auto shown = [&] { return tableRows(pageTable()).size(); };
    ASSERT_TRUE(waitUntil([&] { return shown() == 2; })) << "shown " << shown();

    // The client picked and not viewed: the list is still everyone's, and the master's next fill
    // joins it.
    ASSERT_TRUE(chooseFromDropdown(box, kClient));
    waitForStill();
    const qsizetype picked = sandbox().captured().size();
    fillFor(QStringLiteral("master"));
    waitForStill();
    EXPECT_TRUE(waitUntil([&] { return shown() == 3; })) << "the list of All shows " << shown() << " trades of 3";
    EXPECT_EQ(askedForProfile(picked, clientId()), QStringList()) << "read for the client before View";

    // Viewed, the list is the client's: read for the client, and the master's next fill stays off.
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    waitForStill();
    EXPECT_FALSE(askedForProfile(picked, clientId()).isEmpty()) << "View reads the client's trades";
    EXPECT_TRUE(waitUntil([&] { return shown() == 1; })) << "the client's list shows " << shown() << " trades of 1";
    fillFor(QStringLiteral("master"));
    waitForStill();
    EXPECT_EQ(shown(), 1) << "the master's fill joins the client's list";
}

// The "M2M" pop-up of a report's row holds a net positions book with a Username box of its own:
// the next pop-up starts on All and reads everyone's.
TEST_P(ViewedUserJourney, AUserViewedInOnePopUpLeavesTheNextOnAll) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    fillFor(QStringLiteral("master"));
    fillFor(kClient);
    ASSERT_TRUE(signIn(account()));
    ASSERT_EQ(openRoute(QStringLiteral("/exchange-wise-report")), QStringLiteral("/exchange-wise-report"));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    const auto openPopUp = [&] {
        return clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("M2M"),
                             [&] { return dialogCount(QStringLiteral("M2M")) == 1; });
    };
    ASSERT_TRUE(openPopUp());
    waitForStill();
    QWidget* dialog = dialogTitled(QStringLiteral("M2M"));
    auto* box = visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"), dialog);
    ASSERT_TRUE(box);
    ASSERT_TRUE(chooseFromDropdown(box, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), dialog));
    waitForStill();
    ASSERT_FALSE(askedForProfile(0, clientId()).isEmpty()) << "the pop-up reads the client's";
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("M2M")) == 0; }));
    waitForStill();

    const qsizetype from = sandbox().captured().size();
    ASSERT_TRUE(openPopUp());
    waitForStill();
    box = visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"), dialogTitled(QStringLiteral("M2M")));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->displayText(), QStringLiteral("All"));
    EXPECT_EQ(askedForProfile(from, clientId()), QStringList()) << "the next pop-up reads the client's";
}

// A master's details list its tree's positions: a row's open positions are the master's tree's,
// whatever user the page under the dialog was viewed for.
TEST_P(ViewedUserJourney, AMastersOpenPositionsAreOfItsTreeNotOfThePagesUser) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    fillFor(QStringLiteral("master"));
    fillFor(kClient);
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    auto* box = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
    ASSERT_TRUE(box);
    ASSERT_TRUE(chooseFromDropdown(box, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    waitForStill();

    ASSERT_TRUE(openUserDetailsFromSearch(*this, QStringLiteral("master")));
    const auto positions = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> tables = visibleTables(dialogTitled(QStringLiteral("User Details")));
        return tables.isEmpty() ? nullptr : tables.first();
    };
    ASSERT_GE(waitForRowIn(positions, {kGold}), 0);
    const qsizetype from = sandbox().captured().size();
    ASSERT_TRUE(clickLinkCell(positions(), findRow(positions(), {kGold}), QStringLiteral("NET QTY"), [&] {
        return dialogTitles().contains(QStringLiteral("Open Position - GOLD"));
    })) << dialogTitles().join(u',').toStdString();
    waitForStill();
    const qint64 master = sandbox::SandboxAccounts::byUserName(QStringLiteral("master"))->id;
    QStringList read;
    const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
    for (qsizetype i = from; i < sent.size(); ++i)
        if (sent[i].rawPath.endsWith(QLatin1String("/positions/net-summary")))
            read << sent[i].query.queryItemValue(QStringLiteral("profile_id"));
    EXPECT_EQ(read, QStringList{QString::number(master)}) << "the open positions are read for the master";
}

const JourneyRole kViewers[] = {{"admin", true}};
INSTANTIATE_TEST_SUITE_P(Staff, ViewedUserJourney, ::testing::ValuesIn(kViewers), journeyRoleName);

} // namespace
} // namespace brakenvale::test

namespace brakenvale::test {
namespace {

// A book reads again by itself what it was viewed for: a choice in its bar not viewed yet stays
// there, out of what the book shows and reads.
class ViewedChoiceJourney : public RoleJourney {
protected:
    // The page's exchange box, its filters shown first where they start folded away.
    AppDropdown* exchangeBox() {
        if (QWidget* corner = visibleNamed(QStringLiteral("FilterCornerButton"));
            corner && !visibleNamed(QStringLiteral("filter_exchange"))) {
            click(corner);
            waitForStill();
        }
        return qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_exchange")));
    }
    // The reads of the orders list sent since `from`.
    qsizetype ordersRead(qsizetype from) {
        qsizetype read = 0;
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        for (qsizetype i = from; i < sent.size(); ++i)
            read += sent[i].path.endsWith(QLatin1String("/orders")) ? 1 : 0;
        return read;
    }
};

TEST_P(ViewedChoiceJourney, AStreamGapReadsEachBookAgainForTheExchangeItWasViewedFor) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    placeForClient(sandbox::EngineOrderSide::buy);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 60'000);
    ASSERT_TRUE(signIn(account()));
    for (const char* book : {"Trades", "Pending Orders"}) {
        SCOPED_TRACE(book);
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QLatin1String(book)}));
        ASSERT_GE(waitForRow({kGold}), 0) << "the client's GOLD order on MCX";
        waitForStill();
        AppDropdown* exchange = exchangeBox();
        ASSERT_TRUE(exchange);
        ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("NSE")));
        waitForStill();
        ASSERT_GE(findRow(pageTable(), {kGold}), 0) << "a choice not viewed leaves the rows";

        const qsizetype from = sandbox().captured().size();
        sandbox::AccountStream::of(sandbox())->publish(
            QStringLiteral("orders"),
            QJsonObject{{QStringLiteral("event"), QStringLiteral("gap_recovery")},
                        {QStringLiteral("data"), QJsonObject{{QStringLiteral("refresh_required"), true}}}});
        ASSERT_TRUE(waitUntil([&] { return ordersRead(from) > 0; })) << "the gap has the book read again";
        waitForStill();
        EXPECT_GE(findRow(pageTable(), {kGold}), 0) << "the rows of the exchange viewed";
        EXPECT_EQ(exchange->displayText(), QStringLiteral("NSE")) << "the choice stays in the bar";
    }
}

// Positions squared off from the book leave it read again for the exchange viewed, not for one
// chosen since: the client's other position stays.
TEST_P(ViewedChoiceJourney, ASquareOffFromTheBookLeavesItOnTheExchangeViewed) {
    placeForClient(sandbox::EngineOrderSide::buy);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, QStringLiteral("SILVER"));
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_GE(waitForRow({kGold}), 0);
    ASSERT_GE(waitForRow({QStringLiteral("SILVER")}), 0);
    waitForStill();
    AppDropdown* exchange = exchangeBox();
    ASSERT_TRUE(exchange);
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("NSE")));
    waitForStill();
    ASSERT_GE(findRow(pageTable(), {QStringLiteral("SILVER")}), 0) << "a choice not viewed leaves the rows";

    // GOLD alone, from the footer's Square Off for the client.
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("netPositionMarginFooter"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Select User")));
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), kClient));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Square Off")));
    QWidget* dialog = dialogTitled(QStringLiteral("Square Off"));
    const auto listed = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    const int silver = waitForRowIn(listed, {QStringLiteral("SILVER")});
    ASSERT_GE(silver, 0);
    if (cell(listed(), silver, QString()) == QStringLiteral("\u2611")) {
        ASSERT_TRUE(clickCell(listed(), silver, QString()));
    }
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("positionActionSubmit"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    ASSERT_TRUE(waitForText(QStringLiteral("1 position(s) processed successfully.")));
    waitForStill();
    CommonDialog::closeAll(&window());
    waitForStill();
    const auto stillOpen = [&](const QString& symbol) {
        for (const sandbox::EnginePosition& p : trading().positions(sandbox::SandboxAccounts::byUserName(kClient)->id))
            if (p.isOpen() && p.symbol == symbol)
                return true;
        return false;
    };
    ASSERT_FALSE(stillOpen(kGold));
    ASSERT_TRUE(stillOpen(QStringLiteral("SILVER")));
    EXPECT_GE(waitForRow({QStringLiteral("SILVER")}), 0) << "the client's SILVER of the exchange viewed";
    EXPECT_EQ(exchange->displayText(), QStringLiteral("NSE")) << "the choice stays in the bar";
}

const JourneyRole kBookViewers[] = {{"admin", true}};
INSTANTIATE_TEST_SUITE_P(Staff, ViewedChoiceJourney, ::testing::ValuesIn(kBookViewers), journeyRoleName);

} // namespace
} // namespace brakenvale::test
