#pragma once

#include "core/errors/result.h"

#include <QByteArrayView>
#include <QCborArray>
#include <QCborValue>
#include <QFile>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brakenvale {

struct BoxKeyLess {
    bool operator()(const QCborValue& a, const QCborValue& b) const { return a.compare(b) < 0; }
};
using BoxEntries = std::map<QCborValue, QCborValue, BoxKeyLess>;

// The pieces of a box file's layout that the opening and the writer share.
namespace box_format {
inline constexpr QByteArrayView kMagic("BVHIVE01");
inline constexpr qint64 kHeaderSize = 8;
inline constexpr qint64 kFrameHeaderSize = 8;
inline constexpr quint32 kMaxPayload = 256u * 1024u * 1024u;
inline constexpr int kOpPut = 1;
inline constexpr int kOpDelete = 2;

quint32 crc32(QByteArrayView data);
QByteArray frame(const QCborArray& operations);
bool syncFile(QFile& file);
// Makes a created or renamed file's directory entry durable too.
void syncFolder(const QString& folder);
// Writes a whole box file of `entries` at `path` and syncs it and its folder.
Result<Unit> writeFresh(const QString& path, const QString& folder, const QString& name, const BoxEntries& entries);
// Writes an empty box file (its header alone) at `path`, syncing nothing: until a record lands it
// holds nothing a crash could lose, and a header lost or cut short reads as an empty box again.
// The writer that appends to it syncs its folder with its first record.
Result<Unit> writeEmpty(const QString& path, const QString& name);
} // namespace box_format

// One operation of a write: a put of `value`, or (without one) a removal of the key. Values go to
// the writer as they are (implicitly shared); the record is made there.
struct BoxOperation {
    QCborValue key{};
    std::optional<QCborValue> value{};
};
using BoxOperations = std::vector<BoxOperation>;

// One write handed to a box's writer: a batch of operations appended as one record, or a
// compaction. The writer fills in the outcome under its lock.
struct BoxWriteJob {
    enum class Kind { append, compact };
    Kind kind = Kind::append;
    quint64 sequence = 0;
    BoxOperations operations{};
    QList<QCborValue> keys{}; // the keys the operations touch, for superseding
    bool awaited = false;   // a queued write: its end is told to the owner's thread
    // Set by the writer.
    bool started = false;
    bool done = false;
    Result<Unit> outcome = Unit{};
    qint64 fileOperations = -1; // the file's record operations once this job ended (-1: never run)
    // Queued jobs this one made needless (each of their keys is written again here): they end
    // with this one and share its outcome.
    std::vector<std::shared_ptr<BoxWriteJob>> superseded{};
};

// The serial writer of one box file: appends, syncs and compacts on a thread of its own, one job
// after another in the order they were queued. A job still waiting whose keys are all written
// again by a job queued after it (and nothing between them) is superseded: only the later one
// reaches the file. It keeps its own copy of the entries the file holds, for compaction.
//
// Everything but the constructor's file state is touched by the worker only; the queue and the
// jobs' outcomes are shared under one lock. `landed` is called on the worker after every job that
// is awaited (or superseded one that is) and must only post to the owner's thread.
class BoxFileWriter {
public:
    static constexpr int kCompactionThreshold = 10;

    BoxFileWriter(QString folder, QString name, BoxEntries entries, qint64 fileOperations);
    // Drains the queue (see drain, with kCloseBound), then waits for the job in hand.
    ~BoxFileWriter();
    BoxFileWriter(const BoxFileWriter&) = delete;
    BoxFileWriter& operator=(const BoxFileWriter&) = delete;

    static constexpr std::chrono::milliseconds kCloseBound{5000};

    // Opens the file for appending (before any job is queued).
    Result<Unit> openForAppend();
    // The file was made without syncing its folder (box_format::writeEmpty): the first record
    // written syncs the folder too before it counts as written.
    void syncFolderWithFirstRecord() { m_folderUnsynced = true; }
    void setLanded(std::function<void()> landed) { m_landed = std::move(landed); }

    void enqueue(std::shared_ptr<BoxWriteJob> job);
    // Blocks until `job` has ended.
    void waitFor(const std::shared_ptr<BoxWriteJob>& job);
    // Blocks until every queued job has ended or `bound` has passed; jobs not started by then are
    // dropped with a failure. True when every job was written.
    bool drain(std::chrono::milliseconds bound);
    // Reads a job's outcome under the lock.
    bool isDone(const BoxWriteJob& job) const;
    // Holds back the jobs not started yet (queueing and superseding go on) until `resume`.
    void pause();
    void resume();
    // Gives the writer's own objects to `thread` (called on the thread that made the writer).
    void handOverTo(QThread* thread) { m_thread.moveToThread(thread); }

private:
    void startIfIdle(); // under the lock
    void run();
    void execute(BoxWriteJob& job);
    Result<Unit> append(const BoxOperations& operations);
    Result<Unit> compact();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<BoxWriteJob>> m_queue;
    bool m_running = false;
    bool m_closing = false;
    bool m_paused = false;
    std::function<void()> m_landed;

    // The worker's own.
    QString m_folder;
    QString m_name;
    QFile m_file;
    BoxEntries m_entries;
    qint64 m_fileOperations = 0;
    bool m_folderUnsynced = false;

    QThreadPool m_thread;
};

} // namespace brakenvale
