/*
 * Applies single edits to the personal details step of the user form and checks the whole step
 * before a save. An edit enters through applyFormField or selectCreateUserServer, which take the
 * current state by const reference and answer with a changed copy plus the follow-up loads the
 * caller must run. Some edits place a message in the copy's error while the text is still kept;
 * validate is the gate that runs the full list for the user kind and mode, and returns the first
 * message. Both sides read the caps from the same parent limit helpers, so what is told while
 * typing matches what is refused later.
 */
#include "features/users/domain/user_form_personal_details.h"

#include "core/errors/err_str.h"
#include "core/utils/input_formatters.h"
#include "core/utils/number_readers.h"
#include "core/utils/validators.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_trigger_rules.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace brakenvale {
namespace {

const QString kPdMasterKind = QStringLiteral("Master");
// userType is compared with these by exact text, case included. A kind that is neither Admin nor
// one of the two client kinds falls through to the last list of its mode in validate.
const QString kPdClientKind = QStringLiteral("Client");
const QString kPdMastersClientKind = QStringLiteral("Master's Client");
const QString kPdAdminKind = QStringLiteral("Admin");

// The username and cut off texts also serve as identifiers: later edits compare the state's error
// with them to tell which rule set it. Code that sets such a message must use the constant, or the
// comparison stops matching.
const QString kUsernameOnlyNumbers = QStringLiteral("Username cannot be only numbers.");
const QString kPasswordMismatch = QStringLiteral("Password and confirm password do not match.");
const QString kMaxAllowDevice = QStringLiteral("Max allow device 10.");
const QString kCutOffAbove100 = QStringLiteral("Cut off must not exceed 100%.");
const QString kCutOffBelow50 = QStringLiteral("Cut off must be at least 50%.");
const QString kCutOffRange = QStringLiteral("Cut off must be between 50% and 100%.");
const QString kMasterEmpty = QStringLiteral("Master can't be empty.");
const QString kServerEmpty = QStringLiteral("Server can't be empty.");
const QString kLeverageEmpty = QStringLiteral("Leverage can't be empty.");
const QString kAllowedDeviceEmpty = QStringLiteral("Allowed device can't be empty.");
const QString kNameEmpty = QStringLiteral("Name can't be empty.");

using PdCheck = std::optional<QString>;

bool isPdClientKind(const QString& userType) {
    return userType == kPdClientKind || userType == kPdMastersClientKind;
}

// Accepts surrounding spaces but needs the whole rest to be a base 10 integer that fits 64 bits. "
// 7 " gives 7, while an empty text, "7a", "7.0" and an overflowing number give nullopt, so callers
// can tell unreadable from zero.
std::optional<qint64> pdIntegerOf(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool pdIsBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Counts digits wherever they stand and ignores other characters, so "12a3" counts 3. This lets
// the amount fields limit digits while the text is still malformed; the format itself is judged in
// validate.
qsizetype pdDigitCount(const QString& text) {
    qsizetype count = 0;
    for (const QChar c : text) {
        if (c.isDigit())
            ++count;
    }
    return count;
}

// Zero stands both for no parent limits loaded and for a parent without a device count. Callers
// must therefore treat 0 as "no cap from the parent", not as "no devices allowed".
qint64 parentDeviceCount(const UserFormState& state) {
    return state.parentPersonalDetails ? state.parentPersonalDetails->maxLoginDevices : 0;
}

// An unset message equals none of the three texts, so nullopt gives false.
bool isCutOffInlineError(const std::optional<QString>& message) {
    return message == kCutOffAbove100 || message == kCutOffBelow50 || message == kCutOffRange;
}

// ---- field edits ----

UserFormState withPasswordMatchRule(UserFormState next) {
    if (!next.password.isEmpty() && !next.confirmPassword.isEmpty() && next.password != next.confirmPassword)
        next.error = kPasswordMismatch;
    return next;
}

UserFormState withAllowedDeviceRule(UserFormState next) {
    const qint64 parent = parentDeviceCount(next);
    // A parent's count from 1 to 10 is the limit, otherwise 10 is. With a parent count of 4,
    // typing 5 is told against the parent; with none, 10 passes and 11 gets the general message.
    const qint64 limit = parent >= 1 && parent <= 10 ? parent : 10;
    const std::optional<qint64> value = pdIntegerOf(next.allowedDevice);
    // Only a value that is too large is told while typing. Text that is no integer, zero and
    // negative numbers pass here without a message, and allowedDeviceRangeCheck refuses them at
    // the save.
    if (!next.allowedDevice.isEmpty() && value && *value > limit)
        next.error = parent > 0 ? ErrStr::userFormAllowedDeviceExceedsParent(parent) : kMaxAllowDevice;
    return next;
}

// Sets the message for a cut off as it is typed and then lets the trigger rules follow the new
// value. The tests go from specific to general: 120 is told as above 100, a rejected 45 as below
// 50, and rejected text that is no number gets the range message.
UserFormState withCutOffRule(UserFormState next) {
    const QString t = next.cutOff.trimmed();
    const std::optional<double> n = realFromText(t);
    if (t.isEmpty()) {
        // no message
    } else if (n && *n > 100) {
        next.error = kCutOffAbove100;
    } else if (!PersonalDetailsInputFormatters::isValidCutOffPercent(t)) {
        next.error = n && *n < 50 ? kCutOffBelow50 : kCutOffRange;
    } else if (isCutOffInlineError(next.error)) {
        next.error.reset();
    }
    // The sync runs last and on each path, the empty and the invalid ones included, so the trigger
    // side works from the cut off now in the state and not from the one before the edit.
    return UserFormTriggerRules::syncCutOffAutoSquareOff(next);
}

// The credit keystroke: kept as typed; over the parent's credit it is told beside it (and the
// step refuses it until it fits).
UserFormState withCreditRule(const UserFormState& state, const QString& value) {
    const std::optional<double> max = UserFormPersonalDetails::parentMaxCredit(state);
    const std::optional<double> number = realFromText(value);
    // The comparison needs a readable number and a known cap, and it is strict: with a cap of
    // 50000, 50000 is fine and 50001 is told. Text that is no number gets no message here;
    // creditFieldCheck deals with it.
    const bool exceeds = !value.trimmed().isEmpty() && number && max && *number > *max;
    return state.copyWith([&](UserFormState& s) {
        s.credit = value;
        if (exceeds)
            s.error = ErrStr::userFormCreditExceedsParent(*max);
    });
}

// Changing the master makes all that was loaded under the former one stale, so the same copy that
// stores the choice also drops the parent's limits, exchange rows, trigger definitions and
// brokers. The follow-ups then ask for them again under the new master. An empty choice clears
// just the same but asks for no load, as there is no parent to load from.
UserFormFieldUpdate withMasterChoice(const UserFormState& state, const QVariant& value,
                                     const QSet<QString>& sessionIdentifiers) {
    QString m = value.isNull() ? QString() : value.toString().trimmed();
    // The parent id follows the selected master only while a Master's Client is being created. In
    // an edit the choice is stored but parentUserId stays as it was.
    const bool creating = state.userType == kPdMastersClientKind && !state.isEditMode;
    std::optional<QString> message;
    // A pick that is one of the signed-in user's own ids is turned into an empty choice with a
    // message. Clearing m here, before the copy is made, makes the rest of the method treat it
    // like no choice, so the parent id is reset and no load is asked for.
    if (creating && !m.isEmpty() &&
        UserCreationParentId::isSessionActorId(m, state.sessionActorProfileId, sessionIdentifiers)) {
        m.clear();
        message = kMasterEmpty;
    }
    UserFormFieldUpdate update;
    update.state = state.copyWith(
        [&](UserFormState& s) {
            s.selectedMaster = m;
            if (creating) {
                if (m.isEmpty())
                    s.parentUserId.reset();
                else
                    s.parentUserId = m;
            }
            s.exchangeAllowItems.clear();
            // The flag must fall together with the rows cleared above it, or the empty list would
            // pass for the loaded answer of the new master.
            s.parentExchangeAllowLoaded = false;
            s.parentTriggerSettingsByKey.clear();
            s.allAdminTriggerDefinitions.clear();
            s.adminTriggerDefinitions.clear();
            s.brokerOptions.clear();
            s.brokerLabelsById.clear();
            // "0" is this field's text for no broker; the selectedBroker edit writes the same
            // value for an empty choice. The former broker must go because the broker list it came
            // from is cleared too.
            s.brokerUserId = QStringLiteral("0");
            s.error = message;
        },
        UserFormClear::parentPersonalDetails);
    // The limits and the exchange data are asked for under either mode and for each kind that has
    // chosen a master; brokers are added for the two client kinds only.
    if (!m.isEmpty()) {
        update.followUps = {UserFormFollowUp::loadParentConstraints, UserFormFollowUp::loadExchangeAllowDataForced};
        if (isPdClientKind(state.userType))
            update.followUps.append(UserFormFollowUp::loadBrokerOptions);
    }
    return update;
}

using PdTextField = QString UserFormState::*;

// Maps a field name to the UserFormState member it writes, for text that is stored as typed with
// no rule of its own. applyFormField looks here first, so a field added to this table never
// reaches a branch written for it further down; one that needs a rule must stay out. The table is
// built once, on first use.
const QHash<QString, PdTextField>& pdPlainTextFields() {
    static const QHash<QString, PdTextField> fields = {
        {QStringLiteral("name"), &UserFormState::name},
        {QStringLiteral("investorPassword"), &UserFormState::investorPassword},
        {QStringLiteral("confirmInvestorPassword"), &UserFormState::confirmInvestorPassword},
        {QStringLiteral("mobile"), &UserFormState::mobile},
        {QStringLiteral("equityCredit"), &UserFormState::equityCredit},
        {QStringLiteral("equityLeverage"), &UserFormState::equityLeverage},
        {QStringLiteral("remark"), &UserFormState::remark},
        {QStringLiteral("plSharing"), &UserFormState::plSharing},
        {QStringLiteral("brokerageSharing"), &UserFormState::brokerageSharing},
        {QStringLiteral("squareOffTiming"), &UserFormState::squareOffTiming},
        {QStringLiteral("specificTime"), &UserFormState::specificTime},
        {QStringLiteral("exchangeWiseBrk"), &UserFormState::exchangeWiseBrk},
        {QStringLiteral("symbolWiseBrk"), &UserFormState::symbolWiseBrk},
        {QStringLiteral("brokerageInput"), &UserFormState::brokerageInput},
        {QStringLiteral("masterBrokeragePct"), &UserFormState::masterBrokeragePct},
        {QStringLiteral("masterLotWise"), &UserFormState::masterLotWise},
        {QStringLiteral("brokeragePct"), &UserFormState::brokeragePct},
        {QStringLiteral("brokerLotWise"), &UserFormState::brokerLotWise},
        {QStringLiteral("brokerUserId"), &UserFormState::brokerUserId},
    };
    return fields;
}

// Keeps a null value apart from an empty text: null becomes nullopt, while "" stays a set but
// empty string.
std::optional<QString> pdOptionalText(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// ---- checks before a save ----

PdCheck allowedDeviceRangeCheck(const UserFormState& state) {
    const qint64 parent = parentDeviceCount(state);
    const qint64 limit = parent >= 1 && parent <= 10 ? parent : 10;
    const std::optional<qint64> value = pdIntegerOf(state.allowedDevice);
    if (value && *value > 0 && *value <= limit)
        return std::nullopt;
    return parent > 0 ? ErrStr::userFormAllowedDeviceExceedsParent(parent) : kMaxAllowDevice;
}

// The checks for a new account, in the order the messages should reach the user. Emptiness is
// judged on trimmed text, but the passwords are compared untrimmed, so "abc1" and "abc1 " do not
// match. The device count comes last, after its own empty check, because the range check would
// answer an empty field with the wrong message.
PdCheck identityCheck(const UserFormState& state) {
    if (state.name.trimmed().isEmpty())
        return kNameEmpty;
    if (state.username.trimmed().isEmpty())
        return QStringLiteral("Username can't be empty.");
    if (!Validators::isValidUserCreationUsername(state.username.trimmed()))
        return kUsernameOnlyNumbers;
    if (state.password.trimmed().isEmpty())
        return QStringLiteral("Password can't be empty.");
    if (state.confirmPassword.trimmed().isEmpty())
        return QStringLiteral("Confirm password can't be empty.");
    if (state.password != state.confirmPassword)
        return kPasswordMismatch;
    if (state.allowedDevice.trimmed().isEmpty())
        return kAllowedDeviceEmpty;
    return allowedDeviceRangeCheck(state);
}

// An amount of 1 to 15 digits; a longer run of digits would not survive as a JSON number.
PdCheck amountFormatCheck(const QString& value, const QString& formatMessage, const QString& tooLongMessage) {
    const QString trimmed = value.trimmed();
    if (!PersonalDetailsInputFormatters::isValidCreditAmount(trimmed))
        return formatMessage;
    // The size can stand for the number of digits because the format check has already run on the
    // same trimmed text. The longest accepted amount, 999999999999999, is below 2^53
    // (9007199254740992), so a double still holds it exactly.
    if (trimmed.size() > kMaxCreditAmountDigits)
        return tooLongMessage;
    return std::nullopt;
}

PdCheck creditFieldCheck(const UserFormState& state) {
    if (state.credit.trimmed().isEmpty())
        return QStringLiteral("Credit can't be empty.");
    return amountFormatCheck(state.credit, QStringLiteral("Credit must contain numbers only (0\u20139)."),
                             QStringLiteral("Credit can have at most 15 digits."));
}

// Equal to the cap is allowed. Without a cap or a readable number there is nothing to compare and
// the check passes, so creditFieldCheck must come before it in the lists to catch bad text.
PdCheck creditAgainstParentCheck(const UserFormState& state) {
    const std::optional<double> max = UserFormPersonalDetails::parentMaxCredit(state);
    const std::optional<double> value = realFromText(state.credit);
    if (max && value && *value > *max)
        return ErrStr::userFormCreditExceedsParent(*max);
    return std::nullopt;
}

const QString kCreditLimitFormat = QStringLiteral("Credit limit must contain numbers only (0\u20139).");
const QString kCreditLimitTooLong = QStringLiteral("Credit limit can have at most 15 digits.");

PdCheck creditLimitFieldCheck(const UserFormState& state) {
    if (state.creditLimit.trimmed().isEmpty())
        return QStringLiteral("Credit limit can't be empty.");
    return amountFormatCheck(state.creditLimit, kCreditLimitFormat, kCreditLimitTooLong);
}

PdCheck creditLimitAgainstParentCheck(const UserFormState& state) {
    const std::optional<double> max = UserFormPersonalDetails::parentMaxCreditLimitPerClient(state);
    const std::optional<double> value = realFromText(state.creditLimit);
    if (max && value && *value > *max)
        return ErrStr::userFormCreditLimitExceedsParent(*max);
    return std::nullopt;
}

// The equity limit is optional: a hidden or blank field passes, where the plain credit limit must
// be filled in.
PdCheck equityCreditLimitFieldCheck(const UserFormState& state, bool showEquity) {
    if (!showEquity || state.equityCreditLimit.trimmed().isEmpty())
        return std::nullopt;
    return amountFormatCheck(state.equityCreditLimit, kCreditLimitFormat, kCreditLimitTooLong);
}

// A value left in the state while the equity fields are hidden is not judged, so the user is never
// stopped by a field that is not on the screen.
PdCheck equityCreditLimitAgainstParentCheck(const UserFormState& state, bool showEquity) {
    if (!showEquity)
        return std::nullopt;
    const std::optional<double> max = UserFormPersonalDetails::parentMaxEquityCreditLimitPerClient(state);
    const std::optional<double> value = realFromText(state.equityCreditLimit);
    if (max && value && *value > *max)
        return ErrStr::userFormEquityCreditLimitExceedsParent(*max);
    return std::nullopt;
}

// With the switch off both passwords are ignored; the edit that turns it off has emptied them as
// well. When on, both must be filled and equal as typed.
PdCheck investorPasswordCheck(const UserFormState& state) {
    if (!state.investorPasswordEnabled)
        return std::nullopt;
    if (state.investorPassword.trimmed().isEmpty())
        return QStringLiteral("Investor password can't be empty.");
    if (state.confirmInvestorPassword.trimmed().isEmpty())
        return QStringLiteral("Confirm investor password can't be empty.");
    if (state.investorPassword != state.confirmInvestorPassword)
        return QStringLiteral("Investor password and confirm investor password do not match.");
    return std::nullopt;
}

PdCheck leverageCheck(const UserFormState& state) {
    if (pdIsBlank(state.leverage))
        return kLeverageEmpty;
    // A choice whose text yields no positive leverage is answered as if none had been made.
    const qint64 value = ParentUserConstraintsUtil::leverageValue(state.leverage);
    if (value <= 0)
        return kLeverageEmpty;
    // The cap is the smaller of the parent's leverage and the trade settings' maximum, each
    // counting only when positive. With 100 from the parent and 50 from the settings the cap is
    // 50, so a choice of 100 is refused and the message names 50. If neither is known there is no
    // cap.
    std::optional<qint64> cap;
    if (state.parentPersonalDetails && state.parentPersonalDetails->leverage >= 1)
        cap = state.parentPersonalDetails->leverage;
    if (state.maxTradeSettingsLeverage && *state.maxTradeSettingsLeverage > 0)
        cap = cap ? std::min<qint64>(*cap, *state.maxTradeSettingsLeverage) : qint64(*state.maxTradeSettingsLeverage);
    if (cap && *cap < value)
        return ErrStr::userFormLeverageExceedsParent(*cap);
    // The choice must also be one of the offered texts, character for character, which catches a
    // value kept from before the options changed. An empty list means no choices to hold it
    // against, and the test is skipped.
    if (!state.leverageOptions.isEmpty() && !state.leverageOptions.contains(*state.leverage))
        return ErrStr::userFormLeverageExceedsParent(cap.value_or(value));
    return std::nullopt;
}

// An admin edit does not run allowedDeviceRangeCheck, so in that list this is the check that
// brings in the parent's count. A parent count of 0 sets no cap.
PdCheck allowedDeviceAgainstParentCheck(const UserFormState& state) {
    const qint64 parent = parentDeviceCount(state);
    const std::optional<qint64> value = pdIntegerOf(state.allowedDevice);
    if (parent > 0 && value && *value > parent)
        return ErrStr::userFormAllowedDeviceExceedsParent(parent);
    return std::nullopt;
}

// A usable server id is needed in each case. Under a parent whose role is MASTER the server name
// may stay blank, since resolvedCreateServerId can then fall back to the session's server; under
// another role, or with none set, a server must have been picked.
PdCheck serverForMasterCheck(const UserFormState& state) {
    if (!UserFormPersonalDetails::resolvedCreateServerId(state))
        return kServerEmpty;
    if (state.parentRole != QStringLiteral("MASTER") && pdIsBlank(state.selectedServer))
        return kServerEmpty;
    return std::nullopt;
}

// The blank choices come first so that the message names the field the user left open; the ids are
// resolved only after that. For a plain Client the selector is not consulted and only the server
// and master ids have to resolve.
PdCheck clientServerAndMasterCheck(const UserFormState& state, const QSet<QString>& sessionIdentifiers) {
    const bool mastersClient = state.userType == kPdMastersClientKind;
    if (mastersClient && pdIsBlank(state.selectedMaster))
        return kMasterEmpty;
    if (mastersClient && state.parentRole != QStringLiteral("MASTER") && pdIsBlank(state.selectedServer))
        return kServerEmpty;
    if (!UserFormPersonalDetails::resolvedCreateServerId(state))
        return kServerEmpty;
    const std::optional<qint64> masterId =
        UserCreationParentId::clientMasterId(state.parentUserId, state.selectedMaster, state.userType);
    if (!masterId || *masterId <= 0)
        return kMasterEmpty;
    // The same ban on the signed-in master as in withMasterChoice, repeated on the resolved id
    // because parentUserId and selectedMaster may have been filled in without passing through that
    // edit.
    if (UserCreationParentId::isMastersClientUsingLoginMaster(state.isEditMode, masterId, state.parentRole,
                                                              state.parentUserId, state.sessionActorProfileId,
                                                              state.userType, sessionIdentifiers))
        return kMasterEmpty;
    return std::nullopt;
}

// A blank selector is refused only where the parent rules say the form needs one. The resolved
// master id must be at least 1 either way, so an edit without a selector still depends on the id
// already in the state.
PdCheck clientMasterForEditCheck(const UserFormState& state) {
    if (UserFormParentRules::needsMasterSelector(state, state.userType) && pdIsBlank(state.selectedMaster))
        return kMasterEmpty;
    const std::optional<qint64> masterId =
        UserCreationParentId::clientMasterId(state.parentUserId, state.selectedMaster, state.userType);
    if (!masterId || *masterId < 1)
        return kMasterEmpty;
    return std::nullopt;
}

// An empty cut off is allowed. Here a rejected value above 100 gets the range message, as only the
// typing rule has a separate text for it.
PdCheck cutOffFieldCheck(const UserFormState& state) {
    const QString t = state.cutOff.trimmed();
    if (t.isEmpty() || PersonalDetailsInputFormatters::isValidCutOffPercent(t))
        return std::nullopt;
    const std::optional<double> n = realFromText(t);
    return n && *n < 50 ? kCutOffBelow50 : kCutOffRange;
}

PdCheck remarkFormatCheck(const UserFormState& state) {
    // Words of letters and digits; the spaces between them are part of the remark.
    const QString remark = QString(state.remark).remove(u' ');
    if (!remark.isEmpty() && !Validators::isAlphanumeric(remark))
        return QStringLiteral("Remark can only contain letters and numbers.");
    return std::nullopt;
}

PdCheck passwordMatchCheck(const UserFormState& state) {
    return state.password != state.confirmPassword ? PdCheck(kPasswordMismatch) : std::nullopt;
}

PdCheck rentalCheck(const UserFormState& state) {
    return RentalQuotaRules::validate(state.rentalQuota);
}

// Runs the checks in list order and stops at the first message, so the order decides what the user
// is told when several fields are wrong. The checks are passed as functions so that the later ones
// are not evaluated at all.
PdCheck pdFirstMessage(std::initializer_list<std::function<PdCheck()>> checks) {
    for (const auto& check : checks) {
        if (PdCheck message = check())
            return message;
    }
    return std::nullopt;
}

} // namespace

// Takes one field name with its new value and finds the rule for it: plain text first, then the
// fields with a rule of their own. Values come as QVariant, so a null and an empty text can
// differ, and each branch settles what null means for its field.
UserFormFieldUpdate UserFormPersonalDetails::applyFormField(const UserFormState& state, const QString& field,
                                                            const QVariant& value,
                                                            const QSet<QString>& sessionIdentifiers) {
    const QString text = value.toString();
    // Builds the common answer: a changed copy and no follow-up loads. It holds state by
    // reference, which is fine as it is used only within this call.
    auto set = [&state](auto&& change) { return UserFormFieldUpdate{state.copyWith(change), {}}; };

    if (const auto it = pdPlainTextFields().constFind(field); it != pdPlainTextFields().cend()) {
        const PdTextField member = it.value();
        return set([&](UserFormState& s) { s.*member = text; });
    }
    if (field == QLatin1String("username")) {
        return set([&](UserFormState& s) {
            s.username = text;
            const QString trimmed = text.trimmed();
            // The only-numbers message goes away once the name is valid or empty, while a message
            // from another field is put back into the copy. With a password mismatch showing,
            // typing a valid username leaves that mismatch in place.
            if (!trimmed.isEmpty() && !Validators::isValidUserCreationUsername(trimmed))
                s.error = kUsernameOnlyNumbers;
            else if (state.error != kUsernameOnlyNumbers)
                s.error = state.error; // the one edit that leaves another message standing
        });
    }
    if (field == QLatin1String("password") || field == QLatin1String("confirmPassword")) {
        UserFormState next = state.copyWith(
            [&](UserFormState& s) { (field == QLatin1String("password") ? s.password : s.confirmPassword) = text; });
        return {withPasswordMatchRule(std::move(next)), {}};
    }
    if (field == QLatin1String("investorPasswordEnabled")) {
        // Only a real bool turns the switch on; a text such as "true" counts as off, and off also
        // empties both investor passwords.
        const bool on = value.typeId() == QMetaType::Bool && value.toBool();
        return set([&](UserFormState& s) {
            s.investorPasswordEnabled = on;
            if (!on) {
                s.investorPassword.clear();
                s.confirmInvestorPassword.clear();
            }
        });
    }
    if (field == QLatin1String("credit") || field == QLatin1String("creditLimit") ||
        field == QLatin1String("equityCreditLimit")) {
        // The limit is applied to digits before anything is stored, so a sixteenth digit never
        // enters the state. Of the three amounts only credit is compared with the parent while
        // typing; the other two wait for validate.
        if (pdDigitCount(text) > kMaxCreditAmountDigits)
            return {}; // the keystroke is refused
        if (field == QLatin1String("credit"))
            return {withCreditRule(state, text), {}};
        return set([&](UserFormState& s) {
            (field == QLatin1String("creditLimit") ? s.creditLimit : s.equityCreditLimit) = text;
        });
    }
    if (field == QLatin1String("leverage")) {
        // A null leaves the current leverage alone instead of replacing it with an empty text.
        return set([&](UserFormState& s) {
            if (!value.isNull())
                s.leverage = text;
        });
    }
    if (field == QLatin1String("allowedDevice")) {
        UserFormState next = state.copyWith([&](UserFormState& s) { s.allowedDevice = text; });
        return {withAllowedDeviceRule(std::move(next)), {}};
    }
    if (field == QLatin1String("rentalMasterQuota"))
        return set([&](UserFormState& s) {
            // Each of the three rental edits passes only its own part and std::nullopt for the
            // other two.
            s.rentalQuota = RentalQuotaRules::copyWith(s.rentalQuota, text, std::nullopt, std::nullopt);
        });
    if (field == QLatin1String("rentalClientQuota"))
        return set([&](UserFormState& s) {
            s.rentalQuota = RentalQuotaRules::copyWith(s.rentalQuota, std::nullopt, text, std::nullopt);
        });
    if (field == QLatin1String("rentalSwitch")) {
        const bool on = value.typeId() == QMetaType::Bool && value.toBool();
        return set([&](UserFormState& s) {
            s.rentalQuota = RentalQuotaRules::copyWith(s.rentalQuota, std::nullopt, std::nullopt, on);
        });
    }
    if (field == QLatin1String("cutOff")) {
        UserFormState next = state.copyWith([&](UserFormState& s) { s.cutOff = text; });
        return {withCutOffRule(std::move(next)), {}};
    }
    if (field == QLatin1String("selectedMaster"))
        return withMasterChoice(state, value, sessionIdentifiers);
    if (field == QLatin1String("selectedServer")) {
        const std::optional<QString> name = pdOptionalText(value);
        return set([&](UserFormState& s) {
            s.selectedServer = name;
            if (name) {
                if (const QString* id = state.serverIdByName.find(*name))
                    s.selectedServerId = *id;
            }
            // The offered masters belong to a server, so a new server name empties the choice and
            // its list. No load is asked for here; that comes with the selectedServerId edit, once
            // the id is in the state.
            if (state.userType == kPdMastersClientKind) {
                s.selectedMaster = QString();
                s.masterOptions.clear();
                s.masterLabelsById.clear();
            }
        });
    }
    if (field == QLatin1String("selectedServerId")) {
        UserFormFieldUpdate update = set([&](UserFormState& s) {
            if (!value.isNull())
                s.selectedServerId = text;
        });
        if (state.userType == kPdMastersClientKind)
            update.followUps.append(UserFormFollowUp::loadMasterOptions);
        return update;
    }
    if (field == QLatin1String("selectedBroker")) {
        const QString broker = value.isNull() ? QString() : text.trimmed();
        return set([&](UserFormState& s) { s.brokerUserId = broker.isEmpty() ? QStringLiteral("0") : broker; });
    }
    return {}; // an unknown field changes nothing
}

// Sets the server's name and id in one step, where applyFormField takes them as two edits. Both
// are trimmed, and the master list is reloaded only if the server really differs, so picking the
// same server again keeps the chosen master.
UserFormFieldUpdate UserFormPersonalDetails::selectCreateUserServer(const UserFormState& state,
                                                                    const QString& serverName,
                                                                    const QString& serverId) {
    const QString name = serverName.trimmed();
    const std::optional<qint64> numericId = pdIntegerOf(serverId);
    // An id that is no integer of at least 1, such as "0" or "abc", counts as not given and never
    // enters the name to id map.
    const QString id = numericId && *numericId >= 1 ? serverId.trimmed() : QString();
    const bool changed = name != state.selectedServer.value_or(QString()).trimmed();
    const bool mastersClient = state.userType == kPdMastersClientKind;
    UserFormFieldUpdate update;
    update.state = state.copyWith([&](UserFormState& s) {
        if (!name.isEmpty() && !id.isEmpty())
            s.serverIdByName.insert(name, id);
        // A new name without an id must not keep the former server's id, because
        // resolvedCreateServerId trusts selectedServerId before the name. Going from id "3" to
        // another name with no id leaves the id empty, and the name is then looked up in the map.
        // For an unchanged name the known id is kept.
        if (!id.isEmpty())
            s.selectedServerId = id;
        else if (changed)
            s.selectedServerId = QString();
        else
            s.selectedServerId = state.selectedServerId.value_or(QString());
        if (mastersClient && changed) {
            s.selectedMaster = QString();
            s.masterOptions.clear();
            s.masterLabelsById.clear();
        }
        s.selectedServer = name;
    });
    // Masters can only be loaded for a known id. A new id under the same name asks for a reload
    // too, although the present choice is not cleared in that case.
    if (mastersClient && !id.isEmpty() && (changed || id != state.selectedServerId.value_or(QString())))
        update.followUps.append(UserFormFollowUp::loadMasterOptions);
    return update;
}

// Picks one list by mode and user kind and returns its first message, or nullopt when the step may
// be saved. Creating includes the identity checks with username and password; editing asks only
// for the name and device count from that group. showEquityFields matters for the last list of
// each mode alone.
std::optional<QString> UserFormPersonalDetails::validate(const UserFormState& state, bool showEquityFields,
                                                         const QSet<QString>& sessionIdentifiers) {
    const UserFormState& s = state;
    const bool equity = showEquityFields;
    if (!s.isEditMode) {
        if (s.userType == kPdAdminKind)
            return pdFirstMessage({[&] { return identityCheck(s); }, [&] { return remarkFormatCheck(s); },
                                   [&] { return passwordMatchCheck(s); }});
        if (isPdClientKind(s.userType))
            return pdFirstMessage({[&] { return rentalCheck(s); }, [&] { return identityCheck(s); },
                                   [&] { return investorPasswordCheck(s); }, [&] { return creditFieldCheck(s); },
                                   [&] { return creditAgainstParentCheck(s); }, [&] { return cutOffFieldCheck(s); },
                                   [&] { return leverageCheck(s); }, [&] { return allowedDeviceAgainstParentCheck(s); },
                                   [&] { return clientServerAndMasterCheck(s, sessionIdentifiers); },
                                   [&] { return remarkFormatCheck(s); }, [&] { return passwordMatchCheck(s); }});
        return pdFirstMessage(
            {[&] { return rentalCheck(s); }, [&] { return identityCheck(s); }, [&] { return creditFieldCheck(s); },
             [&] { return creditAgainstParentCheck(s); }, [&] { return creditLimitFieldCheck(s); },
             [&] { return creditLimitAgainstParentCheck(s); }, [&] { return equityCreditLimitFieldCheck(s, equity); },
             [&] { return equityCreditLimitAgainstParentCheck(s, equity); }, [&] { return investorPasswordCheck(s); },
             [&] { return leverageCheck(s); }, [&] { return allowedDeviceAgainstParentCheck(s); },
             [&] { return serverForMasterCheck(s); }, [&] { return remarkFormatCheck(s); },
             [&] { return passwordMatchCheck(s); }});
    }
    auto nameCheck = [&]() -> PdCheck { return s.name.trimmed().isEmpty() ? PdCheck(kNameEmpty) : std::nullopt; };
    auto deviceEmptyCheck = [&]() -> PdCheck {
        return s.allowedDevice.trimmed().isEmpty() ? PdCheck(kAllowedDeviceEmpty) : std::nullopt;
    };
    if (s.userType == kPdAdminKind) {
        return pdFirstMessage({nameCheck, deviceEmptyCheck,
                               [&]() -> PdCheck {
                                   return PersonalDetailsInputFormatters::isValidAllowedDevice(s.allowedDevice)
                                              ? std::nullopt
                                              : PdCheck(kMaxAllowDevice);
                               },
                               [&] { return allowedDeviceAgainstParentCheck(s); }});
    }
    if (isPdClientKind(s.userType))
        return pdFirstMessage({nameCheck, deviceEmptyCheck, [&] { return allowedDeviceRangeCheck(s); },
                               [&] { return cutOffFieldCheck(s); }, [&] { return leverageCheck(s); },
                               [&] { return allowedDeviceAgainstParentCheck(s); },
                               [&] { return clientMasterForEditCheck(s); }});
    // In an edit the two credit limits are judged only where the parent's role allows them to be
    // changed, so a value the user cannot alter does not block the save.
    const bool limits = canEditMasterCreditLimitOnEdit(s);
    return pdFirstMessage({[&] { return rentalCheck(s); }, nameCheck, deviceEmptyCheck,
                           [&] { return allowedDeviceRangeCheck(s); },
                           [&] { return limits ? creditLimitFieldCheck(s) : std::nullopt; },
                           [&] { return limits ? creditLimitAgainstParentCheck(s) : std::nullopt; },
                           [&] { return limits ? equityCreditLimitFieldCheck(s, equity) : std::nullopt; },
                           [&] { return limits ? equityCreditLimitAgainstParentCheck(s, equity) : std::nullopt; },
                           [&] { return leverageCheck(s); }, [&] { return allowedDeviceAgainstParentCheck(s); }});
}

// The cap on a user's own credit depends on the kind. Under a parent with credit 500000 and a
// per-client limit of 20000, a client may have up to 20000 and another kind up to 500000. Zero or
// less means no cap, as does a parent whose limits are not loaded.
std::optional<double> UserFormPersonalDetails::parentMaxCredit(const UserFormState& state) {
    if (!state.parentPersonalDetails)
        return std::nullopt;
    const double value = isPdClientKind(state.userType) ? state.parentPersonalDetails->creditLimitPerClient
                                                        : state.parentPersonalDetails->credit;
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

// For the client kinds there is no cap here, since the same parent figure already bounds their
// credit through parentMaxCredit.
std::optional<double> UserFormPersonalDetails::parentMaxCreditLimitPerClient(const UserFormState& state) {
    if (!state.parentPersonalDetails || isPdClientKind(state.userType))
        return std::nullopt;
    const double value = state.parentPersonalDetails->creditLimitPerClient;
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> UserFormPersonalDetails::parentMaxEquityCreditLimitPerClient(const UserFormState& state) {
    if (!state.parentPersonalDetails || isPdClientKind(state.userType))
        return std::nullopt;
    const std::optional<double> value = state.parentPersonalDetails->equityCreditLimitPerClient;
    return value && *value > 0 ? value : std::nullopt;
}

// Finds the server id in falling order of certainty: the id selected, the session's server when no
// name is chosen, then the chosen name in the map. An id below 1 or unreadable counts as absent
// and the search goes on. A chosen name that leads to no id gives nullopt and does not fall back
// to the session's server, which could be a different one.
std::optional<qint64> UserFormPersonalDetails::resolvedCreateServerId(const UserFormState& state) {
    auto positive = [](const std::optional<QString>& text) -> std::optional<qint64> {
        if (!text)
            return std::nullopt;
        const std::optional<qint64> value = pdIntegerOf(*text);
        return value && *value >= 1 ? value : std::nullopt;
    };
    if (auto id = positive(state.selectedServerId))
        return id;
    if (pdIsBlank(state.selectedServer))
        return positive(state.sessionServerId);
    const QString name = state.selectedServer->trimmed();
    if (auto id = positive(state.serverIdByName.find(name) ? std::optional<QString>(state.serverIdByName.value(name))
                                                           : std::nullopt))
        return id;
    // Second pass for names that differ only in case or outer spaces, so "alpha" finds a key "
    // Alpha ". An entry that matches but has no usable id is passed over, as another spelling of
    // the name may carry one.
    for (const QString& key : state.serverIdByName.keys()) {
        if (key.trimmed().toLower() != name.toLower())
            continue;
        if (auto id = positive(state.serverIdByName.value(key)))
            return id;
    }
    return std::nullopt;
}

// The role is trimmed and upper-cased first, so " admin " counts as ADMIN. An unset role becomes
// an empty text and gives false.
bool UserFormPersonalDetails::canEditMasterCreditLimitOnEdit(const UserFormState& state) {
    const QString role = state.parentRole.value_or(QString()).trimmed().toUpper();
    return role == QLatin1String("ADMIN") || role == QLatin1String("SUPER_ADMIN");
}

} // namespace brakenvale
