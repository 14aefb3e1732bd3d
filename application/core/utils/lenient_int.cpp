/*
 * Reads a whole number from a JSON value, with lenientIntFromJson putting its fallback where
 * lenientInt finds none. Numbers go to the checked conversions, while texts are stripped of sign
 * and "0x" prefix, checked digit by digit and then parsed.
 */
#include "core/utils/lenient_int.h"

#include "core/utils/checked_number.h"

#include <QString>

#include <cmath>

namespace brakenvale {

qint64 lenientIntFromJson(const QJsonValue& value, qint64 fallback, LenientReals reals) {
    return lenientInt(value, reals).value_or(fallback);
}

std::optional<qint64> lenientInt(const QJsonValue& value, LenientReals reals) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return reals == LenientReals::truncate ? checkedWholeNumber(number) : checkedExactWholeNumber(number);
    }
    if (value.isNull() || value.isUndefined() || value.isArray() || value.isObject())
        return std::nullopt;
    // A boolean becomes a word whose first letter fails the digit check below, so true and false
    // give none, not 1 and 0.
    QString text = value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                  : value.toString().trimmed();
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    bool hex = false;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        hex = true;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // toLongLong would itself accept a further sign or blanks, so this loop refuses what follows
    // the prefix: "+-5" and "- 5" give none.
    for (const QChar c : std::as_const(text)) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexDigit = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(hex && hexDigit))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 read = text.toLongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    // The parsed magnitude is never negative, so negating it cannot overflow: "-0x10" is read as
    // 16 and gives -16.
    return negative ? -read : read;
}

} // namespace brakenvale
