/*
 * Turns the selected rows of the tab into one save request, grouped by exchange. buildRequest
 * first runs applyFormUpdates, which writes the resolved type and the bulk intraday figures into
 * copies of the selected rows, then walks the selected ids and collects values in one builder per
 * exchange. A second pass gives a type and intraday values to exchanges whose symbols were
 * selected without the exchange row, and build() turns the builders into payloads. That pass must
 * come after the id loop, because an exchange row may be selected after its symbols.
 */
#include "features/user_details/domain/user_trade_margin_update.h"

#include <QHash>

namespace brakenvale {

namespace {

// One exchange's part of the body while it is built.
struct TradeMarginExchangeBuilder {
    qint64 exchangeId = 0;
    std::optional<QString> marginType;
    std::optional<double> marginPct;
    std::optional<double> marginAmt;
    std::optional<double> cfMarginPct;
    std::optional<double> cfMarginAmt;
    // Set once the exchange has its final type and intraday values; the second pass of
    // buildRequest skips builders that have it.
    bool hasExchangeValues = false;
    QList<UpdateUserTradeSettingsSymbolPayload> symbols;

    // Takes the API type, not the label. A zero becomes no value, so it is left out of the body:
    // "AMOUNT" with amount 0 and percentage 5 sets neither side. "BOTH" keeps its figures for the
    // combined list alone.
    void setExchangeCfMargins(bool combined, const QString& type, double cfAmount, double cfPercentage) {
        const QString t = type.trimmed().toUpper();
        const auto nonZero = [](double value) { return value != 0 ? std::optional<double>(value) : std::nullopt; };
        if (t == u"PERCENTAGE") {
            cfMarginPct = nonZero(cfPercentage);
            cfMarginAmt.reset();
        } else if (t == u"AMOUNT") {
            cfMarginPct.reset();
            cfMarginAmt = nonZero(cfAmount);
        } else if (t == u"BOTH") {
            cfMarginPct = combined ? nonZero(cfPercentage) : std::nullopt;
            cfMarginAmt = combined ? nonZero(cfAmount) : std::nullopt;
        }
    }

    // Gives none for a builder that received neither a type nor a symbol. An id such as "5_0"
    // leaves one like that, since its builder is created before the symbol id is checked.
    std::optional<UpdateUserTradeSettingsExchangePayload> build() const {
        if (!marginType && symbols.isEmpty())
            return std::nullopt;
        UpdateUserTradeSettingsExchangePayload payload;
        payload.exchangeId = exchangeId;
        payload.marginType = marginType;
        payload.marginPct = marginPct;
        payload.marginAmt = marginAmt;
        payload.cfMarginPct = cfMarginPct;
        payload.cfMarginAmt = cfMarginAmt;
        payload.symbols = symbols;
        return payload;
    }
};

// The id prefix counts as well as the flag, so a row with an "exchange_" id is never taken for a
// symbol row.
bool isTradeMarginExchangeRow(const UserTradeMargin& row) {
    return row.isExchangeRow || row.id.startsWith(u"exchange_");
}

} // namespace

// Falls back to "PERCENTAGE" for a label it does not know, a blank one included. The comparison is
// exact in case.
QString UserTradeMarginUpdateMapper::marginTypeUiToApi(const QString& label) {
    const QString trimmed = label.trimmed();
    if (trimmed == trade_settings::TradeMarginTypeLabels::amountWise())
        return QStringLiteral("AMOUNT");
    if (trimmed == trade_settings::TradeMarginTypeLabels::both())
        return QStringLiteral("BOTH");
    return QStringLiteral("PERCENTAGE");
}

QString UserTradeMarginUpdateMapper::resolveMarginTypeUi(const UserTradeMargin& row, const QString& viewMode,
                                                         bool combined) {
    using Labels = trade_settings::TradeMarginTypeLabels;
    // Blank has to become none here: normalizeMarginTypeLabel would turn it into "Percentage
    // Wise", and the fallbacks below would never be reached.
    const auto normalized = [](const QString& text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return TradeMarginSettingsUtil::normalizeMarginTypeLabel(trimmed);
    };
    const std::optional<QString> view = normalized(viewMode);
    const std::optional<QString> own = normalized(row.marginTypeLabel);
    if (combined)
        return view ? *view : own.value_or(Labels::percentageWise());
    // For a client, a one-sided view overrides the row's own label. With the view "Both" the row
    // decides: "Amount Wise" stays, while "Both" is reduced to "Percentage Wise".
    if (view && (*view == Labels::percentageWise() || *view == Labels::amountWise()))
        return *view;
    if (own == Labels::both())
        return Labels::percentageWise();
    if (own)
        return *own;
    // Reached only by a client row without a label, when the view names no single side.
    return view.value_or(Labels::percentageWise());
}

// "exchange_5" gives exchange 5 and "5_12" gives symbol 12 of exchange 5. "5_x" still gives
// exchange 5, but without a symbol id, so the caller has to check the symbol id before using it.
std::optional<UserTradeMarginRowRef> UserTradeMarginUpdateMapper::parseRowId(const QString& rowId) {
    bool ok = false;
    if (rowId.startsWith(u"exchange_")) {
        // 9 is the length of "exchange_".
        const qint64 id = rowId.mid(9).toLongLong(&ok);
        if (!ok || id <= 0)
            return std::nullopt;
        return UserTradeMarginRowRef{id, std::nullopt, true};
    }
    const qsizetype split = rowId.indexOf(u'_');
    // Covers both a missing underscore (-1) and a leading one (0), which leaves no exchange id.
    if (split <= 0)
        return std::nullopt;
    const qint64 exchangeId = rowId.left(split).toLongLong(&ok);
    if (!ok || exchangeId <= 0)
        return std::nullopt;
    const qint64 symbolId = rowId.mid(split + 1).toLongLong(&ok);
    return UserTradeMarginRowRef{exchangeId, ok ? std::optional<qint64>(symbolId) : std::nullopt, false};
}

QList<UserTradeMargin> UserTradeMarginUpdateMapper::applyFormUpdates(bool combined, std::optional<double> bulkAmount,
                                                                     std::optional<double> bulkPercentage,
                                                                     const QString& viewMode,
                                                                     const QList<UserTradeMargin>& rows,
                                                                     const QStringList& selectedIds) {
    QList<UserTradeMargin> out;
    out.reserve(rows.size());
    for (const UserTradeMargin& row : rows) {
        if (!selectedIds.contains(row.id)) {
            out.append(row);
            continue;
        }
        const QString label = resolveMarginTypeUi(row, viewMode, combined);
        const QString type = marginTypeUiToApi(label);
        // A bulk figure is passed on only for a side the type covers. With "AMOUNT", bulk amount
        // 500 and bulk percentage 10, the row gets 500 and keeps its old percentage.
        const std::optional<double> amount = type != u"PERCENTAGE" ? bulkAmount : std::nullopt;
        const std::optional<double> percentage = type != u"AMOUNT" ? bulkPercentage : std::nullopt;
        // The last two arguments are none because the form has no bulk carry-forward values; the
        // row's own are kept.
        out.append(row.withValues(label, percentage, amount, std::nullopt, std::nullopt));
    }
    return out;
}

UpdateUserTradeSettingsSectionRequest
UserTradeMarginUpdateMapper::buildRequest(bool combined, std::optional<double> bulkAmount,
                                          std::optional<double> bulkPercentage, const QString& viewMode,
                                          const QList<UserTradeMargin>& rows, const QStringList& selectedIds) {
    const QList<UserTradeMargin> updated =
        applyFormUpdates(combined, bulkAmount, bulkPercentage, viewMode, rows, selectedIds);
    // Both maps point into `updated`, which must stay unchanged and alive as long as they are
    // used.
    QHash<QString, const UserTradeMargin*> byId;
    QHash<qint64, const UserTradeMargin*> exchangeRows;
    for (const UserTradeMargin& row : updated) {
        byId.insert(row.id, &row);
        if (isTradeMarginExchangeRow(row))
            exchangeRows.insert(row.exchangeId, &row);
    }

    QList<TradeMarginExchangeBuilder> builders;
    // Holds positions instead of pointers, because appending to `builders` can move its elements.
    // For the same reason a reference from builderOf is good only until the next new exchange is
    // added.
    QHash<qint64, qsizetype> builderAt;
    const auto builderOf = [&builders, &builderAt](qint64 exchangeId) -> TradeMarginExchangeBuilder& {
        const auto found = builderAt.constFind(exchangeId);
        if (found != builderAt.constEnd())
            return builders[*found];
        // Must run before the append, while the size is still the position the new builder will
        // take.
        builderAt.insert(exchangeId, builders.size());
        TradeMarginExchangeBuilder created;
        created.exchangeId = exchangeId;
        builders.append(created);
        return builders.last();
    };

    for (const QString& id : selectedIds) {
        const std::optional<UserTradeMarginRowRef> ref = parseRowId(id);
        // The lookup goes to the updated rows, so a symbol's intraday figures below already
        // include the bulk ones.
        const UserTradeMargin* row = byId.value(id);
        if (!ref || !row)
            continue;
        TradeMarginExchangeBuilder& builder = builderOf(ref->exchangeId);
        const QString type = marginTypeUiToApi(resolveMarginTypeUi(*row, viewMode, combined));
        if (ref->isExchange) {
            builder.marginType = type;
            // The side outside the type is left out; the other takes the bulk figure, else the
            // row's. "AMOUNT" with no bulk amount and a row amount of 300 sends 300 and no
            // percentage.
            builder.marginAmt = type == u"PERCENTAGE"
                                    ? std::nullopt
                                    : std::optional<double>(bulkAmount.value_or(row->intradayMarginAmount));
            builder.marginPct = type == u"AMOUNT"
                                    ? std::nullopt
                                    : std::optional<double>(bulkPercentage.value_or(row->intradayMarginPercentage));
            builder.hasExchangeValues = true;
            builder.setExchangeCfMargins(combined, type, row->carryForwardMarginAmount,
                                         row->carryForwardMarginPercentage);
            continue;
        }
        if (!ref->symbolId || *ref->symbolId <= 0)
            continue;
        // A provisional type: it does not replace that of an exchange row selected earlier, and is
        // overwritten by one selected later or by the second pass.
        if (!builder.marginType)
            builder.marginType = type;
        UpdateUserTradeSettingsSymbolPayload symbol;
        symbol.symbolId = *ref->symbolId;
        if (type != u"AMOUNT")
            symbol.marginPct = row->intradayMarginPercentage;
        if (type != u"PERCENTAGE")
            symbol.marginAmt = row->intradayMarginAmount;
        // "BOTH" sends each carry-forward side that is not zero: percentage 0 and amount 200 send
        // the amount alone.
        const bool bothOnCombined = type == u"BOTH" && combined;
        if ((type == u"PERCENTAGE" || bothOnCombined) && row->carryForwardMarginPercentage != 0)
            symbol.cfMarginPct = row->carryForwardMarginPercentage;
        if ((type == u"AMOUNT" || bothOnCombined) && row->carryForwardMarginAmount != 0)
            symbol.cfMarginAmt = row->carryForwardMarginAmount;
        builder.symbols.append(symbol);
    }

    // Symbols saved without their exchange row: the exchange's type and intraday values come
    // from its row, or from a symbol row of the exchange when the tab holds no exchange row.
    for (TradeMarginExchangeBuilder& builder : builders) {
        if (builder.hasExchangeValues || builder.symbols.isEmpty())
            continue;
        const UserTradeMargin* source = exchangeRows.value(builder.exchangeId);
        QString label;
        if (source) {
            label = resolveMarginTypeUi(*source, viewMode, combined);
        } else {
            // Without an exchange row the type comes from the view mode, and the rows searched
            // below supply only the figures.
            const QString view = viewMode.trimmed();
            label = view.isEmpty() ? trade_settings::TradeMarginTypeLabels::percentageWise()
                                   : trade_settings::TradeMarginTypeLabels::fromApi(view);
            const UserTradeMargin* anySymbol = nullptr;
            for (const UserTradeMargin& row : updated) {
                if (row.exchangeId != builder.exchangeId || isTradeMarginExchangeRow(row))
                    continue;
                if (!anySymbol)
                    anySymbol = &row;
                // An unselected symbol row is preferred because it holds no bulk figures. If
                // "5_12" is saved with a bulk percentage of 10 and "5_13" stays unselected at 4,
                // the exchange is sent 4. When the exchange's symbol rows are all selected, the
                // first one is used.
                if (!selectedIds.contains(row.id)) {
                    source = &row;
                    break;
                }
            }
            if (!source)
                source = anySymbol;
        }
        const QString type = marginTypeUiToApi(label);
        builder.marginType = type;
        // With no source row the type is sent without figures. Carry-forward values are not filled
        // in by this pass.
        builder.marginAmt =
            source && type != u"PERCENTAGE" ? std::optional<double>(source->intradayMarginAmount) : std::nullopt;
        builder.marginPct =
            source && type != u"AMOUNT" ? std::optional<double>(source->intradayMarginPercentage) : std::nullopt;
        builder.hasExchangeValues = true;
    }

    UpdateUserTradeSettingsSectionRequest request;
    for (const TradeMarginExchangeBuilder& builder : builders)
        if (std::optional<UpdateUserTradeSettingsExchangePayload> payload = builder.build())
            request.exchanges.append(std::move(*payload));
    return request;
}

} // namespace brakenvale
