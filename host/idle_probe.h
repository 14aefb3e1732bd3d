#pragma once

#include <QObject>

class QCoreApplication;

namespace brakenvale::host {

// A measuring aid for the signed-in window at rest: with BRAKENVALE_IDLE_PROBE set, the program
// presses the sign-in page's "Demo Login" once the page is up, and prints
//   idle-probe ready pid=<pid>
// once the market watch ("market_watch_page") is on screen, so that a script can read the
// process's CPU time from then on (bench/idle_probe.sh). Without the variable nothing is
// installed and nothing changes.
class IdleProbe : public QObject {
public:
    // Installs the probe on the application when the variable is set; otherwise does nothing.
    static void installIfRequested(QCoreApplication& app);

private:
    explicit IdleProbe(QCoreApplication& app);
    void poll();

    bool m_pressed = false;
    bool m_ready = false;
};

} // namespace brakenvale::host
