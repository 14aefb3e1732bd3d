#pragma once

#include "core/errors/result.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/user_details.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_state.h"

#include <QCoroTask>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The state the next wizard of an engine starts from, when a stored unfinished creation is
// being restored. One per engine; taking it empties it.
class UserFormRestoredStateSlot {
public:
    void set(UserFormState state) { m_state = std::move(state); }
    std::optional<UserFormState> take() {
        std::optional<UserFormState> taken = std::move(m_state);
        m_state.reset();
        return taken;
    }
    bool isSet() const { return m_state.has_value(); }

private:
    std::optional<UserFormState> m_state;
};

// A user as a broker choice of the client kinds.
struct UserFormBrokerOption {
    QString id{};
    QString label{};
    bool operator==(const UserFormBrokerOption&) const = default;
};

// What the user form's state holder is given. Each member is one use case of the wizard; a
// section save or update reads what it sends from the state it is handed, so the holder never
// builds a request body and never calls the network itself. A member left empty fails with
// "Something Went Wrong." when called.
struct UserFormServices {
    template <class T>
    using Call = std::function<QCoro::Task<Result<T>>(QString)>;
    // Saves one section of the server draft `draftId` from the state; answers the draft.
    using DraftSectionSave = std::function<QCoro::Task<Result<UserCreateDraft>>(QString draftId, UserFormState)>;
    // Writes one section of the edited user `userId` from the state.
    using UserSectionUpdate = std::function<QCoro::Task<Result<Unit>>(QString userId, UserFormState)>;

    // The server draft and its sections.
    std::function<QCoro::Task<Result<UserCreateDraft>>(QString role, QString firstStep)> createUserCreateDraft;
    DraftSectionSave saveUserCreateDraftPersonalDetails{};       // Master
    DraftSectionSave saveClientUserCreateDraftPersonalDetails{}; // Client, Master's Client
    DraftSectionSave saveAdminUserCreateDraftPersonalDetails{};  // Admin
    DraftSectionSave saveAdminUserCreateDraftTriggerSettings{};
    DraftSectionSave saveUserCreateDraftProfitLossSharing{};
    DraftSectionSave saveUserCreateDraftExchangeAllow{};
    DraftSectionSave saveUserCreateDraftExchangeSettings{};
    DraftSectionSave saveUserCreateDraftHighLowTradeLimit{};
    DraftSectionSave saveUserCreateDraftBrokerageSettings{};
    DraftSectionSave saveUserCreateDraftTradeSettings{};
    DraftSectionSave saveUserCreateDraftClientBrokerFees{};
    DraftSectionSave importUserCreateDraftSpreadSettings{};
    Call<UserCreateDraft> validateUserCreateDraft{}; // the draft id
    Call<UserCreateDraft> submitUserCreateDraft{};   // the draft id

    // Catalogues.
    Call<QList<TriggerSettingDefinition>> getAdminTriggerSettingDefinitions{}; // an API role
    Call<QList<ExchangeAllowItem>> getExchangeAllowOptions{};                  // a profile id, may be blank
    // One page (from 1) of the exchanges' trade settings, read for their highest leverage up to
    // `leveragePageCeiling` pages.
    std::function<QCoro::Task<Result<QList<TradeSetting>>>(int page, int pageSize, QString search)> getTradeSettings;
    int leveragePageCeiling = UserFormParentRules::leverageMaximumPageLimit;
    std::function<QCoro::Task<Result<QList<TradeSetting>>>(QString exchange, int page)> getTradeSettingsSymbols;
    std::function<QCoro::Task<Result<QList<ExchangeSettingOption>>>()> exchangeSettings;
    Call<QList<UserFormBrokerOption>> getBrokers{}; // the parent's profile id
    std::function<QCoro::Task<Result<QList<User>>>(QString parentId, bool allMasters)> getNestedUsers;
    std::function<QCoro::Task<Result<QList<User>>>(qint64 serverId)> getUsersByServerId;

    // Parent limits and edit mode.
    Call<std::optional<UserDetailsParentConstraints>> getUserDetailsPersonalDetails{}; // the parent's id
    std::function<QCoro::Task<Result<std::optional<UserDetailsForEdit>>>(QString userId, bool forceRefresh)>
        getUserDetailsForEdit;
    UserSectionUpdate updateUserDetailsPersonalDetails{}; // Client, Master's Client
    UserSectionUpdate updateUserDetailsMasterPersonalDetails{};
    UserSectionUpdate updateUserDetailsAdminPersonalDetails{};
    UserSectionUpdate updateUserDetailsMasterProfitLossSharing{};
    UserSectionUpdate updateUserDetailsExchangeAllow{};
    UserSectionUpdate updateUserDetailsMasterExchangeSettings{};
    UserSectionUpdate updateUserDetailsHighLowTradeLimit{};
    UserSectionUpdate updateUserDetailsTriggerSettings{};
    UserSectionUpdate updateUserDetailsBrokerageSettings{};
    UserSectionUpdate updateUserDetailsMasterBrokerageSettings{};
    UserSectionUpdate updateUserDetailsTradeSettings{};
    UserSectionUpdate updateUserDetailsClientBrokerFees{};
    UserSectionUpdate updateUserDetailsMasterSpreadSettings{};
    UserSectionUpdate importUserDetailsSpreadSettings{};

    // Rental quota.
    Call<RentalQuota> getRentalQuota{}; // a profile id
    std::function<QCoro::Task<Result<Unit>>(QString userId, UpdateRentalQuotaRequest)> updateRentalQuota;

    // The local cache of a draft's allowed exchanges: forgets the draft's entry.
    std::function<QCoro::Task<>(QString draftId)> clearUserFormExchangeCache;

    // The signed-in user's stored ids (profile id, user id, lower-case user name), and whether a
    // listed user is the signed-in one; none reads as no ids.
    std::function<QSet<QString>()> sessionIdentifiers;
    std::function<bool(const User&)> isSignedInUser;

    // The engine's restored-state slot; none leaves every holder on the fixed initial state.
    std::shared_ptr<UserFormRestoredStateSlot> restoredState{};
};

} // namespace brakenvale
