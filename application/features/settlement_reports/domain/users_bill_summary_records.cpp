/*
 * Reads one page of users' bills from a server reply. readUsersBillSummaryReply checks the
 * envelope, maps "records" through UsersBillSummaryEntity::fromApiJson and fills in the paging
 * fields. Unreadable values don't fail the reply: summaryInt reports none and each caller picks
 * its own fallback, while names become empty and reals 0.
 */
#include "features/settlement_reports/domain/users_bill_summary_records.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

std::optional<qint64> summaryInt(const QJsonValue& v) {
    if (v.isDouble())
        return checkedWholeNumber(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        // Text is tried as an integer first because a double would round large ids:
        // 9007199254740993 would turn into 9007199254740992.
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        // toLongLong refuses text with a decimal point, such as "12.0", so that is read as a real
        // and then converted.
        if (const std::optional<double> d = realFromText(v.toString()))
            return checkedWholeNumber(*d);
    }
    // Null, booleans, objects and missing keys end here. None keeps an unreadable value apart from
    // a real 0.
    return std::nullopt;
}

QString summaryName(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = json.value(QLatin1String(key));
        // Anything but text or a number counts as blank. Trimming comes before the test, so a
        // "username" of spaces lets "user_name" be tried.
        const QString text = v.isString() || v.isDouble() ? jsonScalarText(v).trimmed() : QString();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

} // namespace

UsersBillSummaryEntity UsersBillSummaryEntity::fromApiJson(const QJsonObject& json) {
    UsersBillSummaryEntity e;
    e.settlementBillId = summaryInt(json.value(QLatin1String("settlement_bill_id"))).value_or(0);
    e.profileId = summaryInt(json.value(QLatin1String("profile_id"))).value_or(0);
    e.username = summaryName(json, {"username", "user_name", "userName"});
    e.parentUsername = summaryName(json, {"parent_username", "parentUsername"});
    e.rootMasterUsername = summaryName(json, {"root_master_username", "rootMasterUsername"});
    e.pnl = settlementReal(json.value(QLatin1String("pnl")));
    e.brokerage = settlementReal(json.value(QLatin1String("brk")));
    // The choice goes by the key's presence: a null "net_pnl" is still the one read and gives 0,
    // without a look at "netPnl".
    e.netPnl = settlementReal(json.contains(QLatin1String("net_pnl")) ? json.value(QLatin1String("net_pnl"))
                                                                      : json.value(QLatin1String("netPnl")));
    return e;
}

Result<UsersBillSummaryPage> readUsersBillSummaryReply(const QJsonValue& body, qint64 requestedPage) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch settlement bill summary.")));
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Bill summary response is missing payload."));
    const QJsonObject d = data.toObject();
    UsersBillSummaryPage page;
    page.rows = jsonObjectList(d.value(QLatin1String("records")), &UsersBillSummaryEntity::fromApiJson);
    // Here too a present key wins even when its value is null, and the count is then 0.
    const QJsonValue total = d.contains(QLatin1String("totalRecordCount"))
                                 ? d.value(QLatin1String("totalRecordCount"))
                                 : d.value(QLatin1String("total_record_count"));
    page.totalRecordCount = summaryInt(total).value_or(0);
    // Only an unreadable page number is replaced. Any number the server sends, 0 included, is kept
    // even if it differs from the page asked for.
    page.pageNumber = summaryInt(d.value(QLatin1String("pageNumber"))).value_or(requestedPage);
    // The fallback equals the default page size of GetBillSummaryDataParams, so change the two
    // together.
    page.pageSize = summaryInt(d.value(QLatin1String("pageSize"))).value_or(100);
    page.hasNextPage = d.value(QLatin1String("hasNextPage")) == QJsonValue(true);
    return page;
}

} // namespace brakenvale
