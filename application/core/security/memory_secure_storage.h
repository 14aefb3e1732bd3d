#pragma once

#include "core/security/secure_storage.h"

#include <QHash>

namespace brakenvale {

// A credential store held in memory only: for tests, and for sessions without a reachable
// platform store. Tests can make chosen entries fail to show how callers cope.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<Result<Unit>> init() override;
    QCoro::Task<Result<std::optional<QString>>> read(QString name) override;
    QCoro::Task<Result<Unit>> write(QString name, QString value) override;
    QCoro::Task<Result<Unit>> remove(QString name) override;

    const QHash<QString, QString>& entries() const { return m_entries; }
    void setFailing(bool failing) { m_failing = failing; }

private:
    QHash<QString, QString> m_entries;
    bool m_failing = false;
};

} // namespace brakenvale
