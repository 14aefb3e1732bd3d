/*
 * Builds settings and their list from the server's JSON and supplies display labels for blank
 * names. Fields go through shared lenient readers, so one reply can mix numbers and texts. The
 * list reads its rows first, because its count may be taken from them.
 */
#include "features/surveillance/domain/surveillance_setting.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/surveillance/domain/surveillance_alert.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale::surveillance {

SurveillanceSetting SurveillanceSetting::fromJson(const QJsonObject& json) {
    // A missing key yields an undefined value, which the readers receive like any other.
    const auto at = [&json](const char* key) { return json.value(QLatin1String(key)); };
    const auto text = [&at](const char* key) { return jsonScalarText(at(key)); };
    SurveillanceSetting s;
    // A real loses its fraction here: 12.9 is read as 12.
    s.id = surveillance_json::truncatedWhole(at("id"));
    s.type = text("type");
    s.exchangeName = text("exchangeName");
    s.symbolName = text("symbolName");
    s.symbolTitle = text("symbolTitle");
    s.tradeFrequencyLimit = surveillance_json::truncatedWhole(at("tradeFrequencyLimit"));
    s.timeFrameSeconds = surveillance_json::truncatedWhole(at("timeFrameSeconds"));
    s.exchangeTimeGapSeconds = surveillance_json::truncatedWhole(at("exchangeTimeGapSeconds"));
    s.qtyThreshold = text("qtyThreshold");
    s.profitPercentThreshold = text("profitPercentThreshold");
    s.lossPercentThreshold = text("lossPercentThreshold");
    s.nearCallOffsetPct = text("nearCallOffsetPct");
    s.btstStartTime = text("btstStartTime");
    s.btstEndTime = text("btstEndTime");
    s.isActive = surveillance_json::flag(at("isActive"));
    s.createdAt = surveillance_json::date(at("createdAt"));
    s.updatedAt = surveillance_json::date(at("updatedAt"));
    s.updatedByUsername = text("updatedByUsername");
    s.createdByUsername = text("createdByUsername");
    return s;
}

QString SurveillanceSetting::exchangeLabel() const {
    const QString name = exchangeName.trimmed();
    return name.isEmpty() ? QStringLiteral("ALL") : name;
}

QString SurveillanceSetting::symbolLabel() const {
    // Tested after trimming, so a title of blanks alone gives way to the symbol name.
    if (!symbolTitle.trimmed().isEmpty())
        return symbolTitle.trimmed();
    if (!symbolName.trimmed().isEmpty())
        return symbolName.trimmed();
    return QStringLiteral("-");
}

SurveillanceSettingList SurveillanceSettingList::fromJson(const QJsonObject& data) {
    SurveillanceSettingList list;
    const QJsonValue settings = data.value(QLatin1String("settings"));
    list.settings = jsonObjectList(settings, &SurveillanceSetting::fromJson);
    list.type = jsonScalarText(data.value(QLatin1String("type")));
    list.requestType = jsonScalarText(data.value(QLatin1String("requestType")));
    list.scope = jsonScalarText(data.value(QLatin1String("scope")));
    const QJsonValue count = data.value(QLatin1String("count"));
    // When "settings" is an array, the rows read from it decide and a "count" of 40 in the reply
    // is ignored. Without an array a numeric "count" is used if it passes the whole-number check;
    // otherwise the size of the list stands in.
    list.count = settings.isArray() ? list.settings.size()
                 : count.isDouble() ? checkedWholeNumber(count.toDouble()).value_or(list.settings.size())
                                    : list.settings.size();
    return list;
}

} // namespace brakenvale::surveillance
