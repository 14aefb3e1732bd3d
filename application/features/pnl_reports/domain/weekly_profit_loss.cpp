/*
 * Turns replies of the weekly profit-and-loss endpoint into a page of typed rows and picks the
 * grouping a user type asks for. readReply checks the reply from the outside in, status first,
 * then body, success flag and data, and returns a failure at the first check that does not hold.
 * Each object in "records" then goes through fromApiRecord, which reads missing or null texts as
 * empty strings and takes the week figures either as plain values or as objects.
 */
#include "features/pnl_reports/domain/weekly_profit_loss.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/pnl_reports/domain/pnl_report_records.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// Missing and null are caught before conversion, so they give an empty string; any other value
// becomes text without outer spaces.
QString weeklyText(const QJsonObject& map, const char* key) {
    const QJsonValue v = map.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : jsonScalarText(v).trimmed();
}

// The "count" of an object, or the value itself.
qint64 weeklyCount(const QJsonValue& v) {
    // With {"count": 4, "amount": -250.5} this reads 4 and weeklyAmount reads -250.5 from the same
    // value.
    return pnlReportInt(v.isObject() ? v.toObject().value(QLatin1String("count")) : v);
}

// The "amount" of an object, or the value itself.
double weeklyAmount(const QJsonValue& v) {
    return lenientRealFromJson(v.isObject() ? v.toObject().value(QLatin1String("amount")) : v);
}

} // namespace

WeeklyProfitLossReport WeeklyProfitLossReport::fromApiRecord(const QJsonObject& map) {
    WeeklyProfitLossReport r;
    r.username = weeklyText(map, "username");
    const QJsonValue id = map.value(QLatin1String("profile_id"));
    // The id may arrive as a number or a string; both end up as text. Unlike the names, it is not
    // trimmed.
    r.profileId = id.isUndefined() || id.isNull() ? QString() : jsonScalarText(id);
    if (r.profileId.isEmpty())
        r.profileId = r.username;
    r.parentUsername = weeklyText(map, "parent_username");
    r.rootMasterUsername = weeklyText(map, "root_master_username");
    r.weeksWithUs = pnlReportInt(map.value(QLatin1String("weeks_with_us")));
    const QJsonValue loss = map.value(QLatin1String("weeks_in_loss"));
    const QJsonValue profit = map.value(QLatin1String("weeks_in_profit"));
    r.weeksInLoss = weeklyCount(loss);
    r.weeksInProfit = weeklyCount(profit);
    r.weeksInLossAmount = weeklyAmount(loss);
    r.weeksInProfitAmount = weeklyAmount(profit);
    r.totalPnl = lenientRealFromJson(map.value(QLatin1String("total_pnl")));
    return r;
}

QString WeeklyProfitLossRules::groupByForUserType(const QString& userType) {
    // The comparison is exact and case-sensitive, so "client" in lower case gives "root_master".
    return userType == u"Client" ? QStringLiteral("client") : QStringLiteral("root_master");
}

Result<WeeklyProfitLossPage> WeeklyProfitLossRules::readReply(int status, const QJsonValue& body) {
    // The status comes before the body, so a 502 with an unreadable body still reports 502.
    if (status < 200 || status > 299)
        return ServerFailure(QStringLiteral("Failed to fetch weekly profit loss report (%1).").arg(status));
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // Only a JSON false fails here; a reply without "success" goes on to the "data" check.
    if (root.value(QLatin1String("success")) == QJsonValue(false))
        return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch weekly profit loss report.")));
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Weekly profit loss report response is missing data."));
    const QJsonObject payload = data.toObject();
    WeeklyProfitLossPage page;
    const QJsonValue records = payload.value(QLatin1String("records"));
    page.records = jsonObjectList(records, &WeeklyProfitLossReport::fromApiRecord);
    // Without a total from the server, the number of rows read from this page stands in for it.
    page.totalRecordCount = pnlReportInt(payload.value(QLatin1String("totalRecordCount")), page.records.size());
    page.pageNumber = pnlReportInt(payload.value(QLatin1String("pageNumber")), 1);
    page.hasNextPage = payload.value(QLatin1String("hasNextPage")) == QJsonValue(true);
    return page;
}

} // namespace brakenvale
