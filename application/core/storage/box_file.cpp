#include "core/storage/box_file.h"

#include "core/storage/storage_logging.h"
#include "core/utils/checked_number.h"
#include "core/utils/lock_file_takeover.h"
#include "core/utils/worker_pool.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>

#include <QCoroFuture>

#include <QCoroTimer>

#include <algorithm>
#include <array>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace brakenvale {
namespace {

using box_format::crc32;
using box_format::kFrameHeaderSize;
using box_format::kHeaderSize;
using box_format::kMagic;
using box_format::kMaxPayload;
using box_format::kOpDelete;
using box_format::kOpPut;
using box_format::syncFile;
using box_format::syncFolder;

bool isKey(const QCborValue& key) { return key.isString() || key.isInteger(); }

// A record operation's kind; -1 (no kind) for anything but a whole number that fits.
qint64 boxOperationKind(const QCborValue& kind) {
    if (kind.isInteger())
        return kind.toInteger();
    if (kind.isDouble())
        return checkedWholeNumber(kind.toDouble()).value_or(-1);
    return -1;
}

// The record at `offset` of a box file's bytes, read and checked.
struct BoxRecordRead {
    enum class Status {
        ok,
        headerRunsPastEnd,  // fewer than a frame header's bytes are left
        payloadRunsPastEnd, // the frame's length reaches beyond the end of the file
        oversized,          // a length no record of this store can have
        badChecksum,
        unreadable,         // the checksum holds but the payload is not a list of operations
        notABoxFile,
    };
    Status status = Status::ok;
    qint64 end = 0;
    quint32 length = 0;
    quint32 checksum = 0;
    QCborArray operations;
};

bool isOperationList(const QCborValue& record) {
    if (!record.isArray())
        return false;
    for (const QCborValue& op : record.toArray()) {
        if (!op.isArray())
            return false;
        const QCborArray fields = op.toArray();
        const qint64 kind = boxOperationKind(fields.at(0));
        if (!isKey(fields.at(1)) || (kind == kOpPut && fields.size() != 3) || (kind == kOpDelete && fields.size() != 2) ||
            (kind != kOpPut && kind != kOpDelete))
            return false;
    }
    return true;
}

BoxRecordRead readBoxRecord(const QByteArray& bytes, qint64 offset) {
    BoxRecordRead read;
    if (bytes.size() - offset < kFrameHeaderSize) {
        read.status = BoxRecordRead::Status::headerRunsPastEnd;
        return read;
    }
    read.length = qFromLittleEndian<quint32>(bytes.constData() + offset);
    read.checksum = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
    read.end = offset + kFrameHeaderSize + qint64(read.length);
    if (read.length > kMaxPayload) {
        read.status = BoxRecordRead::Status::oversized;
        return read;
    }
    if (read.end > bytes.size()) {
        read.status = BoxRecordRead::Status::payloadRunsPastEnd;
        return read;
    }
    const QByteArrayView payload(bytes.constData() + offset + kFrameHeaderSize, read.length);
    if (crc32(payload) != read.checksum) {
        read.status = BoxRecordRead::Status::badChecksum;
        return read;
    }
    QCborParserError parseError;
    const QCborValue record = QCborValue::fromCbor(payload.toByteArray(), &parseError);
    if (parseError.error != QCborError::NoError || !isOperationList(record)) {
        read.status = BoxRecordRead::Status::unreadable;
        return read;
    }
    read.operations = record.toArray();
    return read;
}

bool allZero(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// Whether a whole, readable record starts anywhere after `offset`. Candidates are the places
// where a payload would begin with a list of operations whose first is a put or a delete.
bool wholeRecordAfter(const QByteArray& bytes, qint64 offset) {
    const auto at = [&bytes](qint64 i) { return quint8(bytes.at(i)); };
    for (qint64 start = offset + 1; start + kFrameHeaderSize + 3 <= bytes.size(); ++start) {
        const qint64 payload = start + kFrameHeaderSize;
        const quint8 head = at(payload);
        qint64 first = payload + 1;
        if (head == 0x98)
            first = payload + 2;
        else if (head == 0x99)
            first = payload + 3;
        else if (head == 0x9a)
            first = payload + 5;
        else if (head < 0x81 || head > 0x97)
            continue;
        if (first + 1 >= bytes.size())
            continue;
        const bool put = at(first) == 0x83 && at(first + 1) == kOpPut;
        const bool remove = at(first) == 0x82 && at(first + 1) == kOpDelete;
        if ((put || remove) && readBoxRecord(bytes, start).status == BoxRecordRead::Status::ok)
            return true;
    }
    return false;
}

// Whether the unread bytes from `offset` on are provably the unfinished last append of a
// crash: zeros the file system gave before the data landed, or the beginning of one frame
// that runs past the end with no whole record inside it (neither one after a damaged length,
// nor this one itself under a damaged length).
bool isTornAppend(const QByteArray& bytes, qint64 offset, const BoxRecordRead& stopped) {
    const QByteArrayView rest = QByteArrayView(bytes).sliced(offset);
    if (allZero(rest))
        return true;
    switch (stopped.status) {
    case BoxRecordRead::Status::headerRunsPastEnd:
        return true;
    case BoxRecordRead::Status::payloadRunsPastEnd: {
        const QByteArrayView landed = rest.sliced(kFrameHeaderSize);
        if (crc32(landed) == stopped.checksum)
            return false; // a whole record whose length field is damaged
        return !wholeRecordAfter(bytes, offset);
    }
    case BoxRecordRead::Status::badChecksum: {
        // The frame's size landed, its last bytes did not, and nothing follows it.
        const QByteArrayView frameBytes = rest.first(stopped.end - offset);
        const QByteArrayView after = rest.sliced(stopped.end - offset);
        return frameBytes.back() == 0 && allZero(after) && !wholeRecordAfter(bytes, offset);
    }
    default:
        return false;
    }
}

QString describeBoxDamage(const BoxRecordRead& stopped) {
    switch (stopped.status) {
    case BoxRecordRead::Status::notABoxFile:
        return QStringLiteral("not a box file");
    case BoxRecordRead::Status::oversized:
        return QStringLiteral("a record length of %1 bytes, more than any record holds").arg(stopped.length);
    case BoxRecordRead::Status::payloadRunsPastEnd:
        return QStringLiteral("a record length of %1 bytes that runs past the end, with whole records after it")
            .arg(stopped.length);
    case BoxRecordRead::Status::badChecksum:
        return QStringLiteral("a record that fails its checksum");
    case BoxRecordRead::Status::unreadable:
        return QStringLiteral("a record whose checksum holds but whose content cannot be read");
    case BoxRecordRead::Status::headerRunsPastEnd:
        return QStringLiteral("a cut record header");
    case BoxRecordRead::Status::ok:
        break;
    }
    return QStringLiteral("unreadable data");
}

// Whether `value` nests lists, maps and tags deeper than `levels`.
bool nestsDeeperThan(const QCborValue& value, int levels) {
    if (value.isArray()) {
        if (levels == 0)
            return true;
        for (const QCborValue& item : value.toArray()) {
            if (nestsDeeperThan(item, levels - 1))
                return true;
        }
        return false;
    }
    if (value.isMap()) {
        if (levels == 0)
            return true;
        const QCborMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (nestsDeeperThan(it.key(), levels - 1) || nestsDeeperThan(it.value(), levels - 1))
                return true;
        }
        return false;
    }
    if (value.isTag())
        return levels == 0 || nestsDeeperThan(value.taggedValue(), levels - 1);
    return false;
}

QString keyText(const QCborValue& key) {
    return key.isString() ? key.toString() : QString::number(key.toInteger());
}

} // namespace

// A queued write's completion as its caller awaits it.
struct BoxFile::WriteTicket {
    bool done = false;
    Result<Unit> outcome = Unit{};
    std::coroutine_handle<> waiter;
};

namespace {

struct WriteTicketAwait {
    std::shared_ptr<BoxFile::WriteTicket> ticket;
    bool await_ready() const noexcept { return ticket->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { ticket->waiter = waiter; }
    void await_resume() const noexcept {}
};

// Only the ticket is held across the wait: the box may be gone when the write ends.
QCoro::Task<Result<Unit>> awaitWrite(std::shared_ptr<BoxFile::WriteTicket> ticket) {
    WriteTicketAwait landing{ticket};
    co_await landing;
    co_return Result<Unit>(ticket->outcome);
}

QCoro::Task<Result<Unit>> writeRefused(Failure failure) {
    co_return Result<Unit>(std::move(failure));
}

QCoro::Task<Result<Unit>> writeDone() {
    co_return Result<Unit>(Unit{});
}

} // namespace

BoxFile::BoxFile(QString folder, QString name, std::unique_ptr<HeldLockFile> lock)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_lock(std::move(lock)), m_notifier(new QObject) {}

BoxFile::~BoxFile() {
    if (m_writer) {
        m_writer->drain(BoxFileWriter::kCloseBound);
        m_writer.reset();
        settle();
    }
    // Waiters go on from the event loop, never from inside this destructor (whoever let go of
    // the box may be in the middle of its own destruction).
    std::vector<std::shared_ptr<WriteTicket>> ready = std::exchange(m_ready, {});
    // The notifier goes in the same queued call that resumes the waiters, after them: deleted on
    // its own, it could go first and take the call with it, leaving the waiters (and their
    // frames) suspended for good.
    QObject* notifier = m_notifier;
    QMetaObject::invokeMethod(
        notifier,
        [notifier, ready = std::move(ready)] {
            for (const std::shared_ptr<WriteTicket>& ticket : ready) {
                if (ticket->waiter)
                    std::exchange(ticket->waiter, {}).resume();
            }
            notifier->deleteLater();
        },
        Qt::QueuedConnection);
    if (m_lock)
        m_lock->unlock();
}

std::shared_ptr<BoxFile> BoxFile::inMemory(const QString& name) {
    std::shared_ptr<BoxFile> box(new BoxFile(QString(), name, nullptr));
    box->m_inMemory = true;
    return box;
}

QString BoxFile::filePath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name + QLatin1String(kFileSuffix));
}
QString BoxFile::lockPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name + QLatin1String(kLockSuffix));
}
QString BoxFile::compactPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name + QLatin1String(kCompactSuffix));
}

Result<std::shared_ptr<BoxFile>> BoxFile::open(const QString& folder, const QString& name, bool* lockedByOther) {
    if (lockedByOther)
        *lockedByOther = false;
    if (!QDir().mkpath(folder))
        return CacheFailure(QStringLiteral("Cannot create the box folder %1").arg(folder));
    // Stale only when the holder's process is gone: a slow live instance is never taken over.
    auto lock = std::make_unique<HeldLockFile>(lockPath(folder, name));
    if (const LockTakeover takeover = tryLockTakingOverAbandoned(*lock); !takeover.taken()) {
        if (takeover.fault == LockFault::heldByLiveOwner) {
            if (lockedByOther)
                *lockedByOther = true;
            return CacheFailure(QStringLiteral("Box %1 is held by another instance").arg(name));
        }
        return CacheFailure(lockFaultMessage(takeover, folder));
    }
    std::shared_ptr<BoxFile> box(new BoxFile(folder, name, std::move(lock)));
    if (auto loaded = box->load(); !loaded)
        return loaded.failure();
    box->startWriter();
    return box;
}

QFuture<BoxOpenOutcome> BoxFile::openAttempt(QString folder, QString name) {
    QThread* home = QThread::currentThread();
    return QtConcurrent::run(workerPool(), [folder, name, home] {
        bool held = false;
        Result<std::shared_ptr<BoxFile>> opened = open(folder, name, &held);
        if (!opened)
            return BoxOpenOutcome{nullptr, opened.failure().message(), false, held};
        opened.value()->handOverTo(home);
        return BoxOpenOutcome{opened.value(), QString(), false, false};
    });
}

QCoro::Task<Result<std::shared_ptr<BoxFile>>> BoxFile::openOffThread(QString folderParam, QString nameParam) {
    BoxOpenOutcome opened = co_await openAttempt(folderParam, nameParam);
    if (!opened.box)
        co_return CacheFailure(opened.error);
    co_return opened.box;
}

void BoxFile::handOverTo(QThread* thread) {
    m_notifier->moveToThread(thread);
    if (m_writer)
        m_writer->handOverTo(thread);
}

QCoro::Task<BoxOpenOutcome> BoxFile::openWaiting(QString folderParam, QString nameParam,
                                                 std::chrono::milliseconds timeout,
                                                 std::function<void(const QFuture<BoxOpenOutcome>&)> onAttemptParam) {
    // Copied before the first wait: the frame's own values, whatever the caller's temporaries do.
    const QString folder = folderParam;
    const QString name = nameParam;
    const auto onAttempt = std::move(onAttemptParam);
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        QFuture<BoxOpenOutcome> attempt = openAttempt(folder, name);
        if (onAttempt)
            onAttempt(attempt);
        BoxOpenOutcome opened = co_await attempt;
        if (opened.box || !opened.held)
            co_return opened;
        if (timeout.count() >= 0 && std::chrono::steady_clock::now() - started >= timeout)
            co_return BoxOpenOutcome{
                nullptr, QStringLiteral("Opening box %1 timed out: it is held by another instance").arg(name), true,
                true};
        co_await QCoro::sleepFor(std::chrono::milliseconds(25));
    }
}

QList<QCborValue> BoxFile::keys() const {
    QList<QCborValue> out;
    out.reserve(qsizetype(m_entries.size() + m_pending.size()));
    auto pending = m_pending.cbegin();
    const BoxKeyLess less;
    // Both maps are in key order: merged in one pass, queued writes deciding.
    for (const auto& [key, value] : m_entries) {
        for (; pending != m_pending.cend() && less(pending->first, key); ++pending) {
            if (pending->second.value)
                out.append(pending->first);
        }
        if (pending != m_pending.cend() && !less(key, pending->first)) {
            if (pending->second.value)
                out.append(key);
            ++pending;
            continue;
        }
        out.append(key);
    }
    for (; pending != m_pending.cend(); ++pending) {
        if (pending->second.value)
            out.append(pending->first);
    }
    return out;
}

std::optional<QCborValue> BoxFile::value(const QCborValue& key) const {
    if (const auto pending = m_pending.find(key); pending != m_pending.end())
        return pending->second.value;
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second;
}

Result<Unit> BoxFile::load() {
    const QString path = filePath(m_folder, m_name);
    // A compaction file is only ever renamed into place whole; one left behind is unfinished.
    QFile::remove(compactPath(m_folder, m_name));

    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly))
        return CacheFailure(QStringLiteral("Cannot read box %1: %2").arg(m_name, file.errorString()));
    const QByteArray bytes = file.isOpen() ? file.readAll() : QByteArray();
    file.close();

    // Empty, or an empty box's header cut short or left as the zeros a file system gives for
    // data that never landed (the header is written unsynced): no record was ever in it.
    const bool fresh = bytes.isEmpty() || (bytes.size() < kHeaderSize && kMagic.startsWith(bytes)) ||
                       (bytes.size() <= kHeaderSize && bytes.count('\0') == bytes.size());
    if (fresh) {
        // Written unsynced, so that an opening waits on no sync; the writer syncs the folder with
        // the first record.
        if (auto written = box_format::writeEmpty(path, m_name); !written)
            return written;
        auto opened = openForAppend();
        if (opened)
            m_writer->syncFolderWithFirstRecord();
        return opened;
    }

    qint64 offset = kHeaderSize;
    BoxRecordRead stopped;
    if (!bytes.startsWith(kMagic)) {
        offset = 0;
        stopped.status = BoxRecordRead::Status::notABoxFile;
    }
    while (stopped.status == BoxRecordRead::Status::ok && offset < bytes.size()) {
        BoxRecordRead record = readBoxRecord(bytes, offset);
        if (record.status != BoxRecordRead::Status::ok) {
            stopped = std::move(record);
            break;
        }
        for (const QCborValue& op : std::as_const(record.operations)) {
            const QCborArray fields = op.toArray();
            if (boxOperationKind(fields.at(0)) == kOpPut)
                m_entries[fields.at(1)] = fields.at(2);
            else
                m_entries.erase(fields.at(1));
        }
        m_fileOperations += record.operations.size();
        offset = record.end;
    }
    if (offset >= bytes.size())
        return openForAppend();

    const qint64 unread = bytes.size() - offset;
    if (isTornAppend(bytes, offset, stopped)) {
        // Only the unfinished last append goes: it was never acknowledged.
        m_recovery.droppedTailBytes = unread;
        qCInfo(lcStorage).noquote() << QStringLiteral("Box %1: cut an unfinished last write of %2 bytes at byte %3 of %4;"
                                                      " the %5 records before it were kept")
                                           .arg(m_name)
                                           .arg(unread)
                                           .arg(offset)
                                           .arg(path)
                                           .arg(m_fileOperations);
        QFile truncate(path);
        if (!truncate.open(QIODevice::ReadWrite) || !truncate.resize(offset) || !syncFile(truncate))
            return CacheFailure(QStringLiteral("Cannot repair box %1: %2").arg(m_name, truncate.errorString()));
        return openForAppend();
    }

    // Anything else may hold acknowledged records: the file is kept whole beside the box, and
    // a fresh file holds what was read before the damage.
    const QString stamped = path + QStringLiteral(".corrupt-") +
                            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    QString aside = stamped;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stamped + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return CacheFailure(QStringLiteral("Box %1 is damaged (%2) and could not be moved aside")
                                .arg(m_name, describeBoxDamage(stopped)));
    syncFolder(m_folder);
    m_recovery.movedAsidePath = aside;
    qCWarning(lcStorage).noquote() << QStringLiteral("Box %1 is damaged at byte %2 (%3): the original file %4 was moved to"
                                                     " %5 unchanged (%6 bytes after the damage were not read), and a new"
                                                     " %4 holds the %7 entries read before the damage")
                                          .arg(m_name)
                                          .arg(offset)
                                          .arg(describeBoxDamage(stopped), path, aside)
                                          .arg(unread)
                                          .arg(m_entries.size());
    if (auto written = box_format::writeFresh(path, m_folder, m_name, m_entries); !written)
        return written;
    m_fileOperations = qint64(m_entries.size());
    return openForAppend();
}

Result<Unit> BoxFile::openForAppend() {
    m_writer = std::make_unique<BoxFileWriter>(m_folder, m_name, m_entries, m_fileOperations);
    return m_writer->openForAppend();
}

void BoxFile::startWriter() {
    // The writer's word is posted to the box's thread and taken there while the box lives.
    QObject* notifier = m_notifier;
    std::weak_ptr<BoxFile> weak = weak_from_this();
    m_writer->setLanded([notifier, weak] {
        QMetaObject::invokeMethod(
            notifier,
            [weak] {
                if (std::shared_ptr<BoxFile> box = weak.lock())
                    box->landed();
            },
            Qt::QueuedConnection);
    });
}

Result<BoxOperations> BoxFile::putOperations(const QList<std::pair<QCborValue, QCborValue>>& entries) const {
    BoxOperations operations;
    operations.reserve(std::size_t(entries.size()));
    for (const auto& [key, value] : entries) {
        if (!isKey(key))
            return CacheFailure(QStringLiteral("Box keys are text or integers"));
        // The reader could not load such a record, and with it every record after it.
        if (nestsDeeperThan(value, kMaxValueNesting))
            return CacheFailure(QStringLiteral("The value for %1 is not stored: it nests lists and maps more than %2 levels deep")
                                    .arg(keyText(key))
                                    .arg(kMaxValueNesting));
        operations.push_back(BoxOperation{key, value});
    }
    return operations;
}

BoxOperations BoxFile::removeOperations(const QList<QCborValue>& keys) const {
    BoxOperations operations;
    for (const QCborValue& key : keys) {
        if (contains(key))
            operations.push_back(BoxOperation{key, std::nullopt});
    }
    return operations;
}

void BoxFile::applyToMemory(const BoxOperations& operations) {
    for (const BoxOperation& op : operations) {
        if (op.value)
            m_entries[op.key] = *op.value;
        else
            m_entries.erase(op.key);
    }
}

std::shared_ptr<BoxFile::WriteTicket> BoxFile::submit(BoxWriteJob::Kind kind, BoxOperations operations, bool awaited) {
    auto job = std::make_shared<BoxWriteJob>();
    job->kind = kind;
    job->awaited = awaited;
    job->sequence = ++m_sequence;
    for (const BoxOperation& op : operations) {
        job->keys.append(op.key);
        Pending& pending = m_pending[op.key];
        pending.sequence = job->sequence;
        pending.value = op.value;
    }
    job->operations = std::move(operations);
    auto ticket = std::make_shared<WriteTicket>();
    m_inFlight.push_back(InFlight{job, ticket});
    m_writer->enqueue(std::move(job));
    return ticket;
}

Result<Unit> BoxFile::writeAndWait(BoxWriteJob::Kind kind, BoxOperations operations) {
    const std::shared_ptr<WriteTicket> ticket = submit(kind, std::move(operations), false);
    m_writer->waitFor(m_inFlight.back().job);
    settle();
    return ticket->outcome;
}

void BoxFile::settle() {
    while (!m_inFlight.empty()) {
        const InFlight& front = m_inFlight.front();
        if (m_writer && !m_writer->isDone(*front.job))
            break;
        const BoxWriteJob& job = *front.job;
        if (job.outcome)
            applyToMemory(job.operations);
        if (job.fileOperations >= 0)
            m_fileOperations = job.fileOperations;
        // Reads answer this write's keys from the file again, unless a later write holds them.
        for (const QCborValue& key : job.keys) {
            const auto pending = m_pending.find(key);
            if (pending != m_pending.end() && pending->second.sequence == job.sequence)
                m_pending.erase(pending);
        }
        front.ticket->outcome = job.outcome;
        front.ticket->done = true;
        if (job.awaited)
            m_ready.push_back(front.ticket);
        m_inFlight.pop_front();
    }
    // Waiters of writes that ended here, outside the writer's word (a plain write or a drain
    // took them in), go on from the event loop.
    if (!m_ready.empty() && !m_resumePosted && m_writer) {
        m_resumePosted = true;
        std::weak_ptr<BoxFile> weak = weak_from_this();
        QMetaObject::invokeMethod(
            m_notifier,
            [weak] {
                if (std::shared_ptr<BoxFile> box = weak.lock())
                    box->landed();
            },
            Qt::QueuedConnection);
    }
}

void BoxFile::landed() {
    m_resumePosted = false;
    settle();
    // Resumed from a local list: a waiter may write again or let go of the box.
    std::vector<std::shared_ptr<WriteTicket>> ready = std::exchange(m_ready, {});
    for (const std::shared_ptr<WriteTicket>& ticket : ready) {
        if (ticket->waiter)
            std::exchange(ticket->waiter, {}).resume();
    }
}

Result<Unit> BoxFile::put(const QCborValue& key, const QCborValue& value) {
    return putAll({{key, value}});
}

Result<Unit> BoxFile::putAll(const QList<std::pair<QCborValue, QCborValue>>& entries) {
    if (entries.isEmpty())
        return Unit{};
    Result<BoxOperations> operations = putOperations(entries);
    if (!operations)
        return operations.failure();
    if (m_inMemory) {
        applyToMemory(operations.value());
        return Unit{};
    }
    if (!m_writer)
        return CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name));
    return writeAndWait(BoxWriteJob::Kind::append, std::move(operations).value());
}

Result<Unit> BoxFile::remove(const QCborValue& key) {
    return removeAll({key});
}

Result<Unit> BoxFile::removeAll(const QList<QCborValue>& keys) {
    BoxOperations operations = removeOperations(keys);
    if (operations.empty())
        return Unit{};
    if (m_inMemory) {
        applyToMemory(operations);
        return Unit{};
    }
    if (!m_writer)
        return CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name));
    return writeAndWait(BoxWriteJob::Kind::append, std::move(operations));
}

Result<Unit> BoxFile::compact() {
    if (m_inMemory)
        return Unit{};
    if (!m_writer)
        return CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name));
    return writeAndWait(BoxWriteJob::Kind::compact, BoxOperations());
}

QCoro::Task<Result<Unit>> BoxFile::queuePut(QCborValue key, QCborValue value) {
    return queuePutAll({{std::move(key), std::move(value)}});
}

QCoro::Task<Result<Unit>> BoxFile::queuePutAll(QList<std::pair<QCborValue, QCborValue>> entries) {
    if (entries.isEmpty())
        return writeDone();
    Result<BoxOperations> operations = putOperations(entries);
    if (!operations)
        return writeRefused(operations.failure());
    if (m_inMemory) {
        applyToMemory(operations.value());
        return writeDone();
    }
    if (!m_writer)
        return writeRefused(CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name)));
    return awaitWrite(submit(BoxWriteJob::Kind::append, std::move(operations).value(), true));
}

QCoro::Task<Result<Unit>> BoxFile::queueRemoveAll(QList<QCborValue> keys) {
    BoxOperations operations = removeOperations(keys);
    if (operations.empty())
        return writeDone();
    if (m_inMemory) {
        applyToMemory(operations);
        return writeDone();
    }
    if (!m_writer)
        return writeRefused(CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name)));
    return awaitWrite(submit(BoxWriteJob::Kind::append, std::move(operations), true));
}

QCoro::Task<Result<Unit>> BoxFile::queueCompact() {
    if (m_inMemory)
        return writeDone();
    if (!m_writer)
        return writeRefused(CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name)));
    // A file without a dead record would be rewritten as it is, synced twice on a writer thread
    // started for nothing (the store asks at every start). With writes under way the count is
    // not known yet, so the compaction is queued behind them.
    if (m_inFlight.empty() && deadRecords() == 0)
        return writeDone();
    return awaitWrite(submit(BoxWriteJob::Kind::compact, BoxOperations(), true));
}

bool BoxFile::drain(std::chrono::milliseconds bound) {
    if (!m_writer)
        return true;
    const bool written = m_writer->drain(bound);
    settle();
    return written;
}

void BoxFile::pauseWriting() {
    if (m_writer)
        m_writer->pause();
}

void BoxFile::resumeWriting() {
    if (m_writer)
        m_writer->resume();
}

quint32 boxRecordChecksum(QByteArrayView data) { return crc32(data); }

} // namespace brakenvale
