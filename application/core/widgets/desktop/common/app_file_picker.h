#pragma once

#include "core/widgets/desktop/common/file_picker_dialog.h"

#include <QWidget>

namespace brakenvale {

struct AppFilePickerOptions {
    QStringList extensions{};
    QString placeholder{};
    double height = 38;
    bool readBytes = false;
    bool lockWindow = false;
};

// The field with which a form lets the user choose one file: a bordered box showing the
// placeholder, "Reading file..." while the dialog is up, or the chosen file's name with a button
// that clears it. A click runs `pickFile`; a second click while picking is ignored. Files over
// the dialog's size limit are refused with an error toast. The chosen file is reported through
// `filePicked` (none after `clear`). A Tab stop: Space or Enter picks as a click does, Delete or
// Backspace clears as the clear button does, and it wears the focus ring while Tab has brought
// the keyboard to it.
class AppFilePicker : public QWidget {
    Q_OBJECT

public:
    using Options = AppFilePickerOptions;

    AppFilePicker(FilePickerDialog& dialog, Options options, QWidget* parent = nullptr);

    // Runs the dialog; cancelling changes nothing. A failure goes to the caller (and is shown).
    QCoro::Task<Result<bool>> pickFile();
    void clear();

    const std::optional<PickedFile>& pickedFile() const { return m_picked; }
    bool isPicking() const { return m_picking; }
    QString displayText() const;
    QRectF clearButtonRect() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void filePicked(const std::optional<brakenvale::PickedFile>& file);
    void pickingChanged(bool picking);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setPicking(bool picking);
    void startPicking();

    FilePickerDialog& m_dialog;
    Options m_options;
    std::optional<PickedFile> m_picked;
    bool m_picking = false;
};

} // namespace brakenvale
