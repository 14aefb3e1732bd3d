// Every text the signed-in window shows reads in both themes: a walk of every route of the route
// table and every entry of the rail's menus that opens a dialog, with the drop-down lists of each
// page and dialog opened, in the light and the dark theme, measuring each painted text from the
// drawn pixels. Nothing here names a screen: a new route, menu entry or list joins by itself.
#include "tests/journeys/contrast_sweep.h"

#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace brakenvale::test {
namespace {

// Where two pictures of a size differ (all of them when the sizes differ); empty when they are alike.
QRect differingArea(const QImage& one, const QImage& other) {
    if (one.size() != other.size())
        return one.rect() | other.rect();
    QRect area;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

class ContrastSweepTest : public ContrastSweep, public ::testing::WithParamInterface<SweepPart> {
protected:
    SweepPart sweepPart() const override { return GetParam(); }
};

// Each role's pages are built in one theme and flipped to the other while open (the staff
// account's first built light, the client's dark), so both a page made in a theme and one
// carried over a switch are read.
TEST_P(ContrastSweepTest, EveryTextOfEveryScreenReadsInBothThemes) {
    const SweepPart part = GetParam();
    m_part = part.part;
    m_menuShare = part.menuShare;
    m_menuShares = part.menuShares;
    m_parts = part.parts;
    if (m_part == kBinaryWindows) {
        const QStyle* style = QApplication::style();
        const QList<QImage> before = drawnPages();
        sweepAs(QStringLiteral("admin"), false);
        sweepAs(QStringLiteral("master"), true);
        sweepAs(QStringLiteral("client"), true);
        restartProgram();
        const QList<QImage> after = drawnPages();
        EXPECT_EQ(QApplication::style(), style) << "the application's style was replaced";
        ASSERT_EQ(after.size(), before.size());
        EXPECT_FALSE(before.isEmpty());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const QRect area = differingArea(before.at(i), after.at(i));
            EXPECT_TRUE(area.isEmpty()) << "page " << i << " draws otherwise in the next program, within " << area.x()
                                        << "," << area.y() << " " << area.width() << "x" << area.height();
        }
    } else if (m_part == kChartWindows) {
        sweepAs(QStringLiteral("admin"), false);
        sweepAs(QStringLiteral("master"), true);
        sweepAs(QStringLiteral("client"), true);
    } else {
        sweepAs(QString::fromLatin1(part.account), part.startDark);
    }
    std::cout << "[ contrast ] " << m_pages.size() << " pages, " << m_dialogs.size() << " dialogs and tools, "
              << m_lists << " lists and menus opened, " << m_tabs << " tabs chosen, " << m_rowsWalked
              << " tables' first rows pressed, " << m_texts << " texts measured in both themes; " << m_refused
              << " routes refused to a role" << std::endl;
    QStringList pages(m_pages.cbegin(), m_pages.cend());
    pages.sort();
    std::cout << "[ contrast ] pages read: " << pages.join(QStringLiteral(", ")).toStdString() << std::endl;
    QStringList dialogs(m_dialogs.cbegin(), m_dialogs.cend());
    dialogs.sort();
    std::cout << "[ contrast ] dialogs and windows read: " << dialogs.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    QStringList within(m_dialogsWithin.cbegin(), m_dialogsWithin.cend());
    within.sort();
    std::cout << "[ contrast ] " << m_dialogPresses << " presses inside dialogs; reached from inside a dialog: "
              << within.join(QStringLiteral(", ")).toStdString() << std::endl;
    std::cout << "[ contrast ] presses reached " << m_deepestPress << " surfaces down from a page; " << m_choicesMade
              << " choices made to press on" << std::endl;
    if (!m_pressDepthCapped.isEmpty()) {
        QStringList capped(m_pressDepthCapped.cbegin(), m_pressDepthCapped.cend());
        capped.sort();
        std::cout << "[ contrast ] the press walk stops " << ContrastSweep::kPressDepthCap
                  << " surfaces down; read but not pressed inside: " << capped.join(QStringLiteral(", ")).toStdString()
                  << std::endl;
    }
    QStringList refused(m_actsRefused.cbegin(), m_actsRefused.cend());
    refused.sort();
    std::cout << "[ contrast ] changes refused while pressing inside dialogs: "
              << refused.join(QStringLiteral(", ")).toStdString() << std::endl;
    if (m_part <= 0)
        EXPECT_FALSE(m_dialogs.isEmpty());
    else
        EXPECT_FALSE(m_pages.isEmpty());
    QStringList faults;
    for (const Fault& fault : m_faults)
        faults << fault.first + (fault.places > 1 ? QStringLiteral(" (and %1 more)").arg(fault.places - 1) : QString());
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts below their contrast:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Puts back, while it lives, an ink the dark theme once gave a header's icons: the light theme's
// text, dark on the dark header, at about 1:1. It reaches the close and minimise icons of the
// create-user wizard's header whenever they show.
class PutBackHeaderIconInk final : public QObject {
public:
    PutBackHeaderIconInk() { qApp->installEventFilter(this); }
    ~PutBackHeaderIconInk() override { qApp->removeEventFilter(this); }

    static QColor ink() { return ThemePalette(false).role(VisualRole::text); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->parent() != nullptr &&
            watched->parent()->inherits("brakenvale::CreateUserDialogHeader") &&
            (watched->objectName() == QLatin1String("dialog_close") ||
             watched->objectName() == QLatin1String("dialog_minimize")))
            static_cast<QWidget*>(watched)->setStyleSheet(QStringLiteral("color: %1;").arg(ink().name()));
        return false;
    }
};

class ContrastPutBackTest : public ContrastSweep, public ::testing::WithParamInterface<const char*> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam(), true, 1, 2}; }
};

// The sweep reads a dialog that opens only from a button inside another (the create-user wizard,
// from the kind picker the Create User page opens) and fails on a fault put back there: its
// header's close and minimise icons in the light theme's ink on the dark header. Each is named
// with the route, the dialog, the widget and the two colours. The staff account's picker comes
// with a kind chosen; the master's waits on a tile, which the sweep picks to press on.
TEST_P(ContrastPutBackTest, ADialogOpenedFromInsideADialogIsReadAndItsFaultsNamed) {
    m_account = QString::fromLatin1(GetParam());
    ASSERT_TRUE(signIn(m_account));
    setTheme(true);
    const PutBackHeaderIconInk putBack;
    const QString route = QStringLiteral("/create-user");
    navigator()->pushNamedAndRemoveAll(route);
    settleScreen();
    ASSERT_EQ(topRoute(), route);
    closeDialogs();
    sweepButtons(route, navigator()->topPage());
    EXPECT_TRUE(m_dialogsWithin.contains(QStringLiteral("User Type > Create")))
        << QStringList(m_dialogsWithin.cbegin(), m_dialogsWithin.cend()).join(QStringLiteral(", ")).toStdString();
    if (m_account == QLatin1String("master")) {
        EXPECT_GE(m_choicesMade, 1) << "the master's picker waits on a kind chosen";
    }
    QStringList found;
    for (const Fault& fault : m_faults)
        found << fault.first;
    for (const char* icon : {"QToolButton#dialog_close", "QToolButton#dialog_minimize"}) {
        const QString named = QStringLiteral("dark %1 /create-user > User Type > User Type > Create: %2 \"icon\"")
                                  .arg(m_account, QLatin1String(icon));
        const auto fault =
            std::find_if(found.cbegin(), found.cend(), [&](const QString& f) { return f.startsWith(named); });
        ASSERT_NE(fault, found.cend()) << icon << " not among:\n  " << found.join(QStringLiteral("\n  ")).toStdString();
        // The ink measured is the glyph's deepest pixel: the put-back colour, up to its smoothed edge.
        const QRegularExpressionMatch colours =
            QRegularExpression(QStringLiteral(": (#[0-9a-f]{6}) on (#[0-9a-f]{6}) is ")).match(*fault);
        ASSERT_TRUE(colours.hasMatch()) << fault->toStdString();
        const QColor ink(colours.captured(1));
        const QColor put = PutBackHeaderIconInk::ink();
        EXPECT_LE(std::max({std::abs(ink.red() - put.red()), std::abs(ink.green() - put.green()),
                            std::abs(ink.blue() - put.blue())}),
                  24)
            << fault->toStdString();
        EXPECT_TRUE(fault->contains(QStringLiteral("(needs 3)"))) << fault->toStdString();
    }
    std::cout << "[ contrast ] with the put-back ink:\n  " << found.join(QStringLiteral("\n  ")).toStdString()
              << std::endl;
    setTheme(false);
}

INSTANTIATE_TEST_SUITE_P(StaffAndMaster, ContrastPutBackTest, ::testing::Values("admin", "master"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

constexpr int kSweepParts = 4;
INSTANTIATE_TEST_SUITE_P(
    EveryRoleAndPart, ContrastSweepTest,
    ::testing::Values(SweepPart{"everyRole", false, ContrastSweepTest::kBinaryWindows, kSweepParts},
                      SweepPart{"everyRole", false, ContrastSweepTest::kChartWindows, kSweepParts},
                      SweepPart{"admin", false, 0, kSweepParts, 0, 2}, SweepPart{"admin", false, 0, kSweepParts, 1, 2},
                      SweepPart{"admin", false, 1, kSweepParts}, SweepPart{"admin", false, 2, kSweepParts},
                      SweepPart{"admin", false, 3, kSweepParts}, SweepPart{"master", true, 0, kSweepParts},
                      SweepPart{"master", true, 1, kSweepParts}, SweepPart{"master", true, 2, kSweepParts},
                      SweepPart{"master", true, 3, kSweepParts}, SweepPart{"client", true, 0, kSweepParts},
                      SweepPart{"client", true, 1, kSweepParts}, SweepPart{"client", true, 2, kSweepParts},
                      SweepPart{"client", true, 3, kSweepParts}),
    [](const ::testing::TestParamInfo<SweepPart>& info) {
        if (info.param.part == ContrastSweepTest::kBinaryWindows)
            return std::string("binaryWindows");
        if (info.param.part == ContrastSweepTest::kChartWindows)
            return std::string("chartWindows");
        std::string name = std::string(info.param.account) + "Part" + std::to_string(info.param.part);
        if (info.param.menuShares > 1)
            name += std::string("Menus") + std::to_string(info.param.menuShare);
        return name;
    });

} // namespace
} // namespace brakenvale::test
