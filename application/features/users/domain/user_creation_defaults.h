#pragma once

#include "features/users/domain/ordered_collections.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace brakenvale {

struct SessionUserData;

// Which ids stand for the signed-in user, and which parent or master a new user gets. The
// signed-in user's stored identifiers (profile id, user id, lower-case user name) are given by
// the caller, so the rules read nothing themselves. An id that is blank or "0" is no id.
class UserCreationParentId {
public:
    // Trimmed, neither empty nor "0".
    static bool isUsableId(const QString& id);
    // The profile id, else the stored profile id, else the user id (the stored user id without
    // a session user or its user id), each trimmed and usable; else "0".
    static QString sessionParentProfileId(const std::optional<SessionUserData>& sessionUser,
                                          const std::optional<QString>& storedProfileId,
                                          const std::optional<QString>& storedUserId);
    // `extraId` trimmed when usable, with the session's identifiers.
    static QSet<QString> sessionActorIds(const std::optional<QString>& extraId,
                                         const QSet<QString>& sessionIdentifiers);
    // Whether `id` (trimmed, or in lower case) is one of the signed-in user's ids.
    static bool isSessionActorId(const QString& id, const std::optional<QString>& extraId,
                                 const QSet<QString>& sessionIdentifiers);
    // The master a new client is created under: a Master's Client only by its chosen master;
    // other kinds by the chosen master when above 0, else by the parent id.
    static std::optional<qint64> clientMasterId(const std::optional<QString>& parentUserId,
                                                const std::optional<QString>& selectedMaster, const QString& userType);
    // A master creating a Master's Client under itself.
    static bool isMastersClientUsingLoginMaster(bool isEditMode, std::optional<qint64> masterId,
                                                const std::optional<QString>& parentRole,
                                                const std::optional<QString>& parentUserId,
                                                const std::optional<QString>& sessionActorProfileId,
                                                const QString& userType, const QSet<QString>& sessionIdentifiers);
    struct MastersClientParents {
        std::optional<QString> parentUserId{};
        std::optional<QString> sessionActorProfileId{};
    };
    static MastersClientParents mastersClientCreateParents(bool isMasterSession, const QString& sessionParentProfileId);
};

// How a parent's limits narrow what a new user may get.
class ParentUserConstraintsUtil {
public:
    // The number after the last ":" of a label such as "1:500", else the whole text as an
    // integer; 0 when blank or unreadable.
    static qint64 leverageValue(const std::optional<QString>& label);
    static QString leverageLabel(qint64 value);
    // "1:1" to "1:N" with N capped at 10,000; the seven default choices for N below 1.
    static QStringList leverageOptionsUpTo(qint64 maximum);
    // The choice adjusted to the offered list: kept when offered; none when blank; else the
    // closest offer not above it (the earlier on a tie), else the last offer.
    static std::optional<QString> normalizeLeverageSelection(const std::optional<QString>& selected,
                                                             const QStringList& options);
    // The entered count capped at the parent's maximum; a text that is no integer stays.
    static QString normalizeAllowedDevice(const QString& entered, qint64 parentMaximum);
    // "1" to "N" with N capped at 10; none for N below 1.
    static QStringList allowedDeviceOptionsUpTo(qint64 parentMaximum);
    static bool parentAllowsTriggerSetting(const QString& key, const OrderedMap<QString, bool>& parentSettings);
    static bool isTriggerEditableByParent(const QString& key, const OrderedMap<QString, bool>& parentSettings,
                                          bool restrictionsApply);
};

// Credit and sharing defaults of a user being created.
class MasterCreatePersonalDefaults {
public:
    static const QString masterDefaultCredit; // "10000000"
    static const QString clientDefaultCredit; // "100000"

    static bool applies(bool isEditMode, const QString& userType);
    static bool appliesLoginDefaults(bool isEditMode, const QString& userType);
    static bool isMasterUnderMaster(bool isEditMode, const std::optional<QString>& parentRole, const QString& userType);
    static QString initialCredit(bool isEditMode, const QString& userType);
    // The parent's positive credit replaces a blank credit or the untouched default.
    static QString creditForMasterCreate(const QString& currentCredit, std::optional<double> parentCredit);
    // A whole number without a fraction, else its plain decimal form.
    static QString amountText(double amount);
    static QString appliedShare(const QString& share);
    // The (brokerage, profit-and-loss) shares to apply when creating a Master, only when that
    // changes either text.
    static std::optional<std::pair<QString, QString>> pendingShareDefaults(const QString& brokerageSharing,
                                                                           bool isEditMode, const QString& plSharing,
                                                                           const QString& userType);
};

} // namespace brakenvale
