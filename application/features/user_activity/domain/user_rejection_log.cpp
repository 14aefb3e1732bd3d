/*
 * Turns rejection records into table rows, places live rows into the list and narrows the list for
 * display. Rows are matched by id when placed, and filtering returns a new list, so the full list
 * stays available for the next choice.
 */
#include "features/user_activity/domain/user_rejection_log.h"

#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/orders/domain/book_json.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace brakenvale {

QString UserRejectionLogRows::displayLot(const UserRejectionLog& row) {
    const QString lot = row.lot.trimmed();
    if (lot.isEmpty())
        return {};
    const std::optional<double> read = realFromText(lot);
    if (!read)
        return lot;
    const double value = *read;
    if (value == 0)
        return {};
    // The bound keeps the cast within the range of qint64 and the whole number exact.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString trimmed = lot;
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    // Without a decimal point the zeros are part of the value: "1000000000000000" reaches this
    // line and must stay whole, while "1.50" loses its last zero.
    if (trimmed.contains(u'.'))
        trimmed.remove(trailing);
    return trimmed;
}

UserRejectionLog UserRejectionLogRows::fromRecord(const QJsonObject& record, const QString& fallbackUserName) {
    const OrderRejectionRecord read = OrderRejectionRecord::fromJson(record);
    // The lots text is taken from the raw record, not from the parsed one.
    return rejectionrows::userRowOf(rejectionrows::fromRecord(read), fallbackUserName,
                                    bookjson::textOf(record.value(u"lots")), bookjson::amountOf(read.referencePrice));
}

QList<UserRejectionLog> UserRejectionLogRows::upsert(const QList<UserRejectionLog>& rows, const UserRejectionLog& row) {
    QList<UserRejectionLog> merged = rows;
    for (UserRejectionLog& held : merged) {
        if (held.id == row.id) {
            held = row;
            return merged;
        }
    }
    merged.prepend(row);
    return merged;
}

QList<UserRejectionLog> UserRejectionLogRows::filter(const QList<UserRejectionLog>& rows, const DateRange& range,
                                                     const std::optional<QString>& exchange,
                                                     const std::optional<QString>& symbol) {
    // A choice normalised to no value switches its test off below.
    const std::optional<QString> byExchange = normalizeFilterValue(exchange);
    const std::optional<QString> bySymbol = normalizeFilterValue(symbol);
    QList<UserRejectionLog> shown;
    for (const UserRejectionLog& row : rows) {
        const QDate day = row.dateTime.date();
        if (!DateFilterDefaults::isWithinInclusiveRange(day, range.start, range.end))
            continue;
        // The exchange must match exactly, case included, unlike the symbol, where "nif" finds
        // "NIFTY".
        if (byExchange && row.exchange != *byExchange)
            continue;
        if (bySymbol && !row.symbol.toLower().contains(bySymbol->toLower()))
            continue;
        shown.append(row);
    }
    return shown;
}

} // namespace brakenvale
