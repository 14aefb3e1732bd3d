#pragma once

#include "features/users/presentation/user_form_bloc.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QStringList>

#include <chrono>
#include <memory>

#include <ostream>

// Readable texts in the failures of these tests.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace brakenvale::test {

// Collaborators of the user form that write down each request ("name(argument)") and answer
// from what the test sets. A delay makes a request answer later than the ones after it.
struct UserFormFakes {
    QStringList log;
    UserCreateDraft created{QStringLiteral("d1"), QStringLiteral("MASTER"), {}, QStringLiteral("personal_details")};
    std::optional<Failure> createFailure;
    std::optional<Failure> saveFailure;
    std::optional<Failure> updateFailure;
    UserCreateDraft validated{QStringLiteral("d1")};
    std::optional<Failure> validateFailure;
    UserCreateDraft submitted{QStringLiteral("d1")};
    std::optional<Failure> rentalFailure;
    QList<TradeSetting> tradeSettings;
    std::optional<UserDetailsParentConstraints> parentLimits;
    std::optional<UserDetailsForEdit> editDetails;
    // Users listed for a server id or a parent id, and how long each list takes.
    QHash<QString, QList<User>> usersByKey;
    QHash<QString, int> delayMsByKey;

    static QCoro::Task<> pause(int ms) {
        if (ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    }

    UserFormServices services(std::shared_ptr<UserFormRestoredStateSlot> slot = nullptr) {
        UserFormServices s;
        const auto draftSave = [this](const char* name) {
            return [this, name](QString draftId, UserFormState) -> QCoro::Task<Result<UserCreateDraft>> {
                log << QStringLiteral("%1(%2)").arg(QLatin1String(name), draftId);
                if (saveFailure)
                    co_return *saveFailure;
                co_return UserCreateDraft{draftId, {}, {}, QLatin1String(name)};
            };
        };
        const auto update = [this](const char* name) {
            return [this, name](QString userId, UserFormState) -> QCoro::Task<Result<Unit>> {
                log << QStringLiteral("%1(%2)").arg(QLatin1String(name), userId);
                if (updateFailure)
                    co_return *updateFailure;
                co_return Unit{};
            };
        };
        s.createUserCreateDraft = [this](QString role, QString step) -> QCoro::Task<Result<UserCreateDraft>> {
            log << QStringLiteral("createDraft(%1,%2)").arg(role, step);
            if (createFailure)
                co_return *createFailure;
            co_return created;
        };
        s.saveUserCreateDraftPersonalDetails = draftSave("saveMasterPersonal");
        s.saveClientUserCreateDraftPersonalDetails = draftSave("saveClientPersonal");
        s.saveAdminUserCreateDraftPersonalDetails = draftSave("saveAdminPersonal");
        s.saveAdminUserCreateDraftTriggerSettings = draftSave("saveTriggers");
        s.saveUserCreateDraftProfitLossSharing = draftSave("saveSharing");
        s.validateUserCreateDraft = [this](QString id) -> QCoro::Task<Result<UserCreateDraft>> {
            log << QStringLiteral("validate(%1)").arg(id);
            if (validateFailure)
                co_return *validateFailure;
            co_return validated;
        };
        s.submitUserCreateDraft = [this](QString id) -> QCoro::Task<Result<UserCreateDraft>> {
            log << QStringLiteral("submit(%1)").arg(id);
            co_return submitted;
        };
        s.getAdminTriggerSettingDefinitions =
            [this](QString role) -> QCoro::Task<Result<QList<TriggerSettingDefinition>>> {
            log << QStringLiteral("triggerDefinitions(%1)").arg(role);
            co_return QList<TriggerSettingDefinition>{};
        };
        s.getTradeSettings = [this](int page, int, QString) -> QCoro::Task<Result<QList<TradeSetting>>> {
            log << QStringLiteral("tradeSettings(%1)").arg(page);
            co_return tradeSettings;
        };
        s.getNestedUsers = [this](QString parent, bool) -> QCoro::Task<Result<QList<User>>> {
            log << QStringLiteral("nestedUsers(%1)").arg(parent);
            co_await pause(delayMsByKey.value(parent));
            co_return usersByKey.value(parent);
        };
        s.getUsersByServerId = [this](qint64 server) -> QCoro::Task<Result<QList<User>>> {
            const QString key = QString::number(server);
            log << QStringLiteral("usersByServer(%1)").arg(key);
            co_await pause(delayMsByKey.value(key));
            co_return usersByKey.value(key);
        };
        s.getUserDetailsPersonalDetails =
            [this](QString parent) -> QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> {
            log << QStringLiteral("parentLimits(%1)").arg(parent);
            co_await pause(delayMsByKey.value(parent));
            co_return parentLimits;
        };
        s.getUserDetailsForEdit = [this](QString id, bool) -> QCoro::Task<Result<std::optional<UserDetailsForEdit>>> {
            log << QStringLiteral("editDetails(%1)").arg(id);
            co_return editDetails;
        };
        s.updateUserDetailsPersonalDetails = update("updateClientPersonal");
        s.updateUserDetailsMasterPersonalDetails = update("updateMasterPersonal");
        s.updateUserDetailsAdminPersonalDetails = update("updateAdminPersonal");
        s.updateUserDetailsMasterProfitLossSharing = update("updateSharing");
        s.updateUserDetailsTriggerSettings = update("updateTriggers");
        s.updateRentalQuota = [this](QString id, UpdateRentalQuotaRequest r) -> QCoro::Task<Result<Unit>> {
            log << QStringLiteral("rental(%1,%2,%3)")
                       .arg(id)
                       .arg(r.masterQuota.value_or(-1))
                       .arg(r.clientQuota.value_or(-1));
            if (rentalFailure)
                co_return *rentalFailure;
            co_return Unit{};
        };
        s.clearUserFormExchangeCache = [this](QString id) -> QCoro::Task<> {
            log << QStringLiteral("clearCache(%1)").arg(id);
            co_return;
        };
        s.restoredState = std::move(slot);
        return s;
    }
};

// The trading-settings handler group's stand-in: writes down what reached it.
struct RecordingTradingHandlers : UserFormTradingHandlers {
    QStringList* log = nullptr;
    bool persistResult = true;

    QCoro::Task<> handle(UserFormBloc&, UserFormEvent event, UserFormEmitter) override {
        *log << QStringLiteral("trading(%1)").arg(event.index());
        co_return;
    }
    QCoro::Task<> saveStep(UserFormBloc& bloc, UserFormTradingStep step, UserFormEmitter emit) override {
        *log << QStringLiteral("tradingStep(%1)").arg(int(step));
        co_await UserFormTradingHandlers::saveStep(bloc, step, emit);
    }
    QCoro::Task<bool> persistExchangeSectionsBeforeLeave(UserFormBloc&, UserFormEmitter) override {
        *log << QStringLiteral("persistExchanges");
        co_return persistResult;
    }
};

// A state in the middle of a wizard: the kind's steps, on `step`, with a server draft when
// creating and the user's id when editing.
inline UserFormState userFormAt(const QString& kind, bool edit, int step) {
    UserFormState s;
    s.userType = kind;
    s.isEditMode = edit;
    s.stepTitles = UserFormState::getStepTitles(kind);
    s.totalSteps = int(s.stepTitles.size());
    s.currentStep = step;
    s.parentRole = QStringLiteral("ADMIN");
    if (edit)
        s.userData = QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}};
    else
        s.draftId = QStringLiteral("d1");
    return s;
}

} // namespace brakenvale::test
