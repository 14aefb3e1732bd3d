#include "features/auth/domain/corvantis_contact_details.h"

#include "core/network/api_environment_state.h"

namespace brakenvale {

QString CorvantisContactDetails::email() const {
    if (!m_environment.isEnvLoaded())
        return {};
    return m_environment.readEnv(QStringLiteral("SUPPORT_EMAIL"));
}

} // namespace brakenvale
