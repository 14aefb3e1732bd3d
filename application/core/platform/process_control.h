#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace brakenvale {

// What ending and relaunching the program needs of the operating system, behind one
// interface so that tests see what would run instead of ending the test process.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    // The running program's executable and the arguments it was started with (without the
    // program itself).
    virtual QString executablePath() const = 0;
    virtual QStringList arguments() const = 0;

    // Starts `program` with `arguments` (an argument list: nothing goes through a shell) in
    // `workingDirectory`, not waiting for it; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) = 0;

    // Ends the process at once with `code`: no event loop ending, no window or engine
    // shutdown that could hold the process open. Returns only in test doubles.
    virtual void exitProcess(int code) = 0;
};

// The real process: QProcess for the relaunch, std::_Exit after flushing the standard
// streams for the end.
std::unique_ptr<ProcessControl> makeSystemProcessControl();

} // namespace brakenvale
