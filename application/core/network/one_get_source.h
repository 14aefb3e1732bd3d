#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace brakenvale {

// A data source of one GET: the address is made from the arguments of the call and the reply is
// read by the source's own reader, which is handed the same arguments (a page reader checks the
// page it asked for, a narrowing reader keeps the rows asked for). `Get` and `Url` are handed in
// so that a test can answer without a layer; a source over the layer hands in its ApiType call and
// its endpoint. The source must outlive the call.
template <class T, class... Args>
class OneGetSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const Args&...)>;
    using Read = Result<T> (*)(const ApiResponse& reply, const Args&... args);

    OneGetSource(Get get, Url url, Read read) : m_get(std::move(get)), m_url(std::move(url)), m_read(read) {}

    QCoro::Task<Result<T>> fetch(Args... args) {
        auto request = m_get(m_url(args...));
        const ApiResponse reply = co_await request;
        Result<T> read = m_read(reply, args...);
        co_return read;
    }

private:
    Get m_get;
    Url m_url;
    Read m_read;
};

} // namespace brakenvale
