/*
 * Turns the JSON of a user hierarchy reply into nodes, users and counts, accepting several
 * spellings of a key and numbers or flags sent as text. The small readers at the top give missing
 * or mistyped values a default, so one bad field does not cost the whole record. Roots and counts
 * look in the same holder object. Each root then goes through `parseHierarchyNode`, which calls
 * itself for the children and leaves the user's own fields to `userFromApiRecord`.
 */
#include "features/hierarchy/data/user_hierarchy_parser.h"

#include "core/utils/user_roles.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>
#include <initializer_list>

namespace brakenvale {

namespace {

// Null counts as absent, but an empty string counts as present.
bool hierarchyValuePresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// A value's text form: a whole number without a fraction.
QString hierarchyTextOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 9.0e15 a double still holds each whole number exactly, so the cast to `qint64`
        // loses nothing: 42.0 gives "42", and 2.5 goes on to the shortest form, "2.5".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Null, undefined, arrays and objects have no text form and come out empty.
        return QString();
    }
}

// The order of the keys is their precedence. A null under one key passes the search on to the
// next, while an empty string ends it.
QJsonValue hierarchyFirstOf(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (hierarchyValuePresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Text is parsed too, so "12.5" gives 12.5; whatever does not parse gives 0.
double hierarchyNumber(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = hierarchyTextOf(value).trimmed().toDouble(&ok);
    return ok ? parsed : 0;
}

// No value means the flag could not be read, which lets the caller try another key instead of
// taking it for inactive.
std::optional<bool> hierarchyActiveFlag(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = hierarchyTextOf(value).trimmed().toLower();
    if (text == u"true" || text == u"1" || text == u"active")
        return true;
    if (text == u"false" || text == u"0" || text == u"inactive" || text == u"in-active" || text == u"in_active")
        return false;
    return std::nullopt;
}

// An unreadable flag falls through to the status keys, and with nothing readable the user is
// Active. For example, `isActive` "maybe" with `status` "inactive" gives In-Active.
QString hierarchyStatusOf(const QJsonObject& map) {
    const QJsonValue flag = hierarchyFirstOf(map, {"is_active", "isActive", "active"});
    if (hierarchyValuePresent(flag)) {
        if (const std::optional<bool> active = hierarchyActiveFlag(flag))
            return *active ? QStringLiteral("Active") : QStringLiteral("In-Active");
    }
    const QJsonValue status = hierarchyFirstOf(map, {"status", "user_status", "userStatus"});
    if (hierarchyValuePresent(status)) {
        if (const std::optional<bool> active = hierarchyActiveFlag(status))
            return *active ? QStringLiteral("Active") : QStringLiteral("In-Active");
    }
    return QStringLiteral("Active");
}

// A JSON number loses its fraction, 7.9 giving 7, while text has to be a whole number: "12" gives
// 12 and "12.5" gives 0.
qint64 hierarchyCount(const QJsonValue& value) {
    if (value.isDouble())
        return qint64(std::trunc(value.toDouble()));
    bool ok = false;
    const qint64 parsed = hierarchyTextOf(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QJsonObject hierarchyHolder(const QJsonValue& reply) {
    if (!reply.isObject())
        return {};
    const QJsonObject top = reply.toObject();
    // An array of roots at the top level wins even beside a "data" object. Without either, the top
    // level itself is the holder, and the lookups in it fall to their defaults.
    if (top.value(QLatin1String("roots")).isArray())
        return top;
    const QJsonValue data = top.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : top;
}

} // namespace

User userFromApiRecord(const QJsonObject& map, const std::optional<QString>& role) {
    User user;
    const QString profile = hierarchyTextOf(hierarchyFirstOf(map, {"profile_user_id", "profile_id"}));
    // The blank test matters because an empty profile id counts as present: `profile_user_id` ""
    // with `id` 7 gives "7".
    user.id = !profile.trimmed().isEmpty() ? profile : hierarchyTextOf(hierarchyFirstOf(map, {"id", "auth_id"}));
    const QString auth = hierarchyTextOf(map.value(QLatin1String("auth_id")));
    if (!auth.trimmed().isEmpty())
        user.authId = auth;
    user.userName = hierarchyTextOf(hierarchyFirstOf(map, {"username", "user_name", "userName"}));
    QStringList parts;
    for (const char* key : {"first_name", "last_name"}) {
        const QString part = hierarchyTextOf(map.value(QLatin1String(key))).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    user.name = parts.join(QLatin1Char(' '));
    // "name" is used only when both name parts are blank, and the user name only when "name" is
    // absent or null.
    if (user.name.isEmpty()) {
        const QJsonValue name = map.value(QLatin1String("name"));
        user.name = hierarchyValuePresent(name) ? hierarchyTextOf(name) : user.userName;
    }
    const QString roleText = role ? *role : hierarchyTextOf(hierarchyFirstOf(map, {"role", "type"}));
    user.type = roleText.trimmed().isEmpty() ? QString() : UserRoles::displayTypeFromApiRole(roleText);
    user.parentUser = hierarchyTextOf(hierarchyFirstOf(map, {"parent_user_id", "parent_user", "parentUser"}));
    user.plPercent = hierarchyNumber(hierarchyFirstOf(map, {"pl_percent", "plPercent"}));
    user.status = hierarchyStatusOf(map);
    return user;
}

QList<QJsonObject> extractHierarchyRoots(const QJsonValue& reply) {
    QList<QJsonObject> out;
    const QJsonValue roots = hierarchyHolder(reply).value(QLatin1String("roots"));
    if (!roots.isArray())
        return out;
    // Entries that are not objects are skipped, so the result can be shorter than the array.
    for (const QJsonValue& item : roots.toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

UserHierarchyApiCounts extractHierarchyCounts(const QJsonValue& reply) {
    const QJsonObject holder = hierarchyHolder(reply);
    UserHierarchyApiCounts counts;
    counts.adminCount = hierarchyCount(holder.value(QLatin1String("admin_count")));
    counts.clientCount = hierarchyCount(holder.value(QLatin1String("client_count")));
    counts.rootMasterCount = hierarchyCount(holder.value(QLatin1String("root_master_count")));
    counts.subMasterCount = hierarchyCount(holder.value(QLatin1String("sub_master_count")));
    return counts;
}

UserHierarchyNode parseHierarchyNode(const QJsonObject& node) {
    // A missing or mistyped "user" gives an empty object, so the node is kept with default user
    // fields and its children are still read.
    QJsonObject userMap = node.value(QLatin1String("user")).toObject();
    const QJsonValue roleValue = node.value(QLatin1String("role"));
    std::optional<QString> role;
    if (hierarchyValuePresent(roleValue))
        role = hierarchyTextOf(roleValue);
    // A node may carry the status its user object lacks.
    for (const char* key : {"is_active", "isActive", "active", "status", "user_status", "userStatus"}) {
        const QString name = QLatin1String(key);
        // The user object's own value has precedence, a null included, since `contains` looks only
        // for the key. The copying must come before `userFromApiRecord` reads the status from this
        // map.
        if (node.contains(name) && !userMap.contains(name))
            userMap.insert(name, node.value(name));
    }
    UserHierarchyNode out;
    const QJsonValue children = node.value(QLatin1String("children"));
    if (children.isArray()) {
        // Children keep the reply's order, and the recursion goes as deep as the reply nests.
        for (const QJsonValue& child : children.toArray())
            if (child.isObject())
                out.children.append(parseHierarchyNode(child.toObject()));
    }
    out.plSharePct = hierarchyNumber(node.value(QLatin1String("pl_share_pct")));
    out.upperPlSharePct = hierarchyNumber(node.value(QLatin1String("upper_pl_share_pct")));
    // The node's own share comes before the user's, which may use two more names. A share of 0
    // counts as present and stops the search.
    QJsonValue brokerage = hierarchyFirstOf(node, {"brokerage_share_pct", "brk_share_pct"});
    if (!hierarchyValuePresent(brokerage))
        brokerage = hierarchyFirstOf(userMap, {"brokerage_share_pct", "brk_share_pct", "brk_percent", "brk_pct"});
    out.brokerageSharePct = hierarchyNumber(brokerage);
    out.user = userFromApiRecord(userMap, role);
    // Has to follow the line that fills in the user, as it both asks that user for its kind and
    // overwrites its percentage. With `pl_percent` 10 and `pl_share_pct` 40, a master ends with 40
    // and another user keeps 10.
    if (out.user.isMaster())
        out.user.plPercent = out.plSharePct;
    return out;
}

QList<UserHierarchyNode> parseHierarchyRoots(const QList<QJsonObject>& roots) {
    QList<UserHierarchyNode> out;
    for (const QJsonObject& root : roots)
        out.append(parseHierarchyNode(root));
    return out;
}

} // namespace brakenvale
