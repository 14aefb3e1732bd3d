#include "features/order_entry/domain/order_entry_types.h"

#include <QRegularExpression>
#include <QStringList>

namespace brakenvale {

namespace {

bool placedPriceMeaningful(const QString& value) {
    const QString t = value.trimmed();
    return !t.isEmpty() && t != QStringLiteral("—") && t != u"0" && t != u"0.0" && t != u"0.00";
}

} // namespace

QString PlacedOrder::displayPrice() const {
    const QString type = orderType.trimmed().toUpper();
    // A filled order is shown at the price it was filled at, whatever limit it was placed with.
    const QString state = status.trimmed().toUpper();
    if (state == u"FILLED" || state == u"EXECUTED" || state == u"COMPLETE" || state == u"COMPLETED")
        for (const QString* filled : {&averagePrice, &rawPrice})
            if (placedPriceMeaningful(*filled))
                return filled->trimmed();
    if ((type == u"MARKET" || type == u"MKT") && placedPriceMeaningful(rawPrice))
        return rawPrice.trimmed();
    if ((type == u"SL" || type == u"STOP" || type == u"STOP_LOSS" || type == u"STOPLOSS") &&
        placedPriceMeaningful(stopPrice))
        return stopPrice.trimmed();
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
    return !qtyEnabled;
}

QString SymbolTradeGroupSymbol::breakupLabel() const {
    return isLotType() ? QStringLiteral("Breakup Lot") : QStringLiteral("Breakup Qty");
}

QString SymbolTradeGroupSymbol::maxLabel() const {
    return isLotType() ? QStringLiteral("Max Lot") : QStringLiteral("Max Qty");
}

double calculateRequiredMargin(qint64 quantity, const SymbolTradeMarginSettings& s, double lots, double price) {
    if (s.marginAmtEnabled)
        return s.marginAmt * lots;
    if (s.marginPctEnabled && price > 0)
        return price * double(quantity) * s.marginPct / 100.0;
    if (s.marginAmt > 0)
        return s.marginAmt * lots;
    if (s.marginPct > 0 && price > 0)
        return price * double(quantity) * s.marginPct / 100.0;
    return 0;
}

QString cleanPlaceOrderErrorMessage(const QString& message) {
    const QString original = message.trimmed();
    if (original.isEmpty())
        return QStringLiteral("Order failed.");
    static const QRegularExpression trailingCode(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    QString text = original;
    text.remove(trailingCode);
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0) {
        const QString head = text.left(colon).toLower();
        if (head.contains(u"failed") || head.contains(u"validation") || head.contains(u"error") ||
            head.contains(u"rejected"))
            text = text.mid(colon + 1).trimmed();
    }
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
