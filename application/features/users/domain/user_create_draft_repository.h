#pragma once

#include "core/usecases/repository_use_case.h"
#include "features/users/domain/user_create_draft.h"
#include "features/users/domain/user_create_draft_sections.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>

#include <memory>

class QObject;

namespace brakenvale {

// The sections of a draft, each written on its own; the personal details of every kind of user
// go to one section, as do an administrator's trigger settings.
enum class UserCreateDraftSectionKind {
    personalDetails,
    triggerSettings,
    profitLossSharing,
    exchangeAllow,
    exchangeSettings,
    highLowTradeLimit,
    brokerageSettings,
    tradeSettings,
    clientBrokerFees,
};

// The server's draft of a user under creation: made, written one section at a time, validated
// and submitted. Every call answers with the whole draft; failures read "Exception: " and the
// reason (the server's message, else the call's own fallback text).
class UserCreateDraftRepository {
public:
    virtual ~UserCreateDraftRepository() = default;
    virtual QCoro::Task<Result<UserCreateDraft>> createDraft(QString currentStep, QString role) = 0;
    // One section of the draft written with its request's body.
    virtual QCoro::Task<Result<UserCreateDraft>> saveSection(QString draftId, UserCreateDraftSectionKind section,
                                                             QJsonObject body) = 0;
    // The draft with its verdict: `isValid` and `validationErrors`.
    virtual QCoro::Task<Result<UserCreateDraft>> validateDraft(QString draftId) = 0;
    // The draft after the server made the user, with the created ids it named.
    virtual QCoro::Task<Result<UserCreateDraft>> submitDraft(QString draftId) = 0;
    // A draft's spread settings come only from a CSV file; `exchangeName` is the display name.
    virtual QCoro::Task<Result<SpreadSettingsImportResult>>
    importSpreadSettingsCsv(QString draftId, QString exchangeName, QString filePath) = 0;

    // Runs `created`, while `receiver` lives, each time a submit ended that made a user or may
    // have (its answer was lost): whoever keeps a list of users reads it again.
    virtual void watchCreates(QObject* receiver, std::function<void()> created) = 0;
};

struct CreateUserCreateDraftParams {
    QString role{}; // the API role: "MASTER", "CLIENT", "ADMIN"
    QString currentStep = QStringLiteral("personal_details");
    bool operator==(const CreateUserCreateDraftParams&) const = default;
};

// A section save: the draft it goes to and the section's request.
template <class Request>
struct UserCreateDraftSectionParams {
    QString draftId{};
    Request request{};
    bool operator==(const UserCreateDraftSectionParams&) const = default;
};

using SaveUserCreateDraftPersonalDetailsParams = UserCreateDraftSectionParams<PersonalDetailsSectionRequest>;
using SaveAdminUserCreateDraftPersonalDetailsParams = UserCreateDraftSectionParams<AdminPersonalDetailsSectionRequest>;
using SaveClientUserCreateDraftPersonalDetailsParams =
    UserCreateDraftSectionParams<ClientPersonalDetailsSectionRequest>;
using SaveAdminUserCreateDraftTriggerSettingsParams = UserCreateDraftSectionParams<AdminTriggerSettingsSectionRequest>;
using SaveUserCreateDraftProfitLossSharingParams = UserCreateDraftSectionParams<ProfitLossSharingSectionRequest>;
using SaveUserCreateDraftExchangeAllowParams = UserCreateDraftSectionParams<ExchangeAllowSectionRequest>;
using SaveUserCreateDraftExchangeSettingsParams = UserCreateDraftSectionParams<ExchangeSettingsSectionRequest>;
using SaveUserCreateDraftHighLowTradeLimitParams = UserCreateDraftSectionParams<HighLowTradeLimitSectionRequest>;
using SaveUserCreateDraftBrokerageSettingsParams = UserCreateDraftSectionParams<BrokerageSettingsSectionRequest>;
using SaveUserCreateDraftTradeSettingsParams = UserCreateDraftSectionParams<UpdateUserTradeSettingsSectionRequest>;
using SaveUserCreateDraftClientBrokerFeesParams = UserCreateDraftSectionParams<ClientBrokerFeesSectionRequest>;

struct ValidateUserCreateDraftParams {
    QString draftId{};
    bool operator==(const ValidateUserCreateDraftParams&) const = default;
};

struct SubmitUserCreateDraftParams {
    QString draftId{};
    bool operator==(const SubmitUserCreateDraftParams&) const = default;
};

struct ImportUserCreateDraftSpreadSettingsParams {
    QString draftId{};
    QString exchangeName{}; // as shown, for example "Comex Future"
    QString filePath{};
    bool operator==(const ImportUserCreateDraftSpreadSettingsParams&) const = default;
};

// One call each over the draft repository.
template <class T, class Params, auto Call>
using UserCreateDraftUseCase = RepositoryCallUseCase<UserCreateDraftRepository, T, Params, Call>;

namespace user_create_draft_calls {
inline QCoro::Task<Result<UserCreateDraft>> create(UserCreateDraftRepository& r, CreateUserCreateDraftParams p) {
    return r.createDraft(std::move(p.currentStep), std::move(p.role));
}
// One section save of the draft: the request's body written to its `Section`.
template <class Request, UserCreateDraftSectionKind Section>
QCoro::Task<Result<UserCreateDraft>> saveSection(UserCreateDraftRepository& r,
                                                 UserCreateDraftSectionParams<Request> p) {
    return r.saveSection(std::move(p.draftId), Section, p.request.toJson());
}
inline QCoro::Task<Result<UserCreateDraft>> validate(UserCreateDraftRepository& r, ValidateUserCreateDraftParams p) {
    return r.validateDraft(std::move(p.draftId));
}
inline QCoro::Task<Result<UserCreateDraft>> submit(UserCreateDraftRepository& r, SubmitUserCreateDraftParams p) {
    return r.submitDraft(std::move(p.draftId));
}
inline QCoro::Task<Result<SpreadSettingsImportResult>>
importSpreadSettings(UserCreateDraftRepository& r, ImportUserCreateDraftSpreadSettingsParams p) {
    return r.importSpreadSettingsCsv(std::move(p.draftId), std::move(p.exchangeName), std::move(p.filePath));
}
} // namespace user_create_draft_calls

using CreateUserCreateDraft =
    UserCreateDraftUseCase<UserCreateDraft, CreateUserCreateDraftParams, user_create_draft_calls::create>;

template <class Request, UserCreateDraftSectionKind Section>
using SaveUserCreateDraftSection = UserCreateDraftUseCase<UserCreateDraft, UserCreateDraftSectionParams<Request>,
                                                          user_create_draft_calls::saveSection<Request, Section>>;

using SaveUserCreateDraftPersonalDetails =
    SaveUserCreateDraftSection<PersonalDetailsSectionRequest, UserCreateDraftSectionKind::personalDetails>;
using SaveAdminUserCreateDraftPersonalDetails =
    SaveUserCreateDraftSection<AdminPersonalDetailsSectionRequest, UserCreateDraftSectionKind::personalDetails>;
using SaveClientUserCreateDraftPersonalDetails =
    SaveUserCreateDraftSection<ClientPersonalDetailsSectionRequest, UserCreateDraftSectionKind::personalDetails>;
using SaveAdminUserCreateDraftTriggerSettings =
    SaveUserCreateDraftSection<AdminTriggerSettingsSectionRequest, UserCreateDraftSectionKind::triggerSettings>;
using SaveUserCreateDraftProfitLossSharing =
    SaveUserCreateDraftSection<ProfitLossSharingSectionRequest, UserCreateDraftSectionKind::profitLossSharing>;
using SaveUserCreateDraftExchangeAllow =
    SaveUserCreateDraftSection<ExchangeAllowSectionRequest, UserCreateDraftSectionKind::exchangeAllow>;
using SaveUserCreateDraftExchangeSettings =
    SaveUserCreateDraftSection<ExchangeSettingsSectionRequest, UserCreateDraftSectionKind::exchangeSettings>;
using SaveUserCreateDraftHighLowTradeLimit =
    SaveUserCreateDraftSection<HighLowTradeLimitSectionRequest, UserCreateDraftSectionKind::highLowTradeLimit>;
using SaveUserCreateDraftBrokerageSettings =
    SaveUserCreateDraftSection<BrokerageSettingsSectionRequest, UserCreateDraftSectionKind::brokerageSettings>;
using SaveUserCreateDraftTradeSettings =
    SaveUserCreateDraftSection<UpdateUserTradeSettingsSectionRequest, UserCreateDraftSectionKind::tradeSettings>;
using SaveUserCreateDraftClientBrokerFees =
    SaveUserCreateDraftSection<ClientBrokerFeesSectionRequest, UserCreateDraftSectionKind::clientBrokerFees>;

using ValidateUserCreateDraft =
    UserCreateDraftUseCase<UserCreateDraft, ValidateUserCreateDraftParams, user_create_draft_calls::validate>;
using SubmitUserCreateDraft =
    UserCreateDraftUseCase<UserCreateDraft, SubmitUserCreateDraftParams, user_create_draft_calls::submit>;
using ImportUserCreateDraftSpreadSettings =
    UserCreateDraftUseCase<SpreadSettingsImportResult, ImportUserCreateDraftSpreadSettingsParams,
                           user_create_draft_calls::importSpreadSettings>;

} // namespace brakenvale
