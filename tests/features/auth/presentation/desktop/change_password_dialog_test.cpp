/*
 * Drives the change-password dialog, its type selector and the change-password page with simulated
 * keys and clicks in real widgets. A recording repository takes the place of the server: each
 * submission that passes the form's checks adds one line to its list, and the tests compare those
 * lines to see what would be sent. After a success both forms wait a set delay before they sign
 * out, so tests shorten it to run fast or lengthen it to look at the time in between. Two further
 * tests cover the rule for showing the type choice and measure the choices' contrast from a
 * rendered picture.
 */
#include "features/auth/presentation/desktop/change_password_dialog.h"

#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/auth/presentation/change_password_bloc.h"
#include "features/auth/presentation/desktop/change_password_page.h"
#include "features/auth/presentation/desktop/custom_button.h"
#include "features/auth/presentation/desktop/password_type_selector.h"
#include "tests/support/focus_chain.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// Records what would be sent; while `held`, each call waits for `release` to fire.
struct RecordingRepository : ChangePasswordRepository {
    // One line per call, with the confirmation before the new password: "own|abcd|abcd|old1|-" is
    // an own change from old1 to abcd with no type, where "-" stands for an absent type.
    QStringList calls;
    Result<QString> answer = Result<QString>(QStringLiteral("Password changed."));
    // Affects changePassword() alone; a reset for another user answers at once in either case.
    bool held = false;
    QTimer release;

    // Single shot, so one start lets one round of waiting calls go and the timer does not fire
    // again by itself.
    RecordingRepository() { release.setSingleShot(true); }

    QCoro::Task<Result<QString>> changePassword(QString confirm, QString next, QString current,
                                                std::optional<QString> type) override {
        // Recorded before any waiting, so a test can count a call that is still held.
        calls.append(QStringLiteral("own|%1|%2|%3|%4").arg(confirm, next, current, type.value_or("-")));
        if (held) {
            // The call stays suspended here until a test starts `release`, which has to happen
            // after the submission so that the signal is not missed.
            auto released = brakenvale::test::SignalOnce(&release, &QTimer::timeout);
            co_await released;
        }
        // The answer is read after the wait, so a test may still change it while the call is held.
        Result<QString> out = answer;
        co_return out;
    }
    QCoro::Task<Result<QString>> changePasswordForUser(QString confirm, QString next, std::optional<QString> type,
                                                       QString reason, QString authId) override {
        // The fields here are confirmation, new password, type, reason and id, as in
        // "user|abcd|abcd|-|reason|42".
        calls.append(QStringLiteral("user|%1|%2|%3|%4|%5").arg(confirm, next, type.value_or("-"), reason, authId));
        Result<QString> out = answer;
        co_return out;
    }
};

// The luminance contrast of two colours (1 to 21).
double passwordTypeContrast(const QColor& a, const QColor& b) {
    // Relative luminance: each channel is turned from its sRGB value into linear light, then
    // weighted, with green counting most and blue least.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

class ChangePasswordDialogTest : public ::testing::Test {
protected:
    // The window is shown because focus and the visibility of its children depend on it, and it is
    // large enough to hold a dialog as a card inside it.
    void SetUp() override {
        window.resize(1280, 800);
        (new ThemeController(false))->attachTo(&window);
        window.show();
    }

    // The base set for an own, optional change by a user who is not a client; tests alter single
    // fields. The factory counts its calls, which shows whether a second opening built a second
    // bloc.
    ChangePasswordDialogOptions options() {
        ChangePasswordDialogOptions out;
        out.makeBloc = [this] {
            ++blocsMade;
            return new ChangePasswordBloc(std::make_shared<ChangePasswordUseCase>(repository));
        };
        out.signOut = [this] { ++signOuts; };
        // Short enough to keep tests quick, yet long enough to see that the success is shown
        // before the sign-out.
        out.closeDelay = 30ms;
        return out;
    }
    // Runs the pending events once, so the dialog has taken its layout and focus before a test
    // looks at it.
    CommonDialog* open(const QString& name, ChangePasswordDialogOptions given) {
        CommonDialog* dialog = ChangePasswordDialog::show(&window, name, std::move(given));
        QCoreApplication::processEvents();
        return dialog;
    }
    // Looked up anew on each call, since a test may close one dialog and open another; null when
    // there is none.
    ChangePasswordContent* content() const { return window.findChild<ChangePasswordContent*>(); }
    // "new" becomes "new_password_input". The result is null when the form lacks that field, as
    // with the current password in a reset.
    QLineEdit* edit(const char* field) const {
        return window.findChild<QLineEdit*>(QString::fromLatin1(field) + QStringLiteral("_password_input"));
    }
    // Sends single key presses instead of setting the text, so the fields' limits and their
    // reaction to typing take part. Old text is cleared first, and a field the form does not have
    // is skipped.
    void fill(const char* current, const char* next, const char* confirm) {
        for (const auto& [field, text] : {std::pair{"current", current}, {"new", next}, {"confirm", confirm}}) {
            if (QLineEdit* line = edit(field)) {
                line->clear();
                QTest::keyClicks(line, QString::fromUtf8(text));
            }
        }
    }
    // Clicks whatever state the button is in; a disabled button ignores it, which the tests use to
    // show that a second submission is not sent. The assertion ends this helper, not the test that
    // called it.
    void press() {
        QWidget* submit = window.findChild<QWidget*>(QStringLiteral("change_password_submit"));
        ASSERT_TRUE(submit);
        QTest::mouseClick(submit, Qt::LeftButton);
    }
    // The cast is there because openDialogs() takes a non-const widget while this method is const.
    bool closed() const { return CommonDialog::openDialogs(const_cast<QWidget*>(&window)).isEmpty(); }

    QWidget window;
    std::shared_ptr<RecordingRepository> repository = std::make_shared<RecordingRepository>();
    int signOuts = 0;
    int blocsMade = 0;
};

TEST_F(ChangePasswordDialogTest, MandatoryFormCannotBeClosedAndSignsOutAfterTheChange) {
    ChangePasswordDialogOptions given = options();
    given.isMandatory = true;
    given.clientSession = true;
    CommonDialog* dialog = open(QStringLiteral("TRADER01"), given);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Change Password Required"));
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("dialog_close")));
    auto* notice = dialog->findChild<QLabel*>(QStringLiteral("change_password_notice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("You must set a new password before continuing."));
    EXPECT_FALSE(dialog->findChild<PasswordTypeSelector*>()) << "no type choice in the mandatory form";
    // Asks for closing the way the frame would; the events are then run so that a delayed close
    // would show as well.
    dialog->closeFromFrame();
    QCoreApplication::processEvents();
    EXPECT_FALSE(closed());

    // A refusal keeps the dialog, the texts and the message.
    repository->answer = Result<QString>(ServerFailure(QStringLiteral("Current password is incorrect.")));
    fill("old1", "abcd", "abcd");
    press();
    ASSERT_TRUE(waitUntil([&] { return !content()->messageText().isEmpty(); }));
    EXPECT_EQ(content()->messageText(), QStringLiteral("Current password is incorrect."));
    EXPECT_FALSE(content()->messageIsSuccess());
    EXPECT_EQ(edit("new")->text(), QStringLiteral("abcd"));

    repository->answer = Result<QString>(QStringLiteral("Password changed."));
    // Pressed again without filling the fields: the second recorded call equals the first, which
    // proves that the refusal kept all three texts.
    press();
    ASSERT_TRUE(waitUntil([&] { return content()->messageIsSuccess(); }));
    EXPECT_EQ(content()->messageText(), QStringLiteral("Password changed."));
    // After the success no password stays in the fields, even though the dialog is still open.
    EXPECT_TRUE(edit("current")->text().isEmpty() && edit("new")->text().isEmpty() &&
                edit("confirm")->text().isEmpty());
    EXPECT_EQ(signOuts, 0) << "the success is shown first";
    ASSERT_TRUE(waitUntil([&] { return signOuts == 1; }));
    EXPECT_TRUE(closed());
    // The type is "-" although this is a client session, because the mandatory form offers no
    // type.
    EXPECT_EQ(repository->calls, (QStringList{"own|abcd|abcd|old1|-", "own|abcd|abcd|old1|-"}));
}

// The mandatory form holds its window: the page behind takes no click and no key, the first
// field has the keyboard, Enter submits, and the card lies fully inside the window.
TEST_F(ChangePasswordDialogTest, MandatoryFormTakesAllInputOfItsWindowAndEnterSubmits) {
    auto* behind = new QPushButton(QStringLiteral("Demo Login"), &window);
    // Covers x from 20 to 180 and y from 20 to 60, so the point (100, 40) used below is its
    // middle.
    behind->setGeometry(20, 20, 160, 40);
    behind->show();
    int behindClicks = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++behindClicks; });
    // Without an active window there is no focus widget to compare.
    QApplication::setActiveWindow(&window);
    ChangePasswordDialogOptions given = options();
    given.isMandatory = true;
    CommonDialog* dialog = open(QStringLiteral("NEWHIRE"), given);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(window.rect().contains(dialog->geometry()));
    EXPECT_EQ(QApplication::focusWidget(), edit("current"));

    // QTest delivers a click to the widget it is given, whatever lies on top. The topmost child at
    // that point is therefore looked up first, and the point is mapped into it, as a real click
    // would land.
    QWidget* under = window.childAt(QPoint(100, 40));
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, QPoint(100, 40)));
    // Pushes the focus to the button behind on purpose and presses Space, which would click it. No
    // click may be counted, and the focus must be back inside the dialog.
    behind->setFocus();
    QTest::keyClick(behind, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(behindClicks, 0);
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));

    fill("old1", "abcd", "abcd");
    QTest::keyClick(edit("confirm"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return repository->calls.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    QCoreApplication::processEvents();
    // The same button now takes a click, so the earlier silence came from the dialog and not from
    // the button.
    QTest::mouseClick(behind, Qt::LeftButton);
    EXPECT_EQ(behindClicks, 1) << "the page takes input again once the form is gone";
}

TEST_F(ChangePasswordDialogTest, AdministratorResetSendsIdAndReasonAndStaysSignedIn) {
    ChangePasswordDialogOptions blank = options();
    blank.requireCurrentPassword = false;
    // An id of blanks counts as missing. The form says so at once, without a wait in the test, and
    // nothing reaches the repository.
    blank.authId = QStringLiteral("  ");
    open(QStringLiteral("Asha"), blank);
    EXPECT_FALSE(edit("current"));
    fill("", "abcd", "abcd");
    press();
    EXPECT_EQ(content()->messageText(), QStringLiteral("Unable to change password: auth id is missing."));
    EXPECT_TRUE(repository->calls.isEmpty());
    CommonDialog::closeAll(&window);
    // Delivers deferred deletions, which processEvents() may leave waiting. Fields of the closed
    // dialog could otherwise still be found under the window in place of the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ChangePasswordDialogOptions reset = options();
    reset.requireCurrentPassword = false;
    // Sent without its blanks, as "42" at the end of the recorded line.
    reset.authId = QStringLiteral(" 42 ");
    reset.clientSession = true; // a reset never offers the type unless asked
    open(QStringLiteral("Asha"), reset);
    EXPECT_FALSE(window.findChild<PasswordTypeSelector*>());
    fill("", "abcd", "abcd");
    press();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    // The reason is put together from the name the dialog was opened with. The call goes to
    // changePasswordForUser(), shown by the "user" prefix, and the administrator's own session
    // goes on.
    EXPECT_EQ(repository->calls, QStringList{"user|abcd|abcd|-|Password reset for Asha from User Details|42"});
    EXPECT_EQ(signOuts, 0);
}

TEST_F(ChangePasswordDialogTest, OwnChangeOpenedTwiceDoesNotStackAndSignsOut) {
    ChangePasswordDialogOptions given = options();
    // Long enough to check the inactive button and to press it again before the dialog closes.
    given.closeDelay = 400ms;
    CommonDialog* first = open(QStringLiteral("Asha"), given);
    // Asks for a second dialog while the first is open and gets the first one back; the second set
    // of options is not used to make a bloc.
    CommonDialog* second = open(QStringLiteral("Asha"), options());
    EXPECT_EQ(first, second);
    EXPECT_EQ(CommonDialog::openDialogs(&window).size(), 1);
    EXPECT_EQ(blocsMade, 1);
    EXPECT_EQ(first->title(), QStringLiteral("Change Password"));
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("dialog_close")));

    fill("old1", "abcd", "abcd");
    press();
    ASSERT_TRUE(waitUntil([&] { return content()->messageIsSuccess(); }));
    // Until the dialog closes the button is inactive and looks it.
    auto* submit = window.findChild<CustomActionButton*>(QStringLiteral("change_password_submit"));
    ASSERT_TRUE(submit);
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_LT(submit->paintOpacity(), 1);
    // The button shows its normal label, not the waiting one: the request is over and just the
    // closing is pending.
    EXPECT_EQ(submit->displayText(), QStringLiteral("Update"));
    // Filled in and pressed once more during the delay, yet the number of calls stays at one.
    fill("old1", "abcd", "abcd");
    press();
    EXPECT_EQ(repository->calls.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return signOuts == 1; }));
    EXPECT_TRUE(closed());
}

TEST_F(ChangePasswordDialogTest, FieldsRefuseBlanksAndExtraCharactersAndTypingClearsTheError) {
    open(QStringLiteral("Asha"), options());
    // Thirteen keys: the blank is refused, the letters a to j fill the ten places, and k and l are
    // dropped.
    QTest::keyClicks(edit("new"), QStringLiteral("ab cdefghijkl"));
    EXPECT_EQ(edit("new")->text(), QStringLiteral("abcdefghij"));
    // The current password has twenty places. Without its blank the typed text has 21 characters,
    // so the final X is dropped.
    QTest::keyClicks(edit("current"), QStringLiteral("a b345678901234567890X"));
    EXPECT_EQ(edit("current")->text(), QStringLiteral("ab345678901234567890"));

    struct Case {
        const char* current;
        const char* next;
        const char* confirm;
        const char* message;
    };
    // Each row passes the checks of the rows before it and fails the next one, so the rows also
    // fix their order: with everything empty, the current password is asked for first.
    const Case cases[] = {
        {"", "", "", "Please enter current password"},
        {"old1", "abc", "abc", "Password must be at least 4 characters"},
        {"old1", "abcd", "", "Please confirm password"},
        {"old1", "abcd", "abce", "Passwords do not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fill(c.current, c.next, c.confirm);
        press();
        // Read right after the click, with no wait, because these checks run in the form before
        // anything is submitted.
        EXPECT_EQ(content()->messageText(), QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(repository->calls.isEmpty());
    // The last row left a mismatch message; one more character in any of the checked fields is
    // enough reason to take it away, shown here with the confirmation.
    QTest::keyClicks(edit("confirm"), QStringLiteral("x"));
    EXPECT_TRUE(content()->messageText().isEmpty());

    // Each eye shows its own field.
    auto* newField = window.findChild<CustomInputField*>(QStringLiteral("new_password_field"));
    ASSERT_TRUE(newField);
    // The icon shows the present state: visibility_off while the text is hidden, visibility once
    // it can be read.
    EXPECT_EQ(newField->options().suffixIcon, QStringLiteral("visibility_off"));
    QTest::mouseClick(newField->findChild<QAbstractButton*>(QStringLiteral("CustomInputField-suffix")), Qt::LeftButton);
    EXPECT_EQ(edit("new")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(newField->options().suffixIcon, QStringLiteral("visibility"));
    EXPECT_EQ(edit("current")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("confirm")->echoMode(), QLineEdit::Password);
}

// Users are created with passwords of up to 20 characters: such a user can give the current one
// (it was cut to 10 and refused before), while the new password stays at 4 to 10.
TEST_F(ChangePasswordDialogTest, ACurrentPasswordOfTwentyCharactersIsTakenAndSent) {
    open(QStringLiteral("Asha"), options());
    fill("abcdefghij0123456789", "wxyz1", "wxyz1");
    press();
    ASSERT_TRUE(waitUntil([&] { return !repository->calls.isEmpty(); }));
    // All twenty characters arrive in the fourth field, and the type is "-" because this is not a
    // client session.
    EXPECT_EQ(repository->calls, QStringList{QStringLiteral("own|wxyz1|wxyz1|abcdefghij0123456789|-")});
}

TEST_F(ChangePasswordDialogTest, ClientSessionChoosesThePasswordTypeAndWaitsWhileSubmitting) {
    ChangePasswordDialogOptions given = options();
    given.clientSession = true;
    open(QStringLiteral("Asha"), given);
    auto* selector = window.findChild<PasswordTypeSelector*>();
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->selectedType(), QStringLiteral("main"));
    // A new password of three characters is one too short, which brings up a message for the type
    // choice to clear.
    fill("old1", "abc", "abc");
    press();
    ASSERT_FALSE(content()->messageText().isEmpty());
    QTest::mouseClick(selector->findChild<QWidget*>(QStringLiteral("password_type_investor")), Qt::LeftButton);
    EXPECT_TRUE(content()->messageText().isEmpty()) << "choosing a type clears the message";
    EXPECT_EQ(selector->selectedType(), QStringLiteral("investor"));

    // Keeps the call open so that the button can be looked at while the submission is running.
    repository->held = true;
    fill("old1", "abcd", "abcd");
    press();
    auto* submit = window.findChild<CustomActionButton*>(QStringLiteral("change_password_submit"));
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->displayText(), QStringLiteral("Please Wait..."));
    // A second press during the submission; the single recorded call at the end shows it was
    // ignored.
    press();
    // Fires on the next round of the event loop, by which time the held call is already waiting
    // for it.
    repository->release.start(0);
    ASSERT_TRUE(waitUntil([&] { return signOuts == 1; }));
    EXPECT_EQ(repository->calls, QStringList{"own|abcd|abcd|old1|investor"});
}

TEST(ChangePasswordDialogRules, PasswordTypeIsShownOnlyForOwnOptionalChangesOfClients) {
    struct Case {
        const char* name;
        bool require;
        bool mandatory;
        bool client;
        std::optional<bool> given;
        bool shown;
    };
    // A value in `given` decides by itself, in both directions. With none, the type is shown when
    // the current password is required, the form is not mandatory and the session is a client's;
    // dropping any one of these hides it.
    const Case cases[] = {
        {"client changing own", true, false, true, std::nullopt, true},
        {"staff changing own", true, false, false, std::nullopt, false},
        {"mandatory", true, true, true, std::nullopt, false},
        {"reset", false, false, true, std::nullopt, false},
        {"asked for a reset", false, false, false, true, true},
        {"refused for a client", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangePasswordDialogOptions options;
        options.requireCurrentPassword = c.require;
        options.isMandatory = c.mandatory;
        options.clientSession = c.client;
        options.showPasswordType = c.given;
        // The rule depends on the options alone, so it is checked without a window or a dialog.
        EXPECT_EQ(ChangePasswordDialog::showsPasswordType(options), c.shown);
    }
}

TEST(PasswordTypeSelectorTest, ShowsWhatItIsGivenAndReportsOnlyTheOtherOption) {
    QStringList chosen;
    // "MAIN" does not match "main": the comparison respects case, so this selector starts with
    // neither option chosen.
    PasswordTypeSelector selector(QStringLiteral("MAIN"), [&](const QString& type) { chosen.append(type); });
    selector.resize(300, 40);
    selector.show();
    auto* main = selector.findChild<QAbstractButton*>(QStringLiteral("password_type_main"));
    auto* investor = selector.findChild<QAbstractButton*>(QStringLiteral("password_type_investor"));
    ASSERT_TRUE(main && investor);
    // An unknown type selects neither, and both react.
    QTest::mouseClick(main, Qt::LeftButton);
    QTest::mouseClick(investor, Qt::LeftButton);
    EXPECT_EQ(chosen, (QStringList{"main", "investor"}));
    EXPECT_EQ(selector.selectedType(), QStringLiteral("MAIN")) << "the owner decides what is shown";

    chosen.clear();
    // With investor set by the owner, a click on it reports nothing and a click on main reports
    // "main".
    selector.setSelectedType(QStringLiteral("investor"));
    QTest::mouseClick(investor, Qt::LeftButton);
    QTest::mouseClick(main, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{"main"});
}

class ChangePasswordPageTest : public ::testing::Test {
protected:
    // The page is shown because its sign-out depends on being visible when the delay ends. The
    // delay is a parameter so that a test can widen the gap between success and sign-out.
    std::unique_ptr<ChangePasswordPage> makePage(bool client, std::chrono::milliseconds delay = 30ms) {
        ChangePasswordPageOptions options;
        options.clientSession = client;
        options.makeBloc = [this] {
            return new ChangePasswordBloc(std::make_shared<ChangePasswordUseCase>(repository));
        };
        options.signOut = [this] { ++signOuts; };
        options.signOutDelay = delay;
        auto page = std::make_unique<ChangePasswordPage>(std::move(options));
        (new ThemeController(false))->attachTo(page.get());
        page->resize(1000, 700);
        page->show();
        return page;
    }
    // Types `next` into both the new and the confirmation field. Nothing is cleared first, so the
    // fields must be empty, as they are on a new page or after a success.
    static void submit(ChangePasswordPage& page, const char* current, const char* next) {
        for (const auto& [name, text] : {std::pair{"current_password_input", current},
                                         {"new_password_input", next},
                                         {"confirm_password_input", next}})
            QTest::keyClicks(page.findChild<QLineEdit*>(QLatin1String(name)), QString::fromUtf8(text));
        QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("change_password_submit")), Qt::LeftButton);
    }

    std::shared_ptr<RecordingRepository> repository = std::make_shared<RecordingRepository>();
    int signOuts = 0;
};

TEST_F(ChangePasswordPageTest, SendsThePasswordTypeOnlyForClientSessionsAndSignsOutAfterASuccess) {
    auto staff = makePage(false);
    EXPECT_FALSE(staff->findChild<PasswordTypeSelector*>());
    auto* button = staff->findChild<CustomButton*>(QStringLiteral("change_password_submit"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->displayText(), QStringLiteral("Update Password"));
    submit(*staff, "old1", "abcd");
    ASSERT_TRUE(waitUntil([&] { return staff->form()->messageIsSuccess(); }));
    EXPECT_TRUE(staff->findChild<QLineEdit*>(QStringLiteral("new_password_input"))->text().isEmpty());
    // The message and the emptied fields come first; the sign-out follows after the delay.
    EXPECT_EQ(signOuts, 0);
    ASSERT_TRUE(waitUntil([&] { return signOuts == 1; }));

    auto client = makePage(true);
    ASSERT_TRUE(client->findChild<PasswordTypeSelector*>());
    submit(*client, "old1", "abcd");
    ASSERT_TRUE(waitUntil([&] { return client->form()->messageIsSuccess(); }));
    // The same input gives "-" for staff and "main" for the client, whose selector was not
    // touched.
    EXPECT_EQ(repository->calls, (QStringList{"own|abcd|abcd|old1|-", "own|abcd|abcd|old1|main"}));

    // A page no longer shown when the delay ends does not sign out.
    client->hide();
    // Success here means that the wait runs out: 150 ms is well beyond the page's 30 ms delay, and
    // the count stays at the one sign-out of the staff page.
    EXPECT_FALSE(waitUntil([&] { return signOuts > 1; }, 150ms));
}

TEST_F(ChangePasswordPageTest, APageSwitchedAwayDuringTheWaitTakesSubmissionsAgainWhenBack) {
    // The long delay leaves time to check the button and hide the page before the sign-out would
    // be due.
    auto page = makePage(false, 400ms);
    submit(*page, "old1", "abcd");
    ASSERT_TRUE(waitUntil([&] { return page->form()->messageIsSuccess(); }));
    auto* button = page->findChild<CustomButton*>(QStringLiteral("change_password_submit"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled()) << "inactive while the sign-out is pending";
    EXPECT_EQ(button->displayText(), QStringLiteral("Update Password"));
    page->hide();

    // The delay ends while the page is hidden: the button becomes active again, no sign-out
    // happens, and the success message is still there.
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(signOuts, 0);
    EXPECT_EQ(page->form()->messageText(), QStringLiteral("Password changed."));
    page->show();
    // The earlier success emptied the fields, so typing starts afresh; the new call carries abcd
    // as the current password and efgh as the next.
    submit(*page, "abcd", "efgh");
    ASSERT_TRUE(waitUntil([&] { return repository->calls.size() == 2; }));
    EXPECT_EQ(repository->calls.last(), QStringLiteral("own|efgh|efgh|abcd|-"));
}

// Header, type choice, the three fields, the button; Enter from the last field submits (tested above).
TEST_F(ChangePasswordDialogTest, TabFollowsTheFormAndEveryStopDrawsItsRing) {
    // Tab moves the focus within an active window, so the window is made active first.
    QApplication::setActiveWindow(&window);
    ChangePasswordDialogOptions given = options();
    given.clientSession = true;
    CommonDialog* dialog = open(QStringLiteral("TRADER01"), given);
    ASSERT_TRUE(dialog);
    const QStringList form{"dialog_close",           "password_type_main", "password_type_investor",
                           "current_password_input", "new_password_input", "confirm_password_input",
                           "change_password_submit"};
    QWidget* first = dialog->findChild<QWidget*>(QStringLiteral("dialog_close"));
    ASSERT_TRUE(first);
    // Follows as many Tab steps as there are stops and expects to be back at the close button, so
    // the focus goes round inside the dialog. The names are joined into one text, which lets a
    // failure show both orders in full.
    EXPECT_EQ(tabChain(first, int(form.size())).join(", ").toStdString(),
              (form + QStringList{form[0]}).join(", ").toStdString());
    // The helper gives the names of stops without a ring; an empty text means that it found none.
    EXPECT_EQ(stopsWithoutRing(dialog, form).join(", ").toStdString(), "");

    // As tall as the form: its header, its padding and the form, no empty band below the button.
    QWidget* submit = dialog->findChild<QWidget*>(QStringLiteral("change_password_submit"));
    // The button's lower edge is measured in the dialog's coordinates. In a dialog 400 high with a
    // button 40 high starting at 320, the room below is 40, within the limit of 48.
    const int below = dialog->height() - (submit->mapTo(dialog, QPoint(0, 0)).y() + submit->height());
    EXPECT_LE(below, 48) << "room below the button";
}

// Both choices of the password type read in either theme: the text of each, chosen or not,
// stands at 4.5:1 or more against its own fill (navy on near-black was the fault).
TEST_F(ChangePasswordDialogTest, ThePasswordTypeChoicesReadInEitherTheme) {
    ChangePasswordDialogOptions given = options();
    given.clientSession = true;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeController::of(&window)->setDark(dark);
        CommonDialog* dialog = open(QStringLiteral("TRADER01"), given);
        ASSERT_TRUE(dialog);
        // Ends the opening animation, so the picture holds the final colours and not ones blended
        // on the way in.
        dialog->finishEntrance();
        QCoreApplication::processEvents();
        const QImage picture = dialog->grab().toImage();
        for (const char* name : {"password_type_main", "password_type_investor"}) {
            QWidget* option = dialog->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(option);
            const QRect area(option->mapTo(dialog, QPoint(0, 0)), option->size());
            // Taken five pixels in from the left at half height, inside the option's edge and left
            // of the area searched for text, so it gives the fill.
            const QColor fill = picture.pixelColor(area.left() + 5, area.center().y());
            // Starts at 1, the contrast of a colour with itself. The highest contrast found stands
            // for the text, because the softened edges of letters lie between text and fill and
            // would give too low a value; the margins keep the border out.
            double best = 1;
            for (int y = area.top() + 3; y < area.bottom() - 3; ++y)
                for (int x = area.left() + 10; x < area.right() - 10; ++x)
                    best = std::max(best, passwordTypeContrast(picture.pixelColor(x, y), fill));
            EXPECT_GE(best, 4.5) << name;
        }
        // Closed before the theme changes: opening the dialog while one is open would return the
        // old one.
        CommonDialog::closeAll(&window);
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace brakenvale::test
