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
std::function<SameReading(ContractTable&)> pure(Read read) {
    return [read](ContractTable&) { return sameReadingOf(read); };
}

// Runs `call` on a fresh `Source` built over the client's request layer, kept while the call runs.
// A data source over the client's request layer; a table whose source takes more says how.
template <class Source>
std::unique_ptr<Source> makeSource(ContractTable& t) {
    return std::make_unique<Source>(t.api(), t.endpoints);
}

// Runs `call` on a fresh `Source`, kept while the call runs.
template <class Source, class Call>
auto runOn(ContractTable& t, Call call) -> decltype(call(std::declval<Source&>())) {
    const std::unique_ptr<Source> source = makeSource<Source>(t);
    co_return co_await call(*source);
}

// A reader that is a data source's call: the sandbox answers its request to `path` with the
// message (see `ContractTable::readThrough`).
template <class Source, class Call>
std::function<SameReading(ContractTable&)> through(QString path, Call call, QString method = QStringLiteral("GET")) {
    return [path, call, method](ContractTable& t) {
        return t.readThrough(method, QStringLiteral("/api/v1") + path, [&t, call] { return runOn<Source>(t, call); });
    };
}

// The rows of a list reply: "data" itself, or its "records" or "items".
inline QJsonArray recordsOf(const SandboxAnswer& answer) {
    const QJsonValue data = answer.body[QLatin1String("data")];
    if (data.isArray())
        return data.toArray();
    return data[QLatin1String("records")].isArray() ? data[QLatin1String("records")].toArray()
                                                    : data[QLatin1String("items")].toArray();
}

inline sandbox::TradingEngine& engineOf(ContractTable& t) {
    return *sandbox::TradingEngine::of(t.server());
}

// An order of `profileId` through the engine; a limit far under the price stays pending.
inline sandbox::EngineOrder placeOrder(ContractTable& t, int profileId, sandbox::EngineOrderSide side,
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
inline void clientTraded(ContractTable& t) {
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
