/*
 * Decides the starting values and limits of a user form: which parent or master a new user hangs
 * under, which leverage, device counts and trigger settings the parent permits, and which credit
 * and shares are filled in. Every rule is a static function working from its arguments and the
 * constants here, so calls need no fixed order. Ids and amounts travel as text; they are trimmed,
 * parsed when a number is needed, and an empty optional means no answer. The parent rules build on
 * one usable-id test, and the credit and share rules on an exact match of the user kind.
 */
#include "features/users/domain/user_creation_defaults.h"

#include "core/session/trigger_setting_key_util.h"
#include "core/utils/number_to_text.h"
#include "core/utils/user_roles.h"
#include "features/hierarchy/domain/session_user_scope.h"

#include <cmath>

namespace brakenvale {
namespace {

// Kinds are compared exactly, with case and spaces counting, so "master" matches none of these. A
// changed spelling here must also change wherever the user kind passed in is produced.
const QString kDefaultsMasterKind = QStringLiteral("Master");
const QString kDefaultsClientKind = QStringLiteral("Client");
const QString kDefaultsMastersClientKind = QStringLiteral("Master's Client");

// Tests and trims in one step, so callers can chain sources with "if (auto id = ...)" and fall
// through to the next one on none, blank or "0".
std::optional<QString> usableTrimmedId(const std::optional<QString>& id) {
    if (!id || !UserCreationParentId::isUsableId(*id))
        return std::nullopt;
    return id->trimmed();
}

// " 42 " gives 42; "0", "-3", "4.5", blank text and a number too large for 64 bits all give none.
std::optional<qint64> defaultsPositiveIntegerOf(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

// The test is on text, not on a numeric value: "0" is refused after trimming, while "00" or a user
// name passes.
bool UserCreationParentId::isUsableId(const QString& id) {
    const QString trimmed = id.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

QString UserCreationParentId::sessionParentProfileId(const std::optional<SessionUserData>& sessionUser,
                                                     const std::optional<QString>& storedProfileId,
                                                     const std::optional<QString>& storedUserId) {
    if (sessionUser) {
        if (auto id = usableTrimmedId(sessionUser->profileId))
            return *id;
    }
    if (auto id = usableTrimmedId(storedProfileId))
        return *id;
    // The source is picked by presence, before usability is tested: a session user id of "0" still
    // wins over a stored "7", and the result is then "0".
    const std::optional<QString> userId = sessionUser && sessionUser->userId ? sessionUser->userId : storedUserId;
    if (auto id = usableTrimmedId(userId))
        return *id;
    // This fallback is itself an unusable id, so a caller can recognise it with isUsableId, as
    // mastersClientCreateParents does.
    return QStringLiteral("0");
}

QSet<QString> UserCreationParentId::sessionActorIds(const std::optional<QString>& extraId,
                                                    const QSet<QString>& sessionIdentifiers) {
    // Works on a copy, so the caller's set stays as it was.
    QSet<QString> out = sessionIdentifiers;
    if (auto id = usableTrimmedId(extraId))
        out.insert(*id);
    return out;
}

bool UserCreationParentId::isSessionActorId(const QString& id, const std::optional<QString>& extraId,
                                            const QSet<QString>& sessionIdentifiers) {
    if (!isUsableId(id))
        return false;
    const QString trimmed = id.trimmed();
    const QSet<QString> own = sessionActorIds(extraId, sessionIdentifiers);
    // The lower-case lookup lets "AB12" match a stored user name "ab12". It runs one way only: the
    // ids in the set are not lowered, so "ab12" does not match an extra id "AB12".
    return own.contains(trimmed) || own.contains(trimmed.toLower());
}

std::optional<qint64> UserCreationParentId::clientMasterId(const std::optional<QString>& parentUserId,
                                                           const std::optional<QString>& selectedMaster,
                                                           const QString& userType) {
    const std::optional<qint64> chosen = defaultsPositiveIntegerOf(selectedMaster);
    // Returns even when nothing was chosen, so a Master's Client without a master gets none
    // instead of silently falling to the parent id below.
    if (userType == kDefaultsMastersClientKind)
        return chosen;
    if (chosen)
        return chosen;
    if (!parentUserId)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = parentUserId->trimmed().toLongLong(&ok);
    // Any integer is accepted here, unlike the chosen master: a parent id of "0" gives 0, and only
    // unreadable text gives none.
    return ok ? std::optional<qint64>(parent) : std::nullopt;
}

bool UserCreationParentId::isMastersClientUsingLoginMaster(bool isEditMode, std::optional<qint64> masterId,
                                                           const std::optional<QString>& parentRole,
                                                           const std::optional<QString>& parentUserId,
                                                           const std::optional<QString>& sessionActorProfileId,
                                                           const QString& userType,
                                                           const QSet<QString>& sessionIdentifiers) {
    // The presence test must come before the dereference, and the later use of the master id
    // relies on this exit too.
    if (userType != kDefaultsMastersClientKind || isEditMode || !masterId || *masterId < 1)
        return false;
    if (!parentRole || parentRole->trimmed().toUpper() != QLatin1String("MASTER"))
        return false;
    // The parent id stands in only when the profile id is absent; a present but blank profile id
    // is still taken and then adds nothing to the session identifiers.
    const std::optional<QString> extra = sessionActorProfileId ? sessionActorProfileId : parentUserId;
    return isSessionActorId(QString::number(*masterId), extra, sessionIdentifiers);
}

// Outside a master session a usable id fills both fields, so " 12 " gives "12" twice. In a master
// session, or with an unusable id, the parent stays empty and the actor id is passed on untrimmed.
UserCreationParentId::MastersClientParents
UserCreationParentId::mastersClientCreateParents(bool isMasterSession, const QString& sessionParentProfileId) {
    if (!isMasterSession && isUsableId(sessionParentProfileId))
        return {sessionParentProfileId.trimmed(), sessionParentProfileId.trimmed()};
    return {std::nullopt, sessionParentProfileId};
}

qint64 ParentUserConstraintsUtil::leverageValue(const std::optional<QString>& label) {
    if (!label)
        return 0;
    QString text = label->trimmed();
    if (text.isEmpty())
        return 0;
    // "1:500" is cut to "500" and read as 500, plain "500" is read whole, and "1:" leaves an empty
    // text that gives 0.
    if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0)
        text = text.mid(colon + 1).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QString ParentUserConstraintsUtil::leverageLabel(qint64 value) {
    return QStringLiteral("1:") + QString::number(value);
}

QStringList ParentUserConstraintsUtil::leverageOptionsUpTo(qint64 maximum) {
    if (maximum < 1) {
        return {QStringLiteral("1:1"),  QStringLiteral("1:2"),   QStringLiteral("1:5"),  QStringLiteral("1:10"),
                QStringLiteral("1:50"), QStringLiteral("1:100"), QStringLiteral("1:500")};
    }
    // Bounds the list, since each step up to the maximum becomes its own label: a maximum of 3
    // gives "1:1", "1:2" and "1:3".
    const qint64 cap = std::min<qint64>(maximum, 10000);
    QStringList out;
    out.reserve(cap);
    for (qint64 value = 1; value <= cap; ++value)
        out.append(leverageLabel(value));
    return out;
}

std::optional<QString> ParentUserConstraintsUtil::normalizeLeverageSelection(const std::optional<QString>& selected,
                                                                             const QStringList& options) {
    if (options.isEmpty())
        return selected;
    if (!selected || selected->trimmed().isEmpty())
        return std::nullopt;
    // An exact text match. A choice such as " 1:100 " misses it but is matched by value below, and
    // the offered spelling "1:100" is returned.
    if (options.contains(*selected))
        return selected;
    const qint64 wanted = leverageValue(selected);
    constexpr qint64 kNeverQualifies = qint64(1) << 30;
    std::optional<QString> best;
    // Starts at the limit a gap must stay under. For "1:300" against the seven default choices,
    // the gaps shrink from 299 to 200 at "1:100", "1:500" is skipped as too high, and "1:100"
    // wins.
    qint64 bestDifference = kNeverQualifies;
    for (const QString& option : options) {
        const qint64 value = leverageValue(option);
        if (value > wanted)
            continue;
        const qint64 difference = wanted - value;
        // The strict comparison keeps the earlier of two offers with equal values.
        if (difference < bestDifference) {
            bestDifference = difference;
            best = option;
        }
    }
    // Reached without a best offer when, for instance, each one lies above the wanted value;
    // last() needs the non-empty list ensured at the top.
    return best ? best : std::optional<QString>(options.last());
}

QString ParentUserConstraintsUtil::normalizeAllowedDevice(const QString& entered, qint64 parentMaximum) {
    bool ok = false;
    const qint64 value = entered.trimmed().toLongLong(&ok);
    if (!ok)
        return entered;
    // With a maximum of 3, "7" becomes "3" and " 2 " becomes "2". Only the upper end is limited;
    // low or negative numbers pass through.
    return QString::number(std::min(value, parentMaximum));
}

QStringList ParentUserConstraintsUtil::allowedDeviceOptionsUpTo(qint64 parentMaximum) {
    QStringList out;
    for (qint64 value = 1; value <= std::min<qint64>(parentMaximum, 10); ++value)
        out.append(QString::number(value));
    return out;
}

bool ParentUserConstraintsUtil::parentAllowsTriggerSetting(const QString& key,
                                                           const OrderedMap<QString, bool>& parentSettings) {
    if (parentSettings.isEmpty())
        return true;
    QList<std::pair<QString, bool>> entries;
    entries.reserve(parentSettings.size());
    parentSettings.forEach([&entries](const QString& name, bool value) { entries.append({name, value}); });
    // A setting the parent does not mention counts as allowed, in line with the empty map above;
    // only a resolved false forbids it.
    return TriggerSettingKeyUtil::resolveValue(entries, key).value_or(true);
}

bool ParentUserConstraintsUtil::isTriggerEditableByParent(const QString& key,
                                                          const OrderedMap<QString, bool>& parentSettings,
                                                          bool restrictionsApply) {
    // Without restrictions the parent's settings are not consulted, so even a false one leaves the
    // trigger editable.
    if (restrictionsApply && !parentSettings.isEmpty())
        return parentAllowsTriggerSetting(key, parentSettings);
    return true;
}

// Also the marker by which creditForMasterCreate recognises an untouched field, so the form must
// be filled with this exact text.
const QString MasterCreatePersonalDefaults::masterDefaultCredit = QStringLiteral("10000000");
const QString MasterCreatePersonalDefaults::clientDefaultCredit = QStringLiteral("100000");

bool MasterCreatePersonalDefaults::applies(bool isEditMode, const QString& userType) {
    return !isEditMode && userType == kDefaultsMasterKind;
}

bool MasterCreatePersonalDefaults::appliesLoginDefaults(bool isEditMode, const QString& userType) {
    return !isEditMode && (userType == kDefaultsMasterKind || userType == kDefaultsClientKind ||
                           userType == kDefaultsMastersClientKind);
}

bool MasterCreatePersonalDefaults::isMasterUnderMaster(bool isEditMode, const std::optional<QString>& parentRole,
                                                       const QString& userType) {
    // The role is dereferenced only after the presence test, so this order must stay.
    return applies(isEditMode, userType) && parentRole && UserRoles::isMasterSessionRole(*parentRole);
}

QString MasterCreatePersonalDefaults::initialCredit(bool isEditMode, const QString& userType) {
    if (isEditMode)
        return {};
    if (userType == kDefaultsMasterKind)
        return masterDefaultCredit;
    if (userType == kDefaultsClientKind || userType == kDefaultsMastersClientKind)
        return clientDefaultCredit;
    return {};
}

QString MasterCreatePersonalDefaults::creditForMasterCreate(const QString& currentCredit,
                                                            std::optional<double> parentCredit) {
    // Written as a negated "greater than" so that NaN is refused along with zero and negative
    // credit.
    if (!parentCredit || !(*parentCredit > 0))
        return currentCredit;
    const QString trimmed = currentCredit.trimmed();
    // With a parent credit of 250000, a blank field or "10000000" is replaced, while an entered
    // "5000" stays. Typing the default by hand cannot be told from leaving it alone.
    if (!trimmed.isEmpty() && trimmed != masterDefaultCredit)
        return currentCredit;
    return amountText(*parentCredit);
}

QString MasterCreatePersonalDefaults::amountText(double amount) {
    return numberToText(amount);
}

QString MasterCreatePersonalDefaults::appliedShare(const QString& share) {
    const QString trimmed = share.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

std::optional<std::pair<QString, QString>>
MasterCreatePersonalDefaults::pendingShareDefaults(const QString& brokerageSharing, bool isEditMode,
                                                   const QString& plSharing, const QString& userType) {
    if (!applies(isEditMode, userType))
        return std::nullopt;
    const QString brokerage = appliedShare(brokerageSharing);
    const QString pl = appliedShare(plSharing);
    // Compares with the untrimmed input, so stray spaces count as a change: " 5 " and "" give "5"
    // and "0". Once that pair is applied, the next call returns none, so repeated calls settle.
    if (brokerage == brokerageSharing && pl == plSharing)
        return std::nullopt;
    return std::pair{brokerage, pl};
}

} // namespace brakenvale
