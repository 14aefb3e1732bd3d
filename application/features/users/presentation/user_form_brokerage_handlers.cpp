/*
 * Loads, edits, checks and saves the brokerage, equity and broker-fee parts of the user form. A
 * handler reads emit.state(), builds a changed copy through the helper functions and emits it, and
 * the request builders later turn that state into payloads. When trade settings arrive, rows are
 * filled with defaults and floors, draft amounts are laid over them, and then marks and ticks are
 * set, so the order decides which value wins. Saves check the state first and write through
 * writeSection. Coroutines test emit.isActive() after a wait before they emit again, because the
 * form may have gone meanwhile.
 */
#include "core/utils/checked_number.h"
#include "core/utils/input_formatters.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"
#include "features/users/presentation/user_form_bloc_internal.h"
#include "features/users/presentation/user_form_trading_handlers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

using namespace user_form;

namespace {

using BrkUtil = BrokerageTradeSettingsUtil;
using BrkGetters = UserFormStateBrokerageGetters;
using BrkExchanges = UserFormStateExchangeGetters;

const QString kBrkApplyOne = QStringLiteral("Please apply brokerage for at least one exchange.");
const QString kBrkNothingToSave = QStringLiteral("No brokerage values available to save.");
// Also shown when a fee is present but is not a number or is below 0, both when fees are filled in
// bulk and when they are saved.
const QString kBrkFillAll = QStringLiteral("Please fill all required fields.");
const QString kBrkNoBroker = QStringLiteral("Broker can't be empty.");

// Runs an in-place edit on a copy of the state that emit.update hands in. That state is read at
// the time of the update, so an edit made after a wait does not put back fields that changed
// meanwhile. The change is held by reference and must not be kept beyond the call.
template <class Change>
void brkChange(const UserFormEmitter& emit, Change&& change) {
    emit.update([&](const UserFormState& s) { return s.copyWith(change); });
}

// An entered brokerage amount: trimmed, a number not below 0, rounded half away from zero.
std::optional<qint64> brkAmount(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Words such as "inf" and "nan" can parse as doubles, and rounding them to a whole number has
    // no defined value, so they are refused along with negatives. Empty text fails the parse and
    // gives none.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    // "2.5" gives 3 and "0.4" gives 0, so a small typed amount becomes a present zero, not a
    // missing value.
    return qint64(std::llround(value));
}

// Takes negative numbers too, unlike brkAmount. Where the sign matters, as in brkPositive and the
// fee check, the caller tests it.
std::optional<double> brkReal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Reads strict whole numbers: " 12 " gives 12, while "12.0" and empty text give none. The request
// builders use it to turn the text keys of symbols into ids, and a key that does not parse is left
// out of the payload.
std::optional<qint64> brkWhole(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Missing text is read as empty, and empty text does not parse, so both answer false, as does "0".
bool brkPositive(const std::optional<QString>& text) {
    const std::optional<double> value = brkReal(text.value_or(QString()));
    return value && *value > 0;
}

// Chooses the text of one amount, then raises it to the floor drawn from the trade setting and the
// parent. With a floor of 12, a current "5" comes back as the floor's text while "20" comes back
// as typed. A parent amount of 0 or less is no floor at all.
QString brkFloorText(const QString& current, const std::optional<QString>& trade, std::optional<qint64> parent) {
    const BrokerageTradeSettingsUtil::OptNumber floor = BrkUtil::strictestMin(
        BrkUtil::minNumericValue(trade),
        parent && *parent > 0 ? std::optional<BrokerageNumber>(BrokerageNumber::ofWhole(*parent)) : std::nullopt);
    QString value = current.trimmed();
    // An empty or unset amount starts from the parent's value when that is above 0, else from the
    // trade setting. With parent 12 and trade "10" it starts as "12"; with no parent it starts as
    // "10".
    if (value.isEmpty() || BrkUtil::isUnsetBrokerageAmount(value))
        value = parent && *parent > 0 ? QString::number(*parent) : trade.value_or(QString()).trimmed();
    const std::optional<BrokerageNumber> number = BrokerageNumber::parse(value);
    // Text that does not parse cannot be compared with the floor, so it is returned unchanged and
    // left to the later checks.
    if (floor && number && *number < *floor)
        return floor->toText();
    return value;
}

// The rows of the brokerage table filled from the trade settings and the parent's floors: an
// amount below a floor is raised to it, one already typed above it stays.
UserFormState brkPrefilled(const UserFormState& state) {
    UserFormState next = state;
    for (const TradeSetting& setting : next.brokerageTradeSettings) {
        // The exchange name is the key of the row, so a setting without one has no row to fill.
        if (setting.exchange.trimmed().isEmpty())
            continue;
        BrokerageData row = next.brokerageData.value(setting.exchange);
        // A row seen for the first time starts from empty text, which makes brkFloorText take the
        // parent's or the setting's amount. This must be asked before the insert below, after
        // which the answer would be false.
        const bool fresh = !next.brokerageData.contains(setting.exchange);
        row.exchange = setting.exchange;
        // A type already on the row is kept. This function runs again after each page load and
        // view mode change, and must not reset it.
        if (row.brokerageType.isEmpty())
            row.brokerageType = BrkUtil::apiTypeToLabel(setting.brokerageType);
        const std::optional<qint64> parentTurnover = BrkExchanges::parentTurnoverBrokerageValue(next, setting.exchange);
        const std::optional<qint64> parentLot = BrkExchanges::parentLotBrokerageValue(next, setting.exchange);
        row.turnoverWise =
            brkFloorText(fresh ? QString() : row.turnoverWise, setting.brokerageTurnover, parentTurnover);
        row.symbolWiseBrk = brkFloorText(fresh ? QString() : row.symbolWiseBrk, setting.brokerageLot, parentLot);
        next.brokerageData.insert(setting.exchange, row);
    }
    return next;
}

// Every per-mode applied exchange is in the applied set.
UserFormState brkAppliedSynced(const UserFormState& state) {
    // Starts from the flat set and just adds to it, so an exchange that no mode holds stays
    // applied. The request builders walk the flat set and not the sets per mode, so an exchange
    // missing from it could drop out of a save.
    TextSet all = state.appliedBrokerageExchanges;
    for (const QString& mode : state.appliedBrokerageExchangesByViewMode.keys())
        for (const QString& name : *state.appliedBrokerageExchangesByViewMode.find(mode))
            all.insert(name);
    if (all == state.appliedBrokerageExchanges)
        return state;
    UserFormState next = state;
    next.appliedBrokerageExchanges = all;
    return next;
}

// A JSON amount as the wizard's text: whole numbers without a fraction; none when absent, null
// or not a number.
std::optional<QString> brkJsonAmount(const QJsonValue& value) {
    double number = 0;
    // Numbers and numeric text are both taken; booleans, arrays, objects and null fall through to
    // none.
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number))
        return std::nullopt;
    // Below 1e15 a whole double is exact and fits a qint64, so 250000.0 prints as "250000" with no
    // exponent. Other values keep up to 15 significant digits: 12.5 gives "12.5".
    if (std::floor(number) == number && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}

// Takes an id as a JSON number or as numeric text, so 7 and "7" both give 7. An absent, null, zero
// or negative id gives none, which makes the callers skip the entry.
std::optional<qint64> brkJsonId(const QJsonValue& value) {
    bool ok = false;
    const qint64 id = value.isDouble() ? checkedExactWholeNumber(value.toDouble()).value_or(0)
                                       : value.toString().trimmed().toLongLong(&ok);
    // For a JSON number the text parse above did not run and ok is still false, so it is set from
    // the checked conversion. That also tells a refused number apart from the 0 that stands in for
    // it.
    if (value.isDouble())
        ok = checkedExactWholeNumber(value.toDouble()).has_value();
    return ok && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

// The exchange name of an id: from the trade settings, the allowed and offered exchanges, the
// exchange-setting options; empty when none names it.
QString brkExchangeNameForId(const UserFormState& state, qint64 id) {
    // The first source with a name that is not blank wins, so the trade settings decide when
    // several lists name the same id differently.
    for (const TradeSetting& setting : state.brokerageTradeSettings)
        if (setting.exchangeId == id && !setting.exchange.trimmed().isEmpty())
            return setting.exchange.trimmed();
    // These items hold their id as text, so the number is compared in its decimal form: 7 matches
    // " 7 " but not "07".
    const QString key = QString::number(id);
    for (const QList<ExchangeAllowItem>& items :
         {state.confirmedAllowedExchanges, BrkExchanges::resolveAllowedExchangeItems(state), state.exchangeAllowItems,
          BrkExchanges::resolvedExchangeItems(state)})
        for (const ExchangeAllowItem& item : items)
            if (item.exchangeId.trimmed() == key && !item.exchangeName.trimmed().isEmpty())
                return item.exchangeName.trimmed();
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions)
        if (option.id == id && !option.name.trimmed().isEmpty())
            return option.name.trimmed();
    return QString();
}

// Returns the objects in the "exchanges" array of one section of the draft. A missing draft,
// section or array gives an empty list, so callers can loop over the result without a check of
// their own. Entries that are not objects are dropped.
QList<QJsonObject> brkDraftExchangeMaps(const UserFormState& state, const QString& section) {
    QList<QJsonObject> out;
    if (!state.draftPreview)
        return out;
    const std::optional<QJsonObject> payload = state.draftPreview->sectionPayload(section);
    if (!payload)
        return out;
    for (const QJsonValue& item : payload->value(u"exchanges").toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

// Merges incoming equity values into empty fields only; false when nothing came in.
bool brkMergeEquity(EquitySettingValues& into, const EquitySettingValues& incoming) {
    const auto fill = [](QString& field, const QString& value) {
        // Text the person already typed is kept, and an empty incoming value changes nothing. A
        // field holding just spaces counts as empty.
        if (!value.isEmpty() && field.trimmed().isEmpty())
            field = value;
    };
    // Wholly empty incoming values must not count, because the callers mark a row as applied when
    // this returns true.
    if (incoming == EquitySettingValues{})
        return false;
    fill(into.intradayPerCr, incoming.intradayPerCr);
    fill(into.carryForwardPerCr, incoming.carryForwardPerCr);
    fill(into.interestPct, incoming.interestPct);
    fill(into.interestStartDay, incoming.interestStartDay);
    // True means that values came in, not that a field changed. A row whose typed text was kept is
    // still marked as applied.
    return true;
}

// Equity values of a returned draft fill what is still empty, exchange and symbol alike.
UserFormState brkSeedDraftEquity(const UserFormState& state, const QList<QJsonObject>& brokerage,
                                 const QList<QJsonObject>& trade) {
    if (brokerage.isEmpty() && trade.isEmpty())
        return state;
    UserFormState next = state;
    // Handles one exchange from either section. Brokerage maps give the intraday and carry-forward
    // amounts, trade maps the interest percent and start day. The two touch different fields of
    // the same row, so neither pass blocks the other.
    const auto visit = [&](const QJsonObject& map, bool tradeMap) {
        const std::optional<qint64> id = brkJsonId(map.value(u"exchange_id"));
        // The state is keyed by exchange name and the draft by id, so an id that no list can name
        // is skipped.
        const QString name = id ? brkExchangeNameForId(next, *id) : QString();
        if (name.isEmpty())
            return;
        // Serves the exchange map and the maps of its symbols alike, since both use the same field
        // names.
        const auto valuesOf = [&](const QJsonObject& m) {
            EquitySettingValues v;
            if (tradeMap) {
                if (const std::optional<QString> interest = brkJsonAmount(m.value(u"interest_pct_per_annum")))
                    v.interestPct = BrokerageSettingsInputFormatters::formatInterestPercent(interest->toDouble());
                v.interestStartDay = brkJsonAmount(m.value(u"interest_start_day")).value_or(QString());
            } else {
                v.intradayPerCr = brkJsonAmount(m.value(u"intraday_per_cr")).value_or(QString());
                v.carryForwardPerCr = brkJsonAmount(m.value(u"carry_forward_per_cr")).value_or(QString());
            }
            return v;
        };
        // The saved margins of the exchange go back with its next equity save.
        if (const QString type = map.value(u"margin_type").toString().trimmed(); tradeMap && !type.isEmpty()) {
            // Kept under the draft's own key names, the same five that equityTradeSettings reads
            // back. An amount the draft lacks is stored as empty text, which brkReal later turns
            // into none.
            TextMap seed{{QStringLiteral("margin_type"), type}};
            for (const char* key : {"margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"})
                seed.insert(QLatin1String(key), brkJsonAmount(map.value(QLatin1String(key))).value_or(QString()));
            next.equityTradeMarginSeed.insert(name, seed);
        }
        // An exchange with no row yet starts from empty values, so the draft fills whatever fields
        // it holds.
        EquitySettingValues exchange = next.equityExchangeData.value(name);
        if (brkMergeEquity(exchange, valuesOf(map))) {
            next.equityExchangeData.insert(name, exchange);
            next.appliedEquityExchanges.insert(name);
        }
        for (const QJsonValue& item : map.value(u"symbols").toArray()) {
            const QJsonObject symbol = item.toObject();
            // The id passes through brkJsonAmount, so the number 42 and the text "42" lead to the
            // same key, "42". An entry without a usable id is skipped.
            const QString key = brkJsonAmount(symbol.value(u"symbol_id")).value_or(QString()).trimmed();
            if (key.isEmpty())
                continue;
            // The inner map is changed as a local copy and inserted back below. Without that
            // insert the new values would be lost.
            OrderedMap<QString, EquitySettingValues> symbols = next.equitySymbolData.value(name);
            EquitySettingValues values = symbols.value(key);
            if (!brkMergeEquity(values, valuesOf(symbol)))
                continue;
            symbols.insert(key, values);
            next.equitySymbolData.insert(name, symbols);
            TextSet applied = next.appliedEquitySymbols.value(name);
            applied.insert(key);
            next.appliedEquitySymbols.insert(name, applied);
        }
    };
    for (const QJsonObject& map : brokerage)
        visit(map, false);
    for (const QJsonObject& map : trade)
        visit(map, true);
    return next;
}

// The brokerage a returned draft holds, laid on the state: each named exchange's amounts and
// its applied marks under the modes its type names (a Master's single mode leaves the other),
// and its symbols' amounts; then the equity values it holds fill empty fields.
UserFormState withDraftBrokerageApplied(const UserFormState& state) {
    const QList<QJsonObject> maps = brkDraftExchangeMaps(state, QStringLiteral("brokerage_settings"));
    // The equity values are filled before the early return, so a draft that holds trade settings
    // but no brokerage still brings its equity values in.
    UserFormState next = brkSeedDraftEquity(state, maps, brkDraftExchangeMaps(state, QStringLiteral("trade_settings")));
    if (maps.isEmpty())
        return next;
    const bool client = BrkGetters::isClientBrokerageFlow(next);
    const QString kTurnoverMode = QStringLiteral("Turnover Wise");
    const QString kLotMode = QStringLiteral("Lot Wise");
    const QString kBothMode = QStringLiteral("Both");
    for (const QJsonObject& map : maps) {
        const std::optional<qint64> id = brkJsonId(map.value(u"exchange_id"));
        const QString name = id ? brkExchangeNameForId(next, *id) : QString();
        if (name.isEmpty())
            continue;
        const QString type = map.value(u"brokerage_type").toString();
        const QString label = BrkUtil::draftBrokerageTypeLabel(type, next.brokerageViewMode,
                                                               map.value(u"source_brokerage_type").toString());
        // A row already there keeps the amounts on which the draft is silent; a new row starts
        // with both amounts empty.
        BrokerageData row = next.brokerageData.contains(name) ? next.brokerageData.value(name)
                                                              : BrokerageData{name, label, QString(), QString()};
        row.brokerageType = label;
        // An amount the draft lacks leaves the row's own in place, so the defaults set by
        // brkPrefilled survive. A draft amount of 0 is present and does replace it.
        if (const std::optional<QString> perCr = brkJsonAmount(map.value(u"brokerage_per_cr")))
            row.turnoverWise = *perCr;
        if (const std::optional<QString> perLot = brkJsonAmount(map.value(u"brokerage_per_lot")))
            row.symbolWiseBrk = *perLot;
        // Outside the client flow a row of a single mode keeps just that mode's amount. The
        // turnover match is tried first, and a label that matches neither mode keeps both amounts.
        if (!client) {
            if (BrkUtil::matchesViewMode(label, kTurnoverMode))
                row.symbolWiseBrk.clear();
            else if (BrkUtil::matchesViewMode(label, kLotMode))
                row.turnoverWise.clear();
        }
        next.brokerageData.insert(name, row);
        // The applied marks follow the draft's type alone. The row's label above was also given
        // the open view mode and the source type, so the two may differ.
        const QString draftLabel = BrkUtil::apiTypeToLabel(BrkUtil::toDraftBrokerageType(type));
        // A draft of type "Both" marks the exchange under all three modes; a single type marks
        // just its own.
        const QStringList modes =
            draftLabel == kBothMode ? QStringList{kBothMode, kTurnoverMode, kLotMode} : QStringList{draftLabel};
        if (!client && (draftLabel == kTurnoverMode || draftLabel == kLotMode)) {
            const QString other = draftLabel == kTurnoverMode ? kLotMode : kTurnoverMode;
            TextSet set = next.appliedBrokerageExchangesByViewMode.value(other);
            // Names are compared by the matching rule and not by equality, so a differently
            // written name of the same exchange is taken out as well.
            for (const QString& held : set.values())
                if (ExchangeNameRules::exchangeNamesMatch(held, name))
                    set.remove(held);
            next.appliedBrokerageExchangesByViewMode.insert(other, set);
        }
        for (const QString& mode : modes) {
            TextSet set = next.appliedBrokerageExchangesByViewMode.value(mode);
            set.insert(name);
            next.appliedBrokerageExchangesByViewMode.insert(mode, set);
        }
        next.appliedBrokerageExchanges.insert(name);
        // Gathers the key of each symbol that has an id, even one for which the draft holds no
        // amount, so that symbol is marked as applied too.
        TextSet symbols;
        for (const QJsonValue& item : map.value(u"symbols").toArray()) {
            const QJsonObject symbol = item.toObject();
            const QString key = brkJsonAmount(symbol.value(u"symbol_id")).value_or(QString()).trimmed();
            if (key.isEmpty())
                continue;
            // The two amounts of a symbol live in separate maps. One that is absent from the draft
            // leaves the stored entry as it is.
            if (const std::optional<QString> perCr = brkJsonAmount(symbol.value(u"brokerage_per_cr"))) {
                TextMap amounts = next.symbolBrokerageData.value(name);
                amounts.insert(key, *perCr);
                next.symbolBrokerageData.insert(name, amounts);
            }
            if (const std::optional<QString> perLot = brkJsonAmount(symbol.value(u"brokerage_per_lot"))) {
                TextMap amounts = next.symbolLotBrokerageData.value(name);
                amounts.insert(key, *perLot);
                next.symbolLotBrokerageData.insert(name, amounts);
            }
            symbols.insert(key);
        }
        // With no symbols in the draft, the marks already held for this exchange's symbols stay
        // untouched.
        if (symbols.isEmpty())
            continue;
        TextSet applied = next.appliedBrokerageSymbols.value(name);
        for (const QString& key : symbols)
            applied.insert(key);
        next.appliedBrokerageSymbols.insert(name, applied);
        for (const QString& mode : modes) {
            // Two levels are copied out and put back: the map of the mode, then the symbol set of
            // this exchange within it. Marks of other exchanges under the same mode are thereby
            // kept.
            TextSetMap byExchange = next.appliedBrokerageSymbolsByViewMode.value(mode);
            TextSet set = byExchange.value(name);
            for (const QString& key : symbols)
                set.insert(key);
            byExchange.insert(name, set);
            next.appliedBrokerageSymbolsByViewMode.insert(mode, byExchange);
        }
    }
    next = brkAppliedSynced(next);
    // For a client the flat symbol map is rebuilt as the union of the modes, so a symbol that no
    // mode holds drops out here. In the other flow the flat map keeps such symbols.
    if (client) {
        // A client's applied symbols are those of its modes.
        TextSetMap symbols;
        for (const QString& mode : next.appliedBrokerageSymbolsByViewMode.keys()) {
            const TextSetMap& byExchange = *next.appliedBrokerageSymbolsByViewMode.find(mode);
            for (const QString& exchange : byExchange.keys()) {
                TextSet set = symbols.value(exchange);
                for (const QString& key : *byExchange.find(exchange))
                    set.insert(key);
                symbols.insert(exchange, set);
            }
        }
        next.appliedBrokerageSymbols = symbols;
    }
    // In create mode the ticks are left to withInitialBrokerageSelection, which has to know
    // whether the person already chose rows.
    if (next.isEditMode)
        next = BrkGetters::withAppliedBrokerageExchangesSelected(next);
    return next;
}

// Gives the trade setting of an exchange when its market kind reads EQUITY, whatever the case or
// spaces around it, and nullptr otherwise. The pointer comes from a lookup in the given state, so
// do not hold it longer than that state.
const TradeSetting* brkEquitySetting(const UserFormState& state, const QString& exchange) {
    const TradeSetting* setting = BrkExchanges::tradeSettingForExchange(state, exchange);
    return setting && setting->marketKind.trimmed().toUpper() == u"EQUITY" ? setting : nullptr;
}

} // namespace

UserFormState UserFormTradingSteps::withDraftBrokerage(const UserFormState& state, const UserCreateDraft& draft) {
    // The draft is put into a copy for the length of the merge, because the helpers read it from
    // draftPreview. The state's own preview is put back at the end, so the caller gets the draft's
    // amounts without taking on the draft itself.
    UserFormState carrying = state;
    carrying.draftPreview = draft;
    UserFormState next = withDraftBrokerageApplied(carrying);
    next.draftPreview = state.draftPreview;
    return next;
}

bool UserFormTradingSteps::brokerageUnchangedSince(const UserFormState& before, const UserFormState& now) {
    // Compares amounts and row contents only. Applied marks, ticks and the view mode are left out,
    // so a change in just those still counts as unchanged.
    return before.brokerageData == now.brokerageData && before.symbolBrokerageData == now.symbolBrokerageData &&
           before.symbolLotBrokerageData == now.symbolLotBrokerageData &&
           before.equityExchangeData == now.equityExchangeData && before.equitySymbolData == now.equitySymbolData;
}

// ---- bodies --------------------------------------------------------------------------------

QStringList UserFormBrokerageRequests::allowedEquityExchanges(const UserFormState& state) {
    // Keeps the order of the allowed names. Both equity request builders loop over this list, so
    // an exchange that is applied but no longer allowed is not sent.
    QStringList out;
    for (const QString& name : BrkExchanges::nonBinaryAllowedExchangeNames(state))
        if (BrokerageFloorRules::isEquityExchangeName(state, name))
            out.append(name);
    return out;
}

bool UserFormBrokerageRequests::hasAllowedNonEquityExchange(const UserFormState& state) {
    // Also false when no exchange is allowed at all. For that reason saveBrokerageStep asks for a
    // non-empty equity list as well before it passes over the step.
    for (const QString& name : BrkExchanges::nonBinaryAllowedExchangeNames(state))
        if (!BrokerageFloorRules::isEquityExchangeName(state, name))
            return true;
    return false;
}

QList<qint64> UserFormBrokerageRequests::appliedExchangeIds(const UserFormState& state) {
    // Covers exchanges applied as a whole and those applied through symbols alone. Equity
    // exchanges are left out, names without a positive id are dropped, and two names with the same
    // id count once. An empty result stops the brokerage save with kBrkApplyOne.
    QStringList names = state.appliedBrokerageExchanges.values();
    for (const QString& name : state.appliedBrokerageSymbols.keys())
        if (!names.contains(name))
            names.append(name);
    QList<qint64> out;
    for (const QString& name : names) {
        if (!BrkGetters::matchesAllowedExchangeName(state, name) ||
            BrokerageFloorRules::isEquityExchangeName(state, name))
            continue;
        const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, name);
        if (id && *id > 0 && !out.contains(*id))
            out.append(*id);
    }
    return out;
}

BrokerageSettingsSectionRequest UserFormBrokerageRequests::brokerage(const UserFormState& state) {
    BrokerageSettingsSectionRequest out;
    const bool client = BrkGetters::isClientBrokerageFlow(state);
    QStringList names = state.appliedBrokerageExchanges.values();
    // An exchange applied through its symbols alone is not in the exchange set, yet it needs a
    // payload to carry them.
    for (const QString& name : state.appliedBrokerageSymbols.keys())
        if (!names.contains(name))
            names.append(name);
    QList<qint64> used;
    for (const QString& name : names) {
        // The same filter as in appliedExchangeIds. Keep the two in step, or the save could pass
        // its check and then find nothing to send.
        if (!BrkGetters::matchesAllowedExchangeName(state, name) ||
            BrokerageFloorRules::isEquityExchangeName(state, name))
            continue;
        const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, name);
        // When two names resolve to one id, the first makes the payload and the second is passed
        // over, so an id is not sent twice.
        if (!id || *id < 1 || used.contains(*id))
            continue;
        used.append(*id);
        const BrokerageData row = state.brokerageData.value(name);
        // A client's amounts come from the getters made for saving, given the whole state; for
        // others the row's own text is used.
        const QString turnover = client ? BrkGetters::effectiveBrokerageTurnoverForSave(state, name) : row.turnoverWise;
        const QString lot = client ? BrkGetters::effectiveBrokerageLotForSave(state, name) : row.symbolWiseBrk;
        const TradeSetting* setting = BrkExchanges::tradeSettingForExchange(state, name);
        // The parent's type for this exchange comes first. The trade setting's type stands in just
        // when that is missing or blank.
        std::optional<QString> parentType = BrkGetters::parentSourceBrokerageTypeForExchangeId(state, *id);
        if (isBlank(parentType) && setting)
            parentType = setting->brokerageType;
        const QString source = BrkUtil::toDraftBrokerageType(parentType);
        QString type;
        // With a trade setting, the floor rules choose the type. Without one, a client's type is
        // worked out from its amounts and the view mode, and other users take the source type.
        if (setting)
            type = BrokerageFloorRules::exchangeBrokerageTypeForPayload(state, *setting);
        else if (client)
            type = BrkUtil::resolveClientExchangeBrokerageType(state.brokerageViewMode, lot, source, source, turnover);
        else
            type = source;
        const DraftBrokerageValues values =
            BrkUtil::draftPayloadValues(type, lot, turnover, state.symbolWiseBrk, state.exchangeWiseBrk);
        BrokerageSettingsExchangePayload payload;
        payload.exchangeId = *id;
        payload.brokerageType = type;
        payload.sourceBrokerageType = source;
        payload.brokeragePerCr = values.turnover;
        payload.brokeragePerLot = values.lot;
        for (const QString& key : state.appliedBrokerageSymbols.value(name)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            if (!symbolId)
                continue;
            // A symbol without an entry of its own takes the exchange's amount: with "20" on the
            // exchange and no entry for the key, "20" is used. An entry that holds empty text
            // still counts as its own and blocks that fallback.
            const TextMap turnovers = state.symbolBrokerageData.value(name);
            const TextMap lots = state.symbolLotBrokerageData.value(name);
            const DraftBrokerageValues own =
                BrkUtil::draftPayloadValues(type, lots.contains(key) ? lots.value(key) : lot,
                                            turnovers.contains(key) ? turnovers.value(key) : turnover, {}, {});
            // A symbol left with neither amount says nothing, so it is not sent.
            if (!own.turnover && !own.lot)
                continue;
            // The last two places belong to the intraday and carry-forward amounts, which
            // equityBrokerage fills for equity symbols.
            payload.symbols.append({*symbolId, type, own.turnover, own.lot, std::nullopt, std::nullopt});
        }
        out.exchanges.append(payload);
    }
    // Equity exchanges were filtered out of the loop above, so they enter the request once,
    // through their own builder.
    out.exchanges.append(equityBrokerage(state));
    return out;
}

QList<BrokerageSettingsExchangePayload> UserFormBrokerageRequests::equityBrokerage(const UserFormState& state) {
    QList<BrokerageSettingsExchangePayload> out;
    // Equity payloads name one and the same type as their own and as their source, whatever the
    // view mode is.
    const QString turnover = QStringLiteral("TURNOVER_WISE");
    for (const QString& name : allowedEquityExchanges(state)) {
        const TradeSetting* setting = brkEquitySetting(state, name);
        // An exchange is sent when it is allowed, has an equity trade setting with a positive id
        // and has been applied. Values typed but not applied stay in the form.
        if (!setting || setting->exchangeId < 1 || !state.appliedEquityExchanges.contains(name))
            continue;
        const EquitySettingValues values = state.equityExchangeData.value(name);
        const std::optional<qint64> intraday = brkAmount(values.intradayPerCr);
        const std::optional<qint64> carry = brkAmount(values.carryForwardPerCr);
        BrokerageSettingsExchangePayload payload;
        payload.exchangeId = setting->exchangeId;
        payload.brokerageType = turnover;
        payload.sourceBrokerageType = turnover;
        // The general amount follows the intraday one, and the carry-forward amount stands in when
        // intraday is missing: none and 30 give 30. An intraday of 0 is present, so 0 and 30 give
        // 0.
        payload.brokeragePerCr = intraday ? intraday : carry;
        payload.intradayPerCr = intraday;
        payload.carryForwardPerCr = carry;
        const OrderedMap<QString, EquitySettingValues> symbols = state.equitySymbolData.value(name);
        for (const QString& key : state.appliedEquitySymbols.value(name)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            if (!symbolId)
                continue;
            const EquitySettingValues own = symbols.value(key);
            std::optional<qint64> h = brkAmount(own.intradayPerCr);
            const std::optional<qint64> m = brkAmount(own.carryForwardPerCr);
            // A symbol needs at least one usable amount of its own; otherwise the exchange's
            // amounts are left to speak for it.
            if (!h && !m)
                continue;
            // The missing side is taken from the exchange. With 25 intraday on the exchange and
            // just 40 carry-forward on the symbol, the payload holds 25 and 40. If the exchange
            // lacks that side too, it stays none.
            if (!h)
                h = intraday;
            payload.symbols.append({*symbolId, turnover, h, std::nullopt, h, m ? m : carry});
        }
        // An applied exchange with no amount and no symbols would be an empty entry, so it is
        // dropped.
        if (!intraday && !carry && payload.symbols.isEmpty())
            continue;
        out.append(payload);
    }
    return out;
}

UpdateUserTradeSettingsSectionRequest UserFormBrokerageRequests::equityTradeSettings(const UserFormState& state) {
    UpdateUserTradeSettingsSectionRequest out;
    for (const QString& name : allowedEquityExchanges(state)) {
        const TradeSetting* setting = brkEquitySetting(state, name);
        // The same conditions as in equityBrokerage, so both equity requests speak of the same
        // exchanges.
        if (!setting || setting->exchangeId < 1 || !state.appliedEquityExchanges.contains(name))
            continue;
        const EquitySettingValues values = state.equityExchangeData.value(name);
        UpdateUserTradeSettingsExchangePayload payload;
        payload.exchangeId = setting->exchangeId;
        // Margins saved with the user (or its draft) go back as they were, whatever their type;
        // without them, the catalogue's margins of the type it names.
        const TextMap seed = state.equityTradeMarginSeed.value(setting->exchange);
        const QString seededType = seed.value(QStringLiteral("margin_type")).trimmed().toUpper();
        if (!seededType.isEmpty()) {
            // A seed sends each margin it holds, even one on a side its type does not name, so
            // saving interest alone does not change the stored margins.
            payload.marginType = seededType;
            payload.marginPct = brkReal(seed.value(QStringLiteral("margin_pct")));
            payload.marginAmt = brkReal(seed.value(QStringLiteral("margin_amt")));
            payload.cfMarginPct = brkReal(seed.value(QStringLiteral("cf_margin_pct")));
            payload.cfMarginAmt = brkReal(seed.value(QStringLiteral("cf_margin_amt")));
        } else {
            // The type passes through the label conversion both ways, and where that yields
            // nothing PERCENTAGE is used.
            payload.marginType = trade_settings::TradeMarginTypeLabels::toApi(
                                     trade_settings::TradeMarginTypeLabels::fromApi(setting->marginType))
                                     .value_or(QStringLiteral("PERCENTAGE"));
            // AMOUNT sends just the amounts and PERCENTAGE just the percentages. A type that is
            // neither passes both tests and sends both pairs.
            if (payload.marginType != u"AMOUNT") {
                payload.marginPct = brkReal(setting->intMarginPercentage.value_or(QString()));
                payload.cfMarginPct = brkReal(setting->cfMarginPercentage.value_or(QString()));
            }
            if (payload.marginType != u"PERCENTAGE") {
                payload.marginAmt = brkReal(setting->intMarginAmt.value_or(QString()));
                payload.cfMarginAmt = brkReal(setting->cfMarginAmt.value_or(QString()));
            }
        }
        payload.interestPctPerAnnum = brkReal(values.interestPct);
        payload.interestStartDay = brkWhole(values.interestStartDay);
        const OrderedMap<QString, EquitySettingValues> symbols = state.equitySymbolData.value(name);
        for (const QString& key : state.appliedEquitySymbols.value(name)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            const EquitySettingValues own = symbols.value(key);
            // Unlike the amounts in equityBrokerage, a missing interest value is not taken from
            // the exchange. A symbol with just a percent is sent without a start day, and one with
            // neither is left out.
            if (!symbolId || (own.interestPct.trimmed().isEmpty() && own.interestStartDay.trimmed().isEmpty()))
                continue;
            payload.symbols.append(
                {*symbolId, {}, {}, {}, {}, brkReal(own.interestPct), brkWhole(own.interestStartDay)});
        }
        // Margins alone are no reason to send an exchange. Without an interest value on it or on
        // one of its symbols it is skipped, and when that leaves the request empty, saveEquityStep
        // does not make this write.
        if (values.interestPct.trimmed().isEmpty() && values.interestStartDay.trimmed().isEmpty() &&
            payload.symbols.isEmpty())
            continue;
        out.exchanges.append(payload);
    }
    return out;
}

std::optional<QString> UserFormBrokerageRequests::brokerFeesError(const UserFormState& state) {
    bool ok = false;
    // The conversion has to run before ok is read, because it sets ok. Empty text, words, 0 and
    // negative ids are all refused.
    if (state.brokerUserId.trimmed().toLongLong(&ok) < 1 || !ok)
        return kBrkNoBroker;
    // An empty fee is allowed and means that none was given. A typed one must be a finite number
    // of 0 or more.
    const auto badFee = [](const QString& text) {
        if (text.trimmed().isEmpty())
            return false;
        const std::optional<double> value = brkReal(text);
        return !value || *value < 0;
    };
    // Only fees on whole exchanges are checked here. Fees on symbols are checked when
    // onFillBulkBrokerFees puts them in.
    for (const QString& exchange : state.appliedBrokerFeeExchanges) {
        const ClientBrokerFeeValues fees = state.brokerFeeExchangeData.value(exchange);
        if (badFee(fees.brokeragePct) || badFee(fees.brokerLotWise))
            return kBrkFillAll;
    }
    return std::nullopt;
}

ClientBrokerFeesSectionRequest UserFormBrokerageRequests::clientBrokerFees(const UserFormState& state) {
    ClientBrokerFeesSectionRequest out;
    bool ok = false;
    const qint64 broker = state.brokerUserId.trimmed().toLongLong(&ok);
    // Text that is no number gives 0, which is no valid id. The save methods below call
    // brokerFeesError first, and it refuses such a state.
    out.brokerUserId = ok ? broker : 0;
    // The exchanges with fees of their own, then those with fees only on some symbols.
    QStringList withFees = state.appliedBrokerFeeExchanges.values();
    for (const QString& exchange : state.appliedBrokerFeeSymbols.keys())
        if (!state.appliedBrokerFeeSymbols.value(exchange).isEmpty() && !withFees.contains(exchange))
            withFees.append(exchange);
    for (const QString& exchange : std::as_const(withFees)) {
        const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, exchange);
        if (!id || *id < 1)
            continue;
        // A fee goes only on a side where the client itself pays brokerage.
        const BrokerageData row = state.brokerageData.value(exchange);
        // Outside the client flow the row's own amount counts as well as the one worked out for
        // saving. An amount of 0 does not count as paying.
        const bool turnover = brkPositive(BrkGetters::effectiveBrokerageTurnoverForSave(state, exchange)) ||
                              (!BrkGetters::isClientBrokerageFlow(state) && brkPositive(row.turnoverWise));
        const bool lot = brkPositive(BrkGetters::effectiveBrokerageLotForSave(state, exchange)) ||
                         (!BrkGetters::isClientBrokerageFlow(state) && brkPositive(row.symbolWiseBrk));
        // With no brokerage on either side there is nothing for a fee to be taken from, so the
        // exchange is left out together with its symbols.
        if (!turnover && !lot)
            continue;
        // An exchange listed just for its symbols sends empty fees of its own, even where
        // brokerFeeExchangeData still holds values from before.
        const ClientBrokerFeeValues fees = state.appliedBrokerFeeExchanges.contains(exchange)
                                               ? state.brokerFeeExchangeData.value(exchange)
                                               : ClientBrokerFeeValues{};
        ClientBrokerFeesExchangePayload payload;
        payload.exchangeId = *id;
        // These flags come from where brokerage is paid, while the values below come from what was
        // typed. A value can therefore be set on a side whose flag is false.
        payload.includeTurnoverFields = turnover;
        payload.includeLotFields = lot;
        ClientBrokerFeeValuesPayload values;
        // The fee goes out as the typed text without outer spaces, not as a number, and an empty
        // one leaves the field unset.
        if (!fees.brokeragePct.trimmed().isEmpty())
            values.brokerPerCr = fees.brokeragePct.trimmed();
        if (!fees.brokerLotWise.trimmed().isEmpty())
            values.brokerPerLot = fees.brokerLotWise.trimmed();
        payload.fees = values;
        // Fees typed per symbol go with the exchange.
        const OrderedMap<QString, ClientBrokerFeeValues> symbolFees = state.brokerFeeSymbolData.value(exchange);
        for (const QString& key : state.appliedBrokerFeeSymbols.value(exchange)) {
            const std::optional<qint64> symbolId = brkWhole(key);
            if (!symbolId)
                continue;
            // An empty side of a symbol's fee stays unset; the exchange's fee is not copied in.
            // The two flags are those of the exchange.
            const ClientBrokerFeeValues own = symbolFees.value(key);
            ClientBrokerFeeValuesPayload ownValues;
            if (!own.brokeragePct.trimmed().isEmpty())
                ownValues.brokerPerCr = own.brokeragePct.trimmed();
            if (!own.brokerLotWise.trimmed().isEmpty())
                ownValues.brokerPerLot = own.brokerLotWise.trimmed();
            payload.symbols.append({*symbolId, ownValues, turnover, lot});
        }
        out.exchanges.append(payload);
    }
    return out;
}

// ---- brokerage -----------------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::prepareBrokerageStep(UserFormBloc& bloc, UserFormEmitter emit) {
    // A user with a parent needs the parent's limits in the state before the page load below,
    // because brkPrefilled raises amounts to the parent's floors.
    if (bloc.parentProfileUserId(emit.state())) {
        co_await bloc.ensureParentConstraintsLoaded(emit); // a refusal is shown by the save
        if (!emit.isActive())
            co_return;
    }
    emit.update([&](const UserFormState& s) {
        UserFormState next = s;
        // These two modes are turned into "Turnover Wise" before the mode is normalized, since the
        // normalizer reads the mode from next.
        if (next.brokerageViewMode == u"Symbol Wise" || next.brokerageViewMode == u"Exchange Wise")
            next.brokerageViewMode = QStringLiteral("Turnover Wise");
        next.brokerageViewMode = BrkGetters::normalizedBrokerageViewMode(next);
        return withInitialBrokerageSelection(brkAppliedSynced(next));
    });
    // Starts over from page 1 without merging, so settings held from an earlier visit are replaced
    // once the reply arrives.
    co_await loadBrokerageTradeSettingsPage(bloc, emit, 1, false);
}

QCoro::Task<> UserFormTradingSteps::loadBrokerageTradeSettingsPage(UserFormBloc& bloc, UserFormEmitter emit, int page,
                                                                   bool merge) {
    // Fetching a further page raises just its own flag and leaves the rows and paging alone. A
    // first load also resets the paging, so an old "has next page" cannot be acted on while it
    // runs.
    brkChange(emit, [&](UserFormState& n) {
        if (merge) {
            n.isLoadingMoreBrokerageTradeSettings = true;
            return;
        }
        n.isLoadingBrokerageTradeSettings = true;
        n.isLoadingMoreBrokerageTradeSettings = false;
        n.brokerageTradeSettingsPageNumber = 0;
        n.brokerageTradeSettingsHasNextPage = false;
    });
    auto service = bloc.services().getTradeSettings;
    // Starts as a failure with an empty message. Without a service the code below then takes the
    // failure path, which lowers the loading flags and shows no error.
    Result<QList<TradeSetting>> loaded = UnknownFailure(QString());
    if (service)
        loaded = co_await service(page, 100, QString());
    if (!emit.isActive())
        co_return;
    // Read after the wait, so what the person typed or ticked while the page was loading is part
    // of the state built here.
    const UserFormState current = emit.state();
    UserFormState next = current.copyWith([&](UserFormState& n) {
        n.isLoadingBrokerageTradeSettings = false;
        n.isLoadingMoreBrokerageTradeSettings = false;
        if (loaded.isFailure()) {
            // A failure keeps the settings already held; it just lowers the flags and, if there is
            // a message, shows it.
            const QString message = loaded.failure().message().trimmed();
            if (!message.isEmpty())
                n.error = ApiErrorMessage::userFacing(message);
            return;
        }
        // Settings are matched by exchange id. A repeated one replaces the held one in its old
        // place, so pages that overlap do not list an exchange twice.
        QList<TradeSetting> list = merge ? n.brokerageTradeSettings : QList<TradeSetting>();
        for (const TradeSetting& setting : loaded.value()) {
            bool replaced = false;
            for (TradeSetting& held : list) {
                if (held.exchangeId == setting.exchangeId) {
                    held = setting;
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                list.append(setting);
        }
        n.brokerageTradeSettings = list;
        n.brokerageTradeSettingsPageNumber = page;
        // A full page is taken as a sign that more may follow: 100 settings give true, 99 give
        // false. The number has to equal the page size asked for above.
        n.brokerageTradeSettingsHasNextPage = loaded.value().size() >= 100;
        n.brokerageViewMode = BrkGetters::normalizedBrokerageViewMode(n);
    });
    // Order matters here: defaults first, then the draft over them, then the marks, and the ticks
    // last, because in edit mode these are drawn from the marks. After a failure none of it runs
    // and the rows stay as they were.
    if (loaded.isOk()) {
        next = brkPrefilled(next);
        // Amounts a returned draft holds win over the defaults.
        next = withDraftBrokerageApplied(next);
        next = brkAppliedSynced(next);
        next = withUntouchedBrokerageApplied(next);
        next = withInitialBrokerageSelection(next);
    }
    // The settings, amounts, marks and ticks go out in a single emit, so listeners do not see rows
    // that are only half prepared.
    emit(std::move(next));
}

// In edit mode the rows that show applied brokerage come ticked. Creating, every listed row
// comes ticked (and rows listed later too) until the person ticks, unticks or toggles rows; a
// selection the wizard did not make itself is never extended.
UserFormState UserFormTradingSteps::withInitialBrokerageSelection(const UserFormState& state) {
    if (state.isEditMode)
        return BrkGetters::withAppliedBrokerageExchangesSelected(state);
    // Once set, this flag ends the automatic ticking in create mode, and the selection is returned
    // as it stands.
    if (m_brokerageTicked)
        return state;
    // The visible names stand in just when the combined list is empty. With neither there is
    // nothing to tick yet, and the flags stay as they are for the next call.
    QStringList listed = BrkGetters::combinedBrokerageExchangeNames(state);
    if (listed.isEmpty())
        listed = BrkGetters::visibleBrokerageExchangeNames(state);
    if (listed.isEmpty())
        return state;
    // Ticks that exist before this method has made any must come from elsewhere. They are taken as
    // a choice, and the flag keeps later pages from adding to them.
    if (!state.selectedBrokerageExchanges.isEmpty() && !m_brokerageAutoSelect) {
        m_brokerageTicked = true;
        return state;
    }
    // Without this flag the ticks set below would look like a manual choice on the next page load,
    // and rows listed later would stay unticked. The method thus changes the object as well as the
    // returned state.
    m_brokerageAutoSelect = true;
    UserFormState next = state;
    // Checked by the matching rule, so an exchange ticked under another spelling of its name is
    // not ticked a second time.
    for (const QString& name : listed)
        if (!BrkGetters::textSetHoldsMatch(next.selectedBrokerageExchanges, name))
            next.selectedBrokerageExchanges.insert(name);
    return next;
}

UserFormState UserFormTradingSteps::withUntouchedBrokerageApplied(const UserFormState& state) {
    // Hands over m_touched, in which onToggleBrokerageStatus marks the exchanges the person has
    // toggled. Page loads and view mode changes both pass through here and so work from the same
    // record.
    return BrokerageAutoApplySelection::withUntouchedBrokerageApplied(state, m_touched);
}

UserFormState UserFormTradingSteps::withBrokerageViewMode(const UserFormState& state, const QString& requested) {
    // With an exchange open, the modes effective for it count; otherwise those allowed in general.
    // A mode outside the list gives way to the first one in it, while an empty list lets the
    // request through.
    const QStringList allowed = state.selectedBrokerageExchange ? BrkGetters::effectiveBrokerageViewModes(state)
                                                                : BrkGetters::allowedBrokerageViewModes(state);
    const QString mode = !allowed.isEmpty() && !allowed.contains(requested) ? allowed.first() : requested;
    // The rows are filled again once the new mode is in place, then untouched ones are applied
    // under it. Amounts already typed above their floor come through unchanged.
    UserFormState next = brkPrefilled(state.copyWith([&](UserFormState& n) { n.brokerageViewMode = mode; }));
    next = withUntouchedBrokerageApplied(next);
    if (next.isEditMode) {
        next = BrkGetters::withAppliedBrokerageExchangesSelected(next);
        if (const std::optional<QString> open = next.selectedBrokerageExchange) {
            for (const TradeSetting& symbol : BrkGetters::currentBrokerageTradeSymbols(next)) {
                const QString key = BrkUtil::symbolKey(symbol);
                // A symbol is ticked when some mode holds it as applied. Outside the client flow a
                // mark in the flat map is enough. This just adds ticks and takes none away.
                if (BrkGetters::appliedBrokerageViewModeForSymbol(next, *open, key) ||
                    (!BrkGetters::isClientBrokerageFlow(next) &&
                     next.appliedBrokerageSymbols.value(*open).contains(key)))
                    next.selectedBrokerageSymbols.insert(key);
            }
        }
    }
    return next;
}

void UserFormTradingSteps::onToggleBrokerageStatus(const UserFormEmitter& emit,
                                                   const ToggleBrokerageStatusEvent& event) {
    const UserFormState state = emit.state();
    const QString exchange = event.exchange;
    const bool client = BrkGetters::isClientBrokerageFlow(state);
    const QString symbol = event.symbol.trimmed();
    if (!symbol.isEmpty()) {
        // A symbol's mark: taken away when applied, else applied under the current mode.
        const bool applied = state.appliedBrokerageSymbols.value(exchange).contains(symbol);
        // Marked before either branch, so both taking away and setting a mark count as the
        // person's own choice.
        m_touched.mark(exchange);
        if (applied) {
            emit(BrokerageApplyRules::clearBrokerageValuesForExchangeOnMode(state, exchange, state.brokerageViewMode,
                                                                            symbol)
                     .copyWith([&](UserFormState& n) {
                         // The flat map is cleared by hand because the applied test above reads
                         // it. If the key stayed there, the next press would try to remove it
                         // again.
                         TextSet symbols = n.appliedBrokerageSymbols.value(exchange);
                         symbols.remove(symbol);
                         // The set goes back even when it is now empty. The create save reads a
                         // present but empty set as "no symbols wanted" and does not copy the
                         // exchange's amounts onto them.
                         n.appliedBrokerageSymbols.insert(exchange, symbols);
                     }));
        } else {
            // The target map narrows the apply to this one symbol; without it the call is the one
            // used for a whole exchange.
            TextSetMap targets;
            targets.insert(exchange, TextSet{symbol});
            emit(BrokerageApplyRules::withAppliedBrokerageForMode(state, m_touched, {exchange}, state.brokerageViewMode,
                                                                  targets));
        }
        return;
    }
    std::optional<QString> masterMode =
        client ? std::nullopt : BrkGetters::masterAppliedBrokerageModeForExchange(state, exchange);
    // A Master's exchange applied under "Lot Wise" counts as not applied while "Turnover Wise" is
    // open. Pressing it then applies it under the open mode instead of removing it.
    const bool applied = masterMode ? *masterMode == state.brokerageViewMode
                                    : BrkGetters::isAppliedBrokerageExchangeForCurrentView(state, exchange);
    if (applied) {
        m_touched.mark(exchange);
        // A client's exchange may show as applied because of another mode than the open one, so
        // the mode that holds the mark is the one cleared. The open mode is the fallback.
        const QString mode =
            client ? BrkGetters::appliedBrokerageViewModeForExchange(state, exchange).value_or(state.brokerageViewMode)
                   : masterMode.value_or(state.brokerageViewMode);
        emit(BrokerageApplyRules::removeAppliedBrokerageForExchange(state, exchange, mode));
        return;
    }
    // Nothing is emitted and the exchange is not marked as touched when the open mode does not
    // suit it.
    if (!BrkGetters::brokerageSupportsCurrentMode(state, exchange))
        return;
    emit(BrokerageApplyRules::withAppliedBrokerageForMode(state, m_touched, {exchange}, state.brokerageViewMode));
}

QCoro::Task<> UserFormTradingSteps::loadBrokerageSymbols(UserFormBloc&, UserFormEmitter emit, QString exchange) {
    const UserFormState state = emit.state();
    const std::optional<qint64> id = BrkExchanges::exchangeIdForName(state, exchange);
    // Without an id or a service the method ends before the loading flag is raised, so nothing is
    // left waiting.
    if (!id || *id < 1 || !m_services.getAllTradeSettingsSymbols)
        co_return;
    // Each load takes the next number, and a reply whose number is no longer the latest is
    // dropped. If exchange B is opened while A is loading, A's late reply neither lowers the flag
    // nor shows an error, and B's reply ends the loading.
    const quint64 load = ++m_symbolLoad;
    brkChange(emit, [](UserFormState& n) { n.isLoadingBrokerageSymbols = true; });
    Result<QList<TradeSetting>> symbols = co_await m_services.getAllTradeSettingsSymbols(int(*id));
    if (!emit.isActive() || load != m_symbolLoad)
        co_return;
    if (symbols.isFailure()) {
        const QString message = failureText(symbols.failure(), kSomethingWentWrong);
        brkChange(emit, [&](UserFormState& n) {
            n.isLoadingBrokerageSymbols = false;
            n.error = message;
        });
        co_return;
    }
    // Works on the state of the moment the reply arrives, not on the one read at the start, so
    // edits made during the load stay.
    emit.update([&](const UserFormState& s) {
        return withLoadedSymbols(s, exchange, symbols.value()).copyWith([](UserFormState& n) {
            n.isLoadingBrokerageSymbols = false;
        });
    });
}

UserFormState UserFormTradingSteps::withLoadedSymbols(const UserFormState& state, const QString& exchange,
                                                      const QList<TradeSetting>& symbols) {
    QList<BrokerageSymbolOption> options;
    options.reserve(symbols.size());
    // The options are built from the same list and in the same order as the settings stored beside
    // them. Their keys come from symbolKey, the form that ticks and applied marks use.
    for (const TradeSetting& symbol : symbols)
        options.append({BrkUtil::symbolKey(symbol), BrkUtil::symbolLabel(symbol)});
    return state.copyWith([&](UserFormState& n) {
        n.brokerageTradeSymbolSettings.insert(exchange, symbols);
        n.brokerageSymbolOptions.insert(exchange, options);
    });
}

void UserFormTradingSteps::onApplyBrokerageTable(const UserFormEmitter& emit, const ApplyBrokerageTableEvent& event) {
    const UserFormState state = emit.state();
    const QString mode = event.viewMode.trimmed().isEmpty() ? state.brokerageViewMode : event.viewMode;
    // Ticked symbols of an open exchange take the amounts. With an exchange open but no symbol
    // ticked, the amounts go to the ticked exchanges instead.
    const bool onSymbols = state.selectedBrokerageExchange && !state.selectedBrokerageSymbols.isEmpty();
    const QStringList exchanges =
        onSymbols ? QStringList{*state.selectedBrokerageExchange} : state.selectedBrokerageExchanges.values();
    if (exchanges.isEmpty())
        return;
    // The two single modes switch off each other's amount; another mode, such as "Both", takes
    // both.
    const bool turnover = mode != u"Lot Wise";
    const bool lot = mode != u"Turnover Wise";
    // The amounts are written into a copy first, because the apply call at the end works from the
    // values it finds in the state.
    UserFormState typed = state.copyWith([&](UserFormState& n) {
        for (const QString& exchange : exchanges) {
            if (onSymbols) {
                TextMap turnovers = n.symbolBrokerageData.value(exchange);
                TextMap lots = n.symbolLotBrokerageData.value(exchange);
                for (const QString& key : n.selectedBrokerageSymbols) {
                    // An empty input leaves the symbol's earlier amount in place. A typed one is
                    // stored as it is, without the raise to a floor that exchange rows get below.
                    if (turnover && !event.turnover.trimmed().isEmpty())
                        turnovers.insert(key, event.turnover.trimmed());
                    if (lot && !event.lot.trimmed().isEmpty())
                        lots.insert(key, event.lot.trimmed());
                }
                n.symbolBrokerageData.insert(exchange, turnovers);
                n.symbolLotBrokerageData.insert(exchange, lots);
                continue;
            }
            BrokerageData row = n.brokerageData.value(exchange);
            row.exchange = exchange;
            // An amount below the exchange's floor is raised to it.
            if (turnover && !event.turnover.trimmed().isEmpty()) {
                // With a floor of 10, "7" becomes the floor's text and "12" stays as typed. Text
                // that is not a number is kept too, as it cannot be compared.
                const auto floor = BrokerageFloorRules::effectiveTurnoverMinForExchange(n, exchange);
                const auto typedNumber = BrokerageNumber::parse(event.turnover);
                row.turnoverWise =
                    floor && typedNumber && *typedNumber < *floor ? floor->toText() : event.turnover.trimmed();
            }
            if (lot && !event.lot.trimmed().isEmpty()) {
                const auto floor = BrokerageFloorRules::effectiveLotMinForExchange(n, exchange);
                const auto typedNumber = BrokerageNumber::parse(event.lot);
                row.symbolWiseBrk =
                    floor && typedNumber && *typedNumber < *floor ? floor->toText() : event.lot.trimmed();
            }
            n.brokerageData.insert(exchange, row);
        }
    });
    // Left unset when whole exchanges are applied; for symbols it names exactly the ticked ones.
    std::optional<TextSetMap> targets;
    if (onSymbols) {
        TextSetMap map;
        map.insert(*state.selectedBrokerageExchange, state.selectedBrokerageSymbols);
        targets = map;
    }
    emit(BrokerageApplyRules::withAppliedBrokerageForMode(typed, m_touched, exchanges, mode, targets));
}

QCoro::Task<> UserFormTradingSteps::saveBrokerageStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormServices& services = bloc.services();
    UserFormState state = emit.state();
    // In edit mode the parent's limits must be known before the floor checks below can be relied
    // on, so a refusal ends the save here.
    if (state.isEditMode && bloc.parentProfileUserId(state)) {
        const std::optional<QString> refused = co_await bloc.ensureParentConstraintsLoaded(emit);
        if (!emit.isActive())
            co_return;
        if (refused) {
            bloc.emitError(emit, *refused);
            co_return;
        }
        // Loading the limits emits into the form, so the copy taken before the wait may be out of
        // date.
        state = emit.state();
    }
    // Only equity exchanges: their brokerage is written with the equity step.
    if (!UserFormBrokerageRequests::hasAllowedNonEquityExchange(state) &&
        !UserFormBrokerageRequests::allowedEquityExchanges(state).isEmpty()) {
        // Moves one step on but not past the last: with 5 steps, index 3 goes to 4 and 4 stays 4.
        emit(state.copyWith([](UserFormState& n) { n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1); }));
        co_return;
    }
    // The checks run from an allowed exchange without brokerage, through nothing applied, to an
    // amount that is too low. The first one that fails is shown and the rest are not reached.
    if (const std::optional<QString> missing = BrokerageFloorRules::missingBrokerageForAllowedExchangesError(state)) {
        bloc.emitError(emit, *missing);
        co_return;
    }
    if (UserFormBrokerageRequests::appliedExchangeIds(state).isEmpty()) {
        bloc.emitError(emit, kBrkApplyOne);
        co_return;
    }
    if (const std::optional<QString> low = BrokerageFloorRules::brokerageBelowMinErrorForApplied(state)) {
        bloc.emitError(emit, *low);
        co_return;
    }
    if (!state.isEditMode) {
        const UserFormState coerced = BrokerageApplyRules::coerceAppliedUnsetBrokerage(state);
        // Emitted just when something changed. The checks and the request further down read
        // emit.state(), so a change kept in this local alone would not be saved.
        if (!(coerced == state))
            emit(coerced);
        // A new user's sections are written to a draft, so without its id there is nothing to
        // write to.
        if (isBlank(coerced.draftId)) {
            bloc.emitError(emit, kDraftNotReady);
            co_return;
        }
        if (!BrkGetters::isClientBrokerageFlow(coerced)) {
            // A Master's applied exchanges carry their amounts down to every symbol; a symbol
            // read that fails stops the save rather than send part of an exchange.
            brkChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
            // Joins the flat set with the sets of each mode and drops repeats, so an exchange held
            // by just one of them is still carried to its symbols.
            QStringList names = coerced.appliedBrokerageExchanges.values();
            coerced.appliedBrokerageExchangesByViewMode.forEach([&](const QString&, const TextSet& set) {
                for (const QString& name : set)
                    if (!names.contains(name))
                        names.append(name);
            });
            for (const QString& name : names) {
                // Read anew in each round, because earlier rounds have emitted symbols and amounts
                // of their own.
                const UserFormState now = emit.state();
                // A present but empty set means the symbols were taken off one by one, so the
                // amounts are not copied back onto them. An exchange without an entry does get the
                // copy.
                if (now.appliedBrokerageSymbols.contains(name) && now.appliedBrokerageSymbols.value(name).isEmpty())
                    continue;
                // Symbols fetched earlier are reused; a read is made just for an exchange that has
                // none loaded.
                if (BrokerageApplyRules::loadedBrokerageSymbolIds(now, name).isEmpty()) {
                    const std::optional<qint64> id = BrkExchanges::exchangeIdForName(now, name);
                    if (!id || !m_services.getAllTradeSettingsSymbols)
                        continue;
                    Result<QList<TradeSetting>> symbols = co_await m_services.getAllTradeSettingsSymbols(int(*id));
                    if (!emit.isActive())
                        co_return;
                    if (symbols.isFailure()) {
                        const QString message = failureText(symbols.failure(), kSomethingWentWrong);
                        // The saving flag is lowered together with the message, or the form would
                        // stay busy after the stop. Symbols stored in earlier rounds remain in the
                        // state.
                        brkChange(emit, [&](UserFormState& n) {
                            n.isSavingSection = false;
                            n.error = message;
                        });
                        co_return;
                    }
                    if (symbols.value().isEmpty())
                        continue;
                    brkChange(emit,
                              [&](UserFormState& n) { n.brokerageTradeSymbolSettings.insert(name, symbols.value()); });
                }
                // Runs after the symbols are stored, since it copies onto loaded symbols, and uses
                // the latest state, which now includes them.
                emit(BrokerageApplyRules::copyAppliedExchangeOntoLoadedSymbols(emit.state(), {name}, false));
            }
            // Lowered before the checks below, so that an error found there does not leave the
            // form marked as saving.
            brkChange(emit, [](UserFormState& n) { n.isSavingSection = false; });
        }
    }
    state = emit.state();
    // Asked a second time because coercing and copying may have put amounts in the state that the
    // first check did not see.
    if (const std::optional<QString> low = BrokerageFloorRules::brokerageBelowMinErrorForApplied(state)) {
        bloc.emitError(emit, *low);
        co_return;
    }
    // Builds the request once just to see whether an exchange is left in it; an empty section is
    // reported and not written.
    if (UserFormBrokerageRequests::brokerage(state).exchanges.isEmpty()) {
        bloc.emitError(emit, kBrkNothingToSave);
        co_return;
    }
    const UserFormServices::UserSectionUpdate& update = state.userType == kMaster
                                                            ? services.updateUserDetailsMasterBrokerageSettings
                                                            : services.updateUserDetailsBrokerageSettings;
    const bool saved =
        co_await writeSection(bloc, emit, services.saveUserCreateDraftBrokerageSettings, update, true, true);
    // The ticks go after a successful save alone. After a failed one they stay, so the person can
    // correct and press again.
    if (saved && emit.isActive())
        brkChange(emit, [](UserFormState& n) {
            n.selectedBrokerageExchanges.clear();
            n.selectedBrokerageSymbols.clear();
        });
}

// ---- equity --------------------------------------------------------------------------------

void UserFormTradingSteps::onApplyEquity(const UserFormEmitter& emit, const ApplyEquitySettingsEvent& event) {
    using EqGetters = UserFormStateEquityGetters;
    const UserFormState state = emit.state();
    // An open exchange puts the whole apply on its symbols. Unlike the brokerage table, an empty
    // symbol selection is then an error and does not fall back to the ticked exchanges.
    const bool onSymbols = state.selectedEquityExchange.has_value();
    if (onSymbols ? state.selectedEquitySymbols.isEmpty() : state.selectedEquityExchanges.isEmpty()) {
        emit(state.copyWith(
            [](UserFormState& n) { n.error = QStringLiteral("Please select at least one row to apply."); }));
        return;
    }
    // Only the values typed go onto the ticked rows; what was there stays otherwise.
    const auto fill = [&](EquitySettingValues into) {
        // Goes through the fields by key, so a field listed in fieldKeys is covered here without
        // further code.
        for (const QString& key : EqGetters::fieldKeys()) {
            const QString typed = EqGetters::fieldValue(event.values, key).trimmed();
            if (!typed.isEmpty())
                into = EqGetters::withField(into, key, typed);
        }
        return into;
    };
    // Changes gather in this copy while state stays as it was, which lets an error further down
    // discard them all.
    UserFormState next = state.copy();
    if (onSymbols) {
        const QString exchange = *state.selectedEquityExchange;
        // Used for the error text alone: a row is named by its symbol, or by its key when the
        // symbol has no name.
        QHash<QString, QString> names;
        for (const TradeSetting& symbol : EqGetters::currentEquityTradeSymbols(state))
            names.insert(BrkUtil::symbolKey(symbol), symbol.symbol.value_or(QString()).trimmed());
        OrderedMap<QString, EquitySettingValues> symbols = state.equitySymbolData.value(exchange);
        TextSet applied = state.appliedEquitySymbols.value(exchange);
        for (const QString& key : state.selectedEquitySymbols) {
            const EquitySettingValues values = fill(symbols.value(key));
            const QString name = names.value(key).isEmpty() ? key : names.value(key);
            next.equitySymbolData.insert(exchange, symbols); // the rows filled so far, for the floors
            if (const auto error =
                    EqGetters::rowError(name, values, false, EqGetters::equitySymbolIntradayFloor(next, exchange, key),
                                        EqGetters::equitySymbolCarryForwardFloor(next, exchange, key))) {
                // Emits the original state with the message, not next. One bad row therefore drops
                // the values already filled for the rows before it, and the ticks stay for another
                // try.
                emit(state.copyWith([&](UserFormState& n) { n.error = *error; }));
                return;
            }
            // A row left empty is not stored, yet it is still marked as applied by the line after.
            if (!EqGetters::isEmpty(values))
                symbols.insert(key, values);
            applied.insert(key);
        }
        // The insert inside the loop runs before its row is filled, so the last row is missing
        // from next until the finished map is written here.
        next.equitySymbolData.insert(exchange, symbols);
        next.appliedEquitySymbols.insert(exchange, applied);
        next.selectedEquitySymbols.clear();
        emit(next);
        return;
    }
    // The same rule as for symbols: a row that fails its check emits the untouched state, and no
    // exchange of the selection is changed.
    for (const QString& exchange : state.selectedEquityExchanges) {
        const EquitySettingValues values = fill(state.equityExchangeData.value(exchange));
        if (const auto error =
                EqGetters::rowError(exchange, values, true, EqGetters::equityIntradayFloor(state, exchange),
                                    EqGetters::equityCarryForwardFloor(state, exchange))) {
            emit(state.copyWith([&](UserFormState& n) { n.error = *error; }));
            return;
        }
        next.equityExchangeData.insert(exchange, values);
        next.appliedEquityExchanges.insert(exchange);
    }
    next.selectedEquityExchanges.clear();
    emit(next);
}

QCoro::Task<> UserFormTradingSteps::saveEquityStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormServices& services = bloc.services();
    const UserFormState state = emit.state();
    const QStringList equity = UserFormBrokerageRequests::allowedEquityExchanges(state);
    // Ends the step. In edit mode the last step reports success; elsewhere the index moves on by
    // one and stops at the last. With 6 steps, index 5 sets isSuccess when editing and stays 5
    // when creating.
    const auto advance = [&] {
        brkChange(emit, [](UserFormState& n) {
            n.isSavingSection = false;
            n.selectedEquityExchange.reset();
            if (n.isEditMode && n.currentStep == n.totalSteps - 1)
                n.isSuccess = true;
            else
                n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
        });
    };
    // Without an allowed equity exchange there is nothing to write, so the step is passed without
    // a call to a service.
    if (equity.isEmpty()) {
        advance();
        co_return;
    }
    // Each allowed equity exchange has to be applied, not just some of them, because the request
    // builders leave out those that are not.
    QStringList unapplied;
    for (const QString& name : equity)
        if (!state.appliedEquityExchanges.contains(name))
            unapplied.append(name);
    if (!unapplied.isEmpty()) {
        bloc.emitError(emit, unapplied.size() == 1
                                 ? QStringLiteral("You allowed %1 but did not apply equity settings. Please select it "
                                                  "and press Apply.")
                                       .arg(unapplied.first())
                                 : QStringLiteral("You allowed %1 but did not apply equity settings. Please select "
                                                  "them and press Apply.")
                                       .arg(unapplied.join(QStringLiteral(", "))));
        co_return;
    }
    const UserFormServices::UserSectionUpdate& brokerage = state.userType == kMaster
                                                               ? services.updateUserDetailsMasterBrokerageSettings
                                                               : services.updateUserDetailsBrokerageSettings;
    // Two sections are written one after the other, and the form moves on when both are through.
    // If the second fails, the first has already gone out, and pressing again sends both.
    if (!co_await writeSection(bloc, emit, services.saveUserCreateDraftBrokerageSettings, brokerage, false))
        co_return;
    if (!emit.isActive())
        co_return;
    // Built from the state after the first write. With no interest values to send, this write is
    // skipped and the step still completes.
    if (!UserFormBrokerageRequests::equityTradeSettings(emit.state()).exchanges.isEmpty()) {
        if (!co_await writeSection(bloc, emit, services.saveUserCreateDraftTradeSettings,
                                   services.updateUserDetailsTradeSettings, false))
            co_return;
        if (!emit.isActive())
            co_return;
    }
    advance();
}

// ---- broker fees ---------------------------------------------------------------------------

UserFormState UserFormTradingSteps::withoutBrokerFee(const UserFormState& state, const QString& exchange,
                                                     const QString& symbol) {
    return state.copyWith([&](UserFormState& n) {
        // Collects the keys before removing them, so a container is not changed while it is
        // walked. Going by the matching rule takes in other spellings of the same exchange too.
        const auto matching = [&](const QStringList& keys) {
            QStringList out;
            for (const QString& key : keys)
                if (ExchangeNameRules::exchangeNamesMatch(key, exchange))
                    out.append(key);
            return out;
        };
        // Without a symbol the exchange loses its own fee and those of its symbols, values and
        // applied marks alike. Each of the four containers is matched separately, since each may
        // hold its own spelling.
        if (symbol.trimmed().isEmpty()) {
            for (const QString& key : matching(n.appliedBrokerFeeExchanges.values()))
                n.appliedBrokerFeeExchanges.remove(key);
            for (const QString& key : matching(n.brokerFeeExchangeData.keys()))
                n.brokerFeeExchangeData.remove(key);
            for (const QString& key : matching(n.brokerFeeSymbolData.keys()))
                n.brokerFeeSymbolData.remove(key);
            for (const QString& key : matching(n.appliedBrokerFeeSymbols.keys()))
                n.appliedBrokerFeeSymbols.remove(key);
            return;
        }
        // With a symbol just that symbol goes and the exchange's own fee stays. When the last
        // symbol leaves, the exchange key goes as well, so no empty set is left behind.
        for (const QString& key : matching(n.appliedBrokerFeeSymbols.keys())) {
            TextSet applied = n.appliedBrokerFeeSymbols.value(key);
            applied.remove(symbol);
            if (applied.isEmpty())
                n.appliedBrokerFeeSymbols.remove(key);
            else
                n.appliedBrokerFeeSymbols.insert(key, applied);
        }
        for (const QString& key : matching(n.brokerFeeSymbolData.keys())) {
            OrderedMap<QString, ClientBrokerFeeValues> values = n.brokerFeeSymbolData.value(key);
            // The typed values must go along with the mark; otherwise the old fee would still be
            // there if the symbol were applied again.
            values.remove(symbol);
            if (values.isEmpty())
                n.brokerFeeSymbolData.remove(key);
            else
                n.brokerFeeSymbolData.insert(key, values);
        }
    });
}

void UserFormTradingSteps::onFillBulkBrokerFees(UserFormBloc& bloc, const UserFormEmitter& emit,
                                                const FillBulkBrokerFeeTableEvent& event) {
    const UserFormState state = emit.state();
    const QString value = event.value.trimmed();
    if (value.isEmpty() || !BrkExchanges::hasBrokerFeeTableSelection(state))
        return;
    // Any mode other than "Lot Wise" fills the percentage side.
    const bool lot = event.viewMode == u"Lot Wise";
    // An entered fee is a number of 0 or more.
    const auto feesValid = [](const ClientBrokerFeeValues& values) {
        for (const QString& text : {values.brokeragePct, values.brokerLotWise}) {
            if (text.trimmed().isEmpty())
                continue;
            const std::optional<BrokerageNumber> number = BrokerageNumber::parse(text);
            if (!number || number->asDouble() < 0)
                return false;
        }
        return true;
    };
    // Sets one side of the fee and clears the master value of that same side; the other side keeps
    // both of its values.
    const auto filled = [&](ClientBrokerFeeValues values) {
        if (lot) {
            values.brokerLotWise = value;
            values.masterLotWise.clear();
        } else {
            values.brokeragePct = value;
            values.masterBrokeragePct.clear();
        }
        return values;
    };
    // A blank name counts as no open exchange and leads to the exchange table further down.
    const QString open = state.selectedBrokerFeeExchange.value_or(QString()).trimmed();
    UserFormState next = state.copy();
    if (!open.isEmpty()) {
        OrderedMap<QString, ClientBrokerFeeValues> symbols = state.brokerFeeSymbolData.value(open);
        bool any = false;
        for (const QString& symbol : state.selectedBrokerFeeSymbols) {
            const bool shows = lot ? BrkExchanges::brokerFeeShowsLotForSymbol(state, open, symbol)
                                   : BrkExchanges::brokerFeeShowsTurnoverForSymbol(state, open, symbol);
            // A symbol that does not show this side is passed over without a message. An error is
            // shown just when none of the ticked symbols can take the value.
            if (!shows)
                continue;
            any = true;
            symbols.insert(symbol, filled(symbols.value(symbol)));
        }
        if (!any) {
            bloc.emitError(emit, lot ? QStringLiteral("No lot-wise symbols in the current selection.")
                                     : QStringLiteral("No turnover-wise symbols in the current selection."));
            return;
        }
        TextSet applied = state.appliedBrokerFeeSymbols.value(open);
        // Goes through the whole selection, including symbols passed over above, so these are
        // checked with the values they had and become applied too. A failed check returns before
        // the emit, and nothing is changed.
        for (const QString& symbol : state.selectedBrokerFeeSymbols) {
            if (!feesValid(symbols.value(symbol))) {
                bloc.emitError(emit, kBrkFillAll);
                return;
            }
            applied.insert(symbol);
        }
        next.brokerFeeSymbolData.insert(open, symbols);
        next.appliedBrokerFeeSymbols.insert(open, applied);
        // Fees on symbols take the place of the exchange's own fee. Its mark goes but its value
        // stays in brokerFeeExchangeData, and clientBrokerFees ignores a value without a mark.
        for (const QString& key : state.appliedBrokerFeeExchanges.values())
            if (ExchangeNameRules::exchangeNamesMatch(key, open))
                next.appliedBrokerFeeExchanges.remove(key);
        emit(next);
        return;
    }
    const QStringList offered = BrkExchanges::brokerFeeExchanges(state);
    QStringList ticked;
    // Goes by the offered list, so an exchange that is still ticked but no longer offered is left
    // out, and the order is that of the table.
    for (const QString& exchange : offered)
        if (BrkExchanges::isBrokerFeeExchangeSelected(state, exchange))
            ticked.append(exchange);
    bool any = false;
    for (const QString& exchange : ticked) {
        const bool applies = lot ? BrkExchanges::hasAppliedLotBrokerageForExchange(state, exchange)
                                 : BrkExchanges::hasAppliedTurnoverBrokerageForExchange(state, exchange);
        // A fee needs brokerage applied on the same side. Ticked exchanges without it are passed
        // over as long as at least one other can take the value.
        if (!applies)
            continue;
        any = true;
        next.brokerFeeExchangeData.insert(exchange, filled(state.brokerFeeExchangeData.value(exchange)));
    }
    if (!any) {
        bloc.emitError(emit, lot ? QStringLiteral("No lot-wise exchanges in the current selection.")
                                 : QStringLiteral("No turnover-wise exchanges in the current selection."));
        return;
    }
    // Checks all ticked exchanges before the first is marked, so an invalid fee leaves the emitted
    // state free of half-made changes.
    for (const QString& exchange : ticked) {
        if (!feesValid(next.brokerFeeExchangeData.value(exchange))) {
            bloc.emitError(emit, kBrkFillAll);
            return;
        }
    }
    // The reverse of the symbol case: a fee on the exchange removes the fees of its symbols. This
    // covers each ticked exchange, also those that did not take the value above.
    for (const QString& exchange : ticked) {
        next.appliedBrokerFeeExchanges.insert(exchange);
        next.brokerFeeSymbolData.remove(exchange);
        next.appliedBrokerFeeSymbols.remove(exchange);
    }
    emit(next);
}

QCoro::Task<bool> UserFormTradingSteps::saveClientBrokerSections(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // True here means that nothing stands in the way, not that something was written; other kinds
    // of user have no such section.
    if (!isClientKind(state.userType))
        co_return true;
    // Nothing provided: the review names the section as missing.
    bool hasBroker = false;
    // The conversion comes first because it sets hasBroker; an empty broker gives 0 and so counts
    // as none. Fees without a broker do not end here but go on to the check below, which refuses
    // them.
    if (state.appliedBrokerFeeExchanges.isEmpty() &&
        (state.brokerUserId.trimmed().toLongLong(&hasBroker) < 1 || !hasBroker))
        co_return true;
    if (const std::optional<QString> problem = UserFormBrokerageRequests::brokerFeesError(state)) {
        bloc.emitError(emit, *problem);
        co_return false;
    }
    // The outcome of the write is passed on, so a caller can stop when it fails.
    co_return co_await writeSection(bloc, emit, bloc.services().saveUserCreateDraftClientBrokerFees,
                                    bloc.services().updateUserDetailsClientBrokerFees, false);
}

QCoro::Task<> UserFormTradingSteps::saveBrokerFeesStep(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // A missing broker is an error here even when no fees are applied, whereas
    // saveClientBrokerSections lets that case through. Nothing is written until the check passes.
    if (const std::optional<QString> problem = UserFormBrokerageRequests::brokerFeesError(state)) {
        bloc.emitError(emit, *problem);
        co_return;
    }
    co_await writeSection(bloc, emit, bloc.services().saveUserCreateDraftClientBrokerFees,
                          bloc.services().updateUserDetailsClientBrokerFees, true);
}

} // namespace brakenvale
