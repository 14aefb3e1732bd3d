/*
 * Replaces the running program with a new copy: the main window is hidden at once, and after a
 * delay the copy is started and this process ends.
 */
#include "host/channels/relauncher.h"

#include "host/host_logging.h"

#include <QFileInfo>
#include <QTimer>

namespace brakenvale::host {

Relauncher::Relauncher(ProcessControl& process, std::function<void()> hideMainWindow,
                       std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), m_process(process), m_hideMainWindow(std::move(hideMainWindow)), m_delay(delay) {}

void Relauncher::relaunch() {
    // The flag is never reset, so repeated requests during the wait start one copy only.
    if (m_pending)
        return;
    m_pending = true;
    if (m_hideMainWindow)
        m_hideMainWindow();
    // With this as context, destroying the relauncher cancels the pending start.
    QTimer::singleShot(m_delay, this, [this] { startAndExit(); });
}

void Relauncher::startAndExit() {
    const QString program = m_process.executablePath();
    if (program.isEmpty()) {
        qCWarning(lcHost) << "The executable path is unknown; ending without a relaunch";
    } else {
        const QString folder = QFileInfo(program).absolutePath();
        if (!m_process.startDetached(program, m_process.arguments(), folder))
            qCWarning(lcHost) << "The relaunch did not start; ending all the same";
    }
    m_process.exitProcess(0);
}

} // namespace brakenvale::host
