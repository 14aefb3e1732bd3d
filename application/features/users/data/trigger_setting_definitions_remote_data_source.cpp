#include "features/users/data/trigger_setting_definitions_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_diagnostics.h"
#include "core/network/api_type.h"
#include "core/session/trigger_setting_key_util.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/users/data/users_endpoints.h"
#include "features/users/data/users_logging.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

QString definitionText(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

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

Result<TriggerSettingDefinition> TriggerSettingDefinitionModel::fromJson(const QJsonObject& json) {
    TriggerSettingDefinition d;
    const QJsonValue id = json.value(QLatin1String("id"));
    d.id = triggerDefinitionId(id.isUndefined() || id.isNull() ? json.value(QLatin1String("definition_id")) : id);
    d.key = definitionText(json.value(QLatin1String("key")));
    d.label = definitionText(json.value(QLatin1String("label")));
    d.description = definitionText(json.value(QLatin1String("description")));
    d.role = definitionText(json.value(QLatin1String("role")));
    const QJsonValue sort = json.value(QLatin1String("sort_order"));
    if (sort.isDouble())
        d.sortOrder = checkedWholeInt(sort.toDouble()).value_or(0);
    else if (!sort.isUndefined() && !sort.isNull())
        return UnknownFailure(QStringLiteral("A trigger definition's sort order is not a number (got ") +
                              ApiJsonHelpers::typeName(sort) + QStringLiteral(")."));
    const QJsonValue valueType = json.value(QLatin1String("value_type"));
    d.valueType = valueType.isString() ? valueType.toString() : QStringLiteral("bool");
    d.defaultValue = TriggerSettingKeyUtil::canonical(d.key) == u"fresh_limit_sl" ||
                     json.value(QLatin1String("default_value")) == QJsonValue(true);
    const QJsonValue icon = json.value(QLatin1String("icon_key"));
    d.iconKey = icon.isString() ? icon.toString() : d.key;
    d.parentCheckEnabled = json.value(QLatin1String("parent_check_enabled")) != QJsonValue(false);
    return d;
}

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
    const QJsonValue data = root.value(QLatin1String("data"));
    QJsonArray records;
    if (data.isArray()) {
        records = data.toArray();
    } else if (data.isObject()) {
        const QJsonObject map = data.toObject();
        const QJsonValue inner = map.contains(QLatin1String("records")) ? map.value(QLatin1String("records"))
                                                                        : map.value(QLatin1String("items"));
        records = inner.toArray();
    }
    QList<TriggerSettingDefinition> out;
    for (const QJsonValue& record : std::as_const(records)) {
        if (!record.isObject())
            continue;
        Result<TriggerSettingDefinition> read = fromJson(record.toObject());
        if (read.isFailure())
            return read.failure();
        if (!read.value().key.isEmpty() && read.value().id > 0)
            out.append(read.value());
    }
    return out;
}

QCoro::Task<Result<QList<TriggerSettingDefinition>>>
TriggerSettingDefinitionsRemoteDataSourceImpl::getDefinitions(QString role) {
    const QString url = UsersEndpoints(m_endpoints).triggerSettingDefinitions(role);
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    usersLog(QStringLiteral("trigger definitions ") + url + QStringLiteral(" → ") + QString::number(reply.status()) +
             QLatin1Char(' ') + ApiDiagnostics::formatBody(reply.data));
    co_return TriggerSettingDefinitionModel::parseResponse(reply.status(), reply.data);
}

QCoro::Task<Result<QList<TriggerSettingDefinition>>>
TriggerSettingDefinitionsRepositoryImpl::getDefinitions(QString role) {
    auto loading = m_remote->getDefinitions(std::move(role));
    Result<QList<TriggerSettingDefinition>> loaded = co_await loading;
    if (loaded.isFailure()) {
        const Failure& failure = loaded.failure();
        co_return ServerFailure(failure.kind() == FailureKind::server
                                    ? QStringLiteral("Exception: ") + failure.message()
                                    : failure.message());
    }
    co_return loaded;
}

} // namespace brakenvale
