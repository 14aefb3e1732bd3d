#pragma once

#include <QObject>
#include <QPointer>

namespace brakenvale {

// The one quiet reload that a stream's gap recovery asks a tab's holder for: while it runs, a
// repeated recovery (each message comes twice) is dropped. The guard is the holder's member.
class GapReloadGuard {
public:
    // Ends the running reload when the load it belongs to ends, however it ends, and only while
    // the holder still exists.
    class [[nodiscard]] Ending {
    public:
        Ending(const Ending&) = delete;
        Ending& operator=(const Ending&) = delete;
        ~Ending() {
            if (m_holder)
                *m_running = false;
        }

    private:
        friend class GapReloadGuard;
        Ending(QObject* holder, bool* running) : m_holder(holder), m_running(running) {}
        QPointer<QObject> m_holder;
        bool* m_running;
    };

    // True when a reload may start: none is running. It counts as running from here.
    bool begin() {
        if (m_running)
            return false;
        m_running = true;
        return true;
    }
    // Held by a load for as long as it runs: a load `fromGapRecovery` ends the running reload.
    Ending endsWith(QObject* holder, bool fromGapRecovery) {
        return Ending(fromGapRecovery ? holder : nullptr, &m_running);
    }

private:
    bool m_running = false;
};

} // namespace brakenvale
