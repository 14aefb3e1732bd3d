/*
 * Turns a script quantity settings reply into view rows and lays live patches over such rows.
 * settingsReplyData unwraps the reply, its data is read level by level into exchanges, groups and
 * symbols, and scriptQuantityFromSettingsSymbol makes one row from one symbol. That row's id is
 * the symbol id in decimal, which patchQuantities parses back to find the row's patch, so both
 * must keep that form. The functions work on the values passed in and keep no state between calls.
 */
#include "features/settings_views/domain/script_quantity.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/settings_views/domain/settings_reply.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale::settings_views {

namespace {

// An integer as it is, a real truncated, text parsed as an integer, else 0.
qint64 sqLenientInt(const QJsonValue& value) {
    // A number for which checkedWholeNumber has no value becomes 0 rather than an error.
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    if (value.isString()) {
        bool ok = false;
        // The whole trimmed text has to be an integer: " 42 " gives 42, while "12.5", "abc" and an
        // empty text give 0.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

ScriptQuantitySettingsSymbol sqReadSymbol(const QJsonObject& json) {
    ScriptQuantitySettingsSymbol symbol;
    symbol.symbolId = sqLenientInt(json.value(QLatin1String("symbol_id")));
    symbol.symbol = jsonScalarText(json.value(QLatin1String("symbol")));
    symbol.title = jsonScalarText(json.value(QLatin1String("title")));
    const QJsonValue type = json.value(QLatin1String("type"));
    // Only a missing or null type gets the "LOT" default; a text that is present is normalised
    // instead, so " quantity " becomes "QUANTITY".
    symbol.type =
        type.isUndefined() || type.isNull() ? QStringLiteral("LOT") : jsonScalarText(type).trimmed().toUpper();
    symbol.qtyEnabled = jsonLenientFlag(json.value(QLatin1String("qty_enabled")));
    symbol.lotEnabled = jsonLenientFlag(json.value(QLatin1String("lot_enabled")));
    symbol.breakQuantity = lenientRealFromJson(json.value(QLatin1String("break_quantity")));
    symbol.breakQuantityEnabled = jsonLenientFlag(json.value(QLatin1String("break_quantity_enabled")));
    symbol.quantityMax = lenientRealFromJson(json.value(QLatin1String("quantity_max")));
    symbol.quantityMaxEnabled = jsonLenientFlag(json.value(QLatin1String("quantity_max_enabled")));
    symbol.breakUpLot = lenientRealFromJson(json.value(QLatin1String("break_up_lot")));
    symbol.breakUpLotEnabled = jsonLenientFlag(json.value(QLatin1String("break_up_lot_enabled")));
    symbol.lotMax = lenientRealFromJson(json.value(QLatin1String("lot_max")));
    symbol.lotMaxEnabled = jsonLenientFlag(json.value(QLatin1String("lot_max_enabled")));
    symbol.lotSize = lenientRealFromJson(json.value(QLatin1String("lot_size")));
    return symbol;
}

} // namespace

QString ScriptQuantity::displaySymbol() const {
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? symbol : trimmed;
}

// Title and isQuantity are left out; the mode can still be told from type.
QJsonObject ScriptQuantity::toJson() const {
    return QJsonObject{{"id", id},         {"symbol", symbol},         {"type", type},     {"breakupQty", breakupQty},
                       {"maxQty", maxQty}, {"breakupLot", breakupLot}, {"maxLot", maxLot}, {"lotSize", lotSize}};
}

std::optional<QString> ScriptQuantityClientFilterData::groupForExchange(const QString& exchange) const {
    // QMap iterates in ascending key order, so if both "ABC" and "abc" are keys, "ABC" comes first
    // and its group is returned for either spelling.
    for (auto it = exchangeGroups.cbegin(); it != exchangeGroups.cend(); ++it)
        if (scriptQuantityNamesMatch(it.key(), exchange))
            return it.value();
    return std::nullopt;
}

bool scriptQuantityNamesMatch(const QString& a, const QString& b) {
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

QStringList scriptQuantitySortedNames(QStringList names) {
    // Stable, so names that differ only in case, such as "Abc" and "ABC", stay in the order they
    // came in.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return names;
}

Result<ScriptQuantitySettings> readScriptQuantitySettingsReply(const QJsonValue& body) {
    const Result<QJsonObject> data =
        settingsReplyData(body, QStringLiteral("Script quantity settings response is missing payload."),
                          QStringLiteral("Failed to fetch script quantity settings."));
    if (data.isFailure())
        return data.failure();
    return readScriptQuantitySettingsData(data.value());
}

ScriptQuantitySettings readScriptQuantitySettingsData(const QJsonObject& data) {
    ScriptQuantitySettings settings;
    settings.profileId = sqLenientInt(data.value(QLatin1String("profile_id")));
    for (const QJsonObject& exchangeJson : jsonObjectsOf(data.value(QLatin1String("exchanges")))) {
        ScriptQuantitySettingsExchange exchange;
        exchange.exchangeId = sqLenientInt(exchangeJson.value(QLatin1String("exchange_id")));
        exchange.exchangeName = jsonScalarText(exchangeJson.value(QLatin1String("exchange_name")));
        for (const QJsonObject& groupJson : jsonObjectsOf(exchangeJson.value(QLatin1String("groups")))) {
            ScriptQuantitySettingsGroup group;
            group.groupId = sqLenientInt(groupJson.value(QLatin1String("group_id")));
            group.groupName = jsonScalarText(groupJson.value(QLatin1String("group_name")));
            for (const QJsonObject& symbolJson : jsonObjectsOf(groupJson.value(QLatin1String("symbols"))))
                group.symbols.append(sqReadSymbol(symbolJson));
            exchange.groups.append(group);
        }
        settings.exchanges.append(exchange);
    }
    return settings;
}

ScriptQuantity scriptQuantityFromSettingsSymbol(const ScriptQuantitySettingsSymbol& symbol) {
    ScriptQuantity row;
    row.id = QString::number(symbol.symbolId);
    row.symbol = symbol.symbol;
    const QString title = symbol.title.trimmed();
    row.title = title.isEmpty() ? symbol.symbol : title;
    // The mode comes from qtyEnabled alone: a settings symbol with type "QUANTITY" but qtyEnabled
    // false becomes a "LOT" row.
    row.isQuantity = symbol.qtyEnabled;
    row.type = row.isQuantity ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
    row.breakupQty = symbol.breakQuantity;
    row.maxQty = symbol.quantityMax;
    row.breakupLot = symbol.breakUpLot;
    row.maxLot = symbol.lotMax;
    row.lotSize = symbol.lotSize;
    return row;
}

QList<ScriptQuantity> scriptQuantitiesSortedBySymbol(QList<ScriptQuantity> rows) {
    // Gives this copy its own storage before elements move, so a list that shares the data with it
    // keeps its order.
    rows.detach();
    std::stable_sort(rows.begin(), rows.end(), [](const ScriptQuantity& a, const ScriptQuantity& b) {
        return a.displaySymbol().toUpper() < b.displaySymbol().toUpper();
    });
    return rows;
}

bool ScriptQuantityStreamPatch::profileMatches(const std::optional<QString>& profileUserId, qint64 profileId) {
    // Zero is the id a profile gets when none could be read, so it must match nothing, not even
    // the text "0".
    if (profileId <= 0 || !profileUserId)
        return false;
    const QString text = profileUserId->trimmed();
    // Compared as text, not as numbers: for id 42, " 42 " matches, while "042" and "+42" do not.
    return !text.isEmpty() && text == QString::number(profileId);
}

QList<ScriptQuantity> ScriptQuantityStreamPatch::patchQuantities(const QList<ScriptQuantityStreamSymbolPatch>& patches,
                                                                 const QList<ScriptQuantity>& rows) {
    if (patches.isEmpty() || rows.isEmpty())
        return rows;
    QHash<qint64, ScriptQuantityStreamSymbolPatch> bySymbol;
    // Inserting an existing key overwrites its value, which is what makes the last patch for a
    // symbol win.
    for (const ScriptQuantityStreamSymbolPatch& patch : patches)
        bySymbol.insert(patch.symbolId, patch);
    QList<ScriptQuantity> out;
    bool replaced = false;
    out.reserve(rows.size());
    for (const ScriptQuantity& row : rows) {
        bool ok = false;
        const qint64 id = row.id.toLongLong(&ok);
        const auto found = bySymbol.constFind(ok ? id : 0);
        if (found == bySymbol.cend()) {
            out.append(row);
            continue;
        }
        const ScriptQuantityStreamSymbolPatch& patch = found.value();
        // Starting from a copy keeps the fields that are not taken from the patch: id, title and
        // lotSize. The row also keeps its position, as nothing is sorted again here.
        ScriptQuantity patched = row;
        // Either sign is enough for quantity mode: type "LOT" with qtyEnabled true gives
        // "QUANTITY", and so does type " quantity " with the flag false. Deriving type from the
        // result keeps the two fields in agreement.
        patched.isQuantity = patch.type.trimmed().toUpper() == u"QUANTITY" || patch.qtyEnabled;
        patched.type = patched.isQuantity ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
        patched.symbol = patch.symbol;
        patched.breakupQty = patch.breakQuantity;
        patched.maxQty = patch.quantityMax;
        patched.breakupLot = patch.breakUpLot;
        patched.maxLot = patch.lotMax;
        out.append(patched);
        replaced = true;
    }
    // QList shares its data implicitly, so handing back the given list avoids a deep copy when no
    // row had a patch.
    return replaced ? out : rows;
}

} // namespace brakenvale::settings_views
