// Every page by the keys in the shortest window the desktop allows, 960 px wide: with the main
// window at 960 x the desktop's least height, every route of the route table each role reaches is
// opened, and Tab is pressed round its ring from its first focus, in the light theme and then in
// the dark one. A page fails when Tab stays on one of its stops (a field that takes the key as
// typing, so that the keyboard never leaves it), leaves the keyboard on nothing, or opens a list
// by landing on it. Each route of the table gets a row for each role, read or refused; a route the
// role reaches whose page does not show fails.
#include "tests/journeys/contrast_sweep.h"

#include "root/desktop_window.h"
#include "tests/journeys/journey_harness_support.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <iostream>

namespace brakenvale::test {
namespace {

// The most Tab presses one page's ring is given: more than any page holds stops.
constexpr int kMostPageStops = 160;

// The shell's controls round a page: the rail and the strip of open pages.
bool isShellStop(const QWidget* widget) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget())
        if (at->inherits("brakenvale::CommonAppBar") || at->objectName() == QLatin1String("app_bar_strip_row"))
            return true;
    return false;
}

QString stopName(const QWidget* widget) {
    return journeyDescribe(widget).section(QStringLiteral(" in "), 0, 1);
}

// One route's row for a role: read (with the stops of its ring in each theme), refused, or not
// shown.
struct PageRow {
    QString route;
    QString outcome;
};

class PageKeysSweep : public ContrastSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam(), false, 1, 2}; }

    // Tab round the page from where it opened, in the theme in force; answers how many of the
    // page's own stops it went round.
    int readRing(const QString& where, QWidget* page);

    QStringList m_keyFaults;
};

int PageKeysSweep::readRing(const QString& where, QWidget* page) {
    const QPointer<QWidget> held = page;
    const auto fault = [&](const QString& what) {
        m_keyFaults << QStringLiteral("%1 (%2): %3").arg(where, theme(), what);
    };
    QList<const QWidget*> seen;
    int stops = 0;
    for (int press = 0; press < kMostPageStops && held; ++press) {
        const QPointer<QWidget> before = QApplication::focusWidget();
        pressKey(Qt::Key_Tab);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            fault(QStringLiteral("Tab onto %1 opens %2").arg(stopName(QApplication::focusWidget()), stopName(popup)));
            pressKey(Qt::Key_Escape);
        }
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr) {
            fault(QStringLiteral("Tab from %1 leaves the keyboard on nothing").arg(stopName(before)));
            break;
        }
        if (now == before) {
            fault(QStringLiteral("Tab holds the keyboard on %1").arg(stopName(now)));
            break;
        }
        if (seen.contains(now))
            break;
        seen << now;
        if (held && held->isAncestorOf(now) && !isShellStop(now))
            ++stops;
    }
    return stops;
}

TEST_P(PageKeysSweep, TabGoesRoundEveryPageInTheShortestWindowInBothThemes) {
    const QString account = QString::fromLatin1(GetParam());
    const QSize shortest(960, kMinimumWindowSize.height());
    window().resize(shortest);
    settle();
    ASSERT_EQ(window().size(), shortest);
    ASSERT_TRUE(signIn(account));
    QList<PageRow> rows;
    for (const QString& route : walkedRoutes()) {
        navigator()->pushNamedAndRemoveAll(route);
        settle();
        if (topRoute() != route) {
            rows << PageRow{route, QStringLiteral("refused")};
            continue;
        }
        settleScreen();
        closeDialogs();
        QWidget* page = navigator()->topPage();
        if (!page || !page->isVisible()) {
            rows << PageRow{route, QStringLiteral("not shown")};
            continue;
        }
        QStringList read;
        for (const bool dark : {false, true}) {
            setTheme(dark);
            settleScreen();
            // From the page's first focus, as it opened.
            navigator()->pushNamedAndRemoveAll(route);
            settle();
            settleScreen();
            closeDialogs();
            if (QWidget* shown = navigator()->topPage(); shown && topRoute() == route)
                read << QStringLiteral("%1 stops %2").arg(readRing(account + u' ' + route, shown)).arg(theme());
        }
        setTheme(false);
        rows << PageRow{route, read.join(QStringLiteral(", "))};
    }
    QStringList unshown;
    for (const PageRow& row : rows) {
        std::cout << "[ page keys ] " << GetParam() << " " << row.route.toStdString() << ": "
                  << row.outcome.toStdString() << std::endl;
        if (row.outcome == QLatin1String("not shown") || row.outcome.isEmpty())
            unshown << row.route;
    }
    EXPECT_EQ(rows.size(), walkedRoutes().size()) << "a route of the table has no row";
    EXPECT_TRUE(std::any_of(rows.cbegin(), rows.cend(),
                            [](const PageRow& row) { return row.outcome.contains(QStringLiteral("stops")); }));
    EXPECT_TRUE(unshown.isEmpty()) << "routes the role reaches whose page does not show: "
                                   << unshown.join(QStringLiteral(", ")).toStdString();
    m_keyFaults.removeDuplicates();
    EXPECT_TRUE(m_keyFaults.isEmpty()) << m_keyFaults.size() << " faults of the keys at 960 x " << shortest.height()
                                       << ":\n  " << m_keyFaults.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRole, PageKeysSweep,
                         ::testing::Values("superadmin", "admin", "master", "broker", "client"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace brakenvale::test
