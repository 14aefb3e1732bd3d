#pragma once

#include "core/errors/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace brakenvale {

// One file the user chose: its name, its full path where the platform gives one, its size in
// bytes and, when asked for, its content.
struct PickedFile {
    QString name{};
    QString path{};
    qint64 size = 0;
    std::optional<QByteArray> bytes{};
    bool operator==(const PickedFile&) const = default;
};

// The platform's open-file dialog for one file limited to `extensions` (without dots). None
// means the user cancelled, which is not a failure. Tests give a fake.
class FilePickerDialog {
public:
    // Files above this size are refused: the picker never loads them into memory.
    static constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;

    virtual ~FilePickerDialog() = default;
    virtual QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget* parent, QStringList extensions,
                                                                    bool readBytes, bool lockWindow) = 0;
};

// The production dialog: a `QFileDialog` awaited without a nested event loop. With
// `lockWindow` it is window-modal.
class QtFilePickerDialog : public FilePickerDialog {
public:
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget* parent, QStringList extensions, bool readBytes,
                                                            bool lockWindow) override;
};

// The refusal of a file over the size limit, for the user.
QString fileTooLargeMessage(const QString& name);

} // namespace brakenvale
