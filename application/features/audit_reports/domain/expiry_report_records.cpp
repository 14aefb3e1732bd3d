/*
 * Reads the expiry report's reply into contracts and prepares the month and exchange texts its
 * filters need. Month labels, their order and the server's month value all rest on one
 * January-first list, whose index plus one is the month number. The current date is passed in by
 * the caller, so the month functions give the same result for the same date.
 */
#include "features/audit_reports/domain/expiry_report_records.h"

#include "core/utils/date_formatter.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

// Keeps only the calendar date of the parsed value; a missing, null or unreadable one is none.
std::optional<QDate> expiryDateOf(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const std::optional<QDateTime> read = DateFormatter::parseApiDate(value.toVariant());
    return read ? std::optional<QDate>(read->date()) : std::nullopt;
}

} // namespace

QString ExpiryReportModel::displaySymbol() const {
    return title.trimmed().isEmpty() ? symbol.trimmed() : title.trimmed();
}

ExpiryReportModel ExpiryReportModel::fromApiRecord(const QJsonObject& record) {
    ExpiryReportModel out;
    out.symbolId = audit_query::firstText(record, {"symbol_id"});
    out.exchangeName = audit_query::firstText(record, {"exchange_name"});
    out.symbol = audit_query::firstText(record, {"symbol"});
    out.title = audit_query::firstText(record, {"title"});
    out.expiryDate = expiryDateOf(record, "expiry_date");
    out.closeDate = expiryDateOf(record, "close_date");
    out.cutDate = expiryDateOf(record, "cut_date");
    return out;
}

std::optional<ExpiryReportPage> ExpiryReportPage::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    ExpiryReportPage page;
    // Read first, because the page size and the total fall back to the number of records.
    page.records = jsonObjectList(data.value(u"records"), &ExpiryReportModel::fromApiRecord);
    page.pageSize = int(audit_query::firstInt(data, {"pageSize"}, page.records.size(), LenientReals::fallback));
    page.totalRecordCount =
        int(audit_query::firstInt(data, {"totalRecordCount"}, page.records.size(), LenientReals::fallback));
    page.pageNumber = int(audit_query::firstInt(data, {"pageNumber"}, 1, LenientReals::fallback));
    page.hasNextPage = data.value(u"hasNextPage") == QJsonValue(true);
    return page;
}

namespace expiry_report {

const QStringList& monthLabels() {
    static const QStringList labels{"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    return labels;
}

// An invalid date has month 0, and the lookup at -1 then gives an empty label.
QString currentMonthLabel(const QDate& today) {
    return monthLabels().value(today.month() - 1);
}

// In October this gives October, November and December. The list never runs into the next year,
// which fits monthLabelToApiValue, where the year is that of `today`.
QStringList selectableMonthLabels(const QDate& today) {
    return monthLabels().mid(today.month() - 1);
}

QString monthLabelToApiValue(const QString& label, const QDate& today) {
    const QString wanted = label.trimmed().toLower();
    // " march " in 2030 matches index 2 and gives "2030-03"; the zero padding keeps the month at
    // two digits.
    for (int i = 0; i < monthLabels().size(); ++i)
        if (monthLabels().at(i).toLower() == wanted)
            return QStringLiteral("%1-%2").arg(today.year()).arg(i + 1, 2, 10, QLatin1Char('0'));
    return label.trimmed();
}

QString normalizeExchange(const QString& name) {
    return name.trimmed().toUpper().replace(u'/', u'-');
}

} // namespace expiry_report

} // namespace brakenvale
