#include "features/auth/data/login_reply.h"

#include "core/network/api_transport.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/auth/domain/auth_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace brakenvale {
namespace {

const QString kSomethingWentWrong = QStringLiteral("Something Went Wrong.");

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

QJsonValue maskTokens(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool secret = it.key() == QLatin1String("access_token") ||
                                it.key() == QLatin1String("refresh_token") || it.key() == QLatin1String("mfa_token");
            out.insert(it.key(), secret ? QJsonValue(QStringLiteral("***")) : maskTokens(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(maskTokens(item));
        return out;
    }
    return value;
}

bool refused(const ApiParser<QJsonValue>& result) {
    return result.statusType != ApiResponseType::success || !result.data;
}

// What a refusal shows: the result's own words, else "Something Went Wrong.".
ServerFailure refusal(const ApiParser<QJsonValue>& result) {
    return ServerFailure(LoginReply::messageToShow(result).value_or(kSomethingWentWrong));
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

std::optional<QString> LoginReply::messageToShow(const ApiParser<QJsonValue>& result) {
    if (result.message && !result.message->isEmpty())
        return result.message;
    if (result.exception && !result.exception->isEmpty())
        return result.exception;
    if (result.data)
        return failureMessage(*result.data);
    return std::nullopt;
}

QString LoginReply::withReplyDiagnostic(const QString& message, const ApiParser<QJsonValue>& result) {
    const QString lowered = message.trimmed().toLower();
    if (message != kSomethingWentWrong && lowered != QLatin1String("something went wrong.") &&
        lowered != QLatin1String("something went wrong"))
        return message;
    QStringList parts;
    parts << QStringLiteral("statusType=") + toString(result.statusType);
    if (result.exception && !result.exception->trimmed().isEmpty())
        parts << QStringLiteral("exception=") + *result.exception;
    if (!result.data || result.data->isNull() || result.data->isUndefined()) {
        parts << QStringLiteral("api=(null body)");
    } else if (result.data->isString()) {
        parts << QStringLiteral("api=") + result.data->toString();
    } else {
        const QJsonValue masked = maskTokens(*result.data);
        const QByteArray json = masked.isObject()  ? QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact)
                                : masked.isArray() ? QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact)
                                                   : masked.toVariant().toString().toUtf8();
        parts << QStringLiteral("api=") + QString::fromUtf8(json);
    }
    QString line = parts.join(QStringLiteral(" | "));
    if (line.size() > 900)
        line = line.left(900) + QChar(0x2026);
    return message + QLatin1Char('\n') + line;
}

Result<SignInReply> LoginReply::readSignIn(const ApiParser<QJsonValue>& result) {
    if (refused(result)) {
        const QString shown = messageToShow(result).value_or(kSomethingWentWrong);
        authWarn(QStringLiteral("[LOGIN] failed statusType=") + toString(result.statusType) + QStringLiteral(" err=") +
                 shown + QStringLiteral(" exception=") + result.exception.value_or(QString()));
        return ServerFailure(withReplyDiagnostic(shown, result));
    }
    if (!result.data->isObject())
        return UnknownFailure(withReplyDiagnostic(failureMessage(*result.data).value_or(kSomethingWentWrong), result));
    const QJsonObject reply = result.data->toObject();
    if (std::optional<LoginMfaChallenge> challenge = LoginMfaChallenge::fromLoginResponse(reply))
        return SignInReply(std::move(*challenge));
    const Result<LoginResponse> read = LoginResponse::fromJson(reply);
    if (read.isFailure()) {
        authWarn(QStringLiteral("Login parse error: ") + read.failure().message());
        const QString shown =
            failureMessage(*result.data).value_or(QStringLiteral("Invalid login response from server."));
        return UnknownFailure(withReplyDiagnostic(shown, result));
    }
    return SignInReply(read.value().data);
}

Result<LoginData> LoginReply::readDirectSignIn(const ApiParser<QJsonValue>& result) {
    if (refused(result))
        return refusal(result);
    const QJsonObject reply = result.data->isObject() ? result.data->toObject() : QJsonObject{};
    if (LoginMfaChallenge::fromLoginResponse(reply))
        return ServerFailure(QStringLiteral("MFA verification required. Please sign in from the login screen."));
    const Result<LoginResponse> read = LoginResponse::fromJson(reply);
    if (read.isFailure())
        return read.failure();
    return read.value().data;
}

Result<LoginData> LoginReply::readMfaSignIn(const ApiParser<QJsonValue>& result) {
    if (refused(result))
        return refusal(result);
    if (!result.data->isObject())
        return UnknownFailure(kSomethingWentWrong);
    const Result<LoginResponse> read = LoginResponse::fromJson(result.data->toObject());
    if (read.isFailure()) {
        authWarn(QStringLiteral("Login MFA error: ") + read.failure().message());
        return read.failure();
    }
    return read.value().data;
}

Result<LoginData> LoginReply::readDemoSignIn(const ApiParser<QJsonValue>& result) {
    if (refused(result))
        return refusal(result);
    if (!result.data->isObject())
        return UnknownFailure(failureMessage(*result.data).value_or(kSomethingWentWrong));
    const Result<LoginResponse> read = LoginResponse::fromJson(result.data->toObject());
    if (read.isFailure()) {
        authWarn(QStringLiteral("Demo login parse error: ") + read.failure().message());
        return UnknownFailure(
            failureMessage(*result.data).value_or(QStringLiteral("Invalid demo login response from server.")));
    }
    return read.value().data;
}

Result<QList<ServerData>> LoginReply::readServerList(const ApiParser<QJsonValue>& result) {
    if (result.statusType != ApiResponseType::success)
        return ServerFailure(messageToShow(result).value_or(QStringLiteral("no list in the reply")));
    const Result<ServerResponse> read = ServerResponse::read(result.data.value_or(QJsonValue()));
    if (read.isFailure())
        return read.failure();
    return read.value().data.records;
}

} // namespace brakenvale
