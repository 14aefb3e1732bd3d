/*
 * Gives tests a signed-in request layer over a sandbox server, with repositories wired to it. The
 * repositories share one layer(), while desk() and asked() look into the server from the other
 * side. A test can therefore run a repository call through await() and compare its result with
 * what the server holds or captured. parentEntry() needs none of this and just builds input
 * values.
 */
#pragma once

// What the trade settings tests share: the repositories over the sandbox and a parent's allow entry.

#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "core/utils/input_formatters.h"
#include "features/trade_settings/data/group_model.h"
#include "features/trade_settings/data/trade_setting_model.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"
#include "features/trade_settings/domain/trade_settings_header_rules.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trade_settings/presentation/group_bloc.h"
#include "features/trade_settings/presentation/group_symbols_csv_export.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/users_module.h"
#include "sandbox/group_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trade_settings_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/json_text.h"
#include "tests/support/zone_for_test.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace brakenvale::trade_settings {

using test::runTask;

// Groups keep the order given, and duplicates are not merged. The two levels of flags are
// independent: parentEntry("3", false, {{"7", true}}) yields a disallowed exchange "3" that still
// holds an allowed group "7". Ids are read as Latin-1, so keep them to ASCII.
inline ParentExchangeAllow parentEntry(const char* exchangeId, bool allowed,
                                       std::initializer_list<std::pair<const char*, bool>> groups = {}) {
    ParentExchangeAllow entry{QLatin1String(exchangeId), allowed, {}};
    for (const auto& [id, groupAllowed] : groups)
        entry.groups.append(ParentExchangeAllowGroup{QLatin1String(id), groupAllowed});
    return entry;
}

// The repositories over the sandbox's trade settings, groups and exchanges.
class TradeSettingsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // Must come first, since the steps below rely on the base fixture's server() and layer().
        RequestLayerFixture::SetUp();
        signIn();
        sandbox::setCatalogueWizardExchanges(server(), true);
        tradeSettings = std::make_shared<TradeSettingsRepositoryImpl>(
            std::make_shared<TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        groups = std::make_shared<GroupRepositoryImpl>(
            std::make_shared<GroupRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        exchanges = std::make_shared<ExchangeSettingsRepositoryImpl>(
            std::make_shared<ExchangeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        // Built last because it takes tradeSettings, which would still be null before the
        // assignment above.
        allSymbols =
            std::make_shared<GetAllTradeSettingsSymbols>(std::make_shared<GetTradeSettingsSymbols>(tradeSettings));
    }

    // Returns a reference to the desk itself, so changes made through it are not made on a copy.
    // The server must already have a desk, as the pointer is dereferenced directly.
    sandbox::TradeSettingsDesk& desk() { return *sandbox::tradeSettingsDesk(server()); }
    QList<sandbox::SandboxRequest> asked(const QString& path) { return server().captured(path); }
    // For exchange 12 this gives "/api/v1/admin/trade-settings/exchanges/12/symbols", a form that
    // can be passed to asked().
    static QString symbolsPath(int exchangeId) {
        return QStringLiteral("/api/v1/admin/trade-settings/exchanges/%1/symbols").arg(exchangeId);
    }
    template <class T>
    Result<T> await(QCoro::Task<Result<T>> task) {
        // A bound against a hang only: a walk of 200 symbol pages takes a while on a slow build.
        auto result = runTask(std::move(task), std::chrono::seconds(60));
        // An empty result from runTask becomes an ordinary failure, so a test expecting a
        // ServerFailure should also check the message to tell a timeout from a server's refusal.
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }

    // GoogleTest creates a new fixture object for each test, so these start null and are filled by
    // SetUp.
    std::shared_ptr<TradeSettingsRepositoryImpl> tradeSettings;
    std::shared_ptr<GroupRepositoryImpl> groups;
    std::shared_ptr<ExchangeSettingsRepositoryImpl> exchanges;
    std::shared_ptr<GetAllTradeSettingsSymbols> allSymbols;
};

} // namespace brakenvale::trade_settings
