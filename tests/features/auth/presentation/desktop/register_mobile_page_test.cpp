/*
 * Checks the registration page in two ways: its validation as a plain function over form values,
 * and the page itself by typing, clicking and tabbing. The page takes its outside effects as
 * callbacks, so the tests count closes, collect error messages and set the keyboard's inset
 * through local variables. A form that passes validation leads to a notice about the broker, and
 * leaving that notice closes the page. Layout tests cover the header height, the footer and the
 * order of tab stops.
 */
#include "features/auth/presentation/desktop/register_mobile_page.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "tests/support/focus_chain.h"
#include "tests/support/run_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// A form that passes each check, filled by position and so dependent on the order of the form's
// fields. The eight-digit mobile number is one digit longer than the seven-digit case that must
// fail.
RegistrationForm valid() {
    return {QStringLiteral("Asha Rao"),
            QStringLiteral("asha@example.com"),
            QStringLiteral("98765432"),
            QStringLiteral("asha"),
            QStringLiteral("pass1"),
            QStringLiteral("pass1"),
            true};
}

// Each row spoils one thing in an otherwise valid form, so the expected message can come only from
// the check for that thing.
TEST(RegisterMobilePageTest, ReportsTheFirstFailedCheck) {
    struct Case {
        const char* name;
        std::function<void(RegistrationForm&)> change;
        const char* message; // null: passes
    };
    // The name is measured after trimming: two spaces count as empty and \" A \" as one letter,
    // while \"Al\" is just long enough. The eleven-letter password is put in both password fields,
    // so that its length is reported and not a mismatch.
    const Case cases[] = {
        {"valid", [](RegistrationForm&) {}, nullptr},
        {"no name", [](RegistrationForm& f) { f.fullName = QStringLiteral("  "); }, "Name is required"},
        {"one letter", [](RegistrationForm& f) { f.fullName = QStringLiteral(" A "); },
         "Name must be at least 2 characters long"},
        {"two letters", [](RegistrationForm& f) { f.fullName = QStringLiteral("Al"); }, nullptr},
        {"no email", [](RegistrationForm& f) { f.email.clear(); }, "Email is required"},
        {"bad email", [](RegistrationForm& f) { f.email = QStringLiteral("asha@"); },
         "Please enter a valid email address"},
        {"no mobile", [](RegistrationForm& f) { f.mobile.clear(); }, "Please enter mobile number"},
        {"seven digits", [](RegistrationForm& f) { f.mobile = QStringLiteral("9876543"); },
         "Please enter a valid mobile number"},
        {"spaced user", [](RegistrationForm& f) { f.userName = QStringLiteral("as ha"); }, "Spaces are not allowed"},
        {"long password", [](RegistrationForm& f) { f.password = f.confirmPassword = QStringLiteral("abcdefghijk"); },
         "Password must be at most 10 characters"},
        {"no confirmation", [](RegistrationForm& f) { f.confirmPassword.clear(); }, "Please confirm password"},
        {"mismatch", [](RegistrationForm& f) { f.confirmPassword = QStringLiteral("pass2"); },
         "Passwords do not match"},
        {"terms", [](RegistrationForm& f) { f.termsAccepted = false; },
         "Please accept Terms & Conditions and Privacy Policy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that changes do not pile up from case to case.
        RegistrationForm form = valid();
        c.change(form);
        const auto message = RegisterMobilePage::validate(form);
        // validate returns an optional message, where no value means the form passed. A null
        // message in the table stands for that result.
        if (c.message)
            EXPECT_EQ(message, QString::fromUtf8(c.message));
        else
            EXPECT_FALSE(message);
    }
}

TEST(RegisterMobilePageTest, APassingFormSaysTheBrokerOpensAccountsThenCloses) {
    QStringList toasts;
    int closes = 0;
    // The callbacks refer to toasts and closes, which are declared first and therefore outlive the
    // page.
    RegisterMobilePage page({.supportEmail = QStringLiteral("help@broker.example"),
                             .close = [&] { ++closes; },
                             .errorToast = [&](QWidget*, const QString& m) { toasts.append(m); }});
    page.resize(420, 900);
    page.show();
    // Sends key presses and does not set the text directly, so any limit the field puts on typing
    // takes effect.
    const auto set = [&](const char* name, const QString& text) {
        auto* field = page.findChild<QLineEdit*>(QString::fromLatin1(name));
        field->setFocus();
        QTest::keyClicks(field, text);
    };
    set("register_full_name", QStringLiteral("Asha Rao"));
    set("register_email", QStringLiteral("asha@example.com"));
    set("register_mobile", QStringLiteral("98765432109"));
    // Eleven digits were typed and the last was dropped, so the field stops at ten.
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("register_mobile"))->text(), QStringLiteral("9876543210"));
    set("register_username", QStringLiteral("asha"));
    set("register_password", QStringLiteral("pass1"));
    set("register_confirm_password", QStringLiteral("pass1"));
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("register_button")), Qt::LeftButton);
    // The other fields are already valid, so the terms are the first failed check. Comparing the
    // whole list also proves that one press gives one message.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Please accept Terms & Conditions and Privacy Policy")});

    // Presses near the top left corner instead of the widget's centre, which is where mouseClick
    // would press by default.
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("register_terms")), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("register_button")), Qt::LeftButton);
    // The page has no parent, so page.window() is the page itself, and the search also reaches a
    // dialog placed beneath it in the object tree.
    auto* notice = page.window()->findChild<QLabel*>(QStringLiteral("register_broker_notice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->text().contains(QStringLiteral("does not send registration requests")));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("help@broker.example")));
    QTest::mouseClick(page.window()->findChild<QWidget*>(QStringLiteral("register_back_to_login")), Qt::LeftButton);
    // Waits because the close may be reported only after the press has returned.
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    // With an empty second argument, the text must not mention email at all.
    EXPECT_FALSE(
        RegisterMobilePage::brokerNotice(QStringLiteral("a@b.example"), QString()).contains(QStringLiteral("email")));
}

TEST(RegisterMobilePageTest, TheBackArrowLeavesAndTheKeyboardFoldsTheFooter) {
    int closes = 0;
    int inset = 0;
    // Both callbacks read local variables, so assigning inset changes what the page is told from
    // then on.
    RegisterMobilePage page({.close = [&] { ++closes; }, .keyboardInset = [&] { return inset; }});
    page.resize(420, 860);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QWidget* footer = page.findChild<QWidget*>(QStringLiteral("register_footer"));
    ASSERT_TRUE(waitUntil([&] { return page.headerHeight() == 327; })); // 38 % of 860
    EXPECT_TRUE(footer->isVisible());
    // The inset is set before the resize, so the page already sees the keyboard when it lays
    // itself out at the new size. The window loses exactly that much: 860 - 280 = 580.
    inset = 280;
    page.resize(420, 580);
    ASSERT_TRUE(waitUntil([&] { return page.keyboardUp(); }));
    // The 38 % rule would give about 220 at this height, so 112 shows that a separate compact
    // height applies while the keyboard is up.
    EXPECT_EQ(page.headerHeight(), 112);
    EXPECT_FALSE(footer->isVisible());

    // Pressed with the keyboard still up, to show that the compact header keeps a working back
    // button. The count is read at once, so the callback has to run during the click.
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("register_back_button")), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

// The back arrow, the fields, the terms box and its two links, the button and the links below;
// the page's frame is no stop.
TEST(RegisterMobilePageTest, TabFollowsTheFormAndEveryStopDrawsItsRing) {
    RegisterMobilePage page({});
    page.resize(420, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QStringList form{"register_back_button", "register_full_name", "register_email", "register_mobile",
                           "register_username", "register_password", "register_confirm_password", "register_terms",
                           // the agreement text, then each of its two links
                           "register_terms_text", "register_terms_text", "register_terms_text", "register_button",
                           "register_login_link", "register_footer_terms", "register_footer_privacy"};
    QWidget* first = page.findChild<QWidget*>(QStringLiteral("register_back_button"));
    ASSERT_TRUE(first);
    // Fifteen stops are walked with fifteen Tab presses, and the expected list ends with the back
    // button again to prove that the focus wraps.
    EXPECT_EQ(tabChain(first, int(form.size())).join(", ").toStdString(),
              (form + QStringList{form[0]}).join(", ").toStdString());
    QStringList rings = form;
    rings.removeAll(QStringLiteral("register_terms_text")); // the label rings the link it is on
    EXPECT_EQ(stopsWithoutRing(&page, rings).join(", ").toStdString(), "");

    auto* terms = page.findChild<QWidget*>(QStringLiteral("register_terms"));
    terms->setFocus(Qt::TabFocusReason);
    // Space operates the terms box from the keyboard. The page was built without callbacks, so the
    // press on the button that follows also runs with no error callback given.
    QTest::keyClick(terms, Qt::Key_Space);
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("register_button")), Qt::LeftButton);
    // A default form lacks everything, and the name is still the one reported, which fixes it as
    // the first check.
    EXPECT_EQ(RegisterMobilePage::validate({}), QStringLiteral("Name is required")) << "sanity";
}

} // namespace
} // namespace brakenvale::test
