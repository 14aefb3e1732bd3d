/*
 * Reads the profit-and-loss report from JSON into rows, summary and counts, and holds the lenient
 * field readers that other reports share. A whole report is read as a head without a row limit, so
 * both ways use the same row and count logic. The entries can also be read by range, which lets
 * the first rows be ready before the rest.
 */
#include "features/pnl_reports/domain/pnl_report_records.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale {

qint64 pnlReportInt(const QJsonValue& value, qint64 fallback) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(fallback);
    // Text is tried as a 64-bit integer before it is tried as a real, because a double cannot hold
    // every large whole number: "9007199254740993" stays exact here but would become
    // 9007199254740992 as a double. Text such as "12.0" fails the first try and goes through the
    // second.
    if (value.isString()) {
        bool ok = false;
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return v;
        if (const std::optional<double> d = realFromText(value.toString()))
            return checkedWholeNumber(*d).value_or(fallback);
    }
    return fallback;
}

double pnlReportNumber(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return lenientRealFromJson(jsonFirstGiven(map, keys));
}

QString pnlReportText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    return jsonScalarText(jsonFirstGiven(map, keys));
}

ProfitAndLossReport ProfitAndLossReport::fromApi(const QJsonObject& map) {
    const auto num = [&map](const char* key) { return lenientRealFromJson(map.value(QLatin1String(key))); };
    ProfitAndLossReport r;
    r.childProfileId = jsonScalarText(map.value(QLatin1String("child_profile_id")));
    r.username = jsonScalarText(map.value(QLatin1String("username")));
    r.childRole = jsonScalarText(map.value(QLatin1String("child_role")));
    r.brkSharingPct = num("brk_sharing_pct");
    r.pnlSharingPct = num("pnl_sharing_pct");
    r.upperBrkSharingPct = num("upper_brk_sharing_pct");
    r.upperPnlSharingPct = num("upper_pnl_sharing_pct");
    r.realisedPnl = num("realised_pnl");
    r.brk = num("brk");
    r.m2m = num("m2m");
    r.netPnl = num("net_pnl");
    r.ourBrk = num("our_brk");
    r.ourPnl = num("our_pnl");
    r.ourNet = num("our_net");
    const QJsonValue upper = map.value(QLatin1String("upper_brk"));
    // The other spelling is used only when "upper_brk" is absent or null; a sent 0 is kept.
    r.upperBrk =
        lenientRealFromJson(upper.isUndefined() || upper.isNull() ? map.value(QLatin1String("upperBrokerage")) : upper);
    r.openPositions = ProfitAndLossOpenPosition::parseList(map.value(QLatin1String("open_positions")));
    return r;
}

ProfitAndLossReportSummary ProfitAndLossReportSummary::fromApi(const QJsonValue& value) {
    ProfitAndLossReportSummary s;
    if (!value.isObject())
        return s;
    const QJsonObject map = value.toObject();
    const auto num = [&map](const char* key) { return lenientRealFromJson(map.value(QLatin1String(key))); };
    s.realisedPnl = num("realised_pnl");
    s.brk = num("brk");
    s.m2m = num("m2m");
    s.netPnl = num("net_pnl");
    s.ourBrk = num("our_brk");
    s.ourPnl = num("our_pnl");
    s.ourNet = num("our_net");
    s.recordCount = pnlReportInt(map.value(QLatin1String("record_count")));
    return s;
}

ProfitAndLossReportResult ProfitAndLossReportResult::fromApi(const QJsonObject& data) {
    // The largest possible limit makes the head hold every row.
    return headFromApi(data, std::numeric_limits<qsizetype>::max());
}

ProfitAndLossReportResult ProfitAndLossReportResult::headFromApi(const QJsonObject& data, qsizetype firstRows) {
    ProfitAndLossReportResult out;
    out.profileId = pnlReportInt(data.value(QLatin1String("profile_id")));
    out.summary = ProfitAndLossReportSummary::fromApi(data.value(QLatin1String("summary")));
    const QJsonValue records = data.value(QLatin1String("records"));
    qsizetype rows = 0;
    if (records.isArray()) {
        const QJsonArray entries = records.toArray();
        qsizetype end = 0; // the first rows end before this entry
        // Goes through all entries even after the limit is reached, because rows must count the
        // whole reply. With firstRows 2 and the entries object, null, object, object, end becomes
        // 1 and then 3, so the range read below gives two rows while rows ends at 3.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries.at(i).isObject())
                continue;
            if (++rows <= firstRows)
                end = i + 1;
        }
        out.records = recordsFromApi(entries, 0, end);
    }
    const QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    // Marks a total that is absent, null or unreadable. A sent -1 is treated the same way, while a
    // sent 0 is kept even when there are rows.
    const qint64 none = -1;
    const qint64 read = total.isUndefined() || total.isNull() ? none : pnlReportInt(total, none);
    out.totalRecordCount = read == none ? rows : read;
    return out;
}

QList<ProfitAndLossReport> ProfitAndLossReportResult::recordsFromApi(const QJsonArray& records, qsizetype from,
                                                                     qsizetype to) {
    QList<ProfitAndLossReport> out;
    // Only the upper end is clamped, so from must not be negative. A from at or past the end gives
    // an empty list, and the reserve below is held at 0 for that case.
    to = std::min(to, records.size());
    out.reserve(std::max<qsizetype>(0, to - from));
    for (qsizetype i = from; i < to; ++i) {
        const QJsonValue entry = records.at(i);
        if (entry.isObject())
            out.append(ProfitAndLossReport::fromApi(entry.toObject()));
    }
    return out;
}

ProfitAndLossReportParts ProfitAndLossReportParts::whole(ProfitAndLossReportResult result) {
    ProfitAndLossReportParts parts;
    // The row count and the ready future are taken from result before it is moved into head;
    // moving it first would leave them to read a moved-from list.
    parts.rowsInReply = result.records.size();
    parts.records = QtFuture::makeReadyFuture(result.records);
    parts.head = std::move(result);
    return parts;
}

} // namespace brakenvale
