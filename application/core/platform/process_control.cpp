/*
 * Reads the running program's path and arguments, starts a detached process and ends the current
 * one, using Qt and the C runtime. The class is local to this file, so callers reach it through
 * the factory as the plain interface.
 */
#include "core/platform/process_control.h"

#include "core/platform/platform_logging.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace brakenvale {
namespace {

class SystemProcessControl final : public ProcessControl {
public:
    QString executablePath() const override { return QCoreApplication::applicationFilePath(); }

    QStringList arguments() const override {
        QStringList all = QCoreApplication::arguments();
        // The first entry is the program itself: [app, --x] becomes [--x]. removeFirst must not
        // run on an empty list.
        if (!all.isEmpty())
            all.removeFirst();
        return all;
    }

    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingDirectory) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setWorkingDirectory(workingDirectory);
        qint64 pid = 0;
        const bool started = process.startDetached(&pid);
        if (started)
            qCInfo(lcPlatform) << "Started" << program << "as process" << pid;
        else
            qCWarning(lcPlatform) << "Could not start" << program << ":" << process.errorString();
        return started;
    }

    void exitProcess(int code) override {
        // std::_Exit need not flush C streams and runs no destructors or exit handlers, so
        // buffered output could be lost without these two calls.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
};

} // namespace

std::unique_ptr<ProcessControl> makeSystemProcessControl() { return std::make_unique<SystemProcessControl>(); }

} // namespace brakenvale
