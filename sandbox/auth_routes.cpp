#include "sandbox/auth_routes.h"

#include "sandbox/auth_refresh_routes.h"
#include "sandbox/effective_settings.h"
#include "sandbox/qr_image.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/session_routes.h"
#include "sandbox/user_directory.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace brakenvale::sandbox {
namespace {

constexpr qint64 kAccessTtl = SandboxAccounts::kAccessTokenSecs;
constexpr qint64 kRefreshTtl = SandboxAccounts::kRefreshTokenSecs;
constexpr qint64 kChallengeTtl = 5 * 60;

struct AuthSandboxState {
    std::function<qint64()> now;
    QHash<QString, QByteArray> enrolledSecrets; // user → confirmed authenticator secret
    QHash<QString, QByteArray> pendingSecrets;  // user → enrolment awaiting confirmation
    QHash<QString, QString> passwords;          // user → main password changed during this run
    QHash<QString, QString> investorPasswords;  // user → investor password set during this run
    QSet<QString> changedOwnPassword;           // users who changed their own main password
    QSet<QString> lockedThemselves;             // users who locked their own account

    QString mainPassword(const SandboxAccount& account) const {
        return passwords.value(account.userName, account.password);
    }
    bool mustChangePassword(const SandboxAccount& account) const {
        return account.mustChangePassword && !changedOwnPassword.contains(account.userName);
    }
};

const QString kMainType = QStringLiteral("main");
const QString kInvestorType = QStringLiteral("investor");
// The challenge token of a sign-in made with the investor password.
const QString kInvestorChallenge = QStringLiteral("mfa-investor");

QString base32(const QByteArray& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    int buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | quint8(c);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

QString isoAt(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}

// A sign-in's reply: the tokens of a new session, which the login history records. The user's
// "change password first time" switch, as it applies to the user (the one its own details tell),
// asks for a new password until the user has set its own.
SandboxReply sessionReply(SandboxServer& server, const AuthSandboxState& state, const SandboxAccount& account,
                          qint64 now, bool investor, const SandboxRequest& signIn) {
    const bool mustChange =
        state.mustChangePassword(account) ||
        (effectiveTriggerOn(server, account.id, QStringLiteral("change_password_first_time"), false) &&
         !state.changedOwnPassword.contains(account.userName));
    const qint64 session = SandboxSessions::open(account, signIn, now, now + kRefreshTtl);
    return SandboxReply::ok(
        QJsonObject{
            {"access_token", SandboxAccounts::issueToken(account, QStringLiteral("access"), now + kAccessTtl, session)},
            {"refresh_token",
             SandboxAccounts::issueToken(account, QStringLiteral("refresh"), now + kRefreshTtl, session)},
            {"expires_at", isoAt(now + kAccessTtl)},
            {"refresh_expires_at", isoAt(now + kRefreshTtl)},
            {"role", account.role},
            {"user_id", account.id},
            {"profile_id", account.id},
            {"username", account.userName},
            {"must_change_password", mustChange},
            {"password_type", investor ? kInvestorType : QStringLiteral("master")},
        },
        QStringLiteral("Login successful"));
}

// A completed sign-in is the user's last login, as the user lists show it.
void noteSignIn(SandboxServer& server, int profileId, qint64 now) {
    if (UserDirectory* directory = userDirectory(server))
        if (DirectoryUser* user = directory->byId(profileId))
            user->lastLoginAt = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
}

bool codeMatches(const QByteArray& secret, const QString& code, qint64 now) {
    for (const qint64 drift : {0LL, -30LL, 30LL}) {
        if (sandboxTotpCode(secret, now + drift) == code.trimmed())
            return true;
    }
    return false;
}

QByteArray activeSecret(const AuthSandboxState& state, const SandboxAccount& account) {
    return state.enrolledSecrets.value(account.userName, account.totpSecret);
}

constexpr auto kServedServerLogos = "sandboxServedServerLogos";

QJsonArray serverRecords(const QString& search, const QString& logoBase) {
    const QJsonObject creator{{"email", "ops@sandbox.local"},
                              {"first_name", "Sandbox"},
                              {"id", 1},
                              {"last_name", "Operator"},
                              {"username", "superadmin"}};
    const std::pair<int, const char*> servers[] = {{1, "Sandbox Primary"}, {2, "Sandbox Backup"}};
    QJsonArray records;
    for (const auto& [id, name] : servers) {
        if (!search.isEmpty() && !QString::fromLatin1(name).contains(search, Qt::CaseInsensitive))
            continue;
        records.append(QJsonObject{{"id", id},
                                   {"server_name", QLatin1String(name)},
                                   {"logo", QStringLiteral("%1/logos/server-%2.png").arg(logoBase).arg(id)},
                                   {"status", "active"},
                                   {"is_deleted", false},
                                   {"created_at", "2024-01-01T00:00:00Z"},
                                   {"updated_at", "2024-01-01T00:00:00Z"},
                                   {"created_by", creator},
                                   {"updated_by", creator}});
    }
    return records;
}

bool isStaffRole(const QString& role) {
    return role == QLatin1String("SUPER_ADMIN") || role == QLatin1String("ADMIN") || role == QLatin1String("MASTER");
}

// The rules of a new password: present, confirmed, 4 to 10 characters without white space.
std::optional<QString> passwordProblem(const QString& next, const QString& confirmation) {
    if (next.isEmpty() || confirmation.isEmpty())
        return QStringLiteral("New password and confirmation are required.");
    if (next != confirmation)
        return QStringLiteral("Passwords do not match.");
    static const QRegularExpression blank(QStringLiteral(R"(\s)"));
    if (blank.match(next).hasMatch())
        return QStringLiteral("Spaces are not allowed in a password.");
    if (next.size() < 4 || next.size() > 10)
        return QStringLiteral("Password must be 4 to 10 characters.");
    return std::nullopt;
}

// "user_id" as a number or as digits.
std::optional<int> userIdOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toInt();
    bool ok = false;
    const int id = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// One's own change needs the current main password; with "user_id" an administrator or master
// sets another user's password with a reason instead. "password_type" "investor" sets the
// separate investor password, anything else but "main" is refused.
SandboxReply changePassword(AuthSandboxState& state, const SandboxRequest& request) {
    const auto account = SandboxAccounts::fromRequest(request);
    if (!account)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    const QJsonObject body = request.json();
    const QString type = body.value(QLatin1String("password_type")).toString(kMainType);
    if (type != kMainType && type != kInvestorType)
        return SandboxReply::error(400, QStringLiteral("password_type must be main or investor."));
    const QString next = body.value(QLatin1String("new_password")).toString();
    const QString confirmation = body.value(QLatin1String("confirm_password")).toString();

    std::optional<SandboxAccount> target = account;
    const QJsonValue userId = body.value(QLatin1String("user_id"));
    const bool reset = !userId.isUndefined() && !userId.isNull();
    if (reset) {
        if (!isStaffRole(account->role))
            return SandboxReply::error(
                403, QStringLiteral("Only administrators and masters can reset another user's password."));
        if (body.value(QLatin1String("reason")).toString().trimmed().isEmpty())
            return SandboxReply::error(400, QStringLiteral("Reason is required to change password."));
        const std::optional<int> id = userIdOf(userId);
        target = id ? SandboxAccounts::byId(*id) : std::nullopt;
        if (!target || target->password.isEmpty())
            return SandboxReply::error(404, QStringLiteral("User not found."));
    } else {
        if (account->password.isEmpty())
            return SandboxReply::error(403, QStringLiteral("This account has no password to change."));
        if (body.value(QLatin1String("current_password")).toString() != state.mainPassword(*account))
            return SandboxReply::error(400, QStringLiteral("Current password is incorrect."));
    }
    if (const std::optional<QString> problem = passwordProblem(next, confirmation))
        return SandboxReply::error(400, *problem);
    if (type == kInvestorType) {
        if (next == state.mainPassword(*target))
            return SandboxReply::error(400,
                                       QStringLiteral("The investor password must differ from the main password."));
        state.investorPasswords.insert(target->userName, next);
        return SandboxReply::ok(QJsonValue::Null, QStringLiteral("Investor password changed successfully."));
    }
    if (next == state.investorPasswords.value(target->userName))
        return SandboxReply::error(400, QStringLiteral("The main password must differ from the investor password."));
    state.passwords.insert(target->userName, next);
    if (!reset)
        state.changedOwnPassword.insert(target->userName);
    // The new password ends every other sign-in of the user: its sessions and their tokens (one's
    // own change keeps the session it was made from).
    const QString keptToken =
        reset ? QString() : request.header(QStringLiteral("authorization")).trimmed().mid(7).trimmed();
    const qint64 kept = reset ? 0 : SandboxSessions::ofRequest(request);
    QList<qint64> others;
    for (const SandboxSession& session : SandboxSessions::of(target->id))
        if (session.id != kept)
            others.append(session.id);
    SandboxSessions::end(others, state.now());
    SandboxAccounts::revokeTokensOf(target->id, keptToken);
    return SandboxReply::ok(QJsonValue::Null, QStringLiteral("Password changed successfully."));
}

} // namespace

QByteArray sandboxBase32Decode(const QString& key) {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray out;
    int buffer = 0;
    int bits = 0;
    for (const QChar c : key.toUpper()) {
        const qsizetype value = alphabet.indexOf(c);
        if (value < 0)
            continue;
        buffer = ((buffer << 5) | int(value)) & 0xFFFF;
        bits += 5;
        if (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

QString sandboxTotpCode(const QByteArray& secret, qint64 unixSeconds) {
    const quint64 counter = quint64(unixSeconds / 30);
    QByteArray message(8, '\0');
    for (int i = 0; i < 8; ++i)
        message[7 - i] = char((counter >> (8 * i)) & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha1);
    const int offset = quint8(mac.at(mac.size() - 1)) & 0x0f;
    const quint32 binary = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) |
                           (quint32(quint8(mac.at(offset + 1))) << 16) | (quint32(quint8(mac.at(offset + 2))) << 8) |
                           quint32(quint8(mac.at(offset + 3)));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

void registerAuthRoutes(SandboxServer& server, std::function<qint64()> nowSecs) {
    auto state = std::make_shared<AuthSandboxState>();
    state->now = nowSecs ? std::move(nowSecs) : [] { return SandboxAccounts::nowSecs(); };

    SandboxServer* owner = &server;
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), [state, owner](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            const auto account = SandboxAccounts::byUserNameAnyCase(body.value(QLatin1String("username")).toString());
            const QString password = body.value(QLatin1String("password")).toString();
            if (!body.value(QLatin1String("server_id")).isDouble())
                return SandboxReply::error(422, QStringLiteral("server_id must be a number."));
            if (!account || account->password.isEmpty())
                return SandboxReply::error(401, QStringLiteral("Invalid username or password."));
            const QString investorPassword = state->investorPasswords.value(account->userName);
            const bool investor = !investorPassword.isEmpty() && password == investorPassword;
            if (password != state->mainPassword(*account) && !investor)
                return SandboxReply::error(401, QStringLiteral("Invalid username or password."));
            if (account->locked || state->lockedThemselves.contains(account->userName))
                return SandboxReply::error(403, QStringLiteral("Your account is locked. Contact your administrator."));
            if (!directoryUserActive(*owner, account->id))
                return SandboxReply::error(403,
                                           QStringLiteral("Your account is inactive. Contact your administrator."));
            const qint64 now = state->now();
            if (!activeSecret(*state, *account).isEmpty()) {
                const QString challenge = investor ? kInvestorChallenge : QStringLiteral("mfa");
                return SandboxReply::ok(
                    QJsonObject{{"mfa_required", true},
                                {"mfa_token", SandboxAccounts::issueToken(*account, challenge, now + kChallengeTtl)},
                                {"username", account->userName}},
                    QStringLiteral("One-time code required"));
            }
            noteSignIn(*owner, account->id, now);
            return sessionReply(*owner, *state, *account, now, investor, request);
        });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login/mfa"),
        [state, owner](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            const qint64 now = state->now();
            const QString token = body.value(QLatin1String("mfa_token")).toString();
            auto account = SandboxAccounts::verifyToken(token, QStringLiteral("mfa"), now);
            const bool investor = !account;
            if (!account)
                account = SandboxAccounts::verifyToken(token, kInvestorChallenge, now);
            if (!account)
                return SandboxReply::error(401, QStringLiteral("MFA session expired. Please sign in again."));
            if (!codeMatches(activeSecret(*state, *account), body.value(QLatin1String("code")).toString(), now))
                return SandboxReply::error(401, QStringLiteral("Invalid one-time code."));
            noteSignIn(*owner, account->id, now);
            return sessionReply(*owner, *state, *account, now, investor, request);
        });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/demo"),
                    [state, owner](const SandboxRequest& request) {
                        if (request.json().value(QLatin1String("device_id")).toString().trimmed().isEmpty())
                            return SandboxReply::error(422, QStringLiteral("device_id is required."));
                        return sessionReply(*owner, *state, *SandboxAccounts::byUserName(QStringLiteral("demo")),
                                            state->now(), false, request);
                    });

    // A sign-out ends the caller's session: the login history gets its logout time.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"), [](const SandboxRequest& request) {
        if (!SandboxAccounts::fromRequest(request))
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        if (const qint64 session = SandboxSessions::ofRequest(request); session > 0)
            SandboxSessions::end({session}, SandboxAccounts::nowSecs());
        // A token of no session (a test's) ends by itself.
        SandboxAccounts::revokeToken(request.header(QStringLiteral("authorization")).trimmed().mid(7));
        return SandboxReply::ok(QJsonValue::Null, QStringLiteral("Logged out successfully"));
    });
    registerSessionRoutes(server);

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/mfa/totp"),
                    [state](const SandboxRequest& request) {
                        const auto account = SandboxAccounts::fromRequest(request);
                        if (!account)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        return SandboxReply::ok(QJsonObject{{"enabled", !activeSecret(*state, *account).isEmpty()}});
                    });
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/auth/mfa/totp/enroll"), [state](const SandboxRequest& request) {
            const auto account = SandboxAccounts::fromRequest(request);
            if (!account)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            QByteArray secret(20, '\0');
            for (char& c : secret)
                c = char(QRandomGenerator::global()->bounded(256));
            state->pendingSecrets.insert(account->userName, secret);
            const QString key = base32(secret);
            const QString url =
                QStringLiteral("otpauth://totp/Brakenvale:%1?secret=%2&issuer=Brakenvale").arg(account->userName, key);
            return SandboxReply::ok(QJsonObject{{"otpauth_url", url},
                                                {"qr_code", QString(QStringLiteral("data:image/png;base64,") +
                                                                    QString::fromLatin1(qrCodePng(url).toBase64()))},
                                                {"secret", key}});
        });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/mfa/totp/confirm"),
                    [state](const SandboxRequest& request) {
                        const auto account = SandboxAccounts::fromRequest(request);
                        if (!account)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QByteArray pending = state->pendingSecrets.value(account->userName);
                        if (pending.isEmpty() ||
                            !codeMatches(pending, request.json().value(QLatin1String("code")).toString(), state->now()))
                            return SandboxReply::error(400, QStringLiteral("Invalid authenticator code."));
                        state->enrolledSecrets.insert(account->userName, state->pendingSecrets.take(account->userName));
                        return SandboxReply::ok(QJsonValue::Null,
                                                QStringLiteral("Authenticator enabled successfully."));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/mfa/totp/disable"),
                    [state](const SandboxRequest& request) {
                        const auto account = SandboxAccounts::fromRequest(request);
                        if (!account)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QByteArray secret = activeSecret(*state, *account);
                        if (secret.isEmpty() ||
                            !codeMatches(secret, request.json().value(QLatin1String("code")).toString(), state->now()))
                            return SandboxReply::error(400, QStringLiteral("Invalid authenticator code."));
                        state->enrolledSecrets.insert(account->userName, QByteArray());
                        return SandboxReply::ok(QJsonValue::Null,
                                                QStringLiteral("Authenticator disabled successfully."));
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/change-password"),
                    [state](const SandboxRequest& request) { return changePassword(*state, request); });

    // The signed-in user locks its own account: its next sign-in is refused as a locked one's.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/lock"),
                    [state](const SandboxRequest& request) {
                        const auto account = SandboxAccounts::fromRequest(request);
                        if (!account)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        state->lockedThemselves.insert(account->userName);
                        return SandboxReply::ok(QJsonValue::Null, QStringLiteral("Account locked successfully."));
                    });

    QPointer<SandboxServer> self(&server);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/servers"), [self](const SandboxRequest& request) {
        const QString logoBase = self ? sandboxServerLogoBase(*self) : QStringLiteral("https://sandbox.local");
        const QJsonArray records = serverRecords(sandboxServerSearch(request), logoBase);
        return SandboxReply::ok(QJsonObject{
            {"pageNumber", 1}, {"pageSize", 20}, {"totalRecordCount", records.size()}, {"records", records}});
    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/logos/{file}"), [](const SandboxRequest&) {
        QImage picture(36, 36, QImage::Format_ARGB32);
        picture.fill(QColor::fromRgba(sandboxServerLogoColor));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        SandboxReply reply;
        reply.body = bytes;
        reply.contentType = "image/png";
        return reply;
    });
}

QString sandboxServerLogoBase(const SandboxServer& server) {
    return server.property(kServedServerLogos).toBool() ? server.baseUrl().toString()
                                                        : QStringLiteral("https://sandbox.local");
}

QString sandboxServerSearch(const SandboxRequest& request) {
    QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyEncoded);
    search.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(search.toUtf8());
}

void setServedServerLogos(SandboxServer& server, bool on) {
    server.setProperty(kServedServerLogos, on);
}

} // namespace brakenvale::sandbox
