/*
 * Turns quantity limits into display names, filter options and request JSON, and lays live patches
 * over rows already loaded. Nothing here keeps state or alters its arguments; each result is a new
 * value. Patches are first narrowed to one exchange and group, then joined to the rows by symbol
 * id.
 */
#include "features/user_details/domain/user_quantity_settings.h"

#include "core/utils/checked_number.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

// A patch carries its figures as doubles while a row holds qint64; one that checkedWholeNumber
// gives no value for is stored as 0.
qint64 quantityTruncated(double value) {
    return checkedWholeNumber(value).value_or(0);
}

} // namespace

QString UserQuantitySetting::displaySymbol() const {
    const QString shownTitle = title.trimmed();
    if (!shownTitle.isEmpty())
        return shownTitle;
    const QString code = symbol.trimmed();
    // The length test keeps a bare "FUT" from becoming empty: "GOLDFUT" gives "GOLD", while "FUT"
    // stays "FUT".
    if (code.size() > 3 && code.endsWith(QLatin1String("FUT"), Qt::CaseInsensitive))
        return code.left(code.size() - 3);
    return code;
}

QString UpdateUserQuantitySettingEntry::settingKey() const {
    return QString::number(exchangeId) + u':' + QString::number(groupId) + u':' + QString::number(symbolId);
}

QJsonObject UpdateUserQuantitySettingEntry::toJson() const {
    return QJsonObject{{"exchange_id", exchangeId},       {"group_id", groupId},
                       {"symbol_id", symbolId},           {"type", type},
                       {"quantity_max", quantityMax},     {"lot_max", lotMax},
                       {"break_quantity", breakQuantity}, {"break_up_lot", breakUpLot}};
}

QJsonObject UpdateUserQuantitySettingsParams::toJson() const {
    QJsonArray list;
    for (const UpdateUserQuantitySettingEntry& entry : symbols)
        list.append(entry.toJson());
    // Only the entries go into the body; userId is not part of it.
    return QJsonObject{{"symbols", list}};
}

UserQuantitySettingMetadata userQuantitySettingsMetadata(const QList<UserQuantitySetting>& rows) {
    UserQuantitySettingMetadata metadata;
    for (const UserQuantitySetting& row : rows) {
        const QString shown = row.displaySymbol();
        if (!shown.isEmpty())
            metadata.symbols.append(shown);
    }
    return metadata;
}

QList<UserQuantitySetting> patchUserQuantitySettings(qint64 exchangeId, qint64 groupId,
                                                     const QList<ScriptQuantityStreamSymbolPatch>& patches,
                                                     qint64 profileId, const QList<UserQuantitySetting>& rows) {
    if (patches.isEmpty() || rows.isEmpty() || profileId <= 0)
        return rows;
    // Holds pointers into patches, which outlives the map. insert replaces, so of two patches for
    // one symbol the later one counts.
    QHash<qint64, const ScriptQuantityStreamSymbolPatch*> bySymbol;
    for (const ScriptQuantityStreamSymbolPatch& patch : patches)
        if (patch.exchangeId == exchangeId && patch.groupId == groupId)
            bySymbol.insert(patch.symbolId, &patch);
    if (bySymbol.isEmpty())
        return rows;
    QList<UserQuantitySetting> out = rows;
    bool changed = false;
    for (UserQuantitySetting& row : out) {
        const ScriptQuantityStreamSymbolPatch* patch = bySymbol.value(row.symbolId);
        if (!patch)
            continue;
        // Filled by position, so the order must follow the fields of UserQuantitySetting; two
        // swapped limits would still compile. The id, the title and the exchange, group and symbol
        // ids stay the row's own, the rest comes from the patch.
        UserQuantitySetting next{row.id,
                                 row.exchangeId,
                                 row.groupId,
                                 row.symbolId,
                                 patch->symbol,
                                 row.title,
                                 quantityTruncated(patch->quantityMax),
                                 quantityTruncated(patch->breakQuantity),
                                 quantityTruncated(patch->lotMax),
                                 quantityTruncated(patch->breakUpLot),
                                 patch->type,
                                 patch->qtyEnabled,
                                 patch->lotEnabled,
                                 patch->quantityMaxEnabled,
                                 patch->breakQuantityEnabled,
                                 patch->lotMaxEnabled,
                                 patch->breakUpLotEnabled};
        if (next != row) {
            row = std::move(next);
            changed = true;
        }
    }
    // Without a change the caller gets its own shared list back instead of the detached copy.
    return changed ? out : rows;
}

} // namespace brakenvale
