#pragma once
// The alert inbox's column description: what its table shows and sorts by of each column. The
// inbox and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/surveillance/domain/surveillance_alert.h"

#include <functional>
#include <optional>

namespace brakenvale::surveillance {

// What an inbox row's links do: open the alert (the type), read or open it (the action).
struct SurveillanceInboxCellActions {
    std::function<void(const SurveillanceAlert&)> open{};
    std::function<void(const SurveillanceAlert&)> act{};
    // The alert being marked read (its action reads "...").
    std::function<std::optional<qint64>()> updatingAlertId{};
};

// The read badge, the alert's id, type (a link), exchange, symbol, users, message, investigation,
// time and action ("Read", "Open" or "..."). The status and the action sort nowhere; the time by
// when (none first), the type by its code, the others by their text or number.
TableColumnDescriptions<SurveillanceAlert> surveillanceInboxColumns(const SurveillanceInboxCellActions& actions = {});

} // namespace brakenvale::surveillance
