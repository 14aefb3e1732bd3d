#pragma once

#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace brakenvale::test {

// A save dialog that answers with a scripted path (nothing: cancelled) and records its call.
class FakeSaveDialog final : public SaveFileDialog {
public:
    std::optional<QString> answer;
    QString title, suggested, extension;
    int calls = 0;

    QCoro::Task<std::optional<QString>> chooseSavePath(QString t, QString s, QString e) override {
        ++calls;
        title = t;
        suggested = s;
        extension = e;
        co_return std::optional<QString>(answer);
    }
};

class FakeOpener final : public FileOpener {
public:
    QStringList opened;
    bool fail = false;
    Result<Unit> open(const QString& path) override {
        if (fail)
            return ExportFailure("no program");
        opened << path;
        return Unit{};
    }
};

// A local table export over a scripted save dialog and opener, writing into a fresh folder, its
// file names stamped with a fixed time.
struct ScriptedTableExports {
    QTemporaryDir dir;
    FakeSaveDialog saveDialog;
    FakeOpener opener;
    ExportFileSaver saver{saveDialog, opener};
    TableExportService exporter{saver, [] { return qint64(1700000000000); }, dir.path()};
};

// Output of a tool run to completion (tests only).
inline QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace brakenvale::test
