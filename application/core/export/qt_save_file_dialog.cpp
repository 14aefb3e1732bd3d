#include "core/export/qt_save_file_dialog.h"

#include <QCoroSignal>
#include <QFileDialog>

namespace brakenvale {

QCoro::Task<std::optional<QString>> QtSaveFileDialog::chooseSavePath(QString dialogTitle,
                                                                     QString suggestedName,
                                                                     QString extension) {
    QPointer<QFileDialog> dialog = new QFileDialog(m_window, dialogTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal); // the main window is locked while it is open
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    const auto files = dialog->selectedFiles();
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace brakenvale
