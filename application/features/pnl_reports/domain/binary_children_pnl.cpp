#include "features/pnl_reports/domain/binary_children_pnl.h"

#include "core/utils/json_readers.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// The first of `keys` present with a value that is not null.
QJsonValue binaryPnlFirst(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = map.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull())
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString binaryPnlText(const QJsonValue& v) {
    return v.isUndefined() || v.isNull() ? QString() : jsonScalarText(v);
}

} // namespace

BinaryChildrenPnlReport BinaryChildrenPnlReport::fromApi(const QJsonObject& map) {
    BinaryChildrenPnlReport r;
    r.childProfileId =
        binary::parseBinaryInt(binaryPnlFirst(map, {"child_profile_id", "childProfileId", "profile_id"}));
    r.id = r.childProfileId >= 1 ? QString::number(r.childProfileId) : binaryPnlText(map.value(QLatin1String("id")));
    r.username = binaryPnlText(binaryPnlFirst(map, {"username", "user_name", "userName"}));
    r.childRole = binaryPnlText(binaryPnlFirst(map, {"child_role", "childRole"}));
    r.pnlSharingPct = binary::parseBinaryDouble(binaryPnlFirst(map, {"pnl_sharing_pct", "pnlSharingPct"}));
    r.realisedPnl = binary::parseBinaryDouble(binaryPnlFirst(map, {"realised_pnl", "realized_pnl", "realisedPnl"}));
    r.ourPnl = binary::parseBinaryDouble(binaryPnlFirst(map, {"our_pnl", "ourPnl"}));
    const QJsonValue drill = binaryPnlFirst(map, {"can_drill", "canDrill"});
    if (!drill.isUndefined()) {
        r.canDrill = binary::parseBinaryBool(drill);
    } else {
        const QString role = r.childRole.trimmed().toUpper();
        r.canDrill = role == u"MASTER" || role == u"SUB_MASTER";
    }
    return r;
}

BinaryChildrenPnlResult BinaryChildrenPnlResult::fromApi(const QJsonObject& data) {
    BinaryChildrenPnlResult out;
    out.profileId = binary::parseBinaryInt(binaryPnlFirst(data, {"profile_id", "profileId"}));
    const QJsonValue summary = data.value(QLatin1String("summary"));
    if (summary.isObject()) {
        const QJsonObject s = summary.toObject();
        out.summary.realisedPnl = binary::parseBinaryDouble(binaryPnlFirst(s, {"realised_pnl", "realized_pnl"}));
        out.summary.ourPnl = binary::parseBinaryDouble(s.value(QLatin1String("our_pnl")));
        out.summary.recordCount = binary::parseBinaryInt(s.value(QLatin1String("record_count")));
    }
    const QJsonValue records = data.value(QLatin1String("records"));
    if (records.isArray())
        for (const QJsonValue& entry : records.toArray())
            if (entry.isObject())
                out.records.append(BinaryChildrenPnlReport::fromApi(entry.toObject()));
    const QJsonValue total = binaryPnlFirst(data, {"totalRecordCount", "total_record_count"});
    out.totalRecordCount = binary::parseBinaryInt(total, out.records.size());
    const QJsonValue bill = binaryPnlFirst(data, {"bill_period", "billPeriod"});
    if (bill.isObject()) {
        const QJsonObject b = bill.toObject();
        BinaryChildrenPnlBillPeriod period;
        period.from = binaryPnlText(binaryPnlFirst(b, {"from", "period_start"})).trimmed();
        period.to = binaryPnlText(binaryPnlFirst(b, {"to", "period_end"})).trimmed();
        const qint64 id = binary::parseBinaryInt(binaryPnlFirst(b, {"settlement_period_id", "settlementPeriodId"}));
        if (id >= 1)
            period.settlementPeriodId = id;
        period.status = binaryPnlText(b.value(QLatin1String("status")));
        if (!period.from.isEmpty() || !period.to.isEmpty() || period.settlementPeriodId)
            out.billPeriod = period;
    }
    return out;
}

BinaryOurPlShare BinaryOurPlShare::fromApiRoot(const QJsonObject& root) {
    const QJsonValue data = root.value(QLatin1String("data"));
    const QJsonObject map = data.isObject() ? data.toObject() : root;
    BinaryOurPlShare share;
    share.ourPnl = binary::parseBinaryDouble(binaryPnlFirst(map, {"our_pnl", "ourPnl"}));
    share.recipientProfileId =
        binary::parseBinaryInt(binaryPnlFirst(map, {"recipient_profile_id", "recipientProfileId"}));
    return share;
}

} // namespace brakenvale
