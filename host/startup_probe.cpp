#include "host/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace brakenvale::host {
namespace {

qint64 probeClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// One "Name:   123 kB" line of /proc/self/status, in kB; -1 when absent.
qint64 probeStatusKb(const QByteArray& status, const char* name) {
    const QByteArray key = QByteArray(name) + ':';
    const qsizetype at = status.indexOf(key);
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    QByteArray value = status.mid(at + key.size(), end < 0 ? -1 : end - at - key.size()).trimmed();
    if (value.endsWith(" kB"))
        value.chop(3);
    bool ok = false;
    const qint64 kb = value.trimmed().toLongLong(&ok);
    return ok ? kb : -1;
}

// Milliseconds since the kernel started this process (field 22 of /proc/self/stat, counted
// on the boot clock in clock ticks); -1 when unreadable.
double probeKernelElapsedMs() {
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces and parentheses: the fields count from the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 3 (state) is fields[0], so field 22 (starttime) is fields[19].
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const double ticks = fields[19].toDouble(&ok);
    const long hz = sysconf(_SC_CLK_TCK);
    if (!ok || hz <= 0)
        return -1;
    return double(probeClockNs(CLOCK_BOOTTIME)) / 1e6 - ticks * 1000.0 / double(hz);
}

// With BRAKENVALE_STARTUP_PROBE_MAPS naming a file, the resident kB of every mapped file at the
// first paint go there, one "<kB> <path>" line per file (anonymous mappings under "[anon]"),
// largest first: where the resident memory of the sign-in page sits.
void writeProbeMappings() {
    const QByteArray target = qgetenv("BRAKENVALE_STARTUP_PROBE_MAPS");
    if (target.isEmpty())
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, qint64> residentKb;
    QByteArray current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0)))) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            current = fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArrayLiteral("[anon]");
        } else if (line.startsWith("Rss:")) {
            residentKb[current] += probeStatusKb(line, "Rss");
        }
    }
    QList<QPair<qint64, QByteArray>> rows;
    for (auto it = residentKb.cbegin(); it != residentKb.cend(); ++it)
        rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QFile out(QString::fromLocal8Bit(target));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const auto& [kb, path] : rows)
        out.write(QByteArray::number(kb) + ' ' + path + '\n');
}

// With BRAKENVALE_STARTUP_PROBE_PAGES naming a file, the executable's pages resident in this
// process at the first paint go there, one line per page: its address in the executable as
// linked (hexadecimal, as `nm` and the link map give them) and the mapping's permissions. A page
// counts when /proc/self/pagemap has its present bit, which a page of the file's cache mapped in
// around a touched one (fault-around) has too: these are the pages the process is charged for.
void writeProbePages() {
    const QByteArray target = qgetenv("BRAKENVALE_STARTUP_PROBE_PAGES");
    if (target.isEmpty())
        return;
    char executable[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    QFile out(QString::fromLocal8Bit(target));
    if (length <= 0 || !maps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly) ||
        !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QByteArray path(executable, length);
    const quint64 pageSize = quint64(sysconf(_SC_PAGESIZE));
    quint64 base = 0;
    bool haveBase = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.mid(5).join(' ') != path)
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        const quint64 start = range.value(0).toULongLong(nullptr, 16);
        const quint64 end = range.value(1).toULongLong(nullptr, 16);
        // The first mapping (file offset 0) sits at the executable's link address 0.
        if (!haveBase) {
            base = start - fields[2].toULongLong(nullptr, 16);
            haveBase = true;
        }
        const quint64 pages = (end - start) / pageSize;
        QByteArray entries(qsizetype(pages * 8), '\0');
        if (!pagemap.seek(qint64(start / pageSize * 8)) ||
            pagemap.read(entries.data(), entries.size()) != entries.size())
            continue;
        for (quint64 page = 0; page < pages; ++page) {
            quint64 entry = 0;
            std::memcpy(&entry, entries.constData() + page * 8, sizeof entry);
            if (entry & (quint64(1) << 63))
                out.write(QByteArray::number(start + page * pageSize - base, 16) + ' ' + fields[1] + '\n');
        }
    }
}

} // namespace

void StartupProbe::installIfRequested(QCoreApplication& app) {
    const char* value = std::getenv("BRAKENVALE_STARTUP_PROBE");
    if (!value || !*value)
        return;
    char* end = nullptr;
    const long long launch = std::strtoll(value, &end, 10);
    // A launch moment is a plausible epoch in nanoseconds (after 2001); "1" and the like are not.
    const qint64 launchNs = (end && *end == '\0' && launch > 1'000'000'000'000'000'000LL) ? launch : 0;
    new StartupProbe(app, launchNs);
}

StartupProbe::StartupProbe(QCoreApplication& app, qint64 launchEpochNs)
    : QObject(&app), m_launchEpochNs(launchEpochNs) {
    app.installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!m_painted && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("login_card")) {
        m_painted = true;
        // Measured once this paint pass is over and its frame has gone to the screen.
        QTimer::singleShot(0, this, [this] { report(); });
    }
    return false;
}

void StartupProbe::report() {
    const double elapsedMs =
        m_launchEpochNs > 0 ? double(probeClockNs(CLOCK_REALTIME) - m_launchEpochNs) / 1e6 : probeKernelElapsedMs();
    QByteArray status;
    QFile file(QStringLiteral("/proc/self/status"));
    if (file.open(QIODevice::ReadOnly))
        status = file.readAll();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("startup-probe first-paint-ms=%.1f cpu-ms=%.1f page-faults=%lld peak-rss-kb=%lld rss-kb=%lld "
                "anon-kb=%lld file-kb=%lld shmem-kb=%lld start=%s\n",
                elapsedMs, cpuMs, static_cast<long long>(usage.ru_minflt + usage.ru_majflt),
                static_cast<long long>(probeStatusKb(status, "VmHWM")),
                static_cast<long long>(probeStatusKb(status, "VmRSS")),
                static_cast<long long>(probeStatusKb(status, "RssAnon")),
                static_cast<long long>(probeStatusKb(status, "RssFile")),
                static_cast<long long>(probeStatusKb(status, "RssShmem")), m_launchEpochNs > 0 ? "launch" : "kernel");
    std::fflush(stdout);
    writeProbeMappings();
    writeProbePages();
    QCoreApplication::exit(0);
}

} // namespace brakenvale::host
