#include "features/symbol_settings/domain/script_setting.h"

#include "core/utils/json_readers.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

namespace brakenvale::symbol_settings {

namespace {

std::optional<QString> sstNotBlank(const QString& text) {
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// "Exchange", "Admin" or "Master" for the three known kinds; none for any other text.
std::optional<QString> sstKnownLabel(const QString& upper) {
    if (upper == u"EXCHANGE")
        return QStringLiteral("Exchange");
    if (upper == u"ADMIN")
        return QStringLiteral("Admin");
    if (upper == u"MASTER")
        return QStringLiteral("Master");
    return std::nullopt;
}

QJsonValue sstFirst(const QJsonObject& json, const char* snake, const char* camel) {
    const QJsonValue value = json.value(QLatin1String(snake));
    if (!value.isUndefined() && !value.isNull())
        return value;
    return camel ? json.value(QLatin1String(camel)) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue sstOptional(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

QString ScriptSetting::normalizeBanByType(const QString& text, const QString& exchangeName) {
    const QString upper = text.trimmed().toUpper();
    if (upper == u"ADMIN" || upper == u"MASTER" || upper == u"EXCHANGE")
        return upper;
    if (upper == u"OPERATION")
        return QStringLiteral("EXCHANGE");
    const QString exchange = exchangeName.trimmed().toUpper();
    if (!exchange.isEmpty() && upper == exchange)
        return QStringLiteral("EXCHANGE");
    return upper;
}

ScriptSetting ScriptSetting::fromSymbolSetting(const SymbolSetting& s) {
    ScriptSetting row;
    row.id = QString::number(s.symbolId);
    row.symbol = SymbolSettingReader::displaySymbol(s);
    const QString title = s.title.trimmed();
    if (!title.isEmpty())
        row.title = title;
    row.updatedOn = s.updatedOn;
    row.updatedBy = s.updatedBy;
    row.isBanned = s.defaultInWatchlist;
    row.closeDate = sstNotBlank(s.closeDate);
    row.cutDate = sstNotBlank(s.cutDate);
    return row;
}

ScriptSetting ScriptSetting::fromSymbolSettingForBan(const SymbolSetting& s) {
    ScriptSetting row = fromSymbolSetting(s);
    row.isBanned = s.banned;
    row.exchangeName = sstNotBlank(s.exchangeName);
    const QString by = s.banBy.trimmed();
    if (!by.isEmpty()) {
        row.banByType = normalizeBanByType(by, s.exchangeName);
        row.banBy = sstKnownLabel(*row.banByType).value_or(by);
    }
    return row;
}

QString ScriptSetting::displayTitle() const {
    const QString trimmed = title.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? symbol : trimmed;
}

QString ScriptSetting::displayBanBy() const {
    if (!isBanned)
        return {};
    if (const std::optional<QString> label = sstKnownLabel(banByType.value_or(QString()).trimmed().toUpper()))
        return *label;
    const QString by = banBy.value_or(QString()).trimmed();
    if (by.isEmpty())
        return {};
    if (const std::optional<QString> label = sstKnownLabel(by.toUpper()))
        return *label;
    const QString exchange = exchangeName.value_or(QString()).trimmed();
    if (!exchange.isEmpty() && exchange.compare(by, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Exchange");
    return by;
}

QJsonObject ScriptSetting::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("updatedOn"), updatedOn},
                       {QStringLiteral("updatedBy"), updatedBy},
                       {QStringLiteral("showInWatchlist"), isBanned},
                       {QStringLiteral("closeDate"), sstOptional(closeDate)},
                       {QStringLiteral("cutDate"), sstOptional(cutDate)},
                       {QStringLiteral("banBy"), sstOptional(banBy)}};
}

RolloverMapping RolloverMapping::fromJson(const QJsonObject& json) {
    RolloverMapping m;
    m.id = SymbolSettingReader::wholeNumber(json.value(QLatin1String("id")));
    m.exchangeId = SymbolSettingReader::wholeNumber(sstFirst(json, "exchange_id", "exchangeId"));
    m.exchangeName = jsonScalarText(sstFirst(json, "exchange_name", "exchangeName"));
    m.fromSymbolId = SymbolSettingReader::wholeNumber(sstFirst(json, "from_symbol_id", "fromSymbolId"));
    m.fromSymbol = jsonScalarText(sstFirst(json, "from_symbol", "fromSymbol"));
    m.toSymbolId = SymbolSettingReader::wholeNumber(sstFirst(json, "to_symbol_id", "toSymbolId"));
    m.toSymbol = jsonScalarText(sstFirst(json, "to_symbol", "toSymbol"));
    const QJsonValue snakeActive = json.value(QLatin1String("is_active"));
    const QJsonValue camelActive = json.value(QLatin1String("isActive"));
    m.isActive = (snakeActive.isBool() && snakeActive.toBool()) || (camelActive.isBool() && camelActive.toBool());
    for (auto [key, field] :
         {std::pair{"effective_from", &m.effectiveFrom}, std::pair{"effective_to", &m.effectiveTo}}) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            *field = jsonScalarText(value);
    }
    m.notes = jsonScalarText(json.value(QLatin1String("notes")));
    m.updatedBy = SymbolSettingReader::wholeNumber(sstFirst(json, "updated_by", "updatedBy"));
    m.updatedAt = jsonScalarText(sstFirst(json, "updated_at", "updatedAt"));
    return m;
}

} // namespace brakenvale::symbol_settings
