#pragma once

#include "features/users/domain/user_details_repository.h"
#include "features/users/domain/user_exchange_position_limits.h"
#include "features/users/domain/user_intraday_square_off.h"
#include "features/users/domain/user_quantity_settings.h"
#include "features/users/presentation/user_quantity_settings_bloc.h"
#include "tests/support/signal_once.h"

#include <QObject>

#include <deque>
#include <memory>
#include <optional>

namespace brakenvale::test {

// One call that waits until the test answers it (or answers at once when an answer was queued).
template <class T>
struct SettingsPendingCall {
    std::shared_ptr<QObject> gate = std::make_shared<QObject>();
    std::shared_ptr<std::optional<Result<T>>> answer = std::make_shared<std::optional<Result<T>>>();
    void reply(Result<T> result) const {
        *answer = std::move(result);
        gate->setObjectName(QStringLiteral("answered"));
    }
};

template <class T>
struct SettingsCalls {
    std::deque<Result<T>> queued; // answered at once, in order
    QList<SettingsPendingCall<T>> pending;
    // What still waits when the fake goes is answered, so no caller stays suspended.
    ~SettingsCalls() {
        for (const SettingsPendingCall<T>& call : pending)
            if (!*call.answer)
                call.reply(Failure(FailureKind::unknown, QStringLiteral("gone")));
    }
    QCoro::Task<Result<T>> next() {
        if (!queued.empty()) {
            Result<T> answer = queued.front();
            queued.pop_front();
            co_return answer;
        }
        SettingsPendingCall<T> call;
        pending.append(call);
        if (!*call.answer)
            co_await SignalOnce(call.gate.get(), &QObject::objectNameChanged);
        co_return **call.answer;
    }
};

struct FakeLimitsRepository final : UserExchangeWisePositionLimitRepository {
    SettingsCalls<QList<UserExchangeWisePositionLimit>> reads;
    SettingsCalls<QList<UserExchangeWisePositionLimit>> writes;
    QList<UpdateUserExchangeWisePositionLimitParams> sent;
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>> getUserExchangeWisePositionLimit(QString) override {
        return reads.next();
    }
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
    updateUserExchangeWisePositionLimit(UpdateUserExchangeWisePositionLimitParams params) override {
        sent.append(params);
        return writes.next();
    }
};

struct FakeIntradayRepository final : UserIntradaySquareOffRepository {
    SettingsCalls<QList<UserIntradaySquareOff>> reads;
    SettingsCalls<QList<UserIntradaySquareOff>> writes;
    QList<UpdateUserIntradaySquareOffParams> sent;
    QCoro::Task<Result<QList<UserIntradaySquareOff>>> getUserIntradaySquareOff(QString) override {
        return reads.next();
    }
    QCoro::Task<Result<QList<UserIntradaySquareOff>>>
    updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params) override {
        sent.append(params);
        return writes.next();
    }
};

struct FakeQuantityRepository final : UserQuantitySettingsRepository {
    SettingsCalls<QList<UserQuantitySetting>> reads;
    SettingsCalls<UserQuantitySettingsWriteOutcome> writes;
    QList<UpdateUserQuantitySettingsParams> sent;
    QCoro::Task<Result<QList<UserQuantitySetting>>> getUserQuantitySettings(GetUserQuantitySettingsParams) override {
        return reads.next();
    }
    QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
    updateUserQuantitySettings(GetUserQuantitySettingsParams, UpdateUserQuantitySettingsParams update) override {
        sent.append(update);
        return writes.next();
    }
};

// The account stream's script quantity messages, as the test sends them.
class FakeScriptQuantityFeed : public QObject {
    Q_OBJECT
public:
    ScriptQuantityMessageFeed feed() {
        return [this](QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive) {
            return QObject::connect(this, &FakeScriptQuantityFeed::message, context, std::move(receive));
        };
    }
    int receivers() const { return QObject::receivers(SIGNAL(message(brakenvale::ScriptQuantityStreamMessage))); }
Q_SIGNALS:
    void message(const brakenvale::ScriptQuantityStreamMessage& message);
};

// A details reader that answers from what the test set.
struct FakeDetailsRepository final : UserDetailsRepository {
    std::optional<Failure> failure;
    std::optional<UserDetailsForEdit> details;
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString, bool) override {
        if (failure)
            co_return Failure(*failure); // a copy: co_return moves from an lvalue
        co_return details;
    }
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString) override {
        if (failure)
            co_return Failure(*failure); // a copy: co_return moves from an lvalue
        co_return details ? details->details.sections.exchangeAllow : QList<UserDetailsExchangeAllowEntry>();
    }
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString, bool) override {
        co_return std::optional<UserDetailsParentConstraints>();
    }
    QCoro::Task<Result<Unit>> updateSection(QString, UserSectionUpdate) override { co_return Unit{}; }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString, QJsonObject) override {
        co_return UserBrokerageUpdateOutcome{};
    }
    QCoro::Task<Result<RentalQuota>> getRentalQuota(QString) override { co_return RentalQuota{}; }
    QCoro::Task<Result<Unit>> updateRentalQuota(QString, UpdateRentalQuotaRequest) override { co_return Unit{}; }
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>> importSpreadSettingsCsv(QString, QString,
                                                                                       QString) override {
        co_return UserDetailsSpreadSettingsImportResult{};
    }
};

} // namespace brakenvale::test
