// The readers of the user settings sources' replies (the script quantity rows, the exchange-wise
// intraday square-off and the administrator's symbols with their margins), apart from their
// requests: they need no request layer, so they build alone (the fuzz targets link them without it).
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_exchange_symbols.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/user_details/data/user_settings_json.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// Builds a row from one symbol record of a group. The exchange and group ids come from the caller
// and not from the record, and a number that is missing or unreadable becomes 0.
UserQuantitySetting quantityRowFromSymbol(const QJsonObject& record, qint64 exchangeId, qint64 groupId) {
    QJsonValue symbolId = record.value(QLatin1String("symbol_id"));
    // An absent key reads as undefined, for which isNull() is false, so both tests are needed
    // before the other spelling is tried.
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
    // Only an absent type becomes "LOT"; one that is present but null or blank stays empty.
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
    // Exchange 3, group 7 and symbol 42 named "ABC" give "3::7::42::ABC". The name is part of the
    // id, and applyPatches leaves the id as built even when it replaces the row's symbol.
    row.id = QString::number(exchangeId) + QLatin1String("::") + QString::number(groupId) + QLatin1String("::") +
             QString::number(row.symbolId) + QLatin1String("::") + row.symbol;
    return row;
}

// Builds the key through the update entry's own settingKey(), so that rows, server records and
// saved entries meet under the same key in the patch hash. Only the ids are filled in: the lookup
// holds as long as settingKey() depends on nothing else.
QString quantityKey(qint64 exchangeId, qint64 groupId, qint64 symbolId) {
    return UpdateUserQuantitySettingEntry{exchangeId, groupId, symbolId, {}, 0, 0, 0, 0}.settingKey();
}

// Keeps "not given" (none) apart from "given but empty". The text is not trimmed here;
// applyPatches trims it before use.
std::optional<QString> quantityOptionalText(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return jsonScalarText(value);
}

} // namespace

// More lenient than settingsLenientInt: decimal text is accepted too, and whatever cannot be read
// is 0 instead of none, so callers can't tell a real 0 from a bad value.
qint64 UserQuantitySettingsReaders::toInt(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    const QString text = settingsText(value);
    bool ok = false;
    // The integer parse comes first so that long whole numbers do not pass through a double and
    // lose digits. "12.7" fails it, is read as a decimal below and ends as 12.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const std::optional<double> decimal = realFromText(text);
    return decimal ? checkedWholeNumber(*decimal).value_or(0) : 0;
}

// The gate both reply readers pass through. The checks run from the outside in: a lost answer,
// then the HTTP status, then the "success" flag, so an error status fails even when its body
// claims success.
Result<QJsonObject> UserQuantitySettingsReaders::checkedRoot(int status, const QJsonValue& body) {
    if (std::optional<QString> lost = ApiJsonHelpers::lostAnswer(status, body))
        return ServerFailure(*lost);
    // A body that is not an object is treated as an empty one; it has no message and no success
    // flag, so it ends in one of the fallback texts below.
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

// The way from a raw reply to the rows of one group: checkedRoot first, then "data", then
// rowsForGroup. A group that isn't in the reply gives an empty list and not a failure.
Result<QList<UserQuantitySetting>>
UserQuantitySettingsReaders::rowsFromReply(int status, const QJsonValue& body,
                                           const GetUserQuantitySettingsParams& params) {
    const Result<QJsonObject> root = checkedRoot(status, body);
    if (root.isFailure())
        return root.failure();
    const QJsonValue data = root.value().value(QLatin1String("data"));
    if (!data.isObject()) {
        // A blank message would leave the error saying nothing.
        const QString message = settingsText(root.value().value(QLatin1String("message")));
        return ServerFailure(QStringLiteral("FormatException: ") +
                             (message.trimmed().isEmpty()
                                  ? QStringLiteral("Script quantity settings response is missing data.")
                                  : message));
    }
    return rowsForGroup(data.toObject(), params);
}

// Unlike rowsFromReply, a success without a "data" object is no failure here. It gives an empty
// list, which mergeUpdated accepts, taking the values from the entries alone.
Result<QList<QJsonObject>> UserQuantitySettingsReaders::storedRecordsFromReply(int status, const QJsonValue& body) {
    const Result<QJsonObject> root = checkedRoot(status, body);
    if (root.isFailure())
        return root.failure();
    const QJsonValue data = root.value().value(QLatin1String("data"));
    if (!data.isObject())
        return QList<QJsonObject>();
    return jsonObjectsOf(data.toObject().value(QLatin1String("records")));
}

QList<UserQuantitySetting> UserQuantitySettingsReaders::rowsForGroup(const QJsonObject& data,
                                                                     const GetUserQuantitySettingsParams& params) {
    const QString wantedName = params.groupName.trimmed().toUpper();
    for (const QJsonObject& exchange : jsonObjectsOf(data.value(QLatin1String("exchanges")))) {
        // An unreadable exchange id counts as 0, so it can only match when the wanted id is 0 as
        // well.
        if (settingsLenientInt(exchange.value(QLatin1String("exchange_id"))).value_or(0) != params.exchangeId)
            continue;
        for (const QJsonObject& group : jsonObjectsOf(exchange.value(QLatin1String("groups")))) {
            const qint64 groupId = settingsLenientInt(group.value(QLatin1String("group_id"))).value_or(0);
            const QString name = settingsText(group.value(QLatin1String("group_name"))).toUpper();
            // Either match is enough, and the first group in reply order that meets one is taken.
            // With groupId 0 only the name counts, with a blank name only the id; with neither, no
            // group matches and the result is empty.
            if (!((params.groupId >= 1 && params.groupId == groupId) || (!wantedName.isEmpty() && wantedName == name)))
                continue;
            QList<UserQuantitySetting> rows;
            // The rows take the id found in the reply, not params.groupId, so a group found by its
            // name still gives rows with its real id.
            for (const QJsonObject& symbol : jsonObjectsOf(group.value(QLatin1String("symbols"))))
                rows.append(quantityRowFromSymbol(symbol, params.exchangeId, groupId));
            return rows;
        }
    }
    return {};
}

// Turns flat symbol records into patches for applyPatches, keyed by exchange, group and symbol.
// When two records share a key, the later one replaces the earlier.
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
        // An exchange or group id of 0 or less in the params means no filter on it: exchange 3
        // with group 0 keeps each group of exchange 3. A symbol id below 1 is dropped in any case.
        if ((params.exchangeId > 0 && params.exchangeId != exchangeId) ||
            (params.groupId > 0 && params.groupId != groupId) || symbolId < 1)
            continue;
        UserQuantitySettingPatch patch;
        patch.quantityMax = toInt(record.value(QLatin1String("quantity_max")));
        patch.lotMax = toInt(record.value(QLatin1String("lot_max")));
        patch.breakQuantity = toInt(record.value(QLatin1String("break_quantity")));
        patch.breakUpLot = toInt(record.value(QLatin1String("break_up_lot")));
        const QString type = settingsText(record.value(QLatin1String("type"))).toUpper();
        // A blank type is left unset, so that applyPatches keeps the type the row already has.
        if (!type.isEmpty())
            patch.type = type;
        patch.symbol = quantityOptionalText(record, "symbol");
        patches.insert(quantityKey(exchangeId, groupId, symbolId), patch);
    }
    return patches;
}

// Lays patches over a copy of the rows and keeps their order and number. A patch without a
// matching row is ignored, so this never adds a row, and the enabled flags stay as they were.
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
        // The four limits are copied without a test, so a 0 in the patch puts 0 on the row. Symbol
        // and type are replaced only by text that is not blank.
        row.quantityMax = found->quantityMax;
        row.breakQuantity = found->breakQuantity;
        row.lotMax = found->lotMax;
        row.breakUpLot = found->breakUpLot;
        const QString type = found->type.value_or(row.type).trimmed().toUpper();
        if (!type.isEmpty())
            row.type = type;
    }
    // When no key matched, the caller's own list is returned, which still shares its storage.
    return patched ? out : rows;
}

// Brings the rows up to date after a save, from what was sent and what the server says it stored.
// Both become patches in one hash, and applyPatches does the rest.
QList<UserQuantitySetting>
UserQuantitySettingsReaders::mergeUpdated(const QList<UserQuantitySetting>& rows, const QList<QJsonObject>& records,
                                          const QList<UpdateUserQuantitySettingEntry>& entries) {
    if (rows.isEmpty() || (entries.isEmpty() && records.isEmpty()))
        return rows;
    QHash<QString, UserQuantitySettingPatch> patches;
    // The entries go in first so that a server record with the same key overwrites them: with
    // lotMax 5 sent and lot_max 4 in the record, the row ends with 4.
    for (const UpdateUserQuantitySettingEntry& entry : entries)
        patches.insert(entry.settingKey(),
                       UserQuantitySettingPatch{entry.quantityMax, entry.lotMax, entry.breakQuantity, entry.breakUpLot,
                                                entry.type, std::nullopt});
    for (const QJsonObject& record : records) {
        const qint64 exchangeId = toInt(record.value(QLatin1String("exchange_id")));
        const qint64 groupId = toInt(record.value(QLatin1String("group_id")));
        const qint64 symbolId = toInt(record.value(QLatin1String("symbol_id")));
        // All three ids are needed to find a row; a record lacking one is skipped, and the entry's
        // patch, if there is one, stands.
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

// An unreadable exchange id becomes 0, which listFromApiRoot uses to drop the record.
UserIntradaySquareOff UserIntradaySquareOffModel::fromApiRecord(const QJsonObject& record) {
    return UserIntradaySquareOff{settingsLenientInt(record.value(QLatin1String("exchange_id"))).value_or(0),
                                 settingsText(record.value(QLatin1String("exchange_name"))),
                                 jsonLenientFlag(record.value(QLatin1String("enabled")))};
}

// Gives an empty list when "data" isn't an object. Records without a positive exchange id or
// without a name are left out, as they could be neither saved against an exchange nor shown.
QList<UserIntradaySquareOff> UserIntradaySquareOffModel::listFromApiRoot(const QJsonObject& root) {
    const QJsonValue data = root.value(QLatin1String("data"));
    QList<UserIntradaySquareOff> out;
    if (!data.isObject())
        return out;
    for (const QJsonObject& record : jsonObjectsOf(data.toObject().value(QLatin1String("records")))) {
        UserIntradaySquareOff setting = fromApiRecord(record);
        if (setting.exchangeId > 0 && !setting.exchangeName.isEmpty())
            out.append(std::move(setting));
    }
    // Names are compared in upper case, so "abc" and "ABC" count as equal, and the stable sort
    // keeps such rows in the server's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.exchangeName.toUpper() < b.exchangeName.toUpper(); });
    return out;
}

Result<UserSettingsExchangeSymbolReaders::Page>
UserSettingsExchangeSymbolReaders::pageFromReply(int status, const QJsonValue& body) {
    // The fallback is empty on purpose: a blank failure text then shows that the reply had no
    // message, and the text with the status is used instead. Status 500 without a message gives
    // "Failed to fetch symbols (500).".
    const SettingsReplyCheck checked = checkSettingsReply(body, QString());
    if (status < 200 || status > 299 || !checked.root) {
        // A failed status whose body reads as a success has no message of its own.
        const QString failure = checked.failure.trimmed().isEmpty()
                                    ? QStringLiteral("Failed to fetch symbols (%1).").arg(status)
                                    : checked.failure;
        return Failure(FailureKind::server, failure);
    }
    const QJsonValue data = checked.root->value(QLatin1String("data"));
    // The records may sit under "records" in an object or be the "data" value itself.
    const QList<QJsonObject> records =
        jsonObjectsOf(data.isObject() ? data.toObject().value(QLatin1String("records")) : data);
    Page page;
    page.recordCount = records.size();
    for (const QJsonObject& record : records)
        page.symbols.append(symbolFromRecord(record));
    // A bare list can't say whether more follows. The fetch loop then goes by page length, and at
    // its ceiling takes silence to mean that more symbols exist.
    page.more = data.isObject() ? pagedHasNextFromApi(data.toObject()) : std::nullopt;
    return page;
}

// Margins stay as text, so that one the server left out (empty) remains distinct from "0".
UserSettingsCatalogSymbol UserSettingsExchangeSymbolReaders::symbolFromRecord(const QJsonObject& record) {
    const auto text = [&record](const char* key) { return settingsText(record.value(QLatin1String(key))); };
    UserSettingsCatalogSymbol symbol;
    symbol.symbolId = settingsLenientInt(record.value(QLatin1String("symbol_id"))).value_or(0);
    symbol.symbol = text("symbol");
    symbol.title = text("title");
    // The second key is tried when the first is blank as well as when it is absent.
    if (symbol.title.isEmpty())
        symbol.title = text("symbol_title");
    symbol.marginType = text("margin_type");
    symbol.marginPercentage = text("margin_pct");
    symbol.marginAmount = text("margin_amt");
    symbol.cfMarginPct = text("cf_margin_pct");
    symbol.cfMarginAmt = text("cf_margin_amt");
    return symbol;
}

} // namespace brakenvale
