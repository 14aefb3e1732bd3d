/*
 * Scripts the services behind the user form, so that a test can set their answers and read back
 * the requests in order. Each callable built by services() adds its name and an argument to one
 * shared log, then answers from the public fields, mostly as they stand when the call runs. The
 * callables keep a pointer to the fakes, which must therefore stay in place and outlive the form.
 * Whether the rental read and the exchange settings exist at all is decided once, when services()
 * runs. A recording trading handler writes to a list the test supplies, and two free functions
 * build a state in mid-wizard and name the fields in which two states differ.
 */
#pragma once

#include "features/user_wizard/presentation/user_form_bloc.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QStringList>

#include <chrono>
#include <memory>

namespace brakenvale::test {

// Collaborators of the user form that write down each request ("name(argument)") and answer
// from what the test sets. A delay makes a request answer later than the ones after it.
struct UserFormFakes {
    // Entries are added before any delay or failure, so the log shows the order in which requests
    // were made, not the order in which they were answered, and it includes the calls that failed.
    QStringList log;
    UserCreateDraft created{QStringLiteral("d1"), QStringLiteral("MASTER"), {}, QStringLiteral("personal_details")};
    // A failure field left unset means success. A set one is copied for each call, so it keeps
    // failing until the test clears it.
    std::optional<Failure> createFailure;
    // Shared by all the draft saves, so a test can't make one section's save fail while another
    // succeeds unless it changes this between the calls. `updateFailure` works the same way for
    // the edit-mode updates.
    std::optional<Failure> saveFailure;
    std::optional<Failure> updateFailure;
    UserCreateDraft validated{QStringLiteral("d1")};
    std::optional<Failure> validateFailure;
    // Submitting has no failure field: it answers with this draft whatever else is set.
    UserCreateDraft submitted{QStringLiteral("d1")};
    // Applies to the rental update only; the rental read doesn't look at it.
    std::optional<Failure> rentalFailure;
    // Rental quotas are read only when one is set.
    std::optional<RentalQuota> rentalQuota;
    // Reported after the delay for the parent, so a late failure can be tested as well as a late
    // answer.
    std::optional<Failure> parentLimitsFailure;
    QList<TradeSetting> tradeSettings;
    // When set, each page of trade settings is its answer for the page (else `tradeSettings`).
    std::function<Result<QList<TradeSetting>>(int page)> tradeSettingsPage;
    // Copied into the services when they are built, so a change made afterwards reaches only the
    // next set.
    int leveragePageCeiling = UserFormParentRules::leverageMaximumPageLimit;
    QList<TriggerSettingDefinition> triggerDefinitions;
    std::optional<Failure> triggerDefinitionsFailure;
    // The exchange setting options' answer; without one the form has no such service.
    std::function<Result<QList<ExchangeSettingOption>>()> exchangeSettingsAnswer;
    QList<UserFormBrokerOption> brokers;
    std::optional<Failure> brokersFailure;
    // Left empty, this is a successful answer that holds no limits, which is a different case from
    // `parentLimitsFailure`.
    std::optional<UserDetailsParentConstraints> parentLimits;
    std::optional<UserDetailsForEdit> editDetails;
    // Users listed for a server id or a parent id, and how long each list takes.
    QHash<QString, QList<User>> usersByKey;
    // Server ids and parent ids share these keys. A delay for "4" slows the nested users and the
    // limits of parent 4 and also the users of server 4.
    QHash<QString, int> delayMsByKey;

    // A key without a delay reads as 0 and starts no timer, so only the requests a test slows down
    // have to wait for the event loop.
    static QCoro::Task<> pause(int ms) {
        if (ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    }

    // Each call builds a new set of callables over the same log and answers, so two forms made
    // from one instance write into one common sequence.
    UserFormServices services(std::shared_ptr<UserFormRestoredStateSlot> slot = nullptr) {
        UserFormServices s;
        // Makes one save callable per section. The name is kept as a bare pointer, so it must
        // outlive the callable, as the string literals passed below do.
        const auto draftSave = [this](const char* name) {
            return [this, name](QString draftId, UserFormState) -> QCoro::Task<Result<UserCreateDraft>> {
                log << QStringLiteral("%1(%2)").arg(QLatin1String(name), draftId);
                if (saveFailure)
                    co_return Failure(*saveFailure);
                // The answer repeats the draft id and carries the callable's name as its last
                // field. Saving triggers for d1 logs "saveTriggers(d1)" and returns a draft marked
                // "saveTriggers", so a test can see which save the form took its answer from.
                co_return UserCreateDraft{draftId, {}, {}, QLatin1String(name)};
            };
        };
        // The edit-mode counterpart of `draftSave`: it logs the user's id in place of a draft id
        // and has no draft to return.
        const auto update = [this](const char* name) {
            return [this, name](QString userId, UserFormState) -> QCoro::Task<Result<Unit>> {
                log << QStringLiteral("%1(%2)").arg(QLatin1String(name), userId);
                if (updateFailure)
                    co_return Failure(*updateFailure);
                co_return Unit{};
            };
        };
        // Both arguments are logged, as in "createDraft(MASTER,personal_details)", but neither
        // affects the answer, which is `created` whatever role was asked for.
        s.createUserCreateDraft = [this](QString role, QString step) -> QCoro::Task<Result<UserCreateDraft>> {
            log << QStringLiteral("createDraft(%1,%2)").arg(role, step);
            if (createFailure)
                co_return Failure(*createFailure);
            co_return UserCreateDraft(created);
        };
        s.saveUserCreateDraftPersonalDetails = draftSave("saveMasterPersonal");
        s.saveClientUserCreateDraftPersonalDetails = draftSave("saveClientPersonal");
        s.saveAdminUserCreateDraftPersonalDetails = draftSave("saveAdminPersonal");
        s.saveAdminUserCreateDraftTriggerSettings = draftSave("saveTriggers");
        s.saveUserCreateDraftProfitLossSharing = draftSave("saveSharing");
        s.validateUserCreateDraft = [this](QString id) -> QCoro::Task<Result<UserCreateDraft>> {
            log << QStringLiteral("validate(%1)").arg(id);
            if (validateFailure)
                co_return Failure(*validateFailure);
            co_return UserCreateDraft(validated);
        };
        s.submitUserCreateDraft = [this](QString id) -> QCoro::Task<Result<UserCreateDraft>> {
            log << QStringLiteral("submit(%1)").arg(id);
            co_return UserCreateDraft(submitted);
        };
        // The role is logged but does not filter the answer. A test that wants definitions for one
        // role only has to set just those.
        s.getAdminTriggerSettingDefinitions =
            [this](QString role) -> QCoro::Task<Result<QList<TriggerSettingDefinition>>> {
            log << QStringLiteral("triggerDefinitions(%1)").arg(role);
            if (triggerDefinitionsFailure)
                co_return Failure(*triggerDefinitionsFailure);
            co_return QList<TriggerSettingDefinition>(triggerDefinitions);
        };
        // Tested while the services are built, so the answer must be set before services() is
        // called and must stay set, because the callable invokes it again on each request.
        if (exchangeSettingsAnswer) {
            s.exchangeSettings = [this]() -> QCoro::Task<Result<QList<ExchangeSettingOption>>> {
                log << QStringLiteral("exchangeSettings");
                co_return exchangeSettingsAnswer();
            };
        }
        // Only the page number is logged; the page size and the text argument are ignored. Without
        // `tradeSettingsPage` every page repeats the same list, so a test that needs a last page
        // has to supply the function.
        s.getTradeSettings = [this](int page, int, QString) -> QCoro::Task<Result<QList<TradeSetting>>> {
            log << QStringLiteral("tradeSettings(%1)").arg(page);
            if (tradeSettingsPage)
                co_return tradeSettingsPage(page);
            co_return QList<TradeSetting>(tradeSettings);
        };
        s.leveragePageCeiling = leveragePageCeiling;
        s.getBrokers = [this](QString parent) -> QCoro::Task<Result<QList<UserFormBrokerOption>>> {
            log << QStringLiteral("brokers(%1)").arg(parent);
            if (brokersFailure)
                co_return Failure(*brokersFailure);
            co_return QList<UserFormBrokerOption>(brokers);
        };
        // The users are looked up after the pause, so the answer is what the test has set by then.
        // The body still reaches the fakes through the lambda after resuming, so the callable must
        // stay alive until a delayed answer has finished. An unknown parent gives an empty list,
        // not a failure.
        s.getNestedUsers = [this](QString parent, bool) -> QCoro::Task<Result<QList<User>>> {
            log << QStringLiteral("nestedUsers(%1)").arg(parent);
            co_await pause(delayMsByKey.value(parent));
            co_return usersByKey.value(parent);
        };
        // The number is turned into text first, so that server 3 finds the users and the delay
        // stored under "3".
        s.getUsersByServerId = [this](qint64 server) -> QCoro::Task<Result<QList<User>>> {
            const QString key = QString::number(server);
            log << QStringLiteral("usersByServer(%1)").arg(key);
            co_await pause(delayMsByKey.value(key));
            co_return usersByKey.value(key);
        };
        // The order is log, wait, then failure or limits. With a long delay for one parent and
        // none for the next, the older answer arrives last, which lets a test check that the form
        // ignores it.
        s.getUserDetailsPersonalDetails =
            [this](QString parent) -> QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> {
            log << QStringLiteral("parentLimits(%1)").arg(parent);
            co_await pause(delayMsByKey.value(parent));
            if (parentLimitsFailure)
                co_return Failure(*parentLimitsFailure);
            co_return std::optional<UserDetailsParentConstraints>(parentLimits);
        };
        // This answer can be neither delayed nor made to fail. An empty `editDetails` stands for a
        // user without details.
        s.getUserDetailsForEdit = [this](QString id, bool) -> QCoro::Task<Result<std::optional<UserDetailsForEdit>>> {
            log << QStringLiteral("editDetails(%1)").arg(id);
            co_return std::optional<UserDetailsForEdit>(editDetails);
        };
        // These callables differ only in the name they log, so the log is what tells a test which
        // update the form chose for the user's kind and section.
        s.updateUserDetailsPersonalDetails = update("updateClientPersonal");
        s.updateUserDetailsMasterPersonalDetails = update("updateMasterPersonal");
        s.updateUserDetailsAdminPersonalDetails = update("updateAdminPersonal");
        s.updateUserDetailsMasterProfitLossSharing = update("updateSharing");
        s.updateUserDetailsTriggerSettings = update("updateTriggers");
        // A quota the request leaves out is logged as -1, which keeps it apart from a quota of 0.
        // A request for u7 with only a master quota of 4 reads "rental(u7,4,-1)".
        s.updateRentalQuota = [this](QString id, UpdateRentalQuotaRequest r) -> QCoro::Task<Result<Unit>> {
            log << QStringLiteral("rental(%1,%2,%3)")
                       .arg(id)
                       .arg(r.masterQuota.value_or(-1))
                       .arg(r.clientQuota.value_or(-1));
            if (rentalFailure)
                co_return Failure(*rentalFailure);
            co_return Unit{};
        };
        // Presence is tested now, but the value is read at each call, so a test may change the
        // quota later but must not clear it.
        if (rentalQuota) {
            s.getRentalQuota = [this](QString id) -> QCoro::Task<Result<RentalQuota>> {
                log << QStringLiteral("rentalRead(%1)").arg(id);
                co_return RentalQuota(*rentalQuota);
            };
        }
        // There is nothing to wait for; the `co_return` is what makes this lambda a coroutine, and
        // without it the body would have to return a task itself.
        s.clearUserFormExchangeCache = [this](QString id) -> QCoro::Task<> {
            log << QStringLiteral("clearCache(%1)").arg(id);
            co_return;
        };
        // The slot is null unless the test passes one. Passing the same slot to two sets of
        // services gives both the same restored state.
        s.restoredState = std::move(slot);
        return s;
    }
};

// The trading-settings handler group's stand-in: writes down what reached it.
struct RecordingTradingHandlers : UserFormTradingHandlers {
    // Must point to a list before the first call, since each handler writes through it without a
    // check. Pointing it at the fakes' log puts service requests and trading calls in one
    // sequence.
    QStringList* log = nullptr;
    // The answer given when the form asks to persist its exchange sections; set it to false to
    // play a save that did not succeed.
    bool persistResult = true;

    // Nothing is done with the event beyond logging its index, so expected entries depend on the
    // order in which the event types are declared.
    QCoro::Task<> handle(UserFormBloc&, UserFormEvent event, UserFormEmitter) override {
        *log << QStringLiteral("trading(%1)").arg(event.index());
        co_return;
    }
    // Unlike the other two overrides, this one goes on to the base class after logging, so
    // whatever the base does to finish a step still happens and the wizard isn't left waiting.
    QCoro::Task<> saveStep(UserFormBloc& bloc, UserFormTradingStep step, UserFormEmitter emit) override {
        *log << QStringLiteral("tradingStep(%1)").arg(int(step));
        co_await UserFormTradingHandlers::saveStep(bloc, step, emit);
    }
    // Nothing is saved or emitted here. The log entry shows that the form asked, and
    // `persistResult` decides what it is told.
    QCoro::Task<bool> persistExchangeSectionsBeforeLeave(UserFormBloc&, UserFormEmitter) override {
        *log << QStringLiteral("persistExchanges");
        co_return persistResult;
    }
};

// The names of the fields in which two wizard states differ, for readable failures.
inline QStringList userFormStateDifferences(const UserFormState& a, const UserFormState& b) {
    // Names are added in the order of the list below, and an empty result means that no listed
    // field differs.
    QStringList names;
// The macro uses its argument twice, as the member to compare and as the text to report, so a name
// in the output can't drift from the field it stands for. It is undefined after the list because a
// macro in a header would otherwise reach every file that includes it.
#define BRAKENVALE_TEST_FIELD(f)                                                                                       \
    if (!(a.f == b.f))                                                                                                 \
        names << QStringLiteral(#f);
    // A field that has no line here is never reported. When the state gains a field, add it to
    // this list, or two states that differ only there will yield no names.
    BRAKENVALE_TEST_FIELD(isEditMode)
    BRAKENVALE_TEST_FIELD(userType)
    BRAKENVALE_TEST_FIELD(userData)
    BRAKENVALE_TEST_FIELD(currentStep)
    BRAKENVALE_TEST_FIELD(totalSteps)
    BRAKENVALE_TEST_FIELD(name)
    BRAKENVALE_TEST_FIELD(username)
    BRAKENVALE_TEST_FIELD(password)
    BRAKENVALE_TEST_FIELD(confirmPassword)
    BRAKENVALE_TEST_FIELD(investorPassword)
    BRAKENVALE_TEST_FIELD(confirmInvestorPassword)
    BRAKENVALE_TEST_FIELD(investorPasswordEnabled)
    BRAKENVALE_TEST_FIELD(mobile)
    BRAKENVALE_TEST_FIELD(credit)
    BRAKENVALE_TEST_FIELD(leverage)
    BRAKENVALE_TEST_FIELD(creditLimit)
    BRAKENVALE_TEST_FIELD(equityCreditLimit)
    BRAKENVALE_TEST_FIELD(equityCredit)
    BRAKENVALE_TEST_FIELD(equityLeverage)
    BRAKENVALE_TEST_FIELD(remark)
    BRAKENVALE_TEST_FIELD(allowedDevice)
    BRAKENVALE_TEST_FIELD(cutOff)
    BRAKENVALE_TEST_FIELD(plSharing)
    BRAKENVALE_TEST_FIELD(brokerageSharing)
    BRAKENVALE_TEST_FIELD(upperPlSharePct)
    BRAKENVALE_TEST_FIELD(upperBrokerageSharePct)
    BRAKENVALE_TEST_FIELD(squareOffTiming)
    BRAKENVALE_TEST_FIELD(specificTime)
    BRAKENVALE_TEST_FIELD(exchangeWiseBrk)
    BRAKENVALE_TEST_FIELD(symbolWiseBrk)
    BRAKENVALE_TEST_FIELD(selectedExchanges)
    BRAKENVALE_TEST_FIELD(exchangeGroups)
    BRAKENVALE_TEST_FIELD(selectedTradeLimits)
    BRAKENVALE_TEST_FIELD(triggerSettings)
    BRAKENVALE_TEST_FIELD(brokerageData)
    BRAKENVALE_TEST_FIELD(brokerageViewMode)
    BRAKENVALE_TEST_FIELD(selectedBrokerageExchange)
    BRAKENVALE_TEST_FIELD(brokerageInput)
    BRAKENVALE_TEST_FIELD(brokerageSymbolOptions)
    BRAKENVALE_TEST_FIELD(symbolBrokerageData)
    BRAKENVALE_TEST_FIELD(symbolLotBrokerageData)
    BRAKENVALE_TEST_FIELD(selectedBrokerageSymbols)
    BRAKENVALE_TEST_FIELD(appliedBrokerageExchanges)
    BRAKENVALE_TEST_FIELD(appliedBrokerageSymbols)
    BRAKENVALE_TEST_FIELD(appliedBrokerageExchangesByViewMode)
    BRAKENVALE_TEST_FIELD(appliedBrokerageSymbolsByViewMode)
    BRAKENVALE_TEST_FIELD(isLoadingBrokerageSymbols)
    BRAKENVALE_TEST_FIELD(brokerageTradeSettings)
    BRAKENVALE_TEST_FIELD(brokerageTradeSymbolSettings)
    BRAKENVALE_TEST_FIELD(isLoadingBrokerageTradeSettings)
    BRAKENVALE_TEST_FIELD(isLoadingMoreBrokerageTradeSettings)
    BRAKENVALE_TEST_FIELD(brokerageTradeSettingsPageNumber)
    BRAKENVALE_TEST_FIELD(brokerageTradeSettingsHasNextPage)
    BRAKENVALE_TEST_FIELD(selectedBrokerageExchanges)
    BRAKENVALE_TEST_FIELD(selectedExchangeSettingRows)
    BRAKENVALE_TEST_FIELD(leverageOptions)
    BRAKENVALE_TEST_FIELD(maxTradeSettingsLeverage)
    BRAKENVALE_TEST_FIELD(loadProblems)
    BRAKENVALE_TEST_FIELD(exchangeGroupOptions)
    BRAKENVALE_TEST_FIELD(selectedExchangeSetting)
    BRAKENVALE_TEST_FIELD(allowSquareOff)
    BRAKENVALE_TEST_FIELD(marketOpenTimeRestriction)
    BRAKENVALE_TEST_FIELD(isSubmitting)
    BRAKENVALE_TEST_FIELD(isSuccess)
    BRAKENVALE_TEST_FIELD(isDraftLoading)
    BRAKENVALE_TEST_FIELD(isLoadingLeverageOptions)
    BRAKENVALE_TEST_FIELD(isSavingSection)
    BRAKENVALE_TEST_FIELD(draftId)
    BRAKENVALE_TEST_FIELD(currentDraftStep)
    BRAKENVALE_TEST_FIELD(draftPreview)
    BRAKENVALE_TEST_FIELD(isValidatingDraft)
    BRAKENVALE_TEST_FIELD(parentUserId)
    BRAKENVALE_TEST_FIELD(sessionActorProfileId)
    BRAKENVALE_TEST_FIELD(parentRole)
    BRAKENVALE_TEST_FIELD(rentalQuota)
    BRAKENVALE_TEST_FIELD(selectedServerId)
    BRAKENVALE_TEST_FIELD(sessionServerId)
    BRAKENVALE_TEST_FIELD(serverIdByName)
    BRAKENVALE_TEST_FIELD(error)
    BRAKENVALE_TEST_FIELD(selectedMaster)
    BRAKENVALE_TEST_FIELD(masterOptions)
    BRAKENVALE_TEST_FIELD(masterLabelsById)
    BRAKENVALE_TEST_FIELD(parentPersonalDetails)
    BRAKENVALE_TEST_FIELD(parentTriggerSettingsByKey)
    BRAKENVALE_TEST_FIELD(parentExchangeSettingsByExchangeId)
    BRAKENVALE_TEST_FIELD(parentBrokerageSettingsByExchangeId)
    BRAKENVALE_TEST_FIELD(isLoadingParentConstraints)
    BRAKENVALE_TEST_FIELD(isLoadingEditDetails)
    BRAKENVALE_TEST_FIELD(editSectionKeys)
    BRAKENVALE_TEST_FIELD(selectedServer)
    BRAKENVALE_TEST_FIELD(serverOptions)
    BRAKENVALE_TEST_FIELD(exchangeSettingTableData)
    BRAKENVALE_TEST_FIELD(spreadSettingFiles)
    BRAKENVALE_TEST_FIELD(importedSpreadExchanges)
    BRAKENVALE_TEST_FIELD(spreadSettingSymbols)
    BRAKENVALE_TEST_FIELD(importingSpreadExchange)
    BRAKENVALE_TEST_FIELD(spreadImportSuccessMessage)
    BRAKENVALE_TEST_FIELD(exchangeSettingOptions)
    BRAKENVALE_TEST_FIELD(isLoadingExchangeSettingOptions)
    BRAKENVALE_TEST_FIELD(exchangeAllowItems)
    BRAKENVALE_TEST_FIELD(confirmedAllowedExchanges)
    BRAKENVALE_TEST_FIELD(parentExchangeAllowLoaded)
    BRAKENVALE_TEST_FIELD(isLoadingExchangeGroups)
    BRAKENVALE_TEST_FIELD(allAdminTriggerDefinitions)
    BRAKENVALE_TEST_FIELD(adminTriggerDefinitions)
    BRAKENVALE_TEST_FIELD(isLoadingTriggerDefinitions)
    BRAKENVALE_TEST_FIELD(masterBrokeragePct)
    BRAKENVALE_TEST_FIELD(masterLotWise)
    BRAKENVALE_TEST_FIELD(brokeragePct)
    BRAKENVALE_TEST_FIELD(brokerLotWise)
    BRAKENVALE_TEST_FIELD(brokerUserId)
    BRAKENVALE_TEST_FIELD(brokerOptions)
    BRAKENVALE_TEST_FIELD(brokerLabelsById)
    BRAKENVALE_TEST_FIELD(isLoadingBrokers)
    BRAKENVALE_TEST_FIELD(selectedBrokerFeeExchange)
    BRAKENVALE_TEST_FIELD(selectedBrokerFeeExchanges)
    BRAKENVALE_TEST_FIELD(selectedBrokerFeeSymbols)
    BRAKENVALE_TEST_FIELD(brokerFeeExchangeData)
    BRAKENVALE_TEST_FIELD(brokerFeeSymbolData)
    BRAKENVALE_TEST_FIELD(appliedBrokerFeeExchanges)
    BRAKENVALE_TEST_FIELD(appliedBrokerFeeSymbols)
    BRAKENVALE_TEST_FIELD(brokerFeeViewModeByExchange)
    BRAKENVALE_TEST_FIELD(stepTitles)
    BRAKENVALE_TEST_FIELD(selectedEquityExchange)
    BRAKENVALE_TEST_FIELD(equityExchangeData)
    BRAKENVALE_TEST_FIELD(equitySymbolData)
    BRAKENVALE_TEST_FIELD(selectedEquityExchanges)
    BRAKENVALE_TEST_FIELD(selectedEquitySymbols)
    BRAKENVALE_TEST_FIELD(appliedEquityExchanges)
    BRAKENVALE_TEST_FIELD(appliedEquitySymbols)
    BRAKENVALE_TEST_FIELD(equityTradeMarginSeed)
#undef BRAKENVALE_TEST_FIELD
    return names;
}

// A state in the middle of a wizard: the kind's steps, on `step`, with a server draft when
// creating and the user's id when editing.
inline UserFormState userFormAt(const QString& kind, bool edit, int step) {
    // The state is filled in directly and no event is run, so a test can start on any step without
    // going through the ones before it.
    UserFormState s;
    s.userType = kind;
    s.isEditMode = edit;
    // The titles come first because the step count is taken from them, which keeps the two in
    // agreement for each kind. `step` is stored as given, without a check against that count.
    s.stepTitles = UserFormState::getStepTitles(kind);
    s.totalSteps = int(s.stepTitles.size());
    s.currentStep = step;
    s.parentRole = QStringLiteral("ADMIN");
    // Personal details that pass the step's checks.
    s.name = QStringLiteral("ALI");
    s.username = QStringLiteral("ALI01");
    // One value goes into both fields, so the check that they match passes.
    s.password = s.confirmPassword = QStringLiteral("Secret@123");
    s.mobile = QStringLiteral("9876543210");
    s.credit = QStringLiteral("1000");
    s.creditLimit = QStringLiteral("100");
    s.allowedDevice = QStringLiteral("1");
    s.leverage = QStringLiteral("1:1");
    s.plSharing = QStringLiteral("10");
    s.brokerageSharing = QStringLiteral("5");
    // Marks the rental quota as already read although no request was made, and leaves its other
    // values at their defaults.
    s.rentalQuota.loaded = true;
    s.selectedServer = QStringLiteral("S1");
    s.selectedServerId = QStringLiteral("1");
    if (kind == QLatin1String("Master"))
        s.parentUserId = QStringLiteral("2"); // an administrator: no parent limits
    // Both client kinds need a master. The details are present but hold only default values, which
    // differs from having none: the form sees limits that have been read, and a test sets the ones
    // it cares about.
    if (kind == QLatin1String("Master's Client") || kind == QLatin1String("Client")) {
        // A chosen master whose limits are already read.
        s.selectedMaster = QStringLiteral("4");
        s.parentPersonalDetails = UserDetailsPersonalDetails{};
    }
    // The two modes are told apart by what they carry: an edited user has the id "u7", which then
    // shows up in log entries such as "updateTriggers(u7)", while a new user has the draft "d1",
    // the same id that the fakes' drafts use by default.
    if (edit)
        s.userData = QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}};
    else
        s.draftId = QStringLiteral("d1");
    return s;
}

} // namespace brakenvale::test
