/*
 * Decides which rental quota form the user wizard shows, checks what was typed into it and turns
 * it into request values. Control starts in readsFor, which names the quotas to fetch; formFor
 * then takes the answers and builds the form through RentalQuotaRules. The two functions branch
 * alike on edit mode, user type and actor role, so a change to one usually needs the same change
 * in the other. Typed quotas stay text inside the form and pass through parsed wherever a number
 * is needed. The stored quotas beside them are the base against which changed and validate measure
 * an edit.
 */
#include "features/users/domain/rental_quota_rules.h"

#include "core/utils/user_roles.h"
#include "features/users/domain/user_form_state.h"

#include <QRegularExpression>

namespace brakenvale {
namespace {

const QString kRentalRequired = QStringLiteral("master_quota and client_quota are required");
const QString kRentalInsufficientMaster = QStringLiteral("insufficient master quota");
const QString kRentalInsufficientClient = QStringLiteral("insufficient client quota");
const QString kRentalBelowUsed = QStringLiteral("rental quota cannot be below seats already used");

bool isRentalClientKind(const QString& userType) {
    return userType == QLatin1String("Client") || userType == QLatin1String("Master's Client");
}

// A missing role counts as not being an administrator.
bool isRentalAdminRole(const std::optional<QString>& role) {
    return role && UserRoles::isAdminOrSuperAdminSessionRole(*role);
}

std::optional<QString> rentalTrimmedNonEmpty(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// A quota that is switched off is treated like one that was not read, so callers handle a single
// case. For a new client it leads to the hidden form; for seat assignment it leaves the parent
// limits unset.
std::optional<RentalQuota> enabledQuota(const std::optional<RentalQuota>& quota) {
    return quota && quota->enabled ? quota : std::nullopt;
}

// Common start of the named forms except loadingForm. The loaded mark matters later, because
// shouldAttachToPayload refuses a form without it.
RentalQuotaForm namedRentalForm(RentalQuotaMode mode, const std::optional<QString>& parentRole) {
    RentalQuotaForm form;
    form.mode = mode;
    form.loaded = true;
    form.parentRole = parentRole;
    return form;
}

// A missing quota becomes blank text, which parsed reads back as missing, so an untouched form
// still matches its stored values in changed.
QString rentalQuotaText(const std::optional<qint64>& quota) {
    return quota ? QString::number(*quota) : QString();
}

} // namespace

RentalQuotaForm RentalQuotaRules::loadingForm(const std::optional<QString>& parentRole) {
    RentalQuotaForm form;
    form.loading = true;
    form.isCreate = true;
    form.parentRole = parentRole;
    return form;
}

RentalQuotaForm RentalQuotaRules::hiddenForm(const std::optional<QString>& parentRole) {
    return namedRentalForm(RentalQuotaMode::hidden, parentRole);
}

RentalQuotaForm RentalQuotaRules::clientSeat(qint64 remainingClientSeats, const std::optional<QString>& parentRole) {
    RentalQuotaForm form = namedRentalForm(RentalQuotaMode::clientSeat, parentRole);
    form.isCreate = true;
    // For this mode validate looks at this count and refuses anything below 1.
    form.remainingClientQuota = remainingClientSeats;
    form.parentClientSeatsLeft = remainingClientSeats;
    return form;
}

RentalQuotaForm RentalQuotaRules::adminCreate(const std::optional<QString>& parentRole) {
    RentalQuotaForm form = namedRentalForm(RentalQuotaMode::adminMainMaster, parentRole);
    form.isCreate = true;
    // Starting switched on makes validate ask for both quotas until the administrator turns the
    // switch off.
    form.switchOn = true;
    return form;
}

RentalQuotaForm RentalQuotaRules::assign(const RentalAssignInputs& inputs, const std::optional<QString>& parentRole) {
    RentalQuotaForm form = namedRentalForm(RentalQuotaMode::assignSeats, parentRole);
    form.isCreate = inputs.isCreate;
    form.masterQuota = rentalQuotaText(inputs.masterQuota);
    form.clientQuota = rentalQuotaText(inputs.clientQuota);
    // Stored quotas stand for what the server already holds, so only an edit copies them. A create
    // needs no base, since changed answers true for it before comparing.
    if (!inputs.isCreate) {
        form.storedMasterQuota = inputs.masterQuota;
        form.storedClientQuota = inputs.clientQuota;
    }
    form.usedMasterQuota = inputs.usedMasterQuota;
    form.usedClientQuota = inputs.usedClientQuota;
    form.remainingMasterQuota = inputs.remainingMasterQuota;
    form.remainingClientQuota = inputs.remainingClientQuota;
    // An unset parent limit means the limit is unknown, and validate then skips the matching check
    // instead of reading it as zero.
    form.parentMasterSeatsLeft = inputs.parentMasterSeatsLeft;
    form.parentClientSeatsLeft = inputs.parentClientSeatsLeft;
    return form;
}

RentalQuotaForm RentalQuotaRules::admin(const RentalQuota& quota, const std::optional<QString>& parentRole) {
    RentalQuotaForm form = namedRentalForm(RentalQuotaMode::adminMainMaster, parentRole);
    // Text and stored quota are filled from the same number, so they agree until someone types. No
    // parent limits are set, as validate holds this mode only to the seats already used.
    form.switchOn = quota.enabled;
    form.masterQuota = QString::number(quota.masterQuota);
    form.clientQuota = QString::number(quota.clientQuota);
    form.storedMasterQuota = quota.masterQuota;
    form.storedClientQuota = quota.clientQuota;
    form.usedMasterQuota = quota.usedMasterQuota;
    form.usedClientQuota = quota.usedClientQuota;
    form.remainingMasterQuota = quota.remainingMasterQuota;
    form.remainingClientQuota = quota.remainingClientQuota;
    return form;
}

RentalQuotaForm RentalQuotaRules::copyWith(const RentalQuotaForm& form, const std::optional<QString>& masterQuota,
                                           const std::optional<QString>& clientQuota, std::optional<bool> switchOn) {
    RentalQuotaForm next = form;
    if (masterQuota)
        next.masterQuota = *masterQuota;
    if (clientQuota)
        next.clientQuota = *clientQuota;
    if (switchOn)
        next.switchOn = *switchOn;
    return next;
}

std::optional<qint64> RentalQuotaRules::parsed(const QString& text) {
    // Stricter than toLongLong alone, which would also take a leading plus sign.
    static const QRegularExpression wholeNumber(QStringLiteral(R"(^-?\d+$)"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    // Digits can match the pattern and still not fit 64 bits: 9223372036854775808 is one too
    // large, leaves ok false and counts as missing.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString RentalQuotaRules::seatText(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

bool RentalQuotaRules::changed(const RentalQuotaForm& form) {
    if (form.isCreate)
        return true;
    // Numbers are compared, not text, so "010" against a stored 10 is no change. Blank text equals
    // a missing stored quota, but differs from a stored 0.
    return parsed(form.masterQuota) != form.storedMasterQuota || parsed(form.clientQuota) != form.storedClientQuota;
}

bool RentalQuotaRules::shouldAttachToPayload(const RentalQuotaForm& form) {
    return form.mode == RentalQuotaMode::assignSeats && form.loaded && (form.isCreate || changed(form)) &&
           parsed(form.masterQuota) && parsed(form.clientQuota);
}

// Both attach functions share one condition, so a payload gets both quotas or neither. Editing
// only the client quota still sends the unchanged master quota with it.
std::optional<qint64> RentalQuotaRules::attachMasterQuota(const RentalQuotaForm& form) {
    return shouldAttachToPayload(form) ? parsed(form.masterQuota) : std::nullopt;
}

std::optional<qint64> RentalQuotaRules::attachClientQuota(const RentalQuotaForm& form) {
    return shouldAttachToPayload(form) ? parsed(form.clientQuota) : std::nullopt;
}

std::optional<QString> RentalQuotaRules::validate(const RentalQuotaForm& form) {
    const std::optional<qint64> master = parsed(form.masterQuota);
    const std::optional<qint64> client = parsed(form.clientQuota);
    switch (form.mode) {
    case RentalQuotaMode::hidden:
        return std::nullopt;
    case RentalQuotaMode::adminMainMaster:
        // With the switch off the typed quotas are not looked at, whatever they hold.
        if (!form.switchOn)
            return std::nullopt;
        if (!master || !client)
            return kRentalRequired;
        if (*master < form.usedMasterQuota || *client < form.usedClientQuota)
            return kRentalBelowUsed;
        return std::nullopt;
    case RentalQuotaMode::assignSeats:
        // An untouched edit passes at once, even if its stored quotas would fail the checks below.
        if (!form.isCreate && !changed(form))
            return std::nullopt;
        // Tested before the required check, so a parent with no master seat left is reported even
        // while both quotas are blank.
        if (form.isCreate && form.parentMasterSeatsLeft && *form.parentMasterSeatsLeft < 1)
            return kRentalInsufficientMaster;
        if (!master || !client || *master < 0 || *client < 0)
            return kRentalRequired;
        // With 5 parent master seats left, a master quota of 4 passes (4 + 1 = 5) and 5 is
        // refused. Client seats have no such extra one, so all that are left may be given.
        if (form.isCreate) {
            // The new master takes one master seat itself.
            if (form.parentMasterSeatsLeft && *form.parentMasterSeatsLeft < *master + 1)
                return kRentalInsufficientMaster;
            if (form.parentClientSeatsLeft && *form.parentClientSeatsLeft < *client)
                return kRentalInsufficientClient;
            return std::nullopt;
        }
        // Equality is allowed: with 5 seats used, a quota of 5 passes and 4 is refused.
        if (*master < form.usedMasterQuota || *client < form.usedClientQuota)
            return kRentalBelowUsed;
        // Only the increase is charged to the parent. With 10 stored and 2 seats left, 12 passes
        // and 13 is refused because 3 > 2. Without a stored quota the whole typed number counts as
        // increase.
        if (form.parentMasterSeatsLeft && *master - form.storedMasterQuota.value_or(0) > *form.parentMasterSeatsLeft)
            return kRentalInsufficientMaster;
        if (form.parentClientSeatsLeft && *client - form.storedClientQuota.value_or(0) > *form.parentClientSeatsLeft)
            return kRentalInsufficientClient;
        return std::nullopt;
    case RentalQuotaMode::clientSeat:
        if (form.remainingClientQuota < 1)
            return kRentalInsufficientClient;
        return std::nullopt;
    }
    // Each case above returns, so only a mode without a case of its own gets here.
    return std::nullopt;
}

// Fills exactly one of request and error. Switched off, it sends a default request and ignores the
// typed quotas.
RentalQuotaRules::AdminUpdate RentalQuotaRules::adminUpdateRequest(const RentalQuotaForm& form) {
    if (!form.switchOn)
        return {UpdateRentalQuotaRequest{}, std::nullopt};
    const std::optional<qint64> master = parsed(form.masterQuota);
    const std::optional<qint64> client = parsed(form.clientQuota);
    // Only missing quotas are refused here; the comparison with used seats is made in validate,
    // which should run first.
    if (!master || !client)
        return {std::nullopt, kRentalRequired};
    return {UpdateRentalQuotaRequest{true, master, client}, std::nullopt};
}

std::optional<QString> UserFormRentalRules::rentalProfileId(const std::optional<QVariantMap>& userData) {
    if (!userData)
        return std::nullopt;
    // The order is the priority. An absent key reads as blank text, so the loop simply moves on to
    // the next one.
    for (const char* key : {"profile_id", "profile_user_id", "id"}) {
        const QString text = userData->value(QString::fromLatin1(key)).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

bool UserFormRentalRules::editedUserIsMainMaster(const std::optional<QVariantMap>& userData,
                                                 const std::optional<QString>& editedParentRole) {
    // An administrator as parent settles the answer, so the user data is not consulted and may be
    // missing.
    if (isRentalAdminRole(editedParentRole))
        return true;
    if (!userData)
        return false;
    // The camel-case key wins whenever it is present, even with an empty value; the other spelling
    // is read only in its absence.
    const QVariant type = userData->contains(QStringLiteral("accountType"))
                              ? userData->value(QStringLiteral("accountType"))
                              : userData->value(QStringLiteral("account_type"));
    QString text = type.toString().trimmed().toUpper();
    text.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    // Must come before the MAIN test: "sub main" has become "SUB_MAIN" by now, contains both words
    // and has to count as not main.
    if (text.contains(QLatin1String("SUB")))
        return false;
    return text.contains(QLatin1String("MAIN"));
}

std::optional<QString> UserFormRentalRules::actorRole(const UserFormState& state) {
    // Forms built by formFor carry this role along, so a later call on a state holding such a form
    // gets the same actor.
    if (state.rentalQuota.parentRole)
        return state.rentalQuota.parentRole;
    // While editing, the state's parent role is not used as a substitute; the actor stays unknown
    // and is treated as no administrator.
    return state.isEditMode ? std::nullopt : state.parentRole;
}

RentalQuotaReads UserFormRentalRules::readsFor(const UserFormState& state,
                                               const std::optional<QString>& editedParentRole) {
    const std::optional<QString> actor = actorRole(state);
    const bool isMaster = state.userType == QLatin1String("Master");
    if (!state.isEditMode) {
        // formFor answers this case with adminCreate, which uses no quota, so there is nothing to
        // read.
        if (isMaster && isRentalAdminRole(actor))
            return {};
        if (!isMaster && !isRentalClientKind(state.userType))
            return {};
        // The session's own profile comes first and the parent user is the fallback; with both
        // blank the owner is none.
        const std::optional<QString> owner = rentalTrimmedNonEmpty(state.sessionActorProfileId)
                                                 ? rentalTrimmedNonEmpty(state.sessionActorProfileId)
                                                 : rentalTrimmedNonEmpty(state.parentUserId);
        return {owner, std::nullopt};
    }
    if (!isMaster)
        return {};
    const std::optional<QString> profileId = rentalProfileId(state.userData);
    if (!profileId)
        return {};
    // The administrator form ignores the parent quota, so only the master's own is requested.
    if (isRentalAdminRole(actor) && editedUserIsMainMaster(state.userData, editedParentRole))
        return {profileId, std::nullopt};
    return {profileId, rentalTrimmedNonEmpty(state.parentUserId)};
}

RentalQuotaForm UserFormRentalRules::formFor(const UserFormState& state, const std::optional<QString>& editedParentRole,
                                             const std::optional<RentalQuota>& ownQuota,
                                             const std::optional<RentalQuota>& parentQuota) {
    const std::optional<QString> actor = actorRole(state);
    const bool isMaster = state.userType == QLatin1String("Master");
    if (!state.isEditMode) {
        // Tests run in the same order as in readsFor, so the quotas passed in are the ones this
        // branch needs.
        if (isMaster && isRentalAdminRole(actor))
            return RentalQuotaRules::adminCreate(actor);
        if (isRentalClientKind(state.userType)) {
            if (const auto quota = enabledQuota(ownQuota))
                return RentalQuotaRules::clientSeat(quota->remainingClientQuota, actor);
            return RentalQuotaRules::hiddenForm(actor);
        }
        if (!isMaster)
            return RentalQuotaRules::hiddenForm(actor);
        const std::optional<RentalQuota> quota = enabledQuota(ownQuota);
        // Without an enabled quota the assignment form is still shown, but with no parent limits
        // for validate to apply.
        RentalAssignInputs inputs;
        inputs.isCreate = true;
        if (quota) {
            // While creating, the quota owner is the parent of the new user, so one quota supplies
            // both the parent limits and the remaining counts.
            inputs.parentClientSeatsLeft = quota->remainingClientQuota;
            inputs.parentMasterSeatsLeft = quota->remainingMasterQuota;
            inputs.remainingClientQuota = quota->remainingClientQuota;
            inputs.remainingMasterQuota = quota->remainingMasterQuota;
        }
        return RentalQuotaRules::assign(inputs, actor);
    }
    if (!isMaster || !rentalProfileId(state.userData))
        return RentalQuotaRules::hiddenForm(actor);
    // A failed or absent read falls back to a default quota, so the administrator still gets an
    // editable form.
    if (isRentalAdminRole(actor) && editedUserIsMainMaster(state.userData, editedParentRole))
        return RentalQuotaRules::admin(ownQuota.value_or(RentalQuota{}), actor);
    const std::optional<RentalQuota> parent = enabledQuota(parentQuota);
    // isCreate stays false, which makes assign keep the quotas below as the base for later
    // comparison.
    RentalAssignInputs inputs;
    if (parent) {
        inputs.parentClientSeatsLeft = parent->remainingClientQuota;
        inputs.parentMasterSeatsLeft = parent->remainingMasterQuota;
    }
    // Unlike the parent's, the master's own quota is used even when switched off. If it is absent
    // both texts stay blank, which changed sees as untouched, so validate lets the form pass.
    if (ownQuota) {
        inputs.masterQuota = ownQuota->masterQuota;
        inputs.clientQuota = ownQuota->clientQuota;
        inputs.remainingClientQuota = ownQuota->remainingClientQuota;
        inputs.remainingMasterQuota = ownQuota->remainingMasterQuota;
        inputs.usedClientQuota = ownQuota->usedClientQuota;
        inputs.usedMasterQuota = ownQuota->usedMasterQuota;
    }
    return RentalQuotaRules::assign(inputs, actor);
}

} // namespace brakenvale
