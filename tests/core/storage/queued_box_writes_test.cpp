// Writes queued on a box's writer thread: they land in the order they were made, a waiting one
// is superseded by a later write of the same keys, reads answer them at once, a failure comes
// back to its caller with the file's value, and closing the box writes what is queued.
#include "core/storage/box_file.h"

#include "tests/support/run_task.h"

#include <QCborValue>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <vector>

#include <sys/resource.h>

namespace brakenvale {
namespace {

using Written = QCoro::Task<Result<Unit>>;

class QueuedBoxWritesTest : public ::testing::Test {
protected:
    std::shared_ptr<BoxFile> open() {
        auto opened = BoxFile::open(m_dir.path(), QStringLiteral("box"));
        EXPECT_TRUE(opened) << (opened ? "" : opened.failure().message().toStdString());
        return opened ? opened.value() : nullptr;
    }
    static Result<Unit> landed(Written task) {
        const std::optional<Result<Unit>> done = test::runTask(std::move(task));
        return done ? *done : Result<Unit>(CacheFailure(QStringLiteral("the write never ended")));
    }
    static QList<QCborValue> keys(std::initializer_list<const char*> names) {
        QList<QCborValue> out;
        for (const char* name : names)
            out.append(QCborValue(QLatin1String(name)));
        return out;
    }

    QTemporaryDir m_dir;
};

TEST_F(QueuedBoxWritesTest, WritesLandInTheOrderTheyWereMade) {
    // Puts and removals of a few keys, queued as fast as they come: the file ends as a model of
    // the same sequence does, whatever the writer had in hand at each one.
    std::map<QString, qint64> model;
    {
        auto box = open();
        std::vector<Written> writes;
        for (qint64 i = 0; i < 300; ++i) {
            const QString key = QStringLiteral("k%1").arg(i % 7);
            if (i % 5 == 3) {
                writes.push_back(box->queueRemoveAll({QCborValue(key)}));
                model.erase(key);
            } else {
                writes.push_back(box->queuePutAll({{QCborValue(key), i}, {QCborValue(QStringLiteral("hot")), i}}));
                model[key] = i;
                model[QStringLiteral("hot")] = i;
            }
            if (i == 150) {
                ASSERT_TRUE(box->put(QStringLiteral("plain"), i)) << "a plain write waits its turn";
                model[QStringLiteral("plain")] = i;
            }
        }
        for (Written& write : writes)
            ASSERT_TRUE(landed(std::move(write)));
    }
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->size(), int(model.size()));
    for (const auto& [key, value] : model)
        EXPECT_EQ(reopened->value(key).value_or(QCborValue()).toInteger(), value) << key.toStdString();
}

TEST_F(QueuedBoxWritesTest, AWaitingWriteIsSupersededByALaterWriteOfTheSameKeys) {
    auto box = open();
    box->pauseWriting();
    std::vector<Written> writes;
    for (int i = 1; i <= 8; ++i)
        writes.push_back(box->queuePut(QStringLiteral("k"), i));
    writes.push_back(box->queuePut(QStringLiteral("other"), 0));
    // With a write of another key between them, the earlier one keeps its place.
    writes.push_back(box->queuePut(QStringLiteral("k"), 9));
    box->resumeWriting();
    for (Written& write : writes)
        EXPECT_TRUE(landed(std::move(write))) << "a superseded write completes with the one that replaced it";
    // Eight writes of "k" reached the file as one, then "other", then "k" once more.
    EXPECT_EQ(box->deadRecords(), 1);
    box.reset();
    EXPECT_EQ(open()->value(QStringLiteral("k"))->toInteger(), 9);
}

TEST_F(QueuedBoxWritesTest, ReadsAnswerAQueuedWriteAtOnce) {
    auto box = open();
    ASSERT_TRUE(box->putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}}));
    box->pauseWriting();
    Written put = box->queuePutAll({{QStringLiteral("a"), 2}, {QStringLiteral("c"), 3}});
    Written removal = box->queueRemoveAll(keys({"b"}));
    EXPECT_EQ(box->value(QStringLiteral("a"))->toInteger(), 2);
    EXPECT_EQ(box->value(QStringLiteral("c"))->toInteger(), 3);
    EXPECT_FALSE(box->contains(QStringLiteral("b")));
    EXPECT_EQ(box->keys(), keys({"a", "c"}));
    EXPECT_EQ(box->writesInFlight(), 2);
    box->resumeWriting();
    ASSERT_TRUE(landed(std::move(put)));
    ASSERT_TRUE(landed(std::move(removal)));
    EXPECT_EQ(box->writesInFlight(), 0);
    EXPECT_EQ(box->keys(), keys({"a", "c"}));
    EXPECT_EQ(box->value(QStringLiteral("a"))->toInteger(), 2);
}

// The file may grow no further: the write fails on the writer, its caller gets the failure, and
// reads answer what the file holds again. The next write goes through.
TEST_F(QueuedBoxWritesTest, AFailedWriteIsReportedAndReadsGoBackToTheFile) {
    auto box = open();
    ASSERT_TRUE(box->put(QStringLiteral("a"), QStringLiteral("kept")));
    const QString path = BoxFile::filePath(m_dir.path(), QStringLiteral("box"));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = before;
    capped.rlim_cur = rlim_t(QFileInfo(path).size() + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
    Written tooLong = box->queuePut(QStringLiteral("a"), QString(4096, QLatin1Char('x')));
    EXPECT_EQ(box->value(QStringLiteral("a"))->toString().size(), 4096) << "read before it lands";
    const Result<Unit> failed = landed(std::move(tooLong));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);

    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.failure().message().contains(QStringLiteral("Cannot write box")))
        << failed.failure().message().toStdString();
    EXPECT_EQ(box->value(QStringLiteral("a"))->toString(), QStringLiteral("kept"));
    EXPECT_TRUE(landed(box->queuePut(QStringLiteral("b"), 2)));
    box.reset();
    auto reopened = open();
    EXPECT_EQ(reopened->value(QStringLiteral("a"))->toString(), QStringLiteral("kept"));
    EXPECT_EQ(reopened->value(QStringLiteral("b"))->toInteger(), 2);
    EXPECT_EQ(reopened->recovery().droppedTailBytes, 0) << "the cut-off write left no torn tail";
}

TEST_F(QueuedBoxWritesTest, ClosingTheBoxWritesWhatIsQueued) {
    auto box = open();
    std::vector<Written> writes;
    for (int i = 0; i < 40; ++i)
        writes.push_back(box->queuePut(QStringLiteral("k%1").arg(i), QString(2000, QLatin1Char('a' + i % 26))));
    box.reset(); // the last owner lets go while the writer still has most of them
    for (Written& write : writes)
        EXPECT_TRUE(landed(std::move(write))) << "the caller hears of its write after the close";
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->size(), 40);
}

TEST_F(QueuedBoxWritesTest, AWriteNotWrittenWithinTheBoundIsDroppedWithAFailure) {
    auto box = open();
    ASSERT_TRUE(box->put(QStringLiteral("a"), 1));
    box->pauseWriting();
    Written held = box->queuePut(QStringLiteral("a"), 2);
    EXPECT_FALSE(box->drain(std::chrono::milliseconds(20)));
    const Result<Unit> dropped = landed(std::move(held));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(box->value(QStringLiteral("a"))->toInteger(), 1);
    box->resumeWriting();
    EXPECT_TRUE(box->drain(std::chrono::milliseconds(20)));
    box.reset();
    EXPECT_EQ(open()->value(QStringLiteral("a"))->toInteger(), 1);
}

// A box read on a worker is used on the thread that asked for it: its queued writes complete
// there, and it holds what the file held.
TEST_F(QueuedBoxWritesTest, ABoxOpenedOffTheThreadCompletesItsWritesOnTheAskingThread) {
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("kept"), QString(100000, QLatin1Char('k'))));
    }
    std::optional<Result<std::shared_ptr<BoxFile>>> opened =
        test::runTask(BoxFile::openOffThread(m_dir.path(), QStringLiteral("box")));
    ASSERT_TRUE(opened && *opened);
    std::shared_ptr<BoxFile> box = opened->value();
    opened.reset();
    EXPECT_EQ(box->value(QStringLiteral("kept"))->toString().size(), 100000);
    EXPECT_TRUE(landed(box->queuePut(QStringLiteral("new"), 1)));
    EXPECT_TRUE(box->put(QStringLiteral("plain"), 2));
    box.reset();
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->size(), 3);
}

} // namespace
} // namespace brakenvale
