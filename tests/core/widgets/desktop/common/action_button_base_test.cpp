/*
 * Checks how action buttons treat presses, text and size, using a bare probe for the shared base
 * and then the styled buttons built for use. A behaviour struct handed over at construction
 * decides what loading does: swap the text, swallow presses, disable the widget or turn a spinner.
 * Each test presses the button before, during or after setLoading() and compares the click count,
 * so the expected numbers add up along the test.
 */
#include "core/widgets/desktop/common/action_button_base.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "tests/support/run_task.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The smallest action button: it draws nothing and counts its loading changes.
class ProbeActionButton : public ActionButtonBase {
public:
    explicit ProbeActionButton(ActionButtonBehaviour behaviour) : ActionButtonBase(std::move(behaviour)) {
        setText(QStringLiteral("Save"));
        resize(120, 40);
    }
    using ActionButtonBase::spinnerAngle;
    // Counts calls of the hook, not the loading state itself, so a setLoading() that repeats the
    // current state shows up as an unwanted extra count.
    int loadingChanges = 0;

protected:
    void paintEvent(QPaintEvent*) override {}
    void loadingChanged(bool) override { ++loadingChanges; }
};

TEST(ActionButtonBase, LoadingFollowsTheBehaviour) {
    struct Case {
        const char* name;
        ActionButtonBehaviour behaviour;
        bool clickedWhileLoading;
        bool enabledWhileLoading;
    };
    const Case cases[] = {
        {"ignores presses", {.loadingText = QStringLiteral("Updating...")}, false, true},
        {"takes presses", {.loadingText = QStringLiteral("Busy"), .ignorePressesWhileLoading = false}, true, true},
        {"disabled", {.loadingText = QStringLiteral("Please wait..."), .disableWhileLoading = true}, false, false},
    };
    // The first case leaves ignorePressesWhileLoading at its default and still expects no click,
    // so ignoring is the default; the second has to switch it off. Only the third makes
    // isEnabled() false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActionButton button(c.behaviour);
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // The press before loading must count in every case, which gives the base of 1 for the sum
        // below.
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_EQ(clicks.count(), 1);

        button.setLoading(true);
        button.setLoading(true); // a repeated state changes nothing
        EXPECT_EQ(button.loadingChanges, 1);
        EXPECT_EQ(button.displayText(), c.behaviour.loadingText);
        EXPECT_EQ(button.isEnabled(), c.enabledWhileLoading);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        // The spy runs on from the first press: 1 + 1 = 2 where loading takes presses, still 1
        // where it does not.
        EXPECT_EQ(clicks.count(), c.clickedWhileLoading ? 2 : 1);

        button.setLoading(false);
        EXPECT_EQ(button.loadingChanges, 2);
        EXPECT_TRUE(button.isEnabled());
        EXPECT_EQ(button.displayText(), QStringLiteral("Save"));
    }
}

// Enter and the keypad's Enter press a focused button as Space does; a held Enter presses once,
// and a loading button that ignores presses ignores Enter too.
TEST(ActionButtonBase, EnterPressesTheFocusedButton) {
    ProbeActionButton button({.loadingText = QStringLiteral("Updating...")});
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 2);
    // The last argument marks the event as an auto-repeat, which QTest::keyClick() does not offer,
    // so the event is built and sent by hand.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&button, &held);
    EXPECT_EQ(clicks.count(), 2) << "a repeat of a held Enter";
    button.setLoading(true);
    // This is a fresh press and no repeat, so only the loading state can hold it back.
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 2) << "loading";
}

TEST(ActionButtonBase, SpinnerTurnsWhileLoading) {
    ProbeActionButton button({.spinWhileLoading = true});
    QCoreApplication::processEvents();
    EXPECT_EQ(button.spinnerAngle(), 0);
    button.setLoading(true);
    // The angle moves with time, so it is polled. The button is never shown here, so the turning
    // does not depend on visibility.
    EXPECT_TRUE(test::waitUntil([&] { return button.spinnerAngle() != 0; }));
}

TEST(CustomActionButton, DisabledLookTakesNoPressAndLoadingShowsItsText) {
    CustomActionButton button({.text = QStringLiteral("Apply"), .loadingText = QStringLiteral("Applying...")});
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    button.setDisabledLook(true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks.count(), 0);
    // The disabled look dims the painting to 0.45 and also blocks the press above.
    EXPECT_DOUBLE_EQ(button.paintOpacity(), 0.45);
    button.setLoading(true);
    EXPECT_EQ(button.displayText(), QStringLiteral("Applying..."));
    // Loading wins over the disabled look: the opacity is back at 1.0 although
    // setDisabledLook(false) has not been called yet.
    EXPECT_DOUBLE_EQ(button.paintOpacity(), 1.0);
    button.setDisabledLook(false);
    button.setLoading(false);
    // Both states have to be cleared before a press counts again; this is the first click the spy
    // sees.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

// A button without a set width takes the width of its whole label, and never less than 118.
TEST(CustomActionButton, AButtonWithoutAWidthFitsItsLabel) {
    const CustomActionButton short_({.text = QStringLiteral("Save")});
    EXPECT_EQ(short_.sizeHint().width(), 118);
    const CustomActionButton long_({.text = QStringLiteral("Update Investigation")});
    // The measure has to use the label's own font, 12 at weight 700; another size or weight would
    // give a different advance and make the bounds below meaningless.
    const QFontMetricsF metrics(widget_tokens::openSans({.fontSize = 12, .fontWeight = 700}).font);
    EXPECT_GE(long_.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Update Investigation")) + 16);
    const CustomOutlinedActionButton outlined({.text = QStringLiteral("Update Investigation")});
    EXPECT_GE(outlined.sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Update Investigation")) + 16);
    const CustomActionButton fixed({.text = QStringLiteral("Update Investigation"), .width = 90});
    // A set width beats both the label's width and the floor: 90 stays 90, although it is below
    // 118.
    EXPECT_EQ(fixed.sizeHint().width(), 90);
}

} // namespace
} // namespace brakenvale
