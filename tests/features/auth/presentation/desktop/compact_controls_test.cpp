/*
 * Exercises the small desktop sign-in controls directly, by synthetic mouse and key input, with no
 * page or session behind them. Handlers passed to the controls bump local counters or lists, and
 * the checks compare those with the state the control reports. Animated values are polled with
 * waitUntil(), while logical state is read at once or after settle() has let queued work run.
 * Static helpers for fades, sizes and timings are checked as plain arithmetic without a window.
 */
#include "features/auth/presentation/desktop/auth_mobile_flushbar.h"
#include "features/auth/presentation/desktop/login_entrance_animations.h"
#include "features/auth/presentation/desktop/login_gradient_button.h"
#include "features/auth/presentation/desktop/login_header_animation.h"
#include "features/auth/presentation/desktop/login_input_field.h"
#include "features/auth/presentation/desktop/login_slide_button.h"

#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/window_context.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Runs the event loop twice, so that work queued while the first round was handled also gets its
// turn before the next check.
void settle() {
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

// A slide control of 150 pixels: a 34-pixel thumb and exactly 100 pixels of travel.
class SlideButtonTest : public ::testing::Test {
protected:
    // Travel is the width less 50 pixels, the 34-pixel thumb plus 8 on either side, so 150 leaves
    // 100 and one dragged pixel equals one percent of progress. The submit handler reads `button`
    // when it runs, by which time the assignment has finished.
    void SetUp() override {
        button = std::make_unique<LoginSlideButton>(QStringLiteral("Login"), QStringLiteral("login_button"), [this] {
            ++submits;
            if (loadOnSubmit)
                button->setLoading(true);
        });
        button->resize(150, 50);
        button->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
        // The percentages in the drag tests hold only with this travel, so a changed geometry
        // stops the test here instead of giving misleading results further on.
        ASSERT_EQ(button->travel(), 100);
    }

    // Presses on the thumb's centre, drags `distance` pixels to the right and lets go.
    void drag(int distance) {
        // 8 pixels of inset plus half of the 34-pixel thumb puts the press at x = 25, and y = 25
        // is the middle of the 50-pixel height.
        const QPoint start(8 + 17, 25);
        QTest::mousePress(button.get(), Qt::LeftButton, {}, start);
        // A halfway move makes this a gradual drag rather than one jump: drag(81) passes 40, then
        // 81.
        QTest::mouseMove(button.get(), start + QPoint(distance / 2, 0));
        QTest::mouseMove(button.get(), start + QPoint(distance, 0));
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, start + QPoint(distance, 0));
    }
    // x = 100 lies on the track, clear of the resting thumb that covers 8 to 42, so a tap need not
    // hit the thumb to count.
    void tap() { QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(100, 25)); }

    std::unique_ptr<LoginSlideButton> button;
    int submits = 0;
    // When set, the submit handler itself turns loading on, so the control is already loading when
    // the submitting turn of the event loop ends.
    bool loadOnSubmit = false;
};

TEST_F(SlideButtonTest, SnapsAndSubmitsFromEightyTwoPercentAndSpringsBackBelow) {
    // 81 of 100 pixels is a progress of 0.81, one pixel short of the threshold; 82 is the first
    // distance that submits.
    drag(81);
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(button->dragOffset(), 0) << "released at 81 % it slides back";
    EXPECT_FALSE(button->isDragging());

    drag(82);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(button->dragOffset(), 100) << "snapped to the end";
    EXPECT_TRUE(button->isSubmitted());
    // These must come before settle(): the submitted state lasts only until the event loop turns,
    // and after that both gestures would count again.
    drag(90);
    tap();
    EXPECT_EQ(submits, 1) << "nothing more while submitted";
    settle();
    EXPECT_FALSE(button->isSubmitted()) << "no loading followed: back at rest after the turn";
    EXPECT_EQ(button->dragOffset(), 0);
    // The drag offset drops to 0 in one step, but the drawn thumb is animated back, so its
    // position has to be polled.
    ASSERT_TRUE(waitUntil([&] { return button->thumbPosition() == 0; }));
}

TEST_F(SlideButtonTest, ATapSubmitsAndLoadingHoldsTheThumbUntilItEnds) {
    tap();
    EXPECT_EQ(submits, 1);
    // Ends the first submission; without it the control would still be submitted and would ignore
    // the drag below.
    settle();
    loadOnSubmit = true;
    drag(95);
    EXPECT_EQ(submits, 2);
    settle();
    EXPECT_TRUE(button->isSubmitted()) << "the owner turned it to loading: it waits at the end";
    EXPECT_EQ(button->dragOffset(), 100);
    EXPECT_FALSE(button->isEnabled());
    tap();
    drag(90);
    EXPECT_EQ(submits, 2) << "no input while loading";

    // Ending the load resets the logical state at once, while the drawn thumb is still on its way.
    // That is why progress is 0 and the thumb position above 0 at the same moment.
    button->setLoading(false);
    EXPECT_FALSE(button->isSubmitted());
    EXPECT_EQ(button->progress(), 0);
    EXPECT_GT(button->thumbPosition(), 0) << "the thumb slides home";
    EXPECT_EQ(button->labelRowOpacity(), 1) << "while the label is back at once";
    loadOnSubmit = false;
    // Sent without waiting for the thumb to get home: input counts again as soon as loading ends.
    tap();
    EXPECT_EQ(submits, 3);
}

TEST_F(SlideButtonTest, WithoutTravelATapSubmitsAndDragsAreIgnored) {
    // At 50 pixels the thumb and its two insets fill the whole width. A drag then has nowhere to
    // go and must not pass for a tap, which leaves the tap as the one way to submit.
    button->resize(50, 50);
    ASSERT_EQ(button->travel(), 0);
    drag(30);
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(button->dragOffset(), 0);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_EQ(submits, 1);
}

TEST(SlideButtonLook, LabelFadesWithProgressAndChevronsTakeTurns) {
    EXPECT_DOUBLE_EQ(LoginSlideButton::labelOpacity(0), 1);
    // The values fit a straight fall of 1.35 per unit of progress, held at 0: 1 - 0.5 * 1.35 =
    // 0.325, while 0.75 would give -0.0125 and so reads 0.
    EXPECT_NEAR(LoginSlideButton::labelOpacity(0.5), 0.325, 1e-9);
    EXPECT_EQ(LoginSlideButton::labelOpacity(0.75), 0);
    EXPECT_EQ(LoginSlideButton::labelOpacity(1), 0);
    const LoginSlideButton::Geometry g = LoginSlideButton::geometryFor(300);
    EXPECT_EQ(g.thumb, 34);
    EXPECT_EQ(g.travel, 250);
    // Zero travel has to give progress 0 rather than a division by zero.
    EXPECT_EQ(LoginSlideButton::progressFor(10, 0), 0);

    // Each chevron is brightest at phase 0.5: chevron i at v = 0.5 - 0.18 i.
    EXPECT_NEAR(LoginSlideButton::chevronOpacity(0.5, 0), 0.8, 1e-9);
    EXPECT_NEAR(LoginSlideButton::chevronOpacity(0.32, 1), 0.8, 1e-9);
    EXPECT_NEAR(LoginSlideButton::chevronOpacity(0.14, 2), 0.8, 1e-9);
    EXPECT_NEAR(LoginSlideButton::chevronOpacity(0.0, 0), 0.25, 1e-9);
    // For the later chevrons the phase runs past 1, for example 0.95 + 2 * 0.18 = 1.31, so the
    // sweep also covers the wrap into the next cycle.
    for (double v = 0; v < 1; v += 0.05)
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(LoginSlideButton::chevronOpacity(v, i), 0.25 - 1e-9);
            EXPECT_LE(LoginSlideButton::chevronOpacity(v, i), 0.8 + 1e-9);
        }
}

TEST(LoginInputFieldTest, FollowsItsFocusPassesEditsThroughFormattersAndObscures) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    QStringList changes;
    int submits = 0;
    int trailingTaps = 0;
    auto* plain = new LoginInputField({.hint = QStringLiteral("Username"),
                                       .onChanged = [&](const QString& text) { changes.append(text); },
                                       .onSubmitted = [&] { ++submits; },
                                       .formatters = PersonalDetailsInputFormatters::loginCredentialField(),
                                       .identifier = QStringLiteral("user")},
                                      &host);
    // Obscured and with an action on its trailing icon, in contrast to the third field, which has
    // a trailing icon but no action.
    auto* secret = new LoginInputField({.hint = QStringLiteral("Password"),
                                        .icon = LoginFieldIcon::lock,
                                        .obscure = true,
                                        .trailingIcon = LoginFieldIcon::eyeClosed,
                                        .onTrailing = [&] { ++trailingTaps; },
                                        .identifier = QStringLiteral("secret")},
                                       &host);
    auto* decorated =
        new LoginInputField({.hint = QStringLiteral("Server"), .trailingIcon = LoginFieldIcon::unfold}, &host);
    column->addWidget(plain);
    column->addWidget(secret);
    column->addWidget(decorated);
    host.resize(320, 240);
    host.show();
    // Widgets report keyboard focus only inside the active window, so the focus checks below
    // depend on this.
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(plain->accessibleName(), QStringLiteral("Username")) << "the label defaults to the hint";
    plain->setFocus();
    EXPECT_TRUE(plain->looksFocused());
    // The focused look is blended in over time, while looksFocused() changes at once.
    ASSERT_TRUE(waitUntil([&] { return plain->focusBlend() == 1; }));
    // The blank is typed as a real key, so it passes through the formatter, which drops it before
    // the change handler runs.
    QTest::keyClicks(plain, QStringLiteral("a b"));
    EXPECT_EQ(changes.last(), QStringLiteral("ab")) << "the change action sees what the formatter kept";
    QTest::keyClick(plain, Qt::Key_Return);
    EXPECT_EQ(submits, 1);

    secret->setFocus();
    EXPECT_FALSE(plain->looksFocused());
    QTest::keyClicks(secret, QStringLiteral("abcd"));
    EXPECT_EQ(secret->displayText(), QStringLiteral("••••"));
    ASSERT_TRUE(secret->trailingButton());
    QTest::mouseClick(secret->trailingButton(), Qt::LeftButton);
    EXPECT_EQ(trailingTaps, 1);
    // Obscuring affects only what is drawn: the four typed characters are still there when it is
    // switched off.
    secret->setObscure(false);
    EXPECT_EQ(secret->displayText(), QStringLiteral("abcd"));

    EXPECT_FALSE(decorated->trailingButton()) << "an icon without an action is no button";
    EXPECT_FALSE(plain->trailingButton());
}

TEST(LoginGradientButtonTest, LoadingReadsPleaseWaitAndTakesNoTaps) {
    LoginGradientButton button(QStringLiteral("Verify"), QStringLiteral("verify"));
    int taps = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++taps; });
    button.resize(300, LoginGradientButton::kHeight);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    button.setLoading(true);
    EXPECT_EQ(button.displayText(), QStringLiteral("Please wait..."));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    button.setLoading(false);
    EXPECT_EQ(button.displayText(), QStringLiteral("Verify"));
}

TEST(AuthMobileFlushbarTest, ShowsAnErrorToastUnderTheTopBarUnlessSuppressed) {
    QWidget window;
    window.resize(400, 700);
    window.show();
    // The top margin of 64 is also the y at which the toast must appear below.
    EXPECT_EQ(authMobileTopFlushbarMargin(&window), QMargins(16, 64, 16, 0));

    showAuthMobileFlushbar(&window, QStringLiteral("Please select a server"));
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    EXPECT_EQ(AppToast::current(&window)->y(), 64);
    // The first toast has to be gone, or the final check would find it and fail.
    AppToast::dismiss(&window);

    // The predicate lowers the case first, so "Token revoked" matches "token" and is held back.
    WindowContext::of(&window)->toastSuppression = [](const QString& message) {
        return message.toLower().contains(QStringLiteral("token"));
    };
    showAuthMobileFlushbar(&window, QStringLiteral("Token revoked"));
    // A toast may appear a turn late, so its absence means something only after events have run.
    settle();
    EXPECT_FALSE(AppToast::current(&window));
}

// The expected values fit 38 % of the window height held between 260 and 340: 700 gives 266, 600
// would give 228 and is raised to 260, and 1000 would give 380 and is cut to 340. With the
// keyboard up the height is 112 whatever the window.
TEST(CompactLayoutTest, HeaderHeightFollowsTheWindowAndTheKeyboard) {
    struct Case {
        int windowHeight;
        bool keyboardUp;
        int height;
    };
    for (const Case& c : {Case{700, false, 266}, Case{600, false, 260}, Case{1000, false, 340}, Case{700, true, 112},
                          Case{1000, true, 112}}) {
        SCOPED_TRACE(c.windowHeight);
        EXPECT_EQ(compactHeaderHeight(c.windowHeight, c.keyboardUp), c.height);
    }
    LoginHeaderAnimation backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents)) << "the backdrop ignores input";
}

TEST(LoginEntranceTimingTest, CompactDefaultAndDesktopTimelines) {
    using I = LoginEntranceAnimations::Interval;
    QObject owner;
    LoginEntranceAnimations compact(&owner);
    LoginEntranceAnimations desktop(&owner, std::chrono::milliseconds(280));
    EXPECT_EQ(compact.duration(), std::chrono::milliseconds(1400));
    // Interval bounds are fractions of the whole timeline, so one start of 0.12 means 168 ms of
    // 1400 but 33.6 ms of 280.
    EXPECT_NEAR(LoginEntranceAnimations::intervalStart(I::title) * compact.duration().count(), 168, 1e-9);
    EXPECT_NEAR(LoginEntranceAnimations::intervalStart(I::title) * desktop.duration().count(), 33.6, 1e-9);
    EXPECT_EQ(LoginEntranceAnimations::intervalEnd(I::footer), 1.0);
    // At its start fraction an interval still reads 0 and rises just after it.
    EXPECT_EQ(LoginEntranceAnimations::value(I::title, 0.12), 0);
    EXPECT_GT(LoginEntranceAnimations::value(I::title, 0.13), 0);
    EXPECT_EQ(LoginEntranceAnimations::value(I::footer, 1.0), 1);

    // Each block takes its child's room and no more, before, during and after its entrance.
    const auto block = [] {
        auto* child = new QWidget;
        child->setFixedHeight(40);
        return child;
    };
    // The compact timeline is never played here, so this block stays in its state before the
    // entrance.
    LoginStaggerEntrance waiting(&compact, I::footer, block());
    EXPECT_EQ(waiting.opacity(), 0);
    EXPECT_DOUBLE_EQ(waiting.offset(), 4.8) << "exactly 4.8 pixels below its place";
    EXPECT_EQ(waiting.sizeHint().height(), 40);

    // Attached before play(), on the 280 ms timeline, so the block goes through the whole entrance
    // and the wait stays short.
    LoginStaggerEntrance entered(&desktop, I::title, block());
    desktop.play();
    EXPECT_TRUE(desktop.isRunning());
    ASSERT_TRUE(waitUntil([&] { return !desktop.isRunning(); }));
    EXPECT_EQ(entered.opacity(), 1);
    EXPECT_EQ(entered.offset(), 0);
    EXPECT_EQ(entered.sizeHint().height(), 40) << "no margin is left once in place";
}

} // namespace
} // namespace brakenvale::test
