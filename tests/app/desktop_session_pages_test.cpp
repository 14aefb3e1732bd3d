// The signed-in window's pages: what the menus, the rail, the strip and the tools open, and what a sign-out
// or a switch of account leaves behind.
#include "tests/app/desktop_session_test_support.h"

#include "core/router/route_placeholder_page.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// An account-switched step that counts the switches (a plain function: a capturing lambda
// coroutine would dangle).
QCoro::Task<> countAccountSwitch(int* counter) {
    ++*counter;
    co_return;
}

TEST_F(DesktopSessionTest, ToolsChosenFromAnotherPageOpenOverTheMarketWatchAndStay) {
    ASSERT_TRUE(signIn("admin"));
    for (const QString tool : {"Change Password", "Authenticator MFA"}) {
        SCOPED_TRACE(tool.toStdString());
        pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
        ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
        settle();
        pickFromMenu(QStringLiteral("Tools"), tool);
        ASSERT_TRUE(waitUntil([&] { return top() == "/market-watch" && dialogTitles().contains(tool); }));
        settle(); // the page change's own closing of dialogs has run by now
        EXPECT_EQ(dialogTitles(), QStringList{tool});
        CommonDialog::closeAll(&window);
    }
}

TEST_F(DesktopSessionTest, TheTradesModulesPageAndManualTradeOpenFromTheMenus) {
    ASSERT_TRUE(signIn("superadmin"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    TradesBook* book = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (book = navigator->topPage()->findChild<TradesBook*>()) != nullptr; }));
    EXPECT_TRUE(book->roles().admin);
    EXPECT_TRUE(waitUntil([&] { return book->screen()->loadStatus().pagesLoaded >= 1; }));
    EXPECT_NE(book->screen()->exportButton(), nullptr) << "the window's exports are registered";
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Manual Trade"));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().contains("Manual Trade"); }));
    ManualTradeDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<ManualTradeDialog*>()) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return !dialog->bloc()->state().isLoading; }, 10s));
    EXPECT_FALSE(dialog->bloc()->state().exchanges.isEmpty()) << "the sandbox's exchanges";
    ASSERT_TRUE(signOut());
    settle();
    EXPECT_FALSE(dialogTitles().contains("Manual Trade")) << "the session's clients leave with it";
}

// The main window mounts the modules the sign-in page stands on before its first frame and the
// rest after it; the rest comes earlier whenever something needs it: a sign-in about to be told,
// or a page other than the sign-in page about to be built. Whatever brings it, it comes once.
class SignInPageFirstTest : public DesktopSessionTest {
protected:
    bool signInPageFirst() const override { return true; }
    bool mountedWhole() { return engine.registry().get<PageRegistry>()->has(QStringLiteral("/market-watch")); }
};

TEST_F(SignInPageFirstTest, TheRestIsMountedAfterTheFirstFrameOrOnceASignInOrAnotherPageNeedsIt) {
    ASSERT_TRUE(mountRest);
    EXPECT_FALSE(mountedWhole()) << "only the sign-in page's modules before its first frame";
    EXPECT_EQ(top(), "/");
    const std::shared_ptr<PageRegistry> registry = engine.registry().get<PageRegistry>();
    EXPECT_TRUE(registry->has(QStringLiteral("/")));

    // A sign-in told before the first frame: the rest comes first, and the market watch opens.
    ASSERT_TRUE(signIn("admin")) << top().toStdString();
    EXPECT_TRUE(mountedWhole());
    const int subscribed = engine.registry().get<SessionHub>()->subscribedSteps();
    mountRest(); // the first frame's turn, late: nothing more
    EXPECT_EQ(engine.registry().get<SessionHub>()->subscribedSteps(), subscribed);
    // The whole mount's pages and tools, as a whole mount gives them.
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    ASSERT_TRUE(signOut());
}

TEST_F(SignInPageFirstTest, APageOtherThanTheSignInPageMountsTheRestBeforeItIsBuilt) {
    ASSERT_FALSE(mountedWhole());
    navigator->pushNamed(QStringLiteral("/trades"));
    EXPECT_TRUE(mountedWhole());
    EXPECT_EQ(top(), "/trades");
    QWidget* page = navigator->topPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(qobject_cast<RoutePlaceholderPage*>(page), nullptr) << "the trades page itself";
    EXPECT_EQ(page->findChild<RoutePlaceholderPage*>(), nullptr) << "the trades page itself";
}

TEST_F(SignInPageFirstTest, TheFirstFramesStepMountsTheRestOnceAndTheSignInThenFindsItAll) {
    mountRest();
    EXPECT_TRUE(mountedWhole());
    const int subscribed = engine.registry().get<SessionHub>()->subscribedSteps();
    mountRest();
    EXPECT_EQ(engine.registry().get<SessionHub>()->subscribedSteps(), subscribed) << "once";
    ASSERT_TRUE(signIn("superadmin"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    EXPECT_TRUE(waitUntil([&] { return top() == "/trades"; }));
}

// Every name of the main window's route table leads to a page of its own, built by the module
// that owns it: none falls through to the "not available yet" page.
TEST_F(DesktopSessionTest, EveryRouteOfTheTableHasItsPage) {
    const std::shared_ptr<PageRegistry> registry = engine.registry().get<PageRegistry>();
    QStringList missing;
    for (const DesktopRouteEntry& route : DesktopRoutes::entries())
        if (!registry->has(route.name))
            missing << route.name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}

TEST_F(DesktopSessionTest, TradeMarginAndBrokerageOpenFromTheViewMenuForClientAndAdmin) {
    for (const char* user : {"client", "admin"}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(signIn(user));
        for (const auto& [entry, route] :
             {std::pair{"Trade Margin", "/trade-margin"}, std::pair{"Brokerage", "/brokerage"}}) {
            SCOPED_TRACE(entry);
            pickFromMenu(QStringLiteral("View"), QString::fromLatin1(entry));
            EXPECT_TRUE(waitUntil([&] { return top() == QLatin1String(route); })) << "now on " << top().toStdString();
            settle();
            EXPECT_EQ(AppToast::current(&window), nullptr) << "no \"not available\" note";
        }
        ASSERT_TRUE(signOut());
    }
}

TEST_F(DesktopSessionTest, EverySignOutClearsTheOpenPagesAndTheStackForTheNextUser) {
    ASSERT_TRUE(signIn("admin"));
    pickFromMenu(QStringLiteral("Surveillance"), QStringLiteral("Same Device"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/surveillance/same-device"; }));
    settle();
    ASSERT_FALSE(pages->pages().isEmpty());

    ASSERT_TRUE(signOut());
    EXPECT_TRUE(pages->pages().isEmpty());
    EXPECT_FALSE(pages->activeRoute());
    EXPECT_EQ(navigator->depth(), 1);

    ASSERT_TRUE(signIn("client"));
    settle();
    EXPECT_EQ(navigator->depth(), 1);
    for (const DesktopOpenPage& page : pages->pages())
        EXPECT_FALSE(page.routeName.startsWith("/surveillance")) << page.routeName.toStdString();
}

TEST_F(DesktopSessionTest, TheMandatoryPasswordChangeHoldsTheWindow) {
    bloc->add(AuthLogin{QStringLiteral("NEWHIRE"), QStringLiteral("newhire123"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().contains("Change Password Required"); }, 10s));
    CommonDialog* dialog = CommonDialog::openDialogs(&window).last();
    EXPECT_TRUE(window.rect().contains(dialog->geometry())) << "placed inside the window";

    // The first field has the keyboard.
    ASSERT_TRUE(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));

    // Demo Login behind it takes neither the click nor keys.
    auto* demo = root->findChild<QAbstractButton*>(QStringLiteral("demo_login_button"));
    ASSERT_NE(demo, nullptr);
    int demoClicks = 0;
    QObject::connect(demo, &QAbstractButton::clicked, [&] { ++demoClicks; });
    const QPoint centre = demo->mapTo(&window, demo->rect().center());
    QWidget* under = window.childAt(centre);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, centre));
    demo->setFocus();
    QTest::keyClick(demo, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(demoClicks, 0);
    EXPECT_FALSE(bloc->isDemoSession());
    EXPECT_EQ(bloc->state().status, AuthStatus::mustChangePassword);
    EXPECT_TRUE(dialogTitles().contains("Change Password Required"));
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "focus stays in the dialog";
}

// The rail's dot and the no-internet notice follow the machine's connectivity: a network and a
// look-up of the configured name (a loopback name here), asked again on every change of the
// platform's network state. The trading server going away is no loss of the internet.
TEST_F(DesktopSessionTest, TheRailsDotAndTheNoInternetNoticeFollowTheMachinesNetworkAndItsNameLookUp) {
    ASSERT_TRUE(signIn("admin"));
    auto dot = [&]() -> PulsingDot* {
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        return section ? section->rail()->findChild<PulsingDot*>(QStringLiteral("nav_connection_dot")) : nullptr;
    };
    auto online = [&] { return dot() && dot()->color() == shell_palette::onlineDot(); };
    ASSERT_TRUE(waitUntil(online, 10s)) << "online once the look-up answers";
    EXPECT_FALSE(NoInternetDesktopDialog::isShowing(&window));

    TestNetworkKinds& network = testNetworkKinds(engine);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        network.report({NetworkConnectionKind::none});
        ASSERT_TRUE(waitUntil([&] { return dot() && !online() && NoInternetDesktopDialog::isShowing(&window); }, 10s))
            << "the dot turns and the notice shows while the machine has no network";
        EXPECT_EQ(bloc->state().status, AuthStatus::loggedIn) << "a lost connection is no sign-out";
        network.report({NetworkConnectionKind::wifi});
        ASSERT_TRUE(waitUntil([&] { return online() && !NoInternetDesktopDialog::isShowing(&window); }, 10s))
            << "both clear when the network is back and the name resolves";
    }

    stopServer();
    settle();
    EXPECT_TRUE(online()) << "the trading server is not the internet";
    EXPECT_FALSE(NoInternetDesktopDialog::isShowing(&window));
    ASSERT_TRUE(restartServer());
}

// Tab goes down the rail (tabs, its buttons), along the open-pages strip and its filter button,
// and round again, after the rail was made anew for the signed-in role; every stop draws its
// ring; a chip reached by Tab shows its page on Enter.
TEST_F(DesktopSessionTest, TabGoesDownTheRailThenAlongTheStripAndEveryStopDrawsItsRing) {
    ASSERT_TRUE(signIn("admin"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    settle();
    auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
    ASSERT_TRUE(section);
    const QStringList shell{"nav_tab_market_watch",
                            "nav_tab_dashboard",
                            "nav_tab_trades",
                            "nav_tab_user",
                            "nav_tab_report",
                            "nav_tab_tools",
                            "nav_tab_operations",
                            "nav_tab_surveillance",
                            "theme_toggle_button",
                            "nav_user_avatar",
                            "logout_button",
                            "open_page_chip_/market-watch",
                            "open_page_chip_/trades",
                            "FilterCornerButton"};
    // The rail is made anew once the signed-in record gives the role's tabs; the walk starts
    // on the rail as it is then.
    ASSERT_TRUE(waitUntil([&] { return section->findChild<QWidget*>(QStringLiteral("nav_tab_surveillance")); }));
    settle();
    QPointer<QWidget> first = section->findChild<QWidget*>(shell[0]);
    ASSERT_TRUE(first);
    // The page opened on its own first field, which it keeps until the person acts: a key pressed
    // (a lone Shift) ends that, as a person's first key does, before the walk starts on the rail.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : section, Qt::Key_Shift);
    // Past the shell's stops the walk goes on into the trades page's own controls.
    const QStringList chain = tabChain(first, int(shell.size()));
    EXPECT_EQ(chain.mid(0, shell.size()).join(", ").toStdString(), shell.join(", ").toStdString());
    EXPECT_FALSE(shell.contains(chain.value(shell.size()))) << chain.value(shell.size()).toStdString();
    EXPECT_EQ(stopsWithoutRing(section, shell).join(", ").toStdString(), "");

    QWidget* chip = section->findChild<QWidget*>(QStringLiteral("open_page_chip_/market-watch"));
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return top() == "/market-watch"; }));
}

// The strip in either theme: past its chips the page shows, with no band of the platform's grey
// (the program's application-wide tooltip rule puts every widget under a style sheet, where
// palettes no longer pass from parent to child).
TEST_F(DesktopSessionTest, PastTheStripsChipsThePageShowsInEitherTheme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    struct SheetRestorer {
        QApplication* app;
        QString sheet;
        ~SheetRestorer() { app->setStyleSheet(sheet); }
    } const restorer{app, app->styleSheet()};
    app->setStyleSheet(QStringLiteral("QToolTip { background-color: #1F2937; color: #F9FAFB; }"));
    ASSERT_TRUE(signIn("master"));
    settle();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeController::of(&window)->setDark(dark);
        settle();
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        ASSERT_TRUE(section);
        QWidget* strip = section->findChild<QWidget*>(QStringLiteral("desktop_open_pages_bar"));
        ASSERT_TRUE(strip);
        const QImage shell = window.grab().toImage();
        const QPoint pastTheChips = strip->mapTo(&window, QPoint(strip->width() - 60, strip->height() / 2));
        EXPECT_EQ(QColor(shell.pixel(pastTheChips)).name().toStdString(),
                  ThemePalette(dark).role(VisualRole::pageBackground).name().toStdString());
    }
}

// The Market Watch frame carries the spot index strip above its strip row: the sandbox's selection
// loads, its symbols' live tiles scroll there, in either theme.
TEST_F(DesktopSessionTest, TheMarketWatchFrameHostsTheSpotIndexTicker) {
    ASSERT_TRUE(signIn("master"));
    auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
    ASSERT_TRUE(section);
    auto* ticker = qobject_cast<SpotIndexTickerSection*>(section->ticker());
    ASSERT_TRUE(ticker);
    ASSERT_TRUE(waitUntil([&] { return ticker->takesSpace() == true && !ticker->strip()->quotes().isEmpty(); }));
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_FALSE(ticker->strip()->isPlaceholder());
    QWidget* strip = section->findChild<QWidget*>(QStringLiteral("app_bar_strip_row"));
    ASSERT_TRUE(strip);
    EXPECT_LT(ticker->mapTo(section, QPoint(0, 0)).y(), strip->mapTo(section, QPoint(0, 0)).y());
    GalleryShots shots;
    for (const bool dark : {false, true}) {
        ThemeController::of(&window)->setDark(dark);
        settle();
        EXPECT_TRUE(shots.save(&window, dark ? QStringLiteral("market_watch_frame_dark")
                                             : QStringLiteral("market_watch_frame_light")));
    }
}

// A tool's "not available" note raised over the market watch that replaced another page still
// expires once that page is gone: nothing of it is left for the next user. (Every tool of the
// menus has its opener now, so the note is raised as the tool registry raises it for one that
// has none, over the market watch a menu pick brought back.)
TEST_F(DesktopSessionTest, AToolsNoteExpiresAfterItsPageIsGoneAndIsNotLeftForTheNextUser) {
    WindowContext::of(&window)->toastDuration = 300ms;
    ASSERT_TRUE(signIn("master"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    settle();
    pickFromMenu(QStringLiteral("Tools"), QStringLiteral("ShortCuts"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/market-watch"; }));
    settle();
    const ToolRegistry withoutOpeners;
    withoutOpeners.open(MarketWatchToolsDialog::shortcuts, navigator->topPage());
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    ASSERT_TRUE(signOut());
    EXPECT_TRUE(waitUntil([&] { return AppToast::current(&window) == nullptr; }, 3s));
    ASSERT_TRUE(signIn("client"));
    settle();
    EXPECT_FALSE(AppToast::current(&window));
}

// The market watch's own dialogs as a client reaches them: F5 on a clicked row opens the depth
// dialog, whose F3 goes to the pending orders; the row menu's "Symbol Info" shows the group
// limits of the symbol's trade context.
TEST_F(DesktopSessionTest, TheDepthDialogsPageKeysLeadAwayAndSymbolInfoShowsTheTradeContext) {
    ASSERT_TRUE(signIn("client"));
    std::shared_ptr<MarketWatchBloc> market = engine.registry().get<MarketWatchBloc>();
    auto loaded = [&] { return loadedStateOf(market->state()); };
    MarketWatchPage* page = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            page = navigator->topPage()->findChild<MarketWatchPage*>();
            return page && loaded() && !loaded()->items.isEmpty();
        },
        10s));
    settle();
    QTableView& view = page->table()->table().view();
    const QRect first = view.visualRect(view.model()->index(0, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->selectedItemId.has_value(); }));

    QTest::keyClick(page, Qt::Key_F5);
    MarketDepthDialog* depth = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (depth = window.findChild<MarketDepthDialog*>()) != nullptr; }));
    settle();
    QTest::keyClick(depth, Qt::Key_F3);
    EXPECT_TRUE(waitUntil([&] { return top() == "/pending_order-orders"; })) << top().toStdString();
    EXPECT_FALSE(dialogTitles().contains("Market Depth"));

    navigator->pushReplacementNamed(QStringLiteral("/market-watch"));
    ASSERT_TRUE(waitUntil(
        [&] {
            page = navigator->topPage()->findChild<MarketWatchPage*>();
            return page && loaded() && loaded()->selectedItemId.has_value();
        },
        10s));
    settle();
    page->openContextMenu(page->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(waitUntil([&] { return page->contextMenu() != nullptr; }));
    MarketWatchMenuItem* info = page->contextMenu()->item(QStringLiteral("symbol_info"));
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton, {}, info->rect().center());
    SymbolInfoDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<SymbolInfoDialog*>()) && !dialog->isLoading(); }));
    QStringList limits;
    for (const auto& [label, value] : dialog->rows())
        if (label == "Max Lot" || label == "Breakup Lot")
            limits << value;
    EXPECT_EQ(limits, (QStringList{"50", "10"})) << "the sandbox's group symbol";
}

// Signing the session's own account out of the saved accounts switches to the next one: the
// ending account's stream steps run before the next account's session starts, so the account
// the window switched to keeps its account stream (on its own token) and its market watch rows.
// Round after round, each switch awaited to its end (the account-switched steps).
TEST_F(DesktopSessionTest, ASwitchOfAccountLeavesTheNextAccountItsStreamAndItsMarketWatch) {
    ServiceRegistry& sl = engine.registry();
    std::shared_ptr<SessionHub> hub = sl.get<SessionHub>();
    QObject switchWatch;
    int switches = 0;
    hub->onAccountSwitched(&switchWatch, [counter = &switches] { return countAccountSwitch(counter); });
    std::shared_ptr<DatabaseHelper> database = sl.get<DatabaseHelper>();
    std::shared_ptr<SessionValueStore> values = sl.get<SessionValueStore>();
    ASSERT_TRUE(signIn("client"));
    const auto rowIdOf = [&](const QString& userName) {
        const auto rows = runTask(database->getAllUsers());
        for (const QVariantMap& row : rows->value())
            if (row.value("userName").toString() == userName)
                return row.value("id").toString();
        return QString();
    };
    const auto streamOnSessionToken = [&] {
        std::shared_ptr<OrdersStreamService> stream = sl.get<OrdersStreamService>();
        const QString bearer = QStringLiteral("Bearer ") + values->read(SessionKeys::authToken).value_or(QString());
        const QList<QWebSocket*> sockets =
            server().sockets(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        if (!stream->isActive() || sockets.isEmpty())
            return false;
        for (QWebSocket* socket : sockets)
            if (QString::fromUtf8(socket->request().rawHeader("Authorization")) != bearer)
                return false;
        return true;
    };
    // Each session has a market watch of its own.
    const auto marketRows = [&] {
        const MarketWatchData* loaded = loadedStateOf(sl.get<MarketWatchBloc>()->state());
        return loaded ? loaded->items.size() : 0;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const char* other = round % 2 == 0 ? "master" : "admin";
        ASSERT_TRUE(signIn(other));
        // The saved account's row is written after the session shows.
        QString otherRow;
        ASSERT_TRUE(waitUntil([&] { return !(otherRow = rowIdOf(QString::fromLatin1(other).toUpper())).isEmpty(); }));
        const int before = switches;
        bloc->add(LogoutManageAccount{otherRow});
        ASSERT_TRUE(waitUntil([&] { return switches > before && !hub->signingOut(); }, 15s));
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::loggedIn; }, 5s));
        EXPECT_EQ(bloc->state().userData->userName(), "CLIENT");
        EXPECT_TRUE(waitUntil(streamOnSessionToken, 10s)) << "the client's account stream";
        EXPECT_TRUE(waitUntil([&] { return marketRows() > 0; }, 10s)) << "the client's market watch";
        settle();
        EXPECT_TRUE(streamOnSessionToken());
        EXPECT_GT(marketRows(), 0);
    }
}

} // namespace
} // namespace brakenvale::test
