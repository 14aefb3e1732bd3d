/*
 * Spells numbers in words by repeatedly splitting off the largest Indian unit and recursing on
 * both the count and the remainder. Text input is first stripped of commas and checked, then its
 * whole part goes through the same path as a plain integer, while digits after the point are
 * looked up singly. Text that does not parse yields no value rather than an error, and only the
 * text path capitalizes its result.
 */
#include "core/utils/amount_in_words.h"

#include <QRegularExpression>
#include <QStringList>

namespace brakenvale {

namespace {

const char* const kOnes[] = {"",        "one",     "two",       "three",    "four",
                             "five",    "six",     "seven",     "eight",    "nine",
                             "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                             "fifty", "sixty", "seventy", "eighty", "ninety"};

// Expects 0 to 999, since larger values would index past the tables. 342 gives "three hundred",
// leaves 42, then takes kTens[4] and kOnes[2].
QString belowThousand(int m) {
    QString out;
    if (m >= 100) {
        out += QString::fromLatin1(kOnes[m / 100]) + QStringLiteral(" hundred");
        m %= 100;
        if (m != 0)
            out += QLatin1Char(' ');
    }
    if (m >= 20) {
        out += QString::fromLatin1(kTens[m / 10]);
        if (m % 10 != 0)
            out += QLatin1Char(' ') + QString::fromLatin1(kOnes[m % 10]);
    } else if (m > 0) {
        out += QString::fromLatin1(kOnes[m]);
    }
    return out.trimmed();
}

// Words of a non-negative value; unsigned so that the most negative qint64 negates safely.
QString wordsOf(quint64 n) {
    if (n == 0)
        return QStringLiteral("zero");
    if (n < 1000)
        return belowThousand(int(n));
    // A zero remainder adds nothing, so 100000 reads "one lakh" without a trailing "zero".
    auto withRest = [](QString head, quint64 rest) {
        return rest == 0 ? head : head + QLatin1Char(' ') + wordsOf(rest);
    };
    if (n < 100'000)
        return withRest(wordsOf(n / 1000) + QStringLiteral(" thousand"), n % 1000);
    // Must precede the lakh step, which then sees counts of 1 to 99 only. The crore count is
    // unbounded and recurses: 10^12 has q = 100000 and reads "one lakh crores".
    if (n >= 10'000'000) {
        const quint64 q = n / 10'000'000;
        return withRest(wordsOf(q) + (q == 1 ? QStringLiteral(" crore") : QStringLiteral(" crores")),
                        n % 10'000'000);
    }
    const quint64 q = n / 100'000;
    return withRest(wordsOf(q) + (q == 1 ? QStringLiteral(" lakh") : QStringLiteral(" lakhs")),
                    n % 100'000);
}

std::optional<qint64> readInteger(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?\\d+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // Digits that match the pattern can still exceed qint64; ok is then false and no value is
    // returned.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString NumberToWords::integerInWords(qint64 value) {
    if (value < 0)
        return QStringLiteral("minus ") + wordsOf(0 - quint64(value));
    return wordsOf(quint64(value));
}

std::optional<QString> NumberToWords::fromNumericString(const QString& text) {
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    if (cleaned.isEmpty())
        return std::nullopt;
    if (!cleaned.contains(QLatin1Char('.'))) {
        const std::optional<qint64> value = readInteger(cleaned);
        if (!value)
            return std::nullopt;
        return capitalized(integerInWords(*value));
    }
    const QStringList parts = cleaned.split(QLatin1Char('.'));
    // Exactly one point with text on both sides is required: ".5", "5." and "1.2.3" are all
    // refused.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    const std::optional<qint64> whole = readInteger(parts[0]);
    if (!whole)
        return std::nullopt;
    QStringList digits;
    // Going character by character keeps every zero, so "50" becomes "five zero", and sets no
    // limit on the number of decimals.
    for (QChar c : parts[1]) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits << (c == QLatin1Char('0') ? QStringLiteral("zero")
                                         : QString::fromLatin1(kOnes[c.unicode() - '0']));
    }
    return capitalized(integerInWords(*whole) + QStringLiteral(" point ") +
                       digits.join(QLatin1Char(' ')));
}

} // namespace brakenvale
