/*
 * Polls the program's widgets by object name, presses the demo button once and prints a line when
 * the market watch is visible. The environment variable is read once, at installation, and the
 * timer stops after the first success.
 */
#include "host/idle_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace brakenvale::host {
namespace {

// A hidden window is skipped together with its children; the result is null when nothing visible
// has the name.
QWidget* idleProbeVisibleNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        for (QWidget* child : top->findChildren<QWidget*>(name))
            if (child->isVisible())
                return child;
    }
    return nullptr;
}

} // namespace

void IdleProbe::installIfRequested(QCoreApplication& app) {
    const char* value = std::getenv("BRAKENVALE_IDLE_PROBE");
    if (!value || !*value)
        return;
    // The application is the parent and deletes the probe.
    new IdleProbe(app);
}

IdleProbe::IdleProbe(QCoreApplication& app) : QObject(&app) {
    // Polled a few times a second until the market watch shows, then never again, so that the
    // probe adds nothing to the state it is there to measure.
    auto* timer = new QTimer(this);
    timer->setInterval(250);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        poll();
        if (m_ready)
            timer->stop();
    });
    timer->start();
}

void IdleProbe::poll() {
    if (idleProbeVisibleNamed(QStringLiteral("market_watch_page"))) {
        m_ready = true;
        std::printf("idle-probe ready pid=%lld\n", static_cast<long long>(getpid()));
        // Output to a pipe is buffered in blocks, so a waiting script would not see the line
        // without this flush.
        std::fflush(stdout);
        return;
    }
    if (m_pressed)
        return;
    // While the button is absent or disabled `m_pressed` stays false, and the next poll tries
    // again 250 ms later.
    if (auto* demo = qobject_cast<QAbstractButton*>(idleProbeVisibleNamed(QStringLiteral("demo_login_button")));
        demo && demo->isEnabled()) {
        // Set before the click, since the click runs its slots at once and an event loop nested in
        // them could poll again.
        m_pressed = true;
        demo->click();
    }
}

} // namespace brakenvale::host
