#pragma once

#include "core/network/api_environment.h"
#include "core/utils/env_file.h"

#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale {

// One per engine: the selected API environment and the loaded environment file it reads its
// base URLs from. Nothing is cached: every value is read from the file's map when asked, so a
// change of environment takes effect with the next URL built. Lives on the engine's UI thread.
class ApiEnvironmentState : public QObject {
    Q_OBJECT
public:
    explicit ApiEnvironmentState(QObject* parent = nullptr) : QObject(parent) {}

    // Until a file is set every key reads as its fallback.
    void setEnvFile(EnvFile env) { m_env = std::move(env); }
    bool isEnvLoaded() const { return m_env.has_value(); }

    ApiEnvironment current() const { return m_current; }
    // Emits currentChanged when the environment is another one.
    void setCurrent(ApiEnvironment environment);

    // The lenient reader of one environment-file value: trimmed, surrounding quotes removed
    // (matching pairs, then stray leading and trailing ones); empty gives the fallback.
    QString readEnv(const QString& key, const QString& fallback = QString()) const;

    // REST and live-data base URLs of an environment; empty when not configured.
    QString url(ApiEnvironment environment) const;
    QString socketUrl(ApiEnvironment environment) const;
    QString url() const { return url(m_current); }
    QString socketBaseUrl() const { return socketUrl(m_current); }

    // Whether the environment file locks the system to production ("true", "1" or "yes").
    bool isProdTrue() const;
    bool showLoginEnvironmentSelector() const { return !isProdTrue(); }
    // Under the lock, makes production current; otherwise does nothing.
    void lockToProdIfNeeded();

    // Server and user name of the store-review account.
    QString appleServer() const { return readEnv(QStringLiteral("apple_server")); }
    QString appleUser() const { return readEnv(QStringLiteral("apple_user")); }

Q_SIGNALS:
    // Another environment became current: what was read of the previous one is stale.
    void currentChanged();

private:
    std::optional<EnvFile> m_env;
    ApiEnvironment m_current = ApiEnvironment::prod;
};

} // namespace brakenvale
