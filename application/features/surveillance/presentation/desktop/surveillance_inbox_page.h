#pragma once

#include "core/utils/search_debouncer.h"
#include "features/surveillance/presentation/desktop/surveillance_screen_services.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale::surveillance {

// The alert inbox: every type in one table, "Read All", a read or open action per row. No date
// filter is in force until "View" (the field shows today); a live alert under the filters in
// force goes on top, and every matching one restarts a 450 ms wait for one quiet refresh of
// the first page. Opening an alert marks it read and replaces the inbox by its module page.
QWidget* makeSurveillanceInboxPage(SurveillanceScreenServices services, std::function<void(QString)> replaceRoute,
                                   std::unique_ptr<DebounceTimer> refreshTimer = makeQtDebounceTimer(),
                                   QWidget* parent = nullptr);

inline constexpr std::chrono::milliseconds kSurveillanceInboxQuietRefresh{450};

} // namespace brakenvale::surveillance
