#pragma once

#include "core/security/keychain_module.h"
#include "core/security/secure_storage.h"
#include "core/utils/deferred_module.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>

namespace brakenvale {

// The platform's protected credential store through QtKeychain (Secret Service on Linux,
// Credential Manager on Windows), under the service "com.brakenvale.trade". One per process:
// every engine shares it, entry names carry the box or table they belong to.
//
// QtKeychain's plain-text fallback is never used. When no platform store answers (no Secret
// Service on the session bus), secrets are kept in memory for this process only and one line
// says so; nothing is written anywhere in the clear. QtKeychain itself is in a module loaded on
// the store's first use (core/security/keychain_module.h); where that module cannot be loaded,
// the store keeps secrets in memory in the same way and the line gives the module's reason.
class KeychainSecureStorage : public QObject, public SecureStorage {
    Q_OBJECT
public:
    static constexpr auto kService = "com.brakenvale.trade";

    // How long a Secret Service may take to answer: the first probe (no answer means no store
    // for this session) and each entry's read, write or delete (no answer fails that call).
    struct Timeouts {
        std::chrono::milliseconds probe = std::chrono::seconds(15);
        std::chrono::milliseconds entry = std::chrono::seconds(15);
    };

    explicit KeychainSecureStorage(QObject* parent = nullptr);
    KeychainSecureStorage(Timeouts timeouts, QObject* parent = nullptr);
    // With the module at `modulePath` instead of the one beside the executable.
    KeychainSecureStorage(Timeouts timeouts, const QString& modulePath, QObject* parent = nullptr);

    QCoro::Task<Result<Unit>> init() override;
    QCoro::Task<Result<std::optional<QString>>> read(QString name) override;
    QCoro::Task<Result<Unit>> write(QString name, QString value) override;
    QCoro::Task<Result<Unit>> remove(QString name) override;

    // True once the platform store was found unreachable and secrets live in memory.
    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    void switchToMemory(const QString& reason);
    // The module's operations, loading it on the first call; null when it cannot be loaded.
    keychain::Entry entry();

    Timeouts m_timeouts;
    QString m_modulePath{}; // empty: the module beside the executable
    std::unique_ptr<DeferredModule> m_module{};
    bool m_initialized = false;
    bool m_memoryOnly = false;
    QHash<QString, QString> m_memory;
};

} // namespace brakenvale
