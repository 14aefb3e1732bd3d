#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// What happened to a raw call made without a typed repository.
enum class ApiResponseType { success, failure, noInternet, exception, unauthorized };

// "ApiResponseType." followed by the value's name.
QString toString(ApiResponseType type);

// The result of a raw call: the server's failure message (failure, unauthorized), the text of a
// transport failure or of what was raised (noInternet, exception), and the decoded body (success;
// for failures the body as received, where kept).
template <class T>
struct ApiParser {
    std::optional<QString> message{};
    std::optional<QString> exception{};
    std::optional<T> data{};
    ApiResponseType statusType = ApiResponseType::exception;

    bool operator==(const ApiParser&) const = default;
};

// Miscellaneous request header values that can be asked for.
enum class HeaderMiscTypes { deviceId, versionNo };

// "HeaderMiscTypes." followed by the value's name.
QString toString(HeaderMiscTypes type);

} // namespace brakenvale
