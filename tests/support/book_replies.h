#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include "sandbox/sandbox_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::test {

// A book's list reply holding all there is on its first page of `pageSize`.
inline sandbox::SandboxReply onlyPageReply(const QJsonArray& records, int pageSize) {
    return sandbox::SandboxReply::ok(QJsonObject{{"records", records},
                                                 {"pageNumber", 1},
                                                 {"pageSize", pageSize},
                                                 {"totalRecordCount", records.size()},
                                                 {"hasNextPage", false}});
}

// A live order message of `kind` carrying `order` as the stream's record reader reads it.
inline OrderStreamMessage orderStreamMessage(OrderStreamEventKind kind, const QJsonObject& order) {
    OrderStreamMessage m;
    m.kind = kind;
    m.order = OrderRecord::fromJson(order);
    return m;
}

} // namespace brakenvale::test
