/*
 * Turns queued jobs into synced records of one box file, and rewrites the file from memory once it
 * holds too many outdated operations. Callers push jobs under m_mutex; startIfIdle hands run() to
 * a one-thread pool, which takes jobs from the front until the queue is empty or paused. execute()
 * does the file work, then stores the result in the job and wakes waiters through m_changed.
 * openForAppend has to succeed before the first append job, since append() fails on a closed file.
 */
#include "core/storage/box_file_writer.h"

#include "core/storage/box_file.h"

#include "core/storage/storage_logging.h"

#include <QtEndian>

#include <array>
#include <cstdio>
#include <set>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace brakenvale {

namespace box_format {

// Table-driven CRC-32, one lookup per byte; the table is a static local, built once even when
// threads race for it. Empty data gives 0, as the start value is xored with itself at the end.
quint32 crc32(QByteArrayView data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The header holds the payload size at offset 0 and its CRC at offset 4, both little-endian, so a
// record cut short can be told from a whole one. A 20-byte payload gives 28 bytes.
QByteArray frame(const QCborArray& operations) {
    const QByteArray payload = operations.toCborValue().toCbor();
    QByteArray out(kFrameHeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    qToLittleEndian<quint32>(crc32(payload), out.data() + 4);
    out += payload;
    return out;
}

bool syncFile(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

Result<Unit> writeFresh(const QString& path, const QString& folder, const QString& name, const BoxEntries& entries) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(name, out.errorString()));
    QByteArray bytes(kMagic.data(), kMagic.size());
    QCborArray chunk;
    // A record closes at 256 puts, so 600 entries become records of 256, 256 and 88. The isEmpty
    // test keeps the last call from adding an empty record when there are no entries or the count
    // divides evenly.
    auto flushChunk = [&] {
        if (!chunk.isEmpty())
            bytes += frame(chunk);
        chunk = QCborArray();
    };
    for (const auto& [key, value] : entries) {
        chunk.append(QCborArray{kOpPut, key, value});
        if (chunk.size() >= 256)
            flushChunk();
    }
    flushChunk();
    if (out.write(bytes) != bytes.size() || !syncFile(out))
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(name, out.errorString()));
    out.close();
    syncFolder(folder);
    return Unit{};
}

Result<Unit> writeEmpty(const QString& path, const QString& name) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(kMagic.data(), kMagic.size()) != kMagic.size())
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(name, out.errorString()));
    return Unit{};
}

} // namespace box_format

namespace {

// Whether every key of `older` is among `newer`.
bool writesAgain(const QList<QCborValue>& newer, const QList<QCborValue>& older) {
    // An empty key list would otherwise count as covered by any job, and a job without keys would
    // be superseded.
    if (older.isEmpty())
        return false;
    if (newer.size() <= 8) {
        for (const QCborValue& key : older) {
            if (!newer.contains(key))
                return false;
        }
        return true;
    }
    const std::set<QCborValue, BoxKeyLess> keys(newer.begin(), newer.end());
    for (const QCborValue& key : older) {
        if (!keys.count(key))
            return false;
    }
    return true;
}

} // namespace

BoxFileWriter::BoxFileWriter(QString folder, QString name, BoxEntries entries, qint64 fileOperations)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_entries(std::move(entries)),
      m_fileOperations(fileOperations) {
    // With one thread, a newly started run() cannot overlap the previous one, which may still be
    // returning after it cleared m_running.
    m_thread.setMaxThreadCount(1);
    m_thread.setObjectName(QStringLiteral("box writer ") + m_name);
}

BoxFileWriter::~BoxFileWriter() {
    // m_closing is set after the drain and keeps a late enqueue from starting the worker again.
    // waitForDone covers a run() that is still returning, so the worker is finished with m_file
    // when it is closed.
    drain(kCloseBound);
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_thread.waitForDone();
    m_file.close();
}

Result<Unit> BoxFileWriter::openForAppend() {
    m_file.close();
    m_file.setFileName(BoxFile::filePath(m_folder, m_name));
    // Unbuffered: a write that fails leaves nothing behind in a buffer, so the cut back to the
    // last whole record holds and the next write follows it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return CacheFailure(QStringLiteral("Cannot open box %1 for writing: %2").arg(m_name, m_file.errorString()));
    return Unit{};
}

void BoxFileWriter::enqueue(std::shared_ptr<BoxWriteJob> job) {
    const std::lock_guard lock(m_mutex);
    if (job->kind == BoxWriteJob::Kind::append) {
        // Latest wins: a waiting write whose keys this one writes again never needs to land.
        while (!m_queue.empty() && m_queue.back()->kind == BoxWriteJob::Kind::append &&
               writesAgain(job->keys, m_queue.back()->keys)) {
            // Testing the back alone keeps the order: with [a] and [b] waiting, a new [a, b]
            // absorbs both, but a new [a] stops at [b] and the earlier [a] is still written. The
            // absorbed job's own list moves up into the new job, so execute() and drain() need to
            // walk just one level.
            std::shared_ptr<BoxWriteJob> older = std::move(m_queue.back());
            m_queue.pop_back();
            for (std::shared_ptr<BoxWriteJob>& earlier : older->superseded)
                job->superseded.push_back(std::move(earlier));
            older->superseded.clear();
            job->superseded.push_back(std::move(older));
        }
    }
    m_queue.push_back(std::move(job));
    startIfIdle();
}

void BoxFileWriter::startIfIdle() {
    if (!m_running && !m_closing && !m_paused && !m_queue.empty()) {
        m_running = true;
        m_thread.start([this] { run(); });
    }
}

void BoxFileWriter::pause() {
    const std::lock_guard lock(m_mutex);
    m_paused = true;
}

void BoxFileWriter::resume() {
    const std::lock_guard lock(m_mutex);
    m_paused = false;
    startIfIdle();
}

void BoxFileWriter::waitFor(const std::shared_ptr<BoxWriteJob>& job) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&job] { return job->done; });
}

bool BoxFileWriter::isDone(const BoxWriteJob& job) const {
    const std::lock_guard lock(m_mutex);
    return job.done;
}

bool BoxFileWriter::drain(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    const bool written = m_changed.wait_for(lock, bound, [this] { return m_queue.empty() && !m_running; });
    if (written)
        return true;
    const qsizetype dropped = qsizetype(m_queue.size());
    const Result<Unit> notWritten = CacheFailure(
        QStringLiteral("Box %1 let go of a write not written within %2 ms").arg(m_name).arg(bound.count()));
    // Superseded jobs fail together with the job that replaced them, so a waitFor on either
    // returns. Their fileOperations stays as it was, since nothing ran.
    for (const std::shared_ptr<BoxWriteJob>& job : m_queue) {
        job->outcome = notWritten;
        job->done = true;
        for (const std::shared_ptr<BoxWriteJob>& earlier : job->superseded) {
            earlier->outcome = notWritten;
            earlier->done = true;
        }
    }
    m_queue.clear();
    m_changed.notify_all();
    // The bound does not cover the job in hand: it cannot be interrupted, so this wait has no
    // limit.
    m_changed.wait(lock, [this] { return !m_running; });
    lock.unlock();
    if (dropped > 0)
        qCWarning(lcStorage).noquote() << "Box" << m_name << "let go of" << dropped << "writes not written within"
                                       << bound.count() << "ms";
    return dropped == 0;
}

void BoxFileWriter::run() {
    for (;;) {
        std::shared_ptr<BoxWriteJob> job;
        {
            const std::lock_guard lock(m_mutex);
            // Testing the queue and clearing m_running under one lock leaves no gap: a job queued
            // right after finds the flag false and starts the worker again.
            if (m_queue.empty() || m_paused) {
                m_running = false;
                m_changed.notify_all();
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
            job->started = true;
        }
        execute(*job);
        // The awaited job may be a superseded one, so its flag counts too. The lock is not held
        // here, which lets m_landed call enqueue or isDone without deadlock.
        bool awaited = job->awaited;
        for (const std::shared_ptr<BoxWriteJob>& earlier : job->superseded)
            awaited = awaited || earlier->awaited;
        if (awaited && m_landed)
            m_landed();
    }
}

void BoxFileWriter::execute(BoxWriteJob& job) {
    // The file work runs without the lock, so callers can go on queueing during a slow sync.
    Result<Unit> outcome = job.kind == BoxWriteJob::Kind::compact ? compact() : append(job.operations);
    const std::lock_guard lock(m_mutex);
    job.outcome = outcome;
    job.fileOperations = m_fileOperations;
    job.done = true;
    for (const std::shared_ptr<BoxWriteJob>& earlier : job.superseded) {
        earlier->outcome = outcome;
        earlier->fileOperations = m_fileOperations;
        earlier->done = true;
    }
    m_changed.notify_all();
}

Result<Unit> BoxFileWriter::append(const BoxOperations& operations) {
    using namespace box_format;
    if (!m_file.isOpen())
        return CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name));
    QCborArray record;
    for (const BoxOperation& op : operations)
        record.append(op.value ? QCborArray{kOpPut, op.key, *op.value} : QCborArray{kOpDelete, op.key});
    const QByteArray bytes = frame(record);
    if (bytes.size() - kFrameHeaderSize > qint64(kMaxPayload))
        return CacheFailure(QStringLiteral("Box %1 does not store a write of %2 bytes: a record holds at most %3")
                                .arg(m_name)
                                .arg(bytes.size() - kFrameHeaderSize)
                                .arg(kMaxPayload));
    const qint64 before = m_file.size();
    if (m_file.write(bytes) != bytes.size() || !syncFile(m_file)) {
        // The error is read first, as resize can set another. If the cut fails too, the closed
        // file makes later appends fail at the isOpen test until compact() opens a new one.
        const QString error = m_file.errorString();
        // Cut a partial frame off so that later appends do not follow garbage.
        if (!m_file.resize(before))
            m_file.close();
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(m_name, error));
    }
    if (std::exchange(m_folderUnsynced, false))
        syncFolder(m_folder); // the file's name, made unsynced, lasts as its first record does
    // m_entries changes only after the sync, so a later compaction does not write out values of a
    // failed append.
    m_fileOperations += qint64(operations.size());
    for (const BoxOperation& op : operations) {
        if (op.value)
            m_entries[op.key] = *op.value;
        else
            m_entries.erase(op.key);
    }
    // The difference is the number of outdated operations: with 3 live entries, 13 operations give
    // 10 and nothing happens, while 14 give 11 and compact. The record is already synced, so a
    // failed compaction is logged and the append still succeeds.
    if (m_fileOperations - qint64(m_entries.size()) > kCompactionThreshold) {
        if (auto compacted = compact(); !compacted)
            qCWarning(lcStorage).noquote()
                << "Compaction of box" << m_name << "skipped:" << compacted.failure().message();
    }
    return Unit{};
}

Result<Unit> BoxFileWriter::compact() {
    using namespace box_format;
    const QString temp = BoxFile::compactPath(m_folder, m_name);
    if (auto written = writeFresh(temp, m_folder, m_name, m_entries); !written) {
        QFile::remove(temp);
        return written;
    }
    const QString path = BoxFile::filePath(m_folder, m_name);
    // rename(2) replaces the box file atomically: a crash leaves the old or the new file whole.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return CacheFailure(QStringLiteral("Cannot replace box %1 by its compacted copy").arg(m_name));
    }
    syncFolder(m_folder);
    // The new file holds one put per entry, so the count restarts at the number of entries. m_file
    // still refers to the replaced file and has to be opened anew, or appends would go to a file
    // that no longer has a name.
    m_folderUnsynced = false;
    m_fileOperations = qint64(m_entries.size());
    return openForAppend();
}

} // namespace brakenvale
