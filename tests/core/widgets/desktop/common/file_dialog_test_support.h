#pragma once
// Qt's own file dialog, as the tests of the choosers that open it answer it.
#include "tests/support/run_task.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace brakenvale::test {

// The file dialog that a chooser opened over `window`, once it is on screen.
inline QFileDialog* openDialogOf(QWidget& window) {
    QFileDialog* found = nullptr;
    waitUntil([&] {
        found = window.findChild<QFileDialog*>();
        return found && found->isVisible();
    });
    return found && QTest::qWaitForWindowExposed(found) ? found : nullptr;
}

// Types `path` as the dialog's file name, then answers from within the loop, where the dialog's
// own clean-up runs too: with the `accept` button, or with none by Escape.
inline ::testing::AssertionResult answerWithPath(QFileDialog* dialog, const QString& path,
                                                 std::optional<QDialogButtonBox::StandardButton> accept) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!name || !buttons)
        return ::testing::AssertionFailure() << "no file name field or buttons";
    name->selectAll();
    QTest::keyClicks(name, path);
    QPointer<QFileDialog> shown = dialog;
    QTimer::singleShot(0, dialog, [shown, buttons, accept] {
        if (!shown)
            return;
        if (accept)
            QTest::mouseClick(buttons->button(*accept), Qt::LeftButton);
        else
            QTest::keyClick(shown, Qt::Key_Escape);
    });
    return ::testing::AssertionSuccess();
}

} // namespace brakenvale::test
