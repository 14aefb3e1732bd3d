/*
 * Carries the saved sections of an existing user into the wizard's state, so that editing starts
 * from the stored choices with their rows already ticked or applied. Numeric ids and optional
 * amounts go in; text comes out, keyed mostly by exchange name and held in a copy of the incoming
 * state. The allowed exchanges are handled first, because the later sections look names up in that
 * same copy and so see what was just written there. Entries whose exchange has no name yet are
 * skipped in the sections keyed by name. The saved details are also kept in a member while the
 * exchange choices are still empty.
 */
#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <cmath>

namespace brakenvale {

using namespace user_form;

namespace {

// A saved number in the wizard's text form: whole values without a fraction.
QString editAmountText(std::optional<double> value) {
    // No value becomes an empty text, which stays distinct from a saved zero: 0.0 gives "0".
    // Callers rely on this to tell a blank field from an amount of nothing.
    if (!value)
        return QString();
    // The size limit is tested before the cast, so the value is sure to fit a qint64. For example
    // 250.0 gives "250", while 0.125 falls through to the line below, as do infinity and NaN.
    if (std::floor(*value) == *value && std::abs(*value) < 1e15)
        return QString::number(qint64(*value));
    // Fifteen significant digits drop the binary noise of a double: 0.1 + 0.2 is written "0.3".
    return QString::number(*value, 'g', 15);
}

// Finds the name for an exchange id by trying three lists in turn and taking the first that is not
// blank. An empty result means no list can name the exchange, and the callers then skip that
// entry, since their maps are keyed by name.
QString editExchangeName(const UserFormState& state, qint64 exchangeId) {
    const QString id = QString::number(exchangeId);
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions)
        if (option.id == exchangeId && !option.name.trimmed().isEmpty())
            return option.name.trimmed();
    // The resolved allowed items are asked before the plain list of choices. Their ids are text,
    // so they are trimmed and compared with the number's text form.
    for (const ExchangeAllowItem& item : UserFormStateExchangeGetters::resolveAllowedExchangeItems(state))
        if (item.exchangeId.trimmed() == id && !item.exchangeName.trimmed().isEmpty())
            return item.exchangeName.trimmed();
    for (const ExchangeAllowItem& item : state.exchangeAllowItems)
        if (item.exchangeId.trimmed() == id && !item.exchangeName.trimmed().isEmpty())
            return item.exchangeName.trimmed();
    return QString();
}

} // namespace

// Works section by section on a copy and returns it; the caller's state is not changed and nothing
// is emitted here. Apart from the exchange allow list, a section counts only when its key is among
// the section keys, so a section that was not asked for cannot overwrite what the state holds.
UserFormState UserFormTradingSteps::applyEditSections(const UserFormState& state, const UserDetailsForEdit& details) {
    // Before the exchange choices arrive, sections of exchanges named by id alone are left out:
    // the choices' load applies them all again.
    if (state.exchangeAllowItems.isEmpty())
        m_editSections = details;
    const UserDetailsSectionsModel& sections = details.details.sections;
    const QStringList& keys = details.sectionKeys;
    UserFormState next = state;

    // Exchange allow: the allowed entries with their allowed groups (all of them when none is
    // flagged), by name; a client keeps one group, a Master its catalogue defaults.
    if (!sections.exchangeAllow.isEmpty()) {
        // Worked out before the loop because each entry looks here first for its group names.
        const QList<ExchangeAllowItem> confirmed =
            EditExchangeAllowSeedUtil::confirmedItems(next.exchangeAllowItems, sections.exchangeAllow);
        TextSet selected;
        OrderedMap<QString, QStringList> groups;
        for (const UserDetailsExchangeAllowEntry& entry : sections.exchangeAllow) {
            if (!entry.isAllowed)
                continue;
            const QString id = QString::number(entry.exchangeId);
            selected.insert(id);
            QStringList ids = entry.allowedGroupIds();
            if (ids.isEmpty())
                for (const UserDetailsExchangeAllowGroup& group : entry.groups)
                    ids.append(QString::number(group.groupId));
            // A confirmed item is preferred to the same exchange in the list of choices. When
            // neither has it, the empty item offers no groups, and the names below come from the
            // saved entry itself.
            const ExchangeAllowItem item = [&] {
                for (const ExchangeAllowItem& c : confirmed)
                    if (c.exchangeId == id)
                        return c;
                for (const ExchangeAllowItem& c : next.exchangeAllowItems)
                    if (c.exchangeId == id)
                        return c;
                return ExchangeAllowItem{};
            }();
            QStringList names;
            // A group's name is taken from the item, then from the saved entry, and failing both
            // the id stands in for it. A group 7 without any name is therefore kept as "7" and not
            // lost.
            for (const QString& groupId : ids) {
                QString name;
                for (const ExchangeAllowGroupOption& g : item.groups)
                    if (g.id == groupId)
                        name = g.name.trimmed();
                for (const UserDetailsExchangeAllowGroup& g : entry.groups)
                    if (name.isEmpty() && QString::number(g.groupId) == groupId)
                        name = g.groupName.value_or(QString()).trimmed();
                names.append(name.isEmpty() ? groupId : name);
            }
            // The first group in the saved order is the one that stays.
            if (isClientKind(next.userType) && names.size() > 1)
                names = QStringList{names.first()};
            // The defaults are read from the list of choices, not from the confirmed items. Each
            // goes to the front, so defaults A then B with a saved C end as B, A, C; the contains
            // check keeps a saved default from appearing twice.
            if (next.userType == kMaster)
                for (const ExchangeAllowItem& c : next.exchangeAllowItems)
                    if (c.exchangeId == id)
                        for (const ExchangeAllowGroupOption& g : c.groups)
                            if (g.isDefault && !g.name.trimmed().isEmpty() && !names.contains(g.name.trimmed()))
                                names.prepend(g.name.trimmed());
            // An allowed exchange without a single group stays selected but gets no entry in the
            // group map.
            if (!names.isEmpty())
                groups.insert(id, names);
        }
        // The three results replace what the state held and are not merged with it, so an exchange
        // missing from the saved list loses its earlier selection.
        next.selectedExchanges = selected;
        next.exchangeGroups = groups;
        next.confirmedAllowedExchanges = confirmed;
    }

    // Exchange settings: a row per named exchange, the applied rows ticked.
    if (keys.contains(u"exchange_settings") && !sections.exchangeSettings.isEmpty()) {
        TextSet rows;
        for (const auto& [id, constraint] : sections.exchangeSettings) {
            const QString name = editExchangeName(next, constraint.exchangeId);
            if (name.isEmpty())
                continue;
            // Starting from the row already held keeps its other columns; only the two keys
            // written below change.
            TextMap row = next.exchangeSettingTableData.value(name);
            row.insert(QStringLiteral("profitSquareOff"), QString::number(constraint.profitSquareOff));
            row.insert(QStringLiteral("timeRestriction"), QString::number(constraint.slLimitTimeRestriction));
            next.exchangeSettingTableData.insert(name, row);
            rows.insert(name);
        }
        // Only exchanges that could be named are ticked. If none could, the earlier ticks are
        // still replaced, by an empty set.
        next.selectedExchangeSettingRows = rows;
    }

    if (keys.contains(u"high_low_trade_limit") && !sections.highLowTradeLimit.isEmpty()) {
        // These ticks are held by exchange id and not by name, so no lookup is needed and no entry
        // is skipped for want of a name.
        next.selectedTradeLimits.clear();
        for (const UserDetailsHighLowTradeLimitEntry& entry : sections.highLowTradeLimit)
            if (entry.isEnabled)
                next.selectedTradeLimits.insert(QString::number(entry.exchangeId));
    }

    // Brokerage: each saved exchange's amounts, applied under the mode its type names.
    if (keys.contains(u"brokerage_settings")) {
        for (const UserDetailsBrokerageSettingEntry& entry : sections.brokerageSettings) {
            const QString name = editExchangeName(next, entry.exchangeId);
            if (name.isEmpty())
                continue;
            const QString type = BrokerageTradeSettingsUtil::toDraftBrokerageType(entry.brokerageType);
            const QString mode = BrokerageTradeSettingsUtil::apiTypeToLabel(type);
            // One of these two amounts is enough to treat the entry as equity. The other then
            // becomes blank: 50 intraday with no carry forward gives "50" and "". Leaving the loop
            // early keeps the exchange out of the ordinary brokerage maps.
            if (entry.intradayPerCr || entry.carryForwardPerCr) {
                // An equity exchange's brokerage.
                EquitySettingValues values = next.equityExchangeData.value(name);
                values.intradayPerCr = entry.intradayPerCr ? QString::number(*entry.intradayPerCr) : QString();
                values.carryForwardPerCr =
                    entry.carryForwardPerCr ? QString::number(*entry.carryForwardPerCr) : QString();
                next.equityExchangeData.insert(name, values);
                next.appliedEquityExchanges.insert(name);
                continue;
            }
            BrokerageData row = next.brokerageData.value(name);
            row.exchange = name;
            row.brokerageType = mode;
            // An amount missing from the entry leaves the row's earlier text alone, unlike the
            // equity branch above, which blanks it.
            if (entry.brokeragePerCr)
                row.turnoverWise = QString::number(*entry.brokeragePerCr);
            if (entry.brokeragePerLot)
                row.symbolWiseBrk = QString::number(*entry.brokeragePerLot);
            next.brokerageData.insert(name, row);
            next.appliedBrokerageExchanges.insert(name);
            // The set for this mode is taken out, extended and put back, so exchanges applied
            // earlier under the same mode remain in it.
            TextSet byMode = next.appliedBrokerageExchangesByViewMode.value(mode);
            byMode.insert(name);
            next.appliedBrokerageExchangesByViewMode.insert(mode, byMode);
            TextSet symbols;
            TextMap turnovers = next.symbolBrokerageData.value(name);
            TextMap lots = next.symbolLotBrokerageData.value(name);
            for (const UserDetailsBrokerageSettingSymbolEntry& symbol : entry.symbols) {
                const QString key = QString::number(symbol.symbolId);
                // The symbol counts as applied even when it carries neither amount.
                symbols.insert(key);
                if (symbol.brokeragePerCr)
                    turnovers.insert(key, QString::number(*symbol.brokeragePerCr));
                if (symbol.brokeragePerLot)
                    lots.insert(key, QString::number(*symbol.brokeragePerLot));
            }
            if (!symbols.isEmpty()) {
                next.appliedBrokerageSymbols.insert(name, symbols);
                next.symbolBrokerageData.insert(name, turnovers);
                next.symbolLotBrokerageData.insert(name, lots);
            }
        }
        // Runs after the brokerage entries so that the equity values they wrote are already in
        // place and the interest can be added to them.
        for (const UserDetailsTradeSettingEntry& entry : sections.tradeSettings) {
            const QString name = editExchangeName(next, entry.exchangeId);
            if (name.isEmpty() || !entry.isApplied)
                continue;
            // Missing margin numbers are seeded as empty texts. A blank margin type seeds nothing,
            // yet the interest below is still taken from the entry.
            if (const QString type = entry.values.marginType.value_or(QString()).trimmed(); !type.isEmpty())
                next.equityTradeMarginSeed.insert(
                    name, TextMap{{QStringLiteral("margin_type"), type},
                                  {QStringLiteral("margin_pct"), editAmountText(entry.values.marginPct)},
                                  {QStringLiteral("margin_amt"), editAmountText(entry.values.marginAmt)},
                                  {QStringLiteral("cf_margin_pct"), editAmountText(entry.values.cfMarginPct)},
                                  {QStringLiteral("cf_margin_amt"), editAmountText(entry.values.cfMarginAmt)}});
            // The saved interest fills what is still blank, and an exchange that holds any was
            // applied: its equity settings were saved, so the step does not ask for them again.
            const QString interest = editAmountText(entry.values.interestPctPerAnnum);
            const QString startDay =
                entry.values.interestStartDay ? QString::number(*entry.values.interestStartDay) : QString();
            // An interest of 0 reads "0" and so still marks the exchange as applied; only when
            // both values are absent is it passed over.
            if (interest.isEmpty() && startDay.isEmpty())
                continue;
            EquitySettingValues values = next.equityExchangeData.value(name);
            if (values.interestPct.trimmed().isEmpty())
                values.interestPct = interest;
            if (values.interestStartDay.trimmed().isEmpty())
                values.interestStartDay = startDay;
            next.equityExchangeData.insert(name, values);
            next.appliedEquityExchanges.insert(name);
        }
    }

    if (keys.contains(u"spread_settings") && !sections.spreadSettings.isEmpty())
        next.spreadSettingSymbols = user_form::spreadRowsOf(sections.spreadSettings);

    // Broker fees: the broker and the fees of each saved exchange, applied.
    if (keys.contains(u"client_broker_fees") && sections.clientBrokerFees) {
        const UserDetailsClientBrokerFees& fees = *sections.clientBrokerFees;
        // A missing, zero or negative id leaves the broker already in the state.
        if (fees.brokerUserId && *fees.brokerUserId > 0)
            next.brokerUserId = QString::number(*fees.brokerUserId);
        for (const UserDetailsClientBrokerFeesExchangeEntry& entry : fees.exchanges) {
            const QString name = editExchangeName(next, entry.exchangeId);
            if (name.isEmpty())
                continue;
            ClientBrokerFeeValues values = next.brokerFeeExchangeData.value(name);
            // Both fees are overwritten, so an absent one becomes blank. The remaining fields of
            // the values come from what was held before.
            values.brokeragePct = editAmountText(entry.brokerPerCr);
            values.brokerLotWise = editAmountText(entry.brokerPerLot);
            next.brokerFeeExchangeData.insert(name, values);
            next.appliedBrokerFeeExchanges.insert(name);
        }
    }
    return next;
}

} // namespace brakenvale
