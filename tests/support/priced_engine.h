#pragma once

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QHash>
#include <QString>

#include <optional>

namespace brakenvale::test {

// The trading engine of `server`, pricing each symbol of `bids` at its bid with the ask 10 above
// (the other symbols have no price) while `bids` lives; nullptr without an engine. The caller
// resets the price source before `bids` goes.
inline sandbox::TradingEngine* pricedEngine(sandbox::SandboxServer& server, const QHash<QString, double>& bids) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server);
    if (!engine)
        return nullptr;
    const QHash<QString, double>* prices = &bids;
    engine->setPriceSource([prices](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
        if (!prices->contains(symbol))
            return std::nullopt;
        return sandbox::EngineQuote{prices->value(symbol), prices->value(symbol) + 10};
    });
    return engine;
}

} // namespace brakenvale::test
