/*
 * Reads the server's JSON into back-office categories, changes and pages. Texts and dates pass
 * through two small helpers, so absent fields are handled alike in each record. A page is read by
 * the shared activity_query reader, which is told where to store the items and which function
 * reads one of them. Malformed subcategories are skipped without failing the category.
 */
#include "features/audit_reports/domain/backoffice_activity_records.h"

#include "core/utils/date_formatter.h"
#include "features/audit_reports/data/activity_query.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// QJsonObject::value returns an undefined value for a key the object lacks, so a missing field
// reaches trimmedText as undefined and needs no check here.
QString boText(const QJsonObject& json, const char* key) {
    return activity_query::trimmedText(json.value(QLatin1String(key)));
}

// A missing key and an explicit null both count as absent. An empty string, 0 or false counts as
// present.
bool boPresent(const QJsonValue& v) {
    return !v.isUndefined() && !v.isNull();
}

// Absent values never reach the parser; for the others its answer is passed on.
std::optional<QDateTime> boDateTime(const QJsonValue& v) {
    if (!boPresent(v))
        return std::nullopt;
    return DateFormatter::parseApiDateTime(v.toVariant());
}

} // namespace

BackOfficeActivityReport BackOfficeActivityReport::fromCategoriesJson(const QJsonObject& json) {
    BackOfficeActivityReport r;
    r.key = boText(json, "key");
    r.activity = boText(json, "activity");
    r.createdOn = boDateTime(json.value(QLatin1String("created_on")));
    r.createdBy = boText(json, "created_by");
    r.updatedOn = boDateTime(json.value(QLatin1String("updated_on")));
    r.updatedBy = boText(json, "updated_by");
    const QJsonValue subs = json.value(QLatin1String("subcategories"));
    // Anything but an array leaves the list empty, and the dialog then applies its tab rule to a
    // category without tabs.
    if (subs.isArray())
        for (const QJsonValue& item : subs.toArray()) {
            if (!item.isObject())
                continue;
            BackOfficeActivitySubcategory s{boText(item.toObject(), "key"), boText(item.toObject(), "label")};
            // The key is already trimmed, so one made of spaces is dropped too. An empty label is
            // kept, and so are repeated keys.
            if (!s.key.isEmpty())
                r.subcategories.append(s);
        }
    return r;
}

// Each field is read on its own, so one that is absent does not affect the others.
BackOfficeActivityChange BackOfficeActivityChange::fromJson(const QJsonObject& json) {
    BackOfficeActivityChange c;
    c.id = boText(json, "id");
    c.category = boText(json, "category");
    c.subcategory = boText(json, "subcategory");
    c.entityType = boText(json, "entity_type");
    c.entityKey = boText(json, "entity_key");
    c.exch = boText(json, "exch");
    c.symbol = boText(json, "symbol");
    c.fieldName = boText(json, "field_name");
    c.oldValue = boText(json, "old_value");
    c.newValue = boText(json, "new_value");
    c.updatedBy = boText(json, "updated_by");
    // "updated_on" when the server sent one (read or not), else "created_at".
    const QJsonValue updated = json.value(QLatin1String("updated_on"));
    // The choice depends on presence, not on whether the date can be read: a null "updated_on"
    // falls back to "created_at", but an empty string does not.
    const std::optional<QDateTime> at =
        boDateTime(boPresent(updated) ? updated : json.value(QLatin1String("created_at")));
    // Converted to local time before formatting, as the text carries the result to the screen and
    // the date itself is not kept.
    c.updatedOnText = at ? DateFormatter::formatToPipeDateTime(at->toLocalTime()) : QString();
    // Read again on its own, so it is filled even when the text above came from "updated_on". It
    // is stored as parsed, without the conversion to local time.
    c.createdAt = boDateTime(json.value(QLatin1String("created_at")));
    c.role = boText(json, "role");
    c.groupUpdated = boText(json, "group_updated");
    c.oldIntMarginPct = boText(json, "old_int_margin_pct");
    c.newIntMarginPct = boText(json, "new_int_margin_pct");
    c.oldCfMarginPct = boText(json, "old_cf_margin_pct");
    c.newCfMarginPct = boText(json, "new_cf_margin_pct");
    c.oldIntMarginAmt = boText(json, "old_int_margin_amt");
    c.newIntMarginAmt = boText(json, "new_int_margin_amt");
    c.oldCfMarginAmt = boText(json, "old_cf_margin_amt");
    c.newCfMarginAmt = boText(json, "new_cf_margin_amt");
    c.oldLotWise = boText(json, "old_lot_wise");
    c.newLotWise = boText(json, "new_lot_wise");
    c.oldTurnoverWise = boText(json, "old_turnover_wise");
    c.newTurnoverWise = boText(json, "new_turnover_wise");
    c.oldLeverage = boText(json, "old_leverage");
    c.newLeverage = boText(json, "new_leverage");
    c.oldTradeSeconds = boText(json, "old_trade_seconds");
    c.newTradeSeconds = boText(json, "new_trade_seconds");
    c.oldDays = boText(json, "old_days");
    c.newDays = boText(json, "new_days");
    c.oldServerName = boText(json, "old_server_name");
    c.newServerName = boText(json, "new_server_name");
    return c;
}

BackOfficeActivityChangePage BackOfficeActivityChangePage::fromApiRoot(const QJsonObject& root) {
    // The item list is passed as a member pointer and the record reader as a function, so the
    // shared reader needs no knowledge of this page type.
    return activity_query::readChangePage(root, &BackOfficeActivityChangePage::items,
                                          &BackOfficeActivityChange::fromJson, false);
}

} // namespace brakenvale
