/*
 * Keeps a user's data as a table-driven set of JSON values plus a typed role. The kFields table
 * names each key and its kind; fromJson walks it, has readField check and convert every value, and
 * stores those present in m_values, with the role going to m_role. toJson walks the same table,
 * writing null for whatever is not stored. A Refusal passed by reference carries the first error
 * up through the nested readers, and the public fromJson methods turn it into a failure.
 */
#include "features/auth/domain/user_data.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <array>
#include <cmath>

namespace brakenvale {
namespace {

using Kind = UserData::Kind;

// The one list of keys that UserData reads and writes: a key not listed here is ignored by
// fromJson and left out by toJson. Amounts such as balance are of the text kind, so a JSON number
// there is refused. The size must match the rows: too many do not compile, and too few would leave
// entries with a null key. The order decides which wrong field is reported first.
constexpr std::array<UserData::Field, 74> kFields{{
    {"status", Kind::integer},
    {"userId", Kind::id},
    {"profileId", Kind::id},
    {"name", Kind::text},
    {"userName", Kind::text},
    {"phone", Kind::text},
    {"credit", Kind::text},
    {"initialCredit", Kind::text},
    {"balance", Kind::text},
    {"tradeMarginBalance", Kind::text},
    {"marginBalance", Kind::text},
    {"remark", Kind::text},
    {"profitAndLossSharing", Kind::integer},
    {"profitAndLossSharingDownLine", Kind::integer},
    {"brkSharing", Kind::integer},
    {"brkSharingDownLine", Kind::integer},
    {"exchangeAllow", Kind::exchangeAllowList},
    {"assignGroupData", Kind::anyList},
    {"highLowBetweenTradeLimit", Kind::textList},
    {"highLowBetweenTradeLimitIds", Kind::idList},
    {"firstLogin", Kind::boolean},
    {"changePasswordOnFirstLogin", Kind::boolean},
    {"parentId", Kind::id},
    {"parentUser", Kind::text},
    {"bet", Kind::boolean},
    {"fifteenDays", Kind::boolean},
    {"closeOnly", Kind::boolean},
    {"marginSquareOff", Kind::boolean},
    {"freshStopLoss", Kind::boolean},
    {"freshLimitSL", Kind::boolean},
    {"cmpOrder", Kind::integer},
    {"cmpOrderValue", Kind::text},
    {"manualOrder", Kind::integer},
    {"manualOrderValue", Kind::text},
    {"addMaster", Kind::integer},
    {"addMasterValue", Kind::text},
    {"modifyOrder", Kind::integer},
    {"modifyOrderValue", Kind::text},
    {"marketOrder", Kind::integer},
    {"marketOrderValue", Kind::text},
    {"executePendingOrder", Kind::integer},
    {"executePendingOrderValue", Kind::text},
    {"deleteTrade", Kind::integer},
    {"deleteTradeValue", Kind::text},
    {"cancelTrade", Kind::integer},
    {"cancelTradeValue", Kind::text},
    {"autoSquareOff", Kind::integer},
    {"autoSquareOffValue", Kind::text},
    {"noOfLogin", Kind::integer},
    {"lastLoginTime", Kind::text},
    {"lastLogoutTime", Kind::text},
    {"leverage", Kind::text},
    {"cutOff", Kind::text},
    {"allowedDevices", Kind::integer},
    {"intraday", Kind::integer},
    {"viewOnly", Kind::boolean},
    {"onlyView", Kind::integer},
    {"intradayValue", Kind::text},
    {"highLowSLLimitPercentage", Kind::boolean},
    {"highLowSLLimitPercentageValue", Kind::text},
    {"createdAt", Kind::text},
    {"ipAddress", Kind::text},
    {"deviceToken", Kind::text},
    {"deviceId", Kind::text},
    {"deviceType", Kind::text},
    {"profitLoss", Kind::text},
    {"brokerageTotal", Kind::text},
    {"allowedExchangeNames", Kind::anyList},
    {"isRent", Kind::boolean},
    {"restrictTradeMarginBalance", Kind::text},
    {"currentRestrictTradeMarginBalance", Kind::text},
    {"availableTradeMarginBalance", Kind::text},
    {"versionNo", Kind::text},
    {"userRoleResponse", Kind::roleResponse},
}};

// The first value of the wrong kind of a read; a read goes on with the value's default and fails
// with this at its end.
using Refusal = std::optional<QString>;

// Does nothing once a refusal is set. The three texts are filled in by one arg call, so a percent
// sign inside a key cannot be taken for a placeholder.
void refuse(Refusal& refusal, const QString& key, const QString& expected, const QJsonValue& value) {
    if (!refusal)
        refusal = QStringLiteral("User data field \"%1\" must be %2 (got %3).")
                      .arg(key, expected, ApiJsonHelpers::typeName(value));
}

// Gives nullopt both for an absent value and for a wrong one; the refusal alone tells them apart.
// Numbers and texts such as 1 or "true" are not converted.
std::optional<bool> strictUserBool(Refusal& refusal, const QString& key, const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool()) {
        refuse(refusal, key, QStringLiteral("a boolean"), value);
        return std::nullopt;
    }
    return value.toBool();
}

// Empty text is a value and is kept, unlike null or a missing key, which give nullopt.
std::optional<QString> strictUserText(Refusal& refusal, const QString& key, const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        refuse(refusal, key, QStringLiteral("text"), value);
        return std::nullopt;
    }
    return value.toString();
}

// Goes on after a wrong value, so the caller must check the refusal before using the result.
UserRoleResponse readRole(Refusal& refusal, const QJsonObject& map) {
    UserRoleResponse out;
    // Pairs each JSON key with a pointer to the member it fills, so one loop serves all the flags.
    // A new flag needs a pair here and a line in toJson.
    for (auto [key, flag] :
         {std::pair{"isClient", &UserRoleResponse::isClient}, std::pair{"isMaster", &UserRoleResponse::isMaster},
          std::pair{"isAdmin", &UserRoleResponse::isAdmin}, std::pair{"isSuperadmin", &UserRoleResponse::isSuperadmin},
          std::pair{"isBroker", &UserRoleResponse::isBroker}})
        out.*flag = strictUserBool(refusal, QLatin1String(key), map.value(QLatin1String(key)));
    out.role = strictUserText(refusal, QStringLiteral("role"), map.value(QLatin1String("role")));
    return out;
}

// The two ids are converted by shared helpers without a refusal, whereas both flags are required:
// a missing flag is refused, not taken as false.
ExchangeAllow readExchangeAllow(Refusal& refusal, const QJsonObject& map) {
    ExchangeAllow out;
    out.exchangeId = stringIdFromJson(map.value(QLatin1String("exchangeId")));
    out.groupId = stringIdListFromJson(map.value(QLatin1String("groupId")));
    for (const char* key : {"isTurnoverWise", "isSymbolWise"}) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!value.isBool())
            refuse(refusal, QLatin1String(key), QStringLiteral("a boolean"), value);
    }
    // toBool gives false for a value that is not a boolean; such a value was refused above, so
    // that false is never part of a successful result.
    out.isTurnoverWise = map.value(QLatin1String("isTurnoverWise")).toBool();
    out.isSymbolWise = map.value(QLatin1String("isSymbolWise")).toBool();
    return out;
}

// Reads one field into its stored form; null when absent.
QJsonValue readField(Refusal& refusal, const UserData::Field& field, const QJsonValue& raw) {
    // The key is given to each refusal so that the error names the field and not just the kind
    // expected.
    const QString key = QLatin1String(field.key);
    // Every field is optional, so null or a missing key is accepted here for all kinds before any
    // type check.
    if (raw.isUndefined() || raw.isNull())
        return QJsonValue::Null;
    switch (field.kind) {
    case Kind::integer: {
        // Text holding digits is refused, and so is a number that checkedWholeNumber gives no
        // value for.
        const std::optional<qint64> whole = raw.isDouble() ? checkedWholeNumber(raw.toDouble()) : std::nullopt;
        if (!whole) {
            refuse(refusal, key, QStringLiteral("a number"), raw);
            return QJsonValue::Null;
        }
        return QJsonValue(*whole);
    }
    // Ids are stored as text, so text() can return them although the reply may carry numbers.
    case Kind::id:
        return stringIdFromJson(raw);
    case Kind::text: {
        const std::optional<QString> text = strictUserText(refusal, key, raw);
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    }
    case Kind::boolean: {
        const std::optional<bool> flag = strictUserBool(refusal, key, raw);
        return flag ? QJsonValue(*flag) : QJsonValue(QJsonValue::Null);
    }
    // Each item is read and written again through ExchangeAllow, so the stored list has converted
    // ids and just the keys that ExchangeAllow::toJson writes. One item that is not an object
    // fails the whole field.
    case Kind::exchangeAllowList: {
        if (!raw.isArray()) {
            refuse(refusal, key, QStringLiteral("a list"), raw);
            return QJsonValue::Null;
        }
        QJsonArray out;
        for (const QJsonValue& item : raw.toArray()) {
            if (!item.isObject()) {
                refuse(refusal, key, QStringLiteral("a list of objects"), item);
                return QJsonValue::Null;
            }
            // A wrong flag inside the item sets the refusal without leaving the loop; fromJson
            // sees it once readField returns. The error then names the inner key, such as
            // "isSymbolWise".
            out.append(readExchangeAllow(refusal, item.toObject()).toJson());
        }
        return out;
    }
    // The items are kept as they came, with no check of their kinds.
    case Kind::anyList:
        if (!raw.isArray()) {
            refuse(refusal, key, QStringLiteral("a list"), raw);
            return QJsonValue::Null;
        }
        return raw;
    case Kind::textList:
        if (!raw.isArray()) {
            refuse(refusal, key, QStringLiteral("a list"), raw);
            return QJsonValue::Null;
        }
        // A null item is refused too, while an empty list passes.
        for (const QJsonValue& item : raw.toArray()) {
            if (!item.isString()) {
                refuse(refusal, key, QStringLiteral("a list of texts"), item);
                return QJsonValue::Null;
            }
        }
        return raw;
    case Kind::idList:
        // Unlike the other list kinds, a value that is not a list is treated as absent and causes
        // no error.
        if (!raw.isArray())
            return QJsonValue::Null;
        return QJsonArray::fromStringList(stringIdListFromJson(raw));
    case Kind::roleResponse:
        if (!raw.isObject()) {
            refuse(refusal, key, QStringLiteral("an object"), raw);
            return QJsonValue::Null;
        }
        // Returned unconverted because the role lives in m_role, not among the stored values;
        // fromJson passes it to readRole.
        return raw; // read separately
    }
    // Every case above returns, so this is reached only by a kind that has no case.
    return QJsonValue::Null;
}

} // namespace

Result<UserRoleResponse> UserRoleResponse::fromJson(const QJsonObject& map) {
    Refusal refusal;
    UserRoleResponse out = readRole(refusal, map);
    if (refusal)
        return UnknownFailure(*refusal);
    return out;
}

// Unknown flags are written as null, not false, so reading the object again keeps unknown and
// false apart.
QJsonObject UserRoleResponse::toJson() const {
    auto flag = [](const std::optional<bool>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    QJsonObject out;
    out.insert(QLatin1String("isClient"), flag(isClient));
    out.insert(QLatin1String("isMaster"), flag(isMaster));
    out.insert(QLatin1String("isAdmin"), flag(isAdmin));
    out.insert(QLatin1String("isSuperadmin"), flag(isSuperadmin));
    out.insert(QLatin1String("isBroker"), flag(isBroker));
    out.insert(QLatin1String("role"), role ? QJsonValue(*role) : QJsonValue(QJsonValue::Null));
    return out;
}

// Builds the flags from a role name. Every flag gets a definite true or false, and a name that
// matches none leaves them all false, with the name still kept in role.
UserRoleResponse UserRoleResponse::fromApiRole(const QString& role) {
    // Letter case and hyphens are evened out for the comparison only: "super-admin" becomes
    // "SUPER_ADMIN" and sets isSuperadmin, while role keeps "super-admin".
    const QString normalized = role.toUpper().replace(QLatin1Char('-'), QLatin1Char('_'));
    UserRoleResponse out;
    out.isClient = normalized == QLatin1String("CLIENT");
    out.isMaster = normalized == QLatin1String("MASTER");
    out.isAdmin = normalized == QLatin1String("ADMIN");
    out.isSuperadmin = normalized == QLatin1String("SUPER_ADMIN") || normalized == QLatin1String("SUPERADMIN");
    out.isBroker = normalized == QLatin1String("BROKER");
    out.role = role;
    return out;
}

// Reads a single item by the same rules as those in the exchangeAllow list, so both flags must be
// present.
Result<ExchangeAllow> ExchangeAllow::fromJson(const QJsonObject& map) {
    Refusal refusal;
    ExchangeAllow out = readExchangeAllow(refusal, map);
    if (refusal)
        return UnknownFailure(*refusal);
    return out;
}

QJsonObject ExchangeAllow::toJson() const {
    QJsonObject out;
    out.insert(QLatin1String("exchangeId"), exchangeId);
    out.insert(QLatin1String("groupId"), QJsonArray::fromStringList(groupId));
    out.insert(QLatin1String("isTurnoverWise"), isTurnoverWise);
    out.insert(QLatin1String("isSymbolWise"), isSymbolWise);
    return out;
}

// The span points at a constant table that lives as long as the program, so callers may keep it.
std::span<const UserData::Field> UserData::fields() { return kFields; }

// Builds a user from a few known values without the checks of fromJson. Fields not given here stay
// absent and are written as null.
UserData::UserData(std::optional<QString> name, std::optional<QString> profileId, std::optional<QString> userId,
                   std::optional<QString> userName, std::optional<UserRoleResponse> role)
    : m_role(std::move(role)) {
    setText("name", name);
    setText("profileId", profileId);
    setText("userId", userId);
    setText("userName", userName);
}

// Stops at the first wrong field and drops what was read so far, so no partly filled user is
// returned.
Result<UserData> UserData::fromJson(const QJsonObject& map) {
    Refusal refusal;
    UserData out;
    for (const Field& field : kFields) {
        const QJsonValue read = readField(refusal, field, map.value(QLatin1String(field.key)));
        // Must come before the null test below: a refused field also comes back as null and would
        // otherwise be skipped as absent.
        if (refusal)
            return UnknownFailure(*refusal);
        // Absent fields are not stored, so m_values holds no nulls from a read.
        if (read.isNull())
            continue;
        if (field.kind == Kind::roleResponse)
            out.m_role = readRole(refusal, read.toObject());
        else
            out.m_values.insert(QLatin1String(field.key), read);
        // Needed a second time because readRole can refuse a value inside the role object.
        if (refusal)
            return UnknownFailure(*refusal);
    }
    return out;
}

// Writes every key of the table, with null for absent ones. fromJson takes those nulls as absent,
// so the output can be read back.
QJsonObject UserData::toJson() const {
    QJsonObject out;
    for (const Field& field : kFields) {
        const QString key = QLatin1String(field.key);
        if (field.kind == Kind::roleResponse)
            out.insert(key, m_role ? QJsonValue(m_role->toJson()) : QJsonValue(QJsonValue::Null));
        else
            out.insert(key, m_values.value(key, QJsonValue::Null));
    }
    return out;
}

// An argument that is not given keeps the current value, so this cannot clear a field. Empty text
// counts as given and replaces the old value.
UserData UserData::copyWith(std::optional<QString> userId, std::optional<QString> profileId,
                            std::optional<QString> versionNo) const {
    UserData out = *this;
    if (userId)
        out.setText("userId", userId);
    if (profileId)
        out.setText("profileId", profileId);
    if (versionNo)
        out.setText("versionNo", versionNo);
    return out;
}

// Converts nothing: for a field stored as a number, boolean or list, such as status, the answer is
// nullopt, the same as for an absent field.
std::optional<QString> UserData::text(const char* key) const {
    const QJsonValue value = m_values.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// An unset value removes the entry instead of storing null, which keeps absence in one form. The
// key must be in kFields, or toJson will not write it, and its kind is not checked here, so use it
// for text and id fields.
void UserData::setText(const char* key, const std::optional<QString>& value) {
    if (value)
        m_values.insert(QLatin1String(key), *value);
    else
        m_values.remove(QLatin1String(key));
}

} // namespace brakenvale
