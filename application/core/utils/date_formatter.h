#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace brakenvale {

// Reads the times the server sends and writes the texts the screens show. Server times are
// UTC (or epoch counts); results are in the machine's local time. Texts are built by explicit
// code with English month names and "AM"/"PM", so they are the same on every locale.
class DateFormatter {
public:
    // Accepts a QDateTime, an integer or real epoch count (seconds up to 9,999,999,999, else
    // milliseconds), the pipe form "d/M/y | h:mm[:ss] AM" (a UTC clock) or an ISO 8601 text
    // (a missing zone means UTC). Null for anything unreadable.
    static std::optional<QDateTime> parseApiDateTime(const QVariant& value);
    static QDateTime parseApiDateTimeOrNow(const QVariant& value);

    // The same reading as an exact instant in microseconds since the epoch, keeping up to six
    // fraction digits of ISO texts (QDateTime holds milliseconds only).
    static std::optional<qint64> parseApiEpochMicros(const QVariant& value);

    // A date as written, without any zone conversion: the part before "T" as an ISO date (local
    // midnight) or an ISO date, a blank and a time (kept: local time, or at its own offset when
    // it carries a zone), then "dd/MM/yyyy", then "dd/MM/yy" (local midnight).
    static std::optional<QDateTime> parseApiDate(const QVariant& value);
    static std::optional<QDate> parseFullDate(const QString& text);
    static std::optional<QDate> parseShortDate(const QString& text);

    // A date of a symbol calendar record: a map (unless "Valid" is false) through its "Time",
    // "time" or "date" entry, an API date, or "d-M-y".
    static std::optional<QDate> parseSymbolCalendarDate(const QVariant& value);

    static QString formatToDateTimeWithAmPm(const QDateTime& value); // dd/MM/yy hh:mm:ss a
    static QString formatToPipeDateTime(const QDateTime& value);     // dd/MM/yyyy | hh:mm:ss a
    static QString formatToShortDate(const QDateTime& value);        // dd/MM/yy
    // "-" for none, else "dd/MM/yy | hh:mm a".
    static QString formatUpdatedAtForTable(const std::optional<QDateTime>& value);

    // Pattern letters dd MM MMM yy yyyy HH hh mm ss a; every other character is copied. The
    // value is formatted as it stands (callers convert first).
    static QString formatPattern(const QDateTime& value, QStringView pattern);
};

} // namespace brakenvale
