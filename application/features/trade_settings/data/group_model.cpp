/*
 * Turns the JSON records of trading groups and their symbols into the structs the application
 * shows, and a group back into JSON. Missing or null text becomes empty and unusable numbers
 * become 0, but a default or hidden flag of the wrong type rejects the whole group record. The
 * overview reader makes one row per exchange with its subgroups inside, and the other group reader
 * makes a row of a single group. Both take names and times through the same helpers as the symbol
 * reader, so these look alike everywhere.
 */
#include "features/trade_settings/data/group_model.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/trade_settings/data/trade_setting_model.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale::trade_settings {

namespace {

// A missing key reads as undefined and an explicit null as null; both count as not given. An empty
// string, 0 and false do count as given.
bool groupGiven(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// A string unchanged, a number as decimal text, a boolean as "true"/"false"; empty for none.
QString groupText(const QJsonValue& value) {
    return groupGiven(value) ? jsonScalarText(value) : QString();
}

// False when absent or null; none when present and not a JSON boolean.
std::optional<bool> groupStrictFlag(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (!groupGiven(value))
        return false;
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

} // namespace

// Pads to two characters and never shortens: 7 gives "07", 0 gives "00" and 123 stays "123".
QString GroupModel::paddedCount(qint64 count) {
    return QString::number(count).rightJustified(2, QLatin1Char('0'));
}

// Anything but an object, such as a bare id, gives an empty name. The outer trim removes the
// joining space when one part is missing: "Ann" with no last name gives "Ann". The username is
// used only when both parts are blank.
QString GroupModel::userName(const QJsonValue& user) {
    if (!user.isObject())
        return QString();
    const QJsonObject map = user.toObject();
    const QString first = groupText(map.value(QLatin1String("first_name"))).trimmed();
    const QString last = groupText(map.value(QLatin1String("last_name"))).trimmed();
    if (!first.isEmpty() || !last.isEmpty())
        return QString(first + u' ' + last).trimmed();
    return groupText(map.value(QLatin1String("username")));
}

// Blank values are caught first, so a missing time stays empty whatever the shared formatter would
// make of it.
QString GroupModel::timeText(const QJsonValue& value) {
    if (groupText(value).trimmed().isEmpty())
        return QString();
    return TradeSettingModel::updatedOnText(value);
}

// A missing or null "groups" counts as an empty list, while any other value that is not an array
// rejects the item. Elements that are not objects are skipped.
std::optional<Group> GroupModel::fromOverviewExchangeItem(const QJsonObject& item) {
    const QJsonValue groupsValue = item.value(QLatin1String("groups"));
    if (groupGiven(groupsValue) && !groupsValue.isArray())
        return std::nullopt;
    QList<GroupSubgroup> subgroups;
    QStringList names;
    for (const QJsonValue& element : groupsValue.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject record = element.toObject();
        const std::optional<bool> isDefault = groupStrictFlag(record, "is_default");
        const std::optional<bool> isHidden = groupStrictFlag(record, "is_hidden");
        // One malformed flag rejects the whole exchange, so a group is never shown as visible or
        // ordinary on a guess.
        if (!isDefault || !isHidden)
            return std::nullopt;
        GroupSubgroup sub;
        sub.id = groupText(record.value(QLatin1String("id")));
        sub.name = groupText(record.value(QLatin1String("name")));
        sub.isDefault = *isDefault;
        sub.isHidden = *isHidden;
        sub.updatedOn = timeText(record.value(QLatin1String("updated_at")));
        sub.updatedBy = userName(record.value(QLatin1String("updated_by")));
        sub.createdBy = userName(record.value(QLatin1String("created_by")));
        // A nameless subgroup stays in the list but adds nothing to the title: "A", "" and "B"
        // give "A | B", without an empty place between the bars.
        if (!sub.name.isEmpty())
            names.append(sub.name);
        subgroups.append(sub);
    }
    Group out;
    out.groupName = names.join(QStringLiteral(" | "));
    const QJsonValue count = item.value(QLatin1String("group_count"));
    // The count is the one sent with the item, not the number of subgroups read. The string "12"
    // gives "12", while "abc" fails to parse, counts as 0 and gives "00".
    qint64 counted = 0;
    if (count.isDouble())
        counted = checkedExactWholeNumber(count.toDouble()).value_or(0);
    else if (count.isString())
        counted = count.toString().toLongLong();
    out.count = paddedCount(counted);
    // The row stands for an exchange, so its own id and its exchange id are the same value.
    out.id = groupText(item.value(QLatin1String("exchange_id")));
    out.exchangeId = out.id;
    out.exchange = groupText(item.value(QLatin1String("exchange_name")));
    out.updatedOn = timeText(item.value(QLatin1String("updated_at")));
    out.updatedBy = userName(item.value(QLatin1String("updated_by")));
    // The creator is taken from the first subgroup in the order received, and is empty when there
    // are none.
    out.createdBy = subgroups.isEmpty() ? QString() : subgroups.first().createdBy;
    if (!subgroups.isEmpty())
        out.groups = subgroups;
    return out;
}

// The exchange name and the count are not read from the record; the caller supplies them, and the
// count is kept exactly as given.
std::optional<Group> GroupModel::fromExchangeGroupApi(const QJsonObject& record, const QString& exchangeName,
                                                      const QString& count) {
    const std::optional<bool> isDefault = groupStrictFlag(record, "is_default");
    const std::optional<bool> isHidden = groupStrictFlag(record, "is_hidden");
    if (!isDefault || !isHidden)
        return std::nullopt;
    Group out;
    out.id = groupText(record.value(QLatin1String("id")));
    out.exchangeId = groupText(record.value(QLatin1String("exchange_id")));
    out.exchange = exchangeName;
    const QJsonValue name = record.value(QLatin1String("name"));
    // "group_name" is read only when "name" is missing or null. An empty "name" counts as given
    // and is kept.
    out.groupName = groupText(groupGiven(name) ? name : record.value(QLatin1String("group_name")));
    out.count = count;
    out.updatedOn = timeText(record.value(QLatin1String("updated_at")));
    out.updatedBy = userName(record.value(QLatin1String("updated_by")));
    out.createdBy = userName(record.value(QLatin1String("created_by")));
    out.isDefault = *isDefault;
    out.isHidden = *isHidden;
    return out;
}

// Writes the values as the struct holds them, so the count and the times go out as display text.
// The nested subgroups are not written.
QJsonObject GroupModel::toJson(const Group& group) {
    return QJsonObject{{"id", group.id},
                       {"exchange_id", group.exchangeId},
                       {"exchange", group.exchange},
                       {"group_name", group.groupName},
                       {"count", group.count},
                       {"updated_on", group.updatedOn},
                       {"updated_by", group.updatedBy},
                       {"created_by", group.createdBy},
                       {"is_default", group.isDefault},
                       {"is_hidden", group.isHidden}};
}

// Numbers are rounded, so 2.5 gives 3 and -2.5 gives -3, but text must already be whole, so "12.5"
// gives 0. The bound of 9.2e18 lies just below the largest qint64, about 9.223e18, which keeps the
// conversion from overflowing; larger or non-finite values give 0.
qint64 GroupSymbolModel::wholeNumber(const QJsonValue& value) {
    if (!groupGiven(value))
        return 0;
    if (value.isDouble()) {
        const double rounded = std::round(value.toDouble()); // halves away from zero
        return std::isfinite(rounded) && std::fabs(rounded) < 9.2e18 ? qint64(rounded) : 0;
    }
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

GroupSymbol GroupSymbolModel::fromApiMap(const QJsonObject& record, const QString& exchangeId, const QString& groupId) {
    GroupSymbol out;
    out.id = groupText(record.value(QLatin1String("id")));
    out.exchangeId = exchangeId;
    out.groupId = groupId;
    out.symbolName = groupText(record.value(QLatin1String("symbol_name")));
    // The keys are tried in this order and the first one given wins, even if its text is empty.
    for (const char* key : {"symbol_title", "symbolTitle", "title"}) {
        const QJsonValue title = record.value(QLatin1String(key));
        if (groupGiven(title)) {
            out.symbolTitle = groupText(title);
            break;
        }
    }
    // Trimmed and put in upper case, so " abc " becomes "ABC". Without a type the struct keeps its
    // default.
    const QJsonValue type = record.value(QLatin1String("type"));
    if (groupGiven(type))
        out.type = groupText(type).trimmed().toUpper();
    // A missing or unreadable limit becomes 0, so it cannot be told apart here from a limit sent
    // as 0.
    out.quantityMax = wholeNumber(record.value(QLatin1String("quantity_max")));
    out.lotMax = wholeNumber(record.value(QLatin1String("lot_max")));
    out.breakQuantity = wholeNumber(record.value(QLatin1String("break_quantity")));
    out.breakUpLot = wholeNumber(record.value(QLatin1String("break_up_lot")));
    out.lotSize = wholeNumber(record.value(QLatin1String("lot_size")));
    out.updatedOn = GroupModel::timeText(record.value(QLatin1String("updated_at")));
    out.updatedBy = GroupModel::userName(record.value(QLatin1String("updated_by")));
    return out;
}

} // namespace brakenvale::trade_settings
