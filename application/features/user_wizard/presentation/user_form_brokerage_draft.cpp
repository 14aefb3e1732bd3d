// The wizard's brokerage from a returned draft: the exchanges' amounts and applied marks per
// view mode, their symbols' amounts, and the equity values that fill empty fields.
#include "features/user_wizard/presentation/user_form_brokerage_internal.h"

#include "core/utils/checked_number.h"
#include "core/utils/input_formatters.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>

namespace brakenvale {

using namespace user_form;

namespace {

// A JSON amount as the wizard's text: whole numbers without a fraction; none when absent, null
// or not a number.
std::optional<QString> brkJsonAmount(const QJsonValue& value) {
    const std::optional<double> read = realFromJson(value);
    if (!read)
        return std::nullopt;
    const double number = *read;
    if (std::floor(number) == number && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}

std::optional<qint64> brkJsonId(const QJsonValue& value) {
    bool ok = false;
    const qint64 id = value.isDouble() ? checkedExactWholeNumber(value.toDouble()).value_or(0)
                                       : value.toString().trimmed().toLongLong(&ok);
    if (value.isDouble())
        ok = checkedExactWholeNumber(value.toDouble()).has_value();
    return ok && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

// The exchange name of an id: from the trade settings, the allowed and offered exchanges, the
// exchange-setting options; empty when none names it.
QString brkExchangeNameForId(const UserFormState& state, qint64 id) {
    for (const TradeSetting& setting : state.brokerageTradeSettings)
        if (setting.exchangeId == id && !setting.exchange.trimmed().isEmpty())
            return setting.exchange.trimmed();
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
        if (!value.isEmpty() && field.trimmed().isEmpty())
            field = value;
    };
    if (incoming == EquitySettingValues{})
        return false;
    fill(into.intradayPerCr, incoming.intradayPerCr);
    fill(into.carryForwardPerCr, incoming.carryForwardPerCr);
    fill(into.interestPct, incoming.interestPct);
    fill(into.interestStartDay, incoming.interestStartDay);
    return true;
}

// Equity values of a returned draft fill what is still empty, exchange and symbol alike.
UserFormState brkSeedDraftEquity(const UserFormState& state, const QList<QJsonObject>& brokerage,
                                 const QList<QJsonObject>& trade) {
    if (brokerage.isEmpty() && trade.isEmpty())
        return state;
    UserFormState next = state;
    const auto visit = [&](const QJsonObject& map, bool tradeMap) {
        const std::optional<qint64> id = brkJsonId(map.value(u"exchange_id"));
        const QString name = id ? brkExchangeNameForId(next, *id) : QString();
        if (name.isEmpty())
            return;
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
            TextMap seed{{QStringLiteral("margin_type"), type}};
            for (const char* key : {"margin_pct", "margin_amt", "cf_margin_pct", "cf_margin_amt"})
                seed.insert(QLatin1String(key), brkJsonAmount(map.value(QLatin1String(key))).value_or(QString()));
            next.equityTradeMarginSeed.insert(name, seed);
        }
        EquitySettingValues exchange = next.equityExchangeData.value(name);
        if (brkMergeEquity(exchange, valuesOf(map))) {
            next.equityExchangeData.insert(name, exchange);
            next.appliedEquityExchanges.insert(name);
        }
        for (const QJsonValue& item : map.value(u"symbols").toArray()) {
            const QJsonObject symbol = item.toObject();
            const QString key = brkJsonAmount(symbol.value(u"symbol_id")).value_or(QString()).trimmed();
            if (key.isEmpty())
                continue;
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

} // namespace

namespace user_form {

// Every per-mode applied exchange is in the applied set.
UserFormState brkAppliedSynced(const UserFormState& state) {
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

// The brokerage a returned draft holds, laid on the state: each named exchange's amounts and
// its applied marks under the modes its type names (a Master's single mode leaves the other),
// and its symbols' amounts; then the equity values it holds fill empty fields.
UserFormState withDraftBrokerageApplied(const UserFormState& state) {
    const QList<QJsonObject> maps = brkDraftExchangeMaps(state, QStringLiteral("brokerage_settings"));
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
        BrokerageData row = next.brokerageData.contains(name) ? next.brokerageData.value(name)
                                                              : BrokerageData{name, label, QString(), QString()};
        row.brokerageType = label;
        if (const std::optional<QString> perCr = brkJsonAmount(map.value(u"brokerage_per_cr")))
            row.turnoverWise = *perCr;
        if (const std::optional<QString> perLot = brkJsonAmount(map.value(u"brokerage_per_lot")))
            row.symbolWiseBrk = *perLot;
        if (!client) {
            if (BrkUtil::matchesViewMode(label, kTurnoverMode))
                row.symbolWiseBrk.clear();
            else if (BrkUtil::matchesViewMode(label, kLotMode))
                row.turnoverWise.clear();
        }
        next.brokerageData.insert(name, row);
        const QString draftLabel = BrkUtil::apiTypeToLabel(BrkUtil::toDraftBrokerageType(type));
        const QStringList modes =
            draftLabel == kBothMode ? QStringList{kBothMode, kTurnoverMode, kLotMode} : QStringList{draftLabel};
        if (!client && (draftLabel == kTurnoverMode || draftLabel == kLotMode)) {
            const QString other = draftLabel == kTurnoverMode ? kLotMode : kTurnoverMode;
            TextSet set = next.appliedBrokerageExchangesByViewMode.value(other);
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
        TextSet symbols;
        for (const QJsonValue& item : map.value(u"symbols").toArray()) {
            const QJsonObject symbol = item.toObject();
            const QString key = brkJsonAmount(symbol.value(u"symbol_id")).value_or(QString()).trimmed();
            if (key.isEmpty())
                continue;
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
        if (symbols.isEmpty())
            continue;
        TextSet applied = next.appliedBrokerageSymbols.value(name);
        for (const QString& key : symbols)
            applied.insert(key);
        next.appliedBrokerageSymbols.insert(name, applied);
        for (const QString& mode : modes) {
            TextSetMap byExchange = next.appliedBrokerageSymbolsByViewMode.value(mode);
            TextSet set = byExchange.value(name);
            for (const QString& key : symbols)
                set.insert(key);
            byExchange.insert(name, set);
            next.appliedBrokerageSymbolsByViewMode.insert(mode, byExchange);
        }
    }
    next = brkAppliedSynced(next);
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
    if (next.isEditMode)
        next = BrkGetters::withAppliedBrokerageExchangesSelected(next);
    return next;
}

} // namespace user_form

UserFormState UserFormTradingSteps::withDraftBrokerage(const UserFormState& state, const UserCreateDraft& draft) {
    UserFormState carrying = state;
    carrying.draftPreview = draft;
    UserFormState next = withDraftBrokerageApplied(carrying);
    next.draftPreview = state.draftPreview;
    return next;
}

bool UserFormTradingSteps::brokerageUnchangedSince(const UserFormState& before, const UserFormState& now) {
    return before.brokerageData == now.brokerageData && before.symbolBrokerageData == now.symbolBrokerageData &&
           before.symbolLotBrokerageData == now.symbolLotBrokerageData &&
           before.equityExchangeData == now.equityExchangeData && before.equitySymbolData == now.equitySymbolData;
}

} // namespace brakenvale
