#pragma once

#include "features/users/domain/user_form_state.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One field of a step that takes part in the Enter navigation, in reading order (row by row,
// left to right).
struct CreateUserEnterField {
    QString key{};
    int row = 0;
    std::optional<QString> errorText{};
    bool hasError = false;
    bool focusable = true;
    bool operator==(const CreateUserEnterField&) const = default;
};

// What one Enter press yields: the field to move to, the field to flag and the message to show.
struct CreateUserEnterResult {
    std::optional<QString> focusKey{};
    std::optional<QString> errorKey{};
    std::optional<QString> message{};
    bool operator==(const CreateUserEnterResult&) const = default;
};

// Enter in the field `currentKey`: a faulty field is flagged where it stands; otherwise the
// first faulty field before it on its row, then the next focusable field of the row, then the
// first later row with a focusable or faulty non-focusable field decides.
CreateUserEnterResult advanceOnEnter(const QString& currentKey, const QList<CreateUserEnterField>& fields);

// The signed-in user as the step views need it. The role tests go through `UserRoles`, so the
// server's spellings ("ADMIN", "SUPER_ADMIN") count as well as the display ones.
struct UserFormStepSessionRole {
    QString role{};
    bool isAdmin = false;
    bool isSuperadmin = false;

    bool isAdministrator() const;
    bool isMaster() const;
    bool operator==(const UserFormStepSessionRole&) const = default;
};

// One trading server offered to the wizard: the session's list, without interpretation.
struct UserFormServerRecord {
    qint64 id = 0;
    QString name{};
    QString logo{};
    bool operator==(const UserFormServerRecord&) const = default;
};

// The server list of the personal details step; the signed-in user's own server is never offered.
class UserCreationServerOptions {
public:
    static QList<UserFormServerRecord> excludingSession(const QList<UserFormServerRecord>& records,
                                                        const std::optional<QString>& sessionServerId);
    static QStringList namesFrom(const QList<UserFormServerRecord>& records,
                                 const std::optional<QString>& sessionServerId);
    static TextMap logoByNameFrom(const QList<UserFormServerRecord>& records,
                                  const std::optional<QString>& sessionServerId);
    static QStringList filterNames(const QStringList& names, const TextMap& serverIdByName,
                                   const std::optional<QString>& sessionServerId);
    static std::optional<QString> visibleSelection(const std::optional<QString>& selected, const QStringList& options);
    // The positive id of a server name: the records first (names compared trimmed, ignoring
    // case), then the map exactly, then the map ignoring case.
    static std::optional<QString> idForName(const QString& name, const TextMap& serverIdByName,
                                            const QList<UserFormServerRecord>& records);
    static std::optional<QString> nameForServerId(const QString& id, const TextMap& serverIdByName,
                                                  const QList<UserFormServerRecord>& records);
};

// The master choice: labels shown, ids kept.
class UserFormMasterChoice {
public:
    static QStringList labels(const UserFormState& state);
    static std::optional<QString> shownSelection(const UserFormState& state);
    // The id of a chosen label: the first id whose label it is, else the text itself when it
    // is an id; none otherwise.
    static std::optional<QString> idForLabel(const UserFormState& state, const QString& label);
};

// What the personal details step shows for the signed-in user and the wizard's kind and mode.
enum class PersonalDetailsSelectorRow { none, server, serverAndMaster, masterOnly };
PersonalDetailsSelectorRow personalDetailsSelectorRow(const UserFormState& state,
                                                      const UserFormStepSessionRole& session);
// False only when a Master is edited by someone who may not upload positions (not an administrator).
bool personalDetailsShowsCreditLimit(const UserFormState& state, const UserFormStepSessionRole& session);
// The equity fields of the step: not while an edit still loads; for a Master under an
// administrator (or no parent role); else once the parent's exchanges are known, when one of
// them is an equity market.
bool showEquityPersonalDetails(const UserFormState& state);
// The parent's leverage and device maxima; a value below 1 or no parent record counts as none.
std::optional<qint64> parentMaxLeverage(const UserFormState& state);
std::optional<qint64> parentMaxDevices(const UserFormState& state);

// The texts of the step's boxes at one moment, untrimmed. `allowedDevice` is the state's value
// trimmed when that is not blank, else the box's text.
struct DesktopPersonalEnterTexts {
    QString name{};
    QString username{};
    QString password{};
    QString confirmPassword{};
    QString investorPassword{};
    QString confirmInvestorPassword{};
    QString credit{};
    QString creditLimit{};
    QString cutOff{};
    QString remark{};
    QString allowedDevice{};
};

// The check of one personal details field, as Enter words it; none when the field passes.
std::optional<QString> personalDetailsFieldError(const QString& key, const DesktopPersonalEnterTexts& texts,
                                                 const UserFormState& state);

// The Enter-field list of the personal details step for the state's kind and mode.
class DesktopPersonalEnterFields {
public:
    struct Flags {
        bool allowedDeviceIsDropdown = false;
        bool bridgeHasSharing = false;
        bool showCreditLimit = true;
    };
    static QList<CreateUserEnterField> build(const Flags& flags, const UserFormState& state,
                                             const DesktopPersonalEnterTexts& texts);
    static std::optional<QString> firstPendingFocusable(const QList<CreateUserEnterField>& fields);
    // The keyboard's done action belongs to the last focusable entry.
    static bool isLastFocusable(const QString& key, const QList<CreateUserEnterField>& fields);
};

// When the wizard may leave the personal details step of a new user.
class PersonalDetailsCreateRequirements {
public:
    enum class Group { identity, passwords, investor, credit, leverage };
    static bool applies(const UserFormState& state);
    static bool serverRequired(const UserFormState& state);
    static bool masterRequired(const UserFormState& state);
    static bool selectorsReady(const UserFormState& state);
    static std::optional<Group> firstIncomplete(const UserFormState& state);
    static bool allowsNext(const UserFormState& state);
};

// The rental section's reading of the rental form.
class RentalQuotaSectionRules {
public:
    // The rule's message, except the "required" one while both seat texts are blank.
    static std::optional<QString> visibleMessage(const RentalQuotaForm& form);
    static bool blocksContinue(const RentalQuotaForm& form);
    static QList<QPair<QString, QString>> previewLines(const RentalQuotaForm& form);
    // The line under the seat fields (empty when the mode shows no seat fields).
    static QString seatHint(const RentalQuotaForm& form);
    static bool showsSeatFields(const RentalQuotaForm& form);
};

// The profit-and-loss sharing step's figures for a share text and the upline's share.
class SharingStepRules {
public:
    // "Max: " and 100 - upline, then "%"; none when the upline takes more than 100.
    static std::optional<QString> maxOurShareHint(double uplineShare);
    static QString breakdownLabel(const QString& shareText, double uplineShare);
    // The error Enter reports for the share text of `key` ("plSharing" or "brokerageSharing");
    // `emptyMessage` in edit mode only.
    static std::optional<QString> shareError(const QString& text, double uplineShare, bool editMode,
                                             const QString& emptyMessage, const QString& key);
    static QString tooHighMessage(const QString& key, double uplineShare);
};

// What a page of the wizard holding `sectionTitles` says of the catalogue reads that did not end
// whole, one to a line: each is told on the pages that rest on it (the leverage read on the
// personal details of a kind that chooses a leverage, the parent's limits on every page, the
// exchange setting options and the trigger definitions on their own steps). Empty when none is.
QString userFormLoadProblemsOn(const UserFormState& state, const QStringList& sectionTitles);

// The trigger rows of one wizard kind.
enum class TriggerStepVariant { admin, master, client };
struct TriggerStepRow {
    TriggerSettingDefinition definition{};
    bool lockedOn = false;
    bool cutOffOverride = false;
    bool editable = true;
    bool value = false;
    bool operator==(const TriggerStepRow&) const = default;
};
class TriggerStepRows {
public:
    // The master step's two switches that stay on screen: never sent to the server (their ids
    // are not positive).
    static QList<TriggerSettingDefinition> withMasterScreenOnlyTriggers(const QList<TriggerSettingDefinition>& defs);
    static QString roleFor(TriggerStepVariant variant);
    static QList<TriggerStepRow> rows(TriggerStepVariant variant, const UserFormState& state);
};

} // namespace brakenvale
