#include "sandbox/sandbox_accounts.h"

#include "sandbox/sandbox_server.h"

namespace brakenvale::sandbox {
namespace {

constexpr auto kTokenPrefix = "sandbox-token-";

} // namespace

const QList<SandboxAccount>& SandboxAccounts::all() {
    static const QList<SandboxAccount> accounts = {
        {1, QStringLiteral("superadmin"), QStringLiteral("superadmin123"), QStringLiteral("SUPER_ADMIN")},
        {2, QStringLiteral("admin"), QStringLiteral("admin123"), QStringLiteral("ADMIN")},
        {3, QStringLiteral("master"), QStringLiteral("master123"), QStringLiteral("MASTER")},
        {4, QStringLiteral("broker"), QStringLiteral("broker123"), QStringLiteral("BROKER")},
        {5, QStringLiteral("client"), QStringLiteral("client123"), QStringLiteral("CLIENT")},
    };
    return accounts;
}

std::optional<SandboxAccount> SandboxAccounts::byUserName(const QString& userName) {
    for (const SandboxAccount& account : all()) {
        if (account.userName == userName)
            return account;
    }
    return std::nullopt;
}

QString SandboxAccounts::tokenFor(const SandboxAccount& account) {
    return QLatin1String(kTokenPrefix) + account.userName;
}

std::optional<SandboxAccount> SandboxAccounts::fromRequest(const SandboxRequest& request) {
    const QString header = request.header(QStringLiteral("authorization")).trimmed();
    if (!header.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return std::nullopt;
    const QString token = header.mid(7).trimmed();
    if (!token.startsWith(QLatin1String(kTokenPrefix)))
        return std::nullopt;
    return byUserName(token.mid(int(qstrlen(kTokenPrefix))));
}

} // namespace brakenvale::sandbox
