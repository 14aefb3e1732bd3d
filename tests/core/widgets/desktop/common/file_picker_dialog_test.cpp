// The real open-file dialog, answered from inside the running event loop (as a person's input
// arrives): Open gives the chosen file with its bytes, Escape is a cancel, and either way the
// picker answers and the dialog goes.
#include "core/widgets/desktop/common/file_picker_dialog.h"

#include "tests/core/widgets/desktop/common/file_dialog_test_support.h"
#include "tests/support/run_task.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// `open` picks the answer: true clicks Open and expects the file, false presses Escape and expects
// an empty pick. `name` labels the case in a failure's trace.
struct Choice {
    const char* name;
    bool open;
};

TEST(QtFilePickerDialog, OpenGivesTheFileAndEscapeIsACancelBothAnswer) {
    const Choice cases[] = {{"opened", true}, {"cancelled", false}};
    for (const Choice& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prices.csv"));
        {
            // The inner scope closes the file, which flushes its buffered bytes to disk before the
            // dialog is asked for them.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("SYMBOL,CLOSE\nGOLD,22000.35\n");
        }
        QWidget window;
        window.resize(900, 700);
        window.show();
        QtFilePickerDialog picker;
        // Two layers of optional: the outer one stays empty until the coroutine has finished, the
        // inner one is empty after a cancel.
        std::optional<Result<std::optional<PickedFile>>> answer;
        const QStringList extensions{QStringLiteral("csv")};
        // The lambda is kept in a named variable because its coroutine reaches the captures
        // through the closure object, which must live until the coroutine ends.
        auto asking = [&]() -> QCoro::Task<> { answer = co_await picker.pickOne(&window, extensions, true, true); };
        auto running = asking();
        QPointer<QFileDialog> dialog = openDialogOf(window);
        ASSERT_NE(dialog, nullptr);
        // This types the path but merely queues the click or the Escape; the waitUntil below runs
        // the event loop that delivers it.
        ASSERT_TRUE(answerWithPath(dialog, path, c.open ? std::optional(QDialogButtonBox::Open) : std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << "the picker never answered";
        ASSERT_TRUE(answer->isOk());
        const std::optional<PickedFile>& picked = answer->value();
        if (c.open) {
            ASSERT_TRUE(picked.has_value());
            EXPECT_EQ(picked->name, QStringLiteral("prices.csv"));
            EXPECT_EQ(picked->bytes.value_or(QByteArray()), QByteArray("SYMBOL,CLOSE\nGOLD,22000.35\n"));
        } else {
            EXPECT_FALSE(picked.has_value());
        }
        EXPECT_TRUE(waitUntil([&] { return !dialog; })) << "the dialog is gone once answered";
    }
}

} // namespace
