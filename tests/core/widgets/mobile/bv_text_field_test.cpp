/*
 * Checks the text field from the outside: options go in at construction, keys and clicks are sent
 * to its inner line edit or to a neighbour, and text, signals, palette and current border are read
 * back. The theme and focus tests need a shown window around the field, because its colours come
 * from the theme attached to that window and focus needs an active one. The length and formatter
 * checks work on a field that is never shown.
 */
#include "core/widgets/mobile/bv_text_field.h"

#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Obscuring overrides the requested 3 lines and gives 1, which lets the field use a QLineEdit, the
// widget that offers the password echo mode.
TEST(BvTextField, ObscuredTextIsAlwaysOneLine) {
    BvTextFieldOptions options;
    options.maxLines = 3;
    EXPECT_EQ(BvTextField::effectiveMaxLines(options), 3);
    options.obscureText = true;
    EXPECT_EQ(BvTextField::effectiveMaxLines(options), 1);
    BvTextField field(options);
    ASSERT_NE(field.lineEdit(), nullptr);
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
}

// The typed text takes the theme's text role of the window the field is placed in (built before
// it is placed, as forms are), and follows the theme when it flips while shown.
TEST(BvTextField, TypedTextFollowsTheThemeOfItsWindow) {
    QWidget window;
    auto* theme = new ThemeController(true);
    theme->attachTo(&window);
    auto* field = new BvTextField();
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    QCoreApplication::processEvents();
    // The controller starts out dark, so the first round checks the colours picked up on
    // placement, and the next two check a change in each direction.
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme->setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text), ThemePalette(dark).role(VisualRole::text));
        EXPECT_EQ(field->lineEdit()->palette().color(QPalette::PlaceholderText),
                  ThemePalette(dark).role(VisualRole::mobileHint));
    }
}

TEST(BvTextField, ShortFieldsTakeTenCharactersAndFormattersRunOnEdits) {
    BvTextFieldOptions options;
    options.limitLength = true;
    options.inputFormatters = {digitsOnly()};
    BvTextField field(options);
    QSignalSpy changed(&field, &BvTextField::textChanged);
    // Twelve digits and one letter are typed. The letter must be removed before the length is
    // counted: the first ten digits then remain, whereas cutting to ten characters first would
    // keep "12a3456789" and leave only nine digits.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("12a3456789012"));
    EXPECT_EQ(field.text(), QStringLiteral("1234567890"));
    EXPECT_FALSE(changed.isEmpty());
    QSignalSpy submitted(&field, &BvTextField::submitted);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(0).toString(), QStringLiteral("1234567890"));
}

TEST(BvTextField, BorderFollowsFocusAndErrorAndAPressOutsideTakesTheFocus) {
    BvTextFieldOptions options;
    options.border.color = QColor(Qt::gray);
    options.focusedBorder.color = QColor(Qt::blue);
    options.errorBorder.color = QColor(Qt::red);
    QWidget window;
    auto* field = new BvTextField(options, nullptr, nullptr, &window);
    auto* other = new QPushButton(QStringLiteral("elsewhere"), &window);
    other->move(0, 100);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(); // the window's first focus went to the field
    EXPECT_EQ(field->currentBorder().color, QColor(Qt::gray));
    field->lineEdit()->setFocus();
    ASSERT_TRUE(field->lineEdit()->hasFocus());
    EXPECT_EQ(field->currentBorder().color, QColor(Qt::blue));
    // The field still has the focus here, so red shows that the error border takes precedence over
    // the blue focused one.
    field->setErrorText(QStringLiteral("Required"));
    EXPECT_EQ(field->currentBorder().color, QColor(Qt::red)); // no focused-error border given
    EXPECT_TRUE(field->findChild<QLabel*>(QStringLiteral("bvTextFieldError"))->isVisible());

    // With NoFocus the button can't take the focus by being clicked, so the field loses it only if
    // it reacts to the outside press itself.
    other->setFocusPolicy(Qt::NoFocus); // a press elsewhere removes the focus all the same
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(field->lineEdit()->hasFocus());
}

} // namespace
} // namespace brakenvale
