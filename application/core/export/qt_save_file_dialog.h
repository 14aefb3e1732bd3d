#pragma once

#include "core/export/export_file_saver.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

// The save dialog as a window-modal QFileDialog, awaited through its signals (no nested loop).
class QtSaveFileDialog final : public SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget* window) : m_window(window) {}
    QCoro::Task<std::optional<QString>> chooseSavePath(QString dialogTitle, QString suggestedName,
                                                       QString extension) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace brakenvale
