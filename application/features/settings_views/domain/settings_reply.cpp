/*
 * Unwraps a settings reply into its "data" object, or into a ServerFailure whose text depends on
 * which check failed.
 */
#include "features/settings_views/domain/settings_reply.h"

#include "core/utils/api_json_helpers.h"

namespace brakenvale::settings_views {

Result<QJsonObject> settingsReplyData(const QJsonValue& body, const QString& missingPayload, const QString& fallback) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject map = body.toObject();
    const QJsonValue success = map.value(QLatin1String("success"));
    // Only a JSON true counts as success; the text "true" or the number 1 goes on to the failure
    // below.
    if (success.isBool() && success.toBool()) {
        const QJsonValue data = map.value(QLatin1String("data"));
        if (data.isObject())
            return data.toObject();
        return ServerFailure(missingPayload);
    }
    return ServerFailure(ApiJsonHelpers::apiMessage(map).value_or(fallback));
}

} // namespace brakenvale::settings_views
