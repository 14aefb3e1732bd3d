// The pending orders' dialog buttons ("No", "Yes", the red "Cancel Order") show where the keyboard
// is: reached by Tab, each wears a ring that stands at 3:1 or better against what surrounds it,
// measured from the window's pixels, in both themes.
#include "core/themes/theme_palette.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/focus_chain.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;

TEST(PendingDialogButtons, AFocusedButtonsRingStandsAtThreeToOneInBothThemes) {
    struct Case {
        const char* name;
        PendingButtonLook look;
    };
    const Case cases[] = {{"No", PendingButtonLook::outlined},
                          {"Yes", PendingButtonLook::buy},
                          {"Cancel Order", PendingButtonLook::sell}};
    for (const bool dark : {false, true}) {
        auto window = test::makeWindow({480, 160}, dark);
        auto* row = new QHBoxLayout(window.get());
        auto* elsewhere = new QLineEdit(window.get());
        row->addWidget(elsewhere);
        QList<QPushButton*> buttons;
        for (const Case& c : cases) {
            buttons << pendingDialogButton(QString::fromLatin1(c.name), c.look, window.get());
            buttons.last()->setFixedWidth(120);
            row->addWidget(buttons.last());
        }
        window->show();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + cases[i].name);
            EXPECT_GE(test::focusRingContrast(buttons[i], elsewhere), 3.0);
        }
    }
}

// The ring shows along the whole edge of each look's button, down to the points nearest its
// rounded corners: the edge as drawn while Tab holds the keyboard on the button against the same
// edge once Tab has moved on, at 3:1 at every point read, in both themes.
TEST(PendingDialogButtons, AFocusedButtonsRingRunsAlongItsWholeEdgeInBothThemes) {
    const PendingButtonLook looks[] = {PendingButtonLook::outlined, PendingButtonLook::buy, PendingButtonLook::sell};
    for (const bool dark : {false, true}) {
        auto window = test::makeWindow({480, 160}, dark);
        auto* row = new QHBoxLayout(window.get());
        auto* elsewhere = new QLineEdit(window.get());
        row->addWidget(elsewhere);
        QList<QPushButton*> buttons;
        for (const PendingButtonLook look : looks) {
            // As tall as the dialogs lay them out: their least height.
            buttons << pendingDialogButton(QStringLiteral("Pending to Success"), look, window.get());
            buttons.last()->setFixedWidth(120);
            row->addWidget(buttons.last());
        }
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(i));
            QPushButton* button = buttons[i];
            ASSERT_EQ(button->height(), button->minimumHeight());
            elsewhere->setFocus(Qt::OtherFocusReason);
            for (int press = 0; press < 8 && !button->hasFocus(); ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(button->hasFocus());
            const QRect box(button->mapTo(window.get(), QPoint(0, 0)), button->size());
            const QImage focused = window->grab().toImage();
            QTest::keyClick(button, Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_FALSE(button->hasFocus());
            EXPECT_EQ(test::focusRingShortfall(focused, window->grab().toImage(), box, 4, 3, 1), QString());
        }
    }
}
