#pragma once

// A fresh sandbox with every route on a thread of its own, so that the UI thread of a bench pays
// only for the client's work; `seed` runs on that thread before it starts (to seed what a bench
// needs).
#include "sandbox/sandbox_routes.h"
#include "sandbox/sandbox_server.h"

#include <QString>
#include <QThread>
#include <QUrl>

#include <pthread.h>
#include <time.h>

#include <functional>

namespace brakenvale::bench {

class SeededSandbox {
public:
    explicit SeededSandbox(const std::function<void(sandbox::SandboxServer&)>& seed = {}) {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this, &seed] {
                m_server = new sandbox::SandboxServer;
                sandbox::registerAllRoutes(*m_server);
                if (seed)
                    seed(*m_server);
                m_server->start();
                m_threadId = pthread_self();
            },
            Qt::BlockingQueuedConnection);
    }
    ~SeededSandbox() {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    SeededSandbox(const SeededSandbox&) = delete;
    SeededSandbox& operator=(const SeededSandbox&) = delete;

    QUrl baseUrl() const { return m_server->baseUrl(); }
    // The environment file that points the program at this sandbox.
    QString env() const {
        // The connectivity check looks up a loopback name: a bench machine without the internet
        // measures the window a person online sees, not the "No Internet Connection" notice.
        return QStringLiteral("Live_URL=%1\nLive_Socket_URL=%2\nisProdTrue=false\n"
                              "connectivity_check_host=localhost\nconnectivity_check_host_fallback=localhost\n")
            .arg(m_server->baseUrl().toString(), m_server->socketUrl().toString());
    }
    // Forgets the requests the sandbox keeps for tests, each with the body it answered (a P&L
    // report of 50,000 clients is 14 MB): a bench that reads the memory of the process reads
    // the program's, not the sandbox's record of it.
    void clearCaptured() {
        QMetaObject::invokeMethod(
            &m_home, [this] { m_server->clearCaptured(); }, Qt::BlockingQueuedConnection);
    }
    // The CPU time the sandbox's thread has used so far.
    qint64 threadCpuNs() const {
        clockid_t clock{};
        timespec t{};
        if (pthread_getcpuclockid(m_threadId, &clock) != 0 || clock_gettime(clock, &t) != 0)
            return 0;
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

private:
    QThread m_thread;
    QObject m_home;
    sandbox::SandboxServer* m_server = nullptr;
    pthread_t m_threadId{};
};

} // namespace brakenvale::bench
