#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace brakenvale::sandbox {

class SandboxServer;
struct SandboxRequest;

// The sign-in family over the sandbox's accounts: "/auth/login" (wrong password 401, locked
// account 403, accounts with a TOTP secret answer with a one-time-code challenge),
// "/auth/login/mfa" (RFC 6238 codes checked for real, one step of drift either way),
// "/auth/demo", "/auth/logout", "/auth/logout-session", "/auth/mfa/totp*", "/auth/change-password"
// and "/servers". Tokens are signed and expire (access 15 min, refresh 7 days, challenge 5 min).
// Password changes are kept for the life of the server: sign-in then takes the new password (or
// the investor password set with "password_type" "investor", which signs in as an investor), and
// an account that must change its password says so at sign-in until it has. Administrators and
// masters reset another user's password by "user_id" with a "reason"; other roles get 403.
// `nowSecs` is the clock of every check and expiry (the system clock when empty).
void registerAuthRoutes(SandboxServer& server, std::function<qint64()> nowSecs = {});

// Test control: the server list's logos point at pictures this server serves itself
// ("/logos/server-<id>.png", a square of `sandboxServerLogoColor`) instead of addresses nobody
// answers.
void setServedServerLogos(SandboxServer& server, bool on);
// Where the server list's logos are fetched from: this sandbox when it serves them, else a
// name that never answers.
QString sandboxServerLogoBase(const SandboxServer& server);
// A server-list search as the client sends it: "+" is a space, as forms write it.
QString sandboxServerSearch(const SandboxRequest& request);
inline constexpr unsigned sandboxServerLogoColor = 0xff1e8c5a;

// The raw bytes of a base32 setup key (as enrolment hands out); characters outside the alphabet
// are skipped.
QByteArray sandboxBase32Decode(const QString& key);

// The six-digit TOTP code (HMAC-SHA1, 30 s steps) of a secret at a Unix time.
QString sandboxTotpCode(const QByteArray& secret, qint64 unixSeconds);

} // namespace brakenvale::sandbox
