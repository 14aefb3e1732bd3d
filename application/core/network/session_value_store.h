#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace brakenvale {

// The session values of the key-value store that the request layer reads and writes: tokens,
// their expiries, the signed-in user and the device id. The engine's store stands behind it
// (keeping the two token keys in the credential store); tests use MemorySessionValueStore.
class SessionValueStore {
public:
    virtual ~SessionValueStore() = default;

    // The stored text, or none when absent or unreadable.
    virtual std::optional<QString> read(const QString& key) const = 0;
    // Writes every entry in one write; completes when the store has finished. A failed write
    // is logged by the store and swallowed.
    virtual QCoro::Task<> write(QHash<QString, QString> values) = 0;
};

// The keys, as the store names them.
namespace SessionKeys {
inline constexpr QLatin1StringView authToken{"brakenvale_auth_token"};
inline constexpr QLatin1StringView refreshToken{"brakenvale_refresh_token"};
inline constexpr QLatin1StringView tokenExpiresAt{"brakenvale_token_expires_at"};
inline constexpr QLatin1StringView refreshTokenExpiresAt{"brakenvale_refresh_token_expires_at"};
inline constexpr QLatin1StringView userId{"brakenvale_user_id"};
inline constexpr QLatin1StringView profileId{"brakenvale_profile_id"};
inline constexpr QLatin1StringView userName{"brakenvale_user_name"};
inline constexpr QLatin1StringView roleName{"brakenvale_role_name"};
inline constexpr QLatin1StringView userRole{"brakenvale_user_role"};
inline constexpr QLatin1StringView isLoggedIn{"brakenvale_is_logged_in"};
inline constexpr QLatin1StringView deviceId{"brakenvale_device_id"};
} // namespace SessionKeys

// Whether a stored flag reads as true ("true" in any case, or "1").
bool sessionFlagIsTrue(const std::optional<QString>& value);

// An in-memory store for tests and for engines without a key-value box.
class MemorySessionValueStore final : public SessionValueStore {
public:
    std::optional<QString> read(const QString& key) const override;
    QCoro::Task<> write(QHash<QString, QString> values) override;

    void set(const QString& key, const QString& value) { m_values.insert(key, value); }
    void remove(const QString& key) { m_values.remove(key); }
    const QHash<QString, QString>& values() const { return m_values; }
    int writeCount() const { return m_writes; }

private:
    QHash<QString, QString> m_values;
    int m_writes = 0;
};

} // namespace brakenvale
