#pragma once

#include "core/errors/result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brakenvale::settings_views {

// The "data" object of a settings read's reply. The body must be a JSON object whose "success"
// is true; a success without a "data" object fails with `missingPayload`, anything else with the
// server's message, else `fallback`.
Result<QJsonObject> settingsReplyData(const QJsonValue& body, const QString& missingPayload, const QString& fallback);

} // namespace brakenvale::settings_views
