#pragma once

#include "core/errors/result.h"
#include "core/storage/box_file_writer.h"

#include <QByteArrayView>
#include <QCborArray>
#include <QCborValue>
#include <QCoroTask>
#include <QFile>
#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;
class QThread;

namespace brakenvale {

class BoxFile;
class HeldLockFile;

// What an open that waits for the lock gave: the box, or why not.
struct BoxOpenOutcome {
    std::shared_ptr<BoxFile> box{};
    QString error{};
    bool timedOut = false; // another live instance held the lock for the whole wait
    bool held = false;     // one attempt: another live instance holds the lock
};

// One box of the key-value store: every entry of the box in memory, backed by one
// append-only file of framed records.
//
// File: an 8-byte header, then records of [length u32 LE][CRC-32 u32 LE][payload]; a payload
// is a CBOR array of operations ([1, key, value] puts, [2, key] deletes), so a batch is one
// record and lands whole or not at all. Keys are text or integers; values keep their CBOR kind.
//
// Guarantees:
//  - a write that reported success is on disk (flushed and fsync'ed); a failed write leaves
//    memory and file as they were;
//  - writes reach the file through the box's own writer thread, one after another in the order
//    they were made. A queued write (`queue…`) returns at once: the box answers reads with it
//    from then on, and its task completes once the record is on disk, or with the failure (then
//    reads answer what the file holds again). A write still waiting whose keys a later write
//    writes again (with nothing queued between them) is superseded and never reaches the file;
//    it completes with the later one. The plain writes (`put`, `remove`…) wait for their own
//    record, and so for every write queued before them;
//  - closing the box (its last owner letting go) waits for the queued writes, for at most
//    BoxFileWriter::kCloseBound; what is not written by then is dropped and logged;
//  - records are never thrown away. Opening cuts only a provably torn tail: the unfinished
//    last append of a crash (a frame that runs past the end with no whole record inside it, or
//    zeros the file system gave before the data landed). Any other unreadable byte (a damaged
//    length or checksum, a record that does not parse, a file that is not a box file) may hold
//    acknowledged records: the file is renamed aside whole with a time stamp and a fresh box
//    holding every record before the damage takes its place; the log names both files;
//  - a value the reader could not load (nested deeper than kMaxValueNesting) or a write
//    larger than a record holds is refused with an error, never written;
//  - the box is held through a lock file (HeldLockFile): one holder at a time; a lock is stale
//    only when the process that wrote it is gone, so a live instance's box is never taken over;
//  - when more than kCompactionThreshold records are dead (overwritten or deleted), the writer
//    writes the live entries to the compaction file, syncs it and renames it over the box file.
// Not thread-safe: used on the thread that opened it (queued writes complete there, from its
// event loop).
class BoxFile : public std::enable_shared_from_this<BoxFile> {
public:
    static constexpr auto kFileSuffix = ".hive";
    static constexpr auto kLockSuffix = ".lock";
    static constexpr auto kCompactSuffix = ".hivec";
    static constexpr int kCompactionThreshold = BoxFileWriter::kCompactionThreshold;
    // Lists, maps and tags nested in one value; the reader loads no deeper record.
    static constexpr int kMaxValueNesting = 1022;

    struct Recovery {
        qint64 droppedTailBytes = 0; // torn tail cut off at open
        QString movedAsidePath{};    // where a damaged file was kept, empty when none
    };

    ~BoxFile();
    BoxFile(const BoxFile&) = delete;
    BoxFile& operator=(const BoxFile&) = delete;

    static QString filePath(const QString& folder, const QString& name);
    static QString lockPath(const QString& folder, const QString& name);
    static QString compactPath(const QString& folder, const QString& name);

    // Takes the lock (one attempt) and loads the file, creating it when missing. When another
    // live holder has the lock, fails and sets *lockedByOther.
    static Result<std::shared_ptr<BoxFile>> open(const QString& folder, const QString& name,
                                                 bool* lockedByOther = nullptr);

    // One attempt of open, with the lock, the reading and the checking of the file on a worker:
    // the thread that asks never waits on the disk. The box is then used on the calling thread,
    // which must not end before the attempt does.
    static QFuture<BoxOpenOutcome> openAttempt(QString folder, QString name);

    // Like open, but off the calling thread (openAttempt) and waiting for a held lock, trying
    // again every 25 ms; gives up with a failure after `timeout` (negative: waits as long as it
    // takes). `onAttempt` is handed each attempt as it starts, for a caller that may have to
    // wait for it (blocking) before the task resumes.
    static QCoro::Task<BoxOpenOutcome> openWaiting(QString folder, QString name, std::chrono::milliseconds timeout,
                                                   std::function<void(const QFuture<BoxOpenOutcome>&)> onAttempt = {});

    // Like open, with the reading and checking of the file on a worker (a box may hold tens of
    // megabytes); the box is then used on the calling thread.
    static QCoro::Task<Result<std::shared_ptr<BoxFile>>> openOffThread(QString folder, QString name);

    // A box held in memory only: no file, no lock; it is gone with the object. What the
    // guarantees above say of the file does not apply to it.
    static std::shared_ptr<BoxFile> inMemory(const QString& name);
    bool isInMemory() const { return m_inMemory; }

    const QString& name() const { return m_name; }
    const QString& folder() const { return m_folder; }
    const Recovery& recovery() const { return m_recovery; }

    // What the box holds, queued writes included.
    QList<QCborValue> keys() const;
    bool contains(const QCborValue& key) const { return value(key).has_value(); }
    std::optional<QCborValue> value(const QCborValue& key) const;
    int size() const { return int(keys().size()); }
    // Dead records in the file, as of the last write that ended.
    int deadRecords() const { return int(m_fileOperations - qint64(m_entries.size())); }
    // Writes queued and not yet ended.
    int writesInFlight() const { return int(m_inFlight.size()); }

    Result<Unit> put(const QCborValue& key, const QCborValue& value);
    Result<Unit> putAll(const QList<std::pair<QCborValue, QCborValue>>& entries);
    Result<Unit> remove(const QCborValue& key);
    Result<Unit> removeAll(const QList<QCborValue>& keys);
    // Rewrites the file with the live entries only.
    Result<Unit> compact();

    QCoro::Task<Result<Unit>> queuePut(QCborValue key, QCborValue value);
    QCoro::Task<Result<Unit>> queuePutAll(QList<std::pair<QCborValue, QCborValue>> entries);
    QCoro::Task<Result<Unit>> queueRemoveAll(QList<QCborValue> keys);
    QCoro::Task<Result<Unit>> queueCompact();

    // Waits (blocking) until every queued write has ended or `bound` has passed; what is not
    // written by then is dropped with a failure. True when everything was written.
    bool drain(std::chrono::milliseconds bound);

    // Holds the queued writes back until `resumeWriting` (reads and queueing go on); for tests
    // of the order and superseding of writes, and of a close with writes left.
    void pauseWriting();
    void resumeWriting();

    struct WriteTicket;

private:
    using Entries = BoxEntries;
    struct Pending {
        quint64 sequence = 0;
        std::optional<QCborValue> value{}; // none: removed
    };
    struct InFlight {
        std::shared_ptr<BoxWriteJob> job{};
        std::shared_ptr<WriteTicket> ticket{};
    };

    BoxFile(QString folder, QString name, std::unique_ptr<HeldLockFile> lock);

    Result<Unit> load();
    Result<Unit> openForAppend();
    void startWriter();
    // Makes `thread` the box's thread (called on the thread that opened it).
    void handOverTo(QThread* thread);
    // The operations of a put batch, or why they are refused.
    Result<BoxOperations> putOperations(const QList<std::pair<QCborValue, QCborValue>>& entries) const;
    BoxOperations removeOperations(const QList<QCborValue>& keys) const;
    void applyToMemory(const BoxOperations& operations);
    // Hands a job to the writer; memory shows its operations at once.
    std::shared_ptr<WriteTicket> submit(BoxWriteJob::Kind kind, BoxOperations operations, bool awaited);
    Result<Unit> writeAndWait(BoxWriteJob::Kind kind, BoxOperations operations);
    // Takes the ended jobs, in order, into memory.
    void settle();
    void landed();

    QString m_folder;
    QString m_name;
    std::unique_ptr<HeldLockFile> m_lock;
    Entries m_entries; // what the file holds, as of the last job that ended
    std::map<QCborValue, Pending, BoxKeyLess> m_pending;
    std::deque<InFlight> m_inFlight;
    std::vector<std::shared_ptr<WriteTicket>> m_ready; // ended, their waiters not yet resumed
    bool m_resumePosted = false;
    quint64 m_sequence = 0;
    qint64 m_fileOperations = 0;
    Recovery m_recovery;
    bool m_inMemory = false;
    std::unique_ptr<BoxFileWriter> m_writer;
    QObject* m_notifier = nullptr; // receives the writer's word on the box's thread
};

// The checksum that frames each record (CRC-32, the zlib polynomial), for tools that write box
// files of their own.
quint32 boxRecordChecksum(QByteArrayView data);

} // namespace brakenvale
