#pragma once

// One endpoint is one row: the client's own code calls the sandbox on loopback, and both
// directions of the exchange are then held field by field, at any depth of the message.
//
// - The reply: the sandbox's actual answer is served again, each field in turn taken out or
//   altered (a text lengthened, a date moved a year, a number raised by one, a flag turned),
//   to the client's same call; a field is read when what the call makes of it changes.
// - The request: the client's actual body and query are sent again, each field in turn taken
//   out or altered, to a fresh sandbox; a field is read when the sandbox's answer, or what it
//   keeps afterwards (the row's `kept`), changes.
//
// A field one side writes and the other does not read fails the row unless the row lists it
// with its reason ("path: why"); a listed field that is read fails too, so the lists stay true.
// Paths read "data.records[].title": "[]" is any element of an array (the first that carries
// the field is the one altered). A field written empty (null, "" or an empty array or object)
// carries nothing and is not asked about.

#include "core/network/request_layer.h"
#include "sandbox/sandbox_server.h"
#include "tests/core/request/request_test_support.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QStringList>

#include <functional>
#include <memory>

namespace brakenvale::test {

// The leaves of a message (objects and arrays walked), as paths.
QStringList contractLeafPaths(const QJsonValue& message);
// The message with the leaf at `path` taken out (`remove`) or altered.
QJsonValue contractVariant(const QJsonValue& message, const QString& path, bool remove);
// The leaves whose removal and alteration both leave `same` true.
QStringList contractUnreadLeaves(const QJsonValue& message, const std::function<bool(const QJsonValue&)>& same);

// The client's own call, run to its end, with what it made of the exchange compared by `==`.
struct ContractCall {
    std::function<std::shared_ptr<const void>()> run;
    std::function<bool(const void*, const void*)> same;
};

template <class T>
ContractCall contractCall(std::function<QCoro::Task<T>()> call) {
    return ContractCall{[call]() -> std::shared_ptr<const void> {
                            auto out = runTask(call(), std::chrono::seconds(10));
                            if (!out)
                                return nullptr;
                            return std::make_shared<const T>(std::move(*out));
                        },
                        [](const void* a, const void* b) {
                            if (!a || !b)
                                return a == b;
                            return *static_cast<const T*>(a) == *static_cast<const T*>(b);
                        }};
}

// As above, for a result with no `==` of its own: `view` gives what the screens take of it.
template <class T, class View>
ContractCall contractCall(std::function<QCoro::Task<T>()> call, View view) {
    using Seen = decltype(view(std::declval<const T&>()));
    return contractCall<Seen>([call, view]() -> QCoro::Task<Seen> { co_return view(co_await call()); });
}

// What a task gives, for a call that reads before it writes (a default value when it fails).
template <class T>
T runTaskValue(QCoro::Task<Result<T>> task) {
    auto out = runTask(std::move(task), std::chrono::seconds(10));
    return out && out->isOk() ? out->value() : T{};
}

// Why a client leaves a field of a reply unread, as several rows say it.
inline const QString kReadMessage =
    QStringLiteral("message: a read that went through shows what it read, not the server's word");
inline const QString kWriteMessage = QStringLiteral("message: a save that went through shows the client's own text");
inline const QString kSuccessByStatus = QStringLiteral("success: the client judges the answer by its status");
inline const QString kPageNumberEcho = QStringLiteral("data.pageNumber: the page asked for, said back");
inline const QString kPageSizeEcho = QStringLiteral("data.pageSize: the page size asked for, said back");
inline const QString kTotalCount = QStringLiteral("data.totalRecordCount: the client counts the rows it holds");
inline const QString kSavedEcho = QStringLiteral("data.*: the saved record is read again from its list");

class ContractFixture;

struct ContractRow {
    QString endpoint; // "GET /admin/message-settings", as the report names it
    QString method;
    QString path; // the decoded path of the request held; a "{name}" segment matches any one
    std::function<ContractCall(ContractFixture&)> call;
    // Writes: what the sandbox keeps after the request (a read of the resource); none for a read,
    // whose reply is what the sandbox makes of its query.
    std::function<QJsonValue(ContractFixture&)> kept = {};
    QStringList replyUnread = {};   // "path: reason"
    QStringList requestUnread = {}; // "path: reason" ("?name" for a query item)
    // Set up what the request needs on a fresh sandbox (before the client's call and before each
    // of the sandbox's replays).
    std::function<void(ContractFixture&)> prepare = {};
};

// A request layer signed in as the super administrator against a sandbox on loopback.
class ContractFixture : public RequestLayerFixture {
public:
    // A raw exchange with the sandbox, signed in as the client's call was.
    struct Answer {
        int status = 0;
        QJsonValue body;
        bool operator==(const Answer&) const = default;
    };
    Answer send(const QString& method, const QString& pathAndQuery, const QJsonValue& body = {});
    QJsonValue get(const QString& pathAndQuery) { return send(QStringLiteral("GET"), pathAndQuery).body; }

    RequestLayer& requests() { return layer(); }
    // The sandbox's answer to the replay just sent: what a row keeps when the answer is all the
    // sandbox shows of what it made of a write (a halt, a queued run).
    const Answer& lastAnswer() const { return m_lastAnswer; }
    // The client's trades in the open period at fixed prices: 2 lots of GOLD bought and 1 sold,
    // 1 lot of NIFTY bought; so the books and reports have rows, realised and open figures.
    void placeClientTrades();
    sandbox::SandboxServer& sandbox() { return server(); }

    // Checks the row's request; gives the reply's leaves the row's call did not read (none when
    // the exchange did not happen or the reply is not JSON).
    std::optional<QStringList> check(const ContractRow& row);
    void checkAll(const QList<ContractRow>& rows);

protected:
    void SetUp() override;
    void TearDown() override;

private:
    QString m_authorization;
    Answer m_lastAnswer;
    std::unique_ptr<QNetworkAccessManager> m_raw;
};

} // namespace brakenvale::test
