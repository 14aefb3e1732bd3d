#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace brakenvale {
class HeldLockFile;
}

namespace brakenvale::wire {
class LocalServer;
}

namespace brakenvale::host {

// One main instance of the program per user and data folder. The first process to claim the
// folder holds its instance lock for its lifetime and, once it listens, takes requests on a
// local socket named after the folder; a later start finds the lock held by a live process, asks
// the running instance to bring its window to the front and ends. The lock is stale only when its holder's process
// is gone, so a crashed run never blocks the next start. One per process.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,        // this process holds the folder and receives raise requests
        alreadyRunning, // another live process holds it
        unavailable,    // the lock could not be taken for another reason (see error())
    };

    static constexpr auto kLockFileName = "brakenvale.instance.lock";

    explicit SingleInstanceGuard(QString dataFolder, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // Takes the folder's instance lock at once (no waiting).
    Claim claim();
    // After `primary`: takes raise requests from later starts from now on. The host listens once
    // its window has drawn its first frame, which the socket's set-up (and the network module's
    // loading) would otherwise delay; a later start meanwhile asks again until its timeout.
    // Listening again changes nothing. Without the network module it logs why and takes none.
    void listen();
    // After `alreadyRunning`: hands the running instance a raise request; true once it has
    // confirmed, false when it could not be reached within `timeout` (at once without the network
    // module, which says why in the log).
    QCoro::Task<bool> raiseRunningInstance(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    QString error() const { return m_error; }
    QString dataFolder() const { return m_folder; }
    // The local socket of the instance that holds `dataFolder`.
    static QString serverNameFor(const QString& dataFolder);

Q_SIGNALS:
    // A later start asked for this instance's window.
    void raiseRequested();

private:
    QByteArray answerTo(const QByteArray& line);

    QString m_folder;
    std::unique_ptr<HeldLockFile> m_lock{};
    std::unique_ptr<wire::LocalServer> m_server{};
    QString m_error;
};

} // namespace brakenvale::host
