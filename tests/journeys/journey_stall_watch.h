#pragma once

#include "tests/journeys/journey_harness_support.h"
#include "tests/journeys/journey_sleep_sampler.h"

#include <QAbstractSocket>
#include <QSocketNotifier>

#include <sys/resource.h>

#include <memory>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brakenvale::test {

// The UI thread's watch: a beat every 20 ms measures how late the event loop serves it. A beat
// late by more than 200 ms of the thread's own time (a journey may set a tighter budget), or by
// more than two seconds the thread spent asleep by its own call (a lock held by another thread,
// a blocking file or socket call, a wait for a worker; a journey may set a tighter limit), fails
// the journey with the event the thread was handling then. Asleep by its own call is off its core
// without standing ready to run, and with the kernel's count of the thread's voluntary switches
// risen; its sleep in the event loop until the beat is due is no wait. The time the thread stood
// ready while every core ran something else (preempted) is neither: a busy machine delays a
// beat without the program stalling. Nor is a wait through which the thread's pages had to be
// read back from the disk, or through much of which the machine's tasks stalled for memory (the
// kernel's pressure account): a machine short of memory puts the thread to sleep on its own code
// and data, or on reclaiming pages for it, which says nothing of the program. Nor is the
// sandbox's own work on a request, nor its connections' reading and writing (a reply of tens of
// MB goes out over many turns of the loop, 8-12 ms each at load 25): it shares the thread here,
// where a real server runs elsewhere; nor the harness's own looks at the window while it waits
// (`conditionLooks`).
// The sandbox starts on a request only from the event loop, so its work ends a stretch of the
// program's: the stretch before it is judged then, and the one after it from its end, when the
// beat it held up is due at once.
class JourneyStallWatch : public QObject {
public:
    static constexpr qint64 kDefaultBusyLimitNs = 200'000'000;
    static constexpr qint64 kDefaultWaitLimitNs = 2'000'000'000;
    static constexpr int kBeatMs = 20;
    // One frame at 60 Hz: a stretch of the program's own work past it is a frame the window missed.
    static constexpr qint64 kFrameNs = 16'700'000;

    // A step of a journey, as the journey names it ("Search User \"All\""): the longest stretch of
    // the program's own work while it ran, and the event the thread was handling then.
    struct Step {
        QString name{};
        qint64 fromNs = 0; // CLOCK_MONOTONIC
        qint64 longestOwnNs = 0;
        QString where{};
    };
    // A stretch of the program's own work past a frame, in the step it fell in.
    struct Slice {
        QString step{};
        qint64 ownNs = 0;
        QString where{};
    };

    JourneyStallWatch() {
        m_clock.start();
        if (!qEnvironmentVariableIsEmpty("BV_JOURNEY_SLEEP_STACKS"))
            m_sampler = std::make_unique<JourneySleepSampler>(pid_t(::syscall(SYS_gettid)));
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(kBeatMs);
        QObject::connect(&m_beat, &QTimer::timeout, this, [this] { beat(); });
        qApp->installEventFilter(this);
        restart();
        m_lastBeat = m_lastWall;
        m_beat.start();
        // The harness's looks at the window are judged as the sandbox's work is: left out.
        conditionLooks() = {[this] { judge(); }, [this] { restart(); }};
    }
    ~JourneyStallWatch() override {
        conditionLooks() = {};
        qApp->removeEventFilter(this);
    }
    // Forgets the time since the last beat: what the harness itself did in between (making or
    // ending the program) is not the program's stall.
    void restart() {
        m_lastWall = m_clock.nsecsElapsed();
        m_lastCpu = threadTimeNs();
        m_lastQueued = queuedNs(m_schedstat.text());
        m_lastFaults = majorFaults(m_stat.text());
        m_lastMemoryStall = memoryStallNs(m_memoryPressure.text());
        m_lastVoluntary = voluntarySwitches();
    }
    void pause() { m_paused = true; }
    void resume() {
        m_paused = false;
        restart();
        m_lastBeat = m_lastWall;
    }
    void setBusyLimit(qint64 ns) { m_busyLimitNs = ns; }
    // The longest stretch of the program's own work the watch has judged, by the measure it judges
    // (how late the beat it held up was served, and no more than the thread's own time in it), and
    // the event the thread was handling then: what a journey reports beside passing its budget.
    qint64 longestOwnNs() const { return m_longestOwnNs; }
    const QString& longestOwnWhere() const { return m_longestOwnWhere; }
    // Begins the step `name`: what the watch judges from now on falls in it.
    void beginStep(const QString& name) {
        m_steps.push_back(Step{.name = name, .fromNs = JourneySleepSampler::nowNs()});
    }
    // Every step in the order begun (the first one, before any was named, "start"), and every
    // stretch past a frame.
    const std::vector<Step>& steps() const { return m_steps; }
    const std::vector<Slice>& slicesOverAFrame() const { return m_overAFrame; }
    void setWaitLimit(qint64 ns) { m_waitLimitNs = ns; }
    // With BV_JOURNEY_SLEEP_STACKS set, every sleep of the UI thread by its own call of 10 ms or
    // more, with the step it began in (the sandbox's and the harness's among them, which the watch
    // leaves out of the program's time); otherwise none.
    std::vector<std::pair<QString, JourneySleepSampler::Sleep>> longSleeps() const {
        std::vector<std::pair<QString, JourneySleepSampler::Sleep>> out;
        if (!m_sampler)
            return out;
        for (const JourneySleepSampler::Sleep& sleep : m_sampler->sleeps(10'000'000)) {
            QString step = m_steps.front().name;
            for (const Step& s : m_steps)
                if (s.fromNs != 0 && s.fromNs <= sleep.fromNs)
                    step = s.name;
            out.emplace_back(step, sleep);
        }
        return out;
    }
    // The connections served on `port` are the server's: their reading and writing (a reply of
    // tens of MB goes out over many turns of the event loop) is left out of the thread's time.
    void leaveOutConnectionsOn(quint16 port) { m_serverPort = port; }
    // The sandbox whose work on requests, and on its connections, is left out of the thread's time.
    void watchServer(sandbox::SandboxServer* server) {
        leaveOutConnectionsOn(server->port());
        QObject::disconnect(m_serverWork);
        m_serverWork = QObject::connect(server, &sandbox::SandboxServer::handling, this, [this](bool busy) {
            if (busy) {
                judge();
                m_serverFrom = m_clock.nsecsElapsed();
                return;
            }
            // A long reply (a tree of 100,000 users) leaves hundreds of MB its building freed in
            // the UI thread's heap, where a real server's never is; the program's next give-back
            // of freed memory would then hold that heap while it returns them. They are given back
            // here, as the sandbox's own work.
#if defined(__GLIBC__)
            if (m_clock.nsecsElapsed() - m_serverFrom > kLongServerWorkNs)
                malloc_trim(0);
#endif
            restart();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::SockAct && !m_inServerSocket && servesTheSandbox(watched)) {
            // The sandbox writing its replies and pushes out, or reading its requests: its own work,
            // which the program's stretch ends before and starts again after.
            judge();
            m_inServerSocket = true;
            watched->event(event);
            m_inServerSocket = false;
            restart();
            return true;
        }
        Seen& seen = m_seen[m_next++ % m_seen.size()];
        seen.at = m_clock.nsecsElapsed();
        seen.className = watched->metaObject()->className();
        seen.name = watched->objectName();
        seen.parentName = watched->parent() ? watched->parent()->objectName() : QString();
        seen.type = event->type();
        return false;
    }

private:
    struct Seen {
        qint64 at = -1;
        const char* className = nullptr;
        QString name;
        QString parentName;
        QEvent::Type type = QEvent::None;
    };

    // Whether `watched` is the notifier of one of the sandbox's own connections (a socket on the
    // sandbox's port, under its socket engine), not of the program's.
    bool servesTheSandbox(QObject* watched) const {
        if (m_serverPort == 0 || !qobject_cast<QSocketNotifier*>(watched) || !watched->parent())
            return false;
        const auto* socket = qobject_cast<const QAbstractSocket*>(watched->parent()->parent());
        return socket && socket->localPort() == m_serverPort;
    }

    static qint64 threadTimeNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    // How often the thread has given up its core by its own call (to sleep on a lock, a file, a
    // socket, a timer); 0 where the system keeps no count.
    static long voluntarySwitches() {
        rusage usage{};
        return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
    }

    // A file of the kernel's figures, opened once and read again from its start at each look;
    // empty where the system keeps none.
    template <std::size_t Size>
    class KernelFile {
    public:
        explicit KernelFile(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
        ~KernelFile() {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        KernelFile(const KernelFile&) = delete;
        KernelFile& operator=(const KernelFile&) = delete;
        QByteArray text() const {
            std::array<char, Size> text{};
            if (m_fd < 0 || ::pread(m_fd, text.data(), text.size() - 1, 0) <= 0)
                return {};
            return QByteArray(text.data());
        }

    private:
        int m_fd;
    };

    // How long the thread has stood ready to run without a core, from the scheduler's own
    // account of it (the second figure of the thread's schedstat); 0 where the system keeps
    // none, so that all of a late beat's time off the core counts as waiting.
    static qint64 queuedNs(const QByteArray& schedstat) {
        const QList<QByteArray> figures = schedstat.simplified().split(' ');
        return figures.size() >= 2 ? figures[1].toLongLong() : 0;
    }

    // How many of the thread's page faults had to read from the disk (the twelfth figure of its
    // stat, counted after the name in parentheses); 0 where the system keeps none.
    static qint64 majorFaults(const QByteArray& stat) {
        const qsizetype name = stat.lastIndexOf(')');
        if (name < 0)
            return 0;
        // After the name: the state (the third figure), so the twelfth is the tenth from here.
        const QList<QByteArray> figures = stat.mid(name + 1).simplified().split(' ');
        return figures.size() > 9 ? figures[9].toLongLong() : 0;
    }

    // How long, in all, some task of the machine has stalled for memory (the "some" total of the
    // kernel's memory pressure, in ns); 0 where the system keeps none.
    static qint64 memoryStallNs(const QByteArray& pressure) {
        const qsizetype total = pressure.indexOf("total=");
        if (total < 0)
            return 0;
        const qsizetype end = pressure.indexOf('\n', total);
        return pressure.mid(total + 6, end < 0 ? -1 : end - total - 6).toLongLong() * 1000;
    }

    void beat() {
        judge();
        m_lastBeat = m_lastWall;
    }

    // Judges the stretch since the last beat (or the end of the sandbox's work) and starts the
    // next one. The beat was due a beat after the last, or at once when the sandbox held it up.
    void judge() {
        const qint64 wall = m_clock.nsecsElapsed();
        const qint64 due = std::max(m_lastBeat + qint64(kBeatMs) * 1'000'000, m_lastWall);
        const qint64 cpu = threadTimeNs();
        const qint64 queuedNow = queuedNs(m_schedstat.text());
        const qint64 faultsNow = majorFaults(m_stat.text());
        const qint64 memoryStallNow = memoryStallNs(m_memoryPressure.text());
        const long voluntaryNow = voluntarySwitches();
        const bool paged = faultsNow > m_lastFaults;
        const bool slept = voluntaryNow > m_lastVoluntary;
        const qint64 memoryStalled = memoryStallNow - m_lastMemoryStall;
        m_lastFaults = faultsNow;
        m_lastMemoryStall = memoryStallNow;
        m_lastVoluntary = voluntaryNow;
        const qint64 late = wall - due;
        const qint64 busy = cpu - m_lastCpu;
        const qint64 queued = queuedNow - m_lastQueued;
        const qint64 waiting = wall - m_lastWall - busy - queued;
        const qint64 since = m_lastWall;
        // Off the core, not ready to run, beyond its sleep in the event loop until the beat was due.
        const qint64 waited = waiting - std::max<qint64>(0, due - since);
        m_lastWall = wall;
        m_lastCpu = cpu;
        m_lastQueued = queuedNow;
        const bool overBusy = late > m_busyLimitNs && busy > m_busyLimitNs;
        if (const qint64 own = std::min(late, busy); !m_paused)
            note(own, since, wall);
        const bool overWait =
            slept && !paged && memoryStalled < waited / 2 && late > m_waitLimitNs && waited > m_waitLimitNs;
        if (m_paused || !(overBusy || overWait))
            return;
#ifdef BRAKENVALE_SANITIZED
        // The instrumented build is many times slower: the budget is the shipped program's.
        return;
#endif
        ADD_FAILURE() << "the UI thread served its event loop " << late / 1'000'000 << " ms late"
                      << (overBusy ? "" : ", asleep by its own call") << " (" << busy / 1'000'000
                      << " ms of its own time, " << waited / 1'000'000 << " ms waiting on something, "
                      << queued / 1'000'000 << " ms ready without a core); " << where(since, wall).toStdString();
    }

    void note(qint64 own, qint64 since, qint64 wall) {
        Step& step = m_steps.back();
        if (own <= m_longestOwnNs && own <= step.longestOwnNs && own <= kFrameNs)
            return;
        const QString at = where(since, wall);
        if (own > m_longestOwnNs) {
            m_longestOwnNs = own;
            m_longestOwnWhere = at;
        }
        if (own > step.longestOwnNs) {
            step.longestOwnNs = own;
            step.where = at;
        }
        if (own > kFrameNs)
            m_overAFrame.push_back(Slice{.step = step.name, .ownNs = own, .where = at});
    }

    // The event that took the longest since `since`: the one followed by the widest gap.
    QString where(qint64 since, qint64 now) const {
        const Seen* longest = nullptr;
        qint64 widest = -1;
        const std::size_t n = m_seen.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Seen& seen = m_seen[(m_next + i) % n];
            if (seen.at < since || !seen.className)
                continue;
            const Seen& after = m_seen[(m_next + i + 1) % n];
            const qint64 end = i + 1 < n && after.at >= seen.at ? after.at : now;
            if (end - seen.at > widest) {
                widest = end - seen.at;
                longest = &seen;
            }
        }
        if (!longest)
            return QStringLiteral("no event was being handled");
        return QStringLiteral("handling event type %1 for %2 \"%3\" (in \"%4\") for %5 ms")
            .arg(int(longest->type))
            .arg(QString::fromLatin1(longest->className), longest->name, longest->parentName)
            .arg(widest / 1'000'000);
    }

    QElapsedTimer m_clock;
    std::unique_ptr<JourneySleepSampler> m_sampler;
    QTimer m_beat;
    qint64 m_lastWall = 0;
    qint64 m_lastCpu = 0;
    KernelFile<96> m_schedstat{"/proc/thread-self/schedstat"};
    qint64 m_lastQueued = 0;
    KernelFile<1024> m_stat{"/proc/thread-self/stat"};
    qint64 m_lastFaults = 0;
    KernelFile<256> m_memoryPressure{"/proc/pressure/memory"};
    qint64 m_lastMemoryStall = 0;
    long m_lastVoluntary = 0;
    bool m_paused = false;
    static constexpr qint64 kLongServerWorkNs = 50'000'000;
    qint64 m_serverFrom = 0;
    qint64 m_busyLimitNs = kDefaultBusyLimitNs;
    qint64 m_waitLimitNs = kDefaultWaitLimitNs;
    QMetaObject::Connection m_serverWork;
    quint16 m_serverPort = 0;
    bool m_inServerSocket = false;
    qint64 m_lastBeat = 0;
    qint64 m_longestOwnNs = 0;
    QString m_longestOwnWhere;
    std::vector<Step> m_steps{Step{.name = QStringLiteral("start")}};
    std::vector<Slice> m_overAFrame{};
    std::array<Seen, 512> m_seen{};
    std::size_t m_next = 0;
};

} // namespace brakenvale::test
