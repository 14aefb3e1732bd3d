#include "features/auth/domain/auth_service.h"

namespace brakenvale {

QCoro::Task<ApiParser<QJsonValue>> AuthService::getServerList(bool withAuthToken, QString query) {
    auto searching = searchServers(withAuthToken, std::move(query));
    const Result<QList<ServerData>> found = co_await searching;
    ApiParser<QJsonValue> out;
    if (found.isFailure()) {
        out.statusType = ApiResponseType::failure;
        out.message = found.failure().message();
        co_return out;
    }
    ServerResponse reply;
    reply.success = true;
    reply.data.records = found.value();
    out.statusType = ApiResponseType::success;
    out.data = QJsonValue(reply.toJson());
    co_return out;
}

} // namespace brakenvale
