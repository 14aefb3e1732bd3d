#pragma once

// The trading step tests' catalogue, states and holder harness.

#include "features/user_wizard/presentation/user_form_trading_handlers.h"

#include "core/di/engine.h"
#include "core/network/acting_form.h"
#include "core/session/session_hub.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/users_module.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/users/user_form_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {

using namespace test;

inline ExchangeAllowItem tradingItem(const char* id, const char* name, QList<ExchangeAllowGroupOption> groups,
                                     const char* market = "FUTURES") {
    return {QLatin1String(id), QLatin1String(name), std::move(groups), QLatin1String(market)};
}

// NSE with groups A (default) and B, MCX with C, BINARY without groups.
inline QList<ExchangeAllowItem> tradingCatalogue() {
    return {tradingItem("1", "NSE", {{"11", "A", true}, {"12", "B", false}}),
            tradingItem("2", "MCX", {{"21", "C", false}}), tradingItem("9", "BINARY", {})};
}

// The step must be one of this kind's titles, spelled exactly: indexOf gives -1 for an unknown
// one, and currentStep would then be -1.
inline UserFormState tradingState(const QString& kind, const QString& step) {
    UserFormState s;
    s.userType = kind;
    s.stepTitles = UserFormState::getStepTitles(kind);
    s.totalSteps = int(s.stepTitles.size());
    s.currentStep = int(s.stepTitles.indexOf(step));
    s.draftId = QStringLiteral("d1");
    s.exchangeAllowItems = tradingCatalogue();
    return s;
}

// A holder with the real trading handlers over the fakes; the trading services are the test's.
struct TradingHarness {
    // Declared before bloc, so the fakes, trading services and box are destroyed after it. The
    // callbacks capture this, so the harness must stay where it was built.
    UserFormFakes fakes;
    UserFormTradingServices trading;
    QHash<QString, QString> box;
    std::unique_ptr<UserFormBloc> bloc;
    int sectionDelayMs = 0;
    QHash<QString, QJsonObject> sent;
    // The form each section's save began as a press of (none for a save from no form).
    QHash<QString, ActingForm::Weak> sentFrom;

    // `setup` runs before the holder and its services are built, so that it may set the fakes'
    // answers and the trading services.
    explicit TradingHarness(const UserFormState& before, const std::function<void(TradingHarness&)>& setup = {}) {
        // A missing key gives nullopt, while a key stored with an empty text still counts as a
        // hit.
        trading.readCache = [this](QString key) -> std::optional<QString> {
            return box.contains(key) ? std::optional<QString>(box.value(key)) : std::nullopt;
        };
        trading.writeCache = [this](QString key, QString value) -> QCoro::Task<> {
            box.insert(key, value);
            co_return;
        };
        // Running after the cache callbacks are set lets a setup replace them as well. An empty
        // std::function would throw if called, hence the test.
        if (setup)
            setup(*this);
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(before);
        UserFormServices s = fakes.services(slot);
        s.getExchangeAllowOptions = [this](QString profile) -> QCoro::Task<Result<QList<ExchangeAllowItem>>> {
            fakes.log << QStringLiteral("allowOptions(%1)").arg(profile);
            co_return tradingCatalogue();
        };
        const auto save = [this](const char* name, auto build) {
            return [this, name, build](QString draftId, UserFormState state) -> QCoro::Task<Result<UserCreateDraft>> {
                fakes.log << QStringLiteral("%1(%2)").arg(QLatin1String(name), draftId);
                sent.insert(QLatin1String(name), build(state).toJson());
                // Read before the first co_await, so it is the form current when the save was
                // called. The log keeps repeated saves of a section, while sent and sentFrom hold
                // just the latest.
                sentFrom.insert(QLatin1String(name), ActingForm::current());
                co_await UserFormFakes::pause(sectionDelayMs);
                // Looked at after the pause, so a test can make a running save fail; its body is
                // recorded either way.
                if (fakes.saveFailure)
                    co_return Failure(*fakes.saveFailure);
                UserCreateDraft draft;
                draft.id = draftId;
                draft.currentStep = QLatin1String(name);
                co_return draft;
            };
        };
        s.saveUserCreateDraftExchangeAllow = save("exchange_allow", &UserFormExchangeAllowRules::request);
        s.saveUserCreateDraftHighLowTradeLimit =
            save("high_low_trade_limit", &UserFormExchangeAllowRules::tradeLimitRequest);
        s.saveUserCreateDraftBrokerageSettings = save("brokerage_settings", &UserFormBrokerageRequests::brokerage);
        s.saveUserCreateDraftTradeSettings = save("trade_settings", &UserFormBrokerageRequests::equityTradeSettings);
        bloc = std::make_unique<UserFormBloc>(std::move(s), std::make_shared<UserFormTradingSteps>(trading));
    }
    const UserFormState& state() const { return bloc->state(); }
    // The condition is never true, so this waits out the whole period.
    void settle(int ms = 30) {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

} // namespace brakenvale
