// Controls of pages that Tab reaches in the shortest window the desktop allows, 960 px wide, each
// wearing the theme's focus ring at 3:1 along its edge in both themes.
#include "tests/journeys/contrast_sweep.h"

#include "root/desktop_window.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QImage>

namespace brakenvale::test {
namespace {

// The most Tab presses it takes to reach a control of a page.
constexpr int kPressesToReach = 160;

// The bounds of what changes by 3:1 or more within `box` between two drawings of a window.
QRect changedBounds(const QImage& one, const QImage& other, const QRect& box) {
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    const double ratio = a.devicePixelRatio();
    QRect changed;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPoint at(qRound(x * ratio), qRound(y * ratio));
            if (a.rect().contains(at) && b.rect().contains(at) &&
                contrastRatio(a.pixelColor(at), b.pixelColor(at)) >= 3)
                changed |= QRect(x, y, 1, 1);
        }
    return changed;
}

// A control of a page that Tab reaches (by its name, or its class where it has none), and the
// page that shows it.
struct RingedStop {
    const char* name;
    const char* account;
    const char* route;
    const char* stop;
    // The class of the holder of the stop that draws its ring (a field's frame round the line
    // edit in it), where it is not the stop itself.
    const char* ringedBy = "";
};

void PrintTo(const RingedStop& stop, std::ostream* out) {
    *out << stop.name;
}

class PageStopRingTest : public ContrastSweep, public ::testing::WithParamInterface<RingedStop> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam().account, false, 1, 2}; }
};

// Tab brings the keyboard to the control, which wears a ring at 3:1 along its edge, in both themes.
TEST_P(PageStopRingTest, TabBringsTheKeyboardToTheControlWithItsRingInBothThemes) {
    const RingedStop& stop = GetParam();
    window().resize(960, kMinimumWindowSize.height());
    settle();
    ASSERT_TRUE(signIn(QString::fromLatin1(stop.account)));
    for (const bool dark : {false, true}) {
        setTheme(dark);
        navigator()->pushNamedAndRemoveAll(QString::fromLatin1(stop.route));
        settle();
        settleScreen();
        ASSERT_EQ(topRoute(), QString::fromLatin1(stop.route));
        QWidget* reached = nullptr;
        for (int press = 0; press < kPressesToReach && !reached; ++press) {
            pressKey(Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now && (now->objectName() == QLatin1String(stop.stop) ||
                        (now->objectName().isEmpty() && now->inherits(stop.stop))))
                reached = now;
        }
        ASSERT_TRUE(reached) << "Tab never reaches " << stop.stop << " in the " << theme().toStdString() << " theme";
        // The window with the keyboard on the control and then on nothing (Tab on to the next
        // stop would scroll a strip of fields under it).
        const QWidget* ringed = reached;
        while (*stop.ringedBy != 0 && ringed && !ringed->inherits(stop.ringedBy))
            ringed = ringed->parentWidget();
        ASSERT_TRUE(ringed) << stop.stop << " lies in no " << stop.ringedBy;
        const QRect box(ringed->mapTo(&window(), QPoint()), ringed->size());
        const QImage focused = window().grab().toImage();
        reached->clearFocus();
        settle();
        const QImage unfocused = window().grab().toImage();
        QString shortfall = focusRingShortfall(focused, unfocused, box, 4);
        // A control that draws a card inside its margins (a table) rings the card.
        const QRect card = changedBounds(focused, unfocused, box);
        if (!shortfall.isEmpty() && card != box && card.width() > 24 && card.height() > 24 &&
            focusRingShortfall(focused, unfocused, card, 4).isEmpty())
            shortfall.clear();
        EXPECT_TRUE(shortfall.isEmpty()) << stop.stop << " in the " << theme().toStdString()
                                         << " theme: " << shortfall.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnPages, PageStopRingTest,
    ::testing::Values(
        RingedStop{"reportView", "client", "/rejected-trade", "viewButton"},
        RingedStop{"reportReset", "client", "/rejected-trade", "resetButton"},
        RingedStop{"tradesTable", "superadmin", "/trades", "brakenvale::ViewDataTable"},
        RingedStop{"rejectedTradesTable", "client", "/rejected-trade", "brakenvale::ViewDataTable"},
        RingedStop{"passwordField", "client", "/tools/change-password", "current_password_input",
                   "brakenvale::CustomInputField"},
        RingedStop{"serverSearch", "superadmin", "/server", "serverSearch", "brakenvale::CustomInputField"},
        RingedStop{"quoteTable", "client", "/market-watch", "market_watch_table"},
        RingedStop{"externalImport", "superadmin", "/external-setting", "externalSettingImport"},
        RingedStop{"settingInACell", "superadmin", "/surveillance/setting", "setting_tradeFrequencyLimit_NSE"},
        RingedStop{"timingExchange", "client", "/tools/market-timing", "market_timing_exchange_choice"},
        RingedStop{"reportExchange", "client", "/rejected-trade", "filter_exchange"}),
    [](const ::testing::TestParamInfo<RingedStop>& info) { return std::string(info.param.name); });

class PageStopLeftByTabTest : public ContrastSweep, public ::testing::WithParamInterface<RingedStop> {
protected:
    SweepPart sweepPart() const override { return SweepPart{GetParam().account, false, 1, 2}; }
};

// Tab brings the keyboard to the field, a text typed there stays as typed, and Tab and Shift+Tab
// take the keyboard on from it, to the next control and back to the one before.
TEST_P(PageStopLeftByTabTest, TabAndShiftTabGoOnFromTheField) {
    const RingedStop& stop = GetParam();
    window().resize(960, kMinimumWindowSize.height());
    settle();
    ASSERT_TRUE(signIn(QString::fromLatin1(stop.account)));
    navigator()->pushNamedAndRemoveAll(QString::fromLatin1(stop.route));
    settle();
    settleScreen();
    ASSERT_EQ(topRoute(), QString::fromLatin1(stop.route));
    QWidget* before = nullptr;
    QWidget* reached = nullptr;
    for (int press = 0; press < kPressesToReach && !reached; ++press) {
        before = QApplication::focusWidget();
        pressKey(Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now && now->objectName() == QLatin1String(stop.stop))
            reached = now;
    }
    ASSERT_TRUE(reached) << "Tab never reaches " << stop.stop;
    typeKeys(QStringLiteral("Markets open at nine"));
    const QString typed = reached->property("plainText").toString();
    pressKey(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), reached) << "Tab holds the keyboard on " << stop.stop;
    EXPECT_EQ(reached->property("plainText").toString(), typed) << "Tab was typed into " << stop.stop;
    // Back into the field by Shift+Tab, then on to the control before it.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), reached) << "Shift+Tab does not come back to " << stop.stop;
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before) << "Shift+Tab from " << stop.stop;
    EXPECT_EQ(reached->property("plainText").toString(), typed);
}

INSTANTIATE_TEST_SUITE_P(
    OnPages, PageStopLeftByTabTest,
    ::testing::Values(RingedStop{"announcementBody", "superadmin", "/operations-message", "editorText"},
                      RingedStop{"rulesBody", "superadmin", "/operations/rules-regulations", "editorText"}),
    [](const ::testing::TestParamInfo<RingedStop>& info) { return std::string(info.param.name); });

} // namespace
} // namespace brakenvale::test
