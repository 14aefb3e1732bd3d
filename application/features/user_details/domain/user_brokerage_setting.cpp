#include "features/user_details/domain/user_brokerage_setting.h"

#include "core/utils/checked_number.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_create_draft_sections.h"

#include <QSet>

#include <cmath>

namespace brakenvale {

namespace {

using BrkUtil = BrokerageTradeSettingsUtil;

const QString& brkTurnoverMode() {
    static const QString mode = QStringLiteral("Turnover Wise");
    return mode;
}
const QString& brkLotMode() {
    static const QString mode = QStringLiteral("Lot Wise");
    return mode;
}
const QString& brkBothMode() {
    static const QString mode = QStringLiteral("Both");
    return mode;
}

QString brkExchangeNameOf(qint64 exchangeId, const QList<trade_settings::TradeSetting>& settings) {
    for (const trade_settings::TradeSetting& setting : settings)
        if (setting.exchangeId == exchangeId && !setting.exchange.trimmed().isEmpty())
            return setting.exchange.trimmed();
    return QString::number(exchangeId);
}

QString brkSymbolNameOf(qint64 exchangeId, qint64 symbolId, const QList<trade_settings::TradeSetting>& settings) {
    for (const trade_settings::TradeSetting& setting : settings)
        if (setting.exchangeId == exchangeId && setting.symbolId == symbolId &&
            !setting.symbol.value_or(QString()).trimmed().isEmpty())
            return setting.symbol->trimmed();
    return QString::number(symbolId);
}

// A value as the whole-number text a payload is built from.
std::optional<QString> brkRawOf(double value) {
    const std::optional<qint64> whole = checkedRoundedNumber(value);
    return whole ? std::optional<QString>(QString::number(*whole)) : std::nullopt;
}

std::optional<QString> brkPositiveRawOf(double value) {
    return value > 0 ? brkRawOf(value) : std::nullopt;
}

QString brkTypeForViewMode(const QString& viewMode) {
    if (viewMode == brkLotMode())
        return QStringLiteral("LOT_WISE");
    if (viewMode == brkTurnoverMode())
        return QStringLiteral("TURNOVER_WISE");
    return BrkUtil::draftExchangeBrokerageType(viewMode);
}

QString brkResolveTypeForUpdate(bool isClient, const UserBrokerageSetting* valueRow, const QString& sourceType,
                                const QString& viewMode) {
    if (!isClient)
        return BrkUtil::resolveChildBrokerageType(sourceType, viewMode);
    if (!valueRow)
        return brkTypeForViewMode(viewMode);
    return BrkUtil::resolveClientExchangeBrokerageType(viewMode, brkPositiveRawOf(valueRow->symbolWiseBrk), sourceType,
                                                       valueRow->sourceBrokerageType,
                                                       brkPositiveRawOf(valueRow->turnoverWiseBrk));
}

QString brkFirstNonBlank(std::initializer_list<QString> texts) {
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    return QString();
}

QJsonObject brkRequest(const QList<UserDetailsBrokerageSettingEntry>& entries, bool client) {
    const auto typeOf = [client](const QString& type) { return client ? BrkUtil::toDraftBrokerageType(type) : type; };
    BrokerageSettingsSectionRequest request;
    for (const UserDetailsBrokerageSettingEntry& entry : entries) {
        BrokerageSettingsExchangePayload exchange;
        exchange.exchangeId = entry.exchangeId;
        exchange.brokerageType = typeOf(entry.brokerageType);
        exchange.sourceBrokerageType = typeOf(entry.sourceBrokerageType);
        exchange.brokeragePerCr = entry.brokeragePerCr;
        exchange.brokeragePerLot = entry.brokeragePerLot;
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols) {
            BrokerageSettingsSymbolPayload payload;
            payload.symbolId = symbol.symbolId;
            payload.brokerageType = typeOf(symbol.brokerageType);
            payload.brokeragePerCr = symbol.brokeragePerCr;
            payload.brokeragePerLot = symbol.brokeragePerLot;
            exchange.symbols.append(payload);
        }
        request.exchanges.append(exchange);
    }
    return request.toJson().value(QLatin1String("payload")).toObject();
}

} // namespace

bool UserDetailsEquityExchange::nameIsEquity(const QString& name) {
    return name.toUpper().contains(u"EQUITY");
}

QList<qint64> UserDetailsEquityExchange::catalogEquityExchangeIds(const QList<trade_settings::TradeSetting>& settings) {
    QList<qint64> ids;
    for (const trade_settings::TradeSetting& setting : settings) {
        const bool exchangeLevel = !setting.symbolId && setting.symbol.value_or(QString()).trimmed().isEmpty();
        if (!exchangeLevel || setting.exchangeId <= 0 || ids.contains(setting.exchangeId))
            continue;
        if (setting.marketKind.trimmed().toUpper() == u"EQUITY" || nameIsEquity(setting.exchange))
            ids.append(setting.exchangeId);
    }
    return ids;
}

QList<UserBrokerageSetting>
UserBrokerageSettingMapper::toDisplayRows(const QList<UserDetailsBrokerageSettingEntry>& entries,
                                          const QList<trade_settings::TradeSetting>& tradeSettings) {
    QList<UserBrokerageSetting> rows;
    for (const UserDetailsBrokerageSettingEntry& entry : entries) {
        const QString name = brkExchangeNameOf(entry.exchangeId, tradeSettings);
        UserBrokerageSetting row;
        row.id = QStringLiteral("ex-%1-%2").arg(entry.exchangeId).arg(entry.brokerageType);
        row.exchangeName = name;
        row.turnoverWiseBrk = double(entry.brokeragePerCr.value_or(0));
        row.symbolWiseBrk = double(entry.brokeragePerLot.value_or(0));
        row.brokerageType = BrkUtil::apiTypeToLabel(entry.brokerageType);
        row.exchangeId = entry.exchangeId;
        row.apiBrokerageType = entry.brokerageType;
        row.sourceBrokerageType = entry.sourceBrokerageType;
        rows.append(row);
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols) {
            UserBrokerageSetting symbolRow;
            symbolRow.id = QStringLiteral("sym-%1-%2").arg(entry.exchangeId).arg(symbol.symbolId);
            symbolRow.exchangeName = name;
            symbolRow.symbolName = brkSymbolNameOf(entry.exchangeId, symbol.symbolId, tradeSettings);
            symbolRow.turnoverWiseBrk = double(symbol.brokeragePerCr.value_or(0));
            symbolRow.symbolWiseBrk = double(symbol.brokeragePerLot.value_or(0));
            symbolRow.brokerageType = BrkUtil::apiTypeToLabel(symbol.brokerageType);
            symbolRow.exchangeId = entry.exchangeId;
            symbolRow.symbolId = symbol.symbolId;
            symbolRow.apiBrokerageType = symbol.brokerageType;
            symbolRow.sourceBrokerageType = entry.sourceBrokerageType;
            rows.append(symbolRow);
        }
    }
    return rows;
}

QList<UserBrokerageSetting>
UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(const std::optional<UserDetailsBrokerageSettingEntry>& entry,
                                                       qint64 exchangeId, const QString& exchangeName,
                                                       const QList<UserSettingsCatalogSymbol>& symbols) {
    QHash<qint64, const UserDetailsBrokerageSettingSymbolEntry*> saved;
    if (entry)
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry->symbols)
            saved.insert(symbol.symbolId, &symbol);
    const QString exchangeType = entry ? entry->brokerageType : QStringLiteral("TURNOVER_WISE");
    const QString exchangeSource =
        entry && !entry->sourceBrokerageType.isEmpty() ? entry->sourceBrokerageType : exchangeType;
    const auto valueOf = [&entry](const std::optional<qint64>& own, const std::optional<qint64>& exchange) {
        if (own && *own >= 1)
            return double(*own);
        return entry && exchange ? double(*exchange) : 0.0;
    };
    // An exchange's thousands of symbols share the exchange's type: its label and the ids' prefix
    // are made once, each symbol's own type's label only where it has one.
    const QString exchangeTypeLabel = BrkUtil::apiTypeToLabel(exchangeType);
    const QString idPrefix = QStringLiteral("sym-") + QString::number(exchangeId) + u'-';
    QList<UserBrokerageSetting> rows;
    rows.reserve(symbols.size());
    for (const UserSettingsCatalogSymbol& symbol : symbols) {
        const UserDetailsBrokerageSettingSymbolEntry* own = saved.value(symbol.symbolId);
        UserBrokerageSetting row;
        row.apiBrokerageType = own ? own->brokerageType : exchangeType;
        const QString name = brkFirstNonBlank({symbol.title, symbol.symbol});
        row.symbolName = name.isEmpty() ? QString::number(symbol.symbolId) : name;
        row.turnoverWiseBrk =
            valueOf(own ? own->brokeragePerCr : std::nullopt, entry ? entry->brokeragePerCr : std::nullopt);
        row.symbolWiseBrk =
            valueOf(own ? own->brokeragePerLot : std::nullopt, entry ? entry->brokeragePerLot : std::nullopt);
        row.brokerageType = own ? BrkUtil::apiTypeToLabel(row.apiBrokerageType) : exchangeTypeLabel;
        row.id = idPrefix + QString::number(symbol.symbolId);
        row.exchangeName = exchangeName;
        row.exchangeId = exchangeId;
        row.symbolId = symbol.symbolId;
        row.sourceBrokerageType = exchangeSource;
        rows.append(std::move(row));
    }
    return rows;
}

QList<UserDetailsBrokerageSettingEntry>
UserBrokerageSettingMapper::applyRowUpdates(const QList<UserBrokerageSetting>& settings,
                                            const QList<UserDetailsBrokerageSettingEntry>& apiEntries, bool isClient,
                                            const QStringList& rowIds, const QString& viewMode) {
    QHash<QString, const UserBrokerageSetting*> byId;
    QHash<qint64, const UserBrokerageSetting*> exchangeRows;
    for (const UserBrokerageSetting& row : settings) {
        byId.insert(row.id, &row);
        if (!row.isSymbolRow())
            exchangeRows.insert(row.exchangeId, &row);
    }
    QList<qint64> touched;
    QHash<qint64, QList<const UserBrokerageSetting*>> appliedSymbols;
    for (const QString& id : rowIds) {
        const UserBrokerageSetting* row = byId.value(id);
        if (!row)
            continue;
        if (!touched.contains(row->exchangeId))
            touched.append(row->exchangeId);
        if (row->isSymbolRow())
            appliedSymbols[row->exchangeId].append(row);
    }
    QHash<qint64, const UserDetailsBrokerageSettingEntry*> savedEntries;
    QList<qint64> exchanges;
    for (const UserDetailsBrokerageSettingEntry& entry : apiEntries) {
        if (!savedEntries.contains(entry.exchangeId))
            savedEntries.insert(entry.exchangeId, &entry);
        if (!exchanges.contains(entry.exchangeId))
            exchanges.append(entry.exchangeId);
    }
    for (const qint64 id : touched)
        if (!exchanges.contains(id))
            exchanges.append(id);

    const bool sendTurnover = viewMode == brkTurnoverMode() || viewMode == brkBothMode();
    const bool sendLot = viewMode == brkLotMode() || viewMode == brkBothMode();
    const auto pairFor = [sendTurnover, sendLot](const QString& type, const UserBrokerageSetting& row) {
        return BrkUtil::draftPayloadValues(type, sendLot ? brkRawOf(row.symbolWiseBrk) : std::nullopt,
                                           sendTurnover ? brkRawOf(row.turnoverWiseBrk) : std::nullopt, std::nullopt,
                                           std::nullopt);
    };

    QList<UserDetailsBrokerageSettingEntry> out;
    for (const qint64 x : exchanges) {
        const UserDetailsBrokerageSettingEntry* saved = savedEntries.value(x);
        const QString savedKey = saved ? QStringLiteral("ex-%1-%2").arg(x).arg(saved->brokerageType) : QString();
        const UserBrokerageSetting* exchangeRow = saved ? byId.value(savedKey) : nullptr;
        if (!exchangeRow || exchangeRow->isSymbolRow())
            exchangeRow = exchangeRows.value(x);
        const QList<const UserBrokerageSetting*> symbolRows = appliedSymbols.value(x);
        const bool applied = (exchangeRow && rowIds.contains(exchangeRow->id)) || (saved && rowIds.contains(savedKey));
        if (!applied && symbolRows.isEmpty())
            continue;
        const UserBrokerageSetting* valueRow =
            applied && exchangeRow ? exchangeRow : (symbolRows.isEmpty() ? nullptr : symbolRows.first());
        const QString sourceType = brkFirstNonBlank({saved ? saved->sourceBrokerageType : QString(),
                                                     valueRow ? valueRow->sourceBrokerageType : QString(),
                                                     exchangeRow ? exchangeRow->sourceBrokerageType : QString()});
        const QString storedType = applied || !saved ? brkResolveTypeForUpdate(isClient, valueRow, sourceType, viewMode)
                                                     : saved->brokerageType;
        const QString type = viewMode == brkBothMode()       ? QStringLiteral("BOTH")
                             : viewMode == brkLotMode()      ? QStringLiteral("LOT_WISE")
                             : viewMode == brkTurnoverMode() ? QStringLiteral("TURNOVER_WISE")
                                                             : storedType;

        UserDetailsBrokerageSettingEntry entry;
        entry.exchangeId = x;
        QSet<qint64> sent;
        const auto sendSymbol = [&](qint64 symbolId, const UserBrokerageSetting& valuesOf) {
            if (symbolId <= 0 || sent.contains(symbolId))
                return;
            sent.insert(symbolId);
            const DraftBrokerageValues values = pairFor(type, valuesOf);
            entry.symbols.append(UserDetailsBrokerageSettingSymbolEntry{symbolId, type, values.turnover, values.lot,
                                                                        std::nullopt, std::nullopt});
        };
        if (applied) {
            for (const UserBrokerageSetting& row : settings)
                if (row.exchangeId == x && row.isSymbolRow())
                    sendSymbol(*row.symbolId, exchangeRow ? *exchangeRow : row);
        } else {
            for (const UserBrokerageSetting* row : symbolRows)
                sendSymbol(*row->symbolId, *row);
        }
        if (applied && exchangeRow && saved)
            for (const UserDetailsBrokerageSettingSymbolEntry& symbol : saved->symbols)
                sendSymbol(symbol.symbolId, *exchangeRow);

        if (applied && exchangeRow) {
            const DraftBrokerageValues values = pairFor(type, *exchangeRow);
            entry.brokeragePerCr = values.turnover;
            entry.brokeragePerLot = values.lot;
        } else if (exchangeRow && !entry.symbols.isEmpty()) {
            const DraftBrokerageValues values =
                BrkUtil::draftPayloadValues(storedType, brkRawOf(exchangeRow->symbolWiseBrk),
                                            brkRawOf(exchangeRow->turnoverWiseBrk), std::nullopt, std::nullopt);
            entry.brokeragePerCr = values.turnover;
            entry.brokeragePerLot = values.lot;
        } else if (saved && !entry.symbols.isEmpty()) {
            entry.brokeragePerCr = saved->brokeragePerCr;
            entry.brokeragePerLot = saved->brokeragePerLot;
        }
        entry.brokerageType = applied ? type : storedType;
        entry.sourceBrokerageType = sourceType.isEmpty() ? storedType : sourceType;
        out.append(entry);
    }
    return out;
}

QJsonObject UserBrokerageSettingMapper::toClientRequest(const QList<UserDetailsBrokerageSettingEntry>& entries) {
    return brkRequest(entries, true);
}

QJsonObject UserBrokerageSettingMapper::toMasterRequest(const QList<UserDetailsBrokerageSettingEntry>& entries) {
    return brkRequest(entries, false);
}

} // namespace brakenvale
