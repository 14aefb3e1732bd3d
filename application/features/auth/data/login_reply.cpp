#include "features/auth/data/login_reply.h"

#include "core/network/api_transport.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonObject>

namespace brakenvale {
namespace {

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

QString httpText(int status) { return QStringLiteral("Login failed (HTTP %1).").arg(status); }

// The first of "message", "detail", "error" whose text, trimmed, is not empty.
std::optional<QString> objectMessage(const QJsonObject& body) {
    for (const char* key : {"message", "detail", "error"}) {
        const QString text = jsonScalarText(body.value(QLatin1String(key))).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

bool hasText(const QJsonObject& object, const char* key) {
    return !jsonScalarText(object.value(QLatin1String(key))).trimmed().isEmpty();
}

bool hasLoginPayload(const QJsonObject& body) {
    if (hasText(body, "access_token"))
        return true;
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return false;
    const QJsonObject object = data.toObject();
    if (hasText(object, "access_token"))
        return true;
    const QJsonValue required = object.value(QLatin1String("mfa_required"));
    return required.isBool() && required.toBool() && hasText(object, "mfa_token");
}

ApiParser<QJsonValue> make(ApiResponseType type, std::optional<QString> message, std::optional<QJsonValue> data) {
    ApiParser<QJsonValue> out;
    out.statusType = type;
    out.message = std::move(message);
    out.data = std::move(data);
    return out;
}

QJsonObject withStatus(int status, const QJsonObject& body) {
    QJsonObject out;
    out.insert(QLatin1String("_httpStatus"), status);
    for (auto it = body.begin(); it != body.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

bool LoginReply::isEmptyBody(const QJsonValue& body) {
    return body.isUndefined() || body.isNull() || (body.isString() && body.toString().isEmpty());
}

ApiParser<QJsonValue> LoginReply::classify(Call call, int status, const QJsonValue& body) {
    const bool isLogin = call == Call::login;
    const QString fallback = isLogin ? httpText(status) : QStringLiteral("Something Went Wrong.");
    if (isEmptyBody(body)) {
        if (isSuccessStatus(status))
            return make(ApiResponseType::success, std::nullopt, std::nullopt);
        if (!isLogin)
            return make(ApiResponseType::failure, fallback, std::nullopt);
        return make(ApiResponseType::failure, fallback,
                    QJsonObject{{"_httpStatus", status}, {"_body", QJsonValue::Null}});
    }
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        const std::optional<QString> message = objectMessage(object);
        const QJsonValue failureData = isLogin ? QJsonValue(withStatus(status, object)) : body;
        if (!isSuccessStatus(status)) {
            const auto type = status == 401 ? ApiResponseType::unauthorized : ApiResponseType::failure;
            return make(type, message.value_or(fallback), failureData);
        }
        const QJsonValue success = object.value(QLatin1String("success"));
        if ((success.isBool() && !success.toBool()) || (!hasLoginPayload(object) && message))
            return make(ApiResponseType::failure, message.value_or(fallback), failureData);
        return make(ApiResponseType::success, std::nullopt, body);
    }
    if (isSuccessStatus(status))
        return make(ApiResponseType::success, std::nullopt, body);
    const std::optional<QString> message = failureMessage(body);
    if (!isLogin)
        return make(ApiResponseType::failure, message.value_or(fallback), std::nullopt);
    return make(ApiResponseType::failure, message.value_or(fallback), QJsonObject{{"_httpStatus", status}, {"_body", body}});
}

std::optional<QString> LoginReply::failureMessage(const QJsonValue& body) {
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        for (const char* key : {"message", "detail", "error"}) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (value.isUndefined() || value.isNull())
                continue;
            const QString text = jsonScalarText(value);
            if (!text.trimmed().isEmpty())
                return text;
            break;
        }
        const QJsonValue status = object.value(QLatin1String("_httpStatus"));
        const std::optional<int> code = status.isDouble() && checkedExactWholeNumber(status.toDouble())
                                            ? checkedWholeInt(status.toDouble())
                                            : std::nullopt;
        if (code && *code > 0)
            return httpText(*code);
        return std::nullopt;
    }
    if (!body.isString())
        return std::nullopt;
    QString text = body.toString().trimmed();
    if (text.startsWith(QLatin1String("Internal error:")))
        text = text.mid(15).trimmed();
    if (text.isEmpty() || text == QLatin1String("Unauthorized"))
        return std::nullopt;
    if (text == ApiTransport::kUnknownClientError)
        return QStringLiteral("Could not reach the login server. Check your network and try again.");
    return text;
}

} // namespace brakenvale
