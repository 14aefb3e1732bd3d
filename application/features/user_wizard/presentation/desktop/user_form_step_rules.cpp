/*
 * Holds the decisions behind the user form's steps as functions that take the form state or field
 * values and return a result, without keeping any state between calls. On the personal details
 * step, each field's text is turned into an optional error, the fields are laid out in rows with
 * those errors, and the row list then decides where Enter moves the focus. Separate groups resolve
 * server and master choices, decide whether the step may be left, and work out seat quotas,
 * sharing percentages and trigger rows. An empty optional mostly means "no error", "no limit" or
 * "nothing chosen", so callers must test it before reading the value.
 */
#include "features/user_wizard/presentation/desktop/user_form_step_rules.h"

#include "core/errors/err_str.h"
#include "core/session/trigger_setting_key_util.h"
#include "core/utils/number_readers.h"
#include "core/utils/number_to_text.h"
#include "core/utils/user_roles.h"
#include "core/utils/validators.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_personal_details.h"
#include "features/users/domain/user_form_trigger_rules.h"

#include <QRegularExpression>

namespace brakenvale {

namespace {

bool stepRulesBlank(const QString& text) {
    return text.trimmed().isEmpty();
}
bool stepRulesPresent(const std::optional<QString>& text) {
    return text && !stepRulesBlank(*text);
}

// A text that, trimmed, reads as a whole number of 1 or more.
std::optional<QString> stepRulesPositiveId(const QString& text) {
    // The number is parsed only as a check, and the trimmed text itself is handed back, so " 7 "
    // gives "7" while "0", "-3", "x" and an empty text give nothing.
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return trimmed;
}

// Accepts 1 to maxDigits ASCII digits. The pattern needs at least one digit, so an empty text
// fails, as do signs, decimal points and inner spaces. Callers trim first. The expression is
// static so that it is built once and not on each keystroke check.
bool stepRulesDigits(const QString& text, int maxDigits) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() <= maxDigits && digits.match(text).hasMatch();
}

// The flag and the text come from the same optional, so entries built here never carry an error
// flag without its message or a message without the flag.
CreateUserEnterField stepRulesEntry(const QString& key, int row, std::optional<QString> error, bool focusable = true) {
    CreateUserEnterField field;
    field.key = key;
    field.row = row;
    field.hasError = error.has_value();
    field.errorText = std::move(error);
    field.focusable = focusable;
    return field;
}

} // namespace

// Decides what Enter does in one field. The result holds, in order, the key to focus, the key
// whose error is to be shown, and that error's text. The search goes through the field itself,
// then the fields before it in its row, then those after it, then later rows, and the first stage
// that finds something ends it. If two entries share a key, the first one counts.
CreateUserEnterResult advanceOnEnter(const QString& currentKey, const QList<CreateUserEnterField>& fields) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].key == currentKey) {
            at = i;
            break;
        }
    }
    // An unknown key gives the same empty result as having nowhere left to go, so a caller can't
    // tell the two apart from the result alone.
    if (at < 0)
        return {};
    const CreateUserEnterField& current = fields[at];
    // A field with an error of its own keeps the user where they are: no focus target is given,
    // only the message.
    if (current.errorText)
        return {std::nullopt, current.key, current.errorText};

    // The row is gathered from the whole list, so its members need not be neighbours there.
    // position is the current field's index within sameRow, not within fields, and is set just
    // before that field is appended.
    QList<CreateUserEnterField> sameRow;
    qsizetype position = -1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].row != current.row)
            continue;
        if (i == at)
            position = sameRow.size();
        sameRow << fields[i];
    }
    // An earlier field of the row that was skipped while faulty is dealt with before moving on. It
    // gets the focus back if it can take it, otherwise only its message is shown.
    for (qsizetype i = 0; i < position; ++i) {
        const CreateUserEnterField& before = sameRow[i];
        if (before.hasError)
            return {before.focusable ? std::optional<QString>(before.key) : std::nullopt, before.key, before.errorText};
    }
    // To the right, a focusable field takes the focus even when it is faulty, without showing its
    // error yet. A field that can't take focus is passed over when it is fine, but stops the move
    // with its message when it is not.
    for (qsizetype i = position + 1; i < sameRow.size(); ++i) {
        const CreateUserEnterField& after = sameRow[i];
        if (after.focusable)
            return {after.key, std::nullopt, std::nullopt};
        if (after.hasError)
            return {std::nullopt, after.key, after.errorText};
    }
    // Later rows, in runs of neighbours with the same row number.
    qsizetype i = 0;
    // Rows with a lower number are left out, so Enter never goes back to an earlier row, even if
    // one there still has an error.
    QList<CreateUserEnterField> later;
    for (const CreateUserEnterField& field : fields)
        if (field.row > current.row)
            later << field;
    while (i < later.size()) {
        const int row = later[i].row;
        // For each later row, the first focusable field and the first faulty field that can't take
        // focus are both remembered. With a faulty "leverage" beside a focusable "creditLimit",
        // the focus goes to "creditLimit" while the leverage message is shown.
        std::optional<CreateUserEnterField> faulty;
        std::optional<QString> focus;
        // The inner loop advances the same index as the outer one and takes at least one entry per
        // pass, which is what ends the outer loop. A row with nothing to focus and nothing faulty
        // is simply left behind.
        for (; i < later.size() && later[i].row == row; ++i) {
            const CreateUserEnterField& field = later[i];
            if (field.focusable && !focus)
                focus = field.key;
            if (!field.focusable && field.hasError && !faulty)
                faulty = field;
        }
        if (faulty)
            return {focus, faulty->key, faulty->errorText};
        if (focus)
            return {focus, std::nullopt, std::nullopt};
    }
    return {};
}

bool UserFormStepSessionRole::isAdministrator() const {
    return UserRoles::isAdminOrSuperAdminSessionRole(role, isAdmin, isSuperadmin);
}
bool UserFormStepSessionRole::isMaster() const {
    return UserRoles::isMasterSessionRole(role);
}

// Drops the record of the session's own server. The id is compared as decimal text, so a session
// id of " 7 " removes record 7, but "07" removes nothing. With no session id, or a blank one, the
// full list comes back.
QList<UserFormServerRecord> UserCreationServerOptions::excludingSession(const QList<UserFormServerRecord>& records,
                                                                        const std::optional<QString>& sessionServerId) {
    const QString session = sessionServerId.value_or(QString()).trimmed();
    if (session.isEmpty())
        return records;
    QList<UserFormServerRecord> out;
    for (const UserFormServerRecord& record : records)
        if (QString::number(record.id) != session)
            out << record;
    return out;
}

// Keeps the order of the records, and uses the same exclusion as logoByNameFrom, so a name left
// out of the choices has no logo entry from its record either.
QStringList UserCreationServerOptions::namesFrom(const QList<UserFormServerRecord>& records,
                                                 const std::optional<QString>& sessionServerId) {
    QStringList names;
    for (const UserFormServerRecord& record : excludingSession(records, sessionServerId))
        names << record.name;
    return names;
}

TextMap UserCreationServerOptions::logoByNameFrom(const QList<UserFormServerRecord>& records,
                                                  const std::optional<QString>& sessionServerId) {
    TextMap logos;
    for (const UserFormServerRecord& record : excludingSession(records, sessionServerId))
        logos.insert(record.name, record.logo);
    return logos;
}

// Does the session exclusion when only names and a name-to-id map are at hand. The first map key
// whose id equals the session id is looked up, and each occurrence of that name is removed. If no
// key has that id, the names are returned unchanged.
QStringList UserCreationServerOptions::filterNames(const QStringList& names, const TextMap& serverIdByName,
                                                   const std::optional<QString>& sessionServerId) {
    const QString session = sessionServerId.value_or(QString()).trimmed();
    if (session.isEmpty())
        return names;
    for (const QString& key : serverIdByName.keys()) {
        if (serverIdByName.value(key) != session)
            continue;
        QStringList out;
        for (const QString& name : names)
            if (name != key)
                out << name;
        return out;
    }
    return names;
}

// A stored choice may have dropped out of the options, for example after the session's server was
// filtered away. It then counts as no selection, so the control isn't asked to show an entry it
// doesn't have.
std::optional<QString> UserCreationServerOptions::visibleSelection(const std::optional<QString>& selected,
                                                                   const QStringList& options) {
    if (!selected || selected->isEmpty() || !options.contains(*selected))
        return std::nullopt;
    return selected;
}

// Looks a server name up in three passes, from records to the exact map key to a map key in any
// letter case. Each pass accepts only ids of 1 or more, so a record with id 0 doesn't end the
// search. For example, " Alpha " finds a record "alpha" with id 7 and gives "7".
std::optional<QString> UserCreationServerOptions::idForName(const QString& name, const TextMap& serverIdByName,
                                                            const QList<UserFormServerRecord>& records) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const UserFormServerRecord& record : records)
        if (record.name.trimmed().toLower() == lower && record.id >= 1)
            return QString::number(record.id);
    // The exact key is tried before the looser comparison so that, of two keys differing only in
    // case, the one actually typed wins. An id that isn't a positive whole number falls through to
    // the next pass.
    if (const QString* exact = serverIdByName.find(trimmed))
        if (auto id = stepRulesPositiveId(*exact))
            return id;
    for (const QString& key : serverIdByName.keys())
        if (key.trimmed().toLower() == lower)
            if (auto id = stepRulesPositiveId(serverIdByName.value(key)))
                return id;
    return std::nullopt;
}

// The way back from id to name asks the map first and the records second, the reverse of
// idForName. Only the given id is trimmed, so the ids stored in the map must match it character
// for character.
std::optional<QString> UserCreationServerOptions::nameForServerId(const QString& id, const TextMap& serverIdByName,
                                                                  const QList<UserFormServerRecord>& records) {
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QString& key : serverIdByName.keys())
        if (serverIdByName.value(key) == trimmed)
            return key;
    for (const UserFormServerRecord& record : records)
        if (QString::number(record.id) == trimmed)
            return record.name;
    return std::nullopt;
}

// One label per master option, in the same order. A master without a known label is listed by its
// id, which is why idForLabel also has to accept an id.
QStringList UserFormMasterChoice::labels(const UserFormState& state) {
    QStringList out;
    for (const QString& id : state.masterOptions)
        out << state.masterLabelsById.value(id, id);
    return out;
}

// Uses the same fallback to the id as labels, so the text shown matches the text of the entry in
// the list. It does not check that the selected master is still among the options.
std::optional<QString> UserFormMasterChoice::shownSelection(const UserFormState& state) {
    if (!state.selectedMaster || state.selectedMaster->isEmpty())
        return std::nullopt;
    return state.masterLabelsById.value(*state.selectedMaster, *state.selectedMaster);
}

// Turns a picked label back into a master id. If two masters share a label, the first in option
// order is returned.
std::optional<QString> UserFormMasterChoice::idForLabel(const UserFormState& state, const QString& label) {
    for (const QString& id : state.masterOptions)
        if (state.masterLabelsById.value(id) == label)
            return id;
    // A master without a label was shown by its id, so the text itself is tried as an id once no
    // label has matched.
    if (state.masterOptions.contains(label))
        return label;
    return std::nullopt;
}

// Chooses which selectors stand above the personal details. For a new "Client", an administrator
// gets server and master while others get none. For "Master's Client", the session alone decides
// and edit mode plays no part: a master picks only a master, anyone else picks both.
PersonalDetailsSelectorRow personalDetailsSelectorRow(const UserFormState& state,
                                                      const UserFormStepSessionRole& session) {
    const QString& kind = state.userType;
    if (kind == QStringLiteral("Master"))
        return !state.isEditMode && !session.isMaster() ? PersonalDetailsSelectorRow::server
                                                        : PersonalDetailsSelectorRow::none;
    if (kind == QStringLiteral("Client")) {
        if (!session.isAdministrator())
            return PersonalDetailsSelectorRow::none;
        return state.isEditMode ? PersonalDetailsSelectorRow::masterOnly : PersonalDetailsSelectorRow::serverAndMaster;
    }
    if (kind == QStringLiteral("Master's Client"))
        return session.isMaster() ? PersonalDetailsSelectorRow::masterOnly
                                  : PersonalDetailsSelectorRow::serverAndMaster;
    return PersonalDetailsSelectorRow::none;
}

// The credit limit is hidden in one case only: editing a "Master" in a session that isn't an
// administrator's. build takes the matching decision through its showCreditLimit flag.
bool personalDetailsShowsCreditLimit(const UserFormState& state, const UserFormStepSessionRole& session) {
    return !(state.isEditMode && state.userType == QStringLiteral("Master") && !session.isAdministrator());
}

// Equity details depend on what the parent may trade, except for a master directly under an
// administrator, who is not tied to such a list. While edit details or the parent's exchanges are
// still loading the answer is no, so it can turn to yes later.
bool showEquityPersonalDetails(const UserFormState& state) {
    if (state.isEditMode && state.isLoadingEditDetails)
        return false;
    if (state.userType == QStringLiteral("Master")) {
        // Trimming and upper-casing make " admin " count as "ADMIN". A parent role that is not set
        // is treated like an administrator parent.
        const QString parent = state.parentRole.value_or(QString()).trimmed().toUpper();
        if (parent.isEmpty() || parent == QStringLiteral("ADMIN") || parent == QStringLiteral("SUPER_ADMIN"))
            return true;
    }
    if (!state.parentExchangeAllowLoaded)
        return false;
    for (const ExchangeAllowItem& item : state.exchangeAllowItems)
        if (item.marketKind.trimmed().toUpper() == QStringLiteral("EQUITY"))
            return true;
    return false;
}

// No value means "no ceiling". That covers both parent details that haven't arrived and a leverage
// below 1, so callers must not read a missing value as zero.
std::optional<qint64> parentMaxLeverage(const UserFormState& state) {
    if (!state.parentPersonalDetails || state.parentPersonalDetails->leverage < 1)
        return std::nullopt;
    return state.parentPersonalDetails->leverage;
}

// Follows the same convention as parentMaxLeverage: a missing or non-positive device count sets no
// ceiling.
std::optional<qint64> parentMaxDevices(const UserFormState& state) {
    if (!state.parentPersonalDetails || state.parentPersonalDetails->maxLoginDevices < 1)
        return std::nullopt;
    return state.parentPersonalDetails->maxLoginDevices;
}

// Returns the first rule that one field breaks, or nothing if it is valid. Blank checks come
// before format and limit checks, so an empty field gets the "can't be empty" message. A key not
// listed here has no error. Messages go into the entries of DesktopPersonalEnterFields::build,
// where they steer Enter.
std::optional<QString> personalDetailsFieldError(const QString& key, const DesktopPersonalEnterTexts& texts,
                                                 const UserFormState& state) {
    // False whenever the text doesn't read as a number or there is no ceiling. A true result
    // therefore proves that the ceiling has a value, which is what lets the credit branches
    // dereference it for their message.
    const auto numberAbove = [](const QString& text, std::optional<double> ceiling) {
        const std::optional<double> value = realFromText(text);
        return value && ceiling && *value > *ceiling;
    };
    if (key == QStringLiteral("name")) {
        if (stepRulesBlank(texts.name))
            return QStringLiteral("Name can't be empty.");
    } else if (key == QStringLiteral("username")) {
        if (stepRulesBlank(texts.username))
            return QStringLiteral("Username can't be empty.");
        if (!Validators::isValidUserCreationUsername(texts.username))
            return QStringLiteral("Username cannot be only numbers.");
    } else if (key == QStringLiteral("password")) {
        if (stepRulesBlank(texts.password))
            return QStringLiteral("Password can't be empty.");
    } else if (key == QStringLiteral("confirmPassword")) {
        if (stepRulesBlank(texts.confirmPassword))
            return QStringLiteral("Confirm password can't be empty.");
        // The two passwords are compared exactly as typed, without trimming, so a trailing space
        // in one of them counts as a mismatch. The investor pair below works in the same way.
        if (texts.confirmPassword != texts.password)
            return QStringLiteral("Password and confirm password do not match.");
    } else if (key == QStringLiteral("investorPassword")) {
        if (stepRulesBlank(texts.investorPassword))
            return QStringLiteral("Investor password can't be empty.");
    } else if (key == QStringLiteral("confirmInvestorPassword")) {
        if (stepRulesBlank(texts.confirmInvestorPassword))
            return QStringLiteral("Confirm investor password can't be empty.");
        if (texts.confirmInvestorPassword != texts.investorPassword)
            return QStringLiteral("Investor password and confirm investor password do not match.");
    } else if (key == QStringLiteral("credit")) {
        const QString text = texts.credit.trimmed();
        if (text.isEmpty())
            return QStringLiteral("Credit can't be empty.");
        // Runs before the comparison with the parent so that only plain digits reach the number
        // reader. "1e5", "-20" and "10.5" stop here, as does a text longer than the digit limit.
        if (!stepRulesDigits(text, kMaxCreditAmountDigits))
            return QStringLiteral("Credit must contain numbers only (0–9).");
        const auto ceiling = UserFormPersonalDetails::parentMaxCredit(state);
        if (numberAbove(text, ceiling))
            return ErrStr::userFormCreditExceedsParent(*ceiling);
    } else if (key == QStringLiteral("creditLimit")) {
        const QString text = texts.creditLimit.trimmed();
        if (text.isEmpty())
            return QStringLiteral("Credit limit can't be empty.");
        if (!stepRulesDigits(text, kMaxCreditAmountDigits))
            return QStringLiteral("Credit limit must contain numbers only (0–9).");
        const auto ceiling = UserFormPersonalDetails::parentMaxCreditLimitPerClient(state);
        if (numberAbove(text, ceiling))
            return ErrStr::userFormCreditLimitExceedsParent(*ceiling);
    } else if (key == QStringLiteral("cutOff")) {
        // Optional field: blank is valid. Otherwise 50 and 100 are both allowed, 49.5 gets the "at
        // least 50%" message, and 101 or a text that isn't a number gets the range message.
        const QString text = texts.cutOff.trimmed();
        if (text.isEmpty())
            return std::nullopt;
        const std::optional<double> value = realFromText(text);
        if (value && *value >= 50 && *value <= 100)
            return std::nullopt;
        if (value && *value < 50)
            return QStringLiteral("Cut off must be at least 50%.");
        return QStringLiteral("Cut off must be between 50% and 100%.");
    } else if (key == QStringLiteral("leverage")) {
        // The only field read from the form state instead of the typed texts, as it is chosen and
        // not typed.
        if (!state.leverage || stepRulesBlank(*state.leverage))
            return QStringLiteral("Leverage can't be empty.");
    } else if (key == QStringLiteral("allowedDevice")) {
        const QString text = texts.allowedDevice.trimmed();
        if (text.isEmpty())
            return QStringLiteral("Allowed device can't be empty.");
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // The parent's limit is tested before the fixed limit of 10, so it decides the message.
        // With a parent maximum of 3, entering 12 names the parent's limit; with none, 12 gets the
        // general message. A text that isn't a number skips this test and is caught by the next
        // one.
        if (const auto maximum = parentMaxDevices(state); maximum && ok && value > *maximum)
            return ErrStr::userFormAllowedDeviceExceedsParent(*maximum);
        if (!ok || value < 1 || value > 10)
            return QStringLiteral("Max allow device 10.");
    } else if (key == QStringLiteral("remark")) {
        const QString text = texts.remark.trimmed();
        if (!text.isEmpty() && !Validators::isAlphanumeric(text))
            return QStringLiteral("Remark can only contain letters and numbers.");
    }
    return std::nullopt;
}

// Lists the fields in the order and rows that Enter should follow, each with its current error.
// advanceOnEnter relies on both the sequence of add calls and the row numbers, so moving a field
// on screen means moving it here too. The list is a snapshot and must be rebuilt after a text or
// the state changes.
QList<CreateUserEnterField> DesktopPersonalEnterFields::build(const Flags& flags, const UserFormState& state,
                                                              const DesktopPersonalEnterTexts& texts) {
    QList<CreateUserEnterField> out;
    int row = 0;
    // row is captured by reference, so each field takes the number current at the time of the
    // call. Raising row between calls is what starts a new line.
    const auto add = [&](const QString& key, bool focusable = true) {
        out << stepRulesEntry(key, row, personalDetailsFieldError(key, texts, state), focusable);
    };
    // Adds its row and moves on to the next only if the investor password is enabled. When it
    // isn't, the following fields take over the row number and no gap arises.
    const auto investor = [&] {
        if (!state.investorPasswordEnabled)
            return;
        add(QStringLiteral("investorPassword"));
        add(QStringLiteral("confirmInvestorPassword"));
        ++row;
    };
    // A dropdown can't take the typing focus, so Enter passes over it unless it has an error to
    // show.
    const bool deviceFocusable = !flags.allowedDeviceIsDropdown;
    // A client's rows from its passwords down, the same whether it is created or edited as a
    // master's client.
    const auto clientFromThePasswords = [&] {
        add(QStringLiteral("password"));
        add(QStringLiteral("confirmPassword"));
        ++row;
        investor();
        add(QStringLiteral("cutOff"));
        // Leverage is listed although it can't take focus, so that a missing choice is still
        // noticed and reported when Enter passes its row.
        add(QStringLiteral("leverage"), false);
        ++row;
        add(QStringLiteral("allowedDevice"), deviceFocusable);
        add(QStringLiteral("remark"));
    };
    const QString& kind = state.userType;
    const bool edit = state.isEditMode;
    if (kind == QStringLiteral("Master") && !edit) {
        add(QStringLiteral("name"));
        add(QStringLiteral("username"));
        ++row;
        add(QStringLiteral("password"));
        add(QStringLiteral("confirmPassword"));
        ++row;
        investor();
        add(QStringLiteral("credit"));
        ++row;
        add(QStringLiteral("leverage"), false);
        if (flags.showCreditLimit)
            add(QStringLiteral("creditLimit"));
        ++row;
        // For a new master the remark comes before the device count, the other way round from a
        // client's rows, so Enter goes from remark to device here.
        add(QStringLiteral("remark"));
        add(QStringLiteral("allowedDevice"), deviceFocusable);
    } else if (kind == QStringLiteral("Master")) {
        add(QStringLiteral("name"));
        ++row;
        add(QStringLiteral("leverage"), false);
        if (flags.showCreditLimit)
            add(QStringLiteral("creditLimit"));
        ++row;
        add(QStringLiteral("allowedDevice"), deviceFocusable);
    } else if (edit && kind == QStringLiteral("Master's Client")) {
        // When a master's client is edited, name and credit share the first row and there is no
        // username. On creation, credit has a row to itself below name and username.
        add(QStringLiteral("name"));
        add(QStringLiteral("credit"));
        ++row;
        clientFromThePasswords();
    } else if (edit) {
        // Takes in each remaining kind in edit mode, a plain "Client" among them. Passwords,
        // credit and remark are not part of this walk.
        add(QStringLiteral("name"));
        ++row;
        add(QStringLiteral("cutOff"));
        add(QStringLiteral("leverage"), false);
        ++row;
        add(QStringLiteral("allowedDevice"), deviceFocusable);
    } else {
        // Creation of anything that isn't a "Master", so "Client" and "Master's Client" share this
        // layout.
        add(QStringLiteral("name"));
        add(QStringLiteral("username"));
        ++row;
        add(QStringLiteral("credit"));
        ++row;
        clientFromThePasswords();
    }
    // Row 100 lies beyond the highest number reached above, which is 5, so the sharing fields come
    // last in each layout. They are entered without an error because their texts are not among
    // those checked here.
    if (flags.bridgeHasSharing) {
        out << stepRulesEntry(QStringLiteral("plSharing"), 100, std::nullopt);
        out << stepRulesEntry(QStringLiteral("brokerageSharing"), 100, std::nullopt);
    }
    return out;
}

// Goes by list order, not by the current field. Faulty fields that can't take focus are passed
// over, so an empty result doesn't mean that the fields are free of errors.
std::optional<QString> DesktopPersonalEnterFields::firstPendingFocusable(const QList<CreateUserEnterField>& fields) {
    for (const CreateUserEnterField& field : fields)
        if (field.focusable && field.hasError)
            return field.key;
    return std::nullopt;
}

// Searches from the end, so trailing fields that can't take focus don't hide the last one that
// can. A list with nothing to focus gives false for each key.
bool DesktopPersonalEnterFields::isLastFocusable(const QString& key, const QList<CreateUserEnterField>& fields) {
    for (qsizetype i = fields.size() - 1; i >= 0; --i)
        if (fields[i].focusable)
            return fields[i].key == key;
    return false;
}

// The gate for the checks in this group: they hold only while creating one of the three kinds and
// only on the "Personal Details" step. Elsewhere allowsNext lets the user go on.
bool PersonalDetailsCreateRequirements::applies(const UserFormState& state) {
    const QString& kind = state.userType;
    return !state.isEditMode && currentStepTitle(state) == QStringLiteral("Personal Details") &&
           (kind == QStringLiteral("Master") || kind == QStringLiteral("Client") ||
            kind == QStringLiteral("Master's Client"));
}

// Only the exact parent role "MASTER" lifts the need for a server. A role that isn't set yet still
// requires one.
bool PersonalDetailsCreateRequirements::serverRequired(const UserFormState& state) {
    return state.parentRole.value_or(QString()) != QStringLiteral("MASTER");
}

// A "Master's Client" needs a master under each parent. A "Client" needs one only where a server
// is needed too, so under a "MASTER" parent it needs neither.
bool PersonalDetailsCreateRequirements::masterRequired(const UserFormState& state) {
    return state.userType == QStringLiteral("Master's Client") ||
           (state.userType == QStringLiteral("Client") && serverRequired(state));
}

bool PersonalDetailsCreateRequirements::selectorsReady(const UserFormState& state) {
    if (serverRequired(state) && !stepRulesPresent(state.selectedServer))
        return false;
    if (masterRequired(state) && !stepRulesPresent(state.selectedMaster))
        return false;
    return true;
}

// Finds the first group with a blank field, in the order identity, passwords, investor, credit,
// leverage. Only blankness counts, so a credit of "abc" is complete here and is left to
// personalDetailsFieldError. An empty result can also mean that the step doesn't apply or that
// server or master is still to be chosen.
std::optional<PersonalDetailsCreateRequirements::Group>
PersonalDetailsCreateRequirements::firstIncomplete(const UserFormState& state) {
    if (!applies(state) || !selectorsReady(state))
        return std::nullopt;
    // Takes pointers so the texts aren't copied into the list. They point into state, which
    // outlives the call.
    const auto all = [](std::initializer_list<const QString*> values) {
        for (const QString* value : values)
            if (stepRulesBlank(*value))
                return false;
        return true;
    };
    if (!all({&state.name, &state.username}))
        return Group::identity;
    if (!all({&state.password, &state.confirmPassword}))
        return Group::passwords;
    if (state.investorPasswordEnabled && !all({&state.investorPassword, &state.confirmInvestorPassword}))
        return Group::investor;
    // The credit limit is demanded for a "Master" only; for the other kinds a blank one doesn't
    // hold the form up.
    if (!all({&state.credit}) || (state.userType == QStringLiteral("Master") && !all({&state.creditLimit})))
        return Group::credit;
    if (!stepRulesPresent(state.leverage) || !all({&state.allowedDevice}))
        return Group::leverage;
    return std::nullopt;
}

// Checks the selectors itself because firstIncomplete returns the same empty result for "selectors
// missing" as for "all filled in". Without this test the step could be left with no server chosen.
bool PersonalDetailsCreateRequirements::allowsNext(const UserFormState& state) {
    if (!applies(state))
        return true;
    if (!selectorsReady(state))
        return false;
    return !firstIncomplete(state) && !RentalQuotaSectionRules::blocksContinue(state.rentalQuota);
}

// Holds back the "required" message while both seat fields are blank, so an untouched form doesn't
// open with an error. The comparison uses the exact wording returned by
// RentalQuotaRules::validate, so the two texts must be changed together. blocksContinue does not
// depend on this message.
std::optional<QString> RentalQuotaSectionRules::visibleMessage(const RentalQuotaForm& form) {
    std::optional<QString> message = RentalQuotaRules::validate(form);
    if (message == QStringLiteral("master_quota and client_quota are required") && stepRulesBlank(form.masterQuota) &&
        stepRulesBlank(form.clientQuota))
        return std::nullopt;
    return message;
}

// Says whether the seat quota keeps the user on the step. It works from the parsed numbers and not
// from a message, so it can block while visibleMessage is silent.
bool RentalQuotaSectionRules::blocksContinue(const RentalQuotaForm& form) {
    // Has to come before the loaded test, which would otherwise let a new user through while the
    // quota is still being fetched. In edit mode loading doesn't block.
    if (form.loading && form.isCreate)
        return true;
    if (!form.loaded || form.mode == RentalQuotaMode::hidden)
        return false;
    const auto master = RentalQuotaRules::parsed(form.masterQuota);
    const auto client = RentalQuotaRules::parsed(form.clientQuota);
    switch (form.mode) {
    case RentalQuotaMode::hidden:
        return false;
    case RentalQuotaMode::adminMainMaster:
        return form.isCreate && form.switchOn && (!master || !client);
    case RentalQuotaMode::assignSeats:
        if (!form.isCreate)
            return false;
        if (!master || !client)
            return true;
        // The new master takes a seat itself, hence the extra 1. With 5 seats left, assigning 4
        // passes because 4 + 1 is 5, while assigning 5 needs 6 and blocks. If the number left
        // isn't known, this check is skipped.
        if (form.parentMasterSeatsLeft &&
            (*form.parentMasterSeatsLeft < 1 || *form.parentMasterSeatsLeft < *master + 1))
            return true;
        // Client seats carry no extra seat: with 10 left, assigning 10 is allowed and 11 blocks.
        return form.parentClientSeatsLeft && *form.parentClientSeatsLeft < *client;
    case RentalQuotaMode::clientSeat:
        return form.remainingClientQuota < 1;
    }
    return false;
}

// Title and value pairs for the summary. Modes without an own branch give an empty list, and a
// main master with the switch off gives only "Rental: Off", without seat lines.
QList<QPair<QString, QString>> RentalQuotaSectionRules::previewLines(const RentalQuotaForm& form) {
    QList<QPair<QString, QString>> lines;
    const auto seats = [&] {
        lines << qMakePair(QStringLiteral("Master seats"), RentalQuotaRules::seatText(form.masterQuota));
        lines << qMakePair(QStringLiteral("Client seats"), RentalQuotaRules::seatText(form.clientQuota));
    };
    if (form.mode == RentalQuotaMode::adminMainMaster) {
        lines << qMakePair(QStringLiteral("Rental"), form.switchOn ? QStringLiteral("On") : QStringLiteral("Off"));
        if (form.switchOn)
            seats();
    } else if (form.mode == RentalQuotaMode::assignSeats) {
        lines << qMakePair(QStringLiteral("Rental"), QStringLiteral("On"));
        seats();
    }
    return lines;
}

bool RentalQuotaSectionRules::showsSeatFields(const RentalQuotaForm& form) {
    return form.mode == RentalQuotaMode::assignSeats ||
           (form.mode == RentalQuotaMode::adminMainMaster && form.switchOn);
}

// Words the help text from the mode and from whether the user is being created; other modes get an
// empty text. The numbers are passed to a single arg call, so a replaced value is never searched
// again for place markers.
QString RentalQuotaSectionRules::seatHint(const RentalQuotaForm& form) {
    const auto n = [](qint64 value) { return QString::number(value); };
    if (form.mode == RentalQuotaMode::adminMainMaster) {
        if (form.isCreate)
            return QStringLiteral("Rental is on for this master. Set the master seats and client seats.");
        return QStringLiteral("Master seats used %1, %2 left. Client seats used %3, %4 left.")
            .arg(n(form.usedMasterQuota), n(form.remainingMasterQuota), n(form.usedClientQuota),
                 n(form.remainingClientQuota));
    }
    if (form.mode == RentalQuotaMode::assignSeats) {
        if (form.isCreate) {
            QString text = QStringLiteral("This create uses 1 master seat plus the seats you assign.");
            // The master seats left decide whether the sentence appears at all. Once it does, an
            // unknown number of client seats is shown as 0.
            if (form.parentMasterSeatsLeft)
                text += QStringLiteral(" Master seats left %1. Client seats left %2.")
                            .arg(n(*form.parentMasterSeatsLeft), n(form.parentClientSeatsLeft.value_or(0)));
            return text;
        }
        return QStringLiteral("Used master seats %1. Used client seats %2. Parent master seats left %3. Parent client "
                              "seats left %4.")
            .arg(n(form.usedMasterQuota), n(form.usedClientQuota), n(form.parentMasterSeatsLeft.value_or(0)),
                 n(form.parentClientSeatsLeft.value_or(0)));
    }
    return {};
}

// The share available is what the upline leaves over: an upline of 30 gives "Max: 70%", and one of
// 100 gives a maximum of 0. Above 100 there is no sensible maximum, so no hint is returned.
std::optional<QString> SharingStepRules::maxOurShareHint(double uplineShare) {
    if (100 - uplineShare < 0)
        return std::nullopt;
    return QStringLiteral("Max: ") + numberToText(100 - uplineShare) + QStringLiteral("%");
}

// Splits 100 percent three ways as the user types. With an upline of 30 and a share of 20, the
// downline is 50. A text that doesn't read as a number counts as 0, and the downline isn't
// clamped, so a share that is too high gives a negative one.
QString SharingStepRules::breakdownLabel(const QString& shareText, double uplineShare) {
    const double ours = realFromText(shareText).value_or(0);
    const double downline = (100 - uplineShare) - ours;
    return QStringLiteral("Our: %1 | Downline: %2 | Upline: %3")
        .arg(numberToText(ours), numberToText(downline), numberToText(uplineShare));
}

QString SharingStepRules::tooHighMessage(const QString& key, double uplineShare) {
    return key == QStringLiteral("plSharing") ? ErrStr::userFormPlSharingExceedsDownline(100 - uplineShare)
                                              : ErrStr::userFormBrokerageSharingExceedsDownline(100 - uplineShare);
}

// A blank share is an error only in edit mode, with the message supplied by the caller. Only whole
// numbers are read, so "12.5" gets the range message. The upline's part is checked last: with an
// upline of 30, 70 passes and 71 is too high.
std::optional<QString> SharingStepRules::shareError(const QString& text, double uplineShare, bool editMode,
                                                    const QString& emptyMessage, const QString& key) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return editMode ? std::optional<QString>(emptyMessage) : std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0 || value > 100)
        return QStringLiteral("Sharing percentage must be between 1% and 100%.");
    if ((100 - uplineShare) - value < 0)
        return tooHighMessage(key, uplineShare);
    return std::nullopt;
}

// Adds the two triggers that the master screen shows in addition to the given definitions. An
// empty list stays empty, so the extra rows never appear on their own.
QList<TriggerSettingDefinition>
TriggerStepRows::withMasterScreenOnlyTriggers(const QList<TriggerSettingDefinition>& defs) {
    if (defs.isEmpty())
        return defs;
    // Keys are compared in canonical form, so a trigger already present under another spelling of
    // its key isn't added a second time.
    QSet<QString> keys;
    for (const TriggerSettingDefinition& def : defs)
        keys.insert(TriggerSettingKeyUtil::canonical(def.key));
    const auto screenOnly = [](int id, const char* key, const char* label, int order) {
        TriggerSettingDefinition def;
        def.id = id;
        def.key = QString::fromLatin1(key);
        def.label = QString::fromLatin1(label);
        def.role = QStringLiteral("MASTER");
        def.sortOrder = order;
        def.valueType = QStringLiteral("boolean");
        def.defaultValue = false;
        def.iconKey = def.key;
        def.parentCheckEnabled = false;
        return def;
    };
    QList<TriggerSettingDefinition> out = defs;
    bool added = false;
    for (const TriggerSettingDefinition& def : {screenOnly(-1001, "can_trade_for_client", "Can Trade For Client", 1000),
                                                screenOnly(-1002, "add_master", "Add Master", 1001)}) {
        if (keys.contains(TriggerSettingKeyUtil::canonical(def.key)))
            continue;
        out << def;
        added = true;
    }
    return added ? out : defs;
}

QString TriggerStepRows::roleFor(TriggerStepVariant variant) {
    switch (variant) {
    case TriggerStepVariant::admin:
        return QStringLiteral("ADMIN");
    case TriggerStepVariant::master:
        return QStringLiteral("MASTER");
    case TriggerStepVariant::client:
        return QStringLiteral("CLIENT");
    }
    return {};
}

// Builds one row per trigger definition, in definition order, with its value and whether it may be
// changed. The variant picks the definitions and decides whether the parent's settings matter; the
// admin variant ignores them.
QList<TriggerStepRow> TriggerStepRows::rows(TriggerStepVariant variant, const UserFormState& state) {
    QList<TriggerSettingDefinition> defs;
    switch (variant) {
    case TriggerStepVariant::admin:
        defs = state.adminTriggerDefinitions;
        break;
    case TriggerStepVariant::master:
        defs = withMasterScreenOnlyTriggers(state.adminTriggerDefinitions);
        break;
    case TriggerStepVariant::client:
        defs = UserFormTriggerRules::visibleAdminTriggerDefinitions(state);
        break;
    }
    // True only if the parent is a "MASTER" and its trigger settings are known. It applies to the
    // master variant, as the client variant passes true in each case.
    const bool masterRule =
        !state.parentTriggerSettingsByKey.isEmpty() && state.parentRole.value_or(QString()) == QStringLiteral("MASTER");
    const bool cutOff = UserFormTriggerRules::hasCutOffForAutoSquareOff(state);
    QList<TriggerStepRow> rows;
    for (const TriggerSettingDefinition& def : defs) {
        TriggerStepRow row;
        row.definition = def;
        row.lockedOn = UserFormTriggerRules::isLockedOnTriggerKey(state, def.key);
        const std::optional<bool> chosen = UserFormTriggerRules::resolveValue(state.triggerSettings, def.key);
        // Used when the user hasn't chosen a value. On creation, the triggers recognised by
        // isFreshLimitSlTriggerKey start switched on whatever their definition says; in edit mode
        // the definition's default holds.
        const bool fallback =
            (!state.isEditMode && UserFormTriggerRules::isFreshLimitSlTriggerKey(def.key)) ? true : def.defaultValue;
        if (variant == TriggerStepVariant::admin) {
            row.editable = !row.lockedOn;
            row.value = row.lockedOn || chosen.value_or(def.defaultValue);
        } else {
            // For a client with a cut-off, the auto square-off trigger may be changed even where
            // the parent wouldn't allow it. A locked trigger still stays locked.
            row.cutOffOverride = variant == TriggerStepVariant::client && cutOff &&
                                 UserFormTriggerRules::isAutoSquareOffTriggerKey(def.key);
            const bool parentAllows = ParentUserConstraintsUtil::isTriggerEditableByParent(
                def.key, state.parentTriggerSettingsByKey, variant == TriggerStepVariant::client ? true : masterRule);
            row.editable = !row.lockedOn && (row.cutOffOverride || parentAllows);
            // The order of these cases is the order of precedence. Locked is on regardless of the
            // choice, a cut-off override is on unless switched off, and an editable trigger takes
            // the choice or the fallback. Otherwise it is off: a stored "on" that the parent
            // doesn't allow is shown as off.
            if (row.lockedOn)
                row.value = true;
            else if (row.cutOffOverride)
                row.value = chosen.value_or(true);
            else if (row.editable)
                row.value = chosen.value_or(fallback);
            else
                row.value = false;
        }
        rows << row;
    }
    return rows;
}

// Gathers the load failures that matter to the sections now on screen, one per line in the map's
// order. Without sections there is nothing to tell.
QString userFormLoadProblemsOn(const UserFormState& state, const QStringList& sectionTitles) {
    if (sectionTitles.isEmpty())
        return QString();
    const auto on = [&](std::initializer_list<const char*> titles) {
        for (const char* title : titles)
            if (sectionTitles.contains(QLatin1String(title)))
                return true;
        return false;
    };
    QStringList told;
    for (auto it = state.loadProblems.cbegin(); it != state.loadProblems.cend(); ++it) {
        bool shown = false;
        switch (it.key()) {
        case UserFormLoad::leverage:
            // Leverage options matter only for user types that choose a leverage, so for the
            // others a failed load isn't mentioned even on "Personal Details".
            shown = UserFormParentRules::choosesLeverage(state.userType) && on({"Personal Details"});
            break;
        case UserFormLoad::parentLimits:
            // Parent limits aren't tied to one section, so their failure is told on each step that
            // has a section title.
            shown = true;
            break;
        case UserFormLoad::exchangeSettingOptions:
            shown = on({"Exchange Setting"});
            break;
        case UserFormLoad::triggerDefinitions:
            // Either of the two titles counts, so the message appears whichever one the step
            // carries.
            shown = on({"Triggers Setting", "Trigger Settings"});
            break;
        }
        if (shown)
            told.append(it.value());
    }
    return told.join(u'\n');
}

} // namespace brakenvale
