#pragma once

#include "tests/core/request/request_test_support.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace brakenvale::test {

// A request layer signed in to the sandbox (as `signedInUser`, the administrator unless a test
// names another), and the sandbox's trading engine in `engine`. Whatever prices a test gives the
// engine are taken back when it ends, before the layer goes.
class SignedInEngineFixture : public RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(signedInUser);
        engine = sandbox::TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        if (engine)
            engine->setPriceSource({});
        RequestLayerFixture::TearDown();
    }

    // Every symbol at the one quote.
    void priceEverySymbolAt(sandbox::EngineQuote quote) {
        engine->setPriceSource([quote](const QString&) -> std::optional<sandbox::EngineQuote> { return quote; });
    }
    // Each symbol of `bids` at its bid with the ask 10 above, the others without a price, read
    // from `bids` as it is when an order asks (so it must outlive the test).
    void priceSymbolsAt(const QHash<QString, double>& bids) {
        const QHash<QString, double>* prices = &bids;
        engine->setPriceSource([prices](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
            if (!prices->contains(symbol))
                return std::nullopt;
            return sandbox::EngineQuote{prices->value(symbol), prices->value(symbol) + 10};
        });
    }

    QString signedInUser = QStringLiteral("admin");
    sandbox::TradingEngine* engine = nullptr;
};

} // namespace brakenvale::test
