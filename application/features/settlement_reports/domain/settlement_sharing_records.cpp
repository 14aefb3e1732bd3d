/*
 * Reads the sharing reply into a report and builds the texts and the summary figure shown for it.
 * A reply passes through the envelope check, then the two lists, then the two totals, and the
 * first problem found becomes the failure. Small helpers return an empty optional for a missing or
 * wrongly typed value, which lets the callers test a whole record at once. The period type carries
 * the user's choice to the request and also gives its display text.
 */
#include "features/settlement_reports/domain/settlement_sharing_records.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/decimal_amount.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

std::optional<QString> sharingText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Only a JSON number counts: the text "12.5" gives nothing, so a wrongly typed amount fails the
// read instead of passing as 0.
std::optional<double> sharingNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

Result<QList<SettlementSharingEntry>> sharingList(const QJsonObject& json, const char* key) {
    const QJsonValue list = json.value(QLatin1String(key));
    // A missing key reads as undefined and fails here too, while an empty array is valid and gives
    // an empty list.
    if (!list.isArray())
        return ServerFailure(QStringLiteral("Data parsing error: \"%1\" is not a list").arg(QLatin1String(key)));
    QList<SettlementSharingEntry> out;
    for (const QJsonValue& v : list.toArray()) {
        const QJsonObject o = v.toObject();
        const auto id = sharingText(o, "userId");
        const auto name = sharingText(o, "username");
        const auto type = sharingText(o, "userType");
        const auto pnl = sharingNumber(o, "pnl");
        const auto pct = sharingNumber(o, "percentWise");
        const auto total = sharingNumber(o, "total");
        // One bad entry fails the whole list. Skipping it would show fewer users than the totals
        // cover, with no sign that one is missing.
        if (!v.isObject() || !id || !name || !type || !pnl || !pct || !total)
            return ServerFailure(
                QStringLiteral("Data parsing error: an entry of \"%1\" is not readable").arg(QLatin1String(key)));
        out.append({*id, *name, *type, *pnl, *pct, *total});
    }
    return out;
}

Result<SettlementSharingTotal> sharingTotal(const QJsonObject& json, const char* key) {
    // A missing or non-object value turns into an empty object, so its three numbers are absent
    // and the check below reports it.
    const QJsonObject o = json.value(QLatin1String(key)).toObject();
    const auto pnl = sharingNumber(o, "totalPnl");
    const auto pct = sharingNumber(o, "totalPercentWise");
    const auto amount = sharingNumber(o, "totalAmount");
    if (!pnl || !pct || !amount)
        return ServerFailure(QStringLiteral("Data parsing error: \"%1\" is not readable").arg(QLatin1String(key)));
    return SettlementSharingTotal{*pnl, *pct, *amount};
}

} // namespace

Result<SettlementSharingReport> SettlementSharingReport::fromJson(const QJsonObject& json) {
    // Each part is checked before its value is used, and the failure names its key, so with
    // several bad parts the first in this order is reported.
    const Result<QList<SettlementSharingEntry>> profit = sharingList(json, "profitList");
    if (!profit)
        return profit.failure();
    const Result<QList<SettlementSharingEntry>> loss = sharingList(json, "lossList");
    if (!loss)
        return loss.failure();
    const Result<SettlementSharingTotal> profitTotal = sharingTotal(json, "profitTotal");
    if (!profitTotal)
        return profitTotal.failure();
    const Result<SettlementSharingTotal> lossTotal = sharingTotal(json, "lossTotal");
    if (!lossTotal)
        return lossTotal.failure();
    // The covered dates are optional: a reply without them still reads, and names no period.
    return SettlementSharingReport{profit.value(),
                                   loss.value(),
                                   profitTotal.value(),
                                   lossTotal.value(),
                                   sharingText(json, "period_start").value_or(QString()),
                                   sharingText(json, "period_end").value_or(QString())};
}

QString SettlementSharingReport::periodText() const {
    if (periodStart.isEmpty() && periodEnd.isEmpty())
        return {};
    return QStringLiteral("Period: ") + periodStart + QStringLiteral(" to ") + periodEnd;
}

// The choice text goes to the server as the period, while the label is for display only and is not
// sent.
SettlementSharingPeriod SettlementSharingPeriod::week(qint64 settlementPeriodId, QString label) {
    SettlementSharingPeriod p(QStringLiteral("Week"));
    p.settlementPeriodId = settlementPeriodId;
    p.label = std::move(label);
    return p;
}

// The dates are stored unchecked. An invalid one is left out of the request, and `shownText` then
// shows the choice instead of a range.
SettlementSharingPeriod SettlementSharingPeriod::range(QDate from, QDate to) {
    SettlementSharingPeriod p(QStringLiteral("Custom Period"));
    p.from = from;
    p.to = to;
    return p;
}

QString SettlementSharingPeriod::shownText() const {
    if (!label.isEmpty())
        return label;
    if (from.isValid() && to.isValid())
        return from.toString(Qt::ISODate) + QStringLiteral(" to ") + to.toString(Qt::ISODate);
    return choice;
}

// Only the first ten characters are parsed, so a start with a time, such as "2026-12-28T00:00:00",
// still gives week 53. The dates themselves are shown as received.
QString settlementWeekName(const QString& periodStart, const QString& periodEnd) {
    const QDate start = QDate::fromString(periodStart.left(10), Qt::ISODate);
    const QString dates = periodStart + QStringLiteral(" to ") + periodEnd;
    return start.isValid() ? QStringLiteral("Week %1: ").arg(start.weekNumber()) + dates : dates;
}

double SettlementSharingReport::summaryPnl() const {
    const std::optional<DecimalAmount> profit = DecimalAmount::fromReal(profitTotal.totalPnl);
    const std::optional<DecimalAmount> loss = DecimalAmount::fromReal(lossTotal.totalPnl);
    const std::optional<DecimalAmount> sum = profit && loss ? profit->plus(*loss) : std::nullopt;
    return sum ? sum->toDouble() : profitTotal.totalPnl + lossTotal.totalPnl;
}

Result<SettlementSharingReport> readSettlementSharingReply(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // Only the boolean true passes. A missing key, the number 1 or the text "true" is a failure,
    // and the server's own message is preferred when there is one.
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch settlement sharing.")));
    const QJsonValue data = root.value(QLatin1String("data"));
    // A reply can report success and still lack its data object, so this gets its own message
    // before the strict read begins.
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Settlement sharing response is missing payload."));
    return SettlementSharingReport::fromJson(data.toObject());
}

} // namespace brakenvale
