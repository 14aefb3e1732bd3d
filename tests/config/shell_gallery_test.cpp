#include "config/top_bar/app_bar_tabs.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/navigation/desktop_open_pages_bar.h"
#include "core/navigation/shell_palette.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "features/home/presentation/home_launcher.h"
#include "tests/config/fake_shell_gates.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Draws the home launcher with the open-pages strip for each role in both themes to
// /tmp/bv_shell, for checking by eye.
TEST(ShellGallery, HomeLauncherAndStripPerRole) {
    QDir().mkpath("/tmp/bv_shell");
    const std::pair<const char*, QSet<QString>> roles[] = {
        {"Super Admin", {}}, {"Admin", test::allAdminSettings()}, {"Master", {}}, {"client", {}}, {"Sub Master", {}}};
    for (const bool dark : {false, true}) {
        for (const auto& [role, settings] : roles) {
            QWidget window;
            window.resize(1280, 800);
            (new ThemeController(dark))->attachTo(&window);
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, shell_palette::pageBackground(dark));
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            Navigator navigator;
            DesktopOpenPages pages;
            pages.open("/market-watch", "Market Watch");
            pages.open("/trades", "Trades");
            pages.open("/net-position", "Net Position");
            layout->addWidget(new DesktopOpenPagesBar(pages, navigator, &window));
            const test::FakeShellGates gates(settings);
            auto tabs = AppBarTabs::build(QString::fromUtf8(role), gates);
            auto* launcher = new HomeLauncher(tabs, [](int) {}, QStringLiteral("ravi"), &window);
            layout->addWidget(launcher, 1);
            window.show();
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("/tmp/bv_shell/home_%1_%2.png")
                                     .arg(HomeLauncher::sanitized(QString::fromUtf8(role)), dark ? "dark" : "light");
            EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
        }
    }
}

} // namespace
} // namespace brakenvale
