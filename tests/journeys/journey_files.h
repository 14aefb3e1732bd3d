#pragma once

#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "tests/core/export/export_test_support.h"

#include <QByteArray>
#include <QString>

namespace brakenvale {
class ServiceRegistry;
} // namespace brakenvale

namespace brakenvale::test {

// Puts the program's exports on `exports` before it starts: the local ones write through its
// scripted save dialog into its folder, and the server's (an administrator's user-wise files)
// are fetched by the program and saved through the same dialog.
void registerScriptedExports(ServiceRegistry& registry, ScriptedTableExports& exports);

// The open-file dialog of an import: answers every pick with the file `name` holding `bytes`.
class PickedFileAnswer final : public FilePickerDialog {
public:
    explicit PickedFileAnswer(QString fileName, QByteArray content = {})
        : name(std::move(fileName)), bytes(std::move(content)) {}
    QString name;
    QByteArray bytes;
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        PickedFile file{.name = name, .size = bytes.size(), .bytes = bytes};
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(file));
    }
};

} // namespace brakenvale::test
