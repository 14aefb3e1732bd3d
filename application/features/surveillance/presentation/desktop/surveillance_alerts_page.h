#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"
#include "features/surveillance/presentation/desktop/surveillance_screen_services.h"

namespace brakenvale {
class BookFilterFeed;
}

namespace brakenvale::surveillance {

// The exchange and symbol ids of a filter bar's choices, the symbol's as the bar's feed knows it
// (no feed: none). A chosen exchange whose id is unknown fails with "Exchange not found" (the list
// shown stays), so that a narrowed view never shows every exchange under the chosen name.
struct SurveillanceFilterIds {
    std::optional<qint64> exchangeId{};
    std::optional<qint64> symbolId{};
};
QCoro::Task<Result<SurveillanceFilterIds>> resolveSurveillanceFilterIds(SurveillanceScreenServices services,
                                                                        ScreenFilters filters,
                                                                        std::function<BookFilterFeed*()> feed);

// A filter's day as the alert reads send it: "yyyy-MM-dd", empty without one.
QString surveillanceApiDay(const std::optional<QDate>& day);

// Page `page` of `pageSize` alerts as a screen lists it: more follow while the pages read so far
// hold fewer than the total and this one brought alerts.
ListPage<SurveillanceAlert> surveillanceListPage(const SurveillanceAlertPage& read, int page, int pageSize);

// The module page of one alert type: the kind's subtitle and record count, the date range,
// exchange and symbol filter ("View" applies, "Reset" goes back to today), 100 alerts a page
// merged by id, the trades link and "Investigate" per row.
QWidget* makeSurveillanceAlertsPage(SurveillanceModuleKind kind, SurveillanceScreenServices services,
                                    QWidget* parent = nullptr);

} // namespace brakenvale::surveillance
