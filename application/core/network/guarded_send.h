#pragma once

#include "core/errors/app_exception.h"
#include "core/network/api_type.h"

#include <QCoroTask>

#include <optional>
#include <utility>

namespace brakenvale {

// The flags of a call whose 401 or 410 must not end the session (the caller reports it).
inline ApiCallFlags keepSessionOnRefusal() {
    ApiCallFlags flags;
    flags.skipUnauthorizedLogout = true;
    return flags;
}

// Awaits `send()`, a task of ApiResponse. Sending through the request layer does not raise;
// anything that does is raised again as a ServerException of `prefix` and its text, a
// ServerException unchanged.
template <class Send>
QCoro::Task<ApiResponse> guardedSend(Send send, QString prefix) {
    std::optional<ApiResponse> response;
    QString error;
    try {
        response = co_await send();
    } catch (const ServerException&) {
        throw;
    } catch (const AppException& e) {
        error = e.message();
    } catch (const FormatException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!response)
        throw ServerException(prefix + error);
    ApiResponse out = std::move(*response);
    co_return out;
}

} // namespace brakenvale
