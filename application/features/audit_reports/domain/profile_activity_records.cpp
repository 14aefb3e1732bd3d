/*
 * Reads a profile's activity categories and the changes logged under them from JSON. Texts are
 * trimmed on the way in, and times are none when missing or unreadable, so one bad field does not
 * cost the record. A page of changes is read by the shared activity reader, which is handed this
 * record's own parser.
 */
#include "features/audit_reports/domain/profile_activity_records.h"

#include "core/utils/date_formatter.h"
#include "core/utils/lenient_int.h"
#include "features/audit_reports/data/activity_query.h"

#include <QRegularExpression>

namespace brakenvale {

namespace {

QString paText(const QJsonObject& json, const char* key) {
    return activity_query::trimmedText(json.value(QLatin1String(key)));
}

// Missing and null values are turned away before the conversion, so only a given value reaches the
// date parser.
std::optional<QDateTime> paDateTime(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return DateFormatter::parseApiDateTime(v.toVariant());
}

} // namespace

ProfileActivityCategory ProfileActivityCategory::fromJson(const QJsonObject& json) {
    ProfileActivityCategory c;
    c.key = paText(json, "key");
    const QString activity = paText(json, "activity");
    // Either the key or the exact activity text triggers the shown name "Fresh Limit SL"; `key`
    // itself stays as sent.
    c.activityName =
        (c.key == u"fresh_order" || activity == u"Fresh Order") ? QStringLiteral("Fresh Limit SL") : activity;
    // An id that does not read as an integer becomes 0.
    c.profileId = lenientInt(json.value(QLatin1String("profile_id"))).value_or(0);
    c.createdBy = paText(json, "created_by");
    c.createdOn = paDateTime(json, "created_on");
    c.updatedBy = paText(json, "updated_by");
    c.updatedOn = paDateTime(json, "updated_on");
    return c;
}

// Takes the first key that still has text once its symbol part is cut off. "XYZ / Symbol: ABC"
// gives "XYZ"; "/ symbol: ABC" leaves nothing, so the next key is tried.
QString ProfileActivityChange::resolveExchange(const QJsonObject& json) {
    // Built once and shared by all calls. It matches in any letter case and cuts to the end of the
    // text, line breaks included, along with the blanks before the slash.
    static const QRegularExpression symbolPart(QStringLiteral("\\s*/\\s*symbol\\s*:.*$"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
    for (const char* key : {"exchange", "exchange_name", "exch", "entity_key"}) {
        QString value = paText(json, key);
        value.remove(symbolPart);
        value = value.trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

ProfileActivityChange ProfileActivityChange::fromJson(const QJsonObject& json) {
    ProfileActivityChange c;
    c.id = paText(json, "id");
    c.category = paText(json, "category");
    c.exchange = resolveExchange(json);
    c.fieldName = paText(json, "field_name");
    // Old and new values stay text, margins and percentages too, so no number is parsed or rounded
    // here.
    c.oldValue = paText(json, "old_value");
    c.newValue = paText(json, "new_value");
    c.oldDetails = paText(json, "old_details");
    c.newDetails = paText(json, "new_details");
    c.oldLeverage = paText(json, "old_leverage");
    c.newLeverage = paText(json, "new_leverage");
    c.oldTurnoverLotWise = paText(json, "old_turnover_lot_wise");
    c.newTurnoverLotWise = paText(json, "new_turnover_lot_wise");
    c.oldLotWise = paText(json, "old_lot_wise");
    c.newLotWise = paText(json, "new_lot_wise");
    c.oldTurnoverWise = paText(json, "old_turnover_wise");
    c.newTurnoverWise = paText(json, "new_turnover_wise");
    c.oldGroup = paText(json, "old_group");
    c.newGroup = paText(json, "new_group");
    c.oldIntMarginAmt = paText(json, "old_int_margin_amt");
    c.newIntMarginAmt = paText(json, "new_int_margin_amt");
    c.oldIntMarginPct = paText(json, "old_int_margin_pct");
    c.newIntMarginPct = paText(json, "new_int_margin_pct");
    c.oldCfMarginAmt = paText(json, "old_cf_margin_amt");
    c.newCfMarginAmt = paText(json, "new_cf_margin_amt");
    c.oldCfMarginPct = paText(json, "old_cf_margin_pct");
    c.newCfMarginPct = paText(json, "new_cf_margin_pct");
    c.updatedBy = paText(json, "updated_by");
    // The creation time of the log entry comes first; "updated_on" is read only when that is
    // missing or does not parse.
    c.updatedOn = paDateTime(json, "created_at");
    if (!c.updatedOn)
        c.updatedOn = paDateTime(json, "updated_on");
    // A parsed time is shown in local time. When neither time parses, the text of "updated_on" is
    // kept, so the row can still show what was sent.
    c.updatedOnText =
        c.updatedOn ? DateFormatter::formatToPipeDateTime(c.updatedOn->toLocalTime()) : paText(json, "updated_on");
    return c;
}

ProfileActivityChangePage ProfileActivityChangePage::fromApiRoot(const QJsonObject& root) {
    // The member pointer tells the shared reader which list of the page to fill, and fromJson how
    // to build each entry.
    return activity_query::readChangePage(root, &ProfileActivityChangePage::records, &ProfileActivityChange::fromJson,
                                          true);
}

} // namespace brakenvale
