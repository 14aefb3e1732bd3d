/*
 * Turns a user's saved brokerage and trade settings, the exchange catalogue and the parent's
 * constraints into editable rows of text, then checks the typed text and builds the payloads of a
 * save. Row building looks up the entries for one exchange, formats saved numbers as text and
 * works out the floors that validate later compares with. On a save, equityChoice first decides
 * which exchanges and symbols take part, and brokeragePayloads and tradePayloads each turn that
 * choice into one payload per exchange. Rows are matched by their id text, so "ex-" and "sym-" ids
 * must be formed the same way in building and in saving. The payload builders report no errors:
 * text they can't read becomes a missing value, so validate has to pass first.
 */
#include "features/user_details/domain/user_equity_rows.h"

#include "core/utils/checked_number.h"
#include "core/utils/input_formatters.h"
#include "core/utils/number_readers.h"
#include "features/user_details/domain/user_brokerage_setting.h"

#include <cmath>

namespace brakenvale {

namespace {

using EqRules = BrokerageTradeSettingsUtil;

// Only an entry with neither a symbol id nor a symbol name counts as the exchange's own setting;
// the first match wins. The pointer refers into data.catalogue, so it must not outlive data or a
// change to that list.
const trade_settings::TradeSetting* equityCatalogFor(const UserEquityData& data, qint64 exchangeId) {
    for (const trade_settings::TradeSetting& setting : data.catalogue)
        if (setting.exchangeId == exchangeId && !setting.symbolId &&
            setting.symbol.value_or(QString()).trimmed().isEmpty())
            return &setting;
    return nullptr;
}

const UserDetailsBrokerageSettingEntry* equityBrokerageFor(const UserEquityData& data, qint64 exchangeId) {
    for (const UserDetailsBrokerageSettingEntry& entry : data.brokerage)
        if (entry.exchangeId == exchangeId)
            return &entry;
    return nullptr;
}

const UserDetailsTradeSettingEntry* equityTradeFor(const UserEquityData& data, qint64 exchangeId) {
    for (const UserDetailsTradeSettingEntry& entry : data.trade)
        if (entry.exchangeId == exchangeId)
            return &entry;
    return nullptr;
}

// The constraints are keyed by the decimal text of the exchange id, so 7 is looked up as "7". The
// returned pointer refers to the entry inside the hash; null means the parent sets no constraint
// for this exchange.
const UserDetailsBrokerageSettingConstraint* equityConstraintFor(const UserEquityData& data, qint64 exchangeId) {
    const auto found = data.parentConstraints.constFind(QString::number(exchangeId));
    return found == data.parentConstraints.constEnd() ? nullptr : &*found;
}

// A saved 0 or negative amount shows as a blank field, just like a missing one. The applied flags
// test the resulting text, so such an amount doesn't mark a row as applied.
QString equityDisplayInt(const std::optional<qint64>& value) {
    return value && *value >= 1 ? QString::number(*value) : QString();
}

QString equityDisplayDouble(const std::optional<double>& value) {
    return value ? BrokerageSettingsInputFormatters::formatInterestPercent(*value) : QString();
}

// Only 0 and a missing day give a blank field; any other saved number is shown as it is.
QString equityStartDay(const std::optional<qint64>& day) {
    if (!day)
        return QString();
    return *day == 0 ? QString() : QString::number(*day);
}

// Gives a usable floor or none: text that doesn't parse, zero and negative numbers all mean that
// no minimum applies from this source.
std::optional<BrokerageNumber> equityPositive(const std::optional<QString>& text) {
    const std::optional<BrokerageNumber> number = BrokerageNumber::parse(text.value_or(QString()));
    return number && number->asDouble() > 0 ? number : std::nullopt;
}

std::optional<BrokerageNumber> equityPositive(const std::optional<qint64>& value) {
    return value && *value > 0 ? std::optional<BrokerageNumber>(BrokerageNumber::ofWhole(*value)) : std::nullopt;
}

// Presence decides, not size: a first value of 0 is kept even when the second is 500. The callers
// rely on this order to prefer the intraday amount over the general brokerage amount.
std::optional<qint64> equityOr(const std::optional<qint64>& first, const std::optional<qint64>& second) {
    return first ? first : second;
}

// A brokerage text rounded (halves away from zero) when it is a number of 0 or more.
std::optional<qint64> equityRounded(const QString& text) {
    const std::optional<BrokerageNumber> number = BrokerageNumber::parse(text.trimmed());
    if (!number || number->asDouble() < 0)
        return std::nullopt;
    // With halves going away from zero, "12.5" is sent as 13 and "12.4" as 12.
    return checkedRoundedNumber(number->asDouble());
}

// Accepts whole decimal text only: " 7 " gives 7, while blank text, "7.5" and a number too large
// for qint64 give none.
std::optional<qint64> equityWhole(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A setting without a symbol id falls back to its own id read as a number, and to 0 when that
// isn't a whole number. symbolRow and equityChoice both take the id from here, which keeps the
// "sym-" keys of shown and saved rows equal.
qint64 equitySymbolIdOf(const trade_settings::TradeSetting& setting) {
    if (setting.symbolId)
        return *setting.symbolId;
    return equityWhole(setting.id).value_or(0);
}

const UserEquityRow* equityRowById(const QList<UserEquityRow>& rows, const QString& id) {
    for (const UserEquityRow& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Blank text passes here, so a required field needs its own check beforehand. A value equal to the
// floor is accepted, and without a floor the text only has to parse as a number.
std::optional<QString> equityFloorError(const QString& text, const std::optional<BrokerageNumber>& floor,
                                        const QString& label, const QString& kind) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<BrokerageNumber> value = BrokerageNumber::parse(trimmed);
    if (!value)
        return label + QStringLiteral(": enter a valid ") + kind + u'.';
    if (floor && *value < *floor)
        return label + QStringLiteral(": ") + kind + u' ' + EqRules::belowMinMessage(*floor);
    return std::nullopt;
}

// The exchanges of the rows, each with the symbol rows it saves.
QList<std::pair<UserEquityRow, QList<UserEquityRow>>>
equityChoice(const UserEquityData& data, const QList<UserEquityRow>& shown, const QList<UserEquityRow>& rows) {
    // Each exchange is taken once, in the order in which it first appears among the rows, whether
    // through its own row or through a symbol row.
    QList<qint64> exchanges;
    for (const UserEquityRow& row : rows)
        if (!exchanges.contains(row.exchangeId))
            exchanges.append(row.exchangeId);
    QList<std::pair<UserEquityRow, QList<UserEquityRow>>> out;
    for (const qint64 id : exchanges) {
        const QString exchangeKey = QStringLiteral("ex-") + QString::number(id);
        const UserEquityRow* given = equityRowById(rows, exchangeKey);
        const UserEquityRow* held = equityRowById(shown, exchangeKey);
        // The row being saved wins over the one in the table, and a fresh row built from the data
        // is the last resort. This gives symbol rows saved on their own an exchange row whose
        // values they can inherit.
        const UserEquityRow exchange = given  ? *given
                                       : held ? *held
                                              : UserEquityRules::exchangeRow(data, id, QString());
        QList<UserEquityRow> symbols;
        // When the exchange row itself is saved, the symbol list comes from data.symbols, not from
        // the rows given. An exchange with no entry there yields an empty list. For each symbol
        // the saved row is preferred, then the shown one, then one built from the settings, so
        // edits already in the table are carried along.
        if (given) {
            for (const trade_settings::TradeSetting& setting : data.symbols.value(id)) {
                const QString key = QStringLiteral("sym-%1-%2").arg(id).arg(equitySymbolIdOf(setting));
                const UserEquityRow* current = equityRowById(rows, key);
                if (!current)
                    current = equityRowById(shown, key);
                symbols.append(current ? *current : UserEquityRules::symbolRow(data, exchange.exchange, id, setting));
            }
        } else {
            for (const UserEquityRow& row : rows)
                if (row.exchangeId == id && !row.isExchangeRow())
                    symbols.append(row);
        }
        out.append({exchange, symbols});
    }
    return out;
}

} // namespace

// Builds the row from four lookups, any of which may come back null; each missing source just
// leaves its part blank or without a floor. symbolRow calls this too, to obtain the exchange
// floors.
UserEquityRow UserEquityRules::exchangeRow(const UserEquityData& data, qint64 exchangeId, const QString& name) {
    const trade_settings::TradeSetting* catalogue = equityCatalogFor(data, exchangeId);
    const UserDetailsBrokerageSettingEntry* brokerage = equityBrokerageFor(data, exchangeId);
    const UserDetailsTradeSettingEntry* trade = equityTradeFor(data, exchangeId);
    const UserDetailsBrokerageSettingConstraint* constraint = equityConstraintFor(data, exchangeId);
    UserEquityRow row;
    row.id = QStringLiteral("ex-") + QString::number(exchangeId);
    row.exchangeId = exchangeId;
    // The name passed in comes first, then the catalogue's, then a made-up one such as "Exchange
    // 7", so the label is never blank.
    if (!name.trimmed().isEmpty())
        row.exchange = name.trimmed();
    else if (catalogue && !catalogue->exchange.trimmed().isEmpty())
        row.exchange = catalogue->exchange.trimmed();
    else
        row.exchange = QStringLiteral("Exchange ") + QString::number(exchangeId);
    if (brokerage) {
        row.intradayPerCr = equityDisplayInt(equityOr(brokerage->intradayPerCr, brokerage->brokeragePerCr));
        row.carryForwardPerCr = equityDisplayInt(brokerage->carryForwardPerCr);
    }
    // Unlike the shown field, this text keeps a saved 0 as "0". An exchange with a saved start day
    // of 0 therefore counts as applied although its day field is blank.
    const QString startDay =
        trade && trade->values.interestStartDay ? QString::number(*trade->values.interestStartDay) : QString();
    if (trade) {
        row.interestPct = equityDisplayDouble(trade->values.interestPctPerAnnum);
        row.interestStartDay = equityStartDay(trade->values.interestStartDay);
    }
    const std::optional<qint64> parentIntraday =
        constraint ? equityOr(constraint->intradayPerCr, constraint->brokeragePerCr) : std::nullopt;
    // The floor combines the catalogue's turnover minimum with the parent's own rate. Both go
    // through equityPositive first, so a zero on either side sets no limit instead of a limit of
    // zero.
    row.intradayFloor =
        EqRules::strictestMin(catalogue ? equityPositive(catalogue->intradayBrokerageTurnover) : std::nullopt,
                              equityPositive(parentIntraday));
    row.carryForwardFloor =
        EqRules::strictestMin(catalogue ? equityPositive(catalogue->cfBrokerageTurnover) : std::nullopt,
                              equityPositive(constraint ? constraint->carryForwardPerCr : std::nullopt));
    row.applied = !row.intradayPerCr.isEmpty() || !row.carryForwardPerCr.isEmpty() || !row.interestPct.isEmpty() ||
                  !startDay.isEmpty();
    if (constraint) {
        // The hint names only positive parent rates, for example "Parent Intraday: 500 | Parent
        // CF: 300"; with none of them it stays unset.
        QStringList parts;
        if (parentIntraday && *parentIntraday > 0)
            parts.append(QStringLiteral("Parent Intraday: ") + QString::number(*parentIntraday));
        if (constraint->carryForwardPerCr && *constraint->carryForwardPerCr > 0)
            parts.append(QStringLiteral("Parent CF: ") + QString::number(*constraint->carryForwardPerCr));
        if (!parts.isEmpty())
            row.parentHint = parts.join(QStringLiteral(" | "));
    }
    return row;
}

// An exchange counts as equity if the catalogue lists it as such or if its name says so, which
// also covers allowed exchanges the catalogue doesn't know. Entries that are not allowed or have
// no positive id are dropped.
QList<UserEquityRow> UserEquityRules::exchangeRows(const UserEquityData& data,
                                                   const QList<UserDetailsExchangeAllowEntry>& allow) {
    const QList<qint64> equity = UserDetailsEquityExchange::catalogEquityExchangeIds(data.catalogue);
    QList<UserEquityRow> rows;
    for (const UserDetailsExchangeAllowEntry& entry : allow) {
        if (!entry.isAllowed || entry.exchangeId <= 0)
            continue;
        const QString name = entry.exchangeName.value_or(QString());
        if (equity.contains(entry.exchangeId) || UserDetailsEquityExchange::nameIsEquity(name))
            rows.append(exchangeRow(data, entry.exchangeId, name));
    }
    return rows;
}

UserEquityRow UserEquityRules::symbolRow(const UserEquityData& data, const QString& exchangeLabel, qint64 exchangeId,
                                         const trade_settings::TradeSetting& setting) {
    const qint64 symbolId = equitySymbolIdOf(setting);
    const UserDetailsBrokerageSettingEntry* brokerage = equityBrokerageFor(data, exchangeId);
    const UserDetailsTradeSettingEntry* trade = equityTradeFor(data, exchangeId);
    const UserDetailsBrokerageSettingConstraint* constraint = equityConstraintFor(data, exchangeId);
    // The first entry with this symbol id is used in both symbol lists, and later duplicates are
    // ignored. Entries can only be found if the exchange itself has a saved section.
    const UserDetailsBrokerageSettingSymbolEntry* ownBrokerage = nullptr;
    if (brokerage)
        for (const UserDetailsBrokerageSettingSymbolEntry& symbol : brokerage->symbols)
            if (symbol.symbolId == symbolId && !ownBrokerage)
                ownBrokerage = &symbol;
    const UserDetailsTradeSettingSymbolEntry* ownTrade = nullptr;
    if (trade)
        for (const UserDetailsTradeSettingSymbolEntry& symbol : trade->symbols)
            if (symbol.symbolId == symbolId && !ownTrade)
                ownTrade = &symbol;
    const UserDetailsBrokerageSettingSymbolEntry* parentSymbol = nullptr;
    if (constraint) {
        const auto found = constraint->symbolsById.constFind(symbolId);
        if (found != constraint->symbolsById.constEnd())
            parentSymbol = &*found;
    }
    // Built for its two floors alone, which stand in below when the symbol's setting has no
    // positive minimum of its own.
    const UserEquityRow exchange = exchangeRow(data, exchangeId, exchangeLabel);

    UserEquityRow row;
    row.id = QStringLiteral("sym-%1-%2").arg(exchangeId).arg(symbolId);
    row.exchange = exchangeLabel;
    const QString name = setting.symbol.value_or(QString()).trimmed();
    row.symbol = name.isEmpty() ? QString::number(symbolId) : name;
    row.exchangeId = exchangeId;
    row.symbolId = symbolId;
    // Only the symbol's own saved values are shown. What it would inherit from the exchange stays
    // blank here and is filled in by brokeragePayloads.
    if (ownBrokerage) {
        row.intradayPerCr = equityDisplayInt(equityOr(ownBrokerage->intradayPerCr, ownBrokerage->brokeragePerCr));
        row.carryForwardPerCr = equityDisplayInt(ownBrokerage->carryForwardPerCr);
    }
    if (ownTrade) {
        row.interestPct = equityDisplayDouble(ownTrade->values.interestPctPerAnnum);
        row.interestStartDay = equityStartDay(ownTrade->values.interestStartDay);
    }
    std::optional<BrokerageNumber> adminIntraday = equityPositive(setting.intradayBrokerageTurnover);
    // The exchange floor already includes the parent's exchange rate. A symbol without its own
    // minimum is thus still held to that rate, even when the parent's rate for the symbol is
    // lower.
    if (!adminIntraday)
        adminIntraday = exchange.intradayFloor;
    std::optional<qint64> parentIntraday;
    if (parentSymbol)
        parentIntraday = equityOr(parentSymbol->intradayPerCr, parentSymbol->brokeragePerCr);
    // The parent's exchange rate is used only if the parent has no rate for the symbol. A symbol
    // rate of 0 counts as present: it stops this fallback and is then dropped by equityPositive.
    if (!parentIntraday && constraint)
        parentIntraday = constraint->intradayPerCr;
    row.intradayFloor = EqRules::strictestMin(adminIntraday, equityPositive(parentIntraday));
    std::optional<BrokerageNumber> adminCf = equityPositive(setting.cfBrokerageTurnover);
    if (!adminCf)
        adminCf = exchange.carryForwardFloor;
    std::optional<qint64> parentCf = parentSymbol ? parentSymbol->carryForwardPerCr : std::nullopt;
    if (!parentCf && constraint)
        parentCf = constraint->carryForwardPerCr;
    row.carryForwardFloor = EqRules::strictestMin(adminCf, equityPositive(parentCf));
    // A saved start day alone doesn't mark a symbol row as applied, in contrast to exchange rows.
    row.applied = !row.intradayPerCr.isEmpty() || !row.carryForwardPerCr.isEmpty() || !row.interestPct.isEmpty();
    return row;
}

// Works on a copy and stores the text untrimmed. An unknown key returns the row unchanged, and the
// floors and the applied flag keep their old values.
UserEquityRow UserEquityRules::withField(UserEquityRow row, const QString& key, const QString& value) {
    if (key == u"intraday_per_cr")
        row.intradayPerCr = value;
    else if (key == u"carry_forward_per_cr")
        row.carryForwardPerCr = value;
    else if (key == u"interest_pct_per_annum")
        row.interestPct = value;
    else if (key == u"interest_start_day")
        row.interestStartDay = value;
    return row;
}

// Symbol rows may leave both brokerage fields blank because they inherit from the exchange on
// saving; exchange rows must fill in both. Interest and start day are optional on either kind.
std::optional<QString> UserEquityRules::validate(const QList<UserEquityRow>& rows) {
    for (const UserEquityRow& row : rows) {
        const QString label = row.symbol.value_or(row.exchange);
        if (row.isExchangeRow()) {
            if (row.intradayPerCr.trimmed().isEmpty())
                return label + QStringLiteral(": Intraday brokerage (₹/Cr) is required.");
            if (row.carryForwardPerCr.trimmed().isEmpty())
                return label + QStringLiteral(": Carry forward brokerage (₹/Cr) is required.");
        }
        if (auto error = equityFloorError(row.intradayPerCr, row.intradayFloor, label, QStringLiteral("Intraday")))
            return error;
        if (auto error =
                equityFloorError(row.carryForwardPerCr, row.carryForwardFloor, label, QStringLiteral("Carry forward")))
            return error;
        const QString interest = row.interestPct.trimmed();
        if (!interest.isEmpty()) {
            std::optional<double> value;
            // Whole numbers are read first and everything else as a decimal. The limits are
            // inclusive, so "0" and "100" pass while "100.5" fails.
            if (const std::optional<qint64> whole = equityWhole(interest))
                value = double(*whole);
            else
                value = realFromText(interest);
            if (!value || *value < 0 || *value > 100)
                return label + QStringLiteral(": Interest % per month must be between 0 and 100.");
        }
        const QString day = row.interestStartDay.trimmed();
        if (!day.isEmpty()) {
            const std::optional<qint64> whole = equityWhole(day);
            if (!whole || *whole < 1)
                return label + QStringLiteral(": Interest start day must be a whole number of at least 1.");
        }
    }
    return std::nullopt;
}

// Resolves inheritance before sending: each symbol entry carries its own rate or, where that is
// missing, the exchange's. With 500 intraday and 300 carry forward on the exchange, a symbol with
// "450" and a blank carry forward is sent as 450 and 300.
QList<BrokerageSettingsExchangePayload> UserEquityRules::brokeragePayloads(const UserEquityData& data,
                                                                           const QList<UserEquityRow>& shown,
                                                                           const QList<UserEquityRow>& rows) {
    const QString turnover = QStringLiteral("TURNOVER_WISE");
    QList<BrokerageSettingsExchangePayload> out;
    for (const auto& [exchange, symbols] : equityChoice(data, shown, rows)) {
        const std::optional<qint64> intraday = equityRounded(exchange.intradayPerCr);
        const std::optional<qint64> carryForward = equityRounded(exchange.carryForwardPerCr);
        BrokerageSettingsExchangePayload payload;
        for (const UserEquityRow& symbol : symbols) {
            if (!symbol.symbolId)
                continue;
            const std::optional<qint64> own = equityRounded(symbol.intradayPerCr);
            const std::optional<qint64> ownCf = equityRounded(symbol.carryForwardPerCr);
            const std::optional<qint64> symbolIntraday = own ? own : intraday;
            const std::optional<qint64> symbolCf = ownCf ? ownCf : carryForward;
            // A symbol with no rate of its own and none to inherit is left out rather than sent
            // empty.
            if (!symbolIntraday && !symbolCf)
                continue;
            payload.symbols.append(BrokerageSettingsSymbolPayload{*symbol.symbolId, turnover, symbolIntraday,
                                                                  std::nullopt, symbolIntraday, symbolCf});
        }
        // An exchange without rates is still sent if at least one symbol has some, since the
        // symbols travel inside its payload.
        if (!intraday && !carryForward && payload.symbols.isEmpty())
            continue;
        payload.exchangeId = exchange.exchangeId;
        payload.brokerageType = turnover;
        payload.sourceBrokerageType = turnover;
        // The general rate follows intraday and falls back to carry forward, so it is set whenever
        // the exchange has either one.
        payload.brokeragePerCr = intraday ? intraday : carryForward;
        payload.intradayPerCr = intraday;
        payload.carryForwardPerCr = carryForward;
        out.append(payload);
    }
    return out;
}

// Interest values share a payload with the margin fields, so this fills those in from what is
// already set up. The user's saved margins win as a block; the catalogue is consulted only when no
// margin type is saved.
UpdateUserTradeSettingsExchangePayload UserEquityRules::marginFields(const UserEquityData& data, qint64 exchangeId) {
    UpdateUserTradeSettingsExchangePayload payload;
    payload.exchangeId = exchangeId;
    const UserDetailsTradeSettingEntry* trade = equityTradeFor(data, exchangeId);
    const QString savedType = trade ? trade->values.marginType.value_or(QString()).trimmed().toUpper() : QString();
    // A non-empty type implies that trade was found, which is why it is dereferenced here without
    // another check.
    if (!savedType.isEmpty()) {
        payload.marginType = savedType;
        payload.marginPct = trade->values.marginPct;
        payload.marginAmt = trade->values.marginAmt;
        payload.cfMarginPct = trade->values.cfMarginPct;
        payload.cfMarginAmt = trade->values.cfMarginAmt;
        return payload;
    }
    const trade_settings::TradeSetting* catalogue = equityCatalogFor(data, exchangeId);
    // The catalogue's type is converted to its API form, with "PERCENTAGE" used when there is no
    // catalogue entry or the conversion gives nothing.
    const QString type = catalogue ? trade_settings::TradeMarginTypeLabels::toApi(
                                         trade_settings::TradeMarginTypeLabels::fromApi(catalogue->marginType))
                                         .value_or(QStringLiteral("PERCENTAGE"))
                                   : QStringLiteral("PERCENTAGE");
    payload.marginType = type;
    if (!catalogue)
        return payload;
    const auto decimal = [](const std::optional<QString>& text) { return realFromText(text.value_or(QString())); };
    // The two tests overlap on purpose of the type: "PERCENTAGE" fills only the percentages,
    // "AMOUNT" only the amounts, and any other type fills both pairs.
    if (type != u"AMOUNT") {
        payload.marginPct = decimal(catalogue->intMarginPercentage);
        payload.cfMarginPct = decimal(catalogue->cfMarginPercentage);
    }
    if (type != u"PERCENTAGE") {
        payload.marginAmt = decimal(catalogue->intMarginAmt);
        payload.cfMarginAmt = decimal(catalogue->cfMarginAmt);
    }
    return payload;
}

// Interest isn't inherited in the payload, unlike brokerage: a symbol is sent only when it has an
// interest or start day text of its own, and a blank one of the two isn't filled from the
// exchange.
QList<UpdateUserTradeSettingsExchangePayload> UserEquityRules::tradePayloads(const UserEquityData& data,
                                                                             const QList<UserEquityRow>& shown,
                                                                             const QList<UserEquityRow>& rows) {
    QList<UpdateUserTradeSettingsExchangePayload> out;
    for (const auto& [exchange, symbols] : equityChoice(data, shown, rows)) {
        UpdateUserTradeSettingsExchangePayload payload = marginFields(data, exchange.exchangeId);
        for (const UserEquityRow& symbol : symbols) {
            if (!symbol.symbolId ||
                (symbol.interestPct.trimmed().isEmpty() && symbol.interestStartDay.trimmed().isEmpty()))
                continue;
            UpdateUserTradeSettingsSymbolPayload entry;
            entry.symbolId = *symbol.symbolId;
            entry.interestPctPerAnnum = realFromText(symbol.interestPct);
            entry.interestStartDay = equityWhole(symbol.interestStartDay);
            payload.symbols.append(entry);
        }
        // An exchange with no interest, no start day and no symbol entries is skipped, so its
        // margins aren't sent by themselves. If only a symbol has values, the exchange goes along
        // with its margins.
        if (exchange.interestPct.trimmed().isEmpty() && exchange.interestStartDay.trimmed().isEmpty() &&
            payload.symbols.isEmpty())
            continue;
        payload.interestPctPerAnnum = realFromText(exchange.interestPct);
        payload.interestStartDay = equityWhole(exchange.interestStartDay);
        out.append(payload);
    }
    return out;
}

} // namespace brakenvale
