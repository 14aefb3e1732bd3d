#pragma once

// The endpoint contracts between the client and the sandbox, one row per endpoint: the client's
// own code calls the sandbox on loopback, and both directions of the exchange are then held field
// by field, at any depth of the message.
//
// - The reply: the sandbox's actual answer is served again, each field in turn taken out or
//   altered (a text lengthened, a date moved a year, a number raised by one, a flag turned), to
//   the client's same call (or to the client's reader of the whole reply, `reads`); a field is
//   read when what the client makes of it changes.
// - The request: the client's actual body and query are sent again, each field in turn taken
//   out or altered, to a fresh sandbox; a field is read when the sandbox's answer, or what it
//   keeps afterwards (the row's `kept`), changes.
//
// A field one side writes and the other does not read fails the row unless the row lists it
// with its reason ("path: why"); a listed field that is read fails too, so the lists stay true.
// The reply is held the other way too: a field the client's reader looks for (contract_lookups.h)
// and the sandbox leaves out fails the row, unless the row lists it under `replyAbsent`, when
// writing it would change what the client makes of the reply.
// Paths read "data.records[].title": "[]" is any element of an array (the first that carries
// the field is the one altered); "data.*" lists every path under "data"; "?name" is a query
// item. A field written empty (null, "" or an empty array or object) carries nothing and is not
// asked about.
//
// A multipart request is held part by part: the form the client's own builder wrote is sent
// again, each part in turn taken out or altered, and so is each file part's name and media type
// ("file", "file.filename", "file.type"). The sandbox's form reader notes each part its route asks
// for; a part the route reads that the client does not write fails the row unless the row lists
// it (`formUnwritten`). The sandbox must take the client's whole form (a 2xx answer).

#include "core/network/api_fwd.h"
#include "core/network/request_layer.h"
#include "sandbox/sandbox_server.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/contract_fixture.h"

#include <QCoroTask>
#include <QHash>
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
    // The exchange the row holds is the call's last request of the row's method (a call that
    // reads or writes something first), not its first.
    bool heldLast = false;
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

// Which directions of the exchange a row holds: a row that sends the client's own body to hold
// the sandbox's parser leaves the reply to the row that reads it, and the other way round.
enum class ContractSides { both, reply, request };

struct ContractRow {
    QString endpoint; // "GET /admin/message-settings", as the report names it
    QString method = QStringLiteral("GET");
    QString path = {}; // the decoded path of the request held; a "{name}" segment matches any one; empty: any
    std::function<ContractCall(ContractFixture&)> call = {};
    // Writes: what the sandbox keeps after the request (a read of the resource); none for a read,
    // whose reply is what the sandbox makes of its query.
    std::function<QJsonValue(ContractFixture&)> kept = {};
    QStringList replyUnread = {};   // "path: reason"
    QStringList requestUnread = {}; // "path: reason" ("?name" for a query item)
    // Set up what the request needs on a fresh sandbox (before the client's call and before each
    // of the sandbox's replays).
    std::function<void(ContractFixture&)> prepare = {};
    // The client's reader of the whole reply, where it is not the call's own (a reader that the
    // call's data source does not reach, or a row whose call is a send of the client's body).
    std::function<SameReading(ContractFixture&)> reads = {};
    // Whose session the call runs in (a seeded user name); the super administrator when empty.
    QString user = {};
    ContractSides holds = ContractSides::both;
    // A multipart request: the parts the sandbox reads that the client leaves out ("name: why").
    QStringList formUnwritten = {};
    // Fields of the reply the client's reader looks for and the sandbox does not write, each with
    // why the reader goes without ("path: why"); any other such field fails the row.
    QStringList replyAbsent = {};
};

// A request layer signed in against a sandbox on loopback, its prices pinned so figures repeat.
class ContractFixture : public RequestLayerFixture {
public:
    using RequestLayerFixture::api;
    using RequestLayerFixture::store;
    using SandboxFixture::server;

    // A raw exchange with the sandbox.
    struct Answer {
        int status = 0;
        QJsonValue body;
        bool operator==(const Answer&) const = default;
    };
    // Signed in as the client's call was (the super administrator before any call).
    Answer send(const QString& method, const QString& pathAndQuery, const QJsonValue& body = {});
    QJsonValue get(const QString& pathAndQuery) { return send(QStringLiteral("GET"), pathAndQuery).body; }
    // A body as bytes, of the given content type (none when empty).
    Answer sendBytes(const QString& method, const QString& pathAndQuery, const QByteArray& bytes,
                     const QString& contentType);
    // To a whole URL of the endpoint catalogue, as `user` (none: no token).
    Answer sendAs(const QString& method, const QString& url, const QString& user,
                  const QJsonValue& body = QJsonValue(QJsonValue::Undefined));

    // The shared catalogue over this fixture's environment, made in contract_table.cpp so that the
    // tables' includers do not carry the shared builders.
    static std::shared_ptr<const Api> makeEndpoints(const ApiEnvironmentState& environment);
    std::shared_ptr<const Api> m_endpoints = makeEndpoints(environment);
    const Api& endpoints = *m_endpoints;
    // Ids a row's setup made, by name (a fresh sandbox makes the same ones again).
    QHash<QString, qint64> made;
    QHash<QString, QString> madeText;

    RequestLayer& requests() { return layer(); }
    sandbox::SandboxServer& sandbox() { return server(); }
    // The sandbox's answer to the replay just sent: what a row keeps when the answer is all the
    // sandbox shows of what it made of a write (a halt, a queued run).
    const Answer& lastAnswer() const { return m_lastAnswer; }
    // The client's trades in the open period at fixed prices: 2 lots of GOLD bought and 1 sold,
    // 1 lot of NIFTY bought; so the books and reports have rows, realised and open figures.
    void placeClientTrades();

    // The client's session as `user` (its calls carry that user's token and its session keys).
    void signInAs(const QString& user);
    const QString& signedInUser() const { return m_user; }
    // The body of the last request sent to `path` (no query) with `method`.
    QJsonObject lastBodySent(const QString& method, const QString& path) const;

    // A reader that is a data source's whole call: the sandbox answers the call's next request to
    // `path` with the message, and the call's result is the reading.
    template <class Call>
    SameReading readThrough(const QString& method, const QString& path, Call call) {
        return [this, method, path, call](const QJsonValue& a, const QJsonValue& b) {
            return answeredWith(method, path, a, call) == answeredWith(method, path, b, call);
        };
    }

    // Checks the rows, each on a fresh sandbox: each row's request, and the reply of each endpoint
    // as its rows read it together.
    void checkAll(const QList<ContractRow>& rows);

protected:
    void SetUp() override;
    void TearDown() override;

private:
    void freshSandbox();
    // Checks the row's request; gives the reply's leaves the row's reader did not read (none when
    // the row does not hold the reply, the exchange did not happen or the reply is not JSON).
    std::optional<QStringList> check(const ContractRow& row);

    // The call's result, or nothing with `raised` set when the reader raised.
    template <class Call>
    auto answeredWith(const QString& method, const QString& path, const QJsonValue& message, const Call& call) {
        server().script(method, path, sandbox::SandboxReply::json(message), 1);
        std::pair<decltype(runTask(call())), bool> out{};
        try {
            out.first = runTask(call());
        } catch (...) {
            out.second = true;
        }
        server().clearScripts();
        return out;
    }

    QString m_user;
    QString m_authorization;
    Answer m_lastAnswer;
    std::unique_ptr<QNetworkAccessManager> m_raw;
};

} // namespace brakenvale::test
