#include "core/export/qt_save_file_dialog.h"

#include "core/widgets/common/focus_return.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace brakenvale {

QCoro::Task<std::optional<QString>> QtSaveFileDialog::chooseSavePath(QString dialogTitle,
                                                                     QString suggestedName,
                                                                     QString extension) {
    // Not deleted on close: its deletion would be posted ahead of the queued answer below,
    // which then never arrives. It goes once the answer is read.
    QPointer<QFileDialog> dialog = new QFileDialog(m_window, dialogTitle);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
    // The person's documents folder, as the platform dialogs open; never the program's folder,
    // which is where the process runs.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    dialog->setDirectory(folder);
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal); // the main window is locked while it is open
    // The keys go back where they were (an in-window dialog's field, so that Escape closes it).
    const QPointer<QWidget> focused = QApplication::focusWidget();
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    restoreFocusAfterFileDialog(focused);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace brakenvale
