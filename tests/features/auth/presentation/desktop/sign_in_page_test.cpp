/*
 * Drives the desktop sign-in page with key and mouse events and checks what it shows, what it
 * sends to a fake set of actions and what it reports through its callbacks. The fixture builds and
 * shows a page before a test body runs, and build() can replace it halfway with one for another
 * environment text. Tests play the sign-in logic by publishing view states into the fake, then
 * find widgets by object name, so those names are part of what is tested. Effects that arrive
 * through the event loop are flushed with settle() or polled with waitUntil. The LoginAdaptiveTest
 * cases make their own objects and wrap the page together with version and patch checks.
 */
#include "features/auth/presentation/desktop/login_desktop.h"

#include "core/network/api_environment_state.h"
#include "core/network/environment_store.h"
#include "core/utils/env_file.h"
#include "features/auth/presentation/desktop/login_mfa_step.h"
#include "tests/features/auth/presentation/desktop/fake_sign_in_actions.h"
#include "tests/support/focus_chain.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "core/network/http_network.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/common/server_logo_avatar_widget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brakenvale::test {
namespace {

class SignInPageTest : public ::testing::Test {
protected:
    // The empty text configures nothing, so a test that needs links, a locked environment or a
    // logo cache calls build() again. A failed ASSERT in build() leaves only build(): called from
    // here it makes gtest skip the test body, but called from a body the test carries on.
    void SetUp() override { build(QString()); }

    // Replaces the page, the store and the environment settings, but not the recorded toasts,
    // prompts and counters, which run on through a test that builds more than once.
    void build(const QString& envText) {
        // The old page goes first, while the environment it points to is still as it was, so it
        // cannot react to the changes below.
        page.reset();
        environment.setEnvFile(EnvFile::parse(envText));
        environment.setCurrent(ApiEnvironment::prod);
        // A new store for each page starts without writes, and it is made after setCurrent, so
        // choosing prod above is not counted as one. The fixture keeps its own share to read the
        // store later.
        store = std::make_shared<InMemoryEnvironmentStore>();
        LoginDesktopDependencies deps;
        deps.actions = &actions;
        deps.environment = &environment;
        deps.environmentStore = ApiEnvironmentStore(&environment, store);
        deps.resetUserFilter = [this] { ++filterResets; };
        // Read only here: a test that wants logos must set the member first and then build again.
        deps.imageCache = imageCache;
        deps.errorToast = [this](QWidget*, const QString& message) { toasts.append(message); };
        // Only a mandatory prompt that comes with a user is recorded; other calls leave the list
        // as it is.
        deps.mandatoryPasswordPrompt = [this](QWidget*, bool must, std::optional<PasswordPromptUser> user) {
            if (must && user)
                prompts.append(user->userId);
        };
        deps.warmUp = [this] { ++warmUps; };
        page = std::make_unique<LoginDesktop>(std::move(deps));
        page->resize(1200, 800);
        page->show();
        // Keyboard focus belongs to the active window, so the hasFocus() checks need the page to
        // be it.
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    template <class T = QWidget>
    T* find(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    void click(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    // One turn of the event loop, then whatever that turn posted. It does not wait for timers with
    // a delay; use waitUntil for those.
    void settle() {
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    // The message label is named after its field: "username_input" has "username_input_error". A
    // missing label and a hidden one both give an empty string. isHidden() asks about the label
    // itself, so a hidden parent does not make its message disappear here.
    QString errorUnder(const char* identifier) const {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(identifier) + QStringLiteral("_error"));
        return label && !label->isHidden() ? label->text() : QString();
    }
    // Nothing is cleared first: the keys go in at the cursor, next to any text already there.
    void type(const char* name, const QString& text) {
        QLineEdit* target = field(name);
        target->setFocus();
        QTest::keyClicks(target, text);
    }
    // The servers must have been published before this, or no row will appear. Option names are
    // the server's name in lower case with underscores, so "Alpine Two" is
    // "server_option_alpine_two".
    void chooseServer(const QString& typed, const char* option) {
        type("server_input", typed);
        ASSERT_TRUE(waitUntil([&] { return page->window()->findChild<QWidget*>(QString::fromLatin1(option)); }));
        QWidget* row = page->window()->findChild<QWidget*>(QString::fromLatin1(option));
        // A row can exist before the list is on screen, and a click needs it visible, hence the
        // second wait.
        ASSERT_TRUE(waitUntil([&] { return row->isVisible(); }));
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
    }

    FakeSignInActions actions;
    ApiEnvironmentState environment;
    std::shared_ptr<InMemoryEnvironmentStore> store;
    // Declared after actions and environment, so it is destroyed before them; it holds plain
    // pointers to both.
    std::unique_ptr<LoginDesktop> page;
    QStringList toasts;
    QStringList prompts;
    int filterResets = 0;
    int warmUps = 0;
    NetworkImageCache* imageCache = nullptr;
};

TEST_F(SignInPageTest, ValidatesOnLoginOnlyAndAsksForAServer) {
    type("username_input", QStringLiteral("x"));
    settle();
    EXPECT_TRUE(errorUnder("username_input").isEmpty()) << "no validation while typing";
    // Emptied again so that the first press meets two empty fields.
    field("username_input")->clear();
    click("login_button");
    settle();
    EXPECT_EQ(errorUnder("username_input"), QStringLiteral("Please enter username"));
    EXPECT_EQ(errorUnder("password_input"), QStringLiteral("Please enter password"));
    EXPECT_TRUE(actions.logins.isEmpty());

    type("username_input", QStringLiteral("trader"));
    type("password_input", QStringLiteral("secret"));
    click("login_button");
    settle();
    EXPECT_TRUE(errorUnder("username_input").isEmpty());
    // Comparing the whole list also shows that the first press, stopped by the empty fields,
    // raised no toast: the server is asked for only once the name and password are filled in.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Please select a server")});
    EXPECT_TRUE(field("server_input")->hasFocus());
    EXPECT_TRUE(actions.logins.isEmpty());
}

TEST_F(SignInPageTest, SearchesAfterThreeCharactersAndOnlyForNewTrimmedText) {
    // Two characters are one short of a search. The searches are checked straight after the keys,
    // without settle(), so the page has to ask within the key event itself.
    type("server_input", QStringLiteral("al"));
    EXPECT_TRUE(actions.searches.isEmpty());
    QTest::keyClicks(field("server_input"), QStringLiteral("p"));
    EXPECT_EQ(actions.searches, QStringList{QStringLiteral("alp")});
    // "alp " trims to "alp", which was just searched, so the count stays at one.
    QTest::keyClicks(field("server_input"), QStringLiteral(" "));
    EXPECT_EQ(actions.searches.size(), 1);
    // Two presses take "alp " to "alp" and then to "al". Having dropped below three characters,
    // the same "alp" counts as new when the p is typed again, so it is searched a second time.
    QTest::keyClick(field("server_input"), Qt::Key_Backspace);
    QTest::keyClick(field("server_input"), Qt::Key_Backspace);
    QTest::keyClicks(field("server_input"), QStringLiteral("p"));
    EXPECT_EQ(actions.searches, (QStringList{QStringLiteral("alp"), QStringLiteral("alp")}));
}

TEST_F(SignInPageTest, SignsInWithTheChosenServerAndTheUserNameUpperCased) {
    actions.publish({.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), {}},
                                 {QStringLiteral("8"), QStringLiteral("Alpine Two"), {}}}});
    // The click replaces the typed "Alp" with the full name "Alpha" and keeps the id "7", which is
    // what the sign-in sends.
    chooseServer(QStringLiteral("Alp"), "server_option_alpha");
    EXPECT_EQ(page->selectedServerId(), QStringLiteral("7"));
    EXPECT_EQ(field("server_input")->text(), QStringLiteral("Alpha"));
    EXPECT_TRUE(page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpine_two")));

    // Spaces never reach the fields: "tr ader" becomes "trader" and " pa ss" becomes "pass". Upper
    // case is applied only to what is sent, so the field still reads "trader" while the login
    // carries "TRADER". The password keeps its case.
    type("username_input", QStringLiteral("tr ader"));
    type("password_input", QStringLiteral(" pa ss"));
    EXPECT_EQ(field("username_input")->text(), QStringLiteral("trader")) << "whitespace is refused while typing";
    EXPECT_EQ(field("password_input")->echoMode(), QLineEdit::Password);
    click("login_button");
    ASSERT_EQ(actions.logins.size(), 1);
    EXPECT_EQ(actions.logins[0].userName, QStringLiteral("TRADER"));
    EXPECT_EQ(actions.logins[0].password, QStringLiteral("pass"));
    EXPECT_EQ(actions.logins[0].serverId, QStringLiteral("7"));
}

TEST_F(SignInPageTest, ServerRowsLeadWithTheServersLogoWhenLogosCanBeFetched) {
    HttpNetwork network;
    // Declared after the network it points to, so it is destroyed first.
    NetworkImageCache cache(&network);
    imageCache = &cache;
    // The page from SetUp was built without a cache, so it has to be replaced.
    build(QStringLiteral("PROD_URL=https://api.example.test/api/v1\n"));
    actions.publish(
        {.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), QStringLiteral("https://cdn.example.test/a.png")},
                     {QStringLiteral("8"), QStringLiteral("Alpine Two"), {}}}});
    type("server_input", QStringLiteral("Alp"));
    ASSERT_TRUE(
        waitUntil([&] { return page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpine_two")); }));
    auto* withLogo = page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpha"));
    auto* without = page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpine_two"));
    ASSERT_TRUE(withLogo && without);
    auto* logo = withLogo->findChild<ServerLogoAvatarWidget*>();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->url(), QStringLiteral("https://cdn.example.test/a.png"));
    // The row without a logo has the avatar widget too; only its url is empty.
    ASSERT_TRUE(without->findChild<ServerLogoAvatarWidget*>());
    EXPECT_FALSE(without->findChild<ServerLogoAvatarWidget*>()->url()) << "no logo: the stand-in icon";
}

TEST_F(SignInPageTest, EditingTheServerTextAwayFromTheChoiceClearsIt) {
    actions.publish({.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), {}}}});
    chooseServer(QStringLiteral("Alp"), "server_option_alpha");
    QLineEdit* server = field("server_input");
    server->setFocus();
    server->selectAll();
    // The whole text must change at once: typed letter by letter, the field would pass through
    // "A", which no longer matches the choice, and the choice would be gone before "ALPHA" was
    // complete.
    QGuiApplication::clipboard()->setText(QStringLiteral("ALPHA")); // one edit, as a paste
    QTest::keyClick(server, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(server->text(), QStringLiteral("ALPHA"));
    // A difference in case alone keeps the choice. The next key leaves "ALPH", a different text,
    // and drops it.
    EXPECT_EQ(page->selectedServerId(), QStringLiteral("7"));
    QTest::keyClick(server, Qt::Key_Backspace);
    EXPECT_TRUE(page->selectedServerId().isEmpty());
    // Name and password are filled in so that the missing server is the one thing left to stop the
    // sign-in.
    type("username_input", QStringLiteral("u"));
    type("password_input", QStringLiteral("p"));
    click("login_button");
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Please select a server")});
    EXPECT_TRUE(actions.logins.isEmpty());
}

TEST_F(SignInPageTest, DemoSignInNeedsNothingAndNothingIsSentWhileLoading) {
    click("demo_login_button");
    // No name, password or server has been entered: the demo sign-in skips those checks.
    EXPECT_EQ(actions.demoLogins, 1);
    // While the status is loading, both buttons and Return in the password field must do nothing,
    // so the demo count stays at the one from before.
    actions.publish({.status = SignInStatus::loading});
    click("demo_login_button");
    click("login_button");
    QTest::keyClick(field("password_input"), Qt::Key_Return);
    EXPECT_EQ(actions.demoLogins, 1);
    EXPECT_TRUE(actions.logins.isEmpty());
    EXPECT_EQ(find<QAbstractButton>("login_button")->isEnabled(), false);
}

TEST_F(SignInPageTest, OneTimeCodeCardVerifiesSixDigitsAndGoesBack) {
    actions.publish({.status = SignInStatus::mfaRequired, .mfaUsername = QStringLiteral("TRADER")});
    ASSERT_TRUE(page->showsMfaStep());
    // The step is built with the page, behind the form; shown, it wears its large code face.
    const QFontInfo code(field("mfa_code_input")->font());
    EXPECT_EQ(code.pixelSize(), 22);
    EXPECT_TRUE(code.bold());
    EXPECT_FALSE(field("mfa_code_input")->styleSheet().isEmpty()) << "and its outlined look";
    // The name in the text comes from the published state, not from the user name field, which is
    // empty here.
    EXPECT_EQ(find<QLabel>("mfa_instruction")->text(),
              QStringLiteral("Enter the 6-digit code from your authenticator app for TRADER."));
    // The letter and the space are dropped and the digits after the sixth are refused, so "12a
    // 3456789" leaves "123456".
    type("mfa_code_input", QStringLiteral("12a 3456789"));
    EXPECT_EQ(field("mfa_code_input")->text(), QStringLiteral("123456")) << "digits only, at most six";
    // Leaves "12345", one digit short. Return ignores it silently, while the Verify button below
    // answers the same five digits with a toast.
    QTest::keyClick(field("mfa_code_input"), Qt::Key_Backspace);
    QTest::keyClick(field("mfa_code_input"), Qt::Key_Return);
    EXPECT_TRUE(actions.mfaCodes.isEmpty()) << "Enter with five digits sends nothing";
    EXPECT_TRUE(toasts.isEmpty()) << "and shows nothing";
    click("mfa_verify_button");
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Enter the 6-digit code from your authenticator app.")});
    // Back to six digits, so Return now sends the code.
    QTest::keyClicks(field("mfa_code_input"), QStringLiteral("6"));
    QTest::keyClick(field("mfa_code_input"), Qt::Key_Return);
    EXPECT_EQ(actions.mfaCodes, QStringList{QStringLiteral("123456")});

    // Starts from the fake's current state so that the status and the user name stay as they are
    // and only the submitting flag changes.
    SignInViewState submitting = actions.state;
    submitting.mfaSubmitting = true;
    actions.publish(submitting);
    EXPECT_FALSE(field("mfa_code_input")->isEnabled());
    click("mfa_verify_button");
    // Back is blocked as well while a code is being checked, so the cancel count stays at zero.
    click("mfa_back_button");
    EXPECT_EQ(actions.mfaCodes.size(), 1);
    EXPECT_EQ(actions.mfaCancels, 0);

    submitting.mfaSubmitting = false;
    submitting.errorMessage = QStringLiteral("Invalid code");
    actions.publish(submitting);
    // The field was disabled and then enabled again with an error, and neither change may empty
    // it: the user can correct one digit instead of typing all six.
    EXPECT_EQ(field("mfa_code_input")->text(), QStringLiteral("123456")) << "a rejected code is kept";
    EXPECT_EQ(toasts.last(), QStringLiteral("Invalid code"));
    click("mfa_back_button");
    EXPECT_EQ(actions.mfaCancels, 1);
    // Publishing the unauthenticated status is what brings the form back into view for the next
    // check.
    actions.publish({.status = SignInStatus::unauthenticated});
    EXPECT_FALSE(page->showsMfaStep());
    // Without a name the sentence ends before "for", so no gap is left.
    EXPECT_EQ(LoginMfaStep::instruction(QString()),
              QStringLiteral("Enter the 6-digit code from your authenticator app."));
}

TEST_F(SignInPageTest, EachFailureMessageIsToastedOncePerAttempt) {
    // The helper works on the fixture's own fake and toast list, so it is the page built in SetUp
    // that is checked.
    expectEachFailureToastedOncePerAttempt(actions, toasts);
}

TEST_F(SignInPageTest, EnvironmentChoiceIsStoredAndDropsTheServerChoice) {
    actions.publish({.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), {}}}});
    chooseServer(QStringLiteral("Alp"), "server_option_alpha");
    // build() made prod the current environment, so this presses the segment already chosen.
    click("prod_env");
    settle();
    EXPECT_EQ(store->writeCount(), 0) << "the selected segment does nothing";
    click("uat_env");
    // The filter reset is taken as the sign that the switch has gone through; the store, the
    // environment and the server field are read only after it.
    ASSERT_TRUE(waitUntil([&] { return filterResets == 1; }));
    EXPECT_EQ(store->value(), QStringLiteral("uat"));
    EXPECT_EQ(environment.current(), ApiEnvironment::uat);
    EXPECT_TRUE(page->selectedServerId().isEmpty());
    EXPECT_TRUE(field("server_input")->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return field("server_input")->hasFocus(); }));

    // Three spellings lock the page to production. In a locked page the selector is not built at
    // all, so the lookups give null rather than a hidden widget.
    for (const char* locked : {"isProdTrue=yes", "isProdTrue=1", "isProdTrue=true"}) {
        SCOPED_TRACE(locked);
        build(QString::fromLatin1(locked));
        EXPECT_FALSE(find("uat_env"));
        EXPECT_FALSE(find("login_environment_selector"));
    }
}

// The card is whole beside the showcase as without it: in a half-screen window of 960 px, at the
// showcase's first width, and with the thin bar of a short window, nothing of it is cut at the right.
TEST_F(SignInPageTest, ShowcaseOnlyFromEightHundredSixtyPixelsAndTheCardWholeBesideIt) {
    // 859 and 860 are the two sides of the limit. One page is resized through all the sizes, so
    // the step from 860 to 600 also checks that the showcase goes away again.
    const struct {
        QSize size;
        bool shown;
    } cases[] = {{{859, 700}, false}, {{860, 700}, true}, {{600, 700}, false},
                 {{960, 1000}, true}, {{960, 560}, true}, {{1280, 720}, true}};
    for (const auto& c : cases) {
        // Puts the size into one number for failure messages: 960 by 560 reads 9600560. This stays
        // unambiguous for heights below 10000.
        SCOPED_TRACE(c.size.width() * 10000 + c.size.height());
        page->resize(c.size);
        settle();
        EXPECT_EQ(page->showsShowcase(), c.shown);
        QWidget* card = find("login_card");
        EXPECT_EQ(card->width(), LoginDesktop::kCardWidth);
        auto* scroll = find<QScrollArea>("login_form_scroll");
        const QRect inView(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
        // Only the left and right edges matter here. The rectangle is flattened to one pixel of
        // height at the top, because in a short window the card may well run on below the view.
        EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(inView.left(), 0, inView.width(), 1)))
            << "the card runs from " << inView.left() << " to " << inView.right() << " of a view "
            << scroll->viewport()->width() << " wide";
        // QRect::right() is the last pixel inside the rectangle, so in a page 960 wide the card
        // may reach 959 at most.
        EXPECT_LE(QRect(card->mapTo(page.get(), QPoint(0, 0)), card->size()).right(), page->width() - 1);
    }
}

TEST_F(SignInPageTest, WarmsUpOnceAfterTheFirstFrame) {
    // The page was already shown in SetUp, so this waits for the one call that is expected;
    // showing it a second time must not add another.
    ASSERT_TRUE(waitUntil([&] { return warmUps == 1; }));
    page->hide();
    page->show();
    settle();
    EXPECT_EQ(warmUps, 1);
}

// A search that got no answer says so in the list; an answer replaces the notice with rows,
// which the arrow keys highlight visibly.
TEST_F(SignInPageTest, AFailedServerSearchSaysSoInTheListAndRowsShowTheKeyboardHighlight) {
    // Three characters, enough to start a search; the failure is published as its outcome.
    type("server_input", QStringLiteral("San"));
    actions.publish({.status = SignInStatus::unauthenticated, .serverSearchFailed = true});
    ASSERT_TRUE(waitUntil([&] {
        auto* note = page->window()->findChild<QWidget*>(QStringLiteral("bvDropdownEmpty"));
        return note && note->isVisible();
    }));
    // The full sentence is read from the notice's tooltip.
    EXPECT_EQ(page->window()->findChild<QWidget*>(QStringLiteral("bvDropdownEmpty"))->toolTip(),
              QStringLiteral("Servers could not be loaded. Check the connection and try again."));

    actions.publish({.status = SignInStatus::unauthenticated,
                     .servers = {{QStringLiteral("1"), QStringLiteral("Sandbox Primary"), {}},
                                 {QStringLiteral("2"), QStringLiteral("Sandbox Backup"), {}}}});
    const auto rowNamed = [&](const QString& name) {
        return page->window()->findChild<QWidget*>(serverOptionIdentifier(name));
    };
    // Waits for the second of the two rows, so that the list has been filled before the notice and
    // the highlight are checked.
    ASSERT_TRUE(waitUntil([&] { return rowNamed(QStringLiteral("Sandbox Backup")) != nullptr; }));
    EXPECT_FALSE(page->window()->findChild<QWidget*>(QStringLiteral("bvDropdownEmpty")));
    // The first row is highlighted before any arrow key, so one press of Down moves to the second
    // and must clear the first.
    EXPECT_TRUE(rowNamed(QStringLiteral("Sandbox Primary"))->property("highlighted").toBool());
    QTest::keyClick(field("server_input"), Qt::Key_Down);
    EXPECT_TRUE(rowNamed(QStringLiteral("Sandbox Backup"))->property("highlighted").toBool());
    EXPECT_FALSE(rowNamed(QStringLiteral("Sandbox Primary"))->property("highlighted").toBool());
}

TEST_F(SignInPageTest, AnEndedSessionLeavesThePasswordFieldEmpty) {
    type("password_input", QStringLiteral("secret"));
    const PasswordPromptUser user{QStringLiteral("9"), QStringLiteral("NEWHIRE"), {}};
    // The password typed for the sign-in is still in the form when the password change is asked
    // for. Falling back to unauthenticated ends that session, and the form must not come back with
    // the old password filled in.
    actions.publish({.status = SignInStatus::mustChangePassword, .user = user});
    actions.publish({.status = SignInStatus::unauthenticated});
    EXPECT_TRUE(field("password_input")->text().isEmpty());
}

TEST_F(SignInPageTest, TheOneTimeCodeFieldHasTheKeyboardWhenTheStepAppears) {
    // The focus is put elsewhere first, so the code field has to take it and cannot simply have it
    // already.
    field("user_name_input") ? field("user_name_input")->setFocus() : page->setFocus();
    actions.publish({.status = SignInStatus::mfaRequired, .mfaUsername = QStringLiteral("OTPCLIENT")});
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field("mfa_code_input"); }));
}

TEST_F(SignInPageTest, LegalLinksAreLinksOnlyWhenConfigured) {
    // SetUp gave no addresses, so both links start out disabled. Each depends on its own setting:
    // with TERMS_URL alone, the privacy link stays disabled.
    EXPECT_FALSE(find<QAbstractButton>("terms_link")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("privacy_link")->isEnabled());
    build(QStringLiteral("TERMS_URL=https://example.test/terms\n"));
    EXPECT_TRUE(find<QAbstractButton>("terms_link")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("privacy_link")->isEnabled());
}

TEST_F(SignInPageTest, MandatoryPasswordChangeIsAskedForWhenTheStatusTurnsToIt) {
    const PasswordPromptUser user{QStringLiteral("42"), QStringLiteral("TRADER"), {}};
    actions.publish({.status = SignInStatus::mustChangePassword, .user = user});
    // The status is the same as before, so this is no new turn to it: no second prompt opens, and
    // the error message that comes along is not toasted either.
    actions.publish({.status = SignInStatus::mustChangePassword, .errorMessage = QStringLiteral("x"), .user = user});
    EXPECT_EQ(prompts, QStringList{QStringLiteral("42")});
    EXPECT_TRUE(toasts.isEmpty());
}

} // namespace
} // namespace brakenvale::test

#include "features/app_version/data/patch_updater.h"
#include "features/app_version/data/version_repository.h"
#include "features/app_version/presentation/desktop/patch_sheets.h"
#include "features/app_version/presentation/version_bloc.h"
#include "features/auth/presentation/desktop/app_version_tile.h"
#include "features/auth/presentation/desktop/login_adaptive.h"

namespace brakenvale::test {
namespace {

TEST(LoginAdaptiveTest, TheFooterShowsTheRunningVersionOnceLoaded) {
    FakeSignInActions actions;
    ApiEnvironmentState environment;
    // Locks the page to production, which is why there is no uat_env to find at the end.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("isProdTrue=true")));
    auto repository = std::make_shared<VersionRepositoryImpl>(createPatchUpdater(), nullptr, [] {
        return std::optional<PackageInfo>(PackageInfo{QStringLiteral("1.4.2"), QStringLiteral("17")});
    });
    LoginDesktopDependencies deps;
    deps.actions = &actions;
    deps.environment = &environment;
    // Declared last, so it is destroyed before the fake and the environment that its dependencies
    // point to.
    LoginAdaptive adaptive(deps, new VersionBloc(nullptr, repository), {});
    adaptive.resize(500, 800); // any width shows the desktop page
    adaptive.show();
    auto* tile = adaptive.findChild<AppVersionTile*>(QStringLiteral("app_version_tile"));
    ASSERT_TRUE(tile);
    // The tile is there from the start with an empty text; the version arrives later.
    ASSERT_TRUE(waitUntil([&] { return !tile->text().isEmpty(); }));
    EXPECT_EQ(tile->text(), QStringLiteral("Version: 1.4.2.17"));
    EXPECT_FALSE(adaptive.findChild<QWidget*>(QStringLiteral("uat_env"))) << "production is locked";
}

// An engine with a newer patch to download, answering at once.
struct PendingPatchUpdater : PatchUpdater {
    bool isAvailable() const override { return true; }
    // Together the answers describe a patch that only needs a restart: patch 1 is running, the
    // check calls it outdated, and the update succeeds.
    QCoro::Task<Result<std::optional<int>>> readCurrentPatch() override { co_return std::optional<int>(1); }
    QCoro::Task<Result<PatchUpdateStatus>> checkForUpdate() override { co_return PatchUpdateStatus::outdated; }
    QCoro::Task<Result<Unit>> update() override { co_return Unit{}; }
};

TEST(LoginAdaptiveTest, APatchPendingAtStartOpensTheRestartSheet) {
    FakeSignInActions actions;
    ApiEnvironmentState environment;
    auto repository = std::make_shared<VersionRepositoryImpl>(std::make_shared<PendingPatchUpdater>(), nullptr);
    LoginDesktopDependencies deps;
    deps.actions = &actions;
    deps.environment = &environment;
    {
        // The inner block destroys the page while the sheet is open. isShowing() is static and
        // outlives the page, so the check after the block shows that closing the page also ends
        // the sheet's showing state.
        LoginAdaptive adaptive(deps, new VersionBloc(nullptr, repository), {});
        adaptive.resize(900, 700);
        adaptive.show();
        EXPECT_TRUE(waitUntil([] { return PatchRestartBottomSheet::isShowing(); }));
    }
    EXPECT_FALSE(PatchRestartBottomSheet::isShowing());
}

// Tab walks the card top to bottom and round again, Shift+Tab walks it back, and every stop
// draws its focus ring. With the server list open, Tab closes it and goes on to the user name.
TEST_F(SignInPageTest, TabFollowsTheCardTopToBottomAndEveryStopDrawsItsRing) {
    // Both addresses are needed: a link without one is disabled, and Tab passes over disabled
    // widgets.
    build(QStringLiteral("TERMS_URL=https://example.test/terms\nPRIVACY_URL=https://example.test/privacy\n"));
    const QStringList card{"uat_env",        "stage_env",    "prod_env",          "server_input", "username_input",
                           "password_input", "login_button", "demo_login_button", "terms_link",   "privacy_link"};
    QWidget* first = find("uat_env");
    ASSERT_TRUE(first);
    // The ten stops are followed by the first one again, which proves that the walk closes into a
    // ring. The lists are joined into text so that a failure prints the names.
    EXPECT_EQ(tabChain(first, int(card.size())).join(", ").toStdString(),
              (card + QStringList{card[0]}).join(", ").toStdString());
    // Walking backwards from uat_env the next stop is privacy_link, and the walk ends at uat_env
    // again. The reversed list already ends with it, so it is added only in front.
    QStringList back = card;
    std::reverse(back.begin(), back.end());
    back.prepend(card[0]);
    EXPECT_EQ(tabChain(first, int(card.size()), true).join(", ").toStdString(), back.join(", ").toStdString());
    // The helper names the stops that draw no ring, so an empty text means that all of them do.
    EXPECT_EQ(stopsWithoutRing(page.get(), card).join(", ").toStdString(), "");

    // After a press, a control the program focuses wears no ring: the keyboard did not bring it.
    QTest::mouseClick(find("login_card"), Qt::LeftButton, {}, QPoint(4, 4));
    QWidget* login = find("login_button");
    field("username_input")->setFocus(Qt::MouseFocusReason);
    settle();
    // Taken while the focus is in another field. The button focused by the program must look the
    // same pixel for pixel.
    const QImage plain = login->grab().toImage();
    login->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_TRUE(login->hasFocus());
    EXPECT_EQ(login->grab().toImage(), plain);

    actions.publish({.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), {}}}});
    type("server_input", QStringLiteral("Alp"));
    QWidget* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpha"));
        return row && row->isVisible();
    }));
    // One press does both jobs: the list closes and the focus moves on, without needing a second
    // Tab.
    QTest::keyClick(field("server_input"), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(field("username_input")->hasFocus());
    EXPECT_TRUE(waitUntil([&] {
        // The rows may be deleted or just hidden when the list closes; both count as closed.
        QWidget* open = page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpha"));
        return !open || !open->isVisible();
    })) << "the list closes as the focus leaves";
}

// The card as laid out: paired buttons of one height; the validation messages' lines are kept,
// so messages coming and going move nothing; at 1280x720 the whole card, down to the version
// line, shows without scrolling; the server list repeats the field's font.
TEST_F(SignInPageTest, TheCardHoldsStillFitsAtHdAndTheServerListLooksLikeItsField) {
    page->resize(1280, 720);
    settle();
    EXPECT_EQ(find("login_button")->height(), find("demo_login_button")->height());

    QWidget* card = find("login_card");
    ASSERT_TRUE(card);
    // Positions are taken relative to the page, so a shift of the card within its scroll area
    // shows up too.
    const auto where = [&](QWidget* widget) { return QRect(widget->mapTo(page.get(), QPoint(0, 0)), widget->size()); };
    const QRect cardBefore = where(card);
    const QRect buttonBefore = where(find("login_button"));
    // Both fields are empty, so this brings up the validation messages. The later press with both
    // filled in takes them away again, and the card is measured in both states.
    click("login_button");
    settle();
    ASSERT_EQ(errorUnder("password_input"), QStringLiteral("Please enter password"));
    EXPECT_EQ(where(card), cardBefore) << "the card does not move for the messages";
    EXPECT_EQ(where(find("login_button")), buttonBefore);
    type("username_input", QStringLiteral("trader"));
    type("password_input", QStringLiteral("secret"));
    click("login_button");
    settle();
    EXPECT_TRUE(errorUnder("password_input").isEmpty());
    EXPECT_EQ(where(card), cardBefore) << "nor for their going";

    auto* scroll = find<QScrollArea>("login_form_scroll");
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing to scroll at 1280x720";
    QWidget* version = find("app_version_tile");
    ASSERT_TRUE(version);
    // Unlike the showcase test, this one checks the full height too, since the line must be
    // visible without scrolling.
    EXPECT_TRUE(
        scroll->viewport()->rect().contains(QRect(version->mapTo(scroll->viewport(), QPoint(0, 0)), version->size())))
        << "the version line is in view";

    actions.publish({.servers = {{QStringLiteral("7"), QStringLiteral("Alpha"), {}}}});
    type("server_input", QStringLiteral("Alp"));
    QWidget* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = page->window()->findChild<QWidget*>(QStringLiteral("server_option_alpha"));
        return row && row->isVisible();
    }));
    const QFont fieldFont = field("server_input")->font();
    // Goes through every widget inside the row, so anything added to a server row has to use the
    // field's size and weight as well.
    for (QWidget* label : row->findChildren<QWidget*>()) {
        EXPECT_EQ(label->font().pixelSize(), fieldFont.pixelSize());
        EXPECT_EQ(label->font().weight(), fieldFont.weight());
    }
}

// Smaller than the card: the backdrop scrolls under a thin drawn bar, not the platform's.
TEST_F(SignInPageTest, ASmallWindowScrollsTheCardUnderAThinBar) {
    page->resize(1024, 560);
    settle();
    auto* scroll = find<QScrollArea>("login_form_scroll");
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // There must be something to scroll, or the checks on the bar would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_LE(bar->sizeHint().width(), 8);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

// A style sheet anywhere on the first frame makes Qt build its style-sheet style and polish every
// widget under it: the page draws from palettes and its own painting, its links live too.
TEST_F(SignInPageTest, TheFirstFrameDrawsWithoutAnyStyleSheet) {
    build(QStringLiteral("TERMS_URL=https://example.test/terms\nPRIVACY_URL=https://example.test/privacy\n"));
    settle();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // findChildren() leaves out the page itself, so it is added by hand.
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    widgets.append(page.get());
    for (const QWidget* widget : widgets) {
        // The one-time code field gets its style sheet when its step is shown, not when it is
        // built, and therefore passes here.
        EXPECT_TRUE(widget->styleSheet().isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        // A widget with an empty sheet of its own still gets this style when a parent has a sheet,
        // so the style in use is checked as well.
        EXPECT_STRNE(widget->style()->metaObject()->className(), "QStyleSheetStyle")
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

} // namespace
} // namespace brakenvale::test
