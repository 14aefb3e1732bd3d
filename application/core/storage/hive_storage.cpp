/*
 * Keeps the settings of one engine in a box file and its two secrets in the credential store, with
 * memory copies that answer reads at once. Opening picks a box, takes it over, then loads the
 * secrets and tidies the file. Plain writes go through the box's queue, and what the disk refuses
 * is held in memory, so reads still see it. Secrets can be set before a box exists and are written
 * through once it is known. Most methods are coroutines that can outlive the store, so they test a
 * QPointer after waiting before they touch members again.
 */
#include "core/storage/hive_storage.h"

#include "core/security/secure_storage.h"
#include "core/storage/box_file.h"
#include "core/storage/hive_path.h"
#include "core/storage/market_watch_local_storage_keys.h"
#include "core/storage/storage_logging.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QJsonValue>
#include <QPointer>

#include <array>

namespace brakenvale {
namespace {

// isSecretKey, loadSecrets and deleteAllExcept all work from this list; isSecretKey compares
// exactly two entries, so a third needs a change there too.
const std::array<QLatin1String, 2> kSecretKeys = {QLatin1String(HiveStorage::kAuthTokenKey),
                                                  QLatin1String(HiveStorage::kRefreshTokenKey)};

void logHiveInitError(const QString& error) { qCWarning(lcStorage).noquote() << "HiveStorage init error: " + error; }

void logStorageWarning(const QString& text) {
    qCWarning(lcStorage).noquote() << text;
}

// A queued write whose caller goes on without it: its failure is logged where it lands.
QCoro::Task<> logWriteFailure(QCoro::Task<Result<Unit>> writing, QString what) {
    // The task is a by-value parameter, so it lives in this coroutine's frame until the write
    // ends, even when the caller drops what this returns.
    const Result<Unit> written = co_await writing;
    if (!written)
        logStorageWarning(what + written.failure().message());
}

QString kindError(const char* expected) { return QStringLiteral("stored value is not %1").arg(QLatin1String(expected)); }

// Whether the value is of a kind the store hands out (what its callers can have saved).
bool isReadable(const QCborValue& value) {
    // Containers are checked recursively, so one unreadable item makes the whole value unreadable;
    // an empty list or map passes.
    switch (value.type()) {
    case QCborValue::String:
    case QCborValue::Integer:
    case QCborValue::Double:
    case QCborValue::True:
    case QCborValue::False:
    case QCborValue::Null:
        return true;
    case QCborValue::Array:
        for (const QCborValue& item : value.toArray()) {
            if (!isReadable(item))
                return false;
        }
        return true;
    case QCborValue::Map:
        for (auto it = value.toMap().constBegin(); it != value.toMap().constEnd(); ++it) {
            // Keys must be text, as in a JSON object: {1: "a"} is refused although its value is
            // readable.
            if (!it.key().isString() || !isReadable(it.value()))
                return false;
        }
        return true;
    // Byte strings, undefined and tagged values end here, and the start-up clean-up deletes
    // entries holding them.
    default:
        return false;
    }
}

} // namespace

namespace hive_detail {

// Each conversion follows the same contract: the value on a match, otherwise nullopt with the
// reason in *e. The pointer is written without a check, so it must be a real one.
template <> std::optional<QString> convert<QString>(const QCborValue& v, QString* e) {
    if (v.isString())
        return v.toString();
    *e = kindError("text");
    return std::nullopt;
}
template <> std::optional<bool> convert<bool>(const QCborValue& v, QString* e) {
    if (v.isBool())
        return v.toBool();
    *e = kindError("a boolean");
    return std::nullopt;
}
// The stored type decides, not the number: a double 2.0 is refused here.
template <> std::optional<qint64> convert<qint64>(const QCborValue& v, QString* e) {
    if (v.isInteger())
        return v.toInteger();
    *e = kindError("an integer");
    return std::nullopt;
}
template <> std::optional<int> convert<int>(const QCborValue& v, QString* e) {
    // The range is tested on the 64-bit value before narrowing: 3000000000 is refused here but
    // accepted by the qint64 conversion.
    if (v.isInteger() && v.toInteger() >= std::numeric_limits<int>::min() && v.toInteger() <= std::numeric_limits<int>::max())
        return int(v.toInteger());
    *e = kindError("an integer");
    return std::nullopt;
}
template <> std::optional<double> convert<double>(const QCborValue& v, QString* e) {
    // Integers are accepted as well, so a stored 5 is read as 5.0.
    if (v.isDouble() || v.isInteger())
        return v.toDouble();
    *e = kindError("a number");
    return std::nullopt;
}
template <> std::optional<QJsonObject> convert<QJsonObject>(const QCborValue& v, QString* e) {
    // The nested check comes before the JSON conversion, so a map with a byte string deep inside
    // is refused whole rather than converted.
    if (v.isMap() && isReadable(v))
        return v.toJsonValue().toObject();
    *e = kindError("a map");
    return std::nullopt;
}
template <> std::optional<QJsonArray> convert<QJsonArray>(const QCborValue& v, QString* e) {
    if (v.isArray() && isReadable(v))
        return v.toJsonValue().toArray();
    *e = kindError("a list");
    return std::nullopt;
}
template <> std::optional<QJsonValue> convert<QJsonValue>(const QCborValue& v, QString* e) {
    if (isReadable(v))
        return v.toJsonValue();
    *e = kindError("readable");
    return std::nullopt;
}
template <> std::optional<QCborValue> convert<QCborValue>(const QCborValue& v, QString* e) {
    if (isReadable(v))
        return v;
    *e = kindError("readable");
    return std::nullopt;
}

} // namespace hive_detail

// A store built this way is handed neither a path nor a credential store; without the latter
// openBox fails.
HiveStorage::HiveStorage(QObject* parent) : QObject(parent) {}

HiveStorage::HiveStorage(std::shared_ptr<HivePath> path, std::shared_ptr<SecureStorage> secure, HiveStorageTimeouts timeouts,
                         QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_secure(std::move(secure)), m_timeouts(timeouts) {}

HiveStorage::~HiveStorage() = default;

bool HiveStorage::isSecretKey(const QString& key) {
    return key == kSecretKeys[0] || key == kSecretKeys[1];
}

QString HiveStorage::boxName() const { return m_box ? m_box->name() : QString(); }

// The box's name is part of the entry, so two boxes do not share secrets: key "k" in box "b" is
// "b/k". Call it only once there is a box, since the name would otherwise start with the slash.
QString HiveStorage::entryName(const QString& key) const { return boxName() + QLatin1Char('/') + key; }

QCoro::Task<Result<Unit>> HiveStorage::init(bool allowDestructiveHiveRecovery, bool isChartEngine) {
    // Only takeBox sets this flag, so a failed opening leaves it clear and a later init tries
    // again.
    if (m_initialized)
        co_return Unit{};
    QPointer<HiveStorage> guard(this);
    Result<Unit> outcome = co_await openBox(allowDestructiveHiveRecovery, isChartEngine);
    // The guard is tested first because m_box belongs to an object that may be gone. settled is
    // emitted here for a failure; takeBox emits it for a success.
    if (guard && !m_box) {
        m_failure = outcome.isFailure() ? outcome.failure().message() : QStringLiteral("no box");
        Q_EMIT settled();
    }
    co_return outcome;
}

// Chooses the box: in memory for a chart engine, otherwise the main box, and the secondary one
// when the main box cannot be had and allowDestructiveHiveRecovery is false. With it true, a main
// box that cannot be opened is a failure.
QCoro::Task<Result<Unit>> HiveStorage::openBox(bool allowDestructiveHiveRecovery, bool isChartEngine) {
    if (!m_secure || (!m_path && !isChartEngine))
        co_return CacheFailure(QStringLiteral("This store has no box"));
    QPointer<HiveStorage> self(this);
    // Nothing on disk is opened for this box, which is why a chart engine may come without a path.
    if (isChartEngine) {
        co_await takeBox(BoxFile::inMemory(QString::fromLatin1(kSecondaryBox)), false);
        co_return Unit{};
    }
    const auto folder = co_await m_path->ensureInitialized();
    // The store can be destroyed during any wait, so this test must come before the next use of a
    // member.
    if (!self)
        co_return CacheFailure(QStringLiteral("Store closed"));
    if (!folder) {
        qCWarning(lcStorage).noquote() << "HiveStorage init error:" << folder.failure().message();
        co_return folder.failure();
    }
    const QString boxFolder = folder.value();

    const auto firstWait = allowDestructiveHiveRecovery ? m_timeouts.mainBox : m_timeouts.mainBoxNonDestructive;
    // The callback passes on the future of each attempt, which lets awaitOpening block on a read
    // already under way.
    auto opened = co_await BoxFile::openWaiting(boxFolder, QString::fromLatin1(kMainBox), firstWait, watchAttempts());
    if (!self)
        co_return CacheFailure(QStringLiteral("Store closed"));
    if (!opened.box && opened.timedOut) {
        if (!allowDestructiveHiveRecovery) {
            qCWarning(lcStorage) << "Main box non-destructive open timed out; using the secondary box";
            auto secondary = co_await openSecondary(boxFolder);
            co_return secondary;
        }
        // Another live process holds the main box: a copy of the program on the same data
        // folder. Its data is never deleted or shared, and this engine gets no store.
        const QString error = QStringLiteral("another running copy of Brakenvale is using %1")
                                  .arg(boxFolder);
        logHiveInitError(error);
        co_return CacheFailure(error);
    }
    // Here the box failed for a reason other than the time running out, and the flag splits the
    // cases the same way: secondary box or failure.
    if (!opened.box) {
        qCWarning(lcStorage).noquote() << "HiveStorage init error:" << opened.error;
        if (!allowDestructiveHiveRecovery) {
            auto secondary = co_await openSecondary(boxFolder);
            co_return secondary;
        }
        co_return CacheFailure(opened.error);
    }
    // Of the boxes opened here, only the main one asks for the clean-up.
    co_await takeBox(opened.box, true);
    co_return Unit{};
}

// Tries the shared secondary box first and then a box with a name of its own, so an engine that
// cannot have either known box can still get a store.
QCoro::Task<Result<Unit>> HiveStorage::openSecondary(QString folder) {
    QPointer<HiveStorage> self(this);
    auto opened = co_await BoxFile::openWaiting(folder, QString::fromLatin1(kSecondaryBox), m_timeouts.secondaryBox,
                                                watchAttempts());
    if (!self)
        co_return CacheFailure(QStringLiteral("Store closed"));
    if (!opened.box) {
        qCWarning(lcStorage).noquote() << "Secondary box failed:" << opened.error << "- using a unique session box";
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        // The microseconds since the epoch make the name differ from one opening to the next; 1.5
        // seconds after the epoch it would end in "_chart_1500000". Since entryName contains the
        // box's name, secrets written under it are not found from another box.
        const QString unique = QString::fromLatin1(kMainBox) + QStringLiteral("_chart_") + QString::number(micros);
        opened = co_await BoxFile::openWaiting(folder, unique, m_timeouts.uniqueBox, watchAttempts());
        if (!self)
            co_return CacheFailure(QStringLiteral("Store closed"));
        if (!opened.box)
            co_return CacheFailure(opened.error);
    }
    co_await takeBox(opened.box, false);
    co_return Unit{};
}

void HiveStorage::tell(const QString& notice) {
    // Stored before the signal, so a slot connected to it already finds the notice in the list.
    m_notices.append(notice);
    Q_EMIT noticed();
}

// Tells of a run of failed writes once: fail, fail, success, fail gives two notices, because the
// success clears the flag.
void HiveStorage::noteWritten(const Result<Unit>& written) {
    if (written) {
        m_writeFailureTold = false;
        return;
    }
    // The message names the box's file, so without a box nothing is told and the flag stays clear
    // for the next failure.
    if (m_writeFailureTold || !m_box)
        return;
    m_writeFailureTold = true;
    tell(QStringLiteral("Brakenvale could not save its settings to %1 (%2). Until it can, what is changed is not "
                        "kept after Brakenvale closes: free some space on that disk.")
             .arg(QDir::toNativeSeparators(BoxFile::filePath(m_box->folder(), m_box->name())),
                  written.failure().message()));
}

std::function<void(const QFuture<BoxOpenOutcome>&)> HiveStorage::watchAttempts() {
    // The returned function may be called after the store is gone; it then does nothing.
    QPointer<HiveStorage> self(this);
    return [self](const QFuture<BoxOpenOutcome>& attempt) {
        if (self)
            self->m_opening = attempt;
    };
}

// Lets a synchronous read made during the opening see the file's values instead of finding no box.
// Before any attempt has begun the future is invalid, so this returns at once and the caller goes
// on without a box.
void HiveStorage::awaitOpening() const {
    if (m_box || !m_opening.isValid())
        return;
    // Only a use made before the box's read has ended blocks here, and only as long as the read.
    m_opening.waitForFinished();
    // The outcome is copied out before the future is cleared. Clearing it keeps a failed attempt
    // from being looked at again by the next read.
    const BoxOpenOutcome outcome = m_opening.result();
    m_opening = {};
    if (outcome.box)
        m_box = outcome.box;
}

// Makes the box the store's own and announces it before the secrets are loaded, so plain values
// are usable at settled while secrets may still be on their way.
QCoro::Task<> HiveStorage::takeBox(std::shared_ptr<BoxFile> box, bool cleanUp) {
    QPointer<HiveStorage> self(this);
    m_opening = {};
    m_box = std::move(box);
    m_initialized = true;
    m_failure.clear();
    // A non-empty path means the damaged file was moved aside. The notice is added before settled,
    // so whoever reacts to that signal can already show it.
    if (const QString& aside = m_box->recovery().movedAsidePath; !aside.isEmpty())
        tell(QStringLiteral("Brakenvale's local storage %1 was damaged and could not be read whole. It was kept "
                            "unchanged as %2, and a new one holds what could be read before the damage: the "
                            "settings saved after it start afresh.")
                 .arg(QDir::toNativeSeparators(BoxFile::filePath(m_box->folder(), m_box->name())),
                      QDir::toNativeSeparators(aside)));
    Q_EMIT settled();
    // A slot connected to settled may have destroyed the store.
    if (!self)
        co_return;
    // While secrets are held, the credential store is not asked; the two flags record what
    // releaseSecrets has to catch up on.
    if (m_secretsHeld) {
        m_loadPending = true;
        m_cleanUpPending = cleanUp;
        co_return;
    }
    co_await loadSecrets();
    // The clean-up has to follow the loading: a long secret still in the file would otherwise be
    // deleted as oversized before it could be moved.
    if (self && cleanUp && m_box)
        cleanUpOversizedAndCorrupted();
}

QCoro::Task<> HiveStorage::releaseSecrets() {
    if (!m_secretsHeld)
        co_return;
    QPointer<HiveStorage> self(this);
    // Must be cleared before loadSecrets, because writeThrough sends nothing while it is set. If
    // no box has been taken yet, the method ends below and takeBox loads the secrets itself, now
    // that they are not held.
    m_secretsHeld = false;
    if (!m_loadPending || !m_box)
        co_return;
    m_loadPending = false;
    co_await loadSecrets();
    if (self && m_cleanUpPending && m_box)
        cleanUpOversizedAndCorrupted();
}

// Settles each secret from the first source that applies: a change made in this session, a copy in
// the box file, then the credential store. Needs a box, for the file copy and for the entry names.
QCoro::Task<> HiveStorage::loadSecrets() {
    QPointer<HiveStorage> self(this);
    bool migrated = false;
    for (const QLatin1String& secretKey : kSecretKeys) {
        const QString key(secretKey);
        if (m_touchedSecrets.contains(key)) {
            // Saved or removed before the box was known: what the engine holds now wins.
            if (m_box->contains(key)) {
                if (auto removed = m_box->remove(key); !removed)
                    qCWarning(lcStorage).noquote() << "Error deleting" << key << ":" << removed.failure().message();
                migrated = true;
            }
            // Sends the present state, so a secret removed before the opening also loses its entry
            // in the credential store.
            co_await writeThrough(key);
            if (!self)
                co_return;
            continue;
        }
        if (const auto inFile = m_box->value(key)) {
            // Written before secrets were kept apart: move it to the credential store.
            if (inFile->isString()) {
                // Set in memory before the wait, so reads have the value even if the credential
                // store refuses it.
                m_secrets.insert(key, inFile->toString());
                const auto written = co_await m_secure->write(entryName(key), inFile->toString());
                if (!self)
                    co_return;
                if (!written)
                    qCWarning(lcStorage).noquote() << "Secret" << key << "kept in memory only:" << written.failure().message();
            }
            // Also reached for a copy that is not text: it is dropped without being moved.
            if (auto removed = m_box->remove(key); !removed)
                qCWarning(lcStorage).noquote() << "Error deleting" << key << ":" << removed.failure().message();
            migrated = true;
            continue;
        }
        const auto stored = co_await m_secure->read(entryName(key));
        if (!self)
            co_return;
        // A sign-in or sign-out during the read decided the value meanwhile.
        if (m_touchedSecrets.contains(key)) {
            co_await writeThrough(key);
            if (!self)
                co_return;
            continue;
        }
        // Three outcomes: a value is taken into memory, a successful read without a value leaves
        // the secret absent, and a failed read is logged and leaves it absent too.
        if (stored && stored.value())
            m_secrets.insert(key, *stored.value());
        else if (!stored)
            qCWarning(lcStorage).noquote() << "Secret" << key << "could not be read:" << stored.failure().message();
    }
    // The deleted records still hold the old value until the file is rewritten.
    if (migrated && m_box) {
        if (auto compacted = m_box->compact(); !compacted)
            qCWarning(lcStorage).noquote() << "Compaction skipped:" << compacted.failure().message();
    }
}

// Collects the keys first and removes them in one queued job. Needs a box.
void HiveStorage::cleanUpOversizedAndCorrupted() {
    QList<QCborValue> doomed;
    for (const QCborValue& key : m_box->keys()) {
        if (!key.isString())
            continue;
        const QString name = key.toString();
        const QCborValue value = m_box->value(key).value_or(QCborValue());
        if (!isReadable(value)) {
            qCInfo(lcStorage).noquote() << "🗑️ Deleting corrupted: " + name;
            doomed.append(key);
        } else if (value.isString() && value.toString().size() > kMaxKeptTextLength &&
                   !name.startsWith(QLatin1String("brakenvale_wl_"))) {
            // Only text is measured, in QString characters: a length of exactly kMaxKeptTextLength
            // stays, one more goes. Names starting with "brakenvale_wl_" are exempt from the
            // limit, but not from the readability check above.
            qCInfo(lcStorage).noquote() << "🗑️ Deleting oversized: " + name + " (" +
                                               QString::number(value.toString().size()) + " bytes)";
            doomed.append(key);
        }
    }
    // On the box's writer: the start-up goes on while the file is rewritten.
    if (!doomed.isEmpty()) {
        auto removing =
            logWriteFailure(m_box->queueRemoveAll(doomed), QStringLiteral("Cleanup error: ")); // runs on by itself
    }
    // Queued after the removal, and also when nothing was removed, since earlier deletions may
    // have left records in the file.
    auto compacting =
        logWriteFailure(m_box->queueCompact(), QStringLiteral("Compaction skipped: ")); // runs on by itself
    qCInfo(lcStorage) << "✅ Storage cleanup complete";
}

// Looks in three places in order: secrets in memory, values the disk refused, then the box. It can
// block on an opening in progress, but not for a secret.
std::optional<QCborValue> HiveStorage::rawValue(const QString& key) const {
    // Secrets answer from memory even before the box is there (see save).
    if (isSecretKey(key)) {
        const auto it = m_secrets.constFind(key);
        // An absent secret is answered here without a look into the box, even if the file still
        // has a copy waiting to be moved.
        return it == m_secrets.constEnd() ? std::nullopt : std::optional<QCborValue>(QCborValue(*it));
    }
    awaitOpening();
    if (!m_box)
        return std::nullopt;
    // A held entry can itself be nullopt: a removal the disk refused. The key then reads as absent
    // although the file still has it.
    if (const auto held = m_unkept.constFind(key); held != m_unkept.constEnd())
        return *held;
    return m_box->value(key);
}

// Call it just before queueing a plain write. It drops the held value, so reads turn to the box,
// and numbers the write so that holdUnkept can tell whether it is still the key's latest.
quint64 HiveStorage::beginWrite(const QString& key) {
    m_unkept.remove(key);
    const quint64 sequence = ++m_writeSequence;
    m_lastWrite.insert(key, sequence);
    return sequence;
}

void HiveStorage::holdUnkept(const QList<std::pair<QString, std::optional<QCborValue>>>& written, bool landed,
                             quint64 sequence) {
    for (const auto& [key, value] : written) {
        // A later write of the key answers for it now, whatever became of this one.
        if (m_lastWrite.value(key) != sequence)
            continue;
        // The write is over, so the map keeps only keys whose latest write is still running.
        m_lastWrite.remove(key);
        if (landed)
            m_unkept.remove(key);
        else
            m_unkept.insert(key, value);
    }
}

// For a value that could not be converted: logs the reason and queues the key's removal without
// waiting for it. For a secret, or without a box, it only logs.
void HiveStorage::discardUnreadable(const QString& key, const QString& error) {
    qCWarning(lcStorage).noquote() << "Error reading " + key + ": " + error;
    if (isSecretKey(key) || !m_box)
        return;
    QList<QCborValue> keys{QCborValue(key)};
    auto removing = logWriteFailure(m_box->queueRemoveAll(std::move(keys)),
                                    QStringLiteral("Error deleting %1: ").arg(key)); // runs on by itself
}

QCoro::Task<> HiveStorage::writeSecret(QString key, QString value) {
    // Both lines come before the wait: reads see the new value at once, and a loadSecrets in
    // progress finds the key touched and does not replace it with the stored one.
    m_secrets.insert(key, value);
    m_touchedSecrets.insert(key);
    co_await writeThrough(key);
}

// Brings the credential store in line with m_secrets: a value is written, a missing one removes
// the entry. Success can also mean that the secret is only in memory so far.
QCoro::Task<Result<Unit>> HiveStorage::writeThrough(QString key) {
    // Without a box the entry's name is not known yet: the box's opening writes it through
    // (the release does while secrets are held).
    if (!m_box || !m_secure || m_secretsHeld) {
        qCDebug(lcStorage).noquote() << "Secret" << key << "is kept in memory until the store opens";
        co_return Unit{};
    }
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd()) {
        Result<Unit> removed = co_await m_secure->remove(entryName(key));
        co_return removed;
    }
    // A copy, because another call may change m_secrets during the wait and invalidate the
    // iterator.
    const QString value = *it;
    Result<Unit> written = co_await m_secure->write(entryName(key), value);
    if (!written)
        qCDebug(lcStorage).noquote() << "Secret" << key << "is kept in memory only:" << written.failure().message();
    co_return written;
}

// Returns no result, so a refused value is only logged. The parameters are taken by value because
// the coroutine reads them after its first wait.
QCoro::Task<> HiveStorage::save(QString key, QCborValue value) {
    // Tested before the secret branch, so the length limit holds for secrets too.
    if (value.isString() && value.toString().size() > kMaxSavedTextLength) {
        qCWarning(lcStorage).noquote() << "Warning: Attempting to save large data for key: " + key;
        co_return;
    }
    if (isSecretKey(key)) {
        // Kept before anything else, so that a session signed in meanwhile keeps its tokens.
        if (!value.isString()) {
            qCWarning(lcStorage).noquote() << "Error saving " + key + ": a secret must be text";
            co_return;
        }
        co_await writeSecret(key, value.toString());
        co_return;
    }
    awaitOpening();
    if (!m_box)
        co_return;
    QPointer<HiveStorage> self(this);
    // Reads answer the value at once (the box's own queue holds it meanwhile); the task ends once
    // it is on disk, or holds it in memory when the disk did not take it.
    const quint64 sequence = beginWrite(key);
    auto writing = m_box->queuePut(QCborValue(key), value);
    const Result<Unit> written = co_await writing;
    if (!written)
        logStorageWarning(QStringLiteral("Error saving ") + key + QStringLiteral(": ") + written.failure().message());
    if (!self)
        co_return;
    // With a failed write the value goes into m_unkept and stays readable until a later write of
    // the key, or the end of the store.
    holdUnkept({{key, value}}, written.isOk(), sequence);
    noteWritten(written);
}

// Sorts the values into plain ones, which go to the box as one write, and secrets, which are
// written one by one. A value that is too long, or a secret that is not text, is skipped and the
// rest still go.
QCoro::Task<> HiveStorage::saveAll(QList<std::pair<QString, QCborValue>> values) {
    if (values.isEmpty())
        co_return;
    QList<std::pair<QCborValue, QCborValue>> plain;
    QList<std::pair<QString, QString>> secrets;
    for (const auto& [key, value] : values) {
        if (value.isString() && value.toString().size() > kMaxSavedTextLength) {
            qCWarning(lcStorage).noquote() << "Warning: Skipping large data for key: " + key;
            continue;
        }
        if (isSecretKey(key)) {
            if (value.isString())
                secrets.append({key, value.toString()});
            else
                qCWarning(lcStorage).noquote() << "Error saveAll: the secret" << key << "must be text";
        } else {
            plain.append({QCborValue(key), value});
        }
    }
    if (plain.isEmpty() && secrets.isEmpty())
        co_return;
    std::optional<QCoro::Task<Result<Unit>>> writing;
    QList<std::pair<QString, std::optional<QCborValue>>> sent;
    // One number serves the whole batch, so a key saved again later gets a higher one and is left
    // out when the batch's outcome is recorded.
    const quint64 sequence = ++m_writeSequence;
    // A batch of secrets alone does not block on the opening.
    if (!plain.isEmpty())
        awaitOpening();
    if (m_box && !plain.isEmpty()) {
        for (const auto& [key, value] : std::as_const(plain)) {
            m_unkept.remove(key.toString());
            m_lastWrite.insert(key.toString(), sequence);
            // Keeps its own copy of each pair, since plain is moved into the queue and the values
            // are needed again if the write fails.
            sent.append({key.toString(), value});
        }
        // Started before the secrets are awaited, so the plain values are in the box's hands while
        // the credential store is busy.
        writing.emplace(m_box->queuePutAll(std::move(plain)));
    }
    QPointer<HiveStorage> self(this);
    for (const auto& [key, value] : secrets) {
        co_await writeSecret(key, value);
        // Leaves the loop but not the method: the plain write is still awaited and its failure
        // logged.
        if (!self)
            break;
    }
    if (writing) {
        const Result<Unit> written = co_await *writing;
        if (!written)
            logStorageWarning(QStringLiteral("Error saveAll: ") + written.failure().message());
        if (self) {
            holdUnkept(sent, written.isOk(), sequence);
            noteWritten(written);
        }
    }
}

QCoro::Task<Result<Unit>> HiveStorage::remove(QString key) {
    if (isSecretKey(key)) {
        m_secrets.remove(key);
        // Marks the key as decided in this session, so an opening still to come removes the stored
        // entry instead of reading it back.
        m_touchedSecrets.insert(key);
        Result<Unit> removed = co_await writeThrough(key);
        co_return removed;
    }
    awaitOpening();
    if (!m_box)
        co_return Unit{};
    QList<QCborValue> keys;
    keys.append(QCborValue(key));
    QPointer<HiveStorage> self(this);
    const quint64 sequence = beginWrite(key);
    auto removing = m_box->queueRemoveAll(std::move(keys));
    Result<Unit> removed = co_await removing;
    if (self) {
        // A refused removal is held as nullopt: the key reads as gone in this session, while the
        // caller still gets the failure.
        holdUnkept({{key, std::nullopt}}, removed.isOk(), sequence);
        noteWritten(removed);
    }
    co_return removed;
}

// Empties the store but for the names in keep and those MarketWatchLocalStorageKeys preserves. The
// box goes first and the secrets follow once that removal has landed; if it fails, they stay and
// the failure is returned.
QCoro::Task<Result<Unit>> HiveStorage::deleteAllExcept(QSet<QString> keep) {
    auto kept = [&keep](const QString& key) {
        return keep.contains(key) || MarketWatchLocalStorageKeys::shouldPreserveAcrossSessions(key);
    };
    awaitOpening();
    QStringList doomedSecrets;
    for (auto it = m_secrets.constBegin(); it != m_secrets.constEnd(); ++it) {
        if (!kept(it.key()))
            doomedSecrets.append(it.key());
    }
    // Secrets not read yet go all the same: the release must not bring them back.
    if (m_secretsHeld) {
        for (const QLatin1String& secretKey : kSecretKeys) {
            const QString key(secretKey);
            if (!kept(key) && !doomedSecrets.contains(key))
                doomedSecrets.append(key);
        }
    }
    // Without a box the secrets leave memory and are marked as touched, so the next opening
    // deletes their entries through loadSecrets.
    if (!m_box) {
        for (const QString& key : std::as_const(doomedSecrets)) {
            m_secrets.remove(key);
            m_touchedSecrets.insert(key);
        }
        co_return Unit{};
    }
    QList<QCborValue> doomed;
    QList<std::pair<QString, std::optional<QCborValue>>> gone;
    for (const QCborValue& key : m_box->keys()) {
        // Keys that are not text cannot be on either keep list, so they go too. They are not added
        // to gone, because the memory maps are keyed by text.
        if (!key.isString() || !kept(key.toString()))
            doomed.append(key);
        if (key.isString() && !kept(key.toString()))
            gone.append({key.toString(), std::nullopt});
    }
    const quint64 sequence = ++m_writeSequence;
    // Supersedes writes of these keys still in progress, so a save that fails late cannot bring
    // its value back through holdUnkept.
    for (const auto& entry : std::as_const(gone))
        m_lastWrite.insert(entry.first, sequence);
    // What only memory held goes at once: the disk has nothing of it to remove.
    for (auto it = m_unkept.begin(); it != m_unkept.end();)
        it = kept(it.key()) ? std::next(it) : m_unkept.erase(it);
    // Queued: reads answer without the keys at once, whatever the writer still has in hand.
    std::shared_ptr<BoxFile> box = m_box;
    auto removing = box->queueRemoveAll(std::move(doomed));
    QPointer<HiveStorage> self(this);
    const Result<Unit> removed = co_await removing;
    if (self) {
        holdUnkept(gone, removed.isOk(), sequence);
        noteWritten(removed);
    }
    if (!removed)
        co_return removed;
    if (!self)
        co_return CacheFailure(QStringLiteral("Store closed"));
    std::optional<Failure> secretFailure;
    for (const QString& key : doomedSecrets) {
        m_secrets.remove(key);
        m_touchedSecrets.insert(key);
        const auto removed = co_await writeThrough(key);
        if (!self)
            co_return CacheFailure(QStringLiteral("Store closed"));
        // The first failure is remembered and the loop goes on, so one refused entry does not keep
        // the other secret in place.
        if (!removed && !secretFailure)
            secretFailure = removed.failure();
    }
    auto compacting = logWriteFailure(box->queueCompact(), QStringLiteral("Compaction skipped: ")); // runs on by itself
    if (secretFailure)
        co_return *secretFailure;
    co_return Unit{};
}

// Lists what rawValue would find. With a and b in the file, b held as removed and c held as a
// value, the result is a and c, then the secrets in memory.
QStringList HiveStorage::keys() const {
    awaitOpening();
    QStringList out;
    if (m_box) {
        for (const QCborValue& key : m_box->keys()) {
            if (key.isString() && !m_unkept.contains(key.toString()))
                out.append(key.toString());
        }
        for (auto it = m_unkept.constBegin(); it != m_unkept.constEnd(); ++it)
            if (it.value())
                out.append(it.key());
    }
    for (auto it = m_secrets.constBegin(); it != m_secrets.constEnd(); ++it)
        out.append(it.key());
    return out;
}

// Tests presence, not content: a key saved with a null value is contained. Like rawValue, it may
// wait for an opening in progress.
bool HiveStorage::contains(const QString& key) const { return rawValue(key).has_value(); }

} // namespace brakenvale
