/*
 * Turns the binary-trading P&L replies into plain records, reading each field leniently under the
 * spellings the server may use. The result reader takes the summary, the child rows through the
 * row reader, the total and then the bill period, each optional part keeping its defaults when it
 * is not an object. The user's own share is read separately from its own reply.
 */
#include "features/pnl_reports/domain/binary_children_pnl.h"

#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "features/binary_trading/domain/binary_records.h"
#include "features/pnl_reports/domain/pnl_report_records.h"

#include <QJsonArray>

namespace brakenvale {

BinaryChildrenPnlReport BinaryChildrenPnlReport::fromApi(const QJsonObject& map) {
    BinaryChildrenPnlReport r;
    r.childProfileId =
        binary::parseBinaryInt(jsonFirstGiven(map, {"child_profile_id", "childProfileId", "profile_id"}));
    // Depends on childProfileId being read just above: 42 gives "42", while 0 or a negative id
    // falls back to the text of "id".
    r.id = r.childProfileId >= 1 ? QString::number(r.childProfileId) : jsonScalarText(map.value(QLatin1String("id")));
    r.username = pnlReportText(map, {"username", "user_name", "userName"});
    r.childRole = pnlReportText(map, {"child_role", "childRole"});
    r.pnlSharingPct = binary::parseBinaryDouble(jsonFirstGiven(map, {"pnl_sharing_pct", "pnlSharingPct"}));
    r.realisedPnl = binary::parseBinaryDouble(jsonFirstGiven(map, {"realised_pnl", "realized_pnl", "realisedPnl"}));
    r.ourPnl = binary::parseBinaryDouble(jsonFirstGiven(map, {"our_pnl", "ourPnl"}));
    const QJsonValue drill = jsonFirstGiven(map, {"can_drill", "canDrill"});
    // Undefined means neither spelling was given. A flag that was sent wins over the role, so a
    // MASTER sent with false cannot drill.
    if (!drill.isUndefined()) {
        r.canDrill = binary::parseBinaryBool(drill);
    } else {
        // Trimmed and upper-cased for the comparison only, so " master " matches while childRole
        // keeps its text as sent.
        const QString role = r.childRole.trimmed().toUpper();
        r.canDrill = role == u"MASTER" || role == u"SUB_MASTER";
    }
    return r;
}

BinaryChildrenPnlResult BinaryChildrenPnlResult::fromApi(const QJsonObject& data) {
    BinaryChildrenPnlResult out;
    out.profileId = binary::parseBinaryInt(jsonFirstGiven(data, {"profile_id", "profileId"}));
    const QJsonValue summary = data.value(QLatin1String("summary"));
    if (summary.isObject()) {
        const QJsonObject s = summary.toObject();
        out.summary.realisedPnl = binary::parseBinaryDouble(jsonFirstGiven(s, {"realised_pnl", "realized_pnl"}));
        out.summary.ourPnl = binary::parseBinaryDouble(s.value(QLatin1String("our_pnl")));
        out.summary.recordCount = binary::parseBinaryInt(s.value(QLatin1String("record_count")));
    }
    const QJsonValue records = data.value(QLatin1String("records"));
    out.records = jsonObjectList(records, &BinaryChildrenPnlReport::fromApi);
    const QJsonValue total = jsonFirstGiven(data, {"totalRecordCount", "total_record_count"});
    // Without a sent total the number of records read stands in, so the records must be read
    // first.
    out.totalRecordCount = binary::parseBinaryInt(total, out.records.size());
    const QJsonValue bill = jsonFirstGiven(data, {"bill_period", "billPeriod"});
    if (bill.isObject()) {
        const QJsonObject b = bill.toObject();
        BinaryChildrenPnlBillPeriod period;
        period.from = jsonScalarText(jsonFirstGiven(b, {"from", "period_start"})).trimmed();
        period.to = jsonScalarText(jsonFirstGiven(b, {"to", "period_end"})).trimmed();
        const qint64 id = binary::parseBinaryInt(jsonFirstGiven(b, {"settlement_period_id", "settlementPeriodId"}));
        // An id below 1 counts as not given, which also keeps it from making a bill period on its
        // own below.
        if (id >= 1)
            period.settlementPeriodId = id;
        period.status = jsonScalarText(b.value(QLatin1String("status")));
        // A period holding nothing but a status is dropped: {"status": "OPEN"} leaves billPeriod
        // empty.
        if (!period.from.isEmpty() || !period.to.isEmpty() || period.settlementPeriodId)
            out.billPeriod = period;
    }
    return out;
}

BinaryOurPlShare BinaryOurPlShare::fromApiRoot(const QJsonObject& root) {
    const QJsonValue data = root.value(QLatin1String("data"));
    // A "data" that is null or a list also falls back to the root object.
    const QJsonObject map = data.isObject() ? data.toObject() : root;
    BinaryOurPlShare share;
    share.ourPnl = binary::parseBinaryDouble(jsonFirstGiven(map, {"our_pnl", "ourPnl"}));
    share.recipientProfileId =
        binary::parseBinaryInt(jsonFirstGiven(map, {"recipient_profile_id", "recipientProfileId"}));
    return share;
}

} // namespace brakenvale
