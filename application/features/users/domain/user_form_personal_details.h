#pragma once

#include "features/users/domain/user_form_state.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

namespace brakenvale {

// A load a field edit asks the holder to queue after its emission.
enum class UserFormFollowUp {
    loadParentConstraints,
    loadExchangeAllowDataForced,
    loadBrokerOptions,
    loadMasterOptions,
};

// What one edit does: the state to emit (none: the edit changes nothing, emit nothing) and the
// loads to queue after it, in order.
struct UserFormFieldUpdate {
    std::optional<UserFormState> state{};
    QList<UserFormFollowUp> followUps{};
};

// The most digits a credit, credit limit or equity credit limit takes: larger amounts would
// not survive as JSON numbers.
inline constexpr int kMaxCreditAmountDigits = 15;

// The personal-details rules of the wizard. `sessionIdentifiers` are the signed-in user's
// stored ids (profile id, user id, lower-case user name).
class UserFormPersonalDetails {
public:
    // One typed field (the keys of the wizard's field-update event). Texts arrive as text, the
    // two switches ("investorPasswordEnabled", "rentalSwitch") as booleans; a null value is an
    // absent one. Each edit clears a shown message unless its rule keeps or sets one.
    static UserFormFieldUpdate applyFormField(const UserFormState& state, const QString& field, const QVariant& value,
                                              const QSet<QString>& sessionIdentifiers = {});
    // A choice in the server picker.
    static UserFormFieldUpdate selectCreateUserServer(const UserFormState& state, const QString& serverName,
                                                      const QString& serverId);

    // The first message that keeps the step from being saved, for the state's kind and mode;
    // none when the details may be sent. `showEquityFields` says whether the equity fields are
    // on the step.
    static std::optional<QString> validate(const UserFormState& state, bool showEquityFields,
                                           const QSet<QString>& sessionIdentifiers = {});

    // The parent's limits (none while the parent's details are not loaded).
    static std::optional<double> parentMaxCredit(const UserFormState& state);
    static std::optional<double> parentMaxCreditLimitPerClient(const UserFormState& state);
    static std::optional<double> parentMaxEquityCreditLimitPerClient(const UserFormState& state);
    // The server the new user is created on.
    static std::optional<qint64> resolvedCreateServerId(const UserFormState& state);
    static bool canEditMasterCreditLimitOnEdit(const UserFormState& state);
};

} // namespace brakenvale
