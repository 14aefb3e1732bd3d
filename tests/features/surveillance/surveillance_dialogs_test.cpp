#include "features/surveillance/presentation/desktop/surveillance_alert_dialogs.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace brakenvale::surveillance {
namespace {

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
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SurveillanceAlert alert;
    alert.id = 7;
    alert.message = QStringLiteral("Trades from one IP address");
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
    const Step steps[] = {{Qt::Key_Up, "NEW"},          {Qt::Key_Down, "INVESTIGATING"}, {Qt::Key_Down, "RESOLVED"},
                          {Qt::Key_Down, "DISMISSED"},  {Qt::Key_Down, "DISMISSED"},     {Qt::Key_Up, "RESOLVED"},
                          {Qt::Key_Up, "INVESTIGATING"}};
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(status->displayText(), QString::fromLatin1(step.shown)) << (step.key == Qt::Key_Down ? "Down" : "Up");
        EXPECT_FALSE(status->isOpen());
        EXPECT_TRUE(status->hasFocus());
    }

    // Alt+Down still opens the list, where Down and Enter choose as before.
    QTest::keyClick(status, Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(status->isOpen());
    QTest::keyClick(status->card()->list(), Qt::Key_Down);
    QTest::keyClick(status->card()->list(), Qt::Key_Return);
    settle();
    EXPECT_EQ(status->displayText(), QStringLiteral("RESOLVED"));

    auto* comment = window->findChild<QPlainTextEdit*>(QStringLiteral("investigation_comment"));
    ASSERT_NE(comment, nullptr);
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
    EXPECT_EQ(submitted->second, QStringLiteral("Known household"));
    CommonDialog::closeAll(window.get());
}

} // namespace
} // namespace brakenvale::surveillance
