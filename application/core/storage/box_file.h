#pragma once

#include "core/errors/result.h"

#include <QByteArrayView>
#include <QCborArray>
#include <QCborValue>
#include <QCoroTask>
#include <QFile>
#include <QList>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QLockFile;

namespace brakenvale {

class BoxFile;

// What an open that waits for the lock gave: the box, or why not.
struct BoxOpenOutcome {
    std::shared_ptr<BoxFile> box;
    QString error;
    bool timedOut = false; // another live instance held the lock for the whole wait
};

// One box of the key-value store: every entry of the box in memory, backed by one
// append-only file of framed records.
//
// File: an 8-byte header, then records of [length u32 LE][CRC-32 u32 LE][payload]; a payload
// is a CBOR array of operations ([1, key, value] puts, [2, key] deletes), so a batch is one
// record and lands whole or not at all. Keys are text or integers; values keep their CBOR kind.
//
// Guarantees:
//  - a write that returned success is on disk (flushed and fsync'ed); a failed write leaves
//    memory and file as they were;
//  - records are never thrown away. Opening cuts only a provably torn tail: the unfinished
//    last append of a crash (a frame that runs past the end with no whole record inside it, or
//    zeros the file system gave before the data landed). Any other unreadable byte (a damaged
//    length or checksum, a record that does not parse, a file that is not a box file) may hold
//    acknowledged records: the file is renamed aside whole with a time stamp and a fresh box
//    holding every record before the damage takes its place; the log names both files;
//  - a value the reader could not load (nested deeper than kMaxValueNesting) or a write
//    larger than a record holds is refused with an error, never written;
//  - the box is held through a QLockFile: one holder at a time; a lock is stale only when the
//    process that wrote it is gone, so a live instance's box is never taken over;
//  - when more than kCompactionThreshold records are dead (overwritten or deleted), the live
//    entries are written to the compaction file, synced and renamed over the box file.
// Not thread-safe: used on one thread.
class BoxFile {
public:
    static constexpr auto kFileSuffix = ".hive";
    static constexpr auto kLockSuffix = ".lock";
    static constexpr auto kCompactSuffix = ".hivec";
    static constexpr int kCompactionThreshold = 10;
    // Lists, maps and tags nested in one value; the reader loads no deeper record.
    static constexpr int kMaxValueNesting = 1022;

    struct Recovery {
        qint64 droppedTailBytes = 0; // torn tail cut off at open
        QString movedAsidePath;      // where a damaged file was kept, empty when none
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

    // Like open, but waits for a held lock, trying again every 25 ms without blocking the
    // thread; gives up with a failure after `timeout` (negative: waits as long as it takes).
    static QCoro::Task<BoxOpenOutcome> openWaiting(QString folder, QString name, std::chrono::milliseconds timeout);

    // A box held in memory only: no file, no lock; it is gone with the object. What the
    // guarantees above say of the file does not apply to it.
    static std::shared_ptr<BoxFile> inMemory(const QString& name);
    bool isInMemory() const { return m_inMemory; }

    const QString& name() const { return m_name; }
    const QString& folder() const { return m_folder; }
    const Recovery& recovery() const { return m_recovery; }

    QList<QCborValue> keys() const;
    bool contains(const QCborValue& key) const { return m_entries.count(key) != 0; }
    std::optional<QCborValue> value(const QCborValue& key) const;
    int size() const { return int(m_entries.size()); }
    int deadRecords() const { return int(m_fileOperations - qint64(m_entries.size())); }

    Result<Unit> put(const QCborValue& key, const QCborValue& value);
    Result<Unit> putAll(const QList<std::pair<QCborValue, QCborValue>>& entries);
    Result<Unit> remove(const QCborValue& key);
    Result<Unit> removeAll(const QList<QCborValue>& keys);
    // Rewrites the file with the live entries only.
    Result<Unit> compact();

private:
    struct KeyLess {
        bool operator()(const QCborValue& a, const QCborValue& b) const { return a.compare(b) < 0; }
    };
    using Entries = std::map<QCborValue, QCborValue, KeyLess>;

    BoxFile(QString folder, QString name, std::unique_ptr<QLockFile> lock);

    Result<Unit> load();
    Result<Unit> append(const QCborArray& operations);
    Result<Unit> writeFresh(const QString& path, const Entries& entries) const;
    Result<Unit> openForAppend();
    void compactIfNeeded();

    QString m_folder;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QFile m_file;
    Entries m_entries;
    qint64 m_fileOperations = 0;
    Recovery m_recovery;
    bool m_inMemory = false;
};

// The checksum that frames each record (CRC-32, the zlib polynomial), for tools that write box
// files of their own.
quint32 boxRecordChecksum(QByteArrayView data);

} // namespace brakenvale
