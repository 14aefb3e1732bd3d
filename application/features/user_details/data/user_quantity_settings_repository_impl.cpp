#include "features/user_details/data/user_quantity_settings_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/user_details/data/user_details_endpoints.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/users/domain/user_details_repository.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

UserQuantitySetting quantityRowFromSymbol(const QJsonObject& record, qint64 exchangeId, qint64 groupId) {
    QJsonValue symbolId = record.value(QLatin1String("symbol_id"));
    if (symbolId.isUndefined() || symbolId.isNull())
        symbolId = record.value(QLatin1String("symbolId"));
    const auto number = [&record](const char* key) {
        return settingsLenientInt(record.value(QLatin1String(key))).value_or(0);
    };
    const auto flag = [&record](const char* key) { return jsonLenientFlag(record.value(QLatin1String(key))); };
    UserQuantitySetting row;
    row.exchangeId = exchangeId;
    row.groupId = groupId;
    row.symbolId = settingsLenientInt(symbolId).value_or(0);
    row.symbol = settingsText(record.value(QLatin1String("symbol")));
    row.title = settingsText(record.value(QLatin1String("title")));
    row.type = record.contains(QLatin1String("type")) ? settingsText(record.value(QLatin1String("type"))).toUpper()
                                                      : QStringLiteral("LOT");
    row.quantityMax = number("quantity_max");
    row.breakQuantity = number("break_quantity");
    row.lotMax = number("lot_max");
    row.breakUpLot = number("break_up_lot");
    row.qtyEnabled = flag("qty_enabled");
    row.lotEnabled = flag("lot_enabled");
    row.quantityMaxEnabled = flag("quantity_max_enabled");
    row.breakQuantityEnabled = flag("break_quantity_enabled");
    row.lotMaxEnabled = flag("lot_max_enabled");
    row.breakUpLotEnabled = flag("break_up_lot_enabled");
    row.id = QString::number(exchangeId) + QLatin1String("::") + QString::number(groupId) + QLatin1String("::") +
             QString::number(row.symbolId) + QLatin1String("::") + row.symbol;
    return row;
}

QString quantityKey(qint64 exchangeId, qint64 groupId, qint64 symbolId) {
    return UpdateUserQuantitySettingEntry{exchangeId, groupId, symbolId, {}, 0, 0, 0, 0}.settingKey();
}

std::optional<QString> quantityOptionalText(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonScalarText(value);
}

} // namespace

qint64 UserQuantitySettingsReaders::toInt(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    const QString text = settingsText(value);
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double decimal = text.toDouble(&ok);
    return ok ? checkedWholeNumber(decimal).value_or(0) : 0;
}

Result<QJsonObject> UserQuantitySettingsReaders::checkedRoot(int status, const QJsonValue& body) {
    const QJsonObject root = body.isObject() ? body.toObject() : QJsonObject();
    const QString message = settingsText(root.value(QLatin1String("message")));
    if (status < 200 || status > 299)
        return ServerFailure(QStringLiteral("Exception: ") +
                             (!message.isEmpty()
                                  ? message
                                  : QStringLiteral("Failed to load script quantity settings (%1).").arg(status)));
    if (root.value(QLatin1String("success")) == QJsonValue(true))
        return root;
    return ServerFailure(QStringLiteral("Exception: ") +
                         (!message.isEmpty() ? message : QStringLiteral("Failed to load script quantity settings.")));
}

QList<UserQuantitySetting> UserQuantitySettingsReaders::rowsForGroup(const QJsonObject& data,
                                                                     const GetUserQuantitySettingsParams& params) {
    const QString wantedName = params.groupName.trimmed().toUpper();
    for (const QJsonObject& exchange : jsonObjectsOf(data.value(QLatin1String("exchanges")))) {
        if (settingsLenientInt(exchange.value(QLatin1String("exchange_id"))).value_or(0) != params.exchangeId)
            continue;
        for (const QJsonObject& group : jsonObjectsOf(exchange.value(QLatin1String("groups")))) {
            const qint64 groupId = settingsLenientInt(group.value(QLatin1String("group_id"))).value_or(0);
            const QString name = settingsText(group.value(QLatin1String("group_name"))).toUpper();
            if (!((params.groupId >= 1 && params.groupId == groupId) || (!wantedName.isEmpty() && wantedName == name)))
                continue;
            QList<UserQuantitySetting> rows;
            for (const QJsonObject& symbol : jsonObjectsOf(group.value(QLatin1String("symbols"))))
                rows.append(quantityRowFromSymbol(symbol, params.exchangeId, groupId));
            return rows;
        }
    }
    return {};
}

QHash<QString, UserQuantitySettingPatch>
UserQuantitySettingsReaders::profilePatches(const QList<QJsonObject>& groupSymbols,
                                            const GetUserQuantitySettingsParams& params) {
    QHash<QString, UserQuantitySettingPatch> patches;
    for (const QJsonObject& record : groupSymbols) {
        const qint64 exchangeId = toInt(record.value(QLatin1String("exchange_id")));
        const qint64 groupId = toInt(record.value(QLatin1String("group_id")));
        QJsonValue symbolValue = record.value(QLatin1String("symbol_id"));
        if (symbolValue.isNull())
            symbolValue = record.value(QLatin1String("symbolId"));
        const qint64 symbolId = toInt(symbolValue);
        if ((params.exchangeId > 0 && params.exchangeId != exchangeId) ||
            (params.groupId > 0 && params.groupId != groupId) || symbolId < 1)
            continue;
        UserQuantitySettingPatch patch;
        patch.quantityMax = toInt(record.value(QLatin1String("quantity_max")));
        patch.lotMax = toInt(record.value(QLatin1String("lot_max")));
        patch.breakQuantity = toInt(record.value(QLatin1String("break_quantity")));
        patch.breakUpLot = toInt(record.value(QLatin1String("break_up_lot")));
        const QString type = settingsText(record.value(QLatin1String("type"))).toUpper();
        if (!type.isEmpty())
            patch.type = type;
        patch.symbol = quantityOptionalText(record, "symbol");
        patches.insert(quantityKey(exchangeId, groupId, symbolId), patch);
    }
    return patches;
}

QList<UserQuantitySetting>
UserQuantitySettingsReaders::applyPatches(const QList<UserQuantitySetting>& rows,
                                          const QHash<QString, UserQuantitySettingPatch>& patches) {
    if (rows.isEmpty() || patches.isEmpty())
        return rows;
    QList<UserQuantitySetting> out = rows;
    bool patched = false;
    for (UserQuantitySetting& row : out) {
        const auto found = patches.constFind(quantityKey(row.exchangeId, row.groupId, row.symbolId));
        if (found == patches.constEnd())
            continue;
        patched = true;
        const QString symbol = found->symbol.value_or(QString()).trimmed();
        if (!symbol.isEmpty())
            row.symbol = symbol;
        row.quantityMax = found->quantityMax;
        row.breakQuantity = found->breakQuantity;
        row.lotMax = found->lotMax;
        row.breakUpLot = found->breakUpLot;
        const QString type = found->type.value_or(row.type).trimmed().toUpper();
        if (!type.isEmpty())
            row.type = type;
    }
    return patched ? out : rows;
}

QList<UserQuantitySetting>
UserQuantitySettingsReaders::mergeUpdated(const QList<UserQuantitySetting>& rows, const QList<QJsonObject>& records,
                                          const QList<UpdateUserQuantitySettingEntry>& entries) {
    if (rows.isEmpty() || (entries.isEmpty() && records.isEmpty()))
        return rows;
    QHash<QString, UserQuantitySettingPatch> patches;
    for (const UpdateUserQuantitySettingEntry& entry : entries)
        patches.insert(entry.settingKey(),
                       UserQuantitySettingPatch{entry.quantityMax, entry.lotMax, entry.breakQuantity, entry.breakUpLot,
                                                entry.type, std::nullopt});
    for (const QJsonObject& record : records) {
        const qint64 exchangeId = toInt(record.value(QLatin1String("exchange_id")));
        const qint64 groupId = toInt(record.value(QLatin1String("group_id")));
        const qint64 symbolId = toInt(record.value(QLatin1String("symbol_id")));
        if (exchangeId <= 0 || groupId <= 0 || symbolId <= 0)
            continue;
        patches.insert(quantityKey(exchangeId, groupId, symbolId),
                       UserQuantitySettingPatch{toInt(record.value(QLatin1String("quantity_max"))),
                                                toInt(record.value(QLatin1String("lot_max"))),
                                                toInt(record.value(QLatin1String("break_quantity"))),
                                                toInt(record.value(QLatin1String("break_up_lot"))),
                                                quantityOptionalText(record, "type"),
                                                quantityOptionalText(record, "symbol")});
    }
    return applyPatches(rows, patches);
}

QCoro::Task<Result<QList<UserQuantitySetting>>>
UserQuantitySettingsRepositoryImpl::getUserQuantitySettings(GetUserQuantitySettingsParams params) {
    auto request = m_api.getApi(
        UserDetailsEndpoints(m_endpoints).usersMeScriptQuantitySettingsForProfile(params.exchangeId, params.userId));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root = UserQuantitySettingsReaders::checkedRoot(reply.status(), reply.data);
    if (root.isFailure())
        co_return root.failure();
    const QJsonValue data = root.value().value(QLatin1String("data"));
    if (!data.isObject()) {
        const QJsonValue message = root.value().value(QLatin1String("message"));
        co_return ServerFailure(QStringLiteral("FormatException: ") +
                                (message.isUndefined() || message.isNull()
                                     ? QStringLiteral("Script quantity settings response is missing data.")
                                     : jsonScalarText(message)));
    }
    const QList<UserQuantitySetting> rows = UserQuantitySettingsReaders::rowsForGroup(data.toObject(), params);
    // The user's own saved values, read fresh: the details of the group symbols change with every write.
    auto reading = m_details->getUserDetailsForEdit(params.userId, true);
    const Result<std::optional<UserDetailsForEdit>> details = co_await reading;
    if (details.isFailure())
        co_return details.failure();
    if (!details.value())
        co_return rows;
    co_return UserQuantitySettingsReaders::applyPatches(
        rows, UserQuantitySettingsReaders::profilePatches(details.value()->details.sections.groupSymbols, params));
}

QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
UserQuantitySettingsRepositoryImpl::updateUserQuantitySettings(GetUserQuantitySettingsParams params,
                                                               UpdateUserQuantitySettingsParams update) {
    UserQuantitySettingsWriteOutcome outcome;
    QList<QJsonObject> records;
    QList<UpdateUserQuantitySettingEntry> stored;
    for (qsizetype from = 0; from < update.symbols.size(); from += kBatchSize) {
        const QList<UpdateUserQuantitySettingEntry> batch = update.symbols.mid(from, kBatchSize);
        auto request = m_api.putApi(UserDetailsEndpoints(m_endpoints).userGroupSymbolSettings(update.userId),
                                    QJsonValue(UpdateUserQuantitySettingsParams{update.userId, batch}.toJson()));
        const ApiResponse reply = co_await request;
        if (reply.status() != 204) {
            const Result<QJsonObject> root = UserQuantitySettingsReaders::checkedRoot(reply.status(), reply.data);
            if (root.isFailure()) {
                outcome.writeFailure = root.failure();
                break;
            }
            const QJsonValue data = root.value().value(QLatin1String("data"));
            if (data.isObject())
                records.append(jsonObjectsOf(data.toObject().value(QLatin1String("records"))));
        }
        stored.append(batch);
    }
    outcome.storedEntries = int(stored.size());
    // Read back even after a failed batch: the batches before it are stored.
    auto reading = getUserQuantitySettings(params);
    const Result<QList<UserQuantitySetting>> rows = co_await reading;
    if (rows.isFailure())
        outcome.refreshFailure = rows.failure();
    else
        outcome.rows = UserQuantitySettingsReaders::mergeUpdated(rows.value(), records, stored);
    co_return outcome;
}

} // namespace brakenvale
