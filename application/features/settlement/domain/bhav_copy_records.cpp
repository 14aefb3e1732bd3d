/*
 * Reads price file replies into records, words their display messages and parses the sample CSV.
 * The three fromJson readers run inside bhavCopyGuarded: a count that cannot be read throws from
 * bhavCopyCount and comes out as a failed Result, so no half-filled record escapes. Text fields
 * are read leniently through jsonScalarText. The CSV parser stands apart and skips what it cannot
 * use instead of failing.
 */
#include "features/settlement/domain/bhav_copy_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonValue>

namespace brakenvale {

namespace {

// Not derived from std::exception, so a general catch of that type would miss it. bhavCopyCount
// must therefore be called inside bhavCopyGuarded.
struct BhavCopyFieldError {
    QString message;
};

// Absent or null counts as 0, but a value of another type is an error: 12 reads as 12, while "12"
// throws. A number that checkedWholeNumber rejects throws as out of range, and the key is named in
// both messages.
qint64 bhavCopyCount(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return 0;
    if (!value.isDouble())
        throw BhavCopyFieldError{
            QStringLiteral("Unreadable price file reply: \"%1\" is not a number.").arg(QLatin1String(key))};
    const std::optional<qint64> whole = checkedWholeNumber(value.toDouble());
    if (!whole)
        throw BhavCopyFieldError{
            QStringLiteral("Unreadable price file reply: \"%1\" is out of range.").arg(QLatin1String(key))};
    return *whole;
}

template <class Read>
auto bhavCopyGuarded(Read read) -> Result<decltype(read())> {
    try {
        return read();
    } catch (const BhavCopyFieldError& error) {
        return ServerFailure(error.message);
    }
}

} // namespace

Result<BhavCopyImportResult> BhavCopyImportResult::fromJson(const QJsonObject& data, const QString& message) {
    return bhavCopyGuarded([&] {
        BhavCopyImportResult out;
        // An empty message leaves the record's default wording in place.
        if (!message.isEmpty())
            out.message = message;
        out.pricesApplied = bhavCopyCount(data, "prices_applied");
        out.rowsMapped = bhavCopyCount(data, "rows_mapped");
        out.rowsParsed = bhavCopyCount(data, "rows_parsed");
        out.skippedNoPrice = bhavCopyCount(data, "skipped_no_price");
        const QJsonValue unmatched = data.value(QLatin1String("unmatched"));
        // Anything but an array leaves the list empty without failing the reply, unlike a bad
        // count.
        if (unmatched.isArray()) {
            for (const QJsonValue& name : unmatched.toArray()) {
                const QString text = jsonScalarText(name);
                if (!text.isEmpty())
                    out.unmatched.append(text);
            }
        }
        return out;
    });
}

QString BhavCopyImportResult::displayMessage() const {
    // The fallback is reached when the message is blank. A message of two spaces with 12 prices
    // applied gives "Bhavcopy imported: 12 prices updated."
    const QString trimmed = message.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return QStringLiteral("Bhavcopy imported: %1 prices updated.").arg(pricesApplied);
}

Result<BhavCopyUpdateResult> BhavCopyUpdateResult::fromJson(const QJsonObject& data, const QString& message) {
    return bhavCopyGuarded([&] {
        BhavCopyUpdateResult out;
        if (!message.isEmpty())
            out.message = message;
        out.tradeDate = jsonScalarText(data.value(QLatin1String("trade_date")));
        // The braces fill BhavCopyUpdateSegment by position, so their order must match its
        // members; swapping two counts would still compile. One bad count in one segment fails the
        // whole reply.
        for (const QJsonObject& s : jsonObjectsOf(data.value(QLatin1String("results"))))
            out.results.append({jsonScalarText(s.value(QLatin1String("exchange"))),
                                s.value(QLatin1String("ok")) == QJsonValue(true), bhavCopyCount(s, "prices_applied"),
                                bhavCopyCount(s, "rows_mapped"), bhavCopyCount(s, "rows_parsed"),
                                bhavCopyCount(s, "skipped_no_price"), jsonScalarText(s.value(QLatin1String("error"))),
                                jsonScalarText(s.value(QLatin1String("trade_date")))});
        return out;
    });
}

QString BhavCopyUpdateResult::displayMessage() const {
    const QString trimmed = message.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    qint64 applied = 0;
    // Segments are summed whether or not their ok flag is set: counts of 10, 0 and 5 give 15.
    for (const BhavCopyUpdateSegment& segment : results)
        applied += segment.pricesApplied;
    return QStringLiteral("Bhavcopy update finished: %1 prices applied.").arg(applied);
}

Result<BhavCopyPricesResult> BhavCopyPricesResult::fromJson(const QJsonObject& data) {
    return bhavCopyGuarded([&] {
        BhavCopyPricesResult out;
        for (const QJsonObject& p : jsonObjectsOf(data.value(QLatin1String("records"))))
            out.records.append(
                {jsonScalarText(p.value(QLatin1String("symbolName"))),
                 jsonScalarText(p.value(QLatin1String("symbolTitle"))),
                 jsonScalarText(p.value(QLatin1String("exchange"))), jsonScalarText(p.value(QLatin1String("date"))),
                 jsonScalarText(p.value(QLatin1String("ltp"))), jsonScalarText(p.value(QLatin1String("bid"))),
                 jsonScalarText(p.value(QLatin1String("ask")))});
        auto present = [&](const char* key) { return jsonGiven(data.value(QLatin1String(key))); };
        // Worked out after the records are read, because their number is the default. Testing for
        // presence first matters, since bhavCopyCount alone would turn a missing total into 0: 20
        // records with no total give 20.
        out.totalRecordCount =
            present("totalRecordCount") ? bhavCopyCount(data, "totalRecordCount") : out.records.size();
        out.pageNumber = present("pageNumber") ? bhavCopyCount(data, "pageNumber") : 1;
        out.pageSize = present("pageSize") ? bhavCopyCount(data, "pageSize") : out.records.size();
        // Only the boolean true counts; 1 or "true" reads as no next page.
        out.hasNextPage = data.value(QLatin1String("hasNextPage")) == QJsonValue(true);
        return out;
    });
}

QString normalizeBhavCopyExchange(const QString& exchange) {
    QString out = exchange.trimmed();
    out.remove(QLatin1Char('"'));
    out.remove(QLatin1Char('\''));
    return out;
}

QList<BhavCopySampleRow> parseBhavCopySampleCsv(const QString& text) {
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        // Blank lines go before the header test, so lines.first() below is the first line with
        // content.
        if (!line.isEmpty())
            lines.append(line);
    }
    QList<BhavCopySampleRow> rows;
    if (lines.isEmpty())
        return rows;
    QStringList header;
    for (const QString& cell : lines.first().split(QLatin1Char(',')))
        header.append(cell.trimmed().toLower());
    // Both names must appear, in any column and any letter case. The header is only skipped, never
    // used to map columns: cells are taken by position.
    const bool hasHeader = header.contains(QLatin1String("symbol")) && header.contains(QLatin1String("exchange"));
    for (qsizetype i = hasHeader ? 1 : 0; i < lines.size(); ++i) {
        QStringList cells = lines.at(i).split(QLatin1Char(','));
        // Empty cells count, so "A,B,1,,,," has seven and is kept, while "A,B,1,2,3,4" has six and
        // is dropped. Cells past the seventh are ignored.
        if (cells.size() < 7)
            continue;
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows.append({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    return rows;
}

} // namespace brakenvale
