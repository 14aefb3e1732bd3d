/*
 * Runs the whole compact sign-in page in a real window against a fake session, an in-memory
 * environment store and recording callbacks. Input goes in as mouse and key events on widgets
 * found by object name, and session answers go in through publish(). Results are read from the
 * recorded logins, searches, toasts and prompts, and from the page's own state. Since the fake
 * never answers by itself, each test publishes the state that would follow a request.
 */
#include "features/auth/presentation/desktop/login_mobile.h"

#include "core/network/api_environment_state.h"
#include "core/network/environment_store.h"
#include "core/utils/env_file.h"
#include "core/widgets/mobile/bv_text_field_dropdown.h"
#include "features/auth/presentation/desktop/login_environment_selector.h"
#include "features/auth/presentation/desktop/login_header_animation.h"
#include "features/auth/presentation/desktop/login_mfa_step.h"
#include "features/auth/presentation/desktop/login_slide_button.h"
#include "features/auth/presentation/desktop/register_mobile_page.h"
#include "tests/features/auth/presentation/desktop/fake_sign_in_actions.h"
#include "tests/support/focus_chain.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Gives each test a fresh page with production selected, no saved environment and an empty
// environment file; a test that needs other start conditions calls build() again.
class LoginMobileTest : public ::testing::Test {
protected:
    void SetUp() override { build(QString()); }

    void build(const QString& envText, std::optional<QString> saved = std::nullopt) {
        // The old page goes first, so that it is not there to react while the shared environment
        // is put back to production.
        page.reset();
        environment.setEnvFile(EnvFile::parse(envText));
        environment.setCurrent(ApiEnvironment::prod);
        // The test keeps its own reference to the store, so it can read what was written and how
        // often.
        store = std::make_shared<InMemoryEnvironmentStore>(std::move(saved));
        LoginMobileDependencies deps;
        deps.actions = &actions;
        deps.environment = &environment;
        deps.environmentStore = ApiEnvironmentStore(&environment, store);
        deps.resetUserFilter = [this] { ++filterResets; };
        deps.errorToast = [this](QWidget*, const QString& message) { toasts.append(message); };
        deps.keyboardInset = [this] { return keyboardInset; };
        deps.mandatoryPasswordPrompt = [this](QWidget*, bool must, std::optional<PasswordPromptUser> user) {
            // Recorded only when the change is mandatory and a user is known, so an entry in
            // `prompts` proves both.
            if (must && user)
                prompts.append(user->userId);
        };
        warmUps.clear();
        // Stores the environment current at the moment of the call, which shows whether the
        // warm-up ran before or after the saved choice was applied.
        deps.warmUp = [this] { warmUps.append(environment.current()); };
        page = std::make_unique<LoginMobile>(std::move(deps));
        page->resize(420, 860);
        page->show();
        // Without an active window hasFocus() stays false, and many tests below check the focus.
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
    }

    // Gives null when the page has no such child; several tests rely on that to show that a
    // control is absent.
    template <class T = QWidget>
    T* find(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    LoginSlideButton* slide() const { return find<LoginSlideButton>("login_button"); }
    void click(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    void settle() {
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    // Sends key presses rather than calling setText(), so formatters and change handlers take
    // part. The field is not cleared first.
    void type(const char* name, const QString& text) {
        QLineEdit* target = field(name);
        target->setFocus();
        QTest::keyClicks(target, text);
    }
    // Takes a share of the travel, since the button's width comes from the page layout. Rounding
    // up keeps the drag from falling short of the share asked for: 0.9 of 301 pixels is 270.9 and
    // becomes 271.
    void slideBy(double fraction) {
        LoginSlideButton* button = slide();
        const QPoint start(8 + 17, 25);
        const QPoint end = start + QPoint(int(std::ceil(button->travel() * fraction)), 0);
        QTest::mousePress(button, Qt::LeftButton, {}, start);
        QTest::mouseMove(button, (start + end) / 2);
        QTest::mouseMove(button, end);
        QTest::mouseRelease(button, Qt::LeftButton, {}, end);
    }
    // Types a query and clicks one option by object name, waiting first for the row to exist and
    // then for it to be visible. A failed ASSERT leaves only this helper, not the test, so a
    // caller that depends on the pick should check selectedServerId() afterwards.
    void chooseServer(const QString& typed, const char* option) {
        type("server_input", typed);
        ASSERT_TRUE(waitUntil([&] { return page->window()->findChild<QWidget*>(QString::fromLatin1(option)); }));
        QWidget* row = page->window()->findChild<QWidget*>(QString::fromLatin1(option));
        ASSERT_TRUE(waitUntil([&] { return row->isVisible(); }));
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
    }
    // Both names begin with "Alp", so that query alone does not settle on one server; the pick has
    // to come from a click.
    void publishServers() {
        actions.publish({.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), {}},
                                     {QStringLiteral("8"), QStringLiteral("Alpine Two"), {}}}});
    }

    // The page keeps raw pointers to this and to the environment. Members are destroyed in reverse
    // order, so both must stay declared before `page` to outlive it.
    FakeSignInActions actions;
    ApiEnvironmentState environment;
    std::shared_ptr<InMemoryEnvironmentStore> store;
    std::unique_ptr<LoginMobile> page;
    QStringList toasts;
    QStringList prompts;
    QList<ApiEnvironment> warmUps; // the environment each warm-up saw
    int filterResets = 0;
    int keyboardInset = 0;
};

// Every row but the last would also fail a later check, so a single toast proves the order: user
// name, then password, then server. "spaced user", for instance, has no password either.
TEST_F(LoginMobileTest, SubmittingToastsOnlyTheFirstFailedCheck) {
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        const char* toast;
    };
    // Text set by code passes no formatter, so blanks reach the checks.
    const Case cases[] = {
        {"all missing", "", "", "Please enter username"},
        {"spaced user", "tr ader", "", "Spaces are not allowed"},
        {"no password", "trader", "", "Please enter password"},
        {"spaced password", "trader", "pa ss", "Spaces are not allowed"},
        {"no server", "trader", "secret", "Please select a server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        field("username_input")->setText(QString::fromLatin1(c.user));
        field("password_input")->setText(QString::fromLatin1(c.password));
        // Starts each case with the focus away from the server field, so that finding it there at
        // the end shows the failed check moved it.
        field("password_input")->setFocus();
        QTest::mouseClick(slide(), Qt::LeftButton);
        EXPECT_EQ(toasts, QStringList{QString::fromLatin1(c.toast)});
        // The thumb is released only once the event loop has turned, and the next case needs a
        // button that accepts taps again.
        settle();
        EXPECT_FALSE(slide()->isSubmitted()) << "a failed check returns the thumb";
    }
    EXPECT_TRUE(field("server_input")->hasFocus()) << "a missing server takes the focus to its field";
    EXPECT_TRUE(actions.logins.isEmpty());
}

TEST_F(LoginMobileTest, SlideOrTapSignsInWithTheChosenServer) {
    publishServers();
    chooseServer(QStringLiteral("Alp"), "server_option_alpha");
    ASSERT_EQ(page->selectedServerId(), QStringLiteral("7"));
    // Blanks are dropped while typing, but the upper case is applied only on sending: the field
    // shows "trader" and the login carries "TRADER".
    type("username_input", QStringLiteral("tr ader"));
    type("password_input", QStringLiteral(" pa ss"));
    EXPECT_EQ(field("username_input")->text(), QStringLiteral("trader")) << "whitespace is refused while typing";

    // Half the travel is under the 82 % at which the button submits, and the 0.9 below is over it.
    slideBy(0.5);
    EXPECT_TRUE(actions.logins.isEmpty()) << "a short slide springs back";
    EXPECT_EQ(slide()->dragOffset(), 0);
    slideBy(0.9);
    ASSERT_EQ(actions.logins.size(), 1);
    EXPECT_EQ(actions.logins[0].userName, QStringLiteral("TRADER"));
    EXPECT_EQ(actions.logins[0].password, QStringLiteral("pass"));
    EXPECT_EQ(actions.logins[0].serverId, QStringLiteral("7"));
    EXPECT_TRUE(field("password_input")->hasFocus()) << "the compact page keeps the focus when it signs in";
    // Lets the button leave its submitted state; until then it would ignore the tap that follows.
    settle();

    QTest::mouseClick(slide(), Qt::LeftButton);
    EXPECT_EQ(actions.logins.size(), 2) << "a plain tap signs in as well";
    QTest::keyClick(field("password_input"), Qt::Key_Return);
    EXPECT_EQ(actions.logins.size(), 3) << "and the password field's done action";
    settle();

    // Passes the server list on, because publish() replaces the whole state and would otherwise
    // empty it. All fields stay filled in, so loading is what holds the logins back.
    actions.publish({.status = SignInStatus::loading, .servers = actions.state.servers});
    EXPECT_FALSE(slide()->isEnabled());
    QTest::mouseClick(slide(), Qt::LeftButton);
    slideBy(0.95);
    // Return reaches the form without going through the disabled button, so the page has to refuse
    // it by itself.
    QTest::keyClick(field("password_input"), Qt::Key_Return);
    click("demo_login_button");
    EXPECT_EQ(actions.logins.size(), 3) << "nothing is sent while loading";
    EXPECT_EQ(actions.demoLogins, 0);
}

TEST_F(LoginMobileTest, ServerSearchSendsNewTrimmedTextsOfThreeOrMore) {
    publishServers();
    auto* picker = find<BvTextFieldDropdown>("login_server_dropdown");
    // Two characters are below the minimum of three, and the "p" below completes the first query.
    type("server_input", QStringLiteral("al"));
    EXPECT_TRUE(actions.searches.isEmpty());
    QTest::keyClicks(field("server_input"), QStringLiteral("p"));
    EXPECT_EQ(actions.searches, QStringList{QStringLiteral("alp")});
    QTest::keyClicks(field("server_input"), QStringLiteral(" "));
    EXPECT_EQ(actions.searches.size(), 1) << "the trimmed text equals the last search";
    // Two deletions take "alp " to "alp" and then to "al". Falling below three characters forgets
    // the last query, which is why the same "alp" is sent again.
    QTest::keyClick(field("server_input"), Qt::Key_Backspace);
    QTest::keyClick(field("server_input"), Qt::Key_Backspace);
    QTest::keyClicks(field("server_input"), QStringLiteral("p"));
    EXPECT_EQ(actions.searches, (QStringList{QStringLiteral("alp"), QStringLiteral("alp")}));
    ASSERT_TRUE(waitUntil([&] { return picker->isPanelOpen(); }));
    EXPECT_EQ(picker->shownOptions().size(), 2) << "the answer to the latest search, unfiltered";

    // Puts the caret after the last character, so that Backspace shortens "alp" to "al".
    field("server_input")->end(false);
    QTest::keyClick(field("server_input"), Qt::Key_Backspace);
    ASSERT_EQ(field("server_input")->text(), QStringLiteral("al"));
    settle();
    EXPECT_FALSE(picker->isPanelOpen()) << "no options below three characters";
    EXPECT_EQ(actions.searches.size(), 2);
}

TEST_F(LoginMobileTest, EditingTheServerTextClearsThePickUnlessItStillNamesTheServer) {
    publishServers();
    chooseServer(QStringLiteral("Alp"), "server_option_alpha");
    QLineEdit* server = field("server_input");
    server->setFocus();
    server->selectAll();
    // Blanks and case are ignored when the text is compared with the chosen server's name, so "
    // ALPHA " still means Alpha. Typed key by key, the text would pass through partial names that
    // clear the pick.
    QGuiApplication::clipboard()->setText(QStringLiteral(" ALPHA ")); // one edit, as a paste
    QTest::keyClick(server, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page->selectedServerId(), QStringLiteral("7"));
    server->end(false);
    // Two deletions, because the first may take only the trailing blank and leave a text that
    // still names the server.
    QTest::keyClick(server, Qt::Key_Backspace);
    QTest::keyClick(server, Qt::Key_Backspace);
    EXPECT_TRUE(page->selectedServerId().isEmpty());
}

TEST_F(LoginMobileTest, DemoSignInNeedsNothingAndDropsTheFocus) {
    field("username_input")->setFocus();
    click("demo_login_button");
    EXPECT_EQ(actions.demoLogins, 1);
    // Unlike a normal sign-in, which leaves the focus in the password field.
    EXPECT_FALSE(field("username_input")->hasFocus());
    actions.publish({.status = SignInStatus::loading});
    EXPECT_FALSE(find("demo_login_button")->isEnabled());
}

TEST_F(LoginMobileTest, OneTimeCodeCardVerifiesSixDigitsAndGoesBack) {
    actions.publish({.status = SignInStatus::mfaRequired, .mfaUsername = QStringLiteral("TRADER")});
    ASSERT_TRUE(page->showsMfaStep());
    EXPECT_FALSE(find("login_form")->isVisible());
    EXPECT_EQ(find<QLabel>("mfa_instruction")->text(),
              QStringLiteral("Enter the 6-digit code from your authenticator app for TRADER."));
    // Five digits are refused on the page itself, so no code reaches the session.
    type("mfa_code_input", QStringLiteral("12345"));
    click("mfa_verify_button");
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Enter the 6-digit code from your authenticator app.")});
    EXPECT_TRUE(actions.mfaCodes.isEmpty());
    // Adds to the five digits already there: the refused code stays in the field and becomes
    // 123456.
    QTest::keyClicks(field("mfa_code_input"), QStringLiteral("6"));
    click("mfa_verify_button");
    EXPECT_EQ(actions.mfaCodes, QStringList{QStringLiteral("123456")});

    // Starts from the current state, so the status and user name that keep the card open survive
    // and only the flag changes.
    SignInViewState submitting = actions.state;
    submitting.mfaSubmitting = true;
    actions.publish(submitting);
    click("mfa_verify_button");
    click("mfa_back_button");
    EXPECT_EQ(actions.mfaCodes.size(), 1);
    EXPECT_EQ(actions.mfaCancels, 0) << "Back is disabled while the code is checked";

    submitting.mfaSubmitting = false;
    // The status is still mfaRequired, so here the message alone causes the toast, and the card
    // stays usable for Back.
    submitting.errorMessage = QStringLiteral("Invalid code");
    actions.publish(submitting);
    EXPECT_EQ(toasts.last(), QStringLiteral("Invalid code"));
    click("mfa_back_button");
    EXPECT_EQ(actions.mfaCancels, 1);
    // The fake only counts the cancel; the session state published here is what takes the page
    // back to the form.
    actions.publish({.status = SignInStatus::unauthenticated});
    EXPECT_FALSE(page->showsMfaStep());
}

TEST_F(LoginMobileTest, EachFailureMessageIsToastedOncePerAttempt) {
    expectEachFailureToastedOncePerAttempt(actions, toasts);
    // Three messages by now; the checks below compare with them, so a further toast would show.
    const QStringList failures = toasts;
    actions.publish({.status = SignInStatus::loggedIn});
    EXPECT_EQ(toasts, failures) << "signing in toasts nothing";

    const PasswordPromptUser user{QStringLiteral("42"), QStringLiteral("TRADER"), {}};
    // Two states with different messages but the same demand must open one prompt, and their texts
    // must not be toasted: the count stays at three.
    actions.publish({.status = SignInStatus::mustChangePassword, .errorMessage = QStringLiteral("x"), .user = user});
    actions.publish({.status = SignInStatus::mustChangePassword, .errorMessage = QStringLiteral("y"), .user = user});
    EXPECT_EQ(prompts, QStringList{QStringLiteral("42")});
    EXPECT_EQ(toasts.size(), 3);
}

TEST_F(LoginMobileTest, EnvironmentChoiceDropsTheServerAndFocusesItsFieldLater) {
    publishServers();
    chooseServer(QStringLiteral("Alp"), "server_option_alpha");
    auto* selector = find<LoginEnvironmentSelector>("login_environment_selector");
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->variant(), LoginEnvironmentSelectorVariant::mobile);
    // Production is already current, so this click must not write to the store.
    click("prod_env");
    settle();
    EXPECT_EQ(store->writeCount(), 0) << "the selected segment does nothing";
    // Puts the focus on another field, so that its later arrival in the server field comes from
    // the page.
    field("username_input")->setFocus();
    click("uat_env");
    // The choice is carried through over several turns of the event loop. By the time the filter
    // reset is seen, the store, the current environment and the server field must all have
    // changed.
    ASSERT_TRUE(waitUntil([&] { return filterResets == 1; }));
    EXPECT_EQ(store->value(), QStringLiteral("uat"));
    EXPECT_EQ(environment.current(), ApiEnvironment::uat);
    EXPECT_TRUE(page->selectedServerId().isEmpty());
    EXPECT_TRUE(field("server_input")->text().isEmpty());
    EXPECT_FALSE(field("server_input")->hasFocus()) << "the focus moves only after 300 ms";
    ASSERT_TRUE(waitUntil([&] { return field("server_input")->hasFocus(); }));
    // The first of the two searches came from chooseServer(); this one must go out even though it
    // asks for the same name.
    type("server_input", QStringLiteral("alp"));
    EXPECT_EQ(actions.searches.size(), 2) << "the last query was forgotten";
}

TEST_F(LoginMobileTest, TheSavedEnvironmentIsAppliedAtStartUnlessProductionIsLocked) {
    build(QString(), QStringLiteral("stage"));
    // The saved value is applied some time after the page is built, so both the environment and
    // the selector are polled.
    ASSERT_TRUE(waitUntil([&] { return environment.current() == ApiEnvironment::stage; }));
    auto* selector = find<LoginEnvironmentSelector>("login_environment_selector");
    ASSERT_TRUE(waitUntil([&] { return selector->selected() == ApiEnvironment::stage; }));
    // Applying a saved choice must not write it back.
    EXPECT_EQ(store->writeCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return !warmUps.isEmpty(); }));
    EXPECT_EQ(warmUps, QList<ApiEnvironment>{ApiEnvironment::stage}) << "the warm-up follows the saved environment";
    page->hide();
    page->show();
    settle();
    EXPECT_EQ(warmUps.size(), 1) << "once per page, however often it is shown";

    // Each of the three spellings locks production. The saved "uat" must then be ignored, and the
    // selector is not created at all, rather than merely hidden.
    for (const char* locked : {"isProdTrue=yes", "isProdTrue=1", "isProdTrue=true"}) {
        SCOPED_TRACE(locked);
        build(QString::fromLatin1(locked), QStringLiteral("uat"));
        EXPECT_FALSE(find("login_environment_selector"));
        EXPECT_FALSE(find("uat_env"));
        // Leaves time for the saved environment to be applied, since the check below proves
        // nothing before that could have happened.
        settle();
        EXPECT_EQ(environment.current(), ApiEnvironment::prod);
    }
}

TEST_F(LoginMobileTest, RegisterOpensTheRegistrationPageAndLoginComesBack) {
    // No server is chosen, so Return in a live form toasts "Please select a server". The test uses
    // that toast to tell whether the covered form still takes keys.
    type("username_input", QStringLiteral("trader"));
    type("password_input", QStringLiteral("secret"));
    click("register_link");
    RegisterMobilePage* registration = page->registrationPage();
    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration->isVisible());
    EXPECT_EQ(registration->geometry(), page->rect()) << "a full-window page over the sign-in page";
    QWidget* form = find("login_form");
    // True when the focused widget lies inside the sign-in form; with no focused widget it is
    // false.
    const auto underneath = [&] { return form->isAncestorOf(QApplication::focusWidget()); };
    EXPECT_FALSE(underneath());

    // The hidden sign-in fields take no keys and are never reached by Tab.
    QTest::keyClick(field("password_input"), Qt::Key_Return);
    EXPECT_TRUE(toasts.isEmpty()) << "Enter in the hidden password field does not sign in";
    // Stops as soon as the focus gets into the form; otherwise 40 steps are the limit, so a closed
    // Tab loop cannot run forever. With nothing focused, the key goes to the registration page
    // itself.
    for (int i = 0; i < 40 && !underneath(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : registration, Qt::Key_Tab);
    }
    EXPECT_FALSE(underneath()) << "Tab stays on the registration page";
    // Clicks the covered link directly, which must not stack a second registration page on the
    // first.
    click("register_link");
    EXPECT_EQ(page->findChildren<RegisterMobilePage*>().size(), 1);

    QTest::mouseClick(registration->findChild<QWidget*>(QStringLiteral("register_login_link")), Qt::LeftButton);
    // The page forgets the registration page at once, but the widget itself goes later, so its
    // removal is polled.
    EXPECT_FALSE(page->registrationPage());
    ASSERT_TRUE(waitUntil([&] { return page->findChildren<RegisterMobilePage*>().isEmpty(); }));
    EXPECT_EQ(field("username_input")->text(), QStringLiteral("trader")) << "the sign-in fields are as they were";
    EXPECT_EQ(field("password_input")->text(), QStringLiteral("secret"));
    QTest::keyClick(field("password_input"), Qt::Key_Return);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Please select a server")}) << "and take keys again";
}

TEST_F(LoginMobileTest, TheKeyboardShrinksTheHeaderAndFoldsTheFooter) {
    EXPECT_EQ(page->headerTargetHeight(), compactHeaderHeight(860, false));
    EXPECT_TRUE(find("login_subtitle")->isVisible());
    // Changing this variable notifies nobody, so it is set before the resize that gives the page a
    // reason to look again. The numbers match a keyboard taking its room from the window: 860 -
    // 300 = 560.
    keyboardInset = 300;
    page->resize(420, 560);
    ASSERT_TRUE(waitUntil([&] { return page->headerTargetHeight() == 112; }));
    EXPECT_TRUE(page->keyboardUp());
    EXPECT_FALSE(find("login_subtitle")->isVisible());
    EXPECT_FALSE(find("login_footer")->isVisible());
    auto* servers = page->findChild<BvTextFieldDropdown*>(QStringLiteral("login_server_dropdown"));
    ASSERT_TRUE(servers);
    EXPECT_EQ(servers->panelMaxHeight(), LoginMobile::kServerListKeyboardHeight);

    // The way back has to restore everything that was folded, including the height limit of the
    // server list.
    keyboardInset = 0;
    page->resize(420, 860);
    ASSERT_TRUE(waitUntil([&] { return page->headerTargetHeight() == compactHeaderHeight(860, false); }));
    EXPECT_TRUE(find("login_subtitle")->isVisible());
    EXPECT_TRUE(find("login_footer")->isVisible());
    EXPECT_EQ(servers->panelMaxHeight(), LoginMobile::kServerListHeight);
}

// Draws the compact screens offscreen; into BRAKENVALE_SHOTS_DIR for review by eye when it is
// set, else into a temporary folder.
TEST_F(LoginMobileTest, DrawsOffscreen) {
    // Deletes its folder when the test ends, so the pictures last only when the environment
    // variable names another place.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString folder = qEnvironmentVariableIsSet("BRAKENVALE_SHOTS_DIR")
                               ? qEnvironmentVariable("BRAKENVALE_SHOTS_DIR")
                               : temporary.path();
    // Reads the saved file back, which proves that it was written and can be decoded. A grab is in
    // device pixels: a 420 by 860 page at a ratio of 2 gives 840 by 1720.
    const auto shoot = [&](QWidget* widget, const QString& name) {
        settle();
        const QString path = folder + u'/' + name;
        ASSERT_TRUE(widget->grab().save(path));
        EXPECT_EQ(QImage(path).size(), widget->size() * widget->devicePixelRatio());
    };
    // Until the entrance has finished, blocks are still faded and shifted, and the picture would
    // catch them halfway.
    ASSERT_TRUE(waitUntil([&] { return !page->isEntering(); }));
    shoot(page.get(), QStringLiteral("login_mobile.png"));
    actions.publish({.status = SignInStatus::loading});
    shoot(page.get(), QStringLiteral("login_mobile_loading.png"));
    actions.publish({.status = SignInStatus::mfaRequired, .mfaUsername = QStringLiteral("TRADER01")});
    shoot(page.get(), QStringLiteral("login_mobile_mfa.png"));
    // Leaves the code card, so that the form with the register link is back before the click.
    actions.publish({.status = SignInStatus::unauthenticated});
    click("register_link");
    ASSERT_TRUE(page->registrationPage());
    shoot(page->registrationPage(), QStringLiteral("register_mobile.png"));
}

TEST_F(LoginMobileTest, TabFollowsTheFormTopToBottomAndEveryStopDrawsItsRing) {
    const QStringList form{"uat_env",        "stage_env",    "prod_env",          "server_input", "username_input",
                           "password_input", "login_button", "demo_login_button", "register_link"};
    QWidget* first = find("uat_env");
    ASSERT_TRUE(first);
    // The legal links follow when they are drawn as links.
    QStringList expected = form;
    // The bitwise test binds tighter than &&, so the policy is read only for a link that exists. A
    // legal text that Tab cannot reach is left out of the expected chain.
    for (const char* link : {"terms_link", "privacy_link"})
        if (auto* shown = find(link); shown && shown->focusPolicy() & Qt::TabFocus)
            expected << QString::fromLatin1(link);
    // The first stop is repeated at the end to check that Tab wraps round: nine stops make ten
    // names, with nine steps between them.
    expected << form[0];
    // Joined into one standard string, so that a mismatch prints both chains in readable form.
    EXPECT_EQ(tabChain(first, int(expected.size()) - 1).join(", ").toStdString(), expected.join(", ").toStdString());
    EXPECT_EQ(stopsWithoutRing(page.get(), form).join(", ").toStdString(), "");
}

} // namespace
} // namespace brakenvale::test
