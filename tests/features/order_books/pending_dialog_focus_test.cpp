// The pending orders' dialog buttons ("No", "Yes", the red "Cancel Order") show where the keyboard
// is: reached by Tab, each wears a ring that stands at 3:1 or better against what surrounds it,
// measured from the window's pixels, in both themes.
#include "core/themes/theme_palette.h"
#include "features/order_books/presentation/pending_order_dialogs_internal.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/focus_chain.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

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
