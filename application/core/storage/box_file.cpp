#include "core/storage/box_file.h"

#include "core/storage/storage_logging.h"

#include <QCborArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QtEndian>

#include <QCoroTimer>

#include <algorithm>
#include <array>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace brakenvale {
namespace {

constexpr QByteArrayView kMagic("BVHIVE01");
constexpr qint64 kHeaderSize = 8;
constexpr qint64 kFrameHeaderSize = 8;
constexpr quint32 kMaxPayload = 256u * 1024u * 1024u;
constexpr int kOpPut = 1;
constexpr int kOpDelete = 2;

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

QByteArray frame(const QCborArray& operations) {
    const QByteArray payload = operations.toCborValue().toCbor();
    QByteArray out(kFrameHeaderSize, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), out.data());
    qToLittleEndian<quint32>(crc32(payload), out.data() + 4);
    out += payload;
    return out;
}

bool syncFile(QFile& file) { return file.flush() && ::fsync(file.handle()) == 0; }

// Makes a created or renamed file's directory entry durable too.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isKey(const QCborValue& key) { return key.isString() || key.isInteger(); }

} // namespace

BoxFile::BoxFile(QString folder, QString name, std::unique_ptr<QLockFile> lock)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_lock(std::move(lock)) {}

BoxFile::~BoxFile() {
    m_file.close();
    if (m_lock)
        m_lock->unlock();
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
    auto lock = std::make_unique<QLockFile>(lockPath(folder, name));
    // Stale only when the holder's process is gone: a slow live instance is never taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            if (lockedByOther)
                *lockedByOther = true;
            return CacheFailure(QStringLiteral("Box %1 is held by another instance").arg(name));
        }
        return CacheFailure(QStringLiteral("Cannot lock box %1").arg(name));
    }
    std::shared_ptr<BoxFile> box(new BoxFile(folder, name, std::move(lock)));
    if (auto loaded = box->load(); !loaded)
        return loaded.failure();
    return box;
}

QCoro::Task<BoxOpenOutcome> BoxFile::openWaiting(QString folderParam, QString nameParam,
                                                 std::chrono::milliseconds timeout) {
    // Copied before the first wait: the frame's own values, whatever the caller's temporaries do.
    const QString folder = folderParam;
    const QString name = nameParam;
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        bool locked = false;
        auto opened = open(folder, name, &locked);
        if (opened)
            co_return BoxOpenOutcome{opened.value(), QString(), false};
        if (!locked)
            co_return BoxOpenOutcome{nullptr, opened.failure().message(), false};
        if (timeout.count() >= 0 && std::chrono::steady_clock::now() - started >= timeout)
            co_return BoxOpenOutcome{nullptr, QStringLiteral("Opening box %1 timed out: it is held by another instance").arg(name), true};
        co_await QCoro::sleepFor(std::chrono::milliseconds(25));
    }
}

QList<QCborValue> BoxFile::keys() const {
    QList<QCborValue> out;
    out.reserve(qsizetype(m_entries.size()));
    for (const auto& [key, value] : m_entries)
        out.append(key);
    return out;
}

std::optional<QCborValue> BoxFile::value(const QCborValue& key) const {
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

    const bool fresh = bytes.isEmpty() || (bytes.size() < kHeaderSize && kMagic.startsWith(bytes));
    const bool foreign = !fresh && !bytes.startsWith(kMagic);

    qint64 offset = kHeaderSize;
    qint64 goodEnd = kHeaderSize;
    bool damaged = foreign;
    while (!fresh && !foreign && offset < bytes.size()) {
        if (bytes.size() - offset < kFrameHeaderSize)
            break; // torn frame header
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + offset);
        const quint32 checksum = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        const qint64 end = offset + kFrameHeaderSize + qint64(length);
        if (length > kMaxPayload || end > bytes.size())
            break; // torn payload
        const QByteArrayView payload(bytes.constData() + offset + kFrameHeaderSize, length);
        QCborParserError parseError;
        const QCborValue record = QCborValue::fromCbor(payload.toByteArray(), &parseError);
        bool wellFormed = crc32(payload) == checksum && parseError.error == QCborError::NoError && record.isArray();
        const QCborArray operations = record.toArray();
        for (const QCborValue& op : operations) {
            const QCborArray fields = op.toArray();
            const qint64 kind = fields.at(0).toInteger(-1);
            if (!wellFormed || !op.isArray() || !isKey(fields.at(1)) || (kind == kOpPut && fields.size() != 3) ||
                (kind == kOpDelete && fields.size() != 2) || (kind != kOpPut && kind != kOpDelete)) {
                wellFormed = false;
                break;
            }
        }
        if (!wellFormed) {
            // A bad last frame is a torn append (the size grew before the data landed); a bad
            // frame with data after it is damage.
            // Zeros after it are space the file system gave before the data landed.
            const QByteArrayView rest = QByteArrayView(bytes).sliced(offset);
            damaged = end < bytes.size() && std::any_of(rest.begin(), rest.end(), [](char c) { return c != 0; });
            break;
        }
        for (const QCborValue& op : operations) {
            const QCborArray fields = op.toArray();
            if (fields.at(0).toInteger() == kOpPut)
                m_entries[fields.at(1)] = fields.at(2);
            else
                m_entries.erase(fields.at(1));
        }
        m_fileOperations += operations.size();
        offset = end;
        goodEnd = end;
    }

    if (damaged) {
        const QString aside = path + QStringLiteral(".corrupt-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
            return CacheFailure(QStringLiteral("Box %1 is damaged and could not be moved aside").arg(m_name));
        m_recovery.movedAsidePath = aside;
        qCWarning(lcStorage).noquote() << "Box" << m_name << "was damaged; the file is kept as" << aside
                                       << "and" << m_entries.size() << "entries before the damage were kept";
        if (auto written = writeFresh(path, m_entries); !written)
            return written;
        m_fileOperations = qint64(m_entries.size());
        return openForAppend();
    }
    if (fresh) {
        if (auto written = writeFresh(path, {}); !written)
            return written;
        return openForAppend();
    }
    if (goodEnd < bytes.size()) {
        m_recovery.droppedTailBytes = bytes.size() - goodEnd;
        qCInfo(lcStorage).noquote() << "Box" << m_name << "had a torn tail of" << m_recovery.droppedTailBytes
                                    << "bytes; every whole record was kept";
        QFile truncate(path);
        if (!truncate.open(QIODevice::ReadWrite) || !truncate.resize(goodEnd) || !syncFile(truncate))
            return CacheFailure(QStringLiteral("Cannot repair box %1: %2").arg(m_name, truncate.errorString()));
    }
    return openForAppend();
}

Result<Unit> BoxFile::writeFresh(const QString& path, const Entries& entries) const {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(m_name, out.errorString()));
    QByteArray bytes(kMagic.data(), kMagic.size());
    QCborArray chunk;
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
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(m_name, out.errorString()));
    out.close();
    syncFolder(m_folder);
    return Unit{};
}

Result<Unit> BoxFile::openForAppend() {
    m_file.close();
    m_file.setFileName(filePath(m_folder, m_name));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return CacheFailure(QStringLiteral("Cannot open box %1 for writing: %2").arg(m_name, m_file.errorString()));
    return Unit{};
}

Result<Unit> BoxFile::append(const QCborArray& operations) {
    if (!m_file.isOpen())
        return CacheFailure(QStringLiteral("Box %1 is not writable").arg(m_name));
    const QByteArray bytes = frame(operations);
    const qint64 before = m_file.size();
    if (m_file.write(bytes) != bytes.size() || !syncFile(m_file)) {
        const QString error = m_file.errorString();
        // Cut a partial frame off so that later appends do not follow garbage.
        if (!m_file.resize(before))
            m_file.close();
        return CacheFailure(QStringLiteral("Cannot write box %1: %2").arg(m_name, error));
    }
    m_fileOperations += operations.size();
    return Unit{};
}

Result<Unit> BoxFile::put(const QCborValue& key, const QCborValue& value) { return putAll({{key, value}}); }

Result<Unit> BoxFile::putAll(const QList<std::pair<QCborValue, QCborValue>>& entries) {
    if (entries.isEmpty())
        return Unit{};
    QCborArray operations;
    for (const auto& [key, value] : entries) {
        if (!isKey(key))
            return CacheFailure(QStringLiteral("Box keys are text or integers"));
        operations.append(QCborArray{kOpPut, key, value});
    }
    if (auto written = append(operations); !written)
        return written;
    for (const auto& [key, value] : entries)
        m_entries[key] = value;
    compactIfNeeded();
    return Unit{};
}

Result<Unit> BoxFile::remove(const QCborValue& key) { return removeAll({key}); }

Result<Unit> BoxFile::removeAll(const QList<QCborValue>& keys) {
    QCborArray operations;
    for (const QCborValue& key : keys) {
        if (contains(key))
            operations.append(QCborArray{kOpDelete, key});
    }
    if (operations.isEmpty())
        return Unit{};
    if (auto written = append(operations); !written)
        return written;
    for (const QCborValue& key : keys)
        m_entries.erase(key);
    compactIfNeeded();
    return Unit{};
}

void BoxFile::compactIfNeeded() {
    if (deadRecords() <= kCompactionThreshold)
        return;
    if (auto compacted = compact(); !compacted)
        qCWarning(lcStorage).noquote() << "Compaction of box" << m_name << "skipped:" << compacted.failure().message();
}

Result<Unit> BoxFile::compact() {
    const QString temp = compactPath(m_folder, m_name);
    if (auto written = writeFresh(temp, m_entries); !written) {
        QFile::remove(temp);
        return written;
    }
    const QString path = filePath(m_folder, m_name);
    // rename(2) replaces the box file atomically: a crash leaves the old or the new file whole.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return CacheFailure(QStringLiteral("Cannot replace box %1 by its compacted copy").arg(m_name));
    }
    syncFolder(m_folder);
    m_fileOperations = qint64(m_entries.size());
    return openForAppend();
}

} // namespace brakenvale
