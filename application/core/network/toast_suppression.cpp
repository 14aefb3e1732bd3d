#include "core/network/toast_suppression.h"

#include "core/network/auth_handler.h"

namespace brakenvale {

bool isSessionNoise(const QString& message) {
    const QString lower = message.toLower();
    for (const char* word : {"token", "revoked", "unauthorized", "authorization", "missing header", "gone"})
        if (lower.contains(QLatin1String(word)))
            return true;
    return lower.contains(QLatin1String("session")) && lower.contains(QLatin1String("expired"));
}

bool ToastSuppression::operator()(const QString& message) const { return m_handler->shouldSuppressErrorToast(message); }

} // namespace brakenvale
