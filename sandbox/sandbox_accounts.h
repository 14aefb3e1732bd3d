#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

struct SandboxRequest;

// The demo users of the sandbox (in memory, fixed).
struct SandboxAccount {
    int id = 0;
    QString userName;
    QString password;
    QString role; // "SUPER_ADMIN", "ADMIN", "MASTER", "BROKER" or "CLIENT"
};

class SandboxAccounts {
public:
    static const QList<SandboxAccount>& all();
    static std::optional<SandboxAccount> byUserName(const QString& userName);
    // The bearer token the sandbox accepts for a user.
    static QString tokenFor(const SandboxAccount& account);
    // The user of a request, from its "Authorization: Bearer <token>" header.
    static std::optional<SandboxAccount> fromRequest(const SandboxRequest& request);
};

} // namespace brakenvale::sandbox
