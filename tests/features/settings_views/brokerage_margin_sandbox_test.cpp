/*
 * Mounts several feature modules on a sandbox server and checks that a margin saved through the
 * trade settings bloc is what the margin repository gives next. Both come from one service
 * registry, and the session scope is opened and the filter session told the role before either is
 * fetched. The test reads a starting margin, then in each case saves a new one and reads it back
 * in two ways.
 */
#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "features/account_stream/account_stream_module.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/settings_views/domain/brokerage_margin_repository.h"
#include "features/settings_views/settings_views_module.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/users_module.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

namespace brakenvale::settings_views {
namespace {

using test::runTask;

class BrokerageMarginSandboxTest : public test::RequestLayerFixture {};

// An exchange that is not listed gives an empty result, so it cannot be mistaken for one with a
// margin of 0.
std::optional<MarginSettingsExchange> marginOf(const MarginSettings& settings, qint64 exchangeId) {
    for (const MarginSettingsExchange& exchange : settings.exchanges)
        if (exchange.exchangeId == exchangeId)
            return exchange;
    return std::nullopt;
}

// An administrator's margins are made of the trade settings and kept for the session: a margin
// saved on the trade settings page is what the margin view shows next, the list of every exchange
// and the exchange opened alike, also when the save stopped part-way.
TEST_F(BrokerageMarginSandboxTest, AnAdministratorsMarginsShowWhatTheTradeSettingsPageSaved) {
    test::ScopedModules mounted(
        layer(), {makeAccountStreamModule, makeTradeSettingsModule, makeUsersModule, makeSettingsViewsModule});
    ServiceRegistry& sl = mounted.registry;
    signIn(QStringLiteral("admin"));
    sl.openSessionScope();
    // The filter session learns the role as the account stream's sign-in step tells it.
    SignedInSession session{QStringLiteral("1"), QStringLiteral("ADMIN"), QStringLiteral("ADMIN")};
    session.isAdmin = true;
    sl.get<ExchangeSymbolFilterSession>()->updateFromSession(session);
    std::shared_ptr<BrokerageMarginRepository> margins = sl.get<BrokerageMarginRepository>();

    const auto read = [&](std::optional<qint64> exchange) {
        const std::optional<Result<MarginSettings>> got = runTask(margins->getMarginSettings(exchange));
        // The lambda returns a value, so a fatal ASSERT cannot be used in it. A failed read gives
        // empty settings, and the check on the exchanges after each call then stops the test.
        EXPECT_TRUE(got && got->isOk());
        return got && got->isOk() ? got->value() : MarginSettings{};
    };
    const MarginSettings before = read(std::nullopt);
    ASSERT_FALSE(before.exchanges.isEmpty());
    const qint64 exchangeId = before.exchanges.first().exchangeId;
    const double was = before.exchanges.first().marginPct;

    struct Case {
        const char* name;
        double pct;
        bool failsPartWay;
    };
    // The new margins are built on the one found at the start: was + 7, then was + 11. Each
    // differs from the value before it, so a stale margin cannot pass.
    const Case cases[] = {{"saved", was + 7, false}, {"saved, symbols then refused", was + 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted replies are dropped first, so that a refusal set up for one case cannot reach
        // another.
        server().clearScripts();
        // Only the bulk update of symbols is refused. The exchange's own margin must still be the
        // new one, although the save ends with an error.
        if (c.failsPartWay)
            server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/trade-settings/symbols/bulk"),
                            sandbox::SandboxReply::error(500, QStringLiteral("down")));
        std::shared_ptr<trade_settings::TradeSettingsBloc> page = sl.get<trade_settings::TradeSettingsBloc>();
        ASSERT_TRUE(runTask(page->load(QString())));
        trade_settings::TradeSettingsUpdatePayload payload;
        payload.marginType = QStringLiteral("PERCENTAGE");
        payload.marginPct = c.pct;
        // This shows only that the update came to its end; whether a part of it failed is told by
        // the error feedback in the page's state.
        ASSERT_TRUE(runTask(page->update({int(exchangeId)}, {}, payload)));
        EXPECT_EQ(page->state().errorFeedback.has_value(), c.failsPartWay);

        // Without an id the read covers all exchanges, and with one it opens that exchange; both
        // are read because a change could reach one and miss the other.
        const std::optional<MarginSettingsExchange> listed = marginOf(read(std::nullopt), exchangeId);
        ASSERT_TRUE(listed);
        EXPECT_DOUBLE_EQ(listed->marginPct, c.pct);
        const std::optional<MarginSettingsExchange> opened = marginOf(read(exchangeId), exchangeId);
        ASSERT_TRUE(opened);
        EXPECT_DOUBLE_EQ(opened->marginPct, c.pct);
    }
}

} // namespace
} // namespace brakenvale::settings_views
