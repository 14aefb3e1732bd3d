/*
 * Builds real widgets on fake gates and a fake session, lets Qt lay them out and saves a picture
 * for each role and theme. The first test places the strip and the launcher in a window by hand,
 * while the second has a navigator route build the whole section. Each picture is saved together
 * with the areas that must hold paint. Window, pages and fakes are built anew in each round, so
 * none of their state carries over.
 */
#include "config/shell/app_bar_section.h"
#include "config/top_bar/app_bar_tabs.h"
#include "tests/config/fake_shell_session.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/navigation/desktop_open_pages_bar.h"
#include "core/navigation/shell_palette.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "features/home/presentation/home_launcher.h"
#include "tests/config/fake_shell_gates.h"
#include "tests/support/gallery_shots.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Draws the home launcher with the open-pages strip for each role in both themes (into
// BRAKENVALE_SHOTS_DIR for checking by eye, else a temporary folder); the strip and the launcher
// must both have painted.
TEST(ShellGallery, HomeLauncherAndStripPerRole) {
    const test::GalleryShots shots;
    // Five roles in two themes give ten pictures. Only the admin gets settings, because the fake's
    // show methods read them for that role alone.
    const std::pair<const char*, QSet<QString>> roles[] = {
        {"Super Admin", {}}, {"Admin", test::allAdminSettings()}, {"Master", {}}, {"client", {}}, {"Sub Master", {}}};
    for (const bool dark : {false, true}) {
        for (const auto& [role, settings] : roles) {
            QWidget window;
            window.resize(1280, 800);
            (new ThemeController(dark))->attachTo(&window);
            // Taken after the theme is attached, so only the window colour differs from the
            // palette the window has by then.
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
            auto* strip = new DesktopOpenPagesBar(pages, navigator, &window);
            layout->addWidget(strip);
            const test::FakeShellGates gates(settings);
            auto tabs = AppBarTabs::build(QString::fromUtf8(role), gates);
            auto* launcher = new HomeLauncher(tabs, [](int) {}, QStringLiteral("ravi"), &window);
            // The stretch of 1 gives the launcher the height left under the strip.
            layout->addWidget(launcher, 1);
            window.show();
            // The layout has to run before the rectangles are read below. Both widgets are direct
            // children of the window, so geometry() is already in window coordinates.
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("home_%1_%2")
                                     .arg(HomeLauncher::sanitized(QString::fromUtf8(role)), dark ? "dark" : "light");
            EXPECT_TRUE(shots.save(&window, name, {strip->geometry(), launcher->geometry()}));
        }
    }
}

// Draws the whole shell (rail, strip, an empty page) for an administrator and a client in both
// themes, with the rail collapsed and expanded and a menu open (into BRAKENVALE_SHOTS_DIR, else a
// temporary folder); the rail must have painted in both widths.
TEST(ShellGallery, ShellPerRole) {
    const test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        for (const char* role : {"Admin", "CLIENT"}) {
            QWidget window;
            window.resize(1280, 800);
            (new ThemeController(dark))->attachTo(&window);
            Navigator navigator(&window);
            (new QVBoxLayout(&window))->addWidget(navigator.view());
            DesktopOpenPages pages;
            // The client gets the full set too, but the show methods ignore it for that role and
            // give their fixed answers; only enabled() is true for these keys.
            const test::FakeShellGates gates(test::allAdminSettings());
            test::FakeShellSession session;
            session.current = {.signedIn = true, .userName = QStringLiteral("ravi"),
                               .role = QString::fromLatin1(role), .userId = QStringLiteral("1042")};
            test::FakeSessionActions actions;
            // Stays null until the navigator runs the route builder below, which fills it in.
            AppBarSection* section = nullptr;
            RouteTable routes;
            // Captures by reference, so the locals used here must still exist whenever the
            // navigator builds this route.
            routes.add("/trades", [&](const RouteInfo&, Navigator&, QWidget* parent) {
                ShellServices services;
                services.navigator = &navigator;
                services.openPages = &pages;
                services.gates = &gates;
                services.session = &session;
                services.rail.actions = &actions;
                // A constant clock keeps the time of day from making the pictures differ between
                // runs.
                services.rail.clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(9, 15, 0), Qt::UTC); };
                services.rail.version = RailVersion{QStringLiteral("2.4.1"), QStringLiteral("57")};
                services.rail.environmentLabel = QStringLiteral("UAT");
                section = new AppBarSection(services, {.selectedIndex = 2, .selectedItemTitle = QStringLiteral("Trades")},
                                            nullptr, parent);
                return section;
            });
            navigator.setRoutes(std::move(routes));
            pages.open("/market-watch", "Market Watch");
            window.show();
            navigator.pushNamed("/trades");
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QString base = QStringLiteral("shell_%1_%2")
                                     .arg(HomeLauncher::sanitized(QString::fromLatin1(role)), dark ? "dark" : "light");
            // Ends the whole test if the route was not built, since the lines below would go
            // through a null pointer.
            ASSERT_TRUE(section);
            // Measures at each call, so the second picture uses the expanded width. The rail sits
            // inside the section, so its corner has to be mapped to the window.
            const auto railArea = [&] {
                QWidget* rail = section->rail();
                return QRect(rail->mapTo(&window, QPoint(0, 0)), rail->size());
            };
            EXPECT_TRUE(shots.save(&window, base + "_collapsed", {railArea()}));
            section->rail()->toggleLabels();
            // Set before the events run, so the layout and the area checked below have the
            // expanded width.
            section->rail()->setFixedWidth(CommonAppBar::kExpandedWidth);
            QCoreApplication::processEvents();
            // Looked up by role rather than written as a number, so the tap follows the report tab
            // wherever it sits for that role.
            section->rail()->tapTab(AppBarTabs::reportTabIndexForRole(QString::fromLatin1(role)));
            QCoreApplication::processEvents();
            EXPECT_TRUE(shots.save(&window, base + "_expanded", {railArea()}));
        }
    }
}

} // namespace
} // namespace brakenvale
