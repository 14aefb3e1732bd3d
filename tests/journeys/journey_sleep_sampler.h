#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace brakenvale::test {

namespace sleep_sampler_detail {

// The UI thread's call stack, written by the UI thread itself in the signal the sampler sends it.
inline void* g_frames[64];
inline std::atomic<int> g_frameCount{-1};
inline void takeFrames(int) {
    g_frameCount.store(backtrace(g_frames, 64));
}

} // namespace sleep_sampler_detail

// Where the UI thread sleeps by its own call, for a journey run with BV_JOURNEY_SLEEP_STACKS set:
// a thread beside it looks every millisecond at the kernel's account of the UI thread and, while
// it sleeps outside its event loop's poll, notes the call it sleeps in and the kernel's stack of
// that sleep (where the system shows it), and once a sleep has lasted a few milliseconds the UI
// thread's own call stack (as module+offset, for `addr2line -f -C -e <module> <offset>`). A wait
// the watch can only place in an event is then named down to the lock or the call.
class JourneySleepSampler {
public:
    struct Sleep {
        qint64 fromNs = 0; // CLOCK_MONOTONIC
        qint64 toNs = 0;
        QByteArray syscall{};
        QByteArray kernelStack{};
        QString callStack{};
    };

    explicit JourneySleepSampler(pid_t tid) : m_tid(tid) {
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder now, not inside the signal
        struct sigaction action {};
        action.sa_handler = &sleep_sampler_detail::takeFrames;
        action.sa_flags = SA_RESTART;
        sigaction(kSignal, &action, nullptr);
        m_thread = std::thread([this] { run(); });
    }
    ~JourneySleepSampler() {
        m_stop.store(true);
        m_thread.join();
        signal(kSignal, SIG_DFL);
    }
    JourneySleepSampler(const JourneySleepSampler&) = delete;
    JourneySleepSampler& operator=(const JourneySleepSampler&) = delete;

    static qint64 nowNs() {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    // The sleeps that ended, of `atLeastNs` or more, oldest first.
    std::vector<Sleep> sleeps(qint64 atLeastNs) const {
        std::lock_guard lock(m_mutex);
        std::vector<Sleep> out;
        for (const Sleep& s : m_sleeps)
            if (s.toNs - s.fromNs >= atLeastNs)
                out.push_back(s);
        return out;
    }

private:
    static inline const int kSignal = SIGRTMIN + 3;
    static constexpr qint64 kCallStackAfterNs = 5'000'000;
    static constexpr qint64 kKeptFromNs = 5'000'000;

    static QByteArray readAll(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        QByteArray out(8192, '\0');
        const ssize_t n = ::read(fd, out.data(), out.size() - 1);
        ::close(fd);
        out.resize(n > 0 ? n : 0);
        return out;
    }

    // The event loop's own sleep until its next event.
    static bool pollCall(long nr) {
        return nr == SYS_poll || nr == SYS_ppoll || nr == SYS_epoll_wait || nr == SYS_epoll_pwait || nr == SYS_select ||
               nr == SYS_pselect6;
    }

    QString callStack() const {
        sleep_sampler_detail::g_frameCount.store(-1);
        ::syscall(SYS_tgkill, ::getpid(), m_tid, kSignal);
        for (int i = 0; i < 200 && sleep_sampler_detail::g_frameCount.load() < 0; ++i) {
            timespec pause{.tv_sec = 0, .tv_nsec = 50'000};
            nanosleep(&pause, nullptr);
        }
        QString out;
        for (int i = 0; i < sleep_sampler_detail::g_frameCount.load(); ++i) {
            Dl_info info{};
            const void* at = sleep_sampler_detail::g_frames[i];
            if (dladdr(at, &info))
                out += QStringLiteral("    %1+0x%2 %3\n")
                           .arg(QString::fromLocal8Bit(info.dli_fname),
                                QString::number(quintptr(at) - quintptr(info.dli_fbase), 16),
                                QString::fromLatin1(info.dli_sname ? info.dli_sname : ""));
        }
        return out;
    }

    void run() {
        const QByteArray base = "/proc/self/task/" + QByteArray::number(m_tid) + '/';
        const QByteArray statPath = base + "stat", syscallPath = base + "syscall", stackPath = base + "stack";
        Sleep current;
        while (!m_stop.load()) {
            const QByteArray stat = readAll(statPath);
            const qsizetype name = stat.lastIndexOf(')');
            const char state = name >= 0 && name + 2 < stat.size() ? stat[name + 2] : 'R';
            QByteArray call;
            bool asleep = state == 'S' || state == 'D';
            if (asleep) {
                call = readAll(syscallPath).trimmed();
                asleep = call != "running" && !pollCall(call.split(' ').value(0).toLong());
            }
            const qint64 now = nowNs();
            if (asleep && current.fromNs == 0) {
                current = Sleep{.fromNs = now, .toNs = now, .syscall = call, .kernelStack = readAll(stackPath)};
            } else if (asleep) {
                current.toNs = now;
                if (current.callStack.isEmpty() && now - current.fromNs > kCallStackAfterNs)
                    current.callStack = callStack();
            } else if (current.fromNs != 0) {
                if (current.toNs - current.fromNs >= kKeptFromNs) {
                    std::lock_guard lock(m_mutex);
                    m_sleeps.push_back(current);
                }
                current = {};
            }
            timespec pause{.tv_sec = 0, .tv_nsec = 1'000'000};
            nanosleep(&pause, nullptr);
        }
    }

    pid_t m_tid;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Sleep> m_sleeps{};
    std::thread m_thread;
};

} // namespace brakenvale::test
