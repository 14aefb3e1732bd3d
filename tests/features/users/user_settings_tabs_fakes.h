/*
 * Answers the settings tabs' repositories and account stream feeds from what a test sets, with no
 * server behind them. A call to a settings repository takes the next queued answer, or waits in a
 * pending list until the test replies; a write's body is recorded before either happens. The
 * details and trade settings readers do not wait: they answer from plain fields the test fills.
 * The two feeds hand out a connecting function and pass on whatever message the test emits. The
 * queues and lists are plain state without locks, so a test and the code it drives have to share
 * one thread.
 */
#pragma once

#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/user_details/domain/user_brokerage_setting.h"
#include "features/user_details/domain/user_exchange_position_limits.h"
#include "features/user_details/domain/user_intraday_square_off.h"
#include "features/user_details/domain/user_quantity_settings.h"
#include "features/user_details/presentation/user_quantity_settings_bloc.h"
#include "features/users/domain/user_details_repository.h"
#include "tests/support/signal_once.h"

#include <QObject>

#include <deque>
#include <memory>
#include <optional>

namespace brakenvale::test {

// One call that waits until the test answers it (or answers at once when an answer was queued).
template <class T>
struct SettingsPendingCall {
    // Shared pointers, because the call gets copied: next() keeps one copy in its frame and puts
    // another in pending, and a reply through either has to reach the same gate and the same
    // answer.
    std::shared_ptr<QObject> gate = std::make_shared<QObject>();
    std::shared_ptr<std::optional<Result<T>>> answer = std::make_shared<std::optional<Result<T>>>();
    // The answer is stored before the name is set, since the name change is what wakes the waiting
    // call and that call then reads the answer. QObject emits objectNameChanged just for a name
    // that differs, so a second reply on the same call replaces the stored value but wakes nobody.
    void reply(Result<T> result) const {
        *answer = std::move(result);
        gate->setObjectName(QStringLiteral("answered"));
    }
};

template <class T>
struct SettingsCalls {
    // A call served from here leaves no entry in pending, and answered entries stay in pending, so
    // an index there counts the calls that had to wait: with one answer queued, the second call is
    // pending[0].
    std::deque<Result<T>> queued; // answered at once, in order
    QList<SettingsPendingCall<T>> pending;
    // Answers what still waits with a failure, so no caller stays suspended. A caller waiting here
    // holds the fake through its use case, so a fixture whose callers may still wait calls this
    // before it ends: the fake's own end never comes while they hold it, and their frames leak.
    void answerWaiting() {
        const QList<SettingsPendingCall<T>> waiting = pending; // an answer may bring a new call
        // A call the test has answered already is skipped, so its result is not overwritten by the
        // failure.
        for (const SettingsPendingCall<T>& call : waiting)
            if (!*call.answer)
                call.reply(Failure(FailureKind::unknown, QStringLiteral("gone")));
    }
    ~SettingsCalls() { answerWaiting(); }
    // A QCoro task starts running when it is called, not when it is awaited, so the test finds the
    // entry in pending as soon as the code under it has asked.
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
        // Reads the frame's own copy of the call, not the pending list, so a caller woken while
        // the list is being destroyed still finds its answer.
        co_return **call.answer;
    }
};

// A settings reader and writer: reads and writes answered as the test says, the bodies written kept.
template <class Read, class Write, class Body>
struct SettingsFake {
    SettingsCalls<Read> reads;
    SettingsCalls<Write> writes;
    QList<Body> sent;
    void answerWaiting() {
        reads.answerWaiting();
        writes.answerWaiting();
    }
    // The body is recorded before an answer is taken, so sent[0] can be checked while the first
    // write still waits, and a write answered with a failure is in the list too. This is no
    // coroutine itself; it passes on the task of writes.next().
    QCoro::Task<Result<Write>> write(Body body) {
        sent.append(std::move(body));
        return writes.next();
    }
};

struct FakeLimitsRepository final
    : UserExchangeWisePositionLimitRepository,
      SettingsFake<QList<UserExchangeWisePositionLimit>, QList<UserExchangeWisePositionLimit>,
                   UpdateUserExchangeWisePositionLimitParams> {
    // The user id of a read is dropped, so a test cannot tell from this fake whose limits were
    // asked for; a write's parameters are kept whole in sent.
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>> getUserExchangeWisePositionLimit(QString) override {
        return reads.next();
    }
    QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
    updateUserExchangeWisePositionLimit(UpdateUserExchangeWisePositionLimitParams params) override {
        return write(std::move(params));
    }
};

struct FakeIntradayRepository final
    : UserIntradaySquareOffRepository,
      SettingsFake<QList<UserIntradaySquareOff>, QList<UserIntradaySquareOff>, UpdateUserIntradaySquareOffParams> {
    QCoro::Task<Result<QList<UserIntradaySquareOff>>> getUserIntradaySquareOff(QString) override {
        return reads.next();
    }
    QCoro::Task<Result<QList<UserIntradaySquareOff>>>
    updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params) override {
        return write(std::move(params));
    }
};

struct FakeQuantityRepository final
    : UserQuantitySettingsRepository,
      SettingsFake<QList<UserQuantitySetting>, UserQuantitySettingsWriteOutcome, UpdateUserQuantitySettingsParams> {
    QCoro::Task<Result<QList<UserQuantitySetting>>> getUserQuantitySettings(GetUserQuantitySettingsParams) override {
        return reads.next();
    }
    QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
    updateUserQuantitySettings(GetUserQuantitySettingsParams, UpdateUserQuantitySettingsParams update) override {
        // The read and write result types differ here: a write answers with an outcome that can
        // carry a failure of its own inside an ok result. The query that comes with the write is
        // not kept, just the update.
        return write(std::move(update));
    }
};

// The account stream's script quantity messages, as the test sends them.
class FakeScriptQuantityFeed : public QObject {
    Q_OBJECT
public:
    // The returned function holds a bare pointer to this feed, so the feed has to live as long as
    // anyone may still call it. The receiver is bound to context: Qt ends the connection when that
    // object is destroyed, and the returned connection lets it be ended sooner.
    ScriptQuantityMessageFeed feed() {
        return [this](QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive) {
            return QObject::connect(this, &FakeScriptQuantityFeed::message, context, std::move(receive));
        };
    }
    // QObject::receivers is protected and finds the signal by its text. moc records the parameter
    // type as written, so the macro and the signal's declaration have to spell the namespace
    // alike. A signal that is not found counts 0 receivers, which would satisfy a test expecting
    // nobody to listen.
    int receivers() const { return QObject::receivers(SIGNAL(message(brakenvale::ScriptQuantityStreamMessage))); }
Q_SIGNALS:
    void message(const brakenvale::ScriptQuantityStreamMessage& message);
};

// The account stream's brokerage messages, as the test sends them.
class FakeBrokerageFeed : public QObject {
    Q_OBJECT
public:
    BrokerageMessageFeed feed() {
        return [this](QObject* context, std::function<void(const BrokerageStreamMessage&)> receive) {
            return QObject::connect(this, &FakeBrokerageFeed::message, context, std::move(receive));
        };
    }
    int receivers() const { return QObject::receivers(SIGNAL(message(brakenvale::BrokerageStreamMessage))); }
Q_SIGNALS:
    void message(const brakenvale::BrokerageStreamMessage& message);
};

// A details reader's part the tests do not look at: no parent constraints, no quota, and every
// write done at once.
struct DetailsReaderBase : UserDetailsRepository {
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString, bool) override {
        co_return std::optional<UserDetailsParentConstraints>();
    }
    // What is written is dropped here; FakeUsersDetailsRepository below records it for tests that
    // check a save.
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

// A details reader that answers from what the test set.
struct FakeDetailsRepository final : DetailsReaderBase {
    // A set failure wins over details in both readers and lasts until the test clears it. With
    // neither set, the details read succeeds with an empty optional and the exchange read with an
    // empty list.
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
};

// The administrator's exchange trade settings, a page at a time as the test answers them; only
// read by the settings tabs.
struct FakeAdminTradeSettings final : trade_settings::TradeSettingsRepository {
    // Left unset, each page asked for comes back as an empty list, not as a failure.
    std::function<Result<QList<trade_settings::TradeSetting>>(int page)> answer;
    QList<int> asked;
    QCoro::Task<Result<QList<trade_settings::TradeSetting>>> getTradeSettings(int pageNumber, int, QString) override {
        asked.append(pageNumber);
        co_return answer ? answer(pageNumber) : QList<trade_settings::TradeSetting>();
    }
    QCoro::Task<Result<PagedListResult<trade_settings::TradeSetting>>> getTradeSettingsSymbols(int, int, int,
                                                                                               QString) override {
        co_return PagedListResult<trade_settings::TradeSetting>{};
    }
    QCoro::Task<Result<trade_settings::TradeSettingsBulkUpdateResult>>
    updateTradeSettings(trade_settings::TradeSettingsUpdatePayload, QList<int>, QList<int>) override {
        // A failure and not a made-up success, so a tab that came to write through this fake would
        // show it.
        co_return Failure(FailureKind::unknown, QStringLiteral("not written here"));
    }
    QCoro::Task<Result<trade_settings::TradeSettingsRowsSaved>> saveSymbolOverrides(QJsonObject, QList<int>) override {
        co_return Failure(FailureKind::unknown, QStringLiteral("not written here"));
    }
    QCoro::Task<Result<trade_settings::TradeSettingsRowsSaved>>
    saveEquityExchanges(QList<QPair<int, QJsonObject>>) override {
        co_return Failure(FailureKind::unknown, QStringLiteral("not written here"));
    }
    // The callback is dropped, so a tab over this fake never hears of a write.
    void watchWrites(QObject*, std::function<void()>) override {}
};

// Several users' details by id, with the section saves they were sent.
struct FakeUsersDetailsRepository final : UserDetailsRepository {
    // Keyed by user id. An id found in failures fails even if it is here too, and an id in neither
    // reads as an empty optional. Saves are recorded but not applied, so a read after a save still
    // gives what the test put in.
    QHash<QString, UserDetailsForEdit> users;
    QHash<QString, Failure> failures;
    QStringList reads;
    QList<std::pair<QString, UserSectionUpdate>> sections;
    std::optional<Failure> sectionFailure;
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString userId, bool) override {
        reads.append(userId);
        if (const auto failed = failures.constFind(userId); failed != failures.constEnd())
            co_return Failure(*failed);
        if (!users.contains(userId))
            co_return std::optional<UserDetailsForEdit>();
        co_return std::optional<UserDetailsForEdit>(users.value(userId));
    }
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString userId) override {
        // An id that is not in users gives the list of a default-constructed entry and no error.
        // This path neither looks at failures nor adds to reads.
        co_return users.value(userId).details.sections.exchangeAllow;
    }
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString, bool) override {
        co_return std::optional<UserDetailsParentConstraints>();
    }
    QCoro::Task<Result<Unit>> updateSection(QString userId, UserSectionUpdate update) override {
        // Recorded before the failure is looked at, so refused saves are in the list too.
        // sectionFailure is not used up: it refuses each save until the test resets it.
        sections.append({userId, update});
        if (sectionFailure)
            co_return Failure(*sectionFailure);
        co_return Unit{};
    }
    QList<QJsonObject> brokeragePayloads;
    std::optional<Failure> brokerageFailure;
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString, QJsonObject payload) override {
        // The user id is not kept, so payloads sent for several users can be told apart just by
        // order or content.
        brokeragePayloads.append(payload);
        if (brokerageFailure)
            co_return Failure(*brokerageFailure);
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
