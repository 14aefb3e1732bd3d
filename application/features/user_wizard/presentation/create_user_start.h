#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_wizard/presentation/user_form_events.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace brakenvale {

// One trading server the session may create users on.
struct CreateUserServer {
    QString id{};
    QString name{};
    QString logo{}; // as the server list gives it: an address or a path, empty for none
};

// What a new wizard starts from, read from the session when the dialog opens.
struct CreateUserStartContext {
    QString role{}; // the signed-in user's role text; "" without one
    QString sessionParentProfileId = QStringLiteral("0");
    std::optional<QString> sessionServerId{};
    QList<CreateUserServer> servers{}; // the session's server list, its own server included
};

// The start event of a new wizard of `kind` for the session: parents, parent role and the
// server choices each kind gets (a master keeps its own server, others choose among the rest).
InitializeFormEvent createUserStartEvent(const QString& kind, const CreateUserStartContext& session);
// "ADMIN" for a blank role; else the role trimmed, upper-cased, "-" and blanks as "_", and
// "SUPERADMIN" written "SUPER_ADMIN".
QString mapSessionRoleToApiParentRole(const QString& role);

// Opening the edit wizard of a listed user.
class UserEditFlowRules {
public:
    // The edit data of a row of a user list.
    static QVariantMap buildEditUserData(const User& user);
    // The wizard kind of edit data: "userType", else "displayType", mapped; else `fallback`.
    static QString resolveFormUserType(const QVariantMap& editData, const QString& fallback);
    // The start event of an edit: a client keeps its stored parent first, other kinds the given.
    static InitializeFormEvent buildEditInitEvent(const QVariantMap& editData, const QString& kind,
                                                  const std::optional<QString>& parentUserId = std::nullopt,
                                                  const std::optional<QString>& parentRole = std::nullopt);
};

// Sizes of the wizard dialogs: narrow 700 × 600, wide 920 × 920, capped to the window less 48
// but never below 480 × 420.
class UserFormEditLayout {
public:
    static constexpr QSize narrow{700, 600};
    static constexpr QSize wide{920, 920};
    static QSize dialogSize(const QSize& window, bool isWide);
};

} // namespace brakenvale
