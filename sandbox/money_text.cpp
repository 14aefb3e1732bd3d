/*
 * Rounds an amount to two-place text first and groups that finished text afterwards, so the commas
 * cannot change a digit.
 */
#include "sandbox/money_text.h"

namespace brakenvale::sandbox {

QString moneyText(double value) {
    return realToFixed(value, 2);
}

QString moneyText(DecimalAmount amount) {
    return amount.toFixed(2);
}

QString groupedMoneyText(double value) {
    const QString fixed = moneyText(value);
    const bool negative = fixed.startsWith(u'-');
    const QString digits = negative ? fixed.mid(1) : fixed;
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    // Three digits or fewer need no comma, and text not starting with a digit is left ungrouped.
    if (whole.size() <= 3 || !whole.front().isDigit())
        return fixed;
    // "1234567.50" gives "567", then "34,567", then "12,34,567", and ".50" is put back.
    QString grouped = whole.right(3);
    whole.chop(3);
    while (whole.size() > 2) {
        grouped.prepend(whole.right(2) + u',');
        whole.chop(2);
    }
    grouped.prepend(whole + u',');
    return (negative ? QStringLiteral("-") : QString()) + grouped + fraction;
}

} // namespace brakenvale::sandbox
