/*
 * Shows a file dialog as a coroutine and turns the choice into a PickedFile, an empty optional or
 * a Failure. The caller's coroutine is suspended while the dialog is open, so the widgets it
 * relies on may be gone afterwards; guarded pointers cover the dialog and the previously focused
 * widget. The size limit is tested on the reported size and again on the bytes read.
 */
#include "core/widgets/desktop/common/file_picker_dialog.h"

#include "core/widgets/common/focus_return.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace brakenvale {

QString fileTooLargeMessage(const QString& name) {
    return QStringLiteral("\"%1\" is larger than 50 MB and cannot be used. Choose a smaller file.").arg(name);
}

QCoro::Task<Result<std::optional<PickedFile>>> QtFilePickerDialog::pickOne(QWidget* parent, QStringList extensions,
                                                                            bool readBytes, bool lockWindow) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    // Not deleted on close: its deletion would be posted ahead of the queued answer below,
    // which then never arrives. It goes once the answer is read.
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Files (%1)").arg(patterns.join(QLatin1Char(' '))));
    dialog->setWindowModality(lockWindow ? Qt::WindowModal : Qt::NonModal);
    // Noted before the dialog opens, because the dialog takes the focus.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    dialog->open();
    auto finished = qCoro(dialog.data(), &QFileDialog::finished);
    const int outcome = co_await std::move(finished);
    restoreFocusAfterFileDialog(focused);
    // The dialog is a child of parent and dies with it during the wait; that counts as a cancelled
    // choice.
    if (!dialog)
        co_return std::optional<PickedFile>();
    const QStringList chosen = outcome == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (chosen.isEmpty())
        co_return std::optional<PickedFile>();
    const QString path = chosen.first();
    const QFileInfo info(path);
    PickedFile file{.name = info.fileName(), .path = path, .size = info.size()};
    if (file.size > kMaxFileBytes)
        co_return Failure(FailureKind::validation, fileTooLargeMessage(file.name));
    if (readBytes) {
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            co_return Failure(FailureKind::unknown, QStringLiteral("\"%1\" could not be read.").arg(file.name));
        // Asks for one byte over the limit, so a file that grew since its size was taken is
        // noticed without loading all of it.
        file.bytes = source.read(kMaxFileBytes + 1);
        if (file.bytes->size() > kMaxFileBytes)
            co_return Failure(FailureKind::validation, fileTooLargeMessage(file.name));
        // The size then agrees with the content held, even if the file changed in between.
        file.size = file.bytes->size();
    }
    co_return std::optional<PickedFile>(std::move(file));
}

} // namespace brakenvale
