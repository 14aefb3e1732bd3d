/*
 * Reads the user-wise profit and loss report page by page and works out each user's live figures.
 * readReply checks the envelope, turns the records into rows through fromApiJson and decides
 * whether another page follows. figures then takes a row with a quote book and rebuilds M2M, net
 * P&L, equity and free margin in that order, each resting on the one before. The row keeps the
 * server's own values, so it can be priced again with newer quotes. mondayOf is a separate date
 * helper.
 */
#include "features/pnl_reports/domain/user_wise_pnl.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "features/pnl_reports/domain/pnl_report_records.h"
#include "features/pnl_reports/domain/position_summary_reports.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QJsonArray>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace brakenvale {

namespace {

// The smallest qint64 serves as the fallback that marks "no number", which lets callers tell a
// missing value from a real 0. A total of 0 must stay a total, or the paging rule would fall back
// to counting rows.
std::optional<qint64> uwInt(const QJsonValue& v) {
    const qint64 none = std::numeric_limits<qint64>::min();
    const qint64 read = pnlReportInt(v, none);
    return read == none ? std::nullopt : std::optional<qint64>(read);
}

} // namespace

UserWiseProfitAndLossReport UserWiseProfitAndLossReport::fromApiJson(const QJsonObject& map) {
    UserWiseProfitAndLossReport r;
    r.id = pnlReportText(map, {"profile_id", "id"});
    r.userName = pnlReportText(map, {"username", "userName"});
    // The test is for no name being given at all, not for an empty text, so the placeholder
    // depends on the keys and not on what was read above.
    if (jsonFirstGiven(map, {"username", "userName"}).isUndefined())
        r.userName = QStringLiteral("Deleted User");
    r.parentUser = pnlReportText(map, {"parent_username", "parentUser"});
    r.mtm = pnlReportNumber(map, {"mtm", "m2m"});
    r.releasedPL = pnlReportNumber(map, {"released_pl", "releasedPL", "release_pl"});
    r.brokerage = pnlReportNumber(map, {"brk", "brokerage"});
    r.netPL = pnlReportNumber(map, {"net_pnl", "net_pl", "netPL"});
    r.credit = pnlReportNumber(map, {"credit"});
    r.equity = pnlReportNumber(map, {"equity"});
    r.margin = pnlReportNumber(map, {"margin_pool", "margin"});
    r.usedMargin = pnlReportNumber(map, {"used_margin", "usedMargin"});
    r.freeMargin = pnlReportNumber(map, {"free_margin", "freeMargin"});
    r.standingVolume = pnlReportNumber(map, {"standing_volume", "standingVolume"});
    r.marginLevelPercentage = pnlReportNumber(map, {"margin_level_pct", "marginLevelPercentage"});
    r.createdBy = pnlReportText(map, {"created_by_username", "createdBy"});
    r.createdDate =
        DateFormatter::parseApiDateTimeOrNow(jsonFirstGiven(map, {"created_at", "createdDate"}).toVariant());
    r.openPositions = ProfitAndLossOpenPosition::parseList(map.value(QLatin1String("open_positions")));
    return r;
}

Result<UserWiseProfitAndLossPage> UserWiseProfitAndLossRules::readReply(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(root).value_or(
            QStringLiteral("Failed to fetch user wise profit and loss report.")));
    UserWiseProfitAndLossPage page;
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return page;
    const QJsonObject payload = data.toObject();
    const QJsonValue records = payload.value(QLatin1String("records"));
    page.records = jsonObjectList(records, &UserWiseProfitAndLossReport::fromApiJson);
    page.pageNumber = uwInt(jsonFirstGiven(payload, {"pageNumber", "page_number"})).value_or(1);
    const qint64 size = uwInt(jsonFirstGiven(payload, {"pageSize", "page_size"})).value_or(kPageSize);
    // The total is looked for at the top level first, then in the summary. It stays empty when
    // neither has it, because the next-page rule below treats an unknown total differently from a
    // known one.
    std::optional<qint64> total = uwInt(jsonFirstGiven(payload, {"totalRecordCount", "total_record_count"}));
    if (!total) {
        const QJsonValue summary = payload.value(QLatin1String("summary"));
        if (summary.isObject())
            total = uwInt(jsonFirstGiven(summary.toObject(), {"record_count", "recordCount"}));
    }
    // The row count fills in for display only; `total` itself is left unset. With a size of 90,
    // page 2 of a known total of 200 has a next page (180 < 200) while a total of 180 has none;
    // with no total, 90 rows suggest one and 89 do not.
    page.totalRecordCount = total.value_or(page.records.size());
    // The server's flag; without one its total (not the rows kept) decides, else a full page.
    if (const std::optional<bool> flag = pagedHasNextFromApi(payload))
        page.hasNextPage = *flag;
    else if (total)
        page.hasNextPage = page.pageNumber * size < *total;
    else
        page.hasNextPage = page.records.size() >= size;
    return page;
}

UserWiseFigures UserWiseProfitAndLossRules::figures(const UserWiseProfitAndLossReport& row,
                                                    const PositionQuoteBook& book, bool spread) {
    UserWiseFigures f;
    // Open positions replace the server's M2M entirely; it is used only for a row that has none,
    // so the two are not mixed.
    if (row.openPositions.isEmpty()) {
        f.mtm = row.mtm;
    } else {
        for (const ProfitAndLossOpenPosition& leg : row.openPositions)
            f.mtm += PositionSummaryFigureRules::legM2m(leg, book, spread);
    }
    // The figures made of others add them as the row shows them, to the paisa, so that the row's
    // cells add up.
    const auto paise = [](double amount) { return roundedReal(amount, 2); };
    // Amounts are rounded before they are added: 1.004 released and 1.004 M2M show as 1.00 each
    // and give 2.00, where the raw sum 2.008 would show as 2.01. Brokerage is a cost whichever
    // sign it arrives with, so its absolute value is subtracted.
    f.netPL = PositionAmountSum()
                  .add(paise(row.releasedPL))
                  .add(paise(f.mtm))
                  .subtract(paise(std::fabs(row.brokerage)))
                  .value();
    // Equity and free margin come from the live net P&L rather than the row's own fields. A credit
    // of 1000 and a net P&L of 140 give an equity of 1140, and 300 of used margin leaves 840 free.
    f.equity = PositionAmountSum().add(row.credit).add(f.netPL).value();
    f.freeMargin = PositionAmountSum().add(f.equity).subtract(paise(row.usedMargin)).value();
    return f;
}

QDate UserWiseProfitAndLossRules::mondayOf(const QDate& today) {
    // Qt numbers the days from Monday as 1 to Sunday as 7, so Monday moves by 0, Wednesday by -2
    // and Sunday by -6, back to the Monday that began its week. An invalid date stays invalid.
    return today.addDays(1 - today.dayOfWeek());
}

} // namespace brakenvale
