/*
 * Reads the brokerage exchanges out of one saved section of a user draft. draftBrokerageExchanges
 * finds the section by its key and hands each object in its "exchanges" array to draftExchange,
 * which collects the settings and the symbols. Amounts become display text through draftAmount,
 * while exchange ids become whole numbers. A value that cannot be read is left unset or blank and
 * does not stop the rest.
 */
#include "features/users/domain/user_create_draft_brokerage.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace brakenvale {
namespace {

std::optional<QString> draftAmount(const QJsonValue& value) {
    const std::optional<double> read = realFromJson(value);
    if (!read)
        return std::nullopt;
    const double number = *read;
    // Whole numbers print without an exponent or decimals, so 250.0 gives "250". The bound keeps
    // the cast within qint64; larger and fractional numbers take the 15-digit form below.
    if (std::floor(number) == number && std::abs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 15);
}

std::optional<qint64> draftExchangeId(const QJsonValue& value) {
    // The id may arrive as a number or as text, and either way must be at least 1; "0" gives none.
    if (value.isDouble()) {
        const std::optional<qint64> id = checkedExactWholeNumber(value.toDouble());
        return id && *id >= 1 ? id : std::nullopt;
    }
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

DraftBrokerageAmounts draftAmounts(const QJsonObject& map) {
    DraftBrokerageAmounts amounts;
    amounts.brokeragePerCr = draftAmount(map.value(u"brokerage_per_cr"));
    amounts.brokeragePerLot = draftAmount(map.value(u"brokerage_per_lot"));
    amounts.intradayPerCr = draftAmount(map.value(u"intraday_per_cr"));
    amounts.carryForwardPerCr = draftAmount(map.value(u"carry_forward_per_cr"));
    amounts.interestPctPerAnnum = draftAmount(map.value(u"interest_pct_per_annum"));
    amounts.interestStartDay = draftAmount(map.value(u"interest_start_day"));
    return amounts;
}

DraftBrokerageExchange draftExchange(const QJsonObject& map) {
    DraftBrokerageExchange exchange;
    exchange.exchangeId = draftExchangeId(map.value(u"exchange_id"));
    exchange.brokerageType = map.value(u"brokerage_type").toString();
    exchange.sourceBrokerageType = map.value(u"source_brokerage_type").toString();
    exchange.amounts = draftAmounts(map);
    exchange.marginType = map.value(u"margin_type").toString().trimmed();
    // Margins fall back to blank text, whereas the brokerage amounts above stay unset, so the two
    // show absence differently.
    exchange.marginPct = draftAmount(map.value(u"margin_pct")).value_or(QString());
    exchange.marginAmt = draftAmount(map.value(u"margin_amt")).value_or(QString());
    exchange.cfMarginPct = draftAmount(map.value(u"cf_margin_pct")).value_or(QString());
    exchange.cfMarginAmt = draftAmount(map.value(u"cf_margin_amt")).value_or(QString());
    for (const QJsonValue& item : map.value(u"symbols").toArray()) {
        const QJsonObject symbol = item.toObject();
        // Reading the id as an amount turns a numeric 42 into "42". Entries without a readable id
        // are dropped, as nothing could be keyed to them.
        const QString key = draftAmount(symbol.value(u"symbol_id")).value_or(QString()).trimmed();
        if (!key.isEmpty())
            exchange.symbols.append({key, draftAmounts(symbol)});
    }
    return exchange;
}

} // namespace

QList<DraftBrokerageExchange> draftBrokerageExchanges(const UserCreateDraft& draft, const QString& sectionKey) {
    QList<DraftBrokerageExchange> out;
    const std::optional<QJsonObject> payload = draft.sectionPayload(sectionKey);
    if (!payload)
        return out;
    // A missing or non-array "exchanges" gives an empty list. An exchange whose id cannot be read
    // is still returned, with its id unset.
    for (const QJsonValue& item : payload->value(u"exchanges").toArray())
        if (item.isObject())
            out.append(draftExchange(item.toObject()));
    return out;
}

} // namespace brakenvale
