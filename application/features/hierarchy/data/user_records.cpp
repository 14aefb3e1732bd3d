/*
 * Turns JSON replies and stored records into User values, role counts and a tree of
 * UserHierarchyNode, and writes a User back out as JSON. Small field readers at the top fix how
 * text, numbers, flags and dates are read; recordUser builds a user from them, and
 * parseHierarchyNodeWith builds a node around that user. The public functions are mostly thin
 * wrappers that pass QJsonValue or QJsonObject to these templates, so a rule changed in a template
 * changes for list records, tree nodes and raw lookups together. mapHierarchyTree and
 * mapHierarchyTreeFromText spread the branches over pool threads, while parseHierarchyRoots does
 * the same reading on the calling thread. No state is kept between calls.
 */
#include "features/hierarchy/user_records.h"

#include "core/utils/api_isolate_parser.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_dom_reader.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/side_by_side.h"

#include "core/utils/user_roles.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace brakenvale {

namespace {

// The readers below are written once over any value that reads as QJsonValue does: a decoded
// reply's, or a parsed text's as a large tree reply is mapped straight from it
// (json_dom_reader.h).

template <class Value>
QString recordText(const Value& value) {
    return jsonScalarTextOf(value);
}

template <class Value>
double recordNumber(const Value& value) {
    return lenientRealOf(value);
}

// A JSON number goes through checkedWholeNumber, and one it refuses counts as 0. Anything else is
// read from its text and must be a whole number once trimmed: " 42 " gives 42, while "4.5", an
// empty text or one too large for 64 bits gives 0.
template <class Value>
qint64 recordCount(const Value& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return checkedWholeNumber(number).value_or(0);
    }
    bool ok = false;
    const qint64 parsed = recordText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// Strict on purpose of type: the text "true" and the number 1 both read as false here, unlike in
// recordActiveFlag.
template <class Value>
bool recordIsTrue(const Value& value) {
    return value.isBool() && value.toBool();
}

// Has three outcomes, and none means the value was not understood, which lets recordStatus go on
// to the status text. Any number but 0 is active, so the number 2 gives true, but the text "2"
// matches neither list and gives none.
template <class Value>
std::optional<bool> recordActiveFlag(const Value& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = recordText(value).trimmed().toLower();
    if (text == u"true" || text == u"1" || text == u"active")
        return true;
    if (text == u"false" || text == u"0" || text == u"inactive" || text == u"in-active" || text == u"in_active")
        return false;
    return std::nullopt;
}

// Only a value that is not given becomes none. The text is neither trimmed nor tested for being
// empty, which is where this differs from userRecordTrimmedText.
template <class Value>
std::optional<QString> userRecordOptionalText(const Value& value) {
    if (!jsonGiven(value))
        return std::nullopt;
    return recordText(value);
}

// Trimmed text form; none when absent or empty.
template <class Value>
std::optional<QString> userRecordTrimmedText(const Value& value) {
    const QString text = recordText(value).trimmed();
    if (!jsonGiven(value) || text.isEmpty())
        return std::nullopt;
    return text;
}

// Only a text is a device type or an address: anything else reads as none.
template <class Value>
std::optional<QString> userRecordStrictText(const Value& value) {
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// Reads an ISO date and time, or a date alone, which becomes the start of that day in local time.
// None is returned when both readings fail, and the callers decide what stands in for it.
std::optional<QDateTime> userRecordParseDate(const QString& raw) {
    QString text = raw.trimmed();
    // A space between date and time is turned into the ISO "T": "2024-03-05 10:20:30" becomes
    // "2024-03-05T10:20:30". The size test comes first because reading position 10 of a bare
    // ten-character date would run past its end.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            parsed = date.startOfDay();
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// A creation time: the parsed text, else now.
template <class Value>
QDateTime userRecordDate(const Value& value) {
    if (value.isString())
        if (const std::optional<QDateTime> parsed = userRecordParseDate(value.toString()))
            return *parsed;
    return QDateTime::currentDateTime();
}

// Unlike userRecordDate, an unreadable text gives none here and not the current time, so a last
// login is never made up by this reader.
template <class Value>
std::optional<QDateTime> userRecordOptionalDate(const Value& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return userRecordParseDate(text);
}

// An invalid time is written as JSON null, so the key stays in the record without a text that
// could not be read back.
QJsonValue userRecordDateJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

// Finds the object that holds "roots" and the counts. An array of roots at the top wins; otherwise
// an object under "data" is used, as in {"data": {"roots": [...]}}. With neither, the top object
// itself is returned, and a reply that is no object gives an empty one, so callers can look up
// keys without checking first.
template <class Value>
auto hierarchyHolder(const Value& reply) {
    using Object = decltype(reply.toObject());
    if (!reply.isObject())
        return Object();
    const Object top = reply.toObject();
    if (top.value(QLatin1String("roots")).isArray())
        return top;
    const auto data = top.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : top;
}

// Entries that are not objects are dropped, so the result can be shorter than the array and its
// positions need not match. The element type follows the value type, which is what lets one body
// serve both kinds of JSON.
template <class Value>
auto userRecordObjectsOf(const Value& list) {
    QList<decltype(list.toObject())> out;
    if (!list.isArray())
        return out;
    const auto items = list.toArray();
    out.reserve(items.size());
    for (const auto& item : items)
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

// Depth first, each node before its object children; stops when `visit` says so.
bool walkRawHierarchy(const QList<QJsonObject>& nodes, const std::function<bool(const QJsonObject&)>& visit) {
    for (const QJsonObject& node : nodes) {
        if (visit(node))
            return true;
        // A stop must be handed up through each level; if this result were ignored, the walk would
        // go on into the siblings after a match deeper down.
        if (walkRawHierarchy(userRecordObjectsOf(node.value(QLatin1String("children"))), visit))
            return true;
    }
    return false;
}

// Lists the masters under the given nodes in depth-first order, one per trimmed id. The first
// occurrence wins and later ones are dropped, as are masters whose id is blank.
QList<User> collectRawMasters(const QList<QJsonObject>& nodes) {
    QList<User> out;
    QSet<QString> taken;
    walkRawHierarchy(nodes, [&](const QJsonObject& node) {
        const QJsonValue role = node.value(QLatin1String("role"));
        const QString roleText = userRecordText(role);
        const QJsonValue user = node.value(QLatin1String("user"));
        // The role is taken from the node, not from its user object, and matched as part of the
        // text in any case, so "sub_master" counts as well as "MASTER". Returning false only moves
        // on to the next node; the children of a skipped node are still visited.
        if (!roleText.trimmed().toUpper().contains(QLatin1String("MASTER")) || !user.isObject())
            return false;
        User master = userFromApiRecord(user.toObject(), roleText);
        const QString id = master.id.trimmed();
        if (!id.isEmpty() && !taken.contains(id)) {
            taken.insert(id);
            out.append(std::move(master));
        }
        // The walk is never stopped early, since masters can sit below other masters.
        return false;
    });
    return out;
}

} // namespace

namespace {

// Reduces a record to one of two texts, "Active" or "In-Active". A flag that can be read decides
// alone, so {"is_active": false, "status": "active"} gives "In-Active". Without one the status
// text is compared, and a text outside the inactive list, an empty one included, gives "Active".
template <class Object>
QString recordStatus(const Object& map) {
    const auto flag = jsonFirstGiven(map, {"is_active", "isActive", "active"});
    if (jsonGiven(flag))
        if (const std::optional<bool> active = recordActiveFlag(flag))
            return *active ? QStringLiteral("Active") : QStringLiteral("In-Active");
    const QString status = recordText(jsonFirstGiven(map, {"status", "user_status", "userStatus"})).trimmed();
    const QString lower = status.toLower();
    if (lower == u"inactive" || lower == u"in-active" || lower == u"in_active" || lower == u"false" || lower == u"0")
        return QStringLiteral("In-Active");
    return QStringLiteral("Active");
}

// Builds a user from anything that offers value(key), which is how a plain object and a UserOfNode
// share one set of rules. A role passed in replaces the record's own "role" or "type" even when it
// is blank, and a blank role leaves the type empty.
template <class Object>
User recordUser(const Object& map, const std::optional<QString>& role) {
    User user;
    const QString profile = recordText(jsonFirstGiven(map, {"profile_user_id", "profile_id"}));
    // The profile id comes before the record's own id, so {"profile_user_id": "12", "id": "77"}
    // gives "12". The blank test uses a trimmed copy, but the id is stored untrimmed; code that
    // compares ids has to trim them, as collectRawMasters does.
    user.id = !profile.trimmed().isEmpty() ? profile : recordText(jsonFirstGiven(map, {"id", "auth_id"}));
    const QString auth = recordText(map.value(QLatin1String("auth_id")));
    if (!auth.trimmed().isEmpty())
        user.authId = auth;
    user.userName = recordText(jsonFirstGiven(map, {"username", "user_name", "userName"}));
    // Blank name parts are left out so that no stray space remains: "Ana" with a blank last name
    // gives "Ana". If both are blank, "name" is used, and then the user name, which is why
    // userName has to be filled before this point.
    QStringList parts;
    for (const char* key : {"first_name", "last_name"}) {
        const QString part = recordText(map.value(QLatin1String(key))).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    user.name = parts.join(QLatin1Char(' '));
    if (user.name.isEmpty()) {
        const auto name = map.value(QLatin1String("name"));
        user.name = jsonGiven(name) ? recordText(name) : user.userName;
    }
    const QString roleText = role ? *role : recordText(jsonFirstGiven(map, {"role", "type"}));
    user.type = roleText.trimmed().isEmpty() ? QString() : UserRoles::displayTypeFromApiRole(roleText);
    user.status = recordStatus(map);
    user.loginId = userRecordOptionalText(jsonFirstGiven(map, {"login_id", "loginId"}));
    user.serverId = userRecordOptionalText(jsonFirstGiven(map, {"server_id", "serverId"}));
    user.isLocked = recordIsTrue(jsonFirstGiven(map, {"is_locked", "isLocked"}));
    user.parentUser = recordText(jsonFirstGiven(map, {"parent_user_id", "parent_user", "parentUser"}));
    user.plPercent = recordNumber(jsonFirstGiven(map, {"pl_percent", "plPercent"}));
    user.brkPercent = recordNumber(jsonFirstGiven(map, {"brk_percent", "brkPercent"}));
    const auto leverage = jsonFirstGiven(map, {"leverage", "lvrj"});
    user.leverage = jsonGiven(leverage) ? recordText(leverage) : QStringLiteral("1:1");
    user.credit = recordNumber(map.value(QLatin1String("credit")));
    user.pl = recordNumber(jsonFirstGiven(map, {"pl", "p_l"}));
    user.equity = recordNumber(map.value(QLatin1String("equity")));
    user.totalMargin = recordNumber(jsonFirstGiven(map, {"total_margin", "totalMargin"}));
    user.usedMargin = recordNumber(jsonFirstGiven(map, {"used_margin", "usedMargin"}));
    user.freeMargin = recordNumber(jsonFirstGiven(map, {"free_margin", "freeMargin"}));
    // "created_date" is the key the writer uses: a stored user keeps its creation time.
    user.createdDate = userRecordDate(jsonFirstGiven(map, {"created_at", "createdDate", "created_date"}));
    user.lastLoginDt =
        userRecordOptionalDate(jsonFirstGiven(map, {"last_login_at", "last_login_dt", "lastLoginDateTime"}));
    user.deviceType = userRecordStrictText(jsonFirstGiven(map, {"device_type", "deviceType"}));
    user.ipAddress = userRecordStrictText(jsonFirstGiven(map, {"ip_address", "ipAddress"}));
    user.accountType = userRecordTrimmedText(jsonFirstGiven(map, {"account_type", "accountType"}));
    user.tier = userRecordTrimmedText(map.value(QLatin1String("tier")));
    user.serverName = userRecordTrimmedText(jsonFirstGiven(map, {"server_name", "serverName"}));
    return user;
}

} // namespace

QString userRecordText(const QJsonValue& value) {
    return recordText(value);
}

double userRecordNumber(const QJsonValue& value) {
    return recordNumber(value);
}

qint64 userRecordCount(const QJsonValue& value) {
    return recordCount(value);
}

std::optional<bool> userActiveFlag(const QJsonValue& value) {
    return recordActiveFlag(value);
}

QString userStatusFromApiRecord(const QJsonObject& map) {
    return recordStatus(map);
}

User userFromApiRecord(const QJsonObject& map, const std::optional<QString>& role) {
    return recordUser(map, role);
}

// Reads a stored user, in either of two shapes. One of the three keys tested first marks a record
// in the API's shape, which goes to the lenient reader and cannot fail here. userToJson writes
// none of those keys, so its output takes the path below, where a field of the wrong type can
// reject the record.
Result<User> userFromLegacyJson(const QJsonObject& map) {
    for (const char* key : {"username", "first_name", "is_active"})
        if (map.contains(QLatin1String(key)))
            return userFromApiRecord(map);
    // Each row ties a member of the local user to the keys it may be stored under and to the label
    // used in the failure message. The pointers lead into that local, so it must be declared
    // before the table and outlive the loop.
    struct TextField {
        QString* into;
        std::initializer_list<const char*> keys;
        const char* label;
    };
    User user;
    // Set before the loop because a field that is not given is skipped there and keeps whatever it
    // already holds.
    user.leverage = QStringLiteral("1:1");
    const TextField texts[] = {
        {&user.userName, {"user_name", "userName"}, "user name"},
        {&user.parentUser, {"parent_user", "parentUser", "par_user"}, "parent user"},
        {&user.type, {"type", "user_type"}, "type"},
        {&user.name, {"name"}, "name"},
        {&user.leverage, {"leverage", "lvrj"}, "leverage"},
        {&user.status, {"status"}, "status"},
    };
    for (const TextField& field : texts) {
        const QJsonValue value = jsonFirstGiven(map, field.keys);
        if (!jsonGiven(value))
            continue;
        // The first value that is not text rejects the whole record: a leverage stored as the
        // number 100 ends in "The stored user's leverage is not text." The API reader would take
        // that number's text form instead.
        if (!value.isString())
            return ValidationFailure(
                QStringLiteral("The stored user's %1 is not text.").arg(QLatin1String(field.label)));
        *field.into = value.toString();
    }
    user.id = userRecordText(map.value(QLatin1String("id")));
    user.authId = userRecordOptionalText(map.value(QLatin1String("auth_id")));
    user.plPercent = userRecordNumber(jsonFirstGiven(map, {"pl_percent", "plPercent", "pl_pct"}));
    user.brkPercent = userRecordNumber(jsonFirstGiven(map, {"brk_percent", "brkPercent", "brk_pct"}));
    user.credit = userRecordNumber(map.value(QLatin1String("credit")));
    user.equity = userRecordNumber(map.value(QLatin1String("equity")));
    user.pl = userRecordNumber(jsonFirstGiven(map, {"pl", "p_l"}));
    user.totalMargin = userRecordNumber(jsonFirstGiven(map, {"total_margin", "totalMargin", "tot_margin"}));
    user.usedMargin = userRecordNumber(jsonFirstGiven(map, {"used_margin", "usedMargin"}));
    user.freeMargin = userRecordNumber(jsonFirstGiven(map, {"free_margin", "freeMargin"}));
    user.createdDate = userRecordDate(jsonFirstGiven(map, {"created_date", "createdDate"}));
    const QJsonValue lastLogin = jsonFirstGiven(map, {"last_login_dt", "lastLoginDateTime"});
    if (jsonGiven(lastLogin))
        user.lastLoginDt = userRecordDate(lastLogin);
    user.deviceType = userRecordStrictText(jsonFirstGiven(map, {"device_type", "deviceType", "ty_off_device"}));
    user.ipAddress = userRecordStrictText(jsonFirstGiven(map, {"ip_address", "ipAddress"}));
    user.loginId = userRecordOptionalText(map.value(QLatin1String("login_id")));
    user.serverId = userRecordOptionalText(map.value(QLatin1String("server_id")));
    user.accountType = userRecordTrimmedText(map.value(QLatin1String("account_type")));
    user.tier = userRecordTrimmedText(map.value(QLatin1String("tier")));
    user.serverName = userRecordTrimmedText(map.value(QLatin1String("server_name")));
    user.isLocked = map.value(QLatin1String("is_locked")) == QJsonValue(true);
    return user;
}

// Writes the keys that userFromLegacyJson reads, so a key renamed here must also be accepted there
// or the field is lost on reading back. The device type, address and last login are written as
// null when there is none.
QJsonObject userToJson(const User& user) {
    const auto optionalText = [](const std::optional<QString>& value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject out{
        {QStringLiteral("id"), user.id},
        {QStringLiteral("user_name"), user.userName},
        {QStringLiteral("parent_user"), user.parentUser},
        {QStringLiteral("type"), user.type},
        {QStringLiteral("name"), user.name},
        {QStringLiteral("pl_percent"), user.plPercent},
        {QStringLiteral("brk_percent"), user.brkPercent},
        {QStringLiteral("leverage"), user.leverage},
        {QStringLiteral("credit"), user.credit},
        {QStringLiteral("pl"), user.pl},
        {QStringLiteral("equity"), user.equity},
        {QStringLiteral("total_margin"), user.totalMargin},
        {QStringLiteral("used_margin"), user.usedMargin},
        {QStringLiteral("free_margin"), user.freeMargin},
        {QStringLiteral("created_date"), userRecordDateJson(user.createdDate)},
        {QStringLiteral("last_login_dt"),
         user.lastLoginDt ? userRecordDateJson(*user.lastLoginDt) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("device_type"), optionalText(user.deviceType)},
        {QStringLiteral("ip_address"), optionalText(user.ipAddress)},
        {QStringLiteral("status"), user.status},
        {QStringLiteral("is_locked"), user.isLocked},
    };
    // Unlike the optional fields above, these six are left out altogether when there is no value.
    // The table holds pointers, so one star below reaches the optional and two reach its text; an
    // optional holding an empty text is still written.
    const std::pair<const char*, const std::optional<QString>*> optionals[] = {
        {"auth_id", &user.authId}, {"login_id", &user.loginId},   {"account_type", &user.accountType},
        {"tier", &user.tier},      {"server_id", &user.serverId}, {"server_name", &user.serverName},
    };
    for (const auto& [key, value] : optionals)
        if (*value)
            out.insert(QLatin1String(key), **value);
    return out;
}

// Looks for the record array at the top level, then as "data" itself, then inside "data", so
// {"data": {"items": [...]}} is found in the third step. A value that is not an array does not end
// the search, it only passes to the next place. No array anywhere gives an empty list, the same as
// an empty array does.
QList<QJsonObject> extractUserListRecords(const QJsonValue& reply) {
    if (!reply.isObject())
        return {};
    const QJsonObject top = reply.toObject();
    const QJsonValue direct = jsonFirstGiven(top, {"records", "users", "items"});
    if (direct.isArray())
        return userRecordObjectsOf(direct);
    const QJsonValue data = top.value(QLatin1String("data"));
    if (data.isArray())
        return userRecordObjectsOf(data);
    if (data.isObject()) {
        const QJsonValue inner = jsonFirstGiven(data.toObject(), {"records", "users", "items"});
        if (inner.isArray())
            return userRecordObjectsOf(inner);
    }
    return {};
}

// Keeps the order and gives one user per record; repeated ids are not merged here, unlike in
// collectRawMasters.
QList<User> parseUserListRecords(const QList<QJsonObject>& records) {
    QList<User> out;
    out.reserve(records.size());
    for (const QJsonObject& record : records)
        out.append(userFromApiRecord(record));
    return out;
}

// The top-level "message" is preferred, and a blank one falls through to the "message" inside an
// "error" object. An "error" that is plain text is not read, and a reply that is no object yields
// none, since its object form is empty.
std::optional<QString> userListErrorMessage(const QJsonValue& reply) {
    const QJsonObject map = reply.toObject();
    const QString message = userRecordText(map.value(QLatin1String("message"))).trimmed();
    if (!message.isEmpty())
        return message;
    const QJsonValue error = map.value(QLatin1String("error"));
    if (error.isObject()) {
        const QString inner = userRecordText(error.toObject().value(QLatin1String("message"))).trimmed();
        if (!inner.isEmpty())
            return inner;
    }
    return std::nullopt;
}

namespace {

template <class Value>
auto hierarchyRootsOf(const Value& reply) {
    return userRecordObjectsOf(hierarchyHolder(reply).value(QLatin1String("roots")));
}

// The counts are the reply's own figures and are not computed from the tree, so a count missing
// from the reply is 0 even when the roots hold such users.
template <class Value>
UserHierarchyApiCounts hierarchyCountsOf(const Value& reply) {
    const auto holder = hierarchyHolder(reply);
    UserHierarchyApiCounts counts;
    counts.adminCount = recordCount(holder.value(QLatin1String("admin_count")));
    counts.clientCount = recordCount(holder.value(QLatin1String("client_count")));
    counts.rootMasterCount = recordCount(holder.value(QLatin1String("root_master_count")));
    counts.subMasterCount = recordCount(holder.value(QLatin1String("sub_master_count")));
    return counts;
}

// A node's user object as its record is read: a node may carry the status its user object lacks.
template <class Object>
class UserOfNode {
public:
    UserOfNode(const Object& user, const Object& node) : m_user(user), m_node(node) {}

    // Falls back key by key and only for an undefined field: a null in the user object counts as
    // present and hides the node's value. If the user has only "status" and the node has
    // "is_active": false, the node's flag decides, because recordStatus asks for the flags before
    // the status text.
    auto value(const char* key) const {
        auto given = jsonField(m_user, key);
        if (given.isUndefined() && isStatusKey(key))
            return jsonField(m_node, key);
        return given;
    }
    // The keys read are literals, which end in a zero.
    auto value(QLatin1StringView key) const { return value(key.data()); }

private:
    static bool isStatusKey(const char* key) {
        // These letters must cover the first letter of each key in the list below; a status key
        // starting with another letter would be turned away here and never borrowed from the node.
        if (key[0] != 'i' && key[0] != 'a' && key[0] != 's' && key[0] != 'u')
            return false; // told by the first letter, most keys read are not
        for (const char* status : {"is_active", "isActive", "active", "status", "user_status", "userStatus"})
            if (std::strcmp(key, status) == 0)
                return true;
        return false;
    }

    // Both are references, so the two objects must outlive this view; parseHierarchyNodeWith keeps
    // them as locals for as long as it uses it.
    const Object& m_user;
    const Object& m_node;
};

// A node as parseHierarchyNode reads it, its children read by `readChildren`.
template <class Object, class ReadChildren>
UserHierarchyNode parseHierarchyNodeWith(const Object& nodeObject, const ReadChildren& readChildren) {
    const auto node = jsonLookupsOf(nodeObject);
    // A node whose "user" is missing or not an object reads as having an empty one. It still
    // yields a node, so its children are not lost.
    const auto userFields = jsonLookupsOf(node.value(QLatin1String("user")).toObject());
    const UserOfNode<std::decay_t<decltype(node)>> userMap(userFields, node);
    const auto roleValue = node.value(QLatin1String("role"));
    // Stays none when the node gives no role, and recordUser then uses the role or type in the
    // user object.
    std::optional<QString> role;
    if (jsonGiven(roleValue))
        role = recordText(roleValue);
    UserHierarchyNode out;
    out.children = readChildren(userRecordObjectsOf(node.value(QLatin1String("children"))));
    out.plSharePct = recordNumber(node.value(QLatin1String("pl_share_pct")));
    out.upperPlSharePct = recordNumber(node.value(QLatin1String("upper_pl_share_pct")));
    // The node's own share comes first, and the user object's keys, which include the older-style
    // percent names, are tried only when the node gives none.
    auto brokerage = jsonFirstGiven(node, {"brokerage_share_pct", "brk_share_pct"});
    if (!jsonGiven(brokerage))
        brokerage = jsonFirstGiven(userMap, {"brokerage_share_pct", "brk_share_pct", "brk_percent", "brk_pct"});
    out.brokerageSharePct = recordNumber(brokerage);
    out.user = recordUser(userMap, role);
    // A master's percentage is the share held on the node: with "pl_share_pct" 40 and a user
    // "pl_percent" of 10, a master ends with 40 and other users keep 10. This has to follow
    // recordUser, which sets both the type being tested and the value being replaced.
    if (out.user.isMaster())
        out.user.plPercent = out.plSharePct;
    return out;
}

// A node as parseHierarchyNode reads it, on one of the pool's threads: a long list of children
// (a master's thousands of clients) is mapped side by side again, so that one heavy branch does
// not leave the other threads idle.
template <class Object>
UserHierarchyNode parseHierarchyNodeOnPool(const Object& node) {
    constexpr qsizetype kLongChildren = 2048;
    return parseHierarchyNodeWith(node, [](const QList<Object>& children) {
        // The choice is made anew at each level: 2,048 children or more are split among threads,
        // while 2,047 are read in a plain loop on this thread, each child making the same choice
        // for its own list.
        if (children.size() >= kLongChildren)
            return mappedSideBySide(children, parseHierarchyNodeOnPool<Object>);
        QList<UserHierarchyNode> out;
        out.reserve(children.size());
        for (const Object& child : children)
            out.append(parseHierarchyNodeOnPool(child));
        return out;
    });
}

// The nodes mapped side by side on the pool's threads (the calling one among them), each reading
// only its own branch. A list of a few nodes (an administrator's own node at the top of its
// tree) has their children's lists mapped so instead, two levels down at most.
template <class Object>
QList<UserHierarchyNode> parseHierarchyNodesSideBySide(const QList<Object>& nodes, int depth) {
    constexpr qsizetype kSideBySide = 8;
    constexpr int kDeepest = 2;
    // With one root that has three children, depths 0 and 1 are looped here, and at depth 2 each
    // child's list is mapped side by side whatever its length. The depth limit ends the looping,
    // so a narrow tree does not stay on the calling thread all the way down.
    if (nodes.size() >= kSideBySide || depth >= kDeepest)
        return mappedSideBySide(nodes, parseHierarchyNodeOnPool<Object>);
    QList<UserHierarchyNode> out;
    out.reserve(nodes.size());
    for (const Object& node : nodes)
        out.append(parseHierarchyNodeWith(node, [depth](const QList<Object>& children) {
            // Each nested list is finished before the next node of this loop starts, so the order
            // of the result is the order of the reply.
            return parseHierarchyNodesSideBySide(children, depth + 1);
        }));
    return out;
}

// The roots and counts of a reply, its branches mapped side by side (a broker's 100,000 users
// took most of a second on one thread).
template <class Value>
UserHierarchyTreeResult hierarchyTreeOf(const Value& reply) {
    UserHierarchyTreeResult out;
    out.roots = parseHierarchyNodesSideBySide(hierarchyRootsOf(reply), 0);
    out.counts = hierarchyCountsOf(reply);
    return out;
}

} // namespace

QList<QJsonObject> extractHierarchyRoots(const QJsonValue& reply) {
    return hierarchyRootsOf(reply);
}

UserHierarchyApiCounts extractHierarchyCounts(const QJsonValue& reply) {
    return hierarchyCountsOf(reply);
}

// Reads a node and its whole subtree by plain recursion on the calling thread. The field rules
// come from parseHierarchyNodeWith, as on the pool, so only the way the children are scheduled
// differs.
UserHierarchyNode parseHierarchyNode(const QJsonObject& node) {
    return parseHierarchyNodeWith(node, [](const QList<QJsonObject>& children) {
        QList<UserHierarchyNode> out;
        out.reserve(children.size());
        for (const QJsonObject& child : children)
            out.append(parseHierarchyNode(child));
        return out;
    });
}

QList<UserHierarchyNode> parseHierarchyRoots(const QList<QJsonObject>& roots) {
    QList<UserHierarchyNode> out;
    out.reserve(roots.size());
    for (const QJsonObject& root : roots)
        out.append(parseHierarchyNode(root));
    return out;
}

// Collects the ids a user may be known by, trimmed and without repeats, in the order of the keys.
// A user with "profile_user_id" "12", "id" "77" and "auth_id" "12" gives "12", "77".
QStringList hierarchyUserIdAliases(const QJsonObject& user) {
    QStringList out;
    for (const char* key : {"profile_user_id", "profile_id", "auth_id", "user_id", "id", "login_id"}) {
        const QString id = userRecordText(user.value(QLatin1String(key))).trimmed();
        if (!id.isEmpty() && !out.contains(id))
            out.append(id);
    }
    return out;
}

// Picks the one id to use for the profile, with the profile keys first. The text comes back
// untrimmed and may be empty. "login_id" is an alias for finding a user but is not accepted as a
// profile id.
QString hierarchyUserProfileId(const QJsonObject& user) {
    const QString profile = userRecordText(jsonFirstGiven(user, {"profile_user_id", "profile_id"}));
    if (!profile.trimmed().isEmpty())
        return profile;
    return userRecordText(jsonFirstGiven(user, {"id", "auth_id", "user_id"}));
}

std::optional<QJsonObject> findRawHierarchyNodeByUserId(const QList<QJsonObject>& nodes, const QString& userId) {
    const QString id = userId.trimmed();
    // The aliases never hold a blank id, so a blank search could match nothing; leaving here
    // spares a walk over the whole tree.
    if (id.isEmpty())
        return std::nullopt;
    std::optional<QJsonObject> found;
    walkRawHierarchy(nodes, [&](const QJsonObject& node) {
        const QJsonValue user = node.value(QLatin1String("user"));
        if (user.isObject() && hierarchyUserIdAliases(user.toObject()).contains(id)) {
            // The first match in depth-first order is kept, with its children still inside it, and
            // returning true ends the walk.
            found = node;
            return true;
        }
        return false;
    });
    return found;
}

// Translates an id of any kind into the profile id: "77" given as a login id finds the node whose
// "profile_user_id" is "12" and returns "12".
std::optional<QString> resolveHierarchyProfileUserId(const QList<QJsonObject>& nodes, const QString& userId) {
    const std::optional<QJsonObject> node = findRawHierarchyNodeByUserId(nodes, userId);
    if (!node)
        return std::nullopt;
    const QString profile = hierarchyUserProfileId(node->value(QLatin1String("user")).toObject()).trimmed();
    // Reached with an empty text when the user was matched by "login_id" alone and carries none of
    // the ids that can serve as a profile id.
    if (profile.isEmpty())
        return std::nullopt;
    return profile;
}

QList<User> collectAllMastersFromRawRoots(const QList<QJsonObject>& roots) {
    return collectRawMasters(roots);
}

// Starts from the children, so the node itself is not listed even when it is a master, unless the
// same id turns up again below it.
QList<User> collectAllMastersInRawSubtree(const QJsonObject& node) {
    return collectRawMasters(userRecordObjectsOf(node.value(QLatin1String("children"))));
}

// Maps whatever the body holds without looking at "success"; a body with no roots gives an empty
// tree and zero counts.
UserHierarchyTreeResult mapHierarchyTree(const QJsonObject& body) {
    return hierarchyTreeOf(QJsonValue(body));
}

// Maps the tree from the parsed text itself, with no QJsonObject built in between. The result
// stays none unless "success" is the JSON value true, so a caller can tell a refused reply from an
// empty tree, which comes back as a result with no roots.
std::optional<UserHierarchyTreeResult> mapHierarchyTreeFromText(const QList<QByteArray>& pieces) {
    std::optional<UserHierarchyTreeResult> out;
    ApiIsolateParser::readParsed(pieces, [&out](const JsonDomValue& reply) {
        if (recordIsTrue(reply.toObject().value(QLatin1String("success"))))
            out = hierarchyTreeOf(reply);
    });
    return out;
}

} // namespace brakenvale
