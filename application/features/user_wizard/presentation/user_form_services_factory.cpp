/*
 * Builds the wizard's set of callbacks from the use cases an engine's registry holds, and turns
 * the form state into the request bodies those callbacks send. Each use case found is captured by
 * shared pointer in its callback, and one that is not registered leaves its member empty. Creation
 * pairs a draft id with a request from one of the request builders, while editing pairs a user id
 * with a section key, a check and a JSON body. Profit and loss sharing and trigger settings use
 * one builder for both modes, so a change there reaches both. Bodies are built from the state
 * handed over at each call.
 */
#include "features/user_wizard/presentation/user_form_services_factory.h"

#include "core/di/service_registry.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/user_wizard/presentation/user_form_registered_services.h"
#include "features/user_wizard/presentation/user_form_trading_services.h"
#include "features/users/domain/broker_repository.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/trigger_setting_definitions.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_details_repository.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_personal_details.h"
#include "features/users/domain/user_repository.h"

#include <QJsonArray>

namespace brakenvale {

using namespace user_form;

namespace {

// Absent, blank, non-numeric and out-of-range text all become 0, because toLongLong then clears
// ok. So " 5 " gives 5 and "2.5" gives 0, and a caller cannot tell a typed 0 from text that could
// not be read.
qint64 formIdNumber(const std::optional<QString>& text) {
    bool ok = false;
    const qint64 value = text.value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// A server that cannot be resolved goes out as 0; nothing is rejected at this point.
qint64 formServerId(const UserFormState& s) {
    return UserFormPersonalDetails::resolvedCreateServerId(s).value_or(0);
}

// Serves both the client draft request and the client edit body, so the two modes name the same
// parent for the same state. No resolvable id gives 0.
qint64 formClientMasterId(const UserFormState& s) {
    return UserCreationParentId::clientMasterId(s.parentUserId, s.selectedMaster, s.userType).value_or(0);
}

// The active check decides, not the text: an inactive investor password is sent as an empty string
// even if the field still holds something.
QString formInvestorPassword(const UserFormState& s) {
    return s.hasActiveInvestorPassword() ? s.investorPassword.trimmed() : QString();
}

QJsonValue formNumber(const QString& text) {
    return draftNumberValue(text.trimmed());
}

// The use case is looked up once, here, and the returned function keeps it alive. All sections
// edited through this helper share that one use case, and only the key, the check and the body
// tell them apart.
UserFormServices::UserSectionUpdate sectionUpdate(ServiceRegistry& sl, QString key, UserSectionCheck check,
                                                  std::function<QJsonObject(const UserFormState&)> build) {
    std::shared_ptr<UpdateUserDetailsSection> useCase = registeredOrNone<UpdateUserDetailsSection>(sl);
    if (!useCase)
        return {};
    // This lambda has no co_await or co_return, so it is a plain function that passes on the use
    // case's task. The body is therefore complete before the use case is called, and later edits
    // to the form cannot change it.
    return [useCase, key, check, build](QString userId, UserFormState state) -> QCoro::Task<Result<Unit>> {
        return (*useCase)({std::move(userId), UserSectionUpdate{key, build(state), check}});
    };
}

} // namespace

// One builder covers every user type by branching on the type in the state. User name and
// passwords are in none of the branches, so this body never changes them.
QJsonObject userFormPersonalDetailsUpdate(const UserFormState& s) {
    QJsonObject body;
    if (s.userType == kAdmin) {
        // Each branch assigns the whole object and so discards earlier content; keys added with
        // insert have to come after the assignment.
        body = {{"name", s.name.trimmed()},
                {"mobile_no", s.mobile.trimmed()},
                {"max_login_devices", formIdNumber(s.allowedDevice)}};
    } else if (s.userType == kMaster) {
        body = {{"name", s.name.trimmed()},
                {"mobile_no", s.mobile.trimmed()},
                {"credit", formNumber(s.credit)},
                {"leverage", parseLeverageValue(s.leverage)},
                {"credit_limit_per_client", formNumber(s.creditLimit)},
                {"max_login_devices", formIdNumber(s.allowedDevice)}};
        // A sub-master's changed seats travel with its details.
        if (const std::optional<qint64> masters = RentalQuotaRules::attachMasterQuota(s.rentalQuota))
            body.insert(QStringLiteral("master_quota"), *masters);
        // The two quotas are tested separately, so a body can carry one, both or neither. A quota
        // without a value leaves its key out instead of sending 0.
        if (const std::optional<qint64> clients = RentalQuotaRules::attachClientQuota(s.rentalQuota))
            body.insert(QStringLiteral("client_quota"), *clients);
    } else {
        // Takes every type that is neither admin nor master. The keys differ from the master's:
        // the device limit is allow_device here and max_login_devices there, and cutoff_pct stands
        // where the master has credit_limit_per_client.
        body = {{"master_id", formClientMasterId(s)},
                {"name", s.name.trimmed()},
                {"mobile_no", s.mobile.trimmed()},
                {"credit", formNumber(s.credit)},
                {"cutoff_pct", formNumber(s.cutOff)},
                {"leverage", parseLeverageValue(s.leverage)},
                {"allow_device", formIdNumber(s.allowedDevice)}};
    }
    // A remark of nothing but spaces adds no key, so the body then says nothing about the remark.
    // An admin's body never carries one.
    if (s.userType != kAdmin && !s.remark.trimmed().isEmpty())
        body.insert(QStringLiteral("remark"), s.remark.trimmed());
    return body;
}

// Amounts stay trimmed text here, whereas the edit body converts them with formNumber before
// sending.
PersonalDetailsSectionRequest userFormPersonalDetailsRequest(const UserFormState& s) {
    PersonalDetailsSectionRequest r;
    r.serverId = formServerId(s);
    r.parentUserId = UserFormParentRules::draftParentUserId(s);
    r.parentRole = UserFormParentRules::draftParentRole(s);
    r.username = s.username.trimmed();
    // Passed on exactly as typed, unlike the fields around it, since trimming would change a
    // password that begins or ends with a space.
    r.password = s.password;
    r.investorPassword = formInvestorPassword(s);
    r.name = s.name.trimmed();
    r.mobileNo = s.mobile.trimmed();
    r.credit = s.credit.trimmed();
    r.leverage = s.leverage;
    r.creditLimitPerClient = s.creditLimit.trimmed();
    r.maxLoginDevices = formIdNumber(s.allowedDevice);
    // The same quota rules as in the edit body decide whether a value is attached, so both modes
    // agree for a given state.
    r.masterQuota = RentalQuotaRules::attachMasterQuota(s.rentalQuota);
    r.clientQuota = RentalQuotaRules::attachClientQuota(s.rentalQuota);
    r.remark = s.remark;
    return r;
}

// The parent travels as a single master id, without the parent role that the master's request
// carries, and there are no quotas.
ClientPersonalDetailsSectionRequest userFormClientPersonalDetailsRequest(const UserFormState& s) {
    ClientPersonalDetailsSectionRequest r;
    r.serverId = formServerId(s);
    r.masterId = formClientMasterId(s);
    r.password = s.password;
    r.investorPassword = formInvestorPassword(s);
    r.name = s.name.trimmed();
    r.mobileNo = s.mobile.trimmed();
    r.credit = s.credit.trimmed();
    r.cutoffPct = s.cutOff.trimmed();
    r.leverage = s.leverage;
    r.allowDevice = formIdNumber(s.allowedDevice);
    r.remark = s.remark;
    r.username = s.username.trimmed();
    return r;
}

// Carries no server, parent, amounts, investor password or remark, even if the state holds values
// for them.
AdminPersonalDetailsSectionRequest userFormAdminPersonalDetailsRequest(const UserFormState& s) {
    AdminPersonalDetailsSectionRequest r;
    r.username = s.username.trimmed();
    r.password = s.password;
    r.name = s.name.trimmed();
    r.mobileNo = s.mobile.trimmed();
    r.maxLoginDevices = formIdNumber(s.allowedDevice);
    return r;
}

ProfitLossSharingSectionRequest userFormProfitLossSharingRequest(const UserFormState& s) {
    ProfitLossSharingSectionRequest r;
    r.parentUserId = UserFormParentRules::draftParentUserId(s);
    r.plSharePct = s.plSharing.trimmed();
    r.brokerageSharePct = s.brokerageSharing.trimmed();
    return r;
}

// One item per trigger definition in use, in its order, with the wizard's switch.
AdminTriggerSettingsSectionRequest userFormTriggerSettingsRequest(const UserFormState& s) {
    AdminTriggerSettingsSectionRequest r;
    // The full list is used only while the narrower one is empty.
    const QList<TriggerSettingDefinition>& definitions =
        s.adminTriggerDefinitions.isEmpty() ? s.allAdminTriggerDefinitions : s.adminTriggerDefinitions;
    // The definitions drive the loop, so a stored switch without a matching definition is not
    // sent. A definition without a stored switch sends its default: with default true, no entry
    // sends true and an entry of false sends false.
    for (const TriggerSettingDefinition& d : definitions)
        r.settings.append({d.id, d.key, QJsonValue(s.triggerSettings.value(d.key, d.defaultValue))});
    return r;
}

// The callbacks made here hold their use cases and not the registry, so a use case registered
// after this call does not reach them.
UserFormServices makeUserFormServices(ServiceRegistry& sl) {
    UserFormServices s;
    if (auto create = registeredOrNone<CreateUserCreateDraft>(sl)) {
        s.createUserCreateDraft = [create](QString role, QString step) -> QCoro::Task<Result<UserCreateDraft>> {
            return (*create)({std::move(role), std::move(step)});
        };
    }
    s.saveUserCreateDraftPersonalDetails =
        registeredDraftSectionSave<SaveUserCreateDraftPersonalDetails>(sl, &userFormPersonalDetailsRequest);
    s.saveClientUserCreateDraftPersonalDetails =
        registeredDraftSectionSave<SaveClientUserCreateDraftPersonalDetails>(sl, &userFormClientPersonalDetailsRequest);
    s.saveAdminUserCreateDraftPersonalDetails =
        registeredDraftSectionSave<SaveAdminUserCreateDraftPersonalDetails>(sl, &userFormAdminPersonalDetailsRequest);
    s.saveAdminUserCreateDraftTriggerSettings =
        registeredDraftSectionSave<SaveAdminUserCreateDraftTriggerSettings>(sl, &userFormTriggerSettingsRequest);
    s.saveUserCreateDraftProfitLossSharing =
        registeredDraftSectionSave<SaveUserCreateDraftProfitLossSharing>(sl, &userFormProfitLossSharingRequest);
    if (auto validate = registeredOrNone<ValidateUserCreateDraft>(sl)) {
        s.validateUserCreateDraft = [validate](QString id) -> QCoro::Task<Result<UserCreateDraft>> {
            return (*validate)({std::move(id)});
        };
    }
    if (auto submit = registeredOrNone<SubmitUserCreateDraft>(sl)) {
        s.submitUserCreateDraft = [submit](QString id) -> QCoro::Task<Result<UserCreateDraft>> {
            return (*submit)({std::move(id)});
        };
    }
    if (auto definitions = registeredOrNone<GetAdminTriggerSettingDefinitions>(sl)) {
        s.getAdminTriggerSettingDefinitions =
            [definitions](QString role) -> QCoro::Task<Result<QList<TriggerSettingDefinition>>> {
            return (*definitions)({std::move(role)});
        };
    }
    if (auto settings = registeredOrNone<GetTradeSettings>(sl)) {
        s.getTradeSettings = [settings](int page, int pageSize,
                                        QString search) -> QCoro::Task<Result<QList<TradeSetting>>> {
            return (*settings)({page, pageSize, std::move(search)});
        };
    }
    if (auto brokers = registeredOrNone<GetBrokers>(sl)) {
        // Unlike the other callbacks here, this one is itself a coroutine, because it has to wait
        // for the list before converting it. The parameters are a local of the coroutine, so they
        // outlive the wait.
        s.getBrokers = [brokers](QString parentId) -> QCoro::Task<Result<QList<UserFormBrokerOption>>> {
            GetBrokersParams params;
            params.masterUserId = parentId;
            Result<QList<BrokerListItem>> listed = co_await (*brokers)(params);
            co_return listed.map([](const QList<BrokerListItem>& items) {
                QList<UserFormBrokerOption> options;
                // Order and count are kept. The label is the trimmed user name, or the trimmed
                // name when the user name is blank: "  " with "Desk 1 " gives "Desk 1". If both
                // are blank the broker is still listed, with an empty label.
                for (const BrokerListItem& item : items)
                    options.append(
                        {item.id, item.username.trimmed().isEmpty() ? item.name.trimmed() : item.username.trimmed()});
                return options;
            });
        };
    }
    if (auto nested = registeredOrNone<GetNestedUsers>(sl)) {
        s.getNestedUsers = [nested](QString parentId, bool allMasters) -> QCoro::Task<Result<QList<User>>> {
            return (*nested)({std::move(parentId), allMasters});
        };
    }
    if (auto filtered = registeredOrNone<GetUsersWithFilters>(sl)) {
        s.getUsersByServerId = [filtered](qint64 serverId) -> QCoro::Task<Result<QList<User>>> {
            return filtered->byServerId(serverId);
        };
    }
    if (auto limits = registeredOrNone<GetUserDetailsPersonalDetails>(sl)) {
        s.getUserDetailsPersonalDetails =
            [limits](QString parentId) -> QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> {
            return (*limits)(std::move(parentId));
        };
    }
    if (auto details = registeredOrNone<GetUserDetailsForEdit>(sl)) {
        s.getUserDetailsForEdit = [details](QString userId,
                                            bool force) -> QCoro::Task<Result<std::optional<UserDetailsForEdit>>> {
            return (*details)({std::move(userId), force});
        };
    }
    const QString personal = QStringLiteral("personal_details");
    // The builder picks its fields from the user type in the state, so one function can serve all
    // three personal details members.
    s.updateUserDetailsPersonalDetails =
        sectionUpdate(sl, personal, UserSectionCheck::plain, userFormPersonalDetailsUpdate);
    // These copies must follow the assignment above; taken earlier, they would copy an empty
    // function.
    s.updateUserDetailsMasterPersonalDetails = s.updateUserDetailsPersonalDetails;
    s.updateUserDetailsAdminPersonalDetails = s.updateUserDetailsPersonalDetails;
    s.updateUserDetailsMasterProfitLossSharing =
        sectionUpdate(sl, QStringLiteral("profit_loss_sharing"), UserSectionCheck::plain, [](const UserFormState& st) {
            // The builder yields the whole draft request, of which an edit sends only the payload
            // object. Qt turns a missing or non-object payload into an empty object, so renaming
            // that key in toJson would send an empty body without an error.
            return userFormProfitLossSharingRequest(st).toJson().value(u"payload").toObject();
        });
    // Unwrapped in the same way, but with the trigger check in place of the plain one.
    s.updateUserDetailsTriggerSettings =
        sectionUpdate(sl, QStringLiteral("trigger_settings"), UserSectionCheck::trigger, [](const UserFormState& st) {
            return userFormTriggerSettingsRequest(st).toJson().value(u"payload").toObject();
        });
    if (auto rental = registeredOrNone<UpdateRentalQuota>(sl)) {
        s.updateRentalQuota = [rental](QString userId, UpdateRentalQuotaRequest request) -> QCoro::Task<Result<Unit>> {
            return (*rental)({std::move(userId), std::move(request)});
        };
    }
    if (auto quota = registeredOrNone<GetRentalQuota>(sl)) {
        s.getRentalQuota = [quota](QString userId) -> QCoro::Task<Result<RentalQuota>> {
            return (*quota)(std::move(userId));
        };
    }
    // The signed-in user as the session store knows it, read afresh at every call.
    if (std::shared_ptr<SessionUserScope> scope = registeredOrNone<SessionUserScope>(sl)) {
        // Both session callbacks share one scope and are set together, so either both work or both
        // are empty.
        s.sessionIdentifiers = [scope] { return scope->sessionIdentifierSet(); };
        s.isSignedInUser = [scope](const User& user) { return scope->matchesUser(user); };
    }
    // Only the pointer is stored. The slot is not taken from here, so building the services does
    // not use up a restored state.
    if (sl.isRegistered<UserFormRestoredStateSlot>())
        s.restoredState = sl.get<UserFormRestoredStateSlot>();
    // Runs last on the partly filled set, so it would replace a member assigned above if it set
    // the same one. Members not assigned above, such as the brokerage and exchange sections, are
    // still empty when it is called.
    addUserFormTradingServices(s, sl);
    return s;
}

} // namespace brakenvale
