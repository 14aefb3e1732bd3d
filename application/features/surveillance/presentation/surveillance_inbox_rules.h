#pragma once

#include "features/surveillance/domain/live_surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert.h"

#include <QDate>

#include <functional>
#include <optional>

namespace brakenvale::surveillance {

// The filters in force of the inbox, as a live alert is checked against them.
struct SurveillanceInboxApplied {
    bool datesApplied = false;
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    QString exchange{};
    QString symbol{};
};

// Whether a live alert belongs under the filters in force (blank ones test nothing; the ids
// take no part).
bool surveillanceLiveMatches(const LiveSurveillanceAlert& alert, const SurveillanceInboxApplied& applied);
// Whether `row` is the same alert as the live one: the same id above 0, or with a "dedupKey"
// the same message, type and creation time.
bool surveillanceSameAlert(const SurveillanceAlert& row, const LiveSurveillanceAlert& live);
// The inbox row of a live alert ("NEW", updated when created, the rest empty).
SurveillanceAlert surveillanceAlertFromLive(const LiveSurveillanceAlert& live);
// Whether the row of a live alert stands in for a stored alert the server has not numbered yet:
// it came with a "dedupKey" and no id, so its id is the one made from the key.
bool surveillanceIsStandIn(const LiveSurveillanceAlert& live);
// Whether a stand-in row and a stored row are one alert: the same message, type and creation
// time under another id. The stored row replaces the stand-in when a page brings it.
bool surveillanceStandsFor(const SurveillanceAlert& standIn, const SurveillanceAlert& stored);

// What a live alert does to the inbox: ignored (no id nor key, or outside the filters), a
// duplicate of a row shown (only the quiet refresh follows), or a new row on top.
enum class SurveillanceLiveOutcome { ignored, duplicate, inserted };
// `forEachRow` visits the rows held until the visitor returns true (a match).
SurveillanceLiveOutcome
surveillanceLiveOutcome(const LiveSurveillanceAlert& live, const SurveillanceInboxApplied& applied,
                        const std::function<bool(const std::function<bool(const SurveillanceAlert&)>&)>& anyRow);

} // namespace brakenvale::surveillance
