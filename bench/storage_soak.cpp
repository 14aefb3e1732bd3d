// Soak of the box store's crash safety: starts the writer child, kills it with SIGKILL at a
// random moment, reopens the box and checks every acknowledged write, N times (default 1000).
// Prints lost writes and failed opens. Not run by the test script.
//   bench_storage_soak [rounds]
#include "core/storage/box_file.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

using brakenvale::BoxFile;

// Runs rounds against one box in one temporary directory, so each round reopens what the earlier
// kills left behind. The child gets the first number to write and reports numbers back in "ack"
// lines; the highest one seen sets how far the check of keys k<number> goes. The exit code is 0
// when no key was lost and no open failed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    qint64 next = 0, highest = -1, lost = 0, failedOpens = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(BV_BOX_WRITER_CHILD), {dir.path(), QStringLiteral("soak"), QString::number(next)});
        child.waitForStarted(5000);
        const int killAfter = int(random.bounded(1, 80));
        int acks = 0;
        // The kill comes after 1 to 79 acknowledgements, or sooner if the child ends or stays
        // silent for five seconds.
        while (child.state() == QProcess::Running && acks < killAfter && child.waitForReadyRead(5000)) {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("ack ")) {
                    highest = std::max(highest, line.mid(4).toLongLong());
                    ++acks;
                }
            }
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(5000);
        // Acknowledgements printed just before the kill may still be unread. Without this pass
        // those writes would go unchecked. A last line cut short gives a smaller number, which max
        // ignores.
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("ack "))
                highest = std::max(highest, line.mid(4).toLongLong());
        auto opened = BoxFile::open(dir.path(), QStringLiteral("soak"));
        if (!opened) {
            ++failedOpens;
            continue;
        }
        const auto& box = opened.value();
        // Checks the numbers from this round's start; if nothing new was acknowledged, highest is
        // below next and the loop does nothing. After a failed open next stays put, so the
        // following round covers that range too.
        for (qint64 i = next; i <= highest; ++i)
            if (!box->contains(QStringLiteral("k%1").arg(i)))
                ++lost;
        // The box may hold a number whose acknowledgement never arrived, so the larger one counts:
        // highest 41 and hot 43 continue at 44.
        next = std::max(highest, box->value(QStringLiteral("hot")).value_or(QCborValue(-1)).toInteger()) + 1;
    }
    std::printf("rounds %d, acknowledged writes %lld, lost writes %lld, failed opens %lld\n", rounds,
                static_cast<long long>(highest + 1), static_cast<long long>(lost), static_cast<long long>(failedOpens));
    return lost == 0 && failedOpens == 0 ? 0 : 1;
}
