#pragma once

#include "core/errors/result.h"
#include "core/storage/box_file.h"

#include <QCborValue>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brakenvale {

class HivePath;
class SecureStorage;

// How long an open of the box store waits for a box held by another instance.
struct HiveStorageTimeouts {
    std::chrono::milliseconds mainBox{3000};
    std::chrono::milliseconds mainBoxNonDestructive{8000};
    std::chrono::milliseconds secondaryBox{3000};
    std::chrono::milliseconds uniqueBox{2000};
};

// The engine's key-value store: session values, settings, watchlist layout and small caches
// under "brakenvale_" keys, in one box of the box store. The main engine uses the persistent
// main box; chart and binary-trading window engines keep a box of their own in memory only
// (their session comes from their launch arguments and goes with the engine), never touching
// the main box, and their secrets go to the credential store they were given (an in-memory
// one for window engines).
//
// Reads are synchronous and answered from memory. Writes go to the box's writer thread in the
// order they are made and are read back at once; `save` and `saveAll` complete once the values
// are on disk, `remove` and `deleteAllExcept` with the write's outcome. A write the disk does not
// take (full, read-only) still holds in memory for the rest of the run, so that what the session
// saved (its sign-in, its role) keeps answering; the notice says it is not kept.
//
// The values of the secret keys never reach the box file: they are kept in memory and written
// through to the credential store under "<box>/<key>"; `init` loads them from there (and moves
// any old in-file copy there), so a secret is readable synchronously once `init` has completed.
//
// The box is opened and read on a worker (`init` resumes once it is there). A use made while
// that read is under way waits for it (blocking), so that it sees the stored values and what it
// writes lands after them and wins; a use made while another instance holds the box, or after the
// opening failed, finds a store without a box.
//
// A store without a box (start-up failed, or constructed without folder and credential
// store) answers every read with nothing and ignores every write, except the secret keys: a
// secret saved before the box is there (or in a store that never gets one) is kept in memory
// and read back from there, so that a session signed in meanwhile keeps its tokens; once a
// box is taken, what was saved or removed meanwhile wins over the credential store's copy and
// is written through to it.
class HiveStorage : public QObject {
    Q_OBJECT
public:
    static constexpr auto kMainBox = "brakenvale_app_storage";
    static constexpr auto kSecondaryBox = "brakenvale_app_storage_secondary";
    static constexpr auto kAuthTokenKey = "brakenvale_auth_token";
    static constexpr auto kRefreshTokenKey = "brakenvale_refresh_token";
    static constexpr int kMaxSavedTextLength = 50000;
    static constexpr int kMaxKeptTextLength = 5000; // at the start-up clean-up, outside watchlist keys

    // A store without a box.
    explicit HiveStorage(QObject* parent = nullptr);
    HiveStorage(std::shared_ptr<HivePath> path, std::shared_ptr<SecureStorage> secure, HiveStorageTimeouts timeouts = {},
                QObject* parent = nullptr);
    ~HiveStorage() override;

    static bool isSecretKey(const QString& key);

    // Opens the box. The main engine (`allowDestructiveHiveRecovery`) fails with a plain error
    // when another live process holds the main box past its time-out (another copy of the
    // program on the same data folder), and never deletes or takes over that box. Without it,
    // a main box that cannot be opened in time gives way to the secondary box. Chart engines
    // take a box in memory. No-op once done.
    QCoro::Task<Result<Unit>> init(bool allowDestructiveHiveRecovery, bool isChartEngine);

    // Keeps the credential store untouched until `releaseSecrets` (call before `init`): the box
    // opens without its secrets, and secrets saved or removed meanwhile (a clearing included)
    // are kept in memory; the release reads the others and writes those through, theirs
    // winning over the store's copies. Until then a secret reads as nothing unless saved here.
    void holdSecrets() { m_secretsHeld = true; }
    QCoro::Task<> releaseSecrets();
    bool isInitialized() const { return m_initialized; }
    bool hasBox() const { return m_box != nullptr; }
    // Why the last `init` took no box; empty while opening and once a box is taken.
    QString initFailure() const { return m_failure; }
    QString boxName() const;
    // The folder of the engine's boxes (none for a store without one).
    std::shared_ptr<HivePath> hivePath() const { return m_path; }

    // The value as T (QString, bool, qint64, int, double, QJsonObject, QJsonArray, QJsonValue,
    // QCborValue). An entry that cannot be read as T is logged, deleted and reads as nothing.
    template <class T>
    std::optional<T> read(const QString& key);

    QCoro::Task<> save(QString key, QCborValue value);
    QCoro::Task<> saveAll(QList<std::pair<QString, QCborValue>> values);
    QCoro::Task<Result<Unit>> remove(QString key);
    // Deletes every key except those in `keep` and the per-user watchlist keys; non-text keys
    // always go; secret keys not kept leave the credential store too.
    QCoro::Task<Result<Unit>> deleteAllExcept(QSet<QString> keep);

    // Text keys of the box and the secret keys held.
    QStringList keys() const;
    bool contains(const QString& key) const;

    // What a person is told of the box, in a person's words: its file found damaged at the opening
    // and moved aside, a write that did not reach the disk (the first since the last one that did).
    // Kept until taken, so that a window shown after the opening still tells them.
    QStringList takeNotices() { return std::exchange(m_notices, {}); }

Q_SIGNALS:
    // `init` took a box, or ended without one (initFailure says why). Secrets may still be
    // loading from the credential store.
    void settled();
    // A notice was added (`takeNotices`).
    void noticed();

private:
    QCoro::Task<Result<Unit>> openBox(bool allowDestructiveHiveRecovery, bool isChartEngine);
    std::optional<QCborValue> rawValue(const QString& key) const;
    // Waits for the box's read under way, if any, and takes the box it gave for the reads and
    // writes (`init` still ends the opening).
    void awaitOpening() const;
    // Hands each attempt of the box's opening to `awaitOpening`.
    std::function<void(const QFuture<BoxOpenOutcome>&)> watchAttempts();
    void discardUnreadable(const QString& key, const QString& error);
    QString entryName(const QString& key) const;

    QCoro::Task<Result<Unit>> openSecondary(QString folder);
    QCoro::Task<> takeBox(std::shared_ptr<BoxFile> box, bool cleanUp);
    QCoro::Task<> loadSecrets();
    void cleanUpOversizedAndCorrupted();
    QCoro::Task<> writeSecret(QString key, QString value);
    void tell(const QString& notice);
    // Tells the first write that failed since the last one that landed.
    void noteWritten(const Result<Unit>& written);
    // Brings the credential store's entry in line with memory (removed when absent there).
    QCoro::Task<Result<Unit>> writeThrough(QString key);
    // What the write of `keys` leaves in memory: the values (none: removed) held for the run when
    // the disk did not take them, dropped once it did.
    // `sequence` is the write's number (`beginWrite`): a later write of a key answers for it.
    void holdUnkept(const QList<std::pair<QString, std::optional<QCborValue>>>& written, bool landed, quint64 sequence);
    quint64 beginWrite(const QString& key);

    std::shared_ptr<HivePath> m_path;
    std::shared_ptr<SecureStorage> m_secure;
    HiveStorageTimeouts m_timeouts;
    // Mutable for the const reads, which wait for the opening under way (`awaitOpening`).
    mutable std::shared_ptr<BoxFile> m_box;
    mutable QFuture<BoxOpenOutcome> m_opening{};
    bool m_initialized = false;
    QHash<QString, QString> m_secrets;
    // Secret keys saved or removed by this engine: a later load does not overwrite them.
    QSet<QString> m_touchedSecrets;
    bool m_secretsHeld = false;
    // The box was taken while secrets were held: the release loads them (and cleans up).
    bool m_loadPending = false;
    bool m_cleanUpPending = false;
    QString m_failure;
    QStringList m_notices;
    bool m_writeFailureTold = false;
    // Values written this run that the disk did not take, by key; none: removed. Reads answer them
    // before the box.
    QHash<QString, std::optional<QCborValue>> m_unkept;
    // The number of the last write of each key still in flight.
    QHash<QString, quint64> m_lastWrite;
    quint64 m_writeSequence = 0;
};

namespace hive_detail {
// Converts a stored value to T; nothing with an error text when the kinds differ.
template <class T>
std::optional<T> convert(const QCborValue& value, QString* error);
template <> std::optional<QString> convert<QString>(const QCborValue&, QString*);
template <> std::optional<bool> convert<bool>(const QCborValue&, QString*);
template <> std::optional<qint64> convert<qint64>(const QCborValue&, QString*);
template <> std::optional<int> convert<int>(const QCborValue&, QString*);
template <> std::optional<double> convert<double>(const QCborValue&, QString*);
template <> std::optional<QJsonObject> convert<QJsonObject>(const QCborValue&, QString*);
template <> std::optional<QJsonArray> convert<QJsonArray>(const QCborValue&, QString*);
template <> std::optional<QJsonValue> convert<QJsonValue>(const QCborValue&, QString*);
template <> std::optional<QCborValue> convert<QCborValue>(const QCborValue&, QString*);
} // namespace hive_detail

template <class T>
std::optional<T> HiveStorage::read(const QString& key) {
    const auto raw = rawValue(key);
    if (!raw || raw->isNull())
        return std::nullopt;
    QString error;
    auto converted = hive_detail::convert<T>(*raw, &error);
    if (!converted)
        discardUnreadable(key, error);
    return converted;
}

} // namespace brakenvale
