// The books as staff and clients meet them in the real window against the sandbox: every book's
// "Username" list is the signed-in user's tree (none for a client), the net positions' staff
// square-off and roll-over offer those users, and no other user's live fill reaches a client's
// books or a staff book narrowed to one user.
#include "config/shell/app_bar_section.h"
#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/common_app_bar.h"
#include "config/top_bar/dropdown_menu.h"
#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/security/memory_secure_storage.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "desktop_session.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/deals/presentation/desktop/deals_book.h"
#include "features/deleted_trades/presentation/desktop/deleted_trades_book.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/trades/presentation/trades_book.h"
#include "injection_container.h"
#include "root/root_view.h"
#include "sandbox/account_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/program_stores.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// The users below the seeded master, as its lists offer them.
const QStringList kMasterTree{"client", "demo", "locked", "newhire", "otpclient"};

// Each test gets its own sandbox server, engine and window. SetUp stops at the signed-out start
// page; a test then calls signIn, opens books through the menu with openBook, and places fills
// straight on the sandbox's trading engine, bypassing the window, so what shows up in a book has
// come through the account stream or a load.
class BookUserScopeTest : public SandboxFixture {
protected:
    // A failed ASSERT here ends SetUp early and gtest skips the test body but still runs TearDown,
    // which therefore has to cope with a half-built fixture.
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        registerProgramStores(engine, dir.path(), std::make_shared<MemorySecureStorage>(), programEnvText());
        ASSERT_TRUE(runTask(InjectionContainer::init(engine, &window)));
        ServiceRegistry& sl = engine.registry();
        window.resize(1400, 860);
        (new ThemeController(false))->attachTo(&window);
        // The window is the parent of the root view, yet TearDown deletes the root itself;
        // deleting a child widget detaches it from its parent, so the window does not delete it
        // again.
        root = new RootView(RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(),
                                                   .socketManager = sl.get<SocketManager>()},
                            &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        mountDesktopSession(engine, *root);
        window.show();
        QApplication::setActiveWindow(&window);
        // The bloc and the navigator are found in the root's object tree, so these lookups come
        // after the session is mounted, and both pointers are good only as long as `root` lives.
        bloc = root->findChild<AuthBloc*>(QStringLiteral("session_holder"));
        navigator = root->findChild<Navigator*>();
        ASSERT_TRUE(bloc && navigator);
        // The session has to settle as signed out before a test signs in; otherwise the login
        // event could meet a session that is still starting.
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
        trading = sandbox::TradingEngine::of(server());
        ASSERT_TRUE(trading);
        // Every symbol is quoted at 100 on both sides, so a market order in any symbol can fill
        // without a price feed, and opening and closing happen at the same price.
        trading->setPriceSource([](const QString&) { return sandbox::EngineQuote{100, 100}; });
    }

    void TearDown() override {
        // The request layer may not be registered if SetUp stopped early. Requests still running
        // are finished first, while the widgets and blocs that may await their replies exist.
        if (engine.registry().isRegistered<RequestLayer>())
            test::finishRequestsInFlight(engine.registry().get<RequestLayer>()->network());
        // The root goes before the fixture's server and before the engine member, as its pages use
        // both. It is null when SetUp failed early, and deleting null does nothing.
        delete root;
        SandboxFixture::TearDown();
    }

    // Gives an empty name while there is no route, so comparisons with a path simply fail and a
    // waiting caller polls on.
    QString top() const { return navigator->topRoute() ? navigator->topRoute()->name : QString(); }

    // Logs in with the name in upper case ("master" is sent as "MASTER") and the password the
    // sandbox holds for it. `user` must name an existing sandbox account, since the lookup's
    // result is read directly.
    bool signIn(const char* user) {
        const auto account = sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user));
        bloc->add(AuthLogin{QString::fromLatin1(user).toUpper(), account->password, QStringLiteral("1")});
        // Both the session state and the route are awaited: the state can change before the market
        // watch is on top, and the menu can be used only from a page that is shown.
        return waitUntil([&] { return bloc->state().status == AuthStatus::loggedIn && top() == "/market-watch"; }, 10s);
    }

    // Ends back at "/" with the session signed out, the same state SetUp leaves, so signIn can be
    // called again in the same test.
    bool signOut() {
        bloc->add(AuthLogout{});
        return waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated && top() == "/"; }, 10s);
    }

    // Picks `entry` of the top bar's `tab` menu the way a person does.
    bool pickFromMenu(const QString& tab, const QString& entry) {
        // The menu belongs to the page on top, which must be an app bar section; on the sign-in
        // page, for instance, the cast fails and nothing is picked.
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        if (!section)
            return false;
        CommonAppBar* rail = section->rail();
        // The tab and its entries follow the signed-in user's record, which arrives after the
        // sign-in; an entry gated by the user's own switch (Deleted Trade) comes with it.
        int index = -1;
        // Reads the rail's inputs afresh at each poll and leaves the tab's position in `index`,
        // which the tap below relies on. A tab that is missing or has no entries counts as not
        // ready yet.
        const auto hasEntry = [&] {
            index = AppBarTabs::tabIndex(rail->inputs().tabs, tab);
            if (index < 0 || !rail->inputs().tabs.at(index).items)
                return false;
            const QList<MenuItemData>& items = *rail->inputs().tabs.at(index).items;
            return std::any_of(items.cbegin(), items.cend(),
                               [&](const MenuItemData& item) { return item.label == entry; });
        };
        if (!waitUntil(hasEntry))
            return false;
        // `index` comes from the poll that just succeeded, so it is not negative here.
        rail->tapTab(index);
        DropdownMenu* menu = rail->openMenu();
        if (!menu)
            return false;
        for (DropdownMenuItem* row : menu->rows())
            if (row->label() == entry) {
                // True means no more than that the entry was clicked; the page opens afterwards,
                // so callers wait for its route. Returning at once also keeps the loop from
                // touching the rows after the click has acted on the menu.
                QTest::mouseClick(row, Qt::LeftButton);
                return true;
            }
        return false;
    }

    // Opens a page of the "View" menu the way a person does and returns its book once loaded.
    template <class Book>
    Book* openBook(const QString& entry, const QString& route) {
        if (!pickFromMenu(QStringLiteral("View"), entry))
            return nullptr;
        Book* book = nullptr;
        // The page and its book are looked up again at each poll, and only once the route matches,
        // so a book of the page being left is not taken for the new one.
        waitUntil([&] {
            QWidget* page = top() == route ? navigator->topPage() : nullptr;
            book = page ? page->findChild<Book*>() : nullptr;
            // One loaded page is not enough while another load runs, since its rows or filters
            // could still change under the test.
            return book && book->screen() && book->screen()->loadStatus().pagesLoaded >= 1 &&
                   !book->screen()->loadStatus().loading;
        });
        return book;
    }

    template <class Book>
    static ScreenFilterBar* filterBarOf(Book* book) {
        // Passes a null book through as a null bar, so this can wrap openBook directly and the
        // caller checks once.
        return book ? book->screen()->filterBar() : nullptr;
    }

    // Chooses `value` in a dropdown with the keyboard: opened (unless open), searched when it has
    // a search box, moved down to the value, Enter.
    static void chooseByKeys(AppDropdown* dropdown, const QString& value) {
        // Callers may have opened the dropdown already, to look at its items or take a picture; a
        // further Down would then move the highlight instead of opening it. A failed ASSERT in
        // this helper ends the helper, not the test that called it.
        if (!dropdown->isOpen()) {
            dropdown->setFocus();
            QTest::keyClick(dropdown, Qt::Key_Down);
        }
        ASSERT_TRUE(waitUntil([&] { return dropdown->isOpen() && dropdown->card(); }));
        QLineEdit* search = dropdown->card()->searchBox();
        // Keys go to the search box when there is one, otherwise to the list itself.
        QWidget* keys = search ? static_cast<QWidget*>(search) : dropdown->card()->list();
        ASSERT_NE(keys, nullptr);
        if (search)
            QTest::keyClicks(search, value);
        ASSERT_TRUE(waitUntil([&] { return dropdown->filtered().contains(value); }));
        // The "All" row, when listed, comes before the items.
        const int offset = dropdown->options().showAllOption ? 1 : 0;
        // Turns the highlighted row into its text. With an "All" row and the items narrowed to
        // {"client"}, row 1 gives index 0, "client", while row 0 gives index -1, for which value()
        // returns an empty string instead of failing.
        const auto highlightedValue = [&] { return dropdown->filtered().value(dropdown->highlighted() - offset); };
        // Presses Down at most size + 1 times, enough to pass the "All" row and each item once;
        // the bound keeps a value that cannot be highlighted from looping forever.
        for (int i = 0; i <= dropdown->filtered().size() && highlightedValue() != value; ++i)
            QTest::keyClick(keys, Qt::Key_Down);
        // Checked before Enter, so a wrong row is reported here and not chosen.
        ASSERT_EQ(highlightedValue(), value);
        QTest::keyClick(keys, Qt::Key_Return);
    }

    // The account stream of the signed-in window is subscribed: what the sandbox publishes now
    // reaches it.
    bool streamSubscribed() {
        // Call this before a fill that a test expects to be absent: with no subscription the other
        // user's fill would be missing anyway, and the check would prove nothing.
        sandbox::AccountStream* stream = sandbox::AccountStream::of(server());
        return stream && waitUntil([&] { return stream->subscribedChannels().contains(QStringLiteral("orders")); });
    }

    // A filled market order of `profile` in `symbol`; its order id.
    qint64 fill(int profile, const char* symbol, sandbox::EngineOrderSide side = sandbox::EngineOrderSide::buy) {
        // Places the order for any profile, whoever is signed in to the window; that is how a test
        // makes another user trade.
        sandbox::EngineOrderRequest order;
        order.profileId = profile;
        order.symbol = QString::fromLatin1(symbol);
        order.side = side;
        order.lots = 1;
        const sandbox::EngineResult result = trading->place(order);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        // Gives 0 when no order came back, after the EXPECT above has recorded the engine's
        // message. Tests compare the id, as text, with the ids in the trades book.
        return result.order ? result.order->id : 0;
    }

    // `Field` may belong to a base of the row (a net position is the stream's row and its legs).
    template <class Row, class Field>
    static QStringList column(const BookScreen<Row>* screen, QString Field::*field) {
        QStringList out;
        // A screen without rows gives an empty list, and slots whose row is not loaded are
        // skipped, so a value missing from the result is missing from the loaded rows, not
        // necessarily from the whole book.
        if (const LiveTableRows<Row>* rows = screen->rows())
            for (int slot = 0; slot < rows->rowCount(); ++slot)
                if (rows->hasRow(slot))
                    out << rows->row(slot).*field;
        return out;
    }

    // Members are destroyed in reverse order: the window goes before the engine, and the engine
    // before the directory that holds its stores. Keep this order when adding members.
    QTemporaryDir dir;
    Engine engine;
    QWidget window;
    // `root` is deleted in TearDown, and `bloc` and `navigator` die with it; `trading` is obtained
    // from the sandbox server. None of the four is to be deleted by a test.
    RootView* root = nullptr;
    AuthBloc* bloc = nullptr;
    Navigator* navigator = nullptr;
    sandbox::TradingEngine* trading = nullptr;
    GalleryShots shots;
};

TEST_F(BookUserScopeTest, EveryBooksUsernameListIsTheSignedInUsersTree) {
    // The admin's list holds "master", while the master's own list does not: the signed-in user is
    // not among the names offered.
    const QStringList adminTree{"client", "demo", "locked", "master", "newhire", "otpclient"};
    struct Case {
        const char* user;
        QStringList names; // empty: no user list
    } cases[] = {{"admin", adminTree}, {"master", kMasterTree}, {"client", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(signIn(c.user));
        // A page opened from the menu takes the place of the one before: each is read while shown.
        for (const QString entry : {"Net Position", "Trades", "Deals"}) {
            SCOPED_TRACE(entry.toStdString());
            ScreenFilterBar* bar = nullptr;
            if (entry == u"Net Position")
                bar = filterBarOf(openBook<NetPositionBook>(entry, QStringLiteral("/net-position")));
            else if (entry == u"Trades")
                bar = filterBarOf(openBook<TradesBook>(entry, QStringLiteral("/trades")));
            else
                bar = filterBarOf(openBook<DealsBook>(entry, QStringLiteral("/deals")));
            ASSERT_NE(bar, nullptr) << top().toStdString();
            AppDropdown* names = bar->field(QString::fromLatin1(book_filter::kUser));
            if (c.names.isEmpty()) {
                // A client's book passes whether the field is absent or merely hidden; the loop
                // then goes on to the next book, as there are no names to compare.
                EXPECT_TRUE(!names || !names->isVisible()) << "a client chooses no user";
                continue;
            }
            ASSERT_NE(names, nullptr);
            // The list fills after the book has loaded, hence the wait. The comparison is exact,
            // so an extra name, a missing one or another order fails.
            EXPECT_TRUE(waitUntil([&] { return names->options().items == c.names; }))
                << names->options().items.join(u',').toStdString();
        }
        // The next round's signIn waits for a logged-in state, which would already hold if this
        // user were still signed in.
        ASSERT_TRUE(signOut());
    }
}

// A page that lists its "Username" users by type or status (Deleted Trade, In-Active User) fills
// the shared filter with those users only; the book opened after it still offers the signed-in
// user's whole tree, also once the page left has been taken down.
TEST_F(BookUserScopeTest, ABookOpenedAfterAPageThatListsUsersByTypeOffersTheWholeTree) {
    const QStringList adminTree{"client", "demo", "locked", "master", "newhire", "otpclient"};
    ASSERT_TRUE(signIn("admin"));
    // Each call opens the Trades page anew and returns that page's own dropdown, so `names` must
    // be assigned again after each visit to another page.
    const auto tradesNames = [&]() -> AppDropdown* {
        TradesBook* trades = openBook<TradesBook>(QStringLiteral("Trades"), QStringLiteral("/trades"));
        ScreenFilterBar* bar = filterBarOf(trades);
        return bar ? bar->field(QString::fromLatin1(book_filter::kUser)) : nullptr;
    };
    AppDropdown* names = tradesNames();
    ASSERT_NE(names, nullptr);
    // Confirms the whole tree before any other page has been opened, so a later difference can be
    // put down to the page visited in between.
    ASSERT_TRUE(waitUntil([&] { return names->options().items == adminTree; }))
        << names->options().items.join(u',').toStdString();

    DeletedTradesBook* deleted =
        openBook<DeletedTradesBook>(QStringLiteral("Deleted Trade"), QStringLiteral("/deleted-trade"));
    ASSERT_NE(deleted, nullptr);
    // Taken while the page is still on top; a QPointer turns null when its object is destroyed,
    // which shows when the page has really gone.
    QPointer<QWidget> left(navigator->topPage());
    ScreenFilterBar* deletedBar = filterBarOf(deleted);
    ASSERT_NE(deletedBar, nullptr);
    AppDropdown* types = deletedBar->field(QString::fromLatin1(book_filter::kUserType));
    AppDropdown* deletedNames = deletedBar->field(QString::fromLatin1(book_filter::kUser));
    ASSERT_TRUE(types && deletedNames);
    chooseByKeys(types, QStringLiteral("Master"));
    // Makes sure the list has really shrunk to one name. Without this the later check for the
    // whole tree could pass with nothing to recover from.
    ASSERT_TRUE(waitUntil([&] { return deletedNames->options().items == QStringList{"master"}; }))
        << deletedNames->options().items.join(u',').toStdString();

    names = tradesNames();
    ASSERT_NE(names, nullptr);
    // The check follows the old page's destruction on purpose: its teardown could still change the
    // shared filter, and an earlier comparison would miss that.
    ASSERT_TRUE(waitUntil([&] { return left.isNull(); })) << "the page left is taken down";
    EXPECT_TRUE(waitUntil([&] { return names->options().items == adminTree; }))
        << "after Deleted Trade: " << names->options().items.join(u',').toStdString();

    // This page is reached without openBook, so its route is awaited separately before the page on
    // top is remembered as the one to be left.
    ASSERT_TRUE(pickFromMenu(QStringLiteral("User"), QStringLiteral("In-Active User")));
    ASSERT_TRUE(waitUntil([&] { return top() == u"/inactive-user"; })) << top().toStdString();
    left = navigator->topPage();
    names = tradesNames();
    ASSERT_NE(names, nullptr);
    ASSERT_TRUE(waitUntil([&] { return left.isNull(); })) << "the page left is taken down";
    EXPECT_TRUE(waitUntil([&] { return names->options().items == adminTree; }))
        << "after In-Active User: " << names->options().items.join(u',').toStdString();
}

TEST_F(BookUserScopeTest, StaffSquareOffAndRollOverOfferTheTreesUsers) {
    ASSERT_TRUE(signIn("master"));
    NetPositionBook* book = openBook<NetPositionBook>(QStringLiteral("Net Position"), QStringLiteral("/net-position"));
    ASSERT_NE(book, nullptr);
    // Both actions take the same path: button, "Select User" picker, then a dialog titled like the
    // action. The titles double as button texts, so one string drives each round.
    for (const QString action : {"Square Off", "Roll Over"}) {
        SCOPED_TRACE(action.toStdString());
        QAbstractButton* button = nullptr;
        for (QAbstractButton* candidate : book->findChildren<QAbstractButton*>())
            if (candidate->text() == action && candidate->isVisible())
                button = candidate;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Starts at null in each round, so the wait below cannot be satisfied by the previous
        // round's dropdown.
        AppDropdown* pick = nullptr;
        // The dialog just opened (the one closed before may not be gone yet).
        ASSERT_TRUE(waitUntil([&] {
            for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
                if (dialog->title() == u"Select User")
                    pick = dialog->findChild<AppDropdown*>(QStringLiteral("selectUserDropdown"));
            return pick != nullptr;
        }));
        // The shared user filter's load that sign-in started may still be under way.
        EXPECT_TRUE(waitUntil([&] { return pick->options().items == kMasterTree; }))
            << pick->options().items.join(u',').toStdString();
        if (action == u"Square Off") {
            pick->setFocus();
            QTest::keyClick(pick, Qt::Key_Down);
            // Drawn plainly once its opening has played.
            ASSERT_TRUE(waitUntil([&] { return pick->isOpen() && !pick->card()->graphicsEffect(); }));
            EXPECT_TRUE(shots.save(&window, QStringLiteral("net_position_square_off_select_user_master")));
        }
        // For "Square Off" the dropdown is already open at this point and for "Roll Over" it is
        // still closed; chooseByKeys handles both.
        chooseByKeys(pick, QStringLiteral("client"));
        EXPECT_TRUE(waitUntil([&] {
            for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
                if (dialog->title() == action)
                    return true;
            return false;
        })) << "the chosen user's dialog opens";
        CommonDialog::closeAll(&window);
        // Dialogs are waited out before the next round, which again looks for one titled "Select
        // User" and should not find this round's.
        ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(&window).isEmpty(); }));
    }
}

// The picker opened while the user filter still waits for the signed-in user's tree (a busy
// server just after sign-in) is empty, and lists the tree's users, open as it is, when it comes.
TEST_F(BookUserScopeTest, StaffSelectUserListsTheTreesUsersOnceTheyCome) {
    // The clock and the delay are set before signing in, because the request for the tree belongs
    // to what sign-in starts. The tree's reply is held for 1000 on the manual clock; other replies
    // have a delay of 0, so sign-in and the book still complete.
    server().setManualReplyClock(true);
    server().setReplyDelay([](const sandbox::SandboxRequest& request) {
        return request.path == u"/api/v1/users/hierarchy/tree" ? 1000 : 0;
    });
    ASSERT_TRUE(signIn("master"));
    NetPositionBook* book = openBook<NetPositionBook>(QStringLiteral("Net Position"), QStringLiteral("/net-position"));
    ASSERT_NE(book, nullptr);
    QAbstractButton* button = nullptr;
    for (QAbstractButton* candidate : book->findChildren<QAbstractButton*>())
        if (candidate->text() == u"Square Off" && candidate->isVisible())
            button = candidate;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    AppDropdown* pick = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
            if (dialog->title() == u"Select User")
                pick = dialog->findChild<AppDropdown*>(QStringLiteral("selectUserDropdown"));
        return pick != nullptr;
    }));
    // The picker is on screen while the tree's reply is held, so there is nothing to offer yet.
    EXPECT_TRUE(pick->options().items.isEmpty());
    pick->setFocus();
    QTest::keyClick(pick, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return pick->isOpen(); }));

    // Moves the clock by the same 1000 as the delay, which makes the held reply due. The dropdown
    // stays open meanwhile, so the names must arrive in a list already showing.
    ASSERT_GT(server().advanceReplyClock(1000), 0);
    EXPECT_TRUE(waitUntil([&] { return pick->options().items == kMasterTree; }))
        << pick->options().items.join(u',').toStdString();
    // Choosing from the filled list shows that the late names can be used, not just seen.
    chooseByKeys(pick, QStringLiteral("demo"));
    EXPECT_TRUE(waitUntil([&] {
        for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
            if (dialog->title() == u"Square Off")
                return true;
        return false;
    })) << "the chosen user's dialog opens";
}

TEST_F(BookUserScopeTest, AMastersFillNeverReachesAClientsBooks) {
    ASSERT_TRUE(signIn("client"));
    TradesBook* trades = openBook<TradesBook>(QStringLiteral("Trades"), QStringLiteral("/trades"));
    ASSERT_NE(trades, nullptr);
    ASSERT_TRUE(streamSubscribed());
    // Profile 3 is the master and 5 the client. The master's order goes first in each pair, so
    // once the client's own row has appeared, the master's has had its chance to arrive, and its
    // absence means something.
    const qint64 masters = fill(3, "SILVER");
    const qint64 own = fill(5, "GOLD");
    ASSERT_TRUE(waitUntil([&] { return column(trades->screen(), &Trade::id).contains(QString::number(own)); }));
    EXPECT_FALSE(column(trades->screen(), &Trade::id).contains(QString::number(masters)));

    NetPositionBook* net = openBook<NetPositionBook>(QStringLiteral("Net Position"), QStringLiteral("/net-position"));
    ASSERT_NE(net, nullptr);
    fill(3, "SILVER");
    // A symbol not traded earlier in this test: GOLD was bought above, so a GOLD row could come
    // from the first load and would not prove a live update.
    fill(5, "CRUDEOIL");
    ASSERT_TRUE(waitUntil([&] { return column(net->screen(), &NetPosition::symbol).contains("CRUDEOIL"); }));
    EXPECT_FALSE(column(net->screen(), &NetPosition::symbol).contains("SILVER"));

    DealsBook* deals = openBook<DealsBook>(QStringLiteral("Deals"), QStringLiteral("/deals"));
    ASSERT_NE(deals, nullptr);
    // fill returns an order id, not a deal's, so the new deal is recognised by the row count
    // growing past what the book already held.
    const int before = int(column(deals->screen(), &Deal::id).size());
    fill(3, "SILVER", sandbox::EngineOrderSide::sell); // closes a master's position: a master's deal
    // Sells the one lot of GOLD bought at the start, which closes that position and gives the
    // client a deal of its own to wait for.
    fill(5, "GOLD", sandbox::EngineOrderSide::sell);
    ASSERT_TRUE(waitUntil([&] { return column(deals->screen(), &Deal::id).size() > before; }));
    EXPECT_FALSE(column(deals->screen(), &Deal::userName).contains("master"));
}

// The admin's tree holds both the master and the client, so here it is the chosen filter, not the
// signed-in user's rights, that must keep the master's fill out.
TEST_F(BookUserScopeTest, AStaffBookNarrowedToOneUserIgnoresAnotherUsersFill) {
    ASSERT_TRUE(signIn("admin"));
    TradesBook* trades = openBook<TradesBook>(QStringLiteral("Trades"), QStringLiteral("/trades"));
    ASSERT_NE(trades, nullptr);
    ASSERT_TRUE(streamSubscribed());
    AppDropdown* names = trades->screen()->filterBar()->field(QString::fromLatin1(book_filter::kUser));
    ASSERT_NE(names, nullptr);
    ASSERT_TRUE(waitUntil([&] { return names->options().items.contains("client"); }));
    chooseByKeys(names, QStringLiteral("client"));
    // The bar's own filter value is checked, not just the text shown, since that is what the book
    // is asked to narrow by.
    ASSERT_TRUE(waitUntil([&] {
        return trades->screen()->filterBar()->filters().value(QString::fromLatin1(book_filter::kUser)) == u"client";
    })) << names->displayText().toStdString();
    // Applies the chosen user through the View button; the fills come after this, so they meet a
    // book that is already narrowed.
    QTest::mouseClick(trades->screen()->filterBar()->buttons()->viewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !trades->screen()->loadStatus().loading; }));
    const qint64 masters = fill(3, "SILVER");
    const qint64 own = fill(5, "GOLD");
    // The client's later fill must arrive, which proves that the narrowed book still takes live
    // rows; without it, a book that ignored the stream altogether would pass.
    ASSERT_TRUE(waitUntil([&] { return column(trades->screen(), &Trade::id).contains(QString::number(own)); }));
    EXPECT_FALSE(column(trades->screen(), &Trade::id).contains(QString::number(masters)));
}

} // namespace
} // namespace brakenvale::test
