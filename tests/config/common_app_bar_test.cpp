#include "config/top_bar/common_app_bar.h"

#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/dropdown_menu.h"
#include "config/top_bar/header_clock.h"
#include "config/top_bar/rail_buttons.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/export_format_icon.h"
#include "core/widgets/desktop/common/semantic_identifiers.h"
#include "features/auth/data/auth_remote_data_source.h"
#include "features/auth/domain/auth_service.h"
#include "tests/config/fake_shell_session.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace brakenvale {
namespace {

// A solid blue widget that counts its paints: what a widget drawn over it lies on, which that
// widget's own frames must not repaint.
struct CountingBackdrop final : QWidget {
    CountingBackdrop(QWidget* window, const QRect& geometry) : QWidget(window) { setGeometry(geometry); }
    int paints = 0;
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::blue);
    }
};

QList<AppBarTab> sampleTabs(int entries = 5, std::function<void(int)> onEntry = {}) {
    QList<MenuItemData> items;
    for (int i = 0; i < entries; ++i)
        items.append({QStringLiteral("Entry %1").arg(i), MenuAction::page("/x"), [onEntry, i] {
                          if (onEntry)
                              onEntry(i);
                      }});
    return {AppBarTab{QStringLiteral("Market Watch")}, AppBarTab{QStringLiteral("Dashboard")},
            AppBarTab{QStringLiteral("View"), items}, AppBarTab{QStringLiteral("Report"), items}};
}

struct RailFixture : ::testing::Test {
    QWidget window;
    test::FakeSessionActions actions;
    QList<int> chosen;
    QList<int> entries;

    CommonAppBar* makeRail(QString role = QStringLiteral("CLIENT"), int selected = 0) {
        window.resize(1000, 700);
        CommonAppBarInputs in;
        in.selectedIndex = selected;
        in.tabs = sampleTabs(5, [this](int i) { entries << i; });
        in.onTabSelected = [this](int i) { chosen << i; };
        in.userRole = role;
        CommonAppBarContext ctx;
        ctx.actions = &actions;
        auto* rail = new CommonAppBar(in, ctx, &window);
        rail->setGeometry(10, 10, CommonAppBar::kCollapsedWidth, 680);
        window.show();
        QCoreApplication::processEvents();
        return rail;
    }
    template <class T = QWidget>
    T* find(const QString& name) {
        return window.findChild<T*>(name);
    }
    QAbstractButton* buttonWithText(const QString& text) {
        for (auto* b : window.findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
};

TEST_F(RailFixture, StartsCollapsedAndTogglesWidthClosingAnOpenMenu) {
    CommonAppBar* rail = makeRail();
    EXPECT_EQ(rail->width(), 84);
    EXPECT_EQ(find(QStringLiteral("nav_header_clock")), nullptr);
    rail->tapTab(2);
    ASSERT_NE(rail->openMenu(), nullptr);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_logo")), Qt::LeftButton);
    EXPECT_TRUE(rail->labelsShown());
    EXPECT_EQ(rail->openMenu(), nullptr);
    EXPECT_FALSE(rail->openDropdownIndex());
    EXPECT_TRUE(test::waitUntil([&] { return rail->width() == 232; }));
    EXPECT_NE(find(QStringLiteral("nav_header_clock")), nullptr);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_user_avatar")), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return rail->width() == 84; }));
}

TEST_F(RailFixture, TabTapsToggleReplaceMenusOrCallBack) {
    CommonAppBar* rail = makeRail();
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_tab_market_watch")), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_tab_market_watch")), Qt::LeftButton);
    EXPECT_EQ(chosen, (QList<int>{0, 0})); // the selected tab calls back again
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_tab_view")), Qt::LeftButton);
    ASSERT_EQ(rail->openDropdownIndex(), 2);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_tab_report")), Qt::LeftButton);
    EXPECT_EQ(rail->openDropdownIndex(), 3);
    EXPECT_EQ(rail->openMenu()->findChild<QLabel*>("nav_dropdown_title")->text(), "Report");
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_tab_report")), Qt::LeftButton);
    EXPECT_FALSE(rail->openDropdownIndex());
    EXPECT_EQ(rail->openMenu(), nullptr);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_tab_dashboard")), Qt::LeftButton);
    EXPECT_EQ(chosen.last(), 1);
}

TEST_F(RailFixture, MenuKeyboardWrapsAndEnterRunsOnlyAHighlightedEntry) {
    CommonAppBar* rail = makeRail();
    rail->tapTab(2);
    DropdownMenu* menu = rail->openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(rail->openMenu(), menu); // Enter with nothing highlighted keeps it open
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->highlightedIndex(), 4) << "the first Up takes the last entry";
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->highlightedIndex(), 0); // 4 wraps to 0
    // Hovering a row and leaving the panel keeps that row; Enter runs it after closing.
    Q_EMIT menu->rows().at(2)->hoverChanged(true);
    Q_EMIT menu->rows().at(2)->hoverChanged(false);
    QTest::keyClick(menu, Qt::Key_Enter);
    EXPECT_EQ(entries, QList<int>{2});
    EXPECT_EQ(rail->openMenu(), nullptr);
    EXPECT_FALSE(rail->openDropdownIndex());
    rail->tapTab(3);
    QTest::keyClick(rail->openMenu(), Qt::Key_Escape);
    EXPECT_EQ(rail->openMenu(), nullptr);
}

TEST(DropdownMenuPlacement, FollowsTheAnchorDownTheWindow) {
    const QSizeF window(1000, 724); // column 700 high
    struct Case {
        double anchorY, panel, top;
    } cases[] = {
        {12, 200, 12},   // top of the rail: top of the column
        {362, 200, 262}, // middle: centred
        {712, 200, 512}, // bottom: bottom of the column
        {900, 200, 512}, // clamped
        {100, 2000, 12}, // taller than the column: the column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchorY);
        const QRectF box = DropdownMenu::placement({94, c.anchorY}, window, c.panel);
        EXPECT_DOUBLE_EQ(box.left(), 94);
        EXPECT_DOUBLE_EQ(box.width(), 300);
        EXPECT_NEAR(box.top(), c.top, 1e-9);
    }
}

TEST(HeaderClockWidget, ShowsIndiaTimeAcrossMidnightWhateverTheLocalZone) {
    QDateTime now = QDateTime(QDate(2024, 3, 9), QTime(18, 29, 59), Qt::UTC);
    HeaderClock clock([&] { return now; });
    EXPECT_EQ(clock.text().time, "11:59:59 PM");
    EXPECT_EQ(clock.text().date, QStringLiteral("09 MAR 2024  ·  IST"));
    now = now.addSecs(1);
    clock.tick();
    EXPECT_EQ(clock.text().time, "12:00:00 AM");
    EXPECT_EQ(clock.text().date, QStringLiteral("10 MAR 2024  ·  IST"));
}

// The clock's ticks repaint the clock alone, never the rail beneath it: from its first tick it
// paints the picture of the rail beneath it, as the rail drew it.
TEST(HeaderClockWidget, TicksRepaintNothingBeneathTheClock) {
    QWidget window;
    window.resize(260, 80);
    auto* rail = new CountingBackdrop(&window, {0, 0, 240, 60});
    QDateTime now = QDateTime(QDate(2024, 3, 9), QTime(10, 0, 0), Qt::UTC);
    auto* clock = new HeaderClock([&] { return now; }, rail);
    clock->setGeometry(10, 10, 212, 38);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clock->tick();
    EXPECT_TRUE(clock->paintsItsBackdrop()) << "taken at the first tick";
    QCoreApplication::processEvents();
    const int before = rail->paints;
    for (int second = 0; second < 3; ++second) {
        now = now.addSecs(1);
        clock->tick();
        clock->repaint();
    }
    EXPECT_EQ(rail->paints, before);
    EXPECT_EQ(clock->text().time, "03:30:03 PM");
    // The card's rounded corner shows the rail as the rail paints it.
    EXPECT_EQ(window.grab().toImage().pixelColor(clock->mapTo(&window, QPoint(0, 0))), QColor(Qt::blue));
    clock->move(20, 10);
    EXPECT_FALSE(clock->paintsItsBackdrop()) << "moved, it takes the picture again";
}

// The connection dot's halo is drawn at a slow fade's rate (15 frames a second or fewer) and
// only while it pulses on screen: hidden, or no longer pulsing, it draws nothing more.
TEST(PulsingDotFrames, DrawsItsHaloSlowlyAndOnlyWhileShownAndPulsing) {
    QWidget window;
    window.resize(80, 80);
    auto* dot = new PulsingDot(Qt::green, Qt::white, true, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(dot->isPulsing());
    EXPECT_TRUE(dot->isAnimating());
    EXPECT_GE(dot->frameIntervalMs(), 66);
    window.hide();
    EXPECT_FALSE(dot->isAnimating());
    EXPECT_TRUE(dot->isPulsing());
    window.show();
    EXPECT_TRUE(dot->isAnimating());
    dot->setLook(Qt::red, Qt::white, false);
    EXPECT_FALSE(dot->isPulsing());
    EXPECT_FALSE(dot->isAnimating());
    dot->setLook(Qt::green, Qt::white, true);
    EXPECT_TRUE(dot->isAnimating());
}

// The halo's frames repaint the dot alone, never the logo beneath it: the dot paints the picture
// of what lies beneath it, as the logo and its ancestors drew it.
TEST(PulsingDotFrames, RepaintNothingBeneathTheDot) {
    QWidget window;
    window.resize(80, 80);
    auto* logo = new CountingBackdrop(&window, {0, 0, 56, 56});
    auto* dot = new PulsingDot(Qt::green, Qt::white, true, logo);
    dot->setGeometry(29, 29, 26, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::waitUntil([&] { return dot->paintsItsBackdrop(); })) << "taken at the first frame";
    const int before = logo->paints;
    for (int i = 0; i < 5; ++i)
        dot->repaint();
    EXPECT_EQ(logo->paints, before);
    // The dot's corner, outside its widest halo, shows the logo as the logo paints it.
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(shown.pixelColor(dot->mapTo(&window, QPoint(1, 1))), QColor(Qt::blue));
    // A new colour shows on the next frame, not a frame drawn before it.
    dot->setLook(Qt::red, Qt::white, true);
    dot->repaint();
    EXPECT_EQ(window.grab().toImage().pixelColor(dot->mapTo(&window, dot->rect().center())), QColor(Qt::red));
    // Moved, it shows what lies beneath its new place: the picture is taken again.
    dot->move(20, 20);
    EXPECT_FALSE(dot->paintsItsBackdrop());
}

TEST(CommonAppBarRules, VersionBadgeAndLockFailureTexts) {
    const RailVersion v{QStringLiteral("2.4.1"), QStringLiteral("57")};
    EXPECT_EQ(CommonAppBar::versionBadge(std::nullopt, QStringLiteral("Admin"), false, "UAT"), QStringLiteral("—"));
    EXPECT_EQ(CommonAppBar::versionBadge(v, QStringLiteral("Admin"), false, "UAT"), "2.4.1+57 UAT");
    EXPECT_EQ(CommonAppBar::versionBadge(v, QStringLiteral("Client"), false, "UAT"), "2.4.1+57");
    EXPECT_EQ(CommonAppBar::versionBadge(v, QStringLiteral("Admin"), true, "PROD"), "2.4.1+57");
    EXPECT_EQ(CommonAppBar::lockFailureText("Exception:   Server down"), "Server down");
    EXPECT_EQ(CommonAppBar::lockFailureText("Exception: "), "Failed to lock account.");
    EXPECT_EQ(CommonAppBar::lockFailureText(""), "Failed to lock account.");
}

TEST_F(RailFixture, LockButtonOnlyForClientsMastersAndBrokers) {
    for (const char* role : {"CLIENT", "Master", "broker", "Sub Master", "Admin", "Super Admin", "Viewer"}) {
        SCOPED_TRACE(role);
        CommonAppBar* rail = makeRail(QString::fromLatin1(role));
        const bool allowed = AppBarTabs::canSelfLock(QString::fromLatin1(role));
        EXPECT_EQ(rail->findChild<QWidget*>("self_lock_button") != nullptr, allowed);
        rail->toggleLabels();
        EXPECT_EQ(rail->findChild<QWidget*>("self_lock_button") != nullptr, allowed);
        delete rail;
    }
}

TEST_F(RailFixture, SelfLockConfirmsLocksTellsAndSignsOut) {
    CommonAppBar* rail = makeRail();
    actions.holding = true;
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("self_lock_button")), Qt::LeftButton);
    ASSERT_TRUE(ConfirmActionDialog::isOpen(rail));
    QAbstractButton* yes = buttonWithText(QStringLiteral("Yes"));
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return actions.lockCalls == 1; }));
    EXPECT_TRUE(rail->isLocking());
    auto* lock = rail->findChild<UserActionButton*>("self_lock_button");
    EXPECT_FALSE(lock->hasAction()); // no second request while one runs
    actions.release();
    ASSERT_TRUE(test::waitUntil([&] { return actions.signOuts == 1; }));
    EXPECT_FALSE(rail->isLocking());
    ASSERT_NE(AppToast::current(rail), nullptr);
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(rail));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->options().message, "Account locked successfully.");
    EXPECT_EQ(card->options().kind, ModernToastKind::success);
}

TEST_F(RailFixture, SelfLockFailureStaysSignedInAndShowsTheError) {
    CommonAppBar* rail = makeRail(QStringLiteral("MASTER"));
    actions.reply = Failure(FailureKind::server, QStringLiteral("Exception: Not allowed"));
    EXPECT_TRUE(test::runTask(rail->performSelfLock()).has_value());
    EXPECT_EQ(actions.signOuts, 0);
    EXPECT_FALSE(rail->isLocking());
    EXPECT_TRUE(rail->findChild<UserActionButton*>("self_lock_button")->hasAction());
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(rail));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->options().message, "Not allowed");
    EXPECT_EQ(card->options().kind, ModernToastKind::error);
}

// The rail's session actions over the sign-in feature's own lock call, as the composition root
// joins them, against the sandbox behind a link that can lose answers.
class RailLockOverALossyLink : public test::RequestLayerFixture, public SessionActions {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        build();
        signIn(QStringLiteral("client"));
        installActingFormWatch();
        auth = std::make_unique<AuthRemoteDataSourceImpl>(api(), layer().api(), device);
        service = std::make_unique<AuthService>(*auth);
    }
    void TearDown() override {
        window.reset();
        endRequestsInFlight();
        service.reset();
        auth.reset();
        RequestLayerFixture::TearDown();
        proxy.reset();
    }
    QCoro::Task<Result<QString>> lockMe() override {
        ++locks;
        return service->lockMe();
    }
    void signOut() override { ++signOuts; }

    // The rail as the shell shows it: on a page of the window's stack of pages.
    CommonAppBar* openRail() {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        auto* pages = new QStackedWidget(window.get());
        pages->setGeometry(window->rect());
        auto* page = new QWidget;
        pages->addWidget(page);
        CommonAppBarInputs in;
        in.userRole = QStringLiteral("CLIENT");
        CommonAppBarContext ctx;
        ctx.actions = this;
        auto* rail = new CommonAppBar(in, ctx, page);
        rail->setGeometry(10, 10, CommonAppBar::kCollapsedWidth, 680);
        window->show();
        QCoreApplication::processEvents();
        return rail;
    }
    // Lock, then Yes, on the rail; what the toast said once the lock was answered.
    QString lockAndConfirm(CommonAppBar* rail) {
        QTest::mouseClick(rail->findChild<QAbstractButton*>(QStringLiteral("self_lock_button")), Qt::LeftButton);
        QAbstractButton* yes = nullptr;
        for (auto* b : window->findChildren<QAbstractButton*>())
            if (b->text() == u"Yes" && b->isVisible())
                yes = b;
        if (!yes)
            return QStringLiteral("(no question)");
        const int before = locks;
        QTest::mouseClick(yes, Qt::LeftButton);
        if (!test::waitUntil([&] { return locks > before && !rail->isLocking(); }))
            return QStringLiteral("(not answered)");
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(rail));
        return card ? card->options().message : QString();
    }

    std::unique_ptr<test::ReplyDroppingProxy> proxy;
    DeviceIdentity device{nullptr, nullptr};
    std::unique_ptr<AuthRemoteDataSourceImpl> auth;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<QWidget> window;
    int locks = 0;
    int signOuts = 0;
};

// A lock whose answer, and the look-up of its outcome, were lost after the server locked the
// account: locked again from the same page it asks under the same key, and the notice tells that
// the earlier press locked the account, not a lock of its own.
TEST_F(RailLockOverALossyLink, ALockPressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    const QString path = QStringLiteral("/api/v1/users/me/lock");
    CommonAppBar* rail = openRail();
    proxy->dropAnswers(QStringLiteral("POST"), path);
    proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_TRUE(lockAndConfirm(rail).contains(u"not known"));
    EXPECT_EQ(signOuts, 0);
    proxy->clearDrops();
    EXPECT_EQ(lockAndConfirm(rail), QStringLiteral("Your earlier press locked your account."));
    EXPECT_EQ(signOuts, 1);
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

TEST_F(RailFixture, LogoutSignsOutAtOnce) {
    makeRail(QStringLiteral("Admin"));
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("logout_button")), Qt::LeftButton);
    EXPECT_EQ(actions.signOuts, 1);
}

// Every change of the session gives the rail new inputs; the rebuilt rail is whole at once, with
// no pass of the event loop in which it shows neither its tabs nor its log-out button.
TEST_F(RailFixture, ARebuiltRailShowsItsButtonsAtOnce) {
    CommonAppBar* rail = makeRail(QStringLiteral("Admin"));
    rail->setInputs(rail->inputs());
    auto* logout = find<QAbstractButton>(QStringLiteral("logout_button"));
    ASSERT_NE(logout, nullptr);
    EXPECT_TRUE(logout->isVisible());
    rail->toggleLabels();
    logout = find<QAbstractButton>(QStringLiteral("logout_button"));
    ASSERT_NE(logout, nullptr);
    EXPECT_TRUE(logout->isVisible());
}

// A session change gives the rail inputs that show the same rail with callbacks made anew: its
// controls stay and call the new callbacks; inputs that show another rail make it anew.
TEST_F(RailFixture, InputsShowingTheSameRailKeepItsControlsWhichCallTheCallbacksInForce) {
    CommonAppBar* rail = makeRail();
    int older = 0;
    int newer = 0;
    CommonAppBarInputs in = rail->inputs();
    in.showReloadButton = true;
    in.onReload = [&] { ++older; };
    rail->setInputs(in);
    QPointer<QAbstractButton> reload = find<QAbstractButton>(QStringLiteral("nav_reload_button"));
    ASSERT_NE(reload, nullptr);

    in.onReload = [&] { ++newer; };
    in.tabs = sampleTabs(5);
    rail->setInputs(in);
    ASSERT_FALSE(reload.isNull()) << "the same rail was made anew";
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_EQ(newer, 1);
    EXPECT_EQ(older, 0);

    in.shownUserName = QStringLiteral("OTHER");
    reload = find<QAbstractButton>(QStringLiteral("nav_reload_button"));
    rail->setInputs(in);
    EXPECT_TRUE(reload.isNull()) << "another user kept the old controls";
}

// A page chosen from a tab's menu selects that tab under the entry's title: the rail keeps its
// controls and shows the selection on the tabs it has; the export pill it collapses is made anew.
TEST_F(RailFixture, ANewSelectionShowsOnTheTabsItHasAndCollapsesTheExportPill) {
    CommonAppBar* rail = makeRail();
    CommonAppBarInputs in = rail->inputs();
    in.showExportButtons = true;
    rail->setInputs(in);
    const QPointer<QAbstractButton> logout = find<QAbstractButton>(QStringLiteral("logout_button"));
    const QPointer<QAbstractButton> report =
        find<QAbstractButton>(SemanticIdentifiers::navTab(QStringLiteral("Report")));
    ASSERT_TRUE(logout && report);

    in.selectedIndex = 3;
    in.dropdownSelections = {{3, QStringLiteral("Entry 2")}};
    rail->setInputs(in);
    ASSERT_FALSE(logout.isNull()) << "a new selection made the rail anew";
    ASSERT_FALSE(report.isNull());
    EXPECT_EQ(report->objectName(), SemanticIdentifiers::navTab(QStringLiteral("Entry 2")));
    EXPECT_EQ(report->accessibleName(), QStringLiteral("Entry 2"));
    EXPECT_EQ(find<QAbstractButton>(SemanticIdentifiers::navTab(QStringLiteral("Report"))), nullptr);

    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_export_button")), Qt::LeftButton);
    ASSERT_TRUE(rail->exportButtonsShown());
    in.selectedIndex = 2;
    in.dropdownSelections = {{2, QStringLiteral("Entry 1")}};
    rail->setInputs(in);
    EXPECT_FALSE(rail->exportButtonsShown());
    EXPECT_EQ(find(QStringLiteral("nav_export_pill")), nullptr) << "the collapsed pill still shows";
    EXPECT_NE(find(QStringLiteral("nav_export_button")), nullptr);
    EXPECT_NE(find<QAbstractButton>(SemanticIdentifiers::navTab(QStringLiteral("Entry 1"))), nullptr);
}

TEST_F(RailFixture, TheOpenedExportShowsBothFormatsWholeInTheNarrowRail) {
    CommonAppBar* rail = makeRail();
    CommonAppBarInputs in = rail->inputs();
    in.showExportButtons = true;
    rail->setInputs(in);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_export_button")), Qt::LeftButton);
    ASSERT_TRUE(rail->exportButtonsShown());
    QCoreApplication::processEvents();
    for (const char* name : {"nav_export_pdf", "nav_export_xls"}) {
        SCOPED_TRACE(name);
        auto* button = find<QAbstractButton>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_GE(button->width(), button->sizeHint().width()) << "not squeezed";
        auto* badge = button->findChild<ExportFormatIcon*>();
        ASSERT_NE(badge, nullptr);
        const QPointF off = QRectF(badge->geometry()).center() - QRectF(button->rect()).center();
        EXPECT_LE(std::abs(off.x()) + std::abs(off.y()), 1.0) << "the badge is drawn in the button's middle";
        const QRect inRail(button->mapTo(rail, QPoint(0, 0)), button->size());
        EXPECT_TRUE(rail->rect().contains(inRail)) << "inside the rail";
        // Every box from the button up to the rail holds it whole: none clips it.
        for (QWidget* inner = button; inner != rail; inner = inner->parentWidget()) {
            QWidget* outer = inner->parentWidget();
            const QRect shown(button->mapTo(outer, QPoint(0, 0)), button->size());
            EXPECT_TRUE(outer->rect().contains(shown))
                << "clipped by " << outer->objectName().toStdString() << " " << outer->width() << " wide";
        }
    }
}

TEST_F(RailFixture, ExportRunsOnceAndCollapsesWhenDone) {
    CommonAppBar* rail = makeRail();
    test::FakeSessionActions gate; // its signal releases the export
    int runs = 0;
    CommonAppBarInputs in = rail->inputs();
    in.showExportButtons = true;
    in.onExportPdf = [&]() -> QCoro::Task<void> {
        ++runs;
        co_await qCoro(&gate, &test::FakeSessionActions::released);
    };
    rail->setInputs(in);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_export_button")), Qt::LeftButton);
    ASSERT_TRUE(rail->exportButtonsShown());
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_export_pdf")), Qt::LeftButton);
    EXPECT_EQ(rail->exportingFormat(), CommonAppBar::ExportFormat::pdf);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_export_pdf")), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("nav_export_close")), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(rail->exportButtonsShown()); // "Close" waits for the export
    gate.release();
    EXPECT_TRUE(test::waitUntil([&] { return !rail->exportingFormat(); }));
    EXPECT_FALSE(rail->exportButtonsShown());
}

// The wide rail in both themes: the chosen tab, the avatar's initials and the filled export
// button carry white on the accent, and the user card its muted and accent texts.
TEST(RailContrast, EveryTextAndWhiteGlyphOfTheWideRailReadsInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        window.resize(1000, 700);
        (new ThemeController(dark))->attachTo(&window);
        QPalette colours = window.palette();
        colours.setColor(QPalette::Window, ThemePalette(dark).role(VisualRole::pageBackground));
        window.setPalette(colours);
        window.setAutoFillBackground(true);
        test::FakeSessionActions actions;
        CommonAppBarInputs in;
        in.tabs = sampleTabs();
        in.selectedIndex = 0;
        in.userRole = QStringLiteral("CLIENT");
        in.shownUserName = QStringLiteral("ravi");
        in.shownUserId = QStringLiteral("1042");
        in.showExportButtons = true;
        in.showNotificationButton = true;
        CommonAppBarContext ctx;
        ctx.actions = &actions;
        ctx.version = RailVersion{QStringLiteral("2.4.1"), QStringLiteral("57")};
        auto* rail = new CommonAppBar(in, ctx, &window);
        rail->toggleLabels();
        rail->setGeometry(10, 10, CommonAppBar::kExpandedWidth, 680);
        rail->setFixedWidth(CommonAppBar::kExpandedWidth);
        window.show();
        QCoreApplication::processEvents();
        const auto inWindow = [&](const char* name, QMargins inset) -> test::TextArea {
            // The rail rebuilds its sections when the labels show; the old ones are on their way out.
            QWidget* widget = nullptr;
            for (QWidget* candidate : window.findChildren<QWidget*>(QString::fromLatin1(name)))
                if (candidate->isVisible())
                    widget = candidate;
            EXPECT_NE(widget, nullptr) << name;
            if (widget == nullptr)
                return {};
            return {QString::fromLatin1(name),
                    QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()).marginsRemoved(inset)};
        };
        const QList<test::TextArea> painted{inWindow("nav_tab_market_watch", {6, 6, 6, 6}),
                                            inWindow("nav_user_avatar", {9, 10, 9, 10}),
                                            inWindow("nav_export_button", {8, 8, 8, 8})};
        EXPECT_TRUE(test::allTextsReadable(&window, rail));
        EXPECT_TRUE(test::textsOnFillReadable(&window, painted));
    }
}

} // namespace
} // namespace brakenvale
