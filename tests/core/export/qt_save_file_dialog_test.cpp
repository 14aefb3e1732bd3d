// The real save dialog, driven with clicks and keys from inside the running event loop (as a
// person's input arrives): Save gives the typed path, Escape is a cancel, and either way the
// chooser answers.
#include "core/export/qt_save_file_dialog.h"

#include "tests/core/widgets/desktop/common/file_dialog_test_support.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

struct Choice {
    const char* name;
    bool save;
};

TEST(QtSaveFileDialog, SaveGivesTheTypedPathAndEscapeIsACancel) {
    const Choice cases[] = {{"saved", true}, {"cancelled", false}};
    // The program runs in its own folder; the dialog must not start there.
    QTemporaryDir programFolder;
    const QString before = QDir::currentPath();
    QDir::setCurrent(programFolder.path());
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        QWidget window;
        window.resize(900, 700);
        // A field of an in-window dialog has the keys before the export asks where to save.
        auto* field = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        field->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        QtSaveFileDialog chooser(&window);
        std::optional<std::optional<QString>> answer;
        auto asking = [&]() -> QCoro::Task<> {
            answer = co_await chooser.chooseSavePath(QStringLiteral("Save PDF"), QStringLiteral("Quotes.pdf"),
                                                     QStringLiteral("pdf"));
        };
        auto running = asking();
        QPointer<QFileDialog> dialog = openDialogOf(window);
        ASSERT_NE(dialog, nullptr);
        const QString target = folder.filePath(QStringLiteral("quotes.pdf"));
        EXPECT_NE(QDir(dialog->directory()).absolutePath(), QDir::currentPath())
            << "it opens where the person keeps files, not in the program's folder";
        ASSERT_TRUE(answerWithPath(dialog, target, c.save ? std::optional(QDialogButtonBox::Save) : std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << "the chooser never answered";
        if (c.save)
            EXPECT_EQ(answer->value_or(QString()), target);
        else
            EXPECT_FALSE(answer->has_value());
        EXPECT_TRUE(waitUntil([&] { return !dialog; })) << "the dialog is gone once answered";
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }))
            << "the keys go back to where they were, so that Escape reaches the in-window dialog";
    }
    QDir::setCurrent(before);
}

} // namespace
