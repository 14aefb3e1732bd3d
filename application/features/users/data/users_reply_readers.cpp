// The readers of the broker and trigger-definition replies, apart from their requests: they need
// no request layer, so they build alone (the fuzz targets link them without it).
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"

#include "core/session/trigger_setting_key_util.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

// Prefers the server's own message. Without one, the status is added only when it tells something:
// 500 gives "Failed to fetch brokers (500).", while a 200 refused because of its body gives
// "Failed to fetch brokers."
QString brokerFailureText(const QJsonValue& body, int status, const QString& fallback) {
    const std::optional<QString> message =
        ApiJsonHelpers::apiMessage(body.isObject() ? body.toObject() : QJsonObject());
    if (message)
        return *message;
    if (status == 200 || status == 201)
        return fallback + u'.';
    return fallback + QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

// Only a JSON true counts. The text "true", the number 1 or a missing key is a failure, whatever
// the status says.
bool brokerReplySucceeded(const QJsonValue& body) {
    return body.isObject() && body.toObject().value(QLatin1String("success")) == QJsonValue(true);
}

// A JSON null is treated like a missing key, so the fallbacks below apply to both.
bool brokerKeyPresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

QString brokerText(const QJsonValue& value) {
    return value.isString() ? value.toString() : jsonScalarText(value);
}

// Unlike brokerText, a number or boolean is not turned into text here but read as empty.
QString definitionText(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

// Zero stands for "no usable id", and parseResponse drops such records. The text " 12 " gives 12,
// while "12a" gives 0.
int triggerDefinitionId(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeInt(value.toDouble()).value_or(0);
    if (value.isString()) {
        bool ok = false;
        const int id = value.toString().trimmed().toInt(&ok);
        return ok ? id : 0;
    }
    return 0;
}

QString definitionsMessage(const QJsonObject& body) {
    return jsonScalarText(body.value(QLatin1String("message"))).trimmed();
}

} // namespace

// The id comes from the profile keys first, then from id, then from auth_id, and stays empty when
// none is present. This reader never fails, so listFromReply has to check the id.
BrokerListItem BrokerListItemModel::fromJson(const QJsonObject& json) {
    BrokerListItem item;
    QJsonValue profile = json.value(QLatin1String("profile_user_id"));
    // The second key is read only when the first is missing or null.
    if (!brokerKeyPresent(profile))
        profile = json.value(QLatin1String("profile_id"));
    const QString profileId = brokerKeyPresent(profile) ? stringIdFromJson(profile).trimmed() : QString();
    if (!profileId.isEmpty())
        item.id = profileId;
    else if (brokerKeyPresent(json.value(QLatin1String("id"))))
        item.id = stringIdFromJson(json.value(QLatin1String("id"))).trimmed();
    else if (brokerKeyPresent(json.value(QLatin1String("auth_id"))))
        item.id = stringIdFromJson(json.value(QLatin1String("auth_id"))).trimmed();
    item.name = brokerText(json.value(QLatin1String("name")));
    item.username = brokerText(json.value(QLatin1String("username")));
    return item;
}

// Only status 200 with a true success flag is read as a list; other 2xx statuses fail too.
Result<QList<BrokerListItem>> BrokerListItemModel::listFromReply(int status, const QJsonValue& body) {
    if (status != 200 || !brokerReplySucceeded(body))
        return ServerFailure(brokerFailureText(body, status, QStringLiteral("Failed to fetch brokers")));
    QList<BrokerListItem> out;
    // Converting a value of the wrong type gives an empty object or array, so a missing data or
    // records yields an empty list and not a failure.
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    for (const QJsonValue& record : data.toObject().value(QLatin1String("records")).toArray()) {
        if (!record.isObject())
            continue;
        BrokerListItem item = fromJson(record.toObject());
        // A broker is chosen by its id, so a record without one could not be picked and is left
        // out.
        if (!item.id.isEmpty())
            out.append(std::move(item));
    }
    return out;
}

// Creation accepts 201 as well as 200, but the success flag is still required.
Result<CreatedBroker> CreatedBrokerModel::fromReply(int status, const QJsonValue& body,
                                                    const CreateBrokerRequest& request) {
    if ((status != 200 && status != 201) || !brokerReplySucceeded(body))
        return ServerFailure(brokerFailureText(body, status, QStringLiteral("Failed to create broker")));
    return fromApiResponse(body.toObject(), request);
}

// Starts from what was requested and lets the reply override it key by key. With data {"id": 7,
// "name": null} the id is taken from the reply, while the name and user name stay as requested.
CreatedBroker CreatedBrokerModel::fromApiResponse(const QJsonObject& body, const CreateBrokerRequest& request) {
    CreatedBroker out;
    const QJsonValue message = body.value(QLatin1String("message"));
    out.message = brokerKeyPresent(message) ? brokerText(message) : QStringLiteral("Broker created successfully.");
    out.username = request.username;
    out.name = request.name;
    const QJsonValue data = body.value(QLatin1String("data"));
    // Without a data object the id stays unset, and the broker still counts as created.
    if (data.isObject()) {
        const QJsonObject map = data.toObject();
        if (brokerKeyPresent(map.value(QLatin1String("id"))))
            out.id = stringIdFromJson(map.value(QLatin1String("id")));
        if (brokerKeyPresent(map.value(QLatin1String("username"))))
            out.username = brokerText(map.value(QLatin1String("username")));
        if (brokerKeyPresent(map.value(QLatin1String("name"))))
            out.name = brokerText(map.value(QLatin1String("name")));
    }
    return out;
}

// Only a sort order of the wrong type makes this fail; the other fields fall back to a default
// when they are missing or mistyped.
Result<TriggerSettingDefinition> TriggerSettingDefinitionModel::fromJson(const QJsonObject& json) {
    TriggerSettingDefinition d;
    const QJsonValue id = json.value(QLatin1String("id"));
    // A null id falls back to definition_id just as a missing one does.
    d.id = triggerDefinitionId(id.isUndefined() || id.isNull() ? json.value(QLatin1String("definition_id")) : id);
    d.key = definitionText(json.value(QLatin1String("key")));
    d.label = definitionText(json.value(QLatin1String("label")));
    d.description = definitionText(json.value(QLatin1String("description")));
    d.role = definitionText(json.value(QLatin1String("role")));
    // 2.9 becomes 2, and a number that does not pass the whole-int check becomes 0. A missing or
    // null value keeps the field's initial value.
    const QJsonValue sort = json.value(QLatin1String("sort_order"));
    if (sort.isDouble())
        // A sort order only places a row, so a fraction is cut rather than refused.
        d.sortOrder = checkedWholeInt(std::trunc(sort.toDouble())).value_or(0);
    else if (!sort.isUndefined() && !sort.isNull())
        return UnknownFailure(QStringLiteral("A trigger definition's sort order is not a number (got ") +
                              ApiJsonHelpers::typeName(sort) + QStringLiteral(")."));
    const QJsonValue valueType = json.value(QLatin1String("value_type"));
    d.valueType = valueType.isString() ? valueType.toString() : QStringLiteral("bool");
    // The fresh_limit_sl definition is on by default whatever the reply says, and its key is
    // compared in canonical form. Other definitions need a JSON true.
    d.defaultValue = TriggerSettingKeyUtil::canonical(d.key) == u"fresh_limit_sl" ||
                     json.value(QLatin1String("default_value")) == QJsonValue(true);
    const QJsonValue icon = json.value(QLatin1String("icon_key"));
    d.iconKey = icon.isString() ? icon.toString() : d.key;
    // The opposite default to the line for default_value: only an explicit JSON false turns it
    // off, so a missing key means enabled.
    d.parentCheckEnabled = json.value(QLatin1String("parent_check_enabled")) != QJsonValue(false);
    return d;
}

// Checks the status, then the success flag, and only then reads the records. A body that is not an
// object becomes an empty one and so fails at the success flag.
Result<QList<TriggerSettingDefinition>> TriggerSettingDefinitionModel::parseResponse(int status,
                                                                                     const QJsonValue& body) {
    const QJsonObject root = body.isObject() ? body.toObject() : QJsonObject();
    const QString message = definitionsMessage(root);
    if (status < 200 || status > 299)
        return ServerFailure(!message.isEmpty() ? message
                                                : QStringLiteral("Failed to load trigger setting definitions (") +
                                                      QString::number(status) + QStringLiteral(")."));
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(!message.isEmpty() ? message
                                                : QStringLiteral("Failed to load trigger setting definitions."));
    // The records may be the data itself or sit inside it under records or items.
    const QJsonValue data = root.value(QLatin1String("data"));
    QJsonArray records;
    if (data.isArray()) {
        records = data.toArray();
    } else if (data.isObject()) {
        const QJsonObject map = data.toObject();
        // The presence of the records key decides, not its content: if it is there but null, items
        // is not consulted and the list is empty.
        const QJsonValue inner = map.contains(QLatin1String("records")) ? map.value(QLatin1String("records"))
                                                                        : map.value(QLatin1String("items"));
        records = inner.toArray();
    }
    QList<TriggerSettingDefinition> out;
    for (const QJsonValue& record : std::as_const(records)) {
        if (!record.isObject())
            continue;
        Result<TriggerSettingDefinition> read = fromJson(record.toObject());
        // One unreadable record fails the whole list. This comes before the key and id check, so
        // it also applies to a record that would have been skipped.
        if (read.isFailure())
            return read.failure();
        // Records without a key or a positive id are dropped silently.
        if (!read.value().key.isEmpty() && read.value().id > 0)
            out.append(read.value());
    }
    return out;
}

} // namespace brakenvale
