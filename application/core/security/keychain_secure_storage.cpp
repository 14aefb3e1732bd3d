/*
 * Reads, writes and removes named secrets in coroutines that wait for the platform's credential
 * store, with a map in memory taking over when no store can be reached. An operation that finds
 * the object uninitialised first runs init, which loads the module and probes the store. Store
 * calls go through ask, which bounds the wait and reports a missing answer as unfinished. The
 * object may be destroyed during a wait, so the methods check a QPointer to it after waiting and
 * before touching members.
 */
#include "core/security/keychain_secure_storage.h"

#include "core/security/keychain_module.h"
#include "core/storage/storage_logging.h"

#include <QPointer>

#include <QCoroSignal>

#include <chrono>
#include <memory>

namespace brakenvale {
namespace {

// Read by init only to see whether the store answers; finding nothing under this name is as good a
// sign as finding something.
constexpr auto kProbeEntry = "brakenvale/availability_probe";

// One operation's answer; `finished` false when the store did not answer in time.
struct Asked {
    bool finished = false;
    keychain::Answer answer{};
};

// One operation in flight: the answer, once the store gives it, and the signal that says so.
// The store's callback keeps it, so an answer that comes after the wait ended lands here harmlessly.
class KeychainCall final : public QObject {
    Q_OBJECT
public:
    keychain::Answer answer{};
    bool answered = false;

Q_SIGNALS:
    void answerCame();
};

// Runs one store operation and waits at most the timeout for it. The arguments are taken by value
// because the coroutine may outlive the caller's variables.
QCoro::Task<Asked> ask(keychain::Entry entry, keychain::Operation operation, QString name,
                       std::chrono::milliseconds timeout, QString value = {}) {
    auto call = std::make_shared<KeychainCall>();
    const keychain::Request request{
        .operation = operation,
        .service = QString::fromLatin1(KeychainSecureStorage::kService),
        .key = std::move(name),
        .value = std::move(value),
    };
    entry(request, [call](const keychain::Answer& given) {
        // The answer and the flag are set before the signal, since the emission can resume the
        // waiting coroutine, which reads both.
        call->answer = given;
        call->answered = true;
        Q_EMIT call->answerCame();
    });
    // An answer given before the entry function returned has already emitted its signal; waiting
    // for it now would last the whole timeout.
    if (!call->answered)
        co_await qCoro(call.get(), &KeychainCall::answerCame, timeout);
    // Whether the wait ended by signal or by timeout is read from the flag alone; after a timeout
    // it is still false and the answer is the default one.
    co_return Asked{.finished = call->answered, .answer = call->answer};
}

Failure jobFailure(const QString& what, const keychain::Answer& answer) {
    // Both values go in by one call, so a "%1" inside the store's own error text is not replaced
    // in turn.
    return CacheFailure(QStringLiteral("Credential store %1 failed: %2").arg(what, answer.error));
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QObject* parent) : KeychainSecureStorage(Timeouts{}, parent) {}

KeychainSecureStorage::KeychainSecureStorage(Timeouts timeouts, QObject* parent)
    : QObject(parent), m_timeouts(timeouts) {}

KeychainSecureStorage::KeychainSecureStorage(Timeouts timeouts, const QString& modulePath, QObject* parent)
    : QObject(parent), m_timeouts(timeouts), m_modulePath(modulePath) {}

// Creates the module holder on first use and keeps it for later calls. The result can be null:
// init tests for that and switches to memory, which is why the other operations, asking the store
// only outside memory mode, use it untested.
keychain::Entry KeychainSecureStorage::entry() {
    if (!m_module) {
        m_module = std::make_unique<DeferredModule>(
            m_modulePath.isEmpty()
                ? DeferredModule::besideExecutable(QString::fromLatin1(keychain::kKeychainModuleName))
                : m_modulePath);
    }
    return reinterpret_cast<keychain::Entry>(m_module->entry(keychain::kKeychainModuleEntry));
}

void KeychainSecureStorage::switchToMemory(const QString& reason) {
    // The first reason stands, and the warning is logged once however often a switch is asked for.
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qCWarning(lcSecureStorage).noquote() << "No platform credential store is reachable (" + reason +
                                                "); secrets are kept in memory for this session only";
}

// An unreachable store is not a failure here: the result is still success, with secrets going to
// memory. The one failure is the object being destroyed during the probe.
QCoro::Task<Result<Unit>> KeychainSecureStorage::init() {
    if (m_initialized)
        co_return Unit{};
    QPointer<KeychainSecureStorage> self(this);
    const keychain::Entry start = entry();
    if (!start) {
        switchToMemory(QStringLiteral("its module did not load: ") + m_module->failure());
        m_initialized = true;
        co_return Unit{};
    }
    const Asked probe =
        co_await ask(start, keychain::Operation::read, QString::fromLatin1(kProbeEntry), m_timeouts.probe);
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    // The probe is strict: a missing answer or any outcome other than done or not found, even a
    // plain failure, means memory for what follows.
    if (!probe.finished)
        switchToMemory(QStringLiteral("no answer"));
    else if (probe.answer.outcome != keychain::Outcome::done &&
             probe.answer.outcome != keychain::Outcome::entryNotFound)
        switchToMemory(probe.answer.error);
    m_initialized = true;
    qCInfo(lcSecureStorage) << "SecureStorage initialized successfully";
    co_return Unit{};
}

// An absent secret is a success holding no value, which lets the caller tell it from a store that
// failed or timed out.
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
    const Asked asked = co_await ask(entry(), keychain::Operation::read, name, m_timeouts.entry);
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!asked.finished)
        co_return CacheFailure(QStringLiteral("Credential store read timed out"));
    if (asked.answer.outcome == keychain::Outcome::entryNotFound)
        co_return std::optional<QString>();
    if (asked.answer.outcome != keychain::Outcome::done)
        co_return jobFailure(QStringLiteral("read"), asked.answer);
    co_return std::optional<QString>(asked.answer.text);
}

QCoro::Task<Result<Unit>> KeychainSecureStorage::write(QString name, QString value) {
    QPointer<KeychainSecureStorage> self(this);
    if (!m_initialized)
        co_await init();
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!m_memoryOnly) {
        // The value is copied into the call because it is needed again below if it has to go to
        // memory.
        const Asked asked = co_await ask(entry(), keychain::Operation::write, name, m_timeouts.entry, value);
        if (!self)
            co_return CacheFailure(QStringLiteral("Credential store closed"));
        if (!asked.finished)
            co_return CacheFailure(QStringLiteral("Credential store write timed out"));
        if (asked.answer.outcome == keychain::Outcome::done)
            co_return Unit{};
        if (asked.answer.outcome != keychain::Outcome::noStore)
            co_return jobFailure(QStringLiteral("write"), asked.answer);
        // Only a missing store leads here, and the value is then kept in memory, where later reads
        // look. A timeout or a failure of this one entry has already returned, leaving the mode
        // unchanged and memory without the value.
        switchToMemory(asked.answer.error);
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
    // Done in either mode and before the store is asked, so no copy stays in memory even if the
    // store's delete fails.
    m_memory.remove(name);
    if (m_memoryOnly)
        co_return Unit{};
    const Asked asked = co_await ask(entry(), keychain::Operation::remove, name, m_timeouts.entry);
    if (!self)
        co_return CacheFailure(QStringLiteral("Credential store closed"));
    if (!asked.finished)
        co_return CacheFailure(QStringLiteral("Credential store delete timed out"));
    // An entry that was not there counts as deleted, so removing the same name twice succeeds both
    // times.
    if (asked.answer.outcome == keychain::Outcome::done || asked.answer.outcome == keychain::Outcome::entryNotFound)
        co_return Unit{};
    co_return jobFailure(QStringLiteral("delete"), asked.answer);
}

} // namespace brakenvale

#include "keychain_secure_storage.moc"
