/*
 * Reads the base URLs and the production lock from the loaded environment file and keeps the
 * selected environment. The URL lookups and the lock test go through readEnv, so they share its
 * quote handling and fallback. The lock acts only when lockToProdIfNeeded is called; setCurrent
 * itself does not consult it.
 */
#include "core/network/api_environment_state.h"

namespace brakenvale {

namespace {

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

} // namespace

QString ApiEnvironmentState::readEnv(const QString& key, const QString& fallback) const {
    // EnvFile already strips one matching pair; the rules below also cover nested pairs, stray
    // quotes and white space inside the quotes.
    if (!m_env || !m_env->contains(key))
        return fallback;
    QString text = m_env->value(key).trimmed();
    // Strips whole pairs from the outside in: "'x'" becomes 'x' and then x. The size test keeps a
    // lone quote from counting as its own pair; the next loop removes it and the fallback is
    // returned.
    while (text.size() >= 2 && isQuote(text.front()) && text.back() == text.front())
        text = text.mid(1, text.size() - 2).trimmed();
    while (!text.isEmpty() && isQuote(text.front()))
        text = text.mid(1).trimmed();
    while (!text.isEmpty() && isQuote(text.back()))
        text = text.chopped(1).trimmed();
    return text.isEmpty() ? fallback : text;
}

QString ApiEnvironmentState::url(ApiEnvironment environment) const {
    switch (environment) {
    case ApiEnvironment::prod:
        return readEnv(QStringLiteral("Live_URL"));
    case ApiEnvironment::uat:
        return readEnv(QStringLiteral("UAT_URL"));
    case ApiEnvironment::stage:
        return readEnv(QStringLiteral("STAGE_URL"));
    }
    return {};
}

QString ApiEnvironmentState::socketUrl(ApiEnvironment environment) const {
    switch (environment) {
    case ApiEnvironment::prod:
        return readEnv(QStringLiteral("Live_Socket_URL"));
    case ApiEnvironment::uat:
        return readEnv(QStringLiteral("UAT_Socket_URL"));
    case ApiEnvironment::stage:
        return readEnv(QStringLiteral("STAGE_Socket_URL"));
    }
    return {};
}

bool ApiEnvironmentState::isProdTrue() const {
    // A missing key reads as "false", so there is no lock; "TRUE" and "Yes" count because of the
    // lower-casing.
    const QString value = readEnv(QStringLiteral("isProdTrue"), QStringLiteral("false")).toLower();
    return value == QLatin1String("true") || value == QLatin1String("1") || value == QLatin1String("yes");
}

void ApiEnvironmentState::setCurrent(ApiEnvironment environment) {
    if (environment == m_current)
        return;
    // Assigned before the signal so that directly connected slots already read the new
    // environment.
    m_current = environment;
    Q_EMIT currentChanged();
}

void ApiEnvironmentState::lockToProdIfNeeded() {
    if (isProdTrue())
        setCurrent(ApiEnvironment::prod);
}

} // namespace brakenvale
