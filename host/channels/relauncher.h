#pragma once

#include "core/platform/process_control.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace brakenvale::host {

// Ends the program and starts it anew: hides the main window first so that nobody sees a
// window that no longer answers, waits `delay` (the old instance must be gone before the new
// one opens the stores), starts the same executable with the same arguments in its own
// folder, and ends this process with code 0 whether or not the start worked. Also used to
// apply a staged package update.
class Relauncher : public QObject {
    Q_OBJECT
public:
    Relauncher(ProcessControl& process, std::function<void()> hideMainWindow,
               std::chrono::milliseconds delay = std::chrono::seconds(1), QObject* parent = nullptr);

    void relaunch();
    bool isPending() const { return m_pending; }

private:
    void startAndExit();

    ProcessControl& m_process;
    std::function<void()> m_hideMainWindow;
    std::chrono::milliseconds m_delay;
    bool m_pending = false;
};

} // namespace brakenvale::host
