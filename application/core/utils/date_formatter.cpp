/*
 * Turns API values (numbers, texts, date variants, maps) into instants or calendar days, and
 * formats dates for display. Instants run through parseApiEpochMicros, which counts microseconds
 * since the epoch in UTC, and come out as local time through parseApiDateTime. Days run through
 * parseApiDate, which tends to keep the day as written instead of shifting it between zones; the
 * instant parser falls back on it for text it cannot read itself. Display methods convert to local
 * time and hand the layout to formatPattern. Unreadable input gives none, and the compiled
 * patterns are the only thing kept between calls.
 */
#include "core/utils/date_formatter.h"

#include "core/utils/checked_number.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace brakenvale {

namespace {

// The largest count still read as seconds; epochMicrosOf takes anything above it as milliseconds.
constexpr qint64 kSecondsLimit = 9'999'999'999LL;
constexpr qint64 kMicrosPerDay = 86'400'000'000LL;

// Fixed English names, so the output does not change with the machine's locale.
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString two(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

// 24 becomes 2024; a year of 100 or more is kept as it is.
int fullYear(int year) { return year <= 99 ? year + 2000 : year; }

// The unit is judged by size: 1'700'000'000 counts as seconds and 1'700'000'000'000 as
// milliseconds, and both give the same instant. Zero and negative counts mean no date.
std::optional<qint64> epochMicrosOf(qint64 count) {
    if (count <= 0)
        return std::nullopt;
    const qint64 millis = count <= kSecondsLimit ? count * 1000 : count;
    // Checked before the multiplication below, which would otherwise overflow. The product by 1000
    // above cannot, since it is taken only for counts up to kSecondsLimit.
    if (millis > std::numeric_limits<qint64>::max() / 1000)
        return std::nullopt;
    return millis * 1000;
}

// Plain day arithmetic with no time zone involved. One day after the epoch at 01:00 gives
// 86'400'000'000 + 3'600'000'000 = 90'000'000'000. The caller makes sure that the date is valid.
qint64 utcMicrosOf(QDate date, int hour, int minute, int second, qint64 micros) {
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kMicrosPerDay +
           ((hour * 60LL + minute) * 60 + second) * 1'000'000 + micros;
}

// d/M/y | h:mm[:ss] AM, read as a UTC clock.
std::optional<qint64> parsePipeForm(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2,4})\s*\|\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(AM|PM)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(fullYear(m.captured(3).toInt()), m.captured(2).toInt(), m.captured(1).toInt());
    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
    const bool pm = m.captured(7).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
    // 1 PM becomes 13 and 12 AM becomes 0, while 12 PM stays 12. An hour already above 12 is left
    // alone, whichever marker follows it.
    if (pm && hour < 12)
        hour += 12;
    else if (!pm && hour == 12)
        hour = 0;
    // The pattern checks only the number of digits, so day 31 of a short month or minute 75 is
    // refused here.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return utcMicrosOf(date, hour, minute, second, 0);
}

// Clock fields as written in the text, not yet shifted by the offset; each caller decides what a
// missing zone means.
struct IsoParts {
    QDate date;
    int hour = 0, minute = 0, second = 0;
    qint64 micros = 0;
    std::optional<int> offsetSeconds; // none: no zone in the text
};

// ISO 8601 date or date-time with an optional fraction of up to six digits (longer fractions
// are cut by the caller) and an optional "Z" or ±hh:mm zone.
std::optional<IsoParts> parseIso(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    IsoParts parts;
    parts.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (m.capturedLength(4) > 0) {
        parts.hour = m.captured(4).toInt();
        parts.minute = m.captured(5).toInt();
        parts.second = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        // The digits are a decimal fraction, so they are filled up on the right: ".5" becomes
        // "500000", half a second, and not 5 microseconds.
        if (m.capturedLength(7) > 0)
            parts.micros = m.captured(7).leftJustified(6, QLatin1Char('0')).toLongLong();
    }
    if (!parts.date.isValid() || parts.hour > 23 || parts.minute > 59 || parts.second > 59)
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone == QLatin1String("Z")) {
        parts.offsetSeconds = 0;
    } else if (!zone.isEmpty()) {
        // The sign applies to hours and minutes together: "-05:30" and "-0530" both give -(5 *
        // 3600 + 30 * 60) = -19800.
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        parts.offsetSeconds = (zone.startsWith(QLatin1Char('-')) ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    return parts;
}

// A blank becomes "T", an hours-only offset gets ":00", fractions are cut to six digits.
QString normalizeIso(QString text) {
    // Must come first, because the hour-offset pattern below looks for the "T".
    if (text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('T')))
        text.replace(text.indexOf(QLatin1Char(' ')), 1, QLatin1Char('T'));
    // Requiring a time before the sign keeps the "-05" at the end of a plain date from being taken
    // for an offset.
    static const QRegularExpression hourOffset(QStringLiteral(R"((T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?[+-]\d{2})$)"));
    if (hourOffset.match(text).hasMatch())
        text += QStringLiteral(":00");
    static const QRegularExpression longFraction(QStringLiteral(R"((\.\d{6})\d+)"));
    text.replace(longFraction, QStringLiteral("\\1"));
    return text;
}

// Tries the forms from the most specific to the loosest. The pipe form is matched on the text
// before normalizeIso, which would put a "T" in place of its first blank.
std::optional<qint64> parseTextMicros(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto pipe = parsePipeForm(text))
        return pipe;
    const QString normalized = normalizeIso(text);
    if (auto iso = parseIso(normalized)) {
        // Text without a zone counts as UTC, and so does an ISO date alone, which means UTC
        // midnight here but local midnight in parseApiDate. The offset is subtracted to reach UTC:
        // 10:00+02:00 is 08:00.
        return utcMicrosOf(iso->date, iso->hour, iso->minute, iso->second, iso->micros) -
               qint64(iso->offsetSeconds.value_or(0)) * 1'000'000;
    }
    // Last resort: a plain date, read as local midnight.
    if (auto date = DateFormatter::parseApiDate(normalized))
        return date->toMSecsSinceEpoch() * 1000;
    return std::nullopt;
}

QDateTime localFromMicros(qint64 micros) {
    qint64 millis = micros / 1000;
    // Integer division cuts toward zero, so instants before the epoch need one step down to round
    // to the earlier millisecond: -1500 gives -1, then -2.
    if (micros < 0 && micros % 1000 != 0)
        --millis;
    return QDateTime::fromMSecsSinceEpoch(millis);
}

// An ISO date (local midnight), or a date, a blank and a time: a local clock time, or one at
// its own offset when it carries a zone. A time that cannot be read leaves the date alone.
std::optional<QDateTime> localOrOffsetDateTimeOf(const QString& head) {
    // parseApiDate has already cut the text at "T", so a time is found here only when a blank
    // separates it from the date.
    const qsizetype blank = head.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? head : head.left(blank);
    if (blank >= 0) {
        if (auto timed = parseIso(normalizeIso(head))) {
            const QTime clock(timed->hour, timed->minute, timed->second, int(timed->micros / 1000));
            if (timed->offsetSeconds) {
                const QTimeZone zone = *timed->offsetSeconds == 0 ? QTimeZone::utc() : QTimeZone(*timed->offsetSeconds);
                return QDateTime(timed->date, clock, zone);
            }
            return QDateTime(timed->date, clock);
        }
    }
    // Only the day is used; an offset written right after the date is read but has no effect.
    if (auto dateOnly = parseIso(datePart))
        return QDateTime(dateOnly->date, QTime(0, 0));
    return std::nullopt;
}

// Day first, with exactly two digits for day and month. The two patterns cannot match the same
// text, and a day that does not exist, such as 31/02, gives none.
std::optional<QDate> parseWithPattern(const QString& text, bool fourDigitYear) {
    static const QRegularExpression full(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{4})$)"));
    static const QRegularExpression shortForm(QStringLiteral(R"(^(\d{2})/(\d{2})/(\d{2})$)"));
    const QRegularExpressionMatch m = (fourDigitYear ? full : shortForm).match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (!fourDigitYear)
        year += 2000; // two-digit years are of this century
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

// The variant's type picks the reading. A count sent as text is therefore not an epoch:
// "1700000000" goes to parseTextMicros, fits no date form there and gives none.
std::optional<qint64> DateFormatter::parseApiEpochMicros(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional<qint64>(dt.toMSecsSinceEpoch() * 1000) : std::nullopt;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return epochMicrosOf(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort: {
        const qulonglong count = value.toULongLong();
        // A larger value would turn negative in the cast below.
        if (count > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return epochMicrosOf(qint64(count));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // The fraction is dropped before the unit is judged; NaN, infinities and numbers too large
        // for qint64 give none.
        const std::optional<qint64> whole = checkedWholeNumber(value.toDouble());
        if (!whole)
            return std::nullopt;
        return epochMicrosOf(*whole);
    }
    default:
        return parseTextMicros(value.toString());
    }
}

// A QDateTime is converted directly; everything else passes through microseconds, and the result
// keeps whole milliseconds.
std::optional<QDateTime> DateFormatter::parseApiDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional<QDateTime>(dt.toLocalTime()) : std::nullopt;
    }
    const std::optional<qint64> micros = parseApiEpochMicros(value);
    if (!micros)
        return std::nullopt;
    return localFromMicros(*micros);
}

// Missing and unreadable values alike become the current time, so a caller that must tell them
// apart needs parseApiDateTime.
QDateTime DateFormatter::parseApiDateTimeOrNow(const QVariant& value) {
    return parseApiDateTime(value).value_or(QDateTime::currentDateTime());
}

std::optional<QDateTime> DateFormatter::parseApiDate(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDate) {
        const QDate date = value.toDate();
        return date.isValid() ? std::optional<QDateTime>(QDateTime(date, QTime(0, 0))) : std::nullopt;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // Returned on its own clock, not converted to local time as parseApiDateTime does, so its
        // date stays the one it carried.
        return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Dropping everything from "T" on ignores the time and its zone: a text ending in "T23:30:00Z"
    // gives local midnight of the day written, even where that instant already falls on the next
    // local day.
    const QString head = text.section(QLatin1Char('T'), 0, 0);
    if (auto dated = localOrOffsetDateTimeOf(head))
        return dated;
    if (auto full = parseFullDate(text))
        return QDateTime(*full, QTime(0, 0));
    if (auto two = parseShortDate(text))
        return QDateTime(*two, QTime(0, 0));
    return std::nullopt;
}

std::optional<QDate> DateFormatter::parseFullDate(const QString& text) {
    return parseWithPattern(text.trimmed(), true);
}

// Reads back the dd/MM/yy labels of feedDateLabel, which compareFeedDateLabels relies on.
std::optional<QDate> DateFormatter::parseShortDate(const QString& text) {
    return parseWithPattern(text.trimmed(), false);
}

// Accepts a plain value or a map that wraps one; a map's entry is read by calling this method
// again, so nested maps work too.
std::optional<QDate> DateFormatter::parseSymbolCalendarDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        const QVariant valid = map.value(QStringLiteral("Valid"));
        // Only a real false rejects the map; when the flag is absent or of another type, the keys
        // below are still tried.
        if (valid.typeId() == QMetaType::Bool && !valid.toBool())
            return std::nullopt;
        for (const char* key : {"Time", "time", "date"}) {
            const QVariant entry = map.value(QString::fromLatin1(key));
            // The first key with a value decides, even if that value cannot be read; later keys
            // serve only when earlier ones are absent or null.
            if (entry.isValid() && !entry.isNull())
                return parseSymbolCalendarDate(entry);
        }
        return std::nullopt;
    }
    if (auto date = parseApiDate(value))
        return date->date();
    // Day first with single digits allowed: "5-3-24" is day 5 of month 3 in 2024. ISO dates, which
    // start with the year, have already been taken by parseApiDate.
    static const QRegularExpression dashed(QStringLiteral(R"(^(\d{1,2})-(\d{1,2})-(\d{2,4})$)"));
    const QRegularExpressionMatch m = dashed.match(value.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date(fullYear(m.captured(3).toInt()), month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Walks the pattern in runs of one repeated character. Fields come from the value's own clock, so
// callers that want local time convert first. With "hh:mm a", 13:07 gives "01:07 PM".
QString DateFormatter::formatPattern(const QDateTime& value, QStringView pattern) {
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    out.reserve(pattern.size() + 8);
    qsizetype i = 0;
    auto runOf = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        const qsizetype n = runOf(c);
        if (c == QLatin1Char('d')) {
            out += two(date.day());
        } else if (c == QLatin1Char('M')) {
            // The name is looked up by month - 1, which needs a date with a month from 1 to 12.
            // Three or more letters give the name, fewer the two-digit number.
            out += n >= 3 ? QString::fromLatin1(kShortMonths[date.month() - 1]) : two(date.month());
        } else if (c == QLatin1Char('y')) {
            out += n >= 4 ? QString::number(date.year()).rightJustified(4, QLatin1Char('0'))
                          : two(date.year() % 100);
        } else if (c == QLatin1Char('H')) {
            out += two(time.hour());
        } else if (c == QLatin1Char('h')) {
            // Midnight and noon both leave 0, which a twelve-hour clock shows as 12.
            const int h = time.hour() % 12;
            out += two(h == 0 ? 12 : h);
        } else if (c == QLatin1Char('m')) {
            out += two(time.minute());
        } else if (c == QLatin1Char('s')) {
            out += two(time.second());
        } else if (c == QLatin1Char('a')) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        } else {
            // Other characters are copied as often as they occur. There is no quoting, so a
            // literal word containing one of the letters above would be replaced in part.
            out += QString(n, c);
        }
        // A run holds at least the current character, so each pass moves on and the loop ends.
        i += n;
    }
    return out;
}

QString DateFormatter::formatToDateTimeWithAmPm(const QDateTime& value) {
    return formatPattern(value.toLocalTime(), u"dd/MM/yy hh:mm:ss a");
}

QString DateFormatter::formatToPipeDateTime(const QDateTime& value) {
    return formatPattern(value.toLocalTime(), u"dd/MM/yyyy | hh:mm:ss a");
}

QString DateFormatter::formatToShortDate(const QDateTime& value) {
    return formatPattern(value.toLocalTime(), u"dd/MM/yy");
}

// Gives "-" for a missing or invalid time, so the table cell is not left empty.
QString DateFormatter::formatUpdatedAtForTable(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid())
        return QStringLiteral("-");
    return formatPattern(value->toLocalTime(), u"dd/MM/yy | hh:mm a");
}

} // namespace brakenvale
