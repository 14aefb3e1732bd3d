#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace brakenvale {

// The receivers a repository tells that a write of it ended (a save, a create), each for as long
// as its receiver lives. A repository holds it by a shared pointer that every write keeps while
// it runs, so that a write ending after the repository went still tells the watchers left.
class WriteWatchers {
public:
    // `written` runs after each later write while `receiver` lives; nothing is kept without both.
    void watch(QObject* receiver, std::function<void()> written) {
        if (receiver && written)
            m_watchers.append(Watcher{receiver, std::move(written)});
    }

    // Tells the watchers whose receivers live, and forgets the others.
    void tell() {
        m_watchers.removeIf([](const Watcher& w) { return w.receiver.isNull(); });
        // A copy: a watcher may add another while it runs.
        const QList<Watcher> now = m_watchers;
        for (const Watcher& watcher : now)
            if (watcher.receiver)
                watcher.written();
    }

private:
    struct Watcher {
        QPointer<QObject> receiver{};
        std::function<void()> written{};
    };
    QList<Watcher> m_watchers{};
};

} // namespace brakenvale
