#pragma once

#include "features/users/domain/user_form_values.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace brakenvale {

struct UserFormState;

// The inputs of an assignment form (a master handing out seats, or a master being edited).
struct RentalAssignInputs {
    std::optional<qint64> masterQuota{};
    std::optional<qint64> clientQuota{};
    bool isCreate = false;
    qint64 usedMasterQuota = 0;
    qint64 usedClientQuota = 0;
    qint64 remainingMasterQuota = 0;
    qint64 remainingClientQuota = 0;
    std::optional<qint64> parentMasterSeatsLeft{};
    std::optional<qint64> parentClientSeatsLeft{};
};

// The named rental forms and the rules over them. A quota text counts only as a whole number
// (a leading minus accepted); blank, decimal or other text counts as missing.
class RentalQuotaRules {
public:
    // The first form of a create wizard: hidden, and marked as still loading.
    static RentalQuotaForm loadingForm(const std::optional<QString>& parentRole);
    // No rental part applies (decided, so loaded).
    static RentalQuotaForm hiddenForm(const std::optional<QString>& parentRole);
    static RentalQuotaForm clientSeat(qint64 remainingClientSeats, const std::optional<QString>& parentRole);
    static RentalQuotaForm adminCreate(const std::optional<QString>& parentRole);
    static RentalQuotaForm assign(const RentalAssignInputs& inputs, const std::optional<QString>& parentRole);
    static RentalQuotaForm admin(const RentalQuota& quota, const std::optional<QString>& parentRole);

    // Typing changes only these three; none keeps the value.
    static RentalQuotaForm copyWith(const RentalQuotaForm& form, const std::optional<QString>& masterQuota,
                                    const std::optional<QString>& clientQuota, std::optional<bool> switchOn);

    static std::optional<qint64> parsed(const QString& text);
    // The trimmed text, "-" when blank.
    static QString seatText(const QString& text);
    // Creating, or a quota that differs from the server's.
    static bool changed(const RentalQuotaForm& form);
    static bool shouldAttachToPayload(const RentalQuotaForm& form);
    static std::optional<qint64> attachMasterQuota(const RentalQuotaForm& form);
    static std::optional<qint64> attachClientQuota(const RentalQuotaForm& form);

    // The first message that keeps the step from going on, none when the form is fine.
    static std::optional<QString> validate(const RentalQuotaForm& form);

    // The administrator's edit of a main master as the update body, or the message that
    // prevents sending it.
    struct AdminUpdate {
        std::optional<UpdateRentalQuotaRequest> request{};
        std::optional<QString> error{};
    };
    static AdminUpdate adminUpdateRequest(const RentalQuotaForm& form);
};

// Which rental form the wizard shows, in two halves around the reads: which quotas to read,
// then the form from what the reads gave (none for a read not made or failed).
struct RentalQuotaReads {
    std::optional<QString> ownQuotaId{};    // the quota owner when creating, the edited master when editing
    std::optional<QString> parentQuotaId{}; // the edited master's parent
};
class UserFormRentalRules {
public:
    // The first non-blank of "profile_id", "profile_user_id" and "id", trimmed.
    static std::optional<QString> rentalProfileId(const std::optional<QVariantMap>& userData);
    static bool editedUserIsMainMaster(const std::optional<QVariantMap>& userData,
                                       const std::optional<QString>& editedParentRole);
    // The role the form acts for: the current form's, else (creating) the state's parent role.
    static std::optional<QString> actorRole(const UserFormState& state);
    static RentalQuotaReads readsFor(const UserFormState& state, const std::optional<QString>& editedParentRole);
    static RentalQuotaForm formFor(const UserFormState& state, const std::optional<QString>& editedParentRole,
                                   const std::optional<RentalQuota>& ownQuota,
                                   const std::optional<RentalQuota>& parentQuota);
};

} // namespace brakenvale
