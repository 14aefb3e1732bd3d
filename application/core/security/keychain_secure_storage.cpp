#include "core/security/keychain_secure_storage.h"

#include "core/storage/storage_logging.h"

#include <QPointer>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

namespace brakenvale {
namespace {

constexpr auto kProbeEntry = "brakenvale/availability_probe";

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <class J>
std::unique_ptr<J, JobDeleter> makeJob(const QString& name) {
    std::unique_ptr<J, JobDeleter> job(new J(QString::fromLatin1(KeychainSecureStorage::kService)));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    return job;
}

// Runs the job and waits for it; false when it did not finish in time.
QCoro::Task<bool> run(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    auto finished = qCoro(job, &QKeychain::Job::finished, timeout);
    job->start();
    const auto outcome = co_await std::move(finished);
    co_return outcome.has_value();
}

// A job that did not answer in time is still running in the store's library, which calls back
// into it once the store answers (an unlock prompt answered late): it must outlive that answer,
// so it goes when it finishes instead of now.
template <class J>
void abandon(std::unique_ptr<J, JobDeleter>& job) {
    J* running = job.release();
    QObject::connect(running, &QKeychain::Job::finished, running, &QObject::deleteLater);
}

// Errors that mean there is no platform store to talk to, as opposed to one entry failing.
bool meansNoStore(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

Failure jobFailure(const QString& what, const QKeychain::Job& job) {
    return CacheFailure(QStringLiteral("Credential store %1 failed: %2").arg(what, job.errorString()));
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QObject* parent) : KeychainSecureStorage(Timeouts{}, parent) {}

KeychainSecureStorage::KeychainSecureStorage(Timeouts timeouts, QObject* parent)
    : QObject(parent), m_timeouts(timeouts) {}

void KeychainSecureStorage::switchToMemory(const QString& reason) {
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qCWarning(lcSecureStorage).noquote() << "No platform credential store is reachable (" + reason +
                                                "); secrets are kept in memory for this session only";
}

QCoro::Task<Result<Unit>> KeychainSecureStorage::init() {
    if (m_initialized)
        co_return Unit{};
    QPointer<KeychainSecureStorage> self(this);
    auto job = makeJob<QKeychain::ReadPasswordJob>(QString::fromLatin1(kProbeEntry));
    const bool finished = co_await run(job.get(), m_timeouts.probe);
    if (!finished)
        abandon(job);
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!finished)
        switchToMemory(QStringLiteral("no answer"));
    else if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        switchToMemory(job->errorString());
    m_initialized = true;
    qCInfo(lcSecureStorage) << "SecureStorage initialized successfully";
    co_return Unit{};
}

QCoro::Task<Result<std::optional<QString>>> KeychainSecureStorage::read(QString name) {
    QPointer<KeychainSecureStorage> self(this);
    if (!m_initialized)
        co_await init();
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (m_memoryOnly) {
        const auto it = m_memory.constFind(name);
        co_return it == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    auto job = makeJob<QKeychain::ReadPasswordJob>(name);
    const bool finished = co_await run(job.get(), m_timeouts.entry);
    if (!finished)
        abandon(job);
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!finished)
        co_return CacheFailure(QStringLiteral("Credential store read timed out"));
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (job->error() != QKeychain::NoError)
        co_return jobFailure(QStringLiteral("read"), *job);
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<Result<Unit>> KeychainSecureStorage::write(QString name, QString value) {
    QPointer<KeychainSecureStorage> self(this);
    if (!m_initialized)
        co_await init();
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::WritePasswordJob>(name);
        job->setTextData(value);
        const bool finished = co_await run(job.get(), m_timeouts.entry);
        if (!finished)
            abandon(job);
        if (!self)
            co_return CacheFailure(QStringLiteral("Credential store closed"));
        if (!finished)
            co_return CacheFailure(QStringLiteral("Credential store write timed out"));
        if (job->error() == QKeychain::NoError)
            co_return Unit{};
        if (!meansNoStore(job->error()))
            co_return jobFailure(QStringLiteral("write"), *job);
        switchToMemory(job->errorString());
    }
    m_memory.insert(name, value);
    co_return Unit{};
}

QCoro::Task<Result<Unit>> KeychainSecureStorage::remove(QString name) {
    QPointer<KeychainSecureStorage> self(this);
    if (!m_initialized)
        co_await init();
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    m_memory.remove(name);
    if (m_memoryOnly)
        co_return Unit{};
    auto job = makeJob<QKeychain::DeletePasswordJob>(name);
    const bool finished = co_await run(job.get(), m_timeouts.entry);
    if (!finished)
        abandon(job);
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!finished)
        co_return CacheFailure(QStringLiteral("Credential store delete timed out"));
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return Unit{};
    co_return jobFailure(QStringLiteral("delete"), *job);
}

} // namespace brakenvale
