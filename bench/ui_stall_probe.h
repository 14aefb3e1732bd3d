#pragma once

// What a benchmark of a real screen reports beside its time: the longest the UI thread went
// without turning its event loop (a zero-interval timer that notes the gap between its turns,
// so that synchronous work between two turns counts whole) and the process's resident memory.
// Gaps are measured on the wall clock and on the thread's own CPU clock: on a shared, loaded
// machine the second leaves out the time the thread waited for a processor.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <string>

#include <time.h>

#include <benchmark/benchmark.h>

namespace brakenvale::bench {

class UiStallProbe {
public:
    UiStallProbe() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
    }
    // Starts a measured span; the longest gap of every span since `reset` is kept.
    void begin() {
        m_clock.restart();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void end() {
        turn();
        m_timer.stop();
    }
    void reset() {
        m_longest = 0;
        m_longestCpu = 0;
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestCpuMs() const { return double(m_longestCpu) / 1e6; }

    // Turns the event loop until `done` holds (or `turns` passes went by); whether it holds. Each
    // turn also deletes what was handed to `deleteLater`, as the program's running loop does:
    // `processEvents` called outside a running loop leaves it, and a screen that drops widgets
    // that way (a table's editors scrolled out of view) would grow from one iteration to the next.
    template <class Done>
    static bool pumpUntil(Done done, int turns = 100000) {
        for (int i = 0; i < turns && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return done();
    }

private:
    static qint64 threadCpuNs() {
        timespec at{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
        return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
    }
    void turn() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        const qint64 cpu = threadCpuNs();
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestCpu = 0;
};

// The resident set of this process in MB, from /proc (0 where there is none).
// A bench whose work did not run (no rows shown, no file written) says why and makes the program
// fail: `failBench` in the bench, `benchExitCode()` as main's result.
inline bool& benchFailedFlag() {
    static bool failed = false;
    return failed;
}
inline void failBench(benchmark::State& state, const QString& why) {
    benchFailedFlag() = true;
    static std::string message; // the library keeps the pointer
    message = why.toStdString();
    state.SkipWithError(message.c_str());
}
inline void failBench(benchmark::State& state, const char* why) {
    failBench(state, QString::fromUtf8(why));
}
inline int benchExitCode() {
    return benchFailedFlag() ? 1 : 0;
}

inline double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace brakenvale::bench
