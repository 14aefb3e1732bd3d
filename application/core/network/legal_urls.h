#pragma once

#include "core/network/api_environment_state.h"

#include <QString>

namespace brakenvale {

// The three legal links, read from the environment file when asked; empty when not configured.
class LegalUrls {
public:
    explicit LegalUrls(const ApiEnvironmentState& state) : m_state(state) {}

    QString privacyPolicy() const { return m_state.readEnv(QStringLiteral("PRIVACY_URL")); }
    QString termsAndConditions() const { return m_state.readEnv(QStringLiteral("TERMS_URL")); }
    QString appDownload() const { return m_state.readEnv(QStringLiteral("APP_DOWNLOAD_URL")); }

private:
    const ApiEnvironmentState& m_state;
};

} // namespace brakenvale
