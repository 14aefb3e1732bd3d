#pragma once

// Shorthands the contract tables share.
#include "core/utils/json_readers.h"
#include "sandbox/trading_engine.h"
#include "tests/contract/contract_table.h"

#include <QCoroTask>
#include <QJsonArray>

#include <memory>
#include <utility>

namespace brakenvale::test {

// A reader that is a function of the whole reply.
template <class Read>
std::function<SameReading(ContractFixture&)> pure(Read read) {
    return [read](ContractFixture&) { return sameReadingOf(read); };
}

// Runs `call` on a fresh `Source` built over the client's request layer, kept while the call runs.
// A data source over the client's request layer; a table whose source takes more says how.
template <class Source>
std::unique_ptr<Source> makeSource(ContractFixture& t) {
    return std::make_unique<Source>(t.api(), t.endpoints);
}

// Runs `call` on a fresh `Source`, kept while the call runs.
template <class Source, class Call>
auto runOn(ContractFixture& t, Call call) -> decltype(call(std::declval<Source&>())) {
    const std::unique_ptr<Source> source = makeSource<Source>(t);
    co_return co_await call(*source);
}

// A reader that is a data source's call: the sandbox answers its request to `path` with the
// message (see `ContractFixture::readThrough`).
template <class Source, class Call>
std::function<SameReading(ContractFixture&)> through(QString path, Call call, QString method = QStringLiteral("GET")) {
    return [path, call, method](ContractFixture& t) {
        return t.readThrough(method, QStringLiteral("/api/v1") + path, [&t, call] { return runOn<Source>(t, call); });
    };
}

// The client's own request, made by the endpoint catalogue's `url` and the client's own `body`
// (none for a read), sent as the signed-in user: a row whose reply the client reads through
// `reads`, or whose body the sandbox's parser is held to.
inline std::function<ContractCall(ContractFixture&)> sends(QString method, std::function<QString(const Api&)> url,
                                                           std::function<QJsonObject(ContractFixture&)> body = {}) {
    return [method, url, body](ContractFixture& t) {
        ContractCall call;
        call.heldLast = true;
        call.run = [&t, method, url, body]() -> std::shared_ptr<const void> {
            // The body is the client's own code's, which may sign in as another user to make it.
            const QString user = t.signedInUser();
            const QJsonValue sent = body ? QJsonValue(body(t)) : QJsonValue(QJsonValue::Undefined);
            return std::make_shared<const ContractFixture::Answer>(t.sendAs(method, url(t.endpoints), user, sent));
        };
        call.same = [](const void* a, const void* b) {
            return *static_cast<const ContractFixture::Answer*>(a) == *static_cast<const ContractFixture::Answer*>(b);
        };
        return call;
    };
}

// A reply's list of unread fields with the envelope's "message" (`kReadMessage`, `kWriteMessage`).
inline QStringList withMessage(const QString& message, QStringList unread) {
    unread.prepend(message);
    return unread;
}

// The rows of a list reply: "data" itself, or its "records" or "items".
inline QJsonArray recordsOf(const ContractFixture::Answer& answer) {
    const QJsonValue data = answer.body[QLatin1String("data")];
    if (data.isArray())
        return data.toArray();
    return data[QLatin1String("records")].isArray() ? data[QLatin1String("records")].toArray()
                                                    : data[QLatin1String("items")].toArray();
}

inline sandbox::TradingEngine& engineOf(ContractFixture& t) {
    return *sandbox::TradingEngine::of(t.server());
}

// An order of `profileId` through the engine; a limit far under the price stays pending.
inline sandbox::EngineOrder placeOrder(ContractFixture& t, int profileId, sandbox::EngineOrderSide side,
                                       sandbox::EngineOrderType type = sandbox::EngineOrderType::market,
                                       const QString& symbol = QStringLiteral("GOLD"), double lots = 1) {
    sandbox::EngineOrderRequest request;
    request.profileId = profileId;
    request.symbol = symbol;
    request.side = side;
    request.type = type;
    request.lots = lots;
    request.price = type == sandbox::EngineOrderType::limit ? 500 : 0;
    request.remark = QStringLiteral("contract");
    const sandbox::EngineResult placed = engineOf(t).place(request);
    EXPECT_TRUE(placed.ok()) << placed.message.toStdString();
    return placed.order.value_or(sandbox::EngineOrder{});
}

// The client (profile 5) holds one lot of GOLD bought, one sold back (a closed deal), one more
// bought (an open position) and a limit order pending.
inline void clientTraded(ContractFixture& t) {
    t.made.insert(QStringLiteral("filled"), placeOrder(t, 5, sandbox::EngineOrderSide::buy).id);
    placeOrder(t, 5, sandbox::EngineOrderSide::sell);
    placeOrder(t, 5, sandbox::EngineOrderSide::buy);
    t.made.insert(QStringLiteral("pending"),
                  placeOrder(t, 5, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit).id);
    engineOf(t).rejectBurst(5, 1, QStringLiteral("Insufficient margin"));
    const QList<sandbox::EnginePosition> open = engineOf(t).positions(5);
    t.made.insert(QStringLiteral("position"), open.isEmpty() ? 0 : open.first().id);
}

} // namespace brakenvale::test
