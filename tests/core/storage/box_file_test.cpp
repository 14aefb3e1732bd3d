/*
 * Checks that a box file keeps its entries through reopening, torn writes, flipped bits,
 * compaction and contested locks. Most tests follow one path: write through an open box, close it,
 * inspect or alter the raw file, then reopen and compare values and the recovery report. Closing
 * comes first because a second open is refused while a holder lives, even inside the same process.
 * Two outcomes of damage are kept apart throughout: an unfinished tail is cut off in place, while
 * a whole but unreadable record sends the old file aside and starts a fresh box with the records
 * before it. The last test covers the opener that shares one box among several askers.
 */
#include "core/storage/box_file.h"
#include "core/storage/shared_box_opener.h"

#include "tests/support/read_only_folder.h"
#include "tests/support/run_task.h"
#include "tests/support/stored_zip.h"
#include "tests/support/sync_counter.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>

namespace brakenvale {
namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty
// folder. The raw helpers work on the default name "box", the same one open() uses without an
// argument.
class BoxFileTest : public ::testing::Test {
protected:
    // A failed open is recorded as a non-fatal failure and gives null, so the test body goes on.
    // Tests where opening is itself in doubt assert the pointer before they use it.
    std::shared_ptr<BoxFile> open(const QString& name = QStringLiteral("box")) {
        auto opened = BoxFile::open(m_dir.path(), name);
        EXPECT_TRUE(opened) << (opened ? "" : opened.failure().message().toStdString());
        return opened ? opened.value() : nullptr;
    }
    QString path(const QString& name = QStringLiteral("box")) const { return BoxFile::filePath(m_dir.path(), name); }
    // Reads through a handle of its own, so it also works while a box is open; the compaction
    // tests depend on that.
    QByteArray bytes() const {
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // ASSERT_TRUE returns from this helper alone, not from the calling test. The QFile closes on
    // return, so the data has reached the file before the caller opens the box.
    void writeBytes(const QByteArray& data) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }

    // Deleted with its contents when the fixture is destroyed. The boxes are locals of the test
    // bodies, so they are gone by then.
    QTemporaryDir m_dir;
};

TEST_F(BoxFileTest, ValuesKeepTheirKindAcrossReopen) {
    {
        // The inner scope destroys the box, which frees it for the open below; the values checked
        // there come from the file and not from this object's memory.
        auto box = open();
        QCborMap map;
        map.insert(QStringLiteral("n"), 1.5);
        // The values sit at the edges where a kind could be lost: 1 << 40 does not fit in 32 bits,
        // 2.0 could collapse into the integer 2, and the key 7 is an integer and not the text "7".
        ASSERT_TRUE(box->putAll({{QStringLiteral("text"), QStringLiteral("héllo")},
                                 {QStringLiteral("flag"), true},
                                 {QStringLiteral("int"), qint64(1) << 40},
                                 {QStringLiteral("real"), 2.0},
                                 {QStringLiteral("list"), QCborArray{1, QStringLiteral("a")}},
                                 {QStringLiteral("map"), map},
                                 {7, QStringLiteral("integer key")}}));
        // The removal follows the put of the same key, so replaying the file must apply both in
        // order for the key to end up absent.
        ASSERT_TRUE(box->remove(QStringLiteral("flag")));
    }
    auto box = open();
    EXPECT_EQ(box->value(QStringLiteral("text"))->toString(), QStringLiteral("héllo"));
    EXPECT_FALSE(box->contains(QStringLiteral("flag")));
    EXPECT_TRUE(box->value(QStringLiteral("int"))->isInteger());
    EXPECT_EQ(box->value(QStringLiteral("int"))->toInteger(), qint64(1) << 40);
    EXPECT_TRUE(box->value(QStringLiteral("real"))->isDouble()) << "a whole real stays a real";
    EXPECT_EQ(box->value(QStringLiteral("list"))->toArray().size(), 2);
    EXPECT_EQ(box->value(QStringLiteral("map"))->toMap().value(QStringLiteral("n")).toDouble(), 1.5);
    EXPECT_EQ(box->value(7)->toString(), QStringLiteral("integer key"));
}

TEST_F(BoxFileTest, TornTailKeepsEveryWholeRecord) {
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("a"), 1));
        ASSERT_TRUE(box->put(QStringLiteral("b"), 2));
    }
    // The file with records a and b alone. Its size marks where the third record starts, which the
    // cuts below are measured from.
    const QByteArray whole = bytes();
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("c"), QStringLiteral("torn away")));
    }
    const QByteArray withC = bytes();
    // Every cut inside the last record, and a grown size filled with zeros.
    QList<QByteArray> damaged;
    // The cuts leave 1, 4, 7, 10 and so on bytes of the last record, so some fall inside its
    // 8-byte frame head and the others inside its payload.
    for (qsizetype cut = whole.size() + 1; cut < withC.size(); cut += 3)
        damaged.append(withC.left(cut));
    // An all-zero tail reads as a frame of length 0 with checksum 0, and the CRC-32 of no bytes is
    // 0. The checksum alone would therefore accept it, so this case needs its own handling.
    damaged.append(whole + QByteArray(withC.size() - whole.size(), '\0'));
    for (const QByteArray& data : damaged) {
        writeBytes(data);
        auto box = open();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->value(QStringLiteral("a"))->toInteger(), 1);
        EXPECT_EQ(box->value(QStringLiteral("b"))->toInteger(), 2);
        EXPECT_FALSE(box->contains(QStringLiteral("c")));
        // A tail that was still being written holds nothing that was confirmed, so it is dropped
        // without keeping a copy of the file.
        EXPECT_TRUE(box->recovery().movedAsidePath.isEmpty());
        // The box is writable after the repair and the new record lands after the cut.
        ASSERT_TRUE(box->put(QStringLiteral("d"), 4));
        box.reset();
        EXPECT_EQ(open()->value(QStringLiteral("d"))->toInteger(), 4);
    }
}

// A new box is made without waiting on the disk on the opening thread (the UI thread at start);
// its first record makes the file's name durable with it. What a crash can leave of an empty
// box's unsynced header (nothing, a part, the zeros of data that never landed) opens as an empty
// box, with nothing moved aside.
TEST_F(BoxFileTest, ANewBoxIsMadeUnsyncedAndItsFirstRecordSyncsItsName) {
    // Counted on this thread alone, because the claim is about what the opening thread waits for.
    // The puts below are counted over all threads, so those checks hold whichever thread does the
    // sync.
    const int openerBefore = test::syncsOnThisThread();
    auto box = open();
    ASSERT_TRUE(box);
    EXPECT_EQ(test::syncsOnThisThread(), openerBefore) << "making the box waited on the disk";
    const int before = test::syncsOnAnyThread();
    ASSERT_TRUE(box->put(QStringLiteral("a"), 1));
    // At least two, since the file's data and the folder entry that names it are separate syncs.
    // The later put is held to exactly one, which shows that the folder is not synced again.
    EXPECT_GE(test::syncsOnAnyThread() - before, 2) << "the first record syncs the file and its folder";
    const int afterFirst = test::syncsOnAnyThread();
    ASSERT_TRUE(box->put(QStringLiteral("b"), 2));
    EXPECT_EQ(test::syncsOnAnyThread() - afterFirst, 1) << "later records sync their file alone";
    box.reset();

    // The header takes 8 bytes, so these stand for a file with no data, half a header, a full
    // header of zeros and a part of one. A put and a second reopen then show that the header was
    // repaired on disk too.
    for (const QByteArray& left : {QByteArray(), QByteArray("BVHI"), QByteArray(8, '\0'), QByteArray(3, '\0')}) {
        SCOPED_TRACE(left.toHex().toStdString());
        writeBytes(left);
        auto reopened = open();
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->size(), 0);
        EXPECT_TRUE(reopened->recovery().movedAsidePath.isEmpty());
        ASSERT_TRUE(reopened->put(QStringLiteral("kept"), true));
        reopened.reset();
        EXPECT_TRUE(open()->contains(QStringLiteral("kept")));
    }
}

TEST_F(BoxFileTest, DamageBeforeTheEndIsMovedAsideNotDeleted) {
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("a"), QStringLiteral("first")));
        ASSERT_TRUE(box->put(QStringLiteral("b"), QStringLiteral("second")));
        ASSERT_TRUE(box->put(QStringLiteral("c"), QStringLiteral("third")));
    }
    QByteArray data = bytes();
    // CBOR stores this ASCII text as plain bytes, so it can be found in the raw file. Changing one
    // letter leaves the record's length right but breaks its checksum, and a whole third record
    // still follows, so this cannot be taken for a torn tail.
    const qsizetype second = data.indexOf("second");
    data[second] = 'X';
    writeBytes(data);

    auto box = open();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->value(QStringLiteral("a"))->toString(), QStringLiteral("first"));
    // Record c is intact on disk but lies behind the damage, so it is not loaded either; it
    // survives in the file moved aside.
    EXPECT_EQ(box->size(), 1) << "records after the damage cannot be trusted";
    ASSERT_FALSE(box->recovery().movedAsidePath.isEmpty());
    QFile aside(box->recovery().movedAsidePath);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), data) << "the damaged file is kept whole";

    // Here even the header is wrong, so there is no leading record to save: the box comes back
    // empty and the file is still kept.
    writeBytes("not a box file at all");
    box.reset();
    box = open();
    EXPECT_EQ(box->size(), 0);
    EXPECT_FALSE(box->recovery().movedAsidePath.isEmpty());
}

// A record framed by hand: its length and its CRC-32 (IEEE, reflected) before it.
QByteArray handMadeFrame(const QByteArray& payload) {
    // Bytes 0 to 3 hold the payload size, low byte first, and bytes 4 to 7 the checksum of the
    // payload alone. The payload ff ff ff becomes 11 bytes that begin 03 00 00 00. The length is
    // not covered by the checksum, which is why flipped length bits get a test of their own.
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    qToLittleEndian<quint32>(test::crc32Of(payload), out.data() + 4);
    return out + payload;
}

// Collects the storage log while it lives.
class StorageLogCapture {
public:
    // Qt takes a plain function pointer as message handler, with no object attached, so the lines
    // live in a static list. It is cleared here so that an earlier capture's lines cannot satisfy
    // a later check. Two captures alive at once would share the list.
    StorageLogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&StorageLogCapture::handle);
    }
    // Restoring in the destructor also covers the early return of a failed ASSERT, so later tests
    // do not log into this list.
    ~StorageLogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Messages are stored and not passed on to the previous handler, so they stay out of the test
    // output unless a failing check prints them.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Flips each of the 32 length bits in each of three records, 96 rounds in all. A wrong length can
// point past the end of the file and so look like a torn tail; cutting there would destroy whole
// records, so each round demands that the file is moved aside intact.
TEST_F(BoxFileTest, AFlippedLengthBitNeverLosesRecordsUnkept) {
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("a"), QStringLiteral("first")));
        ASSERT_TRUE(box->put(QStringLiteral("b"), QStringLiteral("second")));
        ASSERT_TRUE(box->put(QStringLiteral("c"), QStringLiteral("third")));
    }
    const QByteArray original = bytes();
    // The offsets of the three frames.
    QList<qsizetype> frames;
    // Starts behind the 8-byte header and hops from frame to frame: a frame at 8 with a 20-byte
    // payload puts the next one at 8 + 8 + 20 = 36.
    for (qsizetype at = 8; at < original.size();) {
        frames.append(at);
        at += 8 + qFromLittleEndian<quint32>(original.constData() + at);
    }
    ASSERT_EQ(frames.size(), 3);
    for (int record = 0; record < frames.size(); ++record) {
        for (int bit = 0; bit < 32; ++bit) {
            SCOPED_TRACE(testing::Message() << "record " << record << ", bit " << bit);
            QByteArray data = original;
            // bit / 8 picks the byte and bit % 8 the bit inside it. Bit 13 is bit 5 of the second
            // byte and changes the stored length by 8192.
            data[frames[record] + bit / 8] = char(data[frames[record] + bit / 8] ^ (1 << (bit % 8)));
            writeBytes(data);
            // All rounds share one folder, so the lock and the files moved aside by the round
            // before are cleared to let each round start alike.
            QFile::remove(BoxFile::lockPath(m_dir.path(), QStringLiteral("box")));
            for (const QString& old : QDir(m_dir.path()).entryList({QStringLiteral("box.hive.corrupt-*")}))
                QFile::remove(QDir(m_dir.path()).filePath(old));
            // Installed before the open, since the open is what reports the file it moved aside.
            StorageLogCapture log;
            auto box = open();
            ASSERT_TRUE(box);
            // Each record holds one new key, so the index of the damaged record equals the number
            // of entries before it: damage in record 2 leaves a and b.
            EXPECT_EQ(box->size(), record) << "the records before the damage are read";
            EXPECT_EQ(box->recovery().droppedTailBytes, 0) << "a whole record is no torn tail";
            ASSERT_FALSE(box->recovery().movedAsidePath.isEmpty());
            QFile aside(box->recovery().movedAsidePath);
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), data) << "the damaged file is kept whole";
            EXPECT_TRUE(log.text().contains(box->recovery().movedAsidePath)) << log.text().toStdString();
            EXPECT_TRUE(log.text().contains(path())) << log.text().toStdString();
            // The fresh box is whole and writable.
            ASSERT_TRUE(box->put(QStringLiteral("d"), 4));
            box.reset();
            auto reopened = open();
            // The entries saved from before the damage plus d. They come from the fresh file, so
            // the open above must have written them there and not just held them in memory.
            EXPECT_EQ(reopened->size(), record + 1);
            EXPECT_TRUE(reopened->recovery().movedAsidePath.isEmpty());
        }
    }
}

TEST_F(BoxFileTest, ALastRecordThatPassesItsChecksumButDoesNotParseIsKeptAside) {
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("a"), 1));
    }
    const QByteArray good = bytes();
    // Each payload gets a correct frame and checksum, so the fault shows up only when it is
    // parsed: a text in place of the list, an unknown operation number, a number outside the range
    // of integer types, and bytes that are not CBOR.
    const QList<QByteArray> payloads = {
        QCborValue(QStringLiteral("not a list of operations")).toCbor(),
        QCborValue(QCborArray{QCborArray{3, QStringLiteral("k")}}).toCbor(),          // no such operation
        QCborValue(QCborArray{QCborArray{1.0e300, QStringLiteral("k"), 1}}).toCbor(), // a kind no integer holds
        QByteArray("\xff\xff\xff", 3),                                                // not CBOR
    };
    for (const QByteArray& payload : payloads) {
        SCOPED_TRACE(payload.toHex().toStdString());
        const QByteArray data = good + handMadeFrame(payload);
        writeBytes(data);
        auto box = open();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->value(QStringLiteral("a"))->toInteger(), 1);
        // A matching checksum means the record was written completely. Being last in the file is
        // then no reason to treat it as a torn tail and cut it off.
        EXPECT_EQ(box->recovery().droppedTailBytes, 0);
        ASSERT_FALSE(box->recovery().movedAsidePath.isEmpty());
        QFile aside(box->recovery().movedAsidePath);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), data);
    }
}

TEST_F(BoxFileTest, AValueNestedDeeperThanTheReaderLoadsIsRefused) {
    // Wraps the number 1 in the given count of levels, taking array, map and tag in turn, so that
    // each kind of container counts toward the limit. Four levels give array(tag(map(array(1)))).
    const auto nested = [](int levels) {
        QCborValue value(1);
        for (int i = 0; i < levels; ++i) {
            if (i % 3 == 0)
                value = QCborArray{value};
            else if (i % 3 == 1)
                value = QCborMap{{QStringLiteral("n"), value}};
            else
                value = QCborValue(QCborTag(1000), value);
        }
        return value;
    };
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("before"), 1));
        // The deepest allowed value is accepted and one level more is refused, which pins the
        // limit from both sides. Reading the accepted one back below shows that the writer and the
        // reader agree on it.
        ASSERT_TRUE(box->put(QStringLiteral("deepest"), nested(BoxFile::kMaxValueNesting)));
        const auto refused = box->put(QStringLiteral("too deep"), nested(BoxFile::kMaxValueNesting + 1));
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.failure().message().contains(QStringLiteral("too deep")));
        EXPECT_TRUE(refused.failure().message().contains(QStringLiteral("1022 levels")));
        EXPECT_FALSE(box->contains(QStringLiteral("too deep")));
        // The valid entry comes first in the batch, so a check made entry by entry while writing
        // would already have stored x when y is refused.
        EXPECT_FALSE(box->putAll({{QStringLiteral("x"), 1}, {QStringLiteral("y"), nested(5000)}}));
        EXPECT_FALSE(box->contains(QStringLiteral("x"))) << "a refused batch writes nothing";
        ASSERT_TRUE(box->put(QStringLiteral("after"), 2));
    }
    // The reopen proves that the refused puts left no bytes behind: nothing was dropped or moved
    // aside, and the record written after them is read.
    auto box = open();
    EXPECT_TRUE(box->recovery().movedAsidePath.isEmpty());
    EXPECT_EQ(box->recovery().droppedTailBytes, 0);
    EXPECT_EQ(box->value(QStringLiteral("before"))->toInteger(), 1);
    EXPECT_EQ(box->value(QStringLiteral("deepest")), nested(BoxFile::kMaxValueNesting));
    EXPECT_EQ(box->value(QStringLiteral("after"))->toInteger(), 2);
}

TEST_F(BoxFileTest, CompactionKeepsEveryLiveEntryAndDropsDeadBytes) {
    auto box = open();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(box->put(QStringLiteral("live%1").arg(i), i));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(box->put(QStringLiteral("hot"), QStringLiteral("secret-%1").arg(i)));
    // The first put of "hot" replaces nothing and each of the nine others kills the record before
    // it, giving 9. The next put makes 10, and the one after makes 11, which sets off the
    // compaction.
    EXPECT_EQ(box->deadRecords(), 9);
    ASSERT_TRUE(box->put(QStringLiteral("hot"), QStringLiteral("v10")));
    EXPECT_EQ(box->deadRecords(), 10) << "10 dead records do not compact";
    ASSERT_TRUE(box->put(QStringLiteral("hot"), QStringLiteral("last")));
    EXPECT_EQ(box->deadRecords(), 0) << "11 do";
    // Searches the raw file, because the box itself would show the newest value whether or not the
    // old bytes were still on disk.
    EXPECT_FALSE(bytes().contains("secret-3"));
    box.reset();
    box = open();
    EXPECT_EQ(box->size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(box->value(QStringLiteral("live%1").arg(i))->toInteger(), i);
    EXPECT_EQ(box->value(QStringLiteral("hot"))->toString(), QStringLiteral("last"));
    // The file used while compacting must not remain beside the box afterwards.
    EXPECT_FALSE(QFile::exists(BoxFile::compactPath(m_dir.path(), QStringLiteral("box"))));
}

TEST_F(BoxFileTest, AQueuedCompactionRewritesOnlyAFileWithDeadRecords) {
    // The store asks for one at every start: a file holding only live records stays as it is,
    // with no sync, while one that holds an overwritten value loses it.
    {
        auto box = open();
        ASSERT_TRUE(box->put(QStringLiteral("a"), 1));
        ASSERT_TRUE(box->put(QStringLiteral("b"), QStringLiteral("kept")));
    }
    auto box = open();
    ASSERT_EQ(box->deadRecords(), 0);
    const QByteArray clean = bytes();
    const int before = test::syncsOnAnyThread();
    // A task that does not end gives an empty optional, which value_or turns into a failure, so
    // the assert covers both a hang and a failed compaction.
    ASSERT_TRUE(test::runTask(box->queueCompact()).value_or(CacheFailure(QStringLiteral("never ended"))));
    EXPECT_EQ(bytes(), clean);
    // Equal bytes alone would not prove that the file was left alone, since rewriting the same
    // live records could give the same content; the unchanged sync count adds that proof.
    EXPECT_EQ(test::syncsOnAnyThread(), before);

    ASSERT_TRUE(box->put(QStringLiteral("b"), QStringLiteral("dropped")));
    ASSERT_TRUE(box->put(QStringLiteral("b"), QStringLiteral("last")));
    // Overwriting "kept" and then "dropped" leaves two dead records, too few to compact by
    // themselves, so the drop to 0 below is the work of the queued call.
    ASSERT_EQ(box->deadRecords(), 2);
    ASSERT_TRUE(test::runTask(box->queueCompact()).value_or(CacheFailure(QStringLiteral("never ended"))));
    EXPECT_EQ(box->deadRecords(), 0);
    EXPECT_FALSE(bytes().contains("dropped"));
    box.reset();
    box = open();
    EXPECT_EQ(box->value(QStringLiteral("a"))->toInteger(), 1);
    EXPECT_EQ(box->value(QStringLiteral("b"))->toString(), QStringLiteral("last"));
}

TEST_F(BoxFileTest, LiveHolderKeepsTheBoxAndDeadHoldersLockIsTaken) {
    auto holder = open();
    ASSERT_TRUE(holder->put(QStringLiteral("kept"), true));
    bool locked = false;
    auto second = BoxFile::open(m_dir.path(), QStringLiteral("box"), &locked);
    EXPECT_FALSE(second);
    EXPECT_TRUE(locked);
    // The optional tells whether the task ended at all, and timedOut tells that the opener gave up
    // after its 60 ms. Both are needed to show that waiting on a live holder is bounded.
    const auto waited =
        test::runTask(BoxFile::openWaiting(m_dir.path(), QStringLiteral("box"), std::chrono::milliseconds(60)));
    ASSERT_TRUE(waited);
    EXPECT_TRUE(waited->timedOut);
    EXPECT_TRUE(holder->value(QStringLiteral("kept"))) << "a waiting opener never touches the holder's data";
    // Released first, so that the child process can take the lock for itself.
    holder.reset();

    // A lock left by a process that was killed is stale.
    QProcess writer;
    writer.start(QStringLiteral(BV_BOX_WRITER_CHILD), {m_dir.path(), QStringLiteral("box"), QStringLiteral("0")});
    ASSERT_TRUE(writer.waitForReadyRead(5000));
    ::kill(pid_t(writer.processId()), SIGKILL);
    // Waiting also reaps the child. Until then its process id still exists, and the lock's owner
    // could pass for a live process.
    ASSERT_TRUE(writer.waitForFinished(5000));
    // SIGKILL gives the child no chance to clean up. Finding the lock file still there makes sure
    // the next open really meets a leftover lock.
    ASSERT_TRUE(QFile::exists(BoxFile::lockPath(m_dir.path(), QStringLiteral("box"))));
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->value(QStringLiteral("kept")));
}

TEST_F(BoxFileTest, ALockFileLeftEmptyOrTornByAKillIsTakenOverButNeverALiveOnes) {
    // A kill between the lock file's creation and its write leaves it empty or cut short; no
    // process holds it, so the next start takes it.
    const QString lock = BoxFile::lockPath(m_dir.path(), QStringLiteral("box"));
    for (const QByteArray& left : {QByteArray(), QByteArray("12"), QByteArray("999999\nbrakenvale\nhost")}) {
        SCOPED_TRACE(left.toStdString());
        {
            // The inner scope closes the file, so its content is on disk before the box looks at
            // the lock.
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(left);
        }
        auto box = open();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->put(QStringLiteral("written"), true));
        // Held by a live owner (this process), it is not taken over.
        bool locked = false;
        // The open box took over the damaged lock, so this second open must now meet a proper one:
        // taking over a leftover must not turn into ignoring locks.
        EXPECT_FALSE(BoxFile::open(m_dir.path(), QStringLiteral("box"), &locked));
        EXPECT_TRUE(locked);
    }
}

// A folder that cannot be written, with or without a lock file left behind, is told as that and
// named: it is neither "held by another instance" nor a lock without a reason.
TEST_F(BoxFileTest, AReadOnlyFolderIsNamedWithItsCauseWithOrWithoutALeftoverLock) {
    const QString lock = BoxFile::lockPath(m_dir.path(), QStringLiteral("box"));
    for (const bool leftover : {false, true}) {
        SCOPED_TRACE(leftover ? "a lock left behind" : "no lock");
        // The leftover has to be written before the folder is made read-only below.
        if (leftover) {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("999999\nbrakenvale\nhost");
        }
        const test::ReadOnlyFolder readOnly(m_dir.path());
        // Starts as true, so the check for false shows that the open really sets the flag and does
        // not just leave it as it was.
        bool locked = true;
        const auto opened = BoxFile::open(m_dir.path(), QStringLiteral("box"), &locked);
        ASSERT_FALSE(opened);
        EXPECT_FALSE(locked) << "no other copy holds it";
        const QString message = opened.failure().message();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(m_dir.path()))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("cannot write to its data folder"))) << message.toStdString();
    }
}

// Every session's cache asks the one opener for the engine's box: one open for all of them, the
// asks made while it opens wait for it, and an open that gave no box is tried again.
TEST_F(BoxFileTest, TheSharedOpenerOpensTheBoxOnceForEveryAsker) {
    int opens = 0;
    bool fail = true;
    // The opener keeps this callback, which refers to the counter and the flag by reference; both
    // are declared before it and so outlive it.
    SharedBoxOpener shared([&]() -> QCoro::Task<std::shared_ptr<BoxFile>> {
        ++opens;
        // The pause suspends the open, so the second of two asks arrives while the first is still
        // opening.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (fail)
            co_return std::shared_ptr<BoxFile>();
        auto opened = BoxFile::open(m_dir.path(), QStringLiteral("box"));
        co_return opened ? opened.value() : std::shared_ptr<BoxFile>();
    });
    const auto boxOf = [](QCoro::Task<std::shared_ptr<BoxFile>> task) {
        return test::runTask(std::move(task)).value_or(nullptr);
    };
    // The failed open gives null, and the later asks show that this result was not kept.
    EXPECT_FALSE(boxOf(shared.box()));
    fail = false;
    // Both asks are made before either is waited for. The task starts running at the call and
    // stops at the pause, so the second finds an open under way.
    auto first = shared.box();
    auto second = shared.box();
    const std::shared_ptr<BoxFile> a = boxOf(std::move(first));
    const std::shared_ptr<BoxFile> b = boxOf(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(boxOf(shared.box()), a) << "kept for the next asker";
    // One open for the failure and one shared by the three asks after it.
    EXPECT_EQ(opens, 2);
}

} // namespace
} // namespace brakenvale
