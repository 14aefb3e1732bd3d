#pragma once

#include <QObject>

class QCoreApplication;

namespace brakenvale::host {

// A measuring aid for start-up work: with BRAKENVALE_STARTUP_PROBE set, the program prints, once
// the sign-in card ("login_card") has been painted for the first time, the time since the process
// started and its peak memory, then ends. The variable's value may be the launch moment in
// nanoseconds since the epoch (`date +%s%N`), which is exact; any other value takes the
// process's own start time from the kernel (10 ms steps). Without the variable nothing is
// installed and nothing changes.
//
// The line on standard output reads
//   startup-probe first-paint-ms=<ms> cpu-ms=<ms> page-faults=<n> peak-rss-kb=<kB> rss-kb=<kB>
//                 anon-kb=<kB> file-kb=<kB> shmem-kb=<kB> start=<launch|kernel>
// (cpu-ms: user and system time of the whole process so far, less sensitive to a busy machine;
// page-faults: the process's page faults so far, which cost much of the start-up on a virtual
// machine and do not depend on its load;
// anon, file and shmem split the resident memory: heap, mapped libraries and files, shared
// memory such as the window's image on an X display).
// With BRAKENVALE_STARTUP_PROBE_MAPS naming a file as well, the resident memory of every mapped
// file at that moment goes there, largest first ("<kB> <path>" lines); with
// BRAKENVALE_STARTUP_PROBE_PAGES, the executable's resident pages ("<address> <permissions>"
// lines, the address as linked).
class StartupProbe : public QObject {
public:
    // Installs the probe on the application when the variable is set; otherwise does nothing.
    static void installIfRequested(QCoreApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupProbe(QCoreApplication& app, qint64 launchEpochNs);
    void report();

    qint64 m_launchEpochNs = 0;
    bool m_painted = false;
};

} // namespace brakenvale::host
