/*
 * Kills a separate writer process at unplanned moments, over and over on one box, and checks that
 * no write it had acknowledged is lost. runAndKill starts the child, counts its "ack" lines
 * through a pipe and returns the last index seen. The test then opens the same box itself,
 * compares the stored records with the payload formula the child uses, and picks the next starting
 * index. The child must be dead before that opening, since both processes use the same box.
 */
#include "core/storage/box_file.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace brakenvale {
namespace {

// Starts the writer, lets it acknowledge writes for a random moment, kills it with SIGKILL
// and answers the highest acknowledged index (-1 when none).
qint64 runAndKill(const QString& folder, qint64 first, QRandomGenerator& random) {
    QProcess child;
    child.start(QStringLiteral(BV_BOX_WRITER_CHILD),
                {folder, QStringLiteral("crash_box"), QString::number(first)});
    EXPECT_TRUE(child.waitForStarted(5000));
    qint64 acked = -1;
    bool ready = false;
    // The bound is exclusive, so 1 to 59. It is a minimum: one read may drain several lines and
    // overshoot it.
    const int killAfterAcks = int(random.bounded(1, 60));
    int acks = 0;
    while (child.state() == QProcess::Running && acks < killAfterAcks) {
        if (!child.waitForReadyRead(5000))
            break;
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "ready")
                ready = true;
            else if (line.startsWith("ack ")) {
                acked = line.mid(4).toLongLong();
                ++acks;
            }
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    // Reaping the child also collects what is still in the pipe.
    child.waitForFinished(5000);
    // Acknowledgements printed before the kill landed count too.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("ack "))
            acked = line.mid(4).toLongLong();
    }
    EXPECT_TRUE(ready) << "writer never opened the box";
    return acked;
}

TEST(BoxFileCrashSafety, EveryAcknowledgedWriteSurvivesSigkill) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator random(20240611);
    qint64 next = 0;
    qint64 highest = -1;
    for (int round = 0; round < 30; ++round) {
        const qint64 acked = runAndKill(dir.path(), next, random);
        // A round killed before its first ack answers -1, which must not lower the mark.
        highest = std::max(highest, acked);
        auto opened = BoxFile::open(dir.path(), QStringLiteral("crash_box"));
        ASSERT_TRUE(opened) << "round " << round << ": " << opened.failure().message().toStdString();
        const auto& box = opened.value();
        for (qint64 i = 0; i <= highest; ++i) {
            const auto value = box->value(QStringLiteral("k%1").arg(i));
            ASSERT_TRUE(value) << "round " << round << " lost acknowledged write " << i;
            ASSERT_EQ(value->toString(), QStringLiteral("value-%1-").arg(i).repeated(1 + int(i % 7)));
        }
        if (highest >= 0) {
            // "hot" shares a putAll with its "k" record, so it may run ahead: with 41 acknowledged
            // and 42 landed unacknowledged it holds 42, and the next round starts at 43.
            ASSERT_GE(box->value(QStringLiteral("hot"))->toInteger(), highest);
        }
        EXPECT_TRUE(box->recovery().movedAsidePath.isEmpty()) << "a crash must never look like damage";
        // Continue after whatever landed, acknowledged or not.
        next = std::max(highest, box->value(QStringLiteral("hot")).value_or(QCborValue(-1)).toInteger()) + 1;
    }
    EXPECT_GT(highest, 30);
}

} // namespace
} // namespace brakenvale
