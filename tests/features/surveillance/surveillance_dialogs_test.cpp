/*
 * Drives the investigate dialog as a user would, from opening it to saving. Key presses step the
 * status box, grabbed images show whether it draws its focus, and the opened list picks the final
 * status. A click on the update button then hands status and comment to the callback, which stores
 * them for the last checks. The steps build on each other: each one starts from the status and
 * focus the step before left behind.
 */
#include "features/surveillance/presentation/desktop/surveillance_alert_dialogs.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace brakenvale::surveillance {
namespace {

// Several passes, because handling one event can post another, such as a repaint or a focus
// change.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The status box answers the arrow keys where it has the focus, as a combo box does: Down and Up
// step through the four statuses (nothing moves at either end), the focus stays on the box, and
// the stepped status is the one saved.
TEST(SurveillanceInvestigateDialog, ArrowKeysOnTheFocusedStatusStepThroughTheStatuses) {
    auto window = brakenvale::test::makeWindow();
    window->activateWindow();
    // A widget has keyboard focus only in an active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SurveillanceAlert alert;
    alert.id = 7;
    alert.message = QStringLiteral("Trades from one IP address");
    // Stays empty until the dialog calls back, which tells "never submitted" apart from "submitted
    // with empty texts".
    std::optional<std::pair<QString, QString>> submitted;
    ASSERT_NE(showSurveillanceInvestigateDialog(
                  window.get(), alert, [&](QString status, QString comment) { submitted.emplace(status, comment); }),
              nullptr);
    settle();
    auto* status = window->findChild<AppDropdown*>(QStringLiteral("investigation_status"));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->hasFocus()) << "the dialog opens with the keyboard on the status";
    EXPECT_EQ(status->displayText(), QStringLiteral("NEW"));

    const auto press = [&](Qt::Key key) {
        QTest::keyClick(status, key);
        settle();
    };
    struct Step {
        Qt::Key key;
        const char* shown;
    };
    // Starts at NEW, where Up changes nothing. Three Downs reach DISMISSED, the fourth stays
    // there, and two Ups end at INVESTIGATING, which the list further down starts from.
    const Step steps[] = {{Qt::Key_Up, "NEW"},          {Qt::Key_Down, "INVESTIGATING"}, {Qt::Key_Down, "RESOLVED"},
                          {Qt::Key_Down, "DISMISSED"},  {Qt::Key_Down, "DISMISSED"},     {Qt::Key_Up, "RESOLVED"},
                          {Qt::Key_Up, "INVESTIGATING"}};
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(status->displayText(), QString::fromLatin1(step.shown)) << (step.key == Qt::Key_Down ? "Down" : "Up");
        EXPECT_FALSE(status->isOpen());
        EXPECT_TRUE(status->hasFocus());
    }

    // The focused box draws its focus: its border in the accent, which it leaves with the focus.
    const QColor accent = ThemePalette::of(status).role(VisualRole::accent);
    // Counts pixels close to the accent, adding up the differences in red, green and blue. Being 9
    // off in each channel gives 27 and counts; 10 off in each gives 30 and does not.
    const auto accentPixels = [&] {
        const QImage shot = status->grab().toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                                     std::abs(c.blue() - accent.blue()) <
                                 30
                             ? 1
                             : 0;
            }
        return count;
    };
    // Taken while the box still has the focus; the same count after the focus has moved gives the
    // comparison.
    const int focused = accentPixels();
    auto* comment = window->findChild<QPlainTextEdit*>(QStringLiteral("investigation_comment"));
    ASSERT_NE(comment, nullptr);
    comment->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_GT(focused, status->width() / 2) << "the border along the box";
    EXPECT_LT(accentPixels(), focused / 4);
    status->setFocus(Qt::BacktabFocusReason);
    settle();

    // Alt+Down still opens the list, where Down and Enter choose as before.
    QTest::keyClick(status, Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(status->isOpen());
    // The list opens on INVESTIGATING, so one Down and Return choose RESOLVED.
    QTest::keyClick(status->card()->list(), Qt::Key_Down);
    QTest::keyClick(status->card()->list(), Qt::Key_Return);
    settle();
    EXPECT_EQ(status->displayText(), QStringLiteral("RESOLVED"));

    comment->setPlainText(QStringLiteral("  Known household  "));
    QAbstractButton* update = nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == u"Update Investigation")
            update = button;
    ASSERT_NE(update, nullptr);
    update->click();
    settle();
    ASSERT_TRUE(submitted.has_value());
    EXPECT_EQ(submitted->first, QStringLiteral("RESOLVED"));
    // The spaces typed around the comment are gone from what is submitted.
    EXPECT_EQ(submitted->second, QStringLiteral("Known household"));
    CommonDialog::closeAll(window.get());
}

} // namespace
} // namespace brakenvale::surveillance
