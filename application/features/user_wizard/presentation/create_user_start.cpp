/*
 * Builds the events that open the user wizard, for a new user from the session and for an existing
 * one from a list row, and sizes its dialog. For a new user the kind and the session's role decide
 * the parents and whether the server is fixed or chosen. For an edit, `buildEditUserData` turns
 * the row into a map, which `buildEditInitEvent` reads back to settle the kind and the parent. The
 * functions keep no state, so each result depends on the arguments and the helpers called.
 */
#include "features/user_wizard/presentation/create_user_start.h"

#include "core/utils/user_roles.h"
#include "features/users/domain/user_creation_defaults.h"

namespace brakenvale {

namespace {

// The name of the server with this id, both ids compared trimmed. A missing or blank id gives none
// before the list is searched, so it can't match a server whose own id is blank.
std::optional<QString> startServerNameForId(const QList<CreateUserServer>& servers,
                                            const std::optional<QString>& serverId) {
    const QString id = serverId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (const CreateUserServer& server : servers) {
        if (server.id.trimmed() == id)
            return server.name;
    }
    return std::nullopt;
}

// Offers the servers other than the session's own, as names in list order plus a map from name to
// trimmed id. With a blank session server id nothing is left out.
void startFillServerChoices(InitializeFormEvent& event, const CreateUserStartContext& session) {
    TextMap byName;
    QStringList names;
    const QString own = session.sessionServerId.value_or(QString()).trimmed();
    for (const CreateUserServer& server : session.servers) {
        if (!own.isEmpty() && server.id.trimmed() == own)
            continue;
        names.append(server.name);
        byName.insert(server.name, server.id.trimmed());
    }
    event.serverOptions = names;
    event.serverIdByName = byName;
}

// Treats missing, empty and blank text alike as none, so the choice between two parents below
// needs one test for each.
std::optional<QString> startNonEmpty(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

QString mapSessionRoleToApiParentRole(const QString& role) {
    QString normal = role.trimmed().toUpper();
    if (normal.isEmpty())
        return QStringLiteral("ADMIN");
    // Separators are unified before the comparison: " super-admin " becomes "SUPER_ADMIN" here,
    // while "superadmin" has no separator and needs the special case below.
    normal.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (normal == QLatin1String("SUPERADMIN"))
        return QStringLiteral("SUPER_ADMIN");
    return normal;
}

InitializeFormEvent createUserStartEvent(const QString& kind, const CreateUserStartContext& session) {
    InitializeFormEvent event;
    event.isEditMode = false;
    event.userType = kind;
    event.sessionServerId = session.sessionServerId;
    // An admin's event leaves here without parents, parent role or server choices; those fields
    // keep the defaults of the event.
    if (kind == QLatin1String("Admin"))
        return event;
    event.parentRole = mapSessionRoleToApiParentRole(session.role);
    const bool masterSession = UserRoles::isMasterSessionRole(session.role);
    if (kind == QLatin1String("Master's Client")) {
        const auto parents =
            UserCreationParentId::mastersClientCreateParents(masterSession, session.sessionParentProfileId);
        event.parentUserId = parents.parentUserId;
        event.sessionActorProfileId = parents.sessionActorProfileId;
    } else {
        event.parentUserId = session.sessionParentProfileId;
    }
    // A master session fixes the server to its own for every kind that gets here except "Client",
    // which goes on to the choices below. The id is set even when the list has no server of that
    // id; the name is then none.
    if (kind != QLatin1String("Client") && masterSession) {
        event.serverOptions = QStringList();
        event.serverIdByName = TextMap();
        event.selectedServer = startServerNameForId(session.servers, session.sessionServerId);
        event.selectedServerId = session.sessionServerId;
        return event;
    }
    startFillServerChoices(event, session);
    return event;
}

// The three id keys carry the same user id. Credit and both sharings are written without decimals,
// so a credit of 1500.75 becomes "1501". A type with no form kind is kept as it stands, and
// "mobile" is left empty.
QVariantMap UserEditFlowRules::buildEditUserData(const User& user) {
    const QString kind = UserRoles::formUserTypeForEdit(user.type).value_or(user.type);
    return {
        {QStringLiteral("id"), user.id},
        {QStringLiteral("profile_id"), user.id},
        {QStringLiteral("profile_user_id"), user.id},
        {QStringLiteral("userType"), kind},
        {QStringLiteral("displayType"), user.type},
        {QStringLiteral("name"), user.name},
        {QStringLiteral("username"), user.userName},
        {QStringLiteral("mobile"), QString()},
        {QStringLiteral("credit"), QString::number(user.credit, 'f', 0)},
        {QStringLiteral("leverage"), user.leverage},
        {QStringLiteral("plSharing"), QString::number(user.plPercent, 'f', 0)},
        {QStringLiteral("brokerageSharing"), QString::number(user.brkPercent, 'f', 0)},
        {QStringLiteral("parentUserId"), user.parentUser},
    };
}

QString UserEditFlowRules::resolveFormUserType(const QVariantMap& editData, const QString& fallback) {
    // The presence of the key decides, not its content: a "userType" that is there but blank is
    // still the text that gets mapped, and "displayType" is not looked at.
    const QString text = editData.contains(QStringLiteral("userType"))
                             ? editData.value(QStringLiteral("userType")).toString()
                             : editData.value(QStringLiteral("displayType")).toString();
    return UserRoles::formUserTypeForEdit(text).value_or(fallback);
}

InitializeFormEvent UserEditFlowRules::buildEditInitEvent(const QVariantMap& editData, const QString& kind,
                                                          const std::optional<QString>& parentUserId,
                                                          const std::optional<QString>& parentRole) {
    const QString resolved = resolveFormUserType(editData, kind);
    const std::optional<QString> stored = editData.contains(QStringLiteral("parentUserId"))
                                              ? startNonEmpty(editData.value(QStringLiteral("parentUserId")).toString())
                                              : std::nullopt;
    const std::optional<QString> given = startNonEmpty(parentUserId);
    const bool client = resolved == QLatin1String("Client") || resolved == QLatin1String("Master's Client");
    // With "12" stored and "7" given, a client gets "12" and any other kind gets "7". Either one
    // serves when the other is missing or blank, and with neither the parent is none.
    const std::optional<QString> parent = client ? (stored ? stored : given) : (given ? given : stored);
    QVariantMap data = editData;
    if (client && parent) {
        // The parent fills in for a client's master only where the edit data has none; a
        // "masterId" with text in it is kept.
        const QVariant master = data.value(QStringLiteral("masterId"));
        if (!master.isValid() || master.isNull() || master.toString().trimmed().isEmpty())
            data.insert(QStringLiteral("masterId"), *parent);
    }
    InitializeFormEvent event;
    event.isEditMode = true;
    event.userType = resolved;
    event.userData = data;
    event.parentUserId = parent;
    event.parentRole = parentRole;
    return event;
}

QSize UserFormEditLayout::dialogSize(const QSize& window, bool isWide) {
    const QSize size = isWide ? wide : narrow;
    // The floor is applied to the cap, not to the result. A 1000 × 700 window caps at 952 × 652,
    // so the wide dialog is 920 × 652. A 400 × 300 window caps at 480 × 420, and the dialog is
    // then larger than the window.
    const int capWidth = std::max(480, window.width() - 48);
    const int capHeight = std::max(420, window.height() - 48);
    return {std::min(size.width(), capWidth), std::min(size.height(), capHeight)};
}

} // namespace brakenvale
