/*
 * Holds the small conversions the audit reports share, for building requests and for reading
 * replies. A reply goes through replyRoot first, which gives either its root object or a failure;
 * the key readers then take values from objects inside it.
 */
#include "features/audit_reports/data/audit_report_query.h"

#include "core/network/url_encoding.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/date_filter_defaults.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

namespace brakenvale::audit_query {

QString apiDate(const QDate& date) {
    return date.isValid() ? DateFilterDefaults::apiDate(date) : QString();
}

QString queryValue(const QString& text) {
    return UrlEncoding::formEncode(text);
}

std::optional<qint64> profileFilter(std::optional<qint64> profileId) {
    // An id of 7 is kept; 0 and -1 become none, the same as no choice.
    return profileId && *profileId > 0 ? profileId : std::nullopt;
}

QString firstText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    const QJsonValue value = jsonFirstGiven(map, keys);
    // Lists and objects have no scalar text, so they are read as an id instead.
    if (value.isObject() || value.isArray())
        return stringIdFromJson(value);
    return jsonScalarText(value);
}

qint64 firstInt(const QJsonObject& map, std::initializer_list<const char*> keys, qint64 fallback, LenientReals reals) {
    return lenientIntFromJson(jsonFirstGiven(map, keys), fallback, reals);
}

bool strictHasNext(const QJsonObject& data) {
    // The text "true" or the number 1 counts as no further page.
    return data.value(QLatin1String("hasNextPage")) == QJsonValue(true) ||
           data.value(QLatin1String("has_next_page")) == QJsonValue(true);
}

Result<QJsonObject> replyRoot(const ApiResponse& reply, const QString& failed, const QString& formatPrefix) {
    const int status = reply.status();
    // The status is judged before the body, so a 500 reads "<failed> (500)." even when the body
    // carries a message.
    if (status < 200 || status > 299)
        return ServerFailure(failed + QStringLiteral(" (%1).").arg(status));
    if (!reply.data.isObject())
        return ServerFailure(formatPrefix + QStringLiteral("API must return a JSON object."));
    const QJsonObject root = reply.data.toObject();
    // Only an explicit false fails here; a reply without "success" passes, unlike in the activity
    // reports' envelopeFailure.
    if (root.value(u"success") == QJsonValue(false))
        return ServerFailure(ApiJsonHelpers::apiMessage(root).value_or(failed + u'.'));
    return root;
}

} // namespace brakenvale::audit_query
