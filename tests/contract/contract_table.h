#pragma once

// The endpoint contracts held as tables, one row per endpoint: the sandbox's reply through the
// client's own reader, and the client's own request body through the sandbox's parser, field by
// field (`contractUnreadPaths`). A field one side writes and the other does not read fails its row
// unless the row lists it with why; a listed field that is read after all fails too, so the lists
// stay true.
#include "core/network/api.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/contract_fixture.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>

#include <functional>

namespace brakenvale::test {

class ContractTable;

// What the sandbox answered over loopback.
struct SandboxAnswer {
    int status = 0;
    QJsonValue body;
};

// One reply the client reads: asked by `user` at the client's own address for it, after `setup`.
struct ReplyContract {
    QString endpoint;
    QString user;
    std::function<QString(const Api&)> url;
    // The client's reader of the whole reply (see `ContractTable::readThrough` for readers that
    // live inside a data source).
    std::function<SameReading(ContractTable&)> reads;
    // Field path → why the client leaves it unread.
    QMap<QString, QString> unread = {};
    std::function<void(ContractTable&)> setup = {};
    QString method = QStringLiteral("GET");
    // The client's own body, made after `setup` (none for a GET).
    std::function<QJsonObject(ContractTable&)> body = {};
};

// One body the client sends: `body` runs the client's own code and gives what it sent; the
// sandbox's parser is seen through its answer and, when given, what `kept` reads back of its
// state, each variant on a fresh sandbox.
struct RequestContract {
    QString endpoint;
    QString user;
    QString method;
    std::function<QString(const Api&)> url;
    std::function<QJsonObject(ContractTable&)> body;
    // Field path → why the sandbox leaves it unread.
    QMap<QString, QString> unread = {};
    std::function<QJsonValue(ContractTable&)> kept = {};
    std::function<void(ContractTable&)> setup = {};
};

class ContractTable : public RequestLayerFixture {
public:
    using RequestLayerFixture::api;
    using RequestLayerFixture::store;
    using SandboxFixture::server;
    Api endpoints{environment};
    // Ids a row's setup made, by name (a fresh sandbox makes the same ones again).
    QHash<QString, qint64> made;
    QHash<QString, QString> madeText;

    // A fresh sandbox (same port), its prices pinned so figures repeat.
    void freshSandbox();
    SandboxAnswer send(const QString& method, const QString& url, const QString& user,
                       const QJsonValue& body = QJsonValue(QJsonValue::Undefined));
    // The client's session as `user` (its calls carry that user's token).
    void signInAs(const QString& user);
    // The body of the last request sent to `path` (no query) with `method`.
    QJsonObject lastBodySent(const QString& method, const QString& path) const;
    QString pathOf(const QString& url) const;

    // A reader that is a data source's whole call: the sandbox answers the call's next request to
    // `path` with the message, and the call's result is the reading.
    template <class Call>
    SameReading readThrough(const QString& method, const QString& path, Call call) {
        return [this, method, path, call](const QJsonValue& a, const QJsonValue& b) {
            return answeredWith(method, path, a, call) == answeredWith(method, path, b, call);
        };
    }

    void checkReply(const ReplyContract& row);
    void checkRequest(const RequestContract& row);

protected:
    void SetUp() override;
    void TearDown() override;

private:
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

    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// What a reply or state is when the clock is left out: fields of the time they were made.
QJsonValue withoutClockFields(const QJsonValue& value);

} // namespace brakenvale::test
