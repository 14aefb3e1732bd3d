#pragma once

#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"

#include <QList>

#include <functional>

namespace brakenvale::surveillance {

// A column of the surveillance tables, sortable unless said otherwise.
ViewTableColumn surveillanceColumn(const char* id, const char* label, double width, bool sortable = true);
// The text, or "-" for none.
QString surveillanceDash(const QString& text);
// A time's cell, or "-" without one; and the time a sort orders by (none first).
CellContent surveillanceDateCell(const std::optional<QDateTime>& at);
QDateTime surveillanceSortInstant(const std::optional<QDateTime>& at);

// The columns of a module page: the leading ones, the kind's own, then the trailing ones.
QList<ViewTableColumn> surveillanceAlertColumns(SurveillanceModuleKind kind);

// What a cell of a module page needs beyond the alert: the trades link and the action.
struct SurveillanceAlertCellActions {
    std::function<void(const SurveillanceAlert&)> openTrades;
    std::function<void(const SurveillanceAlert&)> investigate;
    // The alert whose investigation is being saved (its button reads "Updating...").
    std::function<std::optional<qint64>()> updatingAlertId;
};

CellContent surveillanceAlertCell(const SurveillanceAlert& alert, const ViewTableColumn& column,
                                  const SurveillanceAlertCellActions& actions);
SortValue surveillanceAlertSortValue(const SurveillanceAlert& alert, const QString& columnId);

// The investigation statuses offered, in order.
const QStringList& surveillanceInvestigationStatuses();
// The status pill: the status upper-cased on its status colour.
CellContent surveillanceStatusCell(const QString& status);

// The trades table of an alert: its twelve columns, the cell on screen and in an export.
QList<ViewTableColumn> surveillanceTradeColumns();
CellContent surveillanceTradeCell(const SurveillanceTrade& trade, const ViewTableColumn& column);
QString surveillanceTradeExportText(const SurveillanceTrade& trade, const ViewTableColumn& column);
SortValue surveillanceTradeSortValue(const SurveillanceTrade& trade, const QString& columnId);

} // namespace brakenvale::surveillance
