/*
 * Saves pictures of the sign-in page, the password dialog and the password page into a folder
 * named by an environment variable. The sign-in page is built once and moved from state to state
 * by publishing to its fake actions, so the order of the shots matters. Each grab comes after
 * queued events have run, and after the entrance animation where one may be playing. The
 * assertions check only that widgets exist and files are saved, not how the pictures look.
 */
#include "features/auth/presentation/desktop/login_desktop.h"

#include "core/network/api_environment_state.h"
#include "core/network/environment_store.h"
#include "core/themes/theme_controller.h"
#include "core/utils/env_file.h"
#include "features/auth/presentation/change_password_bloc.h"
#include "features/auth/presentation/desktop/change_password_dialog.h"
#include "features/auth/presentation/desktop/change_password_page.h"
#include "tests/features/auth/presentation/desktop/fake_sign_in_actions.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include "core/themes/theme_colors.h"
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Draws the sign-in screens offscreen into BRAKENVALE_SHOTS_DIR for review by eye; skipped
// when the variable is not set.
TEST(SignInGallery, DrawsTheSignInScreens) {
    const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BRAKENVALE_SHOTS_DIR not set";
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(folder);
    // The page is given plain pointers to actions and environment. Both are declared before it, so
    // they are destroyed after it.
    FakeSignInActions actions;
    ApiEnvironmentState environment;
    environment.setEnvFile(EnvFile::parse(QString()));
    LoginDesktopDependencies deps;
    deps.actions = &actions;
    deps.environment = &environment;
    deps.environmentStore = ApiEnvironmentStore(&environment, std::make_shared<InMemoryEnvironmentStore>());
    deps.errorToast = [](QWidget*, const QString&) {};
    LoginDesktop page(deps);
    // Waits until the entrance has ended, since a grab taken earlier would catch blocks faded or
    // out of place. A failed assertion leaves only this lambda, and the remaining shots still run.
    const auto shoot = [&](const QString& name, QSize size) {
        page.resize(size);
        page.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return !page.isEntering(); }));
        EXPECT_TRUE(page.grab().save(folder + u'/' + name));
    };
    shoot(QStringLiteral("sign_in_wide.png"), {1280, 820});
    shoot(QStringLiteral("sign_in_narrow.png"), {720, 760});
    actions.publish({.status = SignInStatus::loading});
    shoot(QStringLiteral("sign_in_loading.png"), {1280, 820});
    actions.publish({.status = SignInStatus::mfaRequired, .mfaUsername = QStringLiteral("TRADER01")});
    shoot(QStringLiteral("sign_in_mfa.png"), {1280, 820});
    // A server search without an answer, and the keyboard's focus ring on a button.
    actions.publish({.status = SignInStatus::unauthenticated});
    shoot(QStringLiteral("sign_in_small.png"), {900, 560});
    page.resize(1280, 820);
    // The typing and the focus ring below depend on the page being the active window.
    QApplication::setActiveWindow(&page);
    auto* server = page.findChild<QLineEdit*>(QStringLiteral("server_input"));
    ASSERT_TRUE(server);
    server->setFocus();
    // The search text is typed before the failure is published, so the list has a query to report
    // on.
    QTest::keyClicks(server, QStringLiteral("San"));
    actions.publish({.status = SignInStatus::unauthenticated, .serverSearchFailed = true});
    // The note may be created late, so the wait covers both its existence and its being visible.
    ASSERT_TRUE(waitUntil([&] {
        auto* note = page.findChild<QWidget*>(QStringLiteral("bvDropdownEmpty"));
        return note && note->isVisible();
    }));
    EXPECT_TRUE(page.grab().save(folder + QStringLiteral("/sign_in_search_failed.png")));
    auto* demo = page.findChild<QWidget*>(QStringLiteral("demo_login_button"));
    ASSERT_TRUE(demo);
    // The reason given is Tab, so that the button treats the focus as coming from the keyboard and
    // draws its ring.
    demo->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.grab().save(folder + QStringLiteral("/sign_in_focus_ring.png")));

    for (const bool dark : {false, true}) {
        QWidget window;
        window.resize(900, 620);
        (new ThemeController(dark))->attachTo(&window);
        QPalette palette = window.palette();
        // Gives the window behind the dialog the theme's own fill colour, so the dialog's edges
        // can be judged in both themes.
        palette.setColor(QPalette::Window, themeColor(ColorRole::hoverFill, dark));
        window.setPalette(palette);
        window.show();
        ChangePasswordDialogOptions options;
        options.isMandatory = true;
        // The use case is built on a null dependency, which is enough because this picture is
        // taken without submitting anything.
        options.makeBloc = [] { return new ChangePasswordBloc(std::make_shared<ChangePasswordUseCase>(nullptr)); };
        ChangePasswordDialog::show(&window, QStringLiteral("TRADER01"), std::move(options));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(folder + (dark ? QStringLiteral("/change_password_dark.png")
                                                      : QStringLiteral("/change_password_light.png"))));
    }

    ChangePasswordPageOptions pageOptions;
    pageOptions.clientSession = true;
    pageOptions.makeBloc = [] { return new ChangePasswordBloc(std::make_shared<ChangePasswordUseCase>(nullptr)); };
    ChangePasswordPage passwordPage(std::move(pageOptions));
    (new ThemeController(false))->attachTo(&passwordPage);
    passwordPage.resize(1000, 640);
    passwordPage.show();
    // Submits with every field untouched, so the picture shows how the page answers an empty form.
    // Processing events then lets any delayed message appear before the grab.
    QTest::mouseClick(passwordPage.findChild<QWidget*>(QStringLiteral("change_password_submit")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(passwordPage.grab().save(folder + QStringLiteral("/change_password_page.png")));
}

} // namespace
} // namespace brakenvale::test
