/*
 * Tests the parts of the sign-in page one by one: the button, the input field, the cleaning of
 * server names, the entrance animation and the environment selector. Most cases give a control its
 * options, act on it and read its public state. The field gives its verdict at once but shows its
 * message later, so those tests run the event loop between the two. The animation is checked both
 * as a pure function of progress and on a running block.
 */
#include "features/auth/presentation/desktop/custom_button.h"
#include "features/auth/presentation/desktop/custom_input_field_auth.h"
#include "features/auth/presentation/desktop/login_desktop.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

TEST(CustomButtonTest, LoadingShowsPleaseWaitIgnoresPressesAndReportsDisabled) {
    // The first press comes before loading and the second during it, so a final count of one shows
    // both that presses work and that loading blocks them.
    int taps = 0;
    CustomButton button(
        {.label = QStringLiteral("Login"), .color = QColor(Qt::blue), .identifier = QStringLiteral("b")});
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++taps; });
    button.resize(300, 54);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setLoading(true);
    EXPECT_EQ(button.displayText(), QStringLiteral("Please Wait..."));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Loading must disable the widget itself and not only swallow the click, so that whatever asks
    // for its state is told the truth.
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.objectName(), QStringLiteral("b"));
    // Without an identifier the object name stays empty, with no default put in its place.
    CustomButton plain({.label = QStringLiteral("Go"), .color = QColor(Qt::blue)});
    EXPECT_TRUE(plain.objectName().isEmpty());
}

TEST(CustomInputFieldAuthTest, TheMessageFollowsTheValidatorAfterTheEventTurn) {
    // The validator reads this variable by reference, so changing it alters the next verdict
    // without building a new field.
    QString answer = QStringLiteral("Bad");
    CustomInputFieldAuth field({.validator = [&](const QString&) -> std::optional<QString> {
                                    if (answer.isEmpty())
                                        return std::nullopt;
                                    return answer;
                                },
                                .identifier = QStringLiteral("f")});
    // The return value is the verdict and can be used straight away. errorText lags behind until
    // events are processed, so code that needs the text must not read it right after this call.
    EXPECT_FALSE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty()) << "shown after the current event turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(field.errorText(), QStringLiteral("Bad"));
    answer.clear();
    EXPECT_TRUE(field.validate());
    // Removing a message is also put off to the event loop, so it needs its own turn before the
    // text is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(field.errorText().isEmpty());
}

// "Please enter username" goes as soon as the field is filled, also when the filling came within
// the event turn of the validation that found it empty.
TEST(CustomInputFieldAuthTest, AFilledFieldLosesItsMessage) {
    // The text is trimmed before the test for emptiness, so spaces alone would still count as
    // unfilled.
    CustomInputFieldAuth field({.validator = [](const QString& text) -> std::optional<QString> {
                                    if (text.trimmed().isEmpty())
                                        return QStringLiteral("Please enter username");
                                    return std::nullopt;
                                },
                                .identifier = QStringLiteral("u")});
    auto* edit = field.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(field.validate());
    QCoreApplication::processEvents();
    EXPECT_EQ(field.errorText(), QStringLiteral("Please enter username"));
    // No call to validate follows the typing, so the field has to drop the message by itself.
    QTest::keyClicks(edit, "ravi");
    QCoreApplication::processEvents();
    EXPECT_TRUE(field.errorText().isEmpty()) << "typing into the field takes its message away";

    edit->clear();
    // No events are processed between this failing validation and the passing one below. Both
    // results are pending together, and a stale failure shown last would leave a message on a
    // filled field.
    EXPECT_FALSE(field.validate());
    field.setText(QStringLiteral("ravi"));
    EXPECT_TRUE(field.validate());
    QCoreApplication::processEvents();
    EXPECT_TRUE(field.errorText().isEmpty()) << "the later validation of one event turn is the one shown";
}

TEST(CustomInputFieldAuthTest, AnIconButtonWinsOverAPlainIcon) {
    int presses = 0;
    // Both kinds of icon are given at once, and only the pressable one may take effect.
    CustomInputFieldAuth field({.icon = AuthGlyph::profile,
                                .iconButton = AuthGlyph::eyeClosed,
                                .onIconPressed = [&] { ++presses; },
                                .identifier = QStringLiteral("f")});
    field.resize(300, 70);
    field.show();
    // The icon's object name is the field's identifier with a suffix: f becomes f_end_icon.
    auto* icon = field.findChild<QWidget*>(QStringLiteral("f_end_icon"));
    ASSERT_TRUE(icon);
    // With this attribute set, presses would pass through to the widget beneath and the callback
    // would not run.
    EXPECT_FALSE(icon->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(SemanticIdentifierTest, ServerOptionsAreSanitized) {
    // A run of other characters becomes one underscore, so the space, ampersand and space between
    // the words give a single one, and the space at the end leaves none. Letters are lowered.
    EXPECT_EQ(serverOptionIdentifier(QStringLiteral("Alpha & Beta ")), QStringLiteral("server_option_alpha_beta"));
    EXPECT_EQ(serverOptionIdentifier(QStringLiteral("--")), QStringLiteral("server_option_"));
    // Only plain ASCII letters survive, so the accented letter turns into an underscore and splits
    // the word.
    EXPECT_EQ(serverOptionIdentifier(QStringLiteral("Zürich 2")), QStringLiteral("server_option_z_rich_2"));
}

} // namespace
} // namespace brakenvale::test

#include "features/auth/presentation/desktop/login_entrance_animations.h"
#include "tests/support/run_task.h"

namespace brakenvale::test {
namespace {

TEST(LoginEntranceAnimationsTest, IntervalsStartAndEndAtTheirFractions) {
    using I = LoginEntranceAnimations::Interval;
    struct Case {
        I interval;
        double progress;
        double value;
    };
    // Each row tests an edge of an interval: title runs from 0.12 to 0.42 and footer from 0.54 to
    // 1.0. Progress 0.0 lies before the title's start and must give 0 and not a negative value.
    const Case cases[] = {
        {I::title, 0.12, 0.0}, {I::title, 0.42, 1.0}, {I::title, 0.0, 0.0}, {I::footer, 0.54, 0.0},
        {I::footer, 1.0, 1.0}, {I::server, 0.6, 1.0}, {I::logo, 0.35, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_DOUBLE_EQ(LoginEntranceAnimations::value(c.interval, c.progress), c.value);
    }
    // At 0.2 the title is about a quarter of the way through its interval, as 0.08 / 0.30 is 0.27.
    // Only the bounds are checked, which leaves the shape of the curve free.
    EXPECT_GT(LoginEntranceAnimations::value(I::title, 0.2), 0.0);
    EXPECT_LT(LoginEntranceAnimations::value(I::title, 0.2), 1.0);
}

TEST(LoginEntranceAnimationsTest, ABlockIsTransparentAndLowBeforeItsIntervalAndInPlaceAfter) {
    QWidget owner;
    // The short duration lets the whole run finish within the wait below.
    auto* animations = new LoginEntranceAnimations(&owner, std::chrono::milliseconds(30));
    LoginStaggerEntrance block(animations, LoginEntranceAnimations::Interval::footer, new QWidget);
    EXPECT_DOUBLE_EQ(block.opacity(), 0.0);
    // Before play the block sits its full rise away from its place, so it must have been
    // positioned when it was built and not on the first tick.
    EXPECT_DOUBLE_EQ(block.offset(), LoginStaggerEntrance::kRise);
    animations->play();
    ASSERT_TRUE(waitUntil([&] { return !animations->isRunning(); }));
    EXPECT_DOUBLE_EQ(block.opacity(), 1.0);
    EXPECT_EQ(block.offset(), 0);
}

} // namespace
} // namespace brakenvale::test

#include "core/network/api_environment_state.h"
#include "core/network/environment_store.h"
#include "core/utils/env_file.h"
#include "features/auth/presentation/desktop/login_environment_selector.h"

#include <QVBoxLayout>

namespace brakenvale::test {
namespace {

TEST(LoginEnvironmentSelectorTest, DrawsNothingWhileProductionIsLocked) {
    // The words true, 1 and yes each lock production; false does not. The second value is the
    // expected lock.
    const std::pair<const char*, bool> files[] = {
        {"isProdTrue=true", true}, {"isProdTrue=1", true}, {"isProdTrue=yes", true}, {"isProdTrue=false", false}};
    for (const auto variant : {LoginEnvironmentSelectorVariant::desktop, LoginEnvironmentSelectorVariant::mobile}) {
        for (const auto& [file, locked] : files) {
            SCOPED_TRACE(std::string(file) + (variant == LoginEnvironmentSelectorVariant::mobile ? " mobile" : ""));
            // Built anew for each file and variant, so a lock from one case cannot reach the next.
            ApiEnvironmentState environment;
            environment.setEnvFile(EnvFile::parse(QString::fromLatin1(file)));
            QWidget form;
            auto* column = new QVBoxLayout(&form);
            auto* selector = new LoginEnvironmentSelector(
                environment, ApiEnvironmentStore(&environment, std::make_shared<InMemoryEnvironmentStore>()), {}, &form,
                variant);
            column->addWidget(selector);
            form.show();
            // Showing the parent would not override a widget that hid itself, but an explicit show
            // does ask for it. A locked selector has to stay invisible even then.
            selector->show(); // an owner that adds it anyway
            EXPECT_EQ(selector->isVisible(), !locked);
            // When locked, the control must not exist at all, so a search by name cannot find it.
            EXPECT_EQ(selector->findChild<QWidget*>(QStringLiteral("uat_env")) != nullptr, !locked);
            if (locked) {
                // A size of zero keeps the locked selector from leaving a gap in the column.
                EXPECT_EQ(selector->size(), QSize(0, 0));
            }
        }
    }
}

} // namespace
} // namespace brakenvale::test
