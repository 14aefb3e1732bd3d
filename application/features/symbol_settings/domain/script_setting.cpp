/*
 * Builds the rows of the script and ban tables and the rollover mappings, and orders the ban table
 * for NSE. A ban row starts as a plain script row and then has its flag and ban fields replaced.
 * Who banned a symbol is normalized when the row is built and resolved again on display, so rows
 * filled in other ways get the same labels. Sorting ranks the rows by index name first and by
 * display title second.
 */
#include "features/symbol_settings/domain/script_setting.h"

#include "core/utils/json_readers.h"
#include "features/market_watch/domain/market_row_order.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <algorithm>

namespace brakenvale::symbol_settings {

namespace {

// Trimming only tests for blankness; a text that passes is kept with its outer spaces.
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

// Null counts as absent, so the camel-case key is then tried, but an empty text does not:
// "from_symbol" of "" wins over "fromSymbol" of "A". Without a camel-case key the result is
// undefined.
QJsonValue sstFirst(const QJsonObject& json, const char* snake, const char* camel) {
    const QJsonValue value = json.value(QLatin1String(snake));
    if (!value.isUndefined() && !value.isNull())
        return value;
    return camel ? json.value(QLatin1String(camel)) : QJsonValue(QJsonValue::Undefined);
}

// An unset text becomes JSON null, so its key still appears in the object.
QJsonValue sstOptional(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

// Gives ADMIN, MASTER or EXCHANGE where the text can be matched, else the text trimmed and in
// upper case: "operation" gives EXCHANGE, "nse" on exchange "NSE" gives EXCHANGE, and " desk "
// gives "DESK".
QString ScriptSetting::normalizeBanByType(const QString& text, const QString& exchangeName) {
    const QString upper = text.trimmed().toUpper();
    if (upper == u"ADMIN" || upper == u"MASTER" || upper == u"EXCHANGE")
        return upper;
    if (upper == u"OPERATION")
        return QStringLiteral("EXCHANGE");
    const QString exchange = exchangeName.trimmed().toUpper();
    // Without the check for an empty exchange, a blank text would match a blank name and pass as
    // EXCHANGE.
    if (!exchange.isEmpty() && upper == exchange)
        return QStringLiteral("EXCHANGE");
    return upper;
}

ScriptSetting ScriptSetting::fromSymbolSetting(const SymbolSetting& s) {
    ScriptSetting row;
    row.id = QString::number(s.symbolId);
    row.symbol = SymbolSettingReader::displaySymbol(s);
    const QString title = s.title.trimmed();
    // A blank title stays unset, and displayTitle then shows the symbol.
    if (!title.isEmpty())
        row.title = title;
    row.updatedOn = s.updatedOn;
    row.updatedBy = s.updatedBy;
    // In a plain script row this field carries the watchlist flag, which is why toJson writes it
    // as "showInWatchlist".
    row.isBanned = s.defaultInWatchlist;
    row.closeDate = sstNotBlank(s.closeDate);
    row.cutDate = sstNotBlank(s.cutDate);
    return row;
}

ScriptSetting ScriptSetting::fromSymbolSettingForBan(const SymbolSetting& s) {
    ScriptSetting row = fromSymbolSetting(s);
    // Must follow the plain mapping, which has put the watchlist flag here.
    row.isBanned = s.banned;
    row.exchangeName = sstNotBlank(s.exchangeName);
    const QString by = s.banBy.trimmed();
    if (!by.isEmpty()) {
        row.banByType = normalizeBanByType(by, s.exchangeName);
        // A known kind is shown by its label and any other keeps its own spelling: "operation"
        // gives type EXCHANGE and "Exchange", while "desk" gives type "DESK" and stays "desk".
        row.banBy = sstKnownLabel(*row.banByType).value_or(by);
    }
    return row;
}

QString ScriptSetting::displayTitle() const {
    const QString trimmed = title.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? symbol : trimmed;
}

// Tries the normalized type, then the ban text itself, then a match with the exchange's name, and
// last the raw text. With no type, "nse" on exchange "NSE" thus shows as "Exchange". A row that is
// not banned shows nothing, even when its ban fields are filled.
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
    // Either key being a JSON true is enough, unlike the other fields, where the snake-case key
    // wins: "is_active" false with "isActive" true is active.
    m.isActive = (snakeActive.isBool() && snakeActive.toBool()) || (camelActive.isBool() && camelActive.toBool());
    // Each key is paired with a pointer to its field, so one loop fills both; an absent or null
    // value leaves the field at its default.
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

namespace {

// Drops spaces, hyphens, underscores and slashes so that spellings compare equal: "Bank Nifty" and
// "bank-nifty" both give "BANKNIFTY".
QString sstRankKey(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.trimmed().toUpper())
        if (!c.isSpace() && c != u'-' && c != u'_' && c != u'/')
            out.append(c);
    return out;
}

// Five fixed rows that differ only in number and quantity; the factor is applied to each quantity,
// and the effect price is taken as given, not computed.
QList<BonusDividendEntry> sstSamples(const QString& ratio, double afterFactor, double effectPrice) {
    QList<BonusDividendEntry> rows;
    const double quantities[] = {1200, 100, 500, 600, 700};
    for (int i = 0; i < 5; ++i) {
        BonusDividendEntry row;
        row.id = QString::number(i + 1);
        row.username = QStringLiteral("Democlient%1").arg(i + 1);
        row.symbol = QStringLiteral("REALINCE");
        row.netQty = quantities[i];
        row.closePrice = 400;
        row.ratio = ratio;
        row.afterEffectNetQty = quantities[i] * afterFactor;
        row.effectPrice = effectPrice;
        rows.append(row);
    }
    return rows;
}

} // namespace

// One new share for each held doubles the quantity and halves the price: 1200 at 400 becomes 2400
// at 200, and the value stays 480000.
QList<BonusDividendEntry> BonusDividendEntry::bonusSamples() {
    return sstSamples(QStringLiteral("1:1"), 2, 200);
}

// A dividend of 5 leaves the quantity alone and lowers the price from 400 to 395.
QList<BonusDividendEntry> BonusDividendEntry::dividendSamples() {
    return sstSamples(QStringLiteral("5"), 1, 395);
}

// The rank is 0 for NIFTY, 1 for BANKNIFTY, 2 for FINNIFTY and 3 for the rest. Only the start of
// the symbol or title counts, so "NIFTY 50" ranks 0 and "MYNIFTY" ranks 3.
int banScriptNsePriorityRank(const QString& symbol, const std::optional<QString>& title) {
    const QString s = sstRankKey(symbol);
    const QString t = sstRankKey(title.value_or(QString()));
    // Longest first, so BANKNIFTY is not taken for NIFTY.
    static const std::pair<QLatin1StringView, int> names[] = {
        {QLatin1StringView("BANKNIFTY"), 1}, {QLatin1StringView("FINNIFTY"), 2}, {QLatin1StringView("NIFTY"), 0}};
    // Each name is tried on both texts before the next name, so symbol "NIFTY" with title "Bank
    // Nifty" ranks 1.
    for (const auto& [name, rank] : names)
        if (s.startsWith(name) || t.startsWith(name))
            return rank;
    return 3;
}

QList<ScriptSetting> sortBanScriptSymbolsForNse(const QList<ScriptSetting>& rows,
                                                const std::optional<QString>& exchangeName) {
    // Rows of another exchange keep the order they came in, as does a list too short to sort.
    if (!market_row_order::isNseExchange(exchangeName.value_or(QString())) || rows.size() < 2)
        return rows;
    // The rank and the lowered title are worked out once per row instead of at each comparison;
    // `at` is the row's place in the input.
    struct Keyed {
        int rank;
        QString title;
        qsizetype at;
    };
    QList<Keyed> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({banScriptNsePriorityRank(rows[i].symbol, rows[i].title), rows[i].displayTitle().toLower(), i});
    // Stable, so rows equal in rank and title keep their incoming order. Titles compare character
    // by character, not by number: "abc10" comes before "abc2".
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.title < b.title;
    });
    QList<ScriptSetting> sorted;
    sorted.reserve(rows.size());
    // Sorting moved only the keys, so the rows are copied now through their saved places.
    for (const Keyed& k : keys)
        sorted.append(rows[k.at]);
    return sorted;
}

} // namespace brakenvale::symbol_settings
