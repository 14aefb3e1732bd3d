/*
 * Holds the ticket's rules that need no network: which price to show for a placed order, whether
 * limits count in lots or units, the required margin, and the wording of errors and client names.
 * The functions work only on their arguments or their own fields, and fall back in a fixed order
 * when a value is blank or zero.
 */
#include "features/order_entry/domain/order_entry_types.h"

#include "core/utils/decimal_amount.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace brakenvale {

namespace {

// Compares texts, so a blank, a dash and the listed spellings of zero all count as no price.
bool placedPriceMeaningful(const QString& value) {
    const QString t = value.trimmed();
    return !t.isEmpty() && t != QStringLiteral("—") && t != u"0" && t != u"0.0" && t != u"0.00";
}

} // namespace

QString PlacedOrder::displayPrice() const {
    const QString type = orderType.trimmed().toUpper();
    // A filled order is shown at the price it was filled at, whatever limit it was placed with.
    const QString state = status.trimmed().toUpper();
    // A "LIMIT" order placed at 100 and filled at an average of 99.50 shows 99.50. If neither fill
    // price is meaningful, the rules below still apply.
    if (state == u"FILLED" || state == u"EXECUTED" || state == u"COMPLETE" || state == u"COMPLETED")
        for (const QString* filled : {&averagePrice, &rawPrice})
            if (placedPriceMeaningful(*filled))
                return filled->trimmed();
    if ((type == u"MARKET" || type == u"MKT") && placedPriceMeaningful(rawPrice))
        return rawPrice.trimmed();
    if ((type == u"SL" || type == u"STOP" || type == u"STOP_LOSS" || type == u"STOPLOSS") &&
        placedPriceMeaningful(stopPrice))
        return stopPrice.trimmed();
    // Also reached by market and stop orders whose own price is missing.
    for (const QString* candidate : {&price, &averagePrice, &rawPrice, &stopPrice})
        if (placedPriceMeaningful(*candidate))
            return candidate->trimmed();
    return QStringLiteral("—");
}

bool SymbolTradeGroupSymbol::isLotType() const {
    const QString t = type.trimmed().toUpper();
    if (t == u"LOT")
        return true;
    if (t == u"QUANTITY")
        return false;
    // A blank or unknown type is settled by the flag.
    return !qtyEnabled;
}

QString SymbolTradeGroupSymbol::breakupLabel() const {
    // Uses the same test as displayBreakup(), so the label and the number beside it agree.
    return isLotType() ? QStringLiteral("Breakup Lot") : QStringLiteral("Breakup Qty");
}

QString SymbolTradeGroupSymbol::maxLabel() const {
    return isLotType() ? QStringLiteral("Max Lot") : QStringLiteral("Max Qty");
}

double calculateRequiredMargin(qint64 quantity, const SymbolTradeMarginSettings& s, double lots, double price) {
    // Worked in exact decimals and taken to the paisa, as the server holds the margin: the binary
    // product of 72,455.90 x 100 x 9.45 % falls just below the half (684708.25499...) and would
    // read a paisa short of the 6,84,708.26 held.
    const auto byAmount = [&s, lots] {
        const std::optional<DecimalAmount> amount = DecimalAmount::fromReal(s.marginAmt);
        const std::optional<DecimalAmount> count = DecimalAmount::fromReal(lots);
        const std::optional<DecimalAmount> margin = amount && count ? amount->times(*count) : std::nullopt;
        // An amount of 1500.50 for 2 lots gives 3001. Plain binary arithmetic steps in only when a
        // decimal step yields no value.
        return margin ? margin->rounded(2).toDouble() : s.marginAmt * lots;
    };
    const auto byPercentage = [&s, quantity, price] {
        const std::optional<DecimalAmount> at = DecimalAmount::fromReal(price);
        const std::optional<DecimalAmount> pct = DecimalAmount::fromReal(s.marginPct);
        const std::optional<DecimalAmount> value = at ? at->times(quantity) : std::nullopt;
        const std::optional<DecimalAmount> share = value && pct ? value->times(*pct) : std::nullopt;
        // Rounding comes once, after the division; rounding an earlier step could shift the last
        // paisa.
        const std::optional<DecimalAmount> margin = share ? share->dividedBy(100) : std::nullopt;
        return margin ? margin->rounded(2).toDouble() : price * double(quantity) * s.marginPct / 100.0;
    };
    // The flag decides, not the value: an enabled amount of 0 returns 0 without trying the
    // percentage.
    if (s.marginAmtEnabled)
        return byAmount();
    if (s.marginPctEnabled && price > 0)
        return byPercentage();
    // Reached when neither rule is enabled, or when the percentage is enabled but there is no
    // price to apply it to.
    if (s.marginAmt > 0)
        return byAmount();
    if (s.marginPct > 0 && price > 0)
        return byPercentage();
    return 0;
}

QString cleanPlaceOrderErrorMessage(const QString& message) {
    const QString original = message.trimmed();
    if (original.isEmpty())
        return QStringLiteral("Order failed.");
    // Matches only a bracketed part at the very end: "Order failed: Low margin (400)" loses "
    // (400)", and the prefix step below then leaves "Low margin".
    static const QRegularExpression trailingCode(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    QString text = original;
    text.remove(trailingCode);
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0) {
        const QString head = text.left(colon).toLower();
        // Only a head that names a failure is cut, so "Symbol: not found" stays whole. Only the
        // first colon counts.
        if (head.contains(u"failed") || head.contains(u"validation") || head.contains(u"error") ||
            head.contains(u"rejected"))
            text = text.mid(colon + 1).trimmed();
    }
    // A message such as "Order failed:" would end up empty, so the trimmed original is returned.
    return text.isEmpty() ? original : text;
}

std::optional<QString> resolveTradeClientName(const QString& clientName, const QString& sessionUserName) {
    if (!clientName.trimmed().isEmpty())
        return clientName.trimmed();
    if (!sessionUserName.trimmed().isEmpty())
        return sessionUserName.trimmed();
    return std::nullopt;
}

} // namespace brakenvale
