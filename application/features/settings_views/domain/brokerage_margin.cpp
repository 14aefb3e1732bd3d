/*
 * Holds the rules for the brokerage and trade margin views. Settings come in two ways, from an API
 * reply through the read...Reply functions or from trade settings through the ...FromTradeSetting
 * and exchangeWithSymbols functions, and both end in the same exchange and symbol types. The
 * build...FromApiExchange functions then turn one exchange into filtered, sorted rows. Brokerage
 * settings can also be patched by stream messages, after which rebuildBrokerages makes the rows
 * anew. The functions keep no state between calls; the margin totals at the end are plain
 * arithmetic.
 */
#include "features/settings_views/domain/brokerage_margin.h"

#include "core/utils/checked_number.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/settings_views/domain/settings_reply.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brakenvale::settings_views {

namespace {

bool bmPresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// Zero stands for "no usable id" throughout: a missing value, unreadable text and a number that
// fails the whole-number check all give 0. Text is trimmed first, so " 12 " gives 12.
qint64 bmInt(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QString bmText(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    return bmPresent(value) ? jsonScalarText(value) : QString();
}

// A trade setting's rate text: missing, blank or "-" is none; else the number it reads as.
std::optional<double> bmSettingValue(const std::optional<QString>& text) {
    // None is kept apart from 0 so that a caller can still fall back to another rate.
    return text ? realFromText(*text) : std::nullopt;
}

// A positive symbolId wins; otherwise the setting's own id is tried as a number. With symbolId 0
// and id "45" the result is 45, and with id "x" it is 0.
qint64 bmSymbolId(const trade_settings::TradeSetting& setting) {
    if (setting.symbolId && *setting.symbolId > 0)
        return *setting.symbolId;
    bool ok = false;
    const qint64 parsed = setting.id.trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// A setting without a symbol name shows its number, so the row still has something to display: a
// blank name with id 45 gives "45".
QString bmSymbolName(const trade_settings::TradeSetting& setting, qint64 symbolId) {
    const QString name = setting.symbol.value_or(QString()).trimmed();
    return name.isEmpty() ? QString::number(symbolId) : name;
}

QString bmDashWhenBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

// `query` must already be lower case, since only the symbol and title are folded here. Both row
// builders trim and lower it once before their loop.
bool bmMatches(const QString& symbol, const QString& title, const QString& query) {
    return symbol.toLower().contains(query) || title.toLower().contains(query);
}

QStringList bmSorted(QStringList names) {
    // Compares by character code, so upper case sorts before lower case: "NSE" comes ahead of
    // "mcx".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// ---- Brokerage --------------------------------------------------------------------------------

QStringList BrokerageSettings::exchangeNames() const {
    QStringList names;
    for (const BrokerageSettingsExchange& exchange : exchanges)
        names.append(exchange.name);
    return bmSorted(std::move(names));
}

// A blank title falls back to the symbol as stored, untrimmed. The rows are sorted by this same
// text, so a change here also changes their order.
QString Brokerage::displayName() const {
    const QString title = displayTitle.trimmed();
    return title.isEmpty() ? symbol : title;
}

// `names` maps exchange ids to names, because the exchange name is taken from there and not from
// the reply. Symbols stay nested under their exchange, in reply order.
Result<BrokerageSettings> readBrokerageSettingsReply(const QJsonValue& body, const QHash<qint64, QString>& names) {
    const Result<QJsonObject> data =
        settingsReplyData(body, QStringLiteral("Brokerage settings response is missing payload."),
                          QStringLiteral("Failed to fetch brokerage settings."));
    if (data.isFailure())
        return data.failure();
    BrokerageSettings settings;
    settings.profileId = bmInt(data.value().value(QLatin1String("profile_id")));
    for (const QJsonObject& e : jsonObjectsOf(data.value().value(QLatin1String("exchanges")))) {
        BrokerageSettingsExchange exchange;
        exchange.exchangeId = bmInt(e.value(QLatin1String("exchange_id")));
        // An id that the map lacks still gets a name to choose by: 7 becomes "Exchange 7".
        exchange.name = names.value(exchange.exchangeId, QStringLiteral("Exchange %1").arg(exchange.exchangeId));
        exchange.brokerageLot = realFromJson(e.value(QLatin1String("brokerage_lot")));
        exchange.brokerageTurnover = realFromJson(e.value(QLatin1String("brokerage_turnover")));
        exchange.amountEnabled = jsonLenientFlag(e.value(QLatin1String("brokerage_amt_enabled")));
        exchange.percentageEnabled = jsonLenientFlag(e.value(QLatin1String("brokerage_pct_enabled")));
        for (const QJsonObject& s : jsonObjectsOf(e.value(QLatin1String("symbols")))) {
            BrokerageSettingsSymbol symbol;
            symbol.symbolId = bmInt(s.value(QLatin1String("symbol_id")));
            symbol.symbol = bmText(s, "symbol");
            symbol.title = bmText(s, "title");
            // Left empty when the reply has no rate, which lets buildBrokeragesFromApiExchange use
            // the exchange's rate. Reading it as 0 here would hide that rate.
            symbol.brokerageLot = realFromJson(s.value(QLatin1String("brokerage_lot")));
            symbol.brokerageTurnover = realFromJson(s.value(QLatin1String("brokerage_turnover")));
            symbol.amountEnabled = jsonLenientFlag(s.value(QLatin1String("brokerage_amt_enabled")));
            symbol.percentageEnabled = jsonLenientFlag(s.value(QLatin1String("brokerage_pct_enabled")));
            exchange.symbols.append(std::move(symbol));
        }
        settings.exchanges.append(std::move(exchange));
    }
    return settings;
}

namespace brokerage_operations {

// A missing or blank type counts as turnover, while usesLot answers false for it, so a setting
// without a type has exactly one basis. " both " turns on both, as case and outer spaces are
// ignored.
bool usesTurnover(const std::optional<QString>& type) {
    const QString t = type.value_or(QString()).trimmed().toUpper();
    return t.isEmpty() || t == u"TURNOVER" || t == u"BOTH" || t == u"T/O" || t == u"TO";
}

bool usesLot(const std::optional<QString>& type) {
    const QString t = type.value_or(QString()).trimmed().toUpper();
    return t == u"LOT" || t == u"BOTH";
}

// Gives the exchange without symbols; exchangeWithSymbols is the way to get both.
BrokerageSettingsExchange exchangeFromTradeSetting(const trade_settings::TradeSetting& setting) {
    BrokerageSettingsExchange exchange;
    exchange.exchangeId = setting.exchangeId;
    exchange.name = bmDashWhenBlank(setting.exchange);
    exchange.brokerageLot = bmSettingValue(setting.brokerageLot);
    exchange.brokerageTurnover = bmSettingValue(setting.brokerageTurnover);
    exchange.amountEnabled = usesLot(setting.brokerageType);
    exchange.percentageEnabled = usesTurnover(setting.brokerageType);
    return exchange;
}

BrokerageSettingsSymbol symbolFromTradeSetting(const trade_settings::TradeSetting& setting,
                                               const std::optional<QString>& fallbackType) {
    BrokerageSettingsSymbol symbol;
    symbol.symbolId = bmSymbolId(setting);
    symbol.symbol = bmSymbolName(setting, symbol.symbolId);
    // The title stays blank when the setting has no symbol name, though `symbol` then holds the
    // id. Displaying such a row falls back from title to symbol.
    symbol.title = setting.symbol.value_or(QString()).trimmed();
    symbol.brokerageLot = bmSettingValue(setting.brokerageLot);
    symbol.brokerageTurnover = bmSettingValue(setting.brokerageTurnover);
    // The fallback applies when the type is absent, not when it is blank: with a fallback of
    // "LOT", no type gives lot, but a present empty text is read as turnover.
    const std::optional<QString> type = setting.brokerageType ? setting.brokerageType : fallbackType;
    symbol.amountEnabled = usesLot(type);
    symbol.percentageEnabled = usesTurnover(type);
    return symbol;
}

// `exchangeSetting` may be null, meaning there is no setting for the exchange as a whole. The id
// and name come from the arguments in both cases.
BrokerageSettingsExchange exchangeWithSymbols(qint64 exchangeId, const QString& name,
                                              const trade_settings::TradeSetting* exchangeSetting,
                                              const QList<trade_settings::TradeSetting>& symbols) {
    BrokerageSettingsExchange exchange;
    exchange.exchangeId = exchangeId;
    exchange.name = bmDashWhenBlank(name);
    const std::optional<QString> type = exchangeSetting ? exchangeSetting->brokerageType : std::nullopt;
    if (exchangeSetting) {
        exchange.amountEnabled = usesLot(type);
        exchange.percentageEnabled = usesTurnover(type);
        exchange.brokerageLot = bmSettingValue(exchangeSetting->brokerageLot);
        exchange.brokerageTurnover = bmSettingValue(exchangeSetting->brokerageTurnover);
    } else {
        bool lot = false;
        bool turnover = false;
        // Without an exchange setting its flags are the union of its symbols': one "LOT" symbol
        // and one without a type turn both on. With no symbols both stay off, and the exchange
        // rates stay empty.
        for (const trade_settings::TradeSetting& s : symbols) {
            lot = lot || usesLot(s.brokerageType);
            turnover = turnover || usesTurnover(s.brokerageType);
        }
        exchange.amountEnabled = lot;
        exchange.percentageEnabled = turnover;
    }
    // `type` is none when there is no exchange setting, so an untyped symbol then counts as
    // turnover, in step with the loop above.
    for (const trade_settings::TradeSetting& s : symbols)
        exchange.symbols.append(symbolFromTradeSetting(s, type));
    return exchange;
}

} // namespace brokerage_operations

// A blank query keeps all symbols; otherwise a symbol stays when its name or title contains the
// query in any case. Rows are ordered by display name, and equal names keep the order of the
// settings.
QList<Brokerage> buildBrokeragesFromApiExchange(const BrokerageSettingsExchange& exchange, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    QList<Brokerage> rows;
    for (const BrokerageSettingsSymbol& s : exchange.symbols) {
        if (!wanted.isEmpty() && !bmMatches(s.symbol, s.title, wanted))
            continue;
        Brokerage row;
        row.exchangeName = exchange.name;
        row.symbol = s.symbol;
        row.displayTitle = s.title.trimmed().isEmpty() ? s.symbol.trimmed() : s.title.trimmed();
        // The symbol's own rate comes first, then the exchange's, then 0. An own rate of 0 is a
        // real rate: with 25 on the exchange and 0 on the symbol the row shows 0, with none on the
        // symbol it shows 25.
        row.brokerageTurnover = s.brokerageTurnover.value_or(exchange.brokerageTurnover.value_or(0));
        row.brokerageLot = s.brokerageLot.value_or(exchange.brokerageLot.value_or(0));
        row.symbolId = s.symbolId;
        rows.append(std::move(row));
    }
    // Each key once, then a stable order by it.
    QList<QPair<QString, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({rows.at(i).displayName().toUpper(), i});
    // Sorting small pairs of key and index leaves `rows` in place, so the indexes still point at
    // the right rows when the sorted list is filled.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Brokerage> sorted;
    sorted.reserve(rows.size());
    for (const auto& key : keys)
        sorted.append(rows.at(key.second));
    return sorted;
}

// The pointer leads into `settings`, so it holds only while that object lives and its exchange
// list is unchanged. Don't pass a temporary. The first match wins.
const BrokerageSettingsExchange* findBrokerageExchangeById(const BrokerageSettings& settings, qint64 exchangeId) {
    for (const BrokerageSettingsExchange& exchange : settings.exchanges)
        if (exchange.exchangeId == exchangeId)
            return &exchange;
    return nullptr;
}

// Case and outer spaces are ignored. A blank name finds nothing, even if an exchange has a blank
// name too.
const BrokerageSettingsExchange* findBrokerageExchange(const BrokerageSettings& settings, const QString& name) {
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty())
        return nullptr;
    for (const BrokerageSettingsExchange& exchange : settings.exchanges)
        if (exchange.name.trimmed().toUpper() == wanted)
            return &exchange;
    return nullptr;
}

namespace brokerage_stream {

// Returns a patched copy, or none when no exchange came out different, so a caller can skip
// rebuilding its rows. Patches for exchanges not in the settings are ignored; they add nothing.
std::optional<BrokerageSettings> patchSettings(const QList<BrokerageStreamExchangePatch>& patches,
                                               const BrokerageSettings& settings) {
    if (patches.isEmpty() || settings.exchanges.isEmpty())
        return std::nullopt;
    // The hash points into `patches`, which outlives it as both end with this call at the latest.
    QHash<qint64, const BrokerageStreamExchangePatch*> byId;
    for (const BrokerageStreamExchangePatch& patch : patches)
        byId.insert(patch.exchangeId, &patch); // the later wins
    // Changes are made to this copy; the caller's settings stay as they were.
    BrokerageSettings patched = settings;
    bool changed = false;
    for (BrokerageSettingsExchange& exchange : patched.exchanges) {
        const BrokerageStreamExchangePatch* patch = byId.value(exchange.exchangeId);
        if (!patch)
            continue;
        // The patch is applied to a copy so that the result can be compared with the old exchange.
        // A rate the patch lacks keeps its old value, while the two flags are taken over in each
        // case.
        BrokerageSettingsExchange next = exchange;
        if (patch->brokerageLot)
            next.brokerageLot = patch->brokerageLot;
        if (patch->brokerageTurnover)
            next.brokerageTurnover = patch->brokerageTurnover;
        next.amountEnabled = patch->brokerageAmtEnabled;
        next.percentageEnabled = patch->brokeragePctEnabled;
        // A message delivered twice changes nothing the second time.
        if (next == exchange)
            continue;
        // The symbols are carried over untouched. One with its own rate keeps it, and one without
        // takes the new exchange rate when the rows are next built.
        exchange = std::move(next);
        changed = true;
    }
    return changed ? std::optional<BrokerageSettings>(std::move(patched)) : std::nullopt;
}

// An exchange that is not in the settings gives an empty list, the same result as a query that
// matches nothing.
QList<Brokerage> rebuildBrokerages(qint64 exchangeId, const QString& query, const BrokerageSettings& settings) {
    const BrokerageSettingsExchange* exchange = findBrokerageExchangeById(settings, exchangeId);
    return exchange ? buildBrokeragesFromApiExchange(*exchange, query) : QList<Brokerage>();
}

// Decides whether a message belongs to the profile on view. A message without a positive id never
// does.
bool profileMatches(qint64 messageProfileId, const QString& profileIdText, qint64 settingsProfileId) {
    if (messageProfileId <= 0)
        return false;
    const QString text = profileIdText.trimmed();
    // When the text is set it decides alone, and the settings' id is not consulted. The comparison
    // is by characters: for message id 12, "12" matches and "012" does not.
    if (!text.isEmpty())
        return text == QString::number(messageProfileId);
    return settingsProfileId > 0 && settingsProfileId == messageProfileId;
}

} // namespace brokerage_stream

// ---- Trade margin -----------------------------------------------------------------------------

QStringList MarginSettings::exchangeNames() const {
    QStringList names;
    for (const MarginSettingsExchange& exchange : exchanges)
        names.append(exchange.exchangeName);
    return bmSorted(std::move(names));
}

QString TradeMargin::displaySymbol() const {
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? symbol : trimmed;
}

// Unlike brokerage, the exchange name is read from the reply, and `names` serves the other way
// round, to find an id by name.
Result<MarginSettings> readMarginSettingsReply(const QJsonValue& body, const QHash<qint64, QString>& names) {
    const Result<QJsonObject> data =
        settingsReplyData(body, QStringLiteral("Margin settings response is missing payload."),
                          QStringLiteral("Failed to fetch margin settings."));
    if (data.isFailure())
        return data.failure();
    QHash<QString, qint64> idsByName;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        idsByName.insert(it.value().trimmed().toUpper(), it.key());
    MarginSettings settings;
    settings.accountLeverage = lenientRealFromJson(data.value().value(QLatin1String("account_leverage")));
    settings.profileId = bmInt(data.value().value(QLatin1String("profile_id")));
    for (const QJsonObject& e : jsonObjectsOf(data.value().value(QLatin1String("exchanges")))) {
        MarginSettingsExchange exchange;
        exchange.exchangeId = bmInt(e.value(QLatin1String("exchange_id")));
        exchange.exchangeName = bmText(e, "exchange_name");
        exchange.marginAmt = realFromJson(e.value(QLatin1String("margin_amt")));
        exchange.marginPct = lenientRealFromJson(e.value(QLatin1String("margin_pct")));
        exchange.amountEnabled = jsonLenientFlag(e.value(QLatin1String("margin_amt_enabled")));
        exchange.percentEnabled = jsonLenientFlag(e.value(QLatin1String("margin_pct_enabled")));
        for (const QJsonObject& s : jsonObjectsOf(e.value(QLatin1String("symbols")))) {
            MarginSettingsSymbol symbol;
            symbol.symbolId = bmInt(s.value(QLatin1String("symbol_id")));
            symbol.symbol = bmText(s, "symbol");
            // Presence decides: an empty "title" is kept as it is, and symbol_title is read when
            // "title" is missing or null.
            symbol.title = bmPresent(s.value(QLatin1String("title"))) ? bmText(s, "title") : bmText(s, "symbol_title");
            // A missing symbol rate becomes 0 here, so later code can't tell it from a real 0; the
            // exchange's marginAmt above can still be none.
            symbol.marginPct = lenientRealFromJson(s.value(QLatin1String("margin_pct")));
            symbol.marginAmt = lenientRealFromJson(s.value(QLatin1String("margin_amt")));
            symbol.cfMarginPct = lenientRealFromJson(s.value(QLatin1String("cf_margin_pct")));
            symbol.cfMarginAmt = lenientRealFromJson(s.value(QLatin1String("cf_margin_amt")));
            symbol.amountEnabled = jsonLenientFlag(s.value(QLatin1String("margin_amt_enabled")));
            symbol.percentEnabled = jsonLenientFlag(s.value(QLatin1String("margin_pct_enabled")));
            exchange.symbols.append(std::move(symbol));
        }
        // Repairs an exchange that came without a usable id: a name of " nse " finds the id listed
        // for "NSE". A name not listed leaves 0.
        if (exchange.exchangeId < 1 && !exchange.exchangeName.trimmed().isEmpty())
            exchange.exchangeId = idsByName.value(exchange.exchangeName.trimmed().toUpper(), 0);
        settings.exchanges.append(std::move(exchange));
    }
    return settings;
}

namespace margin_operations {

bool usesAmount(const QString& label) {
    return trade_settings::TradeMarginTypeLabels::usesAmount(label);
}

bool usesPercent(const QString& label) {
    return trade_settings::TradeMarginTypeLabels::usesPercentage(label);
}

namespace {
// A blank label takes the fallback, where the brokerage side does so for an absent type alone. A
// label that isn't blank is returned untrimmed.
QString mtLabel(const QString& label, const QString& fallback) {
    return label.trimmed().isEmpty() ? fallback : label;
}
} // namespace

// Takes the int margin values for the exchange; the cf values are read per symbol in
// symbolFromTradeSetting. A blank type counts as percentageWise.
MarginSettingsExchange exchangeFromTradeSetting(const trade_settings::TradeSetting& setting) {
    MarginSettingsExchange exchange;
    exchange.exchangeId = setting.exchangeId;
    exchange.exchangeName = bmDashWhenBlank(setting.exchange);
    exchange.marginAmt = bmSettingValue(setting.intMarginAmt);
    exchange.marginPct = bmSettingValue(setting.intMarginPercentage).value_or(0);
    const QString type = mtLabel(setting.marginType, trade_settings::TradeMarginTypeLabels::percentageWise());
    exchange.amountEnabled = usesAmount(type);
    exchange.percentEnabled = usesPercent(type);
    return exchange;
}

MarginSettingsSymbol symbolFromTradeSetting(const trade_settings::TradeSetting& setting, const QString& fallbackType) {
    MarginSettingsSymbol symbol;
    symbol.symbolId = bmSymbolId(setting);
    symbol.symbol = bmSymbolName(setting, symbol.symbolId);
    symbol.title = setting.symbol.value_or(QString()).trimmed();
    symbol.marginPct = bmSettingValue(setting.intMarginPercentage).value_or(0);
    symbol.marginAmt = bmSettingValue(setting.intMarginAmt).value_or(0);
    symbol.cfMarginPct = bmSettingValue(setting.cfMarginPercentage).value_or(0);
    symbol.cfMarginAmt = bmSettingValue(setting.cfMarginAmt).value_or(0);
    const QString type = mtLabel(setting.marginType, fallbackType);
    symbol.amountEnabled = usesAmount(type);
    symbol.percentEnabled = usesPercent(type);
    return symbol;
}

// Works as its brokerage namesake does, with percentageWise as the last fallback for a blank type.
// With an exchange setting, blank symbols take that setting's type instead.
MarginSettingsExchange exchangeWithSymbols(qint64 exchangeId, const QString& name,
                                           const trade_settings::TradeSetting* exchangeSetting,
                                           const QList<trade_settings::TradeSetting>& symbols) {
    const QString type = mtLabel(exchangeSetting ? exchangeSetting->marginType : QString(),
                                 trade_settings::TradeMarginTypeLabels::percentageWise());
    MarginSettingsExchange exchange;
    if (exchangeSetting)
        exchange = exchangeFromTradeSetting(*exchangeSetting);
    // Must come after the copy from the setting, since the id and name passed in take precedence
    // over the setting's own.
    exchange.exchangeId = exchangeId;
    exchange.exchangeName = bmDashWhenBlank(name);
    if (!exchangeSetting) {
        // The flags start false and gather what the symbols use, so one symbol by amount and one
        // by percentage turn both on.
        for (const trade_settings::TradeSetting& s : symbols) {
            const QString own = mtLabel(s.marginType, type);
            exchange.amountEnabled = exchange.amountEnabled || usesAmount(own);
            exchange.percentEnabled = exchange.percentEnabled || usesPercent(own);
        }
    }
    for (const trade_settings::TradeSetting& s : symbols)
        exchange.symbols.append(symbolFromTradeSetting(s, type));
    return exchange;
}

} // namespace margin_operations

// Filters and sorts like the brokerage rows, but the rates are the symbol's alone: an exchange
// marginPct of 10 does not replace a symbol's 0.
QList<TradeMargin> buildTradeMarginsFromApiExchange(const MarginSettingsExchange& exchange, const QString& query) {
    const QString wanted = query.trimmed().toLower();
    QList<QPair<QString, TradeMargin>> keyed;
    for (const MarginSettingsSymbol& s : exchange.symbols) {
        if (!wanted.isEmpty() && !bmMatches(s.symbol, s.title, wanted))
            continue;
        TradeMargin row;
        row.exchangeName = exchange.exchangeName;
        row.symbol = s.symbol;
        const QString title = s.title.trimmed().isEmpty() ? s.symbol.trimmed() : s.title.trimmed();
        // When title and symbol are both blank after trimming, the symbol is kept as stored.
        row.title = title.isEmpty() ? s.symbol : title;
        row.marginPct = s.marginPct;
        row.marginAmt = s.marginAmt;
        row.cfMarginPct = s.cfMarginPct;
        row.cfMarginAmt = s.cfMarginAmt;
        row.symbolId = s.symbolId;
        // A flag is on if either level sets it, so a symbol can add a basis to its exchange's but
        // can't switch one off.
        row.amountEnabled = exchange.amountEnabled || s.amountEnabled;
        row.percentEnabled = exchange.percentEnabled || s.percentEnabled;
        // The key is computed before the row is moved into the pair, as the parts of a braced list
        // are evaluated from left to right.
        keyed.append({row.displaySymbol().toUpper(), std::move(row)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TradeMargin> rows;
    rows.reserve(keyed.size());
    for (auto& entry : keyed)
        rows.append(std::move(entry.second));
    return rows;
}

// Matches the trimmed name in any case; the first match wins. The pointer leads into `settings`
// and must not outlive it.
const MarginSettingsExchange* findMarginExchange(const MarginSettings& settings, const QString& name) {
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty())
        return nullptr;
    for (const MarginSettingsExchange& exchange : settings.exchanges)
        if (exchange.exchangeName.trimmed().toUpper() == wanted)
            return &exchange;
    return nullptr;
}

// An exchange whose id stayed 0 after reading is better sought by name, since several may share
// that 0.
const MarginSettingsExchange* findMarginExchangeById(const MarginSettings& settings, qint64 exchangeId) {
    for (const MarginSettingsExchange& exchange : settings.exchanges)
        if (exchange.exchangeId == exchangeId)
            return &exchange;
    return nullptr;
}

// Answers for the exchange as a whole: one symbol with the flag is enough, even when the
// exchange's own flag is off.
bool resolveMarginAmtEnabled(const MarginSettingsExchange& exchange) {
    return exchange.amountEnabled || std::any_of(exchange.symbols.cbegin(), exchange.symbols.cend(),
                                                 [](const auto& s) { return s.amountEnabled; });
}

bool resolveMarginPctEnabled(const MarginSettingsExchange& exchange) {
    return exchange.percentEnabled || std::any_of(exchange.symbols.cbegin(), exchange.symbols.cend(),
                                                  [](const auto& s) { return s.percentEnabled; });
}

// `intradayPercent` is in percent, not a fraction: pass 20 for 20 %.
double percentageWiseMarginTotal(double price, qint64 quantity, double intradayPercent) {
    // Written as a negated test so that a NaN price also gives 0, which `price <= 0` would let
    // through.
    if (!(price > 0))
        return 0;
    // In exact decimals, to the paisa, as the server holds the margin: the binary product of
    // 72,455.90 x 100 x 9.45 % falls just below the half of 6,84,708.255.
    const std::optional<DecimalAmount> at = DecimalAmount::fromReal(price);
    const std::optional<DecimalAmount> pct = DecimalAmount::fromReal(intradayPercent);
    // Each step passes none on to the next. A price of 250.5, a quantity of 10 and 20 % go 2505,
    // 50100, 501; dividing last keeps the earlier products exact.
    const std::optional<DecimalAmount> value = at ? at->times(quantity) : std::nullopt;
    const std::optional<DecimalAmount> share = value && pct ? value->times(*pct) : std::nullopt;
    const std::optional<DecimalAmount> margin = share ? share->dividedBy(100) : std::nullopt;
    // If a decimal step gave none, the plain binary product is returned, without rounding to two
    // places.
    return margin ? margin->rounded(2).toDouble() : price * double(quantity) * intradayPercent / 100.0;
}

// `lots` is a real number, so part lots count: 1500.5 for 2.5 lots gives 3751.25. There is no
// check for positive input, so a negative amount gives a negative total.
double amountWiseMarginTotal(double intradayAmount, double lots) {
    const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(intradayAmount);
    const std::optional<DecimalAmount> count = DecimalAmount::fromReal(lots);
    const std::optional<DecimalAmount> margin = amount && count ? amount->times(*count) : std::nullopt;
    return margin ? margin->rounded(2).toDouble() : intradayAmount * lots;
}

// The filter's names come first and the settings add what it lacks. Without filter names the
// settings' list is returned as given.
QStringList settingsViewExchangeChoices(const QStringList& filterExchanges, const QStringList& settingsExchanges) {
    if (filterExchanges.isEmpty())
        return settingsExchanges;
    QStringList out = filterExchanges;
    bool added = false;
    // The check runs against the growing list, so a name repeated in the settings is added once.
    // Blank names are skipped.
    for (const QString& name : settingsExchanges)
        if (!name.trimmed().isEmpty() && !out.contains(name.trimmed(), Qt::CaseInsensitive)) {
            out.append(name.trimmed());
            added = true;
        }
    // Names added to the filter's: in the settings' order, which the page showed before the filter
    // came, so that no choice moves under the pointer as it comes.
    return added ? bmSorted(std::move(out)) : out;
}

} // namespace brakenvale::settings_views
