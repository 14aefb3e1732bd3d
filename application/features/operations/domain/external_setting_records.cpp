#include "features/operations/domain/external_setting_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

namespace brakenvale::operations {

namespace {

QString externalSettingText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return {};
    return jsonScalarText(value);
}

} // namespace

bool externalSettingFlag(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isUndefined() || value.isNull())
        return false;
    const QString text = jsonScalarText(value).toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

qint64 externalSettingId(const QJsonValue& value) {
    if (value.isDouble())
        if (const std::optional<qint64> whole = checkedExactWholeNumber(value.toDouble()))
            return *whole;
    if (value.isUndefined() || value.isNull())
        return 0;
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).toLongLong(&ok);
    return ok ? parsed : 0;
}

ExternalSettingVpn ExternalSettingVpn::fromVpnRestrictionApi(const QJsonObject& json) {
    return {externalSettingFlag(json.value(QLatin1String("master_restricted"))),
            externalSettingFlag(json.value(QLatin1String("client_restricted")))};
}

QString SpotIndexEntry::chipLabel() const {
    const QString trimmedTitle = title.trimmed();
    const QString text = trimmedTitle.isEmpty() ? symbol.trimmed() : trimmedTitle;
    const QString exchange = exchangeName.trimmed();
    return exchange.isEmpty() ? text : exchange + u' ' + text;
}

SpotIndexEntry SpotIndexEntry::fromApiJson(const QJsonObject& json) {
    SpotIndexEntry entry;
    entry.id = externalSettingId(json.value(QLatin1String("id")));
    entry.symbolId = externalSettingId(json.value(QLatin1String("symbol_id")));
    entry.exchangeId = externalSettingId(json.value(QLatin1String("exchange_id")));
    entry.symbol = externalSettingText(json.value(QLatin1String("symbol")));
    entry.title = externalSettingText(json.value(QLatin1String("title")));
    entry.exchangeName = externalSettingText(json.value(QLatin1String("exchange_name")));
    return entry;
}

QString ExternalSettingBulkOrder::displaySymbol() const {
    const QString trimmedTitle = symbolTitle.trimmed();
    return trimmedTitle.isEmpty() ? symbol.trimmed() : trimmedTitle;
}

std::optional<ExternalSettingBulkOrder>
ExternalSettingBulkOrder::fromExternalTradeLimitRecord(const QJsonObject& json) {
    ExternalSettingBulkOrder row;
    const QJsonValue interval = json.value(QLatin1String("interval_time"));
    if (interval.isDouble()) {
        row.intervalTime = checkedWholeNumber(interval.toDouble()).value_or(0);
    } else if (!interval.isUndefined() && !interval.isNull()) {
        return std::nullopt;
    }
    row.symbolId = externalSettingText(json.value(QLatin1String("symbol_id")));
    const QString exchangeId = externalSettingText(json.value(QLatin1String("exchange_id")));
    row.id = row.symbolId.isEmpty() || exchangeId.isEmpty() ? externalSettingText(json.value(QLatin1String("id")))
                                                            : row.symbolId + u'_' + exchangeId;
    const QJsonValue quantity = json.value(QLatin1String("total_quantity"));
    if (quantity.isDouble()) {
        row.totalQuantity = checkedWholeNumber(quantity.toDouble()).value_or(0);
    } else if (quantity.isString()) {
        row.totalQuantity = quantity.toString().toLongLong();
    }
    const QJsonValue limit = json.value(QLatin1String("trade_sl_limit_pct"));
    if (limit.isDouble()) {
        row.tradeSlLimit = limit.toDouble();
    } else if (!limit.isUndefined() && !limit.isNull()) {
        row.tradeSlLimit = realFromText(jsonScalarText(limit)).value_or(0);
    }
    for (const char* key : {"symbol_title", "symbolTitle", "title"}) {
        const QJsonValue title = json.value(QLatin1String(key));
        if (!title.isUndefined() && !title.isNull()) {
            row.symbolTitle = jsonScalarText(title);
            break;
        }
    }
    row.exchange = externalSettingText(json.value(QLatin1String("exchange_name")));
    row.symbol = externalSettingText(json.value(QLatin1String("symbol")));
    row.updatedOn = externalSettingTimeText(externalSettingText(json.value(QLatin1String("updated_at"))));
    row.updatedBy = externalSettingText(json.value(QLatin1String("updated_by_name")));
    return row;
}

QString externalSettingTimeText(const QString& text) {
    if (text.isEmpty())
        return {};
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return text;
    QString formatted = DateFormatter::formatPattern(at.toLocalTime(), u"dd/MM/yy hh:mm:ss a");
    const qsizetype blank = formatted.indexOf(u' ', 1);
    if (blank > 0)
        formatted.replace(blank, 1, QStringLiteral(" | "));
    return formatted;
}

QList<ExternalSettingBulkOrder> filterExternalSettingRows(const QList<ExternalSettingBulkOrder>& rows,
                                                          const QString& lowerQuery) {
    if (lowerQuery.isEmpty())
        return rows;
    QList<ExternalSettingBulkOrder> shown;
    for (const ExternalSettingBulkOrder& row : rows)
        if (row.displaySymbol().contains(lowerQuery, Qt::CaseInsensitive) ||
            row.symbol.contains(lowerQuery, Qt::CaseInsensitive))
            shown.append(row);
    return shown;
}

QList<ExternalSettingBulkOrder> appendExternalSettingRows(const QList<ExternalSettingBulkOrder>& existing,
                                                          const QList<ExternalSettingBulkOrder>& incoming) {
    return appendPagedItems(existing, incoming,
                            [](const ExternalSettingBulkOrder& row) { return std::optional<QString>(row.id); });
}

QList<qint64> spotIndexSymbolIdsToSave(const QList<SpotIndexEntry>& entries) {
    QList<qint64> ids;
    QSet<qint64> taken;
    for (const SpotIndexEntry& entry : entries)
        if (entry.symbolId >= 1 && !taken.contains(entry.symbolId)) {
            taken.insert(entry.symbolId);
            ids.append(entry.symbolId);
        }
    return ids;
}

std::optional<SymbolFilterOption> findSpotIndexSymbolOption(const QList<SymbolFilterOption>& options,
                                                            const QString& label) {
    QString mapped = label;
    for (const auto& [shown, symbol] : SymbolFilterDisplay::labelToSymbol(options))
        if (shown == label) {
            mapped = symbol;
            break;
        }
    for (const SymbolFilterOption& option : options)
        if (option.displayLabel() == label || option.symbol == mapped)
            return option;
    const QString lower = label.toLower();
    for (const SymbolFilterOption& option : options)
        if (option.displayLabel().toLower() == lower || option.symbol.toLower() == lower)
            return option;
    return std::nullopt;
}

QList<SpotIndexEntry> mergePendingSpotIndexSymbols(const QList<SpotIndexEntry>& entries,
                                                   const QList<SymbolFilterOption>& options,
                                                   const QStringList& pendingLabels, const QString& exchangeName) {
    const QString exchange = exchangeName.trimmed();
    if (pendingLabels.isEmpty() || exchange.isEmpty())
        return entries;
    QSet<qint64> known;
    for (const SpotIndexEntry& entry : entries)
        known.insert(entry.symbolId);
    QList<SpotIndexEntry> merged = entries;
    for (const QString& picked : pendingLabels) {
        const QString label = picked.trimmed();
        if (label.isEmpty())
            continue;
        const std::optional<SymbolFilterOption> option = findSpotIndexSymbolOption(options, label);
        if (!option || !option->id || *option->id == 0 || known.contains(*option->id))
            continue;
        known.insert(*option->id);
        SpotIndexEntry entry;
        entry.symbolId = *option->id;
        entry.symbol = option->symbol;
        entry.title = option->title;
        entry.exchangeName = exchange;
        merged.append(entry);
    }
    return merged;
}

} // namespace brakenvale::operations
