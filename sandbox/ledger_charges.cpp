/*
 * Settles what a user may trade and what it costs. It reads the settings that apply to a profile
 * and the administrator's own records, and derives margins, spreads, brokerage, quantity limits
 * and broker fees from them. Most look-ups go from the narrowest source to the widest: the
 * symbol's entry, its exchange's, the administrator's settings, then a built-in default, moving on
 * when a source gives nothing usable. The two refusal functions run orders through these answers
 * and return a message, or nothing when they have no objection; neither calls the other, and both
 * let an order that reduces a position through. The intraday square-off works out which exchanges'
 * trading days have ended and books closing orders, relying on a set of keys the caller keeps
 * between rounds. JSON numbers may arrive as numbers or as text.
 */
#include "sandbox/ledger_charges.h"

#include "core/utils/decimal_amount.h"
#include "sandbox/effective_settings.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/group_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trade_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace brakenvale::sandbox {
namespace {

// Text that is not a number, null, a missing value and a boolean all come out as 0, so callers
// treat 0 as "not set". For example " 2.5 " gives 2.5 and "abc" gives 0.
double chargeNumber(const QJsonValue& value) {
    return value.isString() ? value.toString().trimmed().toDouble() : value.toDouble();
}

// Gives a copy of the first match, so a later duplicate of an id has no effect. Ids match whether
// stored as 7 or "7". An entry without the key reads as id 0, so a look-up of 0 would match it.
std::optional<QJsonObject> chargeEntryOf(const QJsonArray& list, const char* key, qint64 id) {
    for (const QJsonValue& item : list)
        if (qint64(chargeNumber(item.toObject().value(QLatin1String(key)))) == id)
            return item.toObject();
    return std::nullopt;
}

// The rule a margin type and its two values give (none when the type's value is not above 0).
std::optional<LedgerMarginRule> chargeRuleOf(const QString& type, const QJsonValue& pct, const QJsonValue& amount) {
    const QString t = type.trimmed().toUpper();
    const double p = chargeNumber(pct);
    const double a = chargeNumber(amount);
    // The amount is tried first, so BOTH with a percentage of 10 and an amount of 500 gives a
    // by-amount rule. BOTH with an amount of 0 falls to the percentage below.
    if ((t == u"AMOUNT" || t == u"BOTH") && a > 0)
        return LedgerMarginRule{p, a, true};
    // Every type other than AMOUNT, a blank one included, is read as a percentage. AMOUNT with no
    // amount gives no rule even when a percentage is present.
    if (t != u"AMOUNT" && p > 0)
        return LedgerMarginRule{p, a, false};
    return std::nullopt;
}

// A value of the symbol's entry, else of its exchange's.
QJsonValue chargeValue(const std::optional<QJsonObject>& symbol, const QJsonObject& exchange, const char* key) {
    // A null in the symbol's entry counts as not written, but a 0 or an empty text counts as
    // written and hides the exchange's value. The result is undefined when neither has the key.
    if (symbol && symbol->contains(QLatin1String(key)) && !symbol->value(QLatin1String(key)).isNull())
        return symbol->value(QLatin1String(key));
    return exchange.value(QLatin1String(key));
}

// A list of a profile's section as it applies (saved or seeded alike).
QJsonArray chargeApplied(SandboxServer& server, int profileId, const char* section, const char* list) {
    // A missing section or list, or a value of another kind, yields an empty array, so callers can
    // loop over or search the result without a check.
    return effectiveSection(server, profileId, QLatin1String(section)).value(QLatin1String(list)).toArray();
}

// Without a directory there is no hierarchy to ask, so only the user itself counts as being within
// the master.
bool chargeWithinMaster(const UserDirectory* directory, int masterId, int profileId) {
    return directory ? directory->isWithin(masterId, profileId) : masterId == profileId;
}

QString chargeLots(double lots) {
    return QString::number(lots, 'g', 12);
}

// Whether a switch of an exchange's entry in a profile's section is on.
bool chargeExchangeOn(SandboxServer& server, int profileId, const char* section, qint64 exchangeId, const char* key) {
    // The switch must be a JSON boolean: a missing entry, a missing key, the number 1 or the text
    // "true" all read as off.
    const std::optional<QJsonObject> entry =
        chargeEntryOf(chargeApplied(server, profileId, section, "exchanges"), "exchange_id", exchangeId);
    return entry && entry->value(QLatin1String(key)).toBool();
}

// Why a limit order's price is refused by the high-low trade limit: the exchange's own switch
// (the administrator's exchange settings) and the user's for the exchange both on, and the price
// outside the day's low and high (the stream's day of the bid, widened to the quote now).
std::optional<QString> chargeHighLowRefusal(SandboxServer& server, const EngineOrder& order,
                                            const CatalogueSymbol& symbol) {
    if (order.type != EngineOrderType::limit)
        return std::nullopt;
    const QJsonValue exchangeOn =
        exchangeAdminSettings(server, symbol.exchangeId).value(QLatin1String("high_low_trade_limit"));
    // The exchange's switch is tested first, so the profile's section is not looked up when the
    // exchange has the limit off.
    if (!exchangeOn.toBool() ||
        !chargeExchangeOn(server, order.profileId, "high_low_trade_limit", symbol.exchangeId, "is_enabled"))
        return std::nullopt;
    TradingEngine* engine = TradingEngine::of(server);
    const std::optional<EngineQuote> quote = engine ? engine->quoteFor(order.profileId, order.symbol) : std::nullopt;
    const MarketStream* stream = MarketStream::of(server);
    std::optional<std::pair<double, double>> band = stream ? stream->dayRange(order.symbol) : std::nullopt;
    // Widening keeps a price the market shows right now from being refused when the day's range
    // lags behind. A day of 100 to 110 with a quote of 99 bid and 111 ask gives 99 to 111. Without
    // a day's range the quote alone is the band.
    if (quote)
        band = band ? std::make_pair(std::min(band->first, quote->bid), std::max(band->second, quote->ask))
                    : std::make_pair(quote->bid, quote->ask);
    // With neither a day's range nor a quote there is nothing to measure against, so the order is
    // not held back here.
    if (!band)
        return std::nullopt;
    const DecimalAmount price = ledgerAmount(order.price);
    const DecimalAmount low = ledgerAmount(band->first);
    const DecimalAmount high = ledgerAmount(band->second);
    // Both bounds are inclusive: a price equal to the low or the high passes. The comparison is
    // done on decimal amounts, not on the raw doubles.
    if (!(price < low) && !(high < price))
        return std::nullopt;
    // The four texts go in through one call to arg, so a percent sign followed by a digit inside
    // the symbol's name is not taken for another placeholder.
    return QStringLiteral("The limit price %1 is outside the day's low and high of %2 (%3 to %4).")
        .arg(price.toFixed(2), order.symbol, low.toFixed(2), high.toFixed(2));
}

} // namespace

// Returns either rates that give a usable margin rule or an empty object, so callers can take
// "empty" to mean that no margin is set. An unknown symbol also gives an empty object.
QJsonObject ledgerMarginRates(SandboxServer& server, int profileId, qint64 symbolId) {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    if (!symbol)
        return {};
    // Both sources go through this one test, so the user's and the administrator's rates are
    // judged usable by the same standard.
    const auto ruleOf = [](const QJsonObject& rates) {
        return chargeRuleOf(rates.value(QLatin1String("margin_type")).toString(),
                            rates.value(QLatin1String("margin_pct")), rates.value(QLatin1String("margin_amt")));
    };
    // An administrator has no margins of its own: its orders are held to its trade settings.
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    const bool administrator = user && isAdministratorRole(user->role);
    if (const std::optional<QJsonObject> exchange =
            administrator ? std::nullopt
                          : chargeEntryOf(chargeApplied(server, profileId, "trade_settings", "exchanges"),
                                          "exchange_id", symbol->exchangeId)) {
        const std::optional<QJsonObject> own =
            chargeEntryOf(exchange->value(QLatin1String("symbols")).toArray(), "symbol_id", symbol->id);
        // The type is taken from the exchange's entry alone, while each number may come from the
        // symbol. With the exchange at 10 and a carry-forward of 20, a symbol that writes only
        // margin_pct 5 ends up with 5 and 20.
        QJsonObject rates{{"margin_type", exchange->value(QLatin1String("margin_type"))}};
        for (const char* key : {"margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"}) {
            const QJsonValue value = chargeValue(own, *exchange, key);
            // Values absent from both entries are left out rather than stored as null, so a key
            // that is present always holds something.
            if (!value.isUndefined() && !value.isNull())
                rates.insert(QLatin1String(key), value);
        }
        // Rates that give no rule are dropped as a whole. The administrator's are then used on
        // their own, never mixed with the user's numbers.
        if (ruleOf(rates))
            return rates;
    }
    // The administrator's trade settings of the symbol as they apply, seeded or saved (its
    // exchange's margins unless the symbol's own were written).
    const QJsonObject admin = tradeSettingsSymbolMargins(server, symbol->id);
    return ruleOf(admin) ? admin : QJsonObject();
}

// The rates have already passed the same rule test, so this gives none exactly when
// ledgerMarginRates returns an empty object.
std::optional<LedgerMarginRule> ledgerMarginRule(SandboxServer& server, int profileId, qint64 symbolId) {
    const QJsonObject rates = ledgerMarginRates(server, profileId, symbolId);
    return chargeRuleOf(rates.value(QLatin1String("margin_type")).toString(), rates.value(QLatin1String("margin_pct")),
                        rates.value(QLatin1String("margin_amt")));
}

// A symbol missing from the result has no usable percentage, which differs from a symbol present
// with 0.
QHash<qint64, double> ledgerSpreadPcts(SandboxServer& server, int profileId) {
    QHash<qint64, double> out;
    // The first entry of a symbol holds, as a look-up of one symbol finds it.
    for (const QJsonValue& item : chargeApplied(server, profileId, "spread_settings", "symbols")) {
        const qint64 symbolId = qint64(chargeNumber(item.toObject().value(QLatin1String("symbol_id"))));
        if (out.contains(symbolId))
            continue;
        const QJsonValue pct = item.toObject().value(QLatin1String("spread_pct"));
        // chargeNumber is not used here because it turns unreadable text into 0, and 0 is a valid
        // spread. The flag keeps the two apart: "0" is accepted, while "abc", an empty text and
        // null are passed over.
        bool ok = pct.isDouble();
        const double value = ok ? pct.toDouble() : pct.toString().trimmed().toDouble(&ok);
        // The finite test is needed because Qt's text conversion accepts "inf" and "nan" as
        // numbers. Only accepted values enter the hash, and contains above looks at those alone.
        if (ok && std::isfinite(value) && value >= 0)
            out.insert(symbolId, value);
    }
    return out;
}

// By amount, 500 per lot with a quantity of 150 and a lot size of 50 gives 500 × 150 / 50 = 1,500.
// By percentage, 10 per cent at a price of 200 for the same quantity gives 200 × 150 × 10 / 100 =
// 3,000.
double ledgerMarginOf(const LedgerMarginRule& rule, qint64 quantity, int lotSize, double price) {
    // The sign only tells long from short, and both need the same margin.
    const qint64 units = quantity < 0 ? -quantity : quantity;
    DecimalAmount margin;
    // Multiplying comes before dividing, so a quantity that is not a whole number of lots is
    // charged for its fraction. The lot size is raised to at least 1 so that it can't divide by
    // zero. A step that yields no value counts as zero.
    if (rule.byAmount)
        margin = ledgerAmount(rule.amountPerLot)
                     .times(units)
                     .value_or(DecimalAmount())
                     .dividedBy(std::max(1, lotSize))
                     .value_or(DecimalAmount());
    else
        margin = ledgerAmount(price)
                     .times(units)
                     .value_or(DecimalAmount())
                     .times(ledgerAmount(rule.pct))
                     .value_or(DecimalAmount())
                     .dividedBy(100)
                     .value_or(DecimalAmount());
    return ledgerMoney(margin);
}

// Follows the same contract as ledgerMarginRates, at the level of an exchange: the result is empty
// unless the administrator's record gives a usable rule.
QJsonObject ledgerAdminExchangeMargins(SandboxServer& server, qint64 exchangeId) {
    const QJsonObject applied = tradeSettingsExchangeRecord(server, exchangeId);
    if (!chargeRuleOf(applied.value(QLatin1String("margin_type")).toString(),
                      applied.value(QLatin1String("margin_pct")), applied.value(QLatin1String("margin_amt"))))
        return {};
    QJsonObject out;
    // Only these five keys are copied. ledgerAdminMarginSection compares objects built on this
    // result, so another key added here changes which symbols it lists.
    for (const char* key : {"margin_type", "margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"})
        if (applied.contains(QLatin1String(key)) && !applied.value(QLatin1String(key)).isNull())
            out.insert(QLatin1String(key), applied.value(QLatin1String(key)));
    return out;
}

// The exchange's own margins for a user, without looking at any symbol. The user's entry wins if
// it gives a rule; otherwise the administrator's record answers.
QJsonObject ledgerExchangeMarginRates(SandboxServer& server, int profileId, qint64 exchangeId) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    // A profile the directory does not know is handled like an ordinary user: its own section is
    // still tried first.
    if (!user || !isAdministratorRole(user->role))
        if (const std::optional<QJsonObject> exchange = chargeEntryOf(
                chargeApplied(server, profileId, "trade_settings", "exchanges"), "exchange_id", exchangeId)) {
            QJsonObject rates;
            for (const char* key : {"margin_type", "margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"})
                if (exchange->contains(QLatin1String(key)) && !exchange->value(QLatin1String(key)).isNull())
                    rates.insert(QLatin1String(key), exchange->value(QLatin1String(key)));
            if (chargeRuleOf(rates.value(QLatin1String("margin_type")).toString(),
                             rates.value(QLatin1String("margin_pct")), rates.value(QLatin1String("margin_amt"))))
                return rates;
        }
    return ledgerAdminExchangeMargins(server, exchangeId);
}

// Builds the administrator's settings in the shape ledgerMarginRates reads from a user's trade
// settings: a list of exchanges, each with its id and an optional list of symbols.
QJsonObject ledgerAdminMarginSection(SandboxServer& server) {
    QJsonArray exchanges;
    for (const CatalogueExchange& listed : catalogueListedExchanges(server)) {
        // An exchange without a usable margin rule is left out entirely, along with any margins or
        // interest written for its symbols.
        const QJsonObject margins = ledgerAdminExchangeMargins(server, listed.id);
        if (margins.isEmpty())
            continue;
        QJsonObject exchange = margins;
        // The interest its carried positions pay, as the trade settings give it.
        const QJsonObject record = tradeSettingsExchangeRecord(server, listed.id);
        // These have to be added before the symbol loop, because each symbol's margins and
        // interest together are compared with this object as a whole.
        for (const char* key : {"interest_pct_per_annum", "interest_start_day"})
            if (record.contains(QLatin1String(key)) && !record.value(QLatin1String(key)).isNull())
                exchange.insert(QLatin1String(key), record.value(QLatin1String(key)));
        // The symbols whose own margins or interest were written; the others trade at their
        // exchange's.
        QJsonArray symbols;
        for (const CatalogueSymbol& symbol : catalogueSymbols()) {
            if (symbol.exchangeId != listed.id)
                continue;
            QJsonObject own = tradeSettingsSymbolMargins(server, symbol.id);
            const QJsonObject interest = tradeSettingsSymbolInterest(server, symbol.id);
            for (auto it = interest.begin(); it != interest.end(); ++it)
                own.insert(it.key(), it.value());
            // The comparison must run before either side gets its id. With exchange_id or
            // symbol_id already inserted the two could not be equal, and every symbol would be
            // listed as having its own settings.
            if (own == exchange)
                continue;
            own.insert(QStringLiteral("symbol_id"), symbol.id);
            symbols.append(own);
        }
        exchange.insert(QStringLiteral("exchange_id"), listed.id);
        if (!symbols.isEmpty())
            exchange.insert(QStringLiteral("symbols"), symbols);
        exchanges.append(exchange);
    }
    return QJsonObject{{"exchanges", exchanges}};
}

// An exchange id of 0 or less asks for all listed exchanges; a positive one limits the section to
// that exchange.
QJsonObject ledgerAdminBrokerageSection(SandboxServer& server, qint64 exchangeId) {
    // A trade settings record's brokerage as a brokerage section's entry.
    const auto entryOf = [](const QJsonObject& record) {
        QJsonObject entry;
        // Each pair is the record's key and the section's key. A record with brokerage_turnover
        // 300 becomes an entry with brokerage_per_cr 300, and missing or null values are left out.
        for (const auto& [from, to] :
             {std::pair{"brokerage_type", "brokerage_type"}, std::pair{"brokerage_turnover", "brokerage_per_cr"},
              std::pair{"brokerage_lot", "brokerage_per_lot"},
              std::pair{"cf_brokerage_turnover", "carry_forward_per_cr"}})
            if (record.contains(QLatin1String(from)) && !record.value(QLatin1String(from)).isNull())
                entry.insert(QLatin1String(to), record.value(QLatin1String(from)));
        return entry;
    };
    QSet<qint64> traded; // the exchanges with catalogue symbols: only those take orders
    for (const CatalogueSymbol& symbol : catalogueSymbols())
        traded.insert(symbol.exchangeId);
    QJsonArray exchanges;
    for (const CatalogueExchange& listed : catalogueListedExchanges(server)) {
        if (exchangeId > 0 && listed.id != exchangeId)
            continue;
        const QJsonObject record = tradeSettingsExchangeRecord(server, listed.id);
        if (record.isEmpty())
            continue;
        QJsonObject exchange = entryOf(record);
        exchange.insert(QStringLiteral("exchange_id"), listed.id);
        QJsonArray symbols;
        // An exchange without catalogue symbols still gets its entry, but its symbol records are
        // not looked up.
        if (traded.contains(listed.id))
            for (const QJsonObject& own : tradeSettingsSymbolRecords(server, listed.id)) {
                QJsonObject entry = entryOf(own);
                entry.insert(QStringLiteral("symbol_id"), own.value(QLatin1String("symbol_id")));
                symbols.append(entry);
            }
        if (!symbols.isEmpty())
            exchange.insert(QStringLiteral("symbols"), symbols);
        exchanges.append(exchange);
    }
    return QJsonObject{{"exchanges", exchanges}};
}

// Merges two sources: whether an exchange is allowed comes from the exchange's own record, while
// the groups come from the profile's stored section.
QJsonObject ledgerAdminExchangeAllowSection(SandboxServer& server, int profileId) {
    const QJsonArray stored = chargeApplied(server, profileId, "exchange_allow", "exchanges");
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    // Without the desk there are no records to merge, so the stored list is returned as it is.
    if (!desk)
        return QJsonObject{{"exchanges", stored}};
    QJsonArray exchanges;
    for (const QJsonObject& record : desk->exchangeRecords(server)) {
        const qint64 id = record.value(QLatin1String("id")).toInteger();
        const std::optional<QJsonObject> own = chargeEntryOf(stored, "exchange_id", id);
        // A record that doesn't say whether it is active counts as active, and an exchange the
        // profile has nothing stored for gets an empty list of groups.
        exchanges.append(QJsonObject{{"exchange_id", id},
                                     {"exchange_name", record.value(QLatin1String("name"))},
                                     {"is_allowed", record.value(QLatin1String("is_active")).toBool(true)},
                                     {"groups", own ? own->value(QLatin1String("groups")).toArray() : QJsonArray{}}});
    }
    return QJsonObject{{"exchanges", exchanges}};
}

// Gives the first group in stored order that qualifies, or 0 for none. With group 3 not allowed
// and groups 5 and 8 both allowed and found on the exchange, the answer is 5, so the order of the
// list matters.
qint64 ledgerQuantityGroup(SandboxServer& server, int profileId, qint64 exchangeId) {
    const std::optional<QJsonObject> allowed =
        chargeEntryOf(chargeApplied(server, profileId, "exchange_allow", "exchanges"), "exchange_id", exchangeId);
    if (!allowed)
        return 0;
    for (const QJsonValue& item : allowed->value(QLatin1String("groups")).toArray()) {
        const QJsonObject group = item.toObject();
        const qint64 id = qint64(chargeNumber(group.value(QLatin1String("group_id"))));
        // The test for above 0 drops entries whose group_id is missing or unreadable, since those
        // read as 0 and 0 is this function's answer for "no group".
        if (id > 0 && effectiveAllowed(group) && groupOfExchange(server, exchangeId, id))
            return id;
    }
    return 0;
}

// Without a group the limits are not looked up at all, and the caller moves on to its default.
std::optional<QJsonObject> ledgerQuantityGroupLimits(SandboxServer& server, int profileId,
                                                     const CatalogueSymbol& symbol) {
    const qint64 group = ledgerQuantityGroup(server, profileId, symbol.exchangeId);
    return group > 0 ? groupSymbolLimits(server, symbol.exchangeId, group, symbol.id) : std::nullopt;
}

// Tries three sources in turn: the user's own entry, the limit of the user's group, then the
// default. A source whose maximum is not above 0 is passed over, so this never reports a source's
// 0 as "nothing may be traded".
LedgerQuantityLimit ledgerQuantityLimit(SandboxServer& server, int profileId, qint64 symbolId) {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    // The user's own entry of the symbol that gives a maximum, in the group it trades the
    // symbol's exchange in, as its Quantity Settings show that group's rows (an entry naming
    // another group, or one naming the symbol without a limit, leaves it to the next).
    const qint64 group = symbol ? ledgerQuantityGroup(server, profileId, symbol->exchangeId) : 0;
    std::optional<QJsonObject> entry;
    for (const QJsonValue& item : chargeApplied(server, profileId, "group_symbols", "symbols")) {
        const QJsonObject own = item.toObject();
        if (qint64(chargeNumber(own.value(QLatin1String("symbol_id")))) != symbolId)
            continue;
        const qint64 ownGroup = qint64(chargeNumber(own.value(QLatin1String("group_id"))));
        // An entry is skipped only when both groups are known and differ. One that names no group
        // fits any group, and a user without a group may match an entry of any.
        if (group > 0 && ownGroup > 0 && ownGroup != group)
            continue;
        const bool byQuantity = own.value(QLatin1String("type")).toString().trimmed().toUpper() == u"QUANTITY";
        // Only the maximum belonging to the entry's type counts. A lot-type entry with a
        // quantity_max of 500 and a lot_max of 0 is passed over, and the search goes on to the
        // next entry.
        if (chargeNumber(own.value(QLatin1String(byQuantity ? "quantity_max" : "lot_max"))) > 0) {
            entry = own;
            break;
        }
    }
    if (entry) {
        LedgerQuantityLimit limit;
        limit.own = true;
        limit.byQuantity = entry->value(QLatin1String("type")).toString().trimmed().toUpper() == u"QUANTITY";
        limit.lotMax = chargeNumber(entry->value(QLatin1String("lot_max")));
        limit.breakUpLot = chargeNumber(entry->value(QLatin1String("break_up_lot")));
        limit.quantityMax = chargeNumber(entry->value(QLatin1String("quantity_max")));
        limit.breakQuantity = chargeNumber(entry->value(QLatin1String("break_quantity")));
        if ((limit.byQuantity ? limit.quantityMax : limit.lotMax) > 0)
            return limit;
    }
    // The limit of the symbol in the user's group on its exchange, as the group's symbols and
    // the user's Quantity Settings show it.
    if (const std::optional<QJsonObject> record =
            symbol ? ledgerQuantityGroupLimits(server, profileId, *symbol) : std::nullopt) {
        LedgerQuantityLimit limit;
        // "Own" here means only that the limit is not the default; a limit taken from the group is
        // marked the same way as the user's entry. ledgerTradeContext relies on this.
        limit.own = true;
        limit.byQuantity = record->value(QLatin1String("type")).toString().trimmed().toUpper() == u"QUANTITY";
        limit.lotMax = chargeNumber(record->value(QLatin1String("lot_max")));
        limit.breakUpLot = chargeNumber(record->value(QLatin1String("break_up_lot")));
        limit.quantityMax = chargeNumber(record->value(QLatin1String("quantity_max")));
        limit.breakQuantity = chargeNumber(record->value(QLatin1String("break_quantity")));
        if ((limit.byQuantity ? limit.quantityMax : limit.lotMax) > 0)
            return limit;
    }
    // The default limit, where the user's settings give the symbol none.
    TradingEngine* engine = TradingEngine::of(server);
    // The engine's lot size comes first, then the catalogue's raised to at least 1, and 1 when the
    // symbol is unknown.
    const int lotSize = engine ? engine->lotSizeOf(symbolId) : symbol ? std::max(1, symbol->lotSize) : 1;
    LedgerQuantityLimit limit;
    limit.lotMax = kLedgerDefaultLotMax;
    limit.breakUpLot = kLedgerDefaultBreakUpLot;
    // Both forms describe the same ceiling: at a lot size of 50, the quantity maximum is 50 times
    // the lot maximum.
    limit.quantityMax = kLedgerDefaultLotMax * lotSize;
    limit.breakQuantity = kLedgerDefaultBreakUpLot * lotSize;
    return limit;
}

// Returns who banned the symbol, as upper-case text. A ban on the desk is looked at before the
// masters' bans, so when both exist the desk's is the one reported.
std::optional<QString> ledgerBanOf(SandboxServer& server, int profileId, qint64 symbolId) {
    const SymbolSettingsDesk* desk = symbolSettingsDesk(server);
    if (!desk)
        return std::nullopt;
    if (desk->isBanned(symbolId)) {
        // A ban that doesn't record who set it is put down to the administrator.
        const QString by = desk->edits.value(symbolId).value(QLatin1String("ban_by")).toString().trimmed().toUpper();
        return by.isEmpty() ? QStringLiteral("ADMIN") : by;
    }
    if (ledgerMasterBanShown(server, profileId, symbolId, false))
        return QStringLiteral("MASTER");
    return std::nullopt;
}

// Answers for two directions. A ban always counts when the caller is within the master who set it;
// with overseen on, it also counts when that master is within the caller, so someone higher up can
// see bans set below.
bool ledgerMasterBanShown(SandboxServer& server, int callerId, qint64 symbolId, bool overseen) {
    const SymbolSettingsDesk* desk = symbolSettingsDesk(server);
    const UserDirectory* directory = userDirectory(server);
    // An id of 0 or less belongs to no user, so no master's ban is shown for it.
    if (!desk || callerId <= 0)
        return false;
    for (int master : desk->masterBans.value(symbolId))
        if (chargeWithinMaster(directory, master, callerId) ||
            (overseen && directory && directory->isWithin(callerId, master)))
            return true;
    return false;
}

// The checks run in a fixed order and the first that fails supplies the message: ban, account
// switches, exchange permission, price band, order size, then the exchange's position limit.
// Moving one changes which reason a user sees when several apply.
std::optional<QString> ledgerOrderRefusal(SandboxServer& server, const EngineOrder& order, qint64 held) {
    const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId);
    // An order that reduces a position leaves before any check, so a ban, a view-only switch or a
    // limit can't trap a user in an open position. An unknown symbol has no settings to check and
    // leaves here too.
    if (!symbol || effectiveOrderReduces(order, held))
        return std::nullopt;
    if (const std::optional<QString> by = ledgerBanOf(server, order.profileId, order.symbolId)) {
        // Anything recorded other than MASTER or ADMIN is worded as the exchange.
        const QString who = *by == u"MASTER"  ? QStringLiteral("your master")
                            : *by == u"ADMIN" ? QStringLiteral("the administrator")
                                              : QStringLiteral("the exchange");
        return QStringLiteral("%1 is banned by %2.").arg(order.symbol, who);
    }
    // The ban has already been checked for every profile; a profile the directory does not know
    // skips all the checks that follow.
    const UserDirectory* directory = userDirectory(server);
    if (!directory || !directory->byId(order.profileId))
        return std::nullopt;
    // The switches as they apply to the user, the ones its own session is told.
    const QJsonObject triggers{{"settings", effectiveTriggerList(server, order.profileId)}};
    // These switches restrict, so a missing one counts as off. The permission switches in
    // ledgerEntryRefusal work the other way round: a missing one there counts as allowed.
    if (effectiveTrigger(triggers, QStringLiteral("view_only")).value_or(false))
        return QStringLiteral("This account is view only: it may only close its positions.");
    if (effectiveTrigger(triggers, QStringLiteral("close_only")).value_or(false))
        return QStringLiteral("This account is close only: it may only close its positions.");
    // An exchange the permissions do not list is not allowed, as the screens show it. An
    // administrator is given no permissions: it trades the exchanges of its exchange list, each
    // while that exchange's record is active.
    if (isAdministratorRole(directory->byId(order.profileId)->role)) {
        const std::optional<QJsonObject> allowed = chargeEntryOf(
            ledgerAdminExchangeAllowSection(server, order.profileId).value(QLatin1String("exchanges")).toArray(),
            "exchange_id", symbol->exchangeId);
        // Without the exchange desk there are no records to judge by, and the administrator is not
        // restricted by exchange.
        if (exchangeAdminDesk(server) && (!allowed || !effectiveAllowed(*allowed)))
            return QStringLiteral("%1 is not allowed for this account.").arg(symbol->exchange);
    } else {
        const QJsonArray allow = chargeApplied(server, order.profileId, "exchange_allow", "exchanges");
        const std::optional<QJsonObject> allowed = chargeEntryOf(allow, "exchange_id", symbol->exchangeId);
        // An empty list restricts nothing. Once it has a single entry, each exchange it does not
        // name is refused.
        if (!allow.isEmpty() && (!allowed || !effectiveAllowed(*allowed)))
            return QStringLiteral("%1 is not allowed for this account.").arg(symbol->exchange);
    }
    if (const std::optional<QString> outside = chargeHighLowRefusal(server, order, *symbol))
        return outside;
    TradingEngine* engine = TradingEngine::of(server);
    const int lotSize = engine ? engine->lotSizeOf(symbol->id) : std::max(1, symbol->lotSize);
    {
        const LedgerQuantityLimit limit = ledgerQuantityLimit(server, order.profileId, symbol->id);
        // The small tolerance keeps rounding in the doubles from refusing an order placed exactly
        // at the limit. The lot check and the position limit below use the same margin.
        if (limit.byQuantity && double(order.quantity) > limit.quantityMax + 1e-9)
            return QStringLiteral("Quantity %1 is above the limit of %2 for %3.")
                .arg(order.quantity)
                .arg(chargeLots(limit.quantityMax), order.symbol);
        // Lots may be fractional: a quantity of 125 at a lot size of 50 is 2.5 lots, which a limit
        // of 2 refuses.
        const double lots = double(order.quantity) / double(lotSize);
        if (!limit.byQuantity && lots > limit.lotMax + 1e-9)
            return QStringLiteral("Lots %1 are above the limit of %2 for %3.")
                .arg(chargeLots(lots), chargeLots(limit.lotMax), order.symbol);
    }
    const std::optional<QJsonObject> limitEntry =
        chargeEntryOf(chargeApplied(server, order.profileId, "exchange_position_limits", "exchanges"), "exchange_id",
                      symbol->exchangeId);
    // Only a JSON number sets a position limit; text, null or a missing value means none. A stored
    // 0 is a real limit and refuses any order that adds to the position.
    const QJsonValue max = limitEntry ? limitEntry->value(QLatin1String("max_lots")) : QJsonValue();
    // Held is signed, positive for long. Holding 100 and selling 250 leaves -150.
    const qint64 after = held + (order.side == EngineOrderSide::buy ? order.quantity : -order.quantity);
    // Only an order that leaves the position larger in size is checked. Going from 100 to -150 is;
    // going from 100 to -100 is not, because the open lots do not grow.
    if (engine && max.isDouble() && std::abs(after) > std::abs(held)) {
        // The open lots on the exchange once the order fills.
        double lots = double(std::abs(after)) / double(lotSize);
        // The order's own symbol is skipped because the line above has already counted it at its
        // size after the fill. Sizes are added without their sign, so a long and a short in two
        // symbols do not cancel out.
        for (const EnginePosition& p : engine->positions(order.profileId))
            if (p.symbolId != symbol->id && p.exchange == symbol->exchange)
                lots += double(std::abs(p.netQuantity)) / double(std::max(1, p.lotSize));
        // With 3 lots in this symbol after the fill and 2 elsewhere on the exchange, a limit of 5
        // lets the order through and a limit of 4 refuses it.
        if (lots > max.toDouble() + 1e-9)
            return QStringLiteral("Position limit of %1 lots on %2 reached.")
                .arg(chargeLots(max.toDouble()), symbol->exchange);
    }
    return std::nullopt;
}

// Covers the rules for opening or adding to a position: order types, trade attributes and the
// account's order switches. It does not repeat the checks of ledgerOrderRefusal, so passing one
// says nothing about the other.
std::optional<QString> ledgerEntryRefusal(SandboxServer& server, const EngineOrder& order, qint64 held) {
    if (effectiveOrderReduces(order, held))
        return std::nullopt;
    // For an unknown symbol the exchange and symbol rules are skipped, but the account's switches
    // below still apply.
    if (const CatalogueSymbol* symbol = catalogueSymbolById(order.symbolId)) {
        const QString type = TradingEngine::typeText(order.type);
        if (!exchangeAdminTakesOrderType(server, symbol->exchangeId, type))
            return QStringLiteral("%1 orders are not allowed on %2.").arg(type, symbol->exchange);
        // The Allow Trade attribute, the symbol's own where written, else its exchange's: "Close"
        // and "Block" take no order that opens or adds to a position (one that reduces one is
        // taken above, so a position can always be closed while its market is open).
        const SymbolSettingsDesk* desk = symbolSettingsDesk(server);
        // The flag that comes with the attribute tells whose rule it is, so the message names the
        // symbol or the exchange accordingly. An attribute other than CLOSE or BLOCK holds nothing
        // back here.
        const LedgerTradeAttribute applied = ledgerTradeAttribute(server, *symbol);
        if (applied.attribute == u"CLOSE")
            return QStringLiteral("%1 is close only: only an order that reduces a position is taken.")
                .arg(applied.symbolOwn ? order.symbol : symbol->exchange);
        if (applied.attribute == u"BLOCK")
            return QStringLiteral("Trading in %1 is blocked: only an order that reduces a position is taken.")
                .arg(applied.symbolOwn ? order.symbol : symbol->exchange);
        // The symbol master's Allow Trade flag, as its records show it: a symbol trades until an
        // edit writes a flag other than true (or 1).
        const QJsonValue allowed = desk ? desk->edits.value(symbol->id).value(QLatin1String("allow_trade"))
                                        : QJsonValue(QJsonValue::Undefined);
        // Undefined means no flag was written, or there is no desk, and allows trading. A flag
        // that was written must be true or 1: false, 0, null and the text "true" all refuse.
        if (!allowed.isUndefined() && !(allowed.isBool() && allowed.toBool()) &&
            !(allowed.isDouble() && allowed.toDouble() == 1.0))
            return QStringLiteral("Trading in %1 is not allowed: only an order that reduces a position is taken.")
                .arg(order.symbol);
    }
    const QJsonObject triggers{{"settings", effectiveTriggerList(server, order.profileId)}};
    const bool resting = order.type == EngineOrderType::limit || order.type == EngineOrderType::stop;
    // A missing switch allows the order, so an account is restricted only where the switch has
    // been turned off.
    if (resting && !effectiveTrigger(triggers, QStringLiteral("fresh_limit_sl")).value_or(true))
        return QStringLiteral("Limit and stop-loss orders are not allowed for this account.");
    if (order.type == EngineOrderType::market &&
        !effectiveTrigger(triggers, QStringLiteral("market_trade")).value_or(true))
        return QStringLiteral("Market orders are not allowed for this account.");
    return std::nullopt;
}

LedgerTradeAttribute ledgerTradeAttribute(SandboxServer& server, const CatalogueSymbol& symbol) {
    const SymbolSettingsDesk* desk = symbolSettingsDesk(server);
    const QString own =
        desk ? desk->edits.value(symbol.id).value(QLatin1String("trade_attribute")).toString().trimmed() : QString();
    // A non-blank attribute on the symbol replaces the exchange's altogether; the two are not
    // combined. Upper case is what the comparisons in ledgerEntryRefusal expect.
    if (!own.isEmpty())
        return LedgerTradeAttribute{own.toUpper(), true};
    // The exchange keeps its trade attribute under the key market_price_type, not under the name
    // the symbol's edits use.
    const QString exchange = exchangeAdminSettings(server, symbol.exchangeId)
                                 .value(QLatin1String("market_price_type"))
                                 .toString()
                                 .trimmed()
                                 .toUpper();
    // A blank setting becomes FULL, which ledgerEntryRefusal lets through.
    return LedgerTradeAttribute{exchange.isEmpty() ? QStringLiteral("FULL") : exchange, false};
}

// The fee set for a named broker replaces the percentage share, but for that broker only. Any
// other broker on the same fill still gets the share of its brokerage.
DecimalAmount ledgerBrokerFee(SandboxServer& server, const EngineOrder& fill, int brokerId, double sharePct) {
    const std::optional<LedgerNamedBrokerFee> named = ledgerNamedBrokerFee(server, fill);
    if (named && named->brokerId == brokerId)
        return named->fee;
    return ledgerShare(ledgerAmount(fill.brokerage), sharePct);
}

// Returns none, which leaves the percentage share in force, when no broker is named, the exchange
// has no entry, or the rates that fit the brokerage type are not above 0.
std::optional<LedgerNamedBrokerFee> ledgerNamedBrokerFee(SandboxServer& server, const EngineOrder& fill) {
    const CatalogueSymbol* symbol = catalogueSymbolById(fill.symbolId);
    const QJsonObject fees = effectiveSection(server, fill.profileId, QStringLiteral("client_broker_fees"));
    const qint64 brokerId = qint64(chargeNumber(fees.value(QLatin1String("broker_user_id"))));
    if (!symbol || brokerId <= 0)
        return std::nullopt;
    const std::optional<QJsonObject> exchange =
        chargeEntryOf(fees.value(QLatin1String("exchanges")).toArray(), "exchange_id", symbol->exchangeId);
    if (!exchange)
        return std::nullopt;
    const std::optional<QJsonObject> own =
        chargeEntryOf(exchange->value(QLatin1String("symbols")).toArray(), "symbol_id", symbol->id);
    // Each rate falls back on its own, so a symbol may set its per-lot fee and still take the
    // per-crore fee of its exchange.
    const double perCrore = chargeNumber(chargeValue(own, *exchange, "broker_per_cr"));
    const double perLot = chargeNumber(chargeValue(own, *exchange, "broker_per_lot"));
    // The user's brokerage type of the symbol: its own entry's, else its exchange's.
    const std::optional<QJsonObject> brokerage = chargeEntryOf(
        chargeApplied(server, fill.profileId, "brokerage_settings", "exchanges"), "exchange_id", symbol->exchangeId);
    const std::optional<QJsonObject> ownBrokerage =
        brokerage ? chargeEntryOf(brokerage->value(QLatin1String("symbols")).toArray(), "symbol_id", symbol->id)
                  : std::nullopt;
    QString type =
        brokerage ? chargeValue(ownBrokerage, *brokerage, "brokerage_type").toString().trimmed().toUpper() : QString();
    // Both spellings of a type are accepted: LOT_WISE loses its last five characters and becomes
    // LOT.
    if (type.endsWith(QLatin1String("_WISE")))
        type.chop(5);
    // LOT charges by lot only and BOTH charges both ways. Every other type, a blank one included,
    // charges by turnover only. The finite tests keep a rate written as "inf" or "nan" out of the
    // sum.
    const bool byLot = (type == u"LOT" || type == u"BOTH") && std::isfinite(perLot) && perLot > 0;
    const bool byTurnover = type != u"LOT" && std::isfinite(perCrore) && perCrore > 0;
    if (!byLot && !byTurnover)
        return std::nullopt;
    DecimalAmount fee;
    // Two lots at 20 per lot add 40.
    if (byLot)
        fee += ledgerAmount(fill.lots).times(ledgerAmount(perLot)).value_or(DecimalAmount());
    // The rate is per crore, that is per 10,000,000 of turnover. A price of 500 for a quantity of
    // 2,000 is a turnover of 1,000,000, and at 300 per crore that adds 1,000,000 × 300 /
    // 10,000,000 = 30.
    if (byTurnover)
        fee += ledgerAmount(fill.executionPrice)
                   .times(fill.quantity)
                   .value_or(DecimalAmount())
                   .times(ledgerAmount(perCrore))
                   .value_or(DecimalAmount())
                   .dividedBy(10'000'000)
                   .value_or(DecimalAmount());
    // Rounding comes once, after both parts are added, so that two separately rounded parts can't
    // drift from the true total.
    return LedgerNamedBrokerFee{int(brokerId), fee.rounded(2)};
}

namespace {

// The trading day of an exchange that is over at `at`, if one is: every active session slot of
// the day has ended and none of them is still to come. The day is today's once one of today's slots (India
// time) has begun; before that, yesterday's where one of its slots runs past midnight (a slot that
// ends before it starts ends on the day after it starts), so that a night session closes its day
// when it ends, and a later session of the same day keeps the day open until it has ended too.
std::optional<QDate> chargeDayOver(const ExchangeAdminDesk& desk, qint64 exchangeId, const QDateTime& india) {
    const int minute = india.time().hour() * 60 + india.time().minute();
    const QDate today = india.date();
    struct Span {
        int start; // minutes after the day's midnight
        int end;   // the same, past 1,440 on the day after
    };
    QList<Span> todays;
    QList<Span> yesterdays;
    bool yesterdayRunsPastMidnight = false;
    for (const ExchangeAdminDesk::Slot& slot : desk.slots) {
        if (slot.exchangeId != exchangeId || !slot.active)
            continue;
        const int start = ledgerSlotMinuteOf(slot.startTime);
        const int end = ledgerSlotMinuteOf(slot.endTime);
        // A negative minute marks a time that can't be used, and its slot is ignored rather than
        // keeping the day open.
        if (start < 0 || end < 0)
            continue;
        // Ends past midnight go on counting beyond 1,440 so that a slot's end lies after its
        // start. A slot from 21:00 to 02:00 becomes 1,260 to 1,560.
        const Span span{start, ledgerSlotRunsPastMidnight(start, end) ? end + 24 * 60 : end};
        if (ledgerSlotOpensOn(slot.openDays, today))
            todays.append(span);
        // The same slot can be in both lists when it opens on both days, because which day is
        // being judged is only known once all slots are read.
        if (ledgerSlotOpensOn(slot.openDays, today.addDays(-1))) {
            yesterdays.append(span);
            yesterdayRunsPastMidnight = yesterdayRunsPastMidnight || span.end >= 24 * 60;
        }
    }
    // The day the slots are read for, and the minute now on its clock.
    const bool todayBegun =
        std::any_of(todays.begin(), todays.end(), [minute](const Span& s) { return s.start <= minute; });
    const QList<Span>& day = todayBegun ? todays : yesterdays;
    // Before today's first slot, yesterday matters only if one of its slots crossed midnight;
    // otherwise no day is reported. These conditions also ensure that the list tested below is not
    // empty, which matters because all_of is true for an empty list.
    if (!todayBegun && !yesterdayRunsPastMidnight)
        return std::nullopt;
    // Yesterday's slots are measured on yesterday's clock. For a slot of 1,260 to 1,560, at 02:00
    // now is 120 + 1,440 = 1,560 and the day is still open; at 02:01 it is 1,561 and the day is
    // over.
    const int now = todayBegun ? minute : minute + 24 * 60;
    // Over once every slot of the day has begun and ended (its end minute included).
    if (!std::all_of(day.begin(), day.end(), [now](const Span& s) { return s.start <= now && now > s.end; }))
        return std::nullopt;
    return todayBegun ? today : today.addDays(-1);
}

} // namespace

// Returns how many closing orders were booked. The caller must pass the same set on each round: it
// is what stops a position from being squared off again for the same trading day.
int ledgerIntradaySquareOff(SandboxServer& server, QSet<QString>& closed) {
    TradingEngine* engine = TradingEngine::of(server);
    const UserDirectory* directory = userDirectory(server);
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    if (!engine || !directory || !desk)
        return 0;
    const QDateTime now = engine->currentTime();
    // India time is 5 hours 30 minutes ahead of UTC, which is 19,800 seconds. Slots and trading
    // days are read on this clock.
    const QDateTime india = now.toOffsetFromUtc(19'800);
    // Only a position on an exchange whose day is over is squared off, so those exchanges are
    // found first (each once a round), and the other positions are not read at all.
    QHash<qint64, std::optional<QDate>> dayOver;
    // Remembers the answer for each exchange, "not over" included, so the slots are scanned once
    // per exchange however many positions ask.
    const auto dayOverOn = [&](qint64 exchangeId) {
        const auto it = dayOver.constFind(exchangeId);
        return it != dayOver.constEnd() ? *it : *dayOver.insert(exchangeId, chargeDayOver(*desk, exchangeId, india));
    };
    const auto overOn = [&](qint64 exchangeId) { return dayOverOn(exchangeId).has_value(); };
    bool anyOver = false;
    for (const ExchangeAdminDesk::Slot& slot : desk->slots)
        anyOver = overOn(slot.exchangeId) || anyOver;
    if (!anyOver)
        return 0;
    QList<EngineOrder> closes;
    for (const EnginePosition& p : engine->openPositions([&](qint64 symbolId) {
             const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
             return symbol && overOn(symbol->exchangeId);
         })) {
        const CatalogueSymbol* symbol = catalogueSymbolById(p.symbolId);
        if (!symbol || !directory->byId(p.profileId))
            continue;
        const std::optional<QJsonObject> entry =
            chargeEntryOf(chargeApplied(server, p.profileId, "exchange_intraday_square_off", "exchanges"),
                          "exchange_id", symbol->exchangeId);
        // Squaring off is the user's choice per exchange: without an entry that has enabled set to
        // true, the position stays open.
        if (!entry || !entry->value(QLatin1String("enabled")).toBool())
            continue;
        // Once for the trading day that is over (a night's day is the one its session began on).
        const QString key = QStringLiteral("%1:%2:%3")
                                .arg(p.profileId)
                                .arg(p.symbolId)
                                .arg(dayOverOn(symbol->exchangeId)->toString(Qt::ISODate));
        const std::optional<EngineQuote> quote = engine->quoteFor(p.profileId, p.symbol);
        // A position without a quote is skipped before its key is stored, so a later round can
        // still close it once a price exists.
        if (closed.contains(key) || !quote)
            continue;
        closed.insert(key);
        EngineOrder close;
        close.profileId = p.profileId;
        close.symbolId = p.symbolId;
        close.symbol = p.symbol;
        // A long position is closed by selling at the bid and a short one by buying at the ask. A
        // net quantity of -150 gives a buy of 150.
        close.side = p.netQuantity > 0 ? EngineOrderSide::sell : EngineOrderSide::buy;
        close.quantity = std::abs(p.netQuantity);
        close.executionPrice = p.netQuantity > 0 ? quote->bid : quote->ask;
        close.filledAt = now;
        close.remark = QStringLiteral("Intraday square-off");
        // The orders are gathered first and booked after the loop, so booking can't change
        // positions while they are still being gone through.
        closes.append(close);
    }
    int count = 0;
    // Only orders the engine accepts are counted. as_const keeps the range loop from detaching the
    // list, which would copy it if it were shared.
    for (const EngineOrder& close : std::as_const(closes))
        count += engine->book(close, true).ok() ? 1 : 0;
    return count;
}

// Describes a symbol's margin and size limits for one user, built from the same functions the
// order checks use, so what is shown and what is enforced come from one source.
LedgerTradeContext ledgerTradeContext(SandboxServer& server, int profileId, const CatalogueSymbol& symbol) {
    LedgerTradeContext out;
    // When neither the user nor the administrator has a margin rule, the engine's own percentage
    // stands in, so this always describes some margin.
    const LedgerMarginRule rule = ledgerMarginRule(server, profileId, symbol.id)
                                      .value_or(LedgerMarginRule{TradingEngine::kMarginPercent, 0, false});
    out.marginType = rule.byAmount ? QStringLiteral("AMOUNT") : QStringLiteral("PERCENTAGE");
    // Only the measure in use carries its number. A rule with a percentage of 10 and an amount of
    // 500 that goes by amount is reported as margin_pct 0 and margin_amt 500.
    out.marginSettings = QJsonObject{{QStringLiteral("margin_pct"), rule.byAmount ? 0.0 : rule.pct},
                                     {QStringLiteral("margin_amt"), rule.byAmount ? rule.amountPerLot : 0.0},
                                     {QStringLiteral("margin_pct_enabled"), !rule.byAmount},
                                     {QStringLiteral("margin_amt_enabled"), rule.byAmount}};
    // The limit the ledger refuses an order by (the user's own, else the symbol's default).
    const LedgerQuantityLimit limit = ledgerQuantityLimit(server, profileId, symbol.id);
    // qty_enabled is false in one case only: the limit is the default and the symbol belongs to
    // exchange 4. A limit from the user's entry or group turns it on there too.
    out.groupSymbol = QJsonObject{{QStringLiteral("type"), limit.byQuantity ? "QUANTITY" : "LOT"},
                                  {QStringLiteral("qty_enabled"), limit.own || symbol.exchangeId != 4},
                                  {QStringLiteral("break_up_lot"), limit.breakUpLot},
                                  {QStringLiteral("lot_max"), limit.lotMax},
                                  {QStringLiteral("break_quantity"), limit.breakQuantity},
                                  {QStringLiteral("quantity_max"), limit.quantityMax}};
    return out;
}

} // namespace brakenvale::sandbox
