/*
 * Turns the JSON of a spread report reply into rows and a page, and gathers exchange names from
 * paged trade settings. The page reader takes the paging fields, then has the row reader map the
 * records; that reader leans on formatSpread and asBool because a value may arrive as a number, a
 * text or a boolean. Rows keep the spread as text, and spreadNumber turns such text back into a
 * figure. The exchange reader is a coroutine that awaits one page before asking for the next.
 */
#include "features/audit_reports/domain/spread_report_records.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_readers.h"

#include "features/audit_reports/data/audit_report_query.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brakenvale {

SpraedReportEntity SpraedReportEntity::fromApiRecord(const QJsonObject& record) {
    SpraedReportEntity out;
    // The order is fixed and an empty part keeps its separator: id 7, master 12 and symbol 30 give
    // "7_12_30".
    out.identifier =
        QStringList{audit_query::firstText(record, {"id"}), audit_query::firstText(record, {"master_profile_id"}),
                    audit_query::firstText(record, {"symbol_id"})}
            .join(u'_');
    out.exchangeName = audit_query::firstText(record, {"exchange_name"});
    const QString title = audit_query::firstText(record, {"symbol_title"}).trimmed();
    out.symbol = !title.isEmpty() ? title : audit_query::firstText(record, {"symbol"}).trimmed();
    out.spread = spread_report::formatSpread(record.value(u"spread_pct"));
    // A present false under the first key stands; the second spelling is consulted just for null
    // or absent.
    QJsonValue floor = record.value(u"use_floor_ceiling");
    if (floor.isNull() || floor.isUndefined())
        floor = record.value(u"useFloorCeiling");
    out.useFloorCeiling = spread_report::asBool(floor);
    return out;
}

SpraedReportPage SpraedReportPage::fromApiData(const QJsonObject& data) {
    SpraedReportPage page;
    page.pageNumber = int(audit_query::firstInt(data, {"pageNumber"}, 1));
    page.pageSize = int(audit_query::firstInt(data, {"pageSize"}, 100));
    page.totalRecordCount = int(audit_query::firstInt(data, {"totalRecordCount"}, 0));
    page.rows = jsonObjectList(data.value(u"records"), &SpraedReportEntity::fromApiRecord);
    // Without a JSON true the answer is worked out: page 2 of size 100 with 30 rows has reached
    // 130, so a total of 150 means more. The widening to qint64 keeps the product from overflowing
    // int.
    if (data.value(u"hasNextPage") == QJsonValue(true))
        page.hasNextPage = true;
    else
        page.hasNextPage = page.totalRecordCount >= 1 &&
                           qint64(page.pageSize) * (page.pageNumber - 1) + page.rows.size() < page.totalRecordCount;
    return page;
}

namespace spread_report {

QString formatSpread(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("0");
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Qt keeps no mark of a JSON integer: a whole value reads as one.
        if (number == std::trunc(number) && std::fabs(number) < 1e15)
            return realToFixed(number);
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    return jsonScalarText(value);
}

bool asBool(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    if (value.isNull() || value.isUndefined())
        return false;
    // Texts outside these three words are false, so the text "2" is false although the number 2 is
    // true.
    const QString text = jsonScalarText(value).trimmed().toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

double spreadNumber(const QString& text) {
    return realFromText(text).value_or(0.0);
}

QCoro::Task<QStringList> exchangesFromTradeSettings(TradeSettingExchangePage page,
                                                    std::shared_ptr<QHash<QString, qint64>> ids) {
    QStringList names;
    QSet<QString> seen;
    for (int number = 1; number <= kTradeSettingPageCap && page; ++number) {
        auto read = page(number);
        const Result<QList<QPair<QString, qint64>>> rows = co_await read;
        if (rows.isFailure())
            break;
        bool added = false;
        for (const auto& [name, id] : rows.value()) {
            const QString trimmed = name.trimmed();
            if (trimmed.isEmpty() || id == 0)
                continue;
            if (!seen.contains(trimmed)) {
                seen.insert(trimmed);
                names.append(trimmed);
                added = true;
            }
            // Runs for repeated names too, so the last id read wins. Names differing only in case
            // stay separate in the list but share one key here.
            if (ids)
                ids->insert(trimmed.toUpper(), id);
        }
        // The raw row count decides, so skipped rows still count towards a full page. Stopping
        // when nothing was added ends the loop early if the source keeps repeating a page.
        if (rows.value().size() < kTradeSettingPageSize || !added)
            break;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    co_return names;
}

} // namespace spread_report

} // namespace brakenvale
