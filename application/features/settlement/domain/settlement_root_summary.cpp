/*
 * Turns the replies about root master settlement summaries into records, and builds the request
 * body that recognizes cash books. The page reader checks the envelope first, then hands each row
 * object to the row reader; both use the small helpers at the top for whole numbers, amounts and
 * text. A bad envelope gives a ServerFailure, while a field that does not read becomes zero, blank
 * or a fallback, so one odd value does not cost the whole page.
 */
#include "features/settlement/domain/settlement_root_summary.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace brakenvale {

namespace {

// A JSON number is cut toward zero (7.9 gives 7, -7.9 gives -7); anything else is tried as text,
// so " 42 " gives 42. Text with a fraction such as "7.9", a null and an absent value all end in
// the fallback.
qint64 rootSummaryWhole(const QJsonValue& value, qint64 fallback = 0) {
    if (value.isDouble())
        return checkedWholeNumber(std::trunc(value.toDouble())).value_or(fallback);
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

DecimalAmount rootSummaryAmount(const QJsonValue& value) {
    return DecimalAmount::fromJson(value).value_or(DecimalAmount());
}

QString rootSummaryText(const QJsonValue& value) {
    return jsonScalarText(value);
}

} // namespace

SettlementRootSummaryModel SettlementRootSummaryModel::fromJson(const QJsonObject& map) {
    SettlementRootSummaryModel m;
    const QJsonValue nested = map.value(QLatin1String("root_master"));
    const QJsonObject root = nested.isObject() ? nested.toObject() : QJsonObject();
    const QJsonValue rootId = root.value(QLatin1String("id"));
    // The choice rests on the nested id being given, not on it being readable: a given id that
    // does not parse yields 0 and the top-level one is not tried.
    m.rootMasterProfileId =
        rootSummaryWhole(jsonGiven(rootId) ? rootId : map.value(QLatin1String("root_master_profile_id")));
    // The first name that is not blank after trimming wins, so a nested username of blanks gives
    // way to the nested name, then to the top-level username.
    for (const QJsonValue& name : {root.value(QLatin1String("username")), root.value(QLatin1String("name")),
                                   map.value(QLatin1String("username"))}) {
        const QString trimmed = rootSummaryText(name).trimmed();
        if (!trimmed.isEmpty()) {
            m.username = trimmed;
            break;
        }
    }
    m.currentBalance = rootSummaryAmount(map.value(QLatin1String("current_balance")));
    m.bookAmount = rootSummaryAmount(jsonFirstGiven(map, {"book_amount", "signed_book_amount"}));
    m.collected = rootSummaryAmount(jsonFirstGiven(map, {"total_received", "collected", "received"}));
    m.paid = rootSummaryAmount(jsonFirstGiven(map, {"total_send", "paid"}));
    const QJsonValue received = map.value(QLatin1String("received"));
    // Has to follow the reading of `collected`, which it falls back on. With "total_received" 50
    // and "received" 30 the row holds 50 and 30; without "received" both are 50.
    m.received = jsonGiven(received) ? rootSummaryAmount(received) : m.collected;
    m.pending = rootSummaryAmount(map.value(QLatin1String("pending")));
    m.remaining = rootSummaryAmount(map.value(QLatin1String("remaining")));
    m.openingBalance = rootSummaryAmount(map.value(QLatin1String("opening_balance")));
    m.direction = rootSummaryText(map.value(QLatin1String("direction")));
    m.status = rootSummaryText(map.value(QLatin1String("status")));
    m.recognized = map.value(QLatin1String("recognized")) == QJsonValue(true);
    return m;
}

Result<SettlementRootSummaryPage> readSettlementRootSummaryPage(const QJsonValue& reply,
                                                                const GetSettlementRootSummariesParams& asked) {
    const QString fallback = QStringLiteral("Failed to fetch settlement root summaries.");
    if (!reply.isObject())
        return ServerFailure(fallback);
    const QJsonObject body = reply.toObject();
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(body).value_or(fallback));
    const QJsonValue data = body.value(QLatin1String("data"));
    // Older servers answered the rows as a list, or under "items"; both still read.
    if (!data.isObject() && !data.isArray())
        return ServerFailure(QStringLiteral("Settlement root summary response is missing payload."));
    // For an array this is an empty object, so the totals and the record count stay 0, the page
    // numbers come from the request and there is no next page.
    const QJsonObject d = data.toObject();
    QJsonArray rows = data.isArray() ? data.toArray() : d.value(QLatin1String("rows")).toArray();
    // An empty "rows" array leads here too, not just an absent one.
    if (rows.isEmpty() && data.isObject())
        rows = d.value(QLatin1String("items")).toArray();
    SettlementRootSummaryPage page;
    page.rows = jsonObjectList(rows, &SettlementRootSummaryModel::fromJson);
    const QJsonValue totals = d.value(QLatin1String("totals"));
    if (totals.isObject()) {
        const QJsonObject t = totals.toObject();
        // Filled by position: the order must match the fields of SettlementRootSummaryTotals, and
        // since all six share one type the compiler would not notice a swap.
        page.totals = {rootSummaryAmount(t.value(QLatin1String("collected"))),
                       rootSummaryAmount(t.value(QLatin1String("paid"))),
                       rootSummaryAmount(t.value(QLatin1String("received"))),
                       rootSummaryAmount(t.value(QLatin1String("net"))),
                       rootSummaryAmount(t.value(QLatin1String("to_collect"))),
                       rootSummaryAmount(t.value(QLatin1String("to_pay")))};
    }
    page.totalRecordCount =
        rootSummaryWhole(jsonFirstGiven(d, {"totalRecordCount", "total_record_count", "total_count"}));
    page.pageNumber = rootSummaryWhole(d.value(QLatin1String("pageNumber")), asked.pageNumber);
    page.pageSize = rootSummaryWhole(d.value(QLatin1String("pageSize")), asked.pageSize);
    page.hasNextPage = d.value(QLatin1String("hasNextPage")) == QJsonValue(true);
    return page;
}

QJsonObject RecognizeSettlementBooksParams::toJson() const {
    QJsonObject body{{QStringLiteral("settlement_period_id"), settlementPeriodId},
                     {QStringLiteral("remark"), remark.trimmed()}};
    // Without the key the request covers all root masters, so an id of 0 or below widens it
    // instead of naming one.
    if (rootMasterProfileId && *rootMasterProfileId > 0)
        body.insert(QStringLiteral("root_master_profile_id"), *rootMasterProfileId);
    return body;
}

Result<QString> readRecognizeSettlementBooksReply(const QJsonValue& reply) {
    // A reply that is not an object becomes an empty body here, hence the separate isObject test
    // before success is accepted.
    const QJsonObject body = reply.toObject();
    const std::optional<QString> message = ApiJsonHelpers::apiMessage(body);
    if (reply.isObject() && body.value(QLatin1String("success")) == QJsonValue(true))
        return message.value_or(QStringLiteral("Settlement cash books recognized."));
    return ServerFailure(message.value_or(QStringLiteral("Failed to recognize settlement cash books.")));
}

} // namespace brakenvale
