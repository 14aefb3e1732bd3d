/*
 * Keeps secrets in one in-process hash behind a failing switch that each operation tests first, so
 * a failing store neither answers from its entries nor changes them.
 */
#include "core/security/memory_secure_storage.h"

namespace brakenvale {
namespace {

Failure unavailable() { return CacheFailure(QStringLiteral("The credential store is not available")); }

} // namespace

QCoro::Task<Result<Unit>> MemorySecureStorage::init() {
    if (m_failing)
        co_return unavailable();
    co_return Unit{};
}

QCoro::Task<Result<std::optional<QString>>> MemorySecureStorage::read(QString name) {
    if (m_failing)
        co_return unavailable();
    const auto it = m_entries.constFind(name);
    // A missing name is a success without a value; a stored empty string still comes back as a
    // value.
    co_return it == m_entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<Result<Unit>> MemorySecureStorage::write(QString name, QString value) {
    if (m_failing)
        co_return unavailable();
    m_entries.insert(name, value);
    co_return Unit{};
}

QCoro::Task<Result<Unit>> MemorySecureStorage::remove(QString name) {
    if (m_failing)
        co_return unavailable();
    m_entries.remove(name);
    co_return Unit{};
}

} // namespace brakenvale
