#pragma once

#include "core/widgets/desktop/table/table_column_description.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>

class QPainter;

namespace brakenvale::surveillance {

// A column of the surveillance tables, sortable unless said otherwise.
ViewTableColumn surveillanceColumn(const char* id, const char* label, double width, bool sortable = true);
// The text, or "-" for none.
QString surveillanceDash(const QString& text);
// A time's cell, or "-" without one; and the time a sort orders by (none first).
CellContent surveillanceDateCell(const std::optional<QDateTime>& at);
QDateTime surveillanceSortInstant(const std::optional<QDateTime>& at);

// The colours of a pill: its word's ink, its fill, an opaque colour laid under a fill that lets
// light through (so that a chosen or hovered row under it leaves the word as readable) and a 1 px
// edge, each of the last two only when given.
struct SurveillancePillLook {
    QColor ink{};
    QColor fill{};
    std::optional<QColor> underlay{};
    std::optional<QColor> edge{};
};
// The pill of the read badge and the status cells: the word bold at 11 px, centred in the cell on
// a rounded pill 22 px high and 18 px wider than the word.
void paintSurveillancePill(QPainter& painter, const QRectF& cell, const QString& word,
                           const SurveillancePillLook& look);

// What a cell of a module page needs beyond the alert: the trades link and the action.
struct SurveillanceAlertCellActions {
    std::function<void(const SurveillanceAlert&)> openTrades;
    std::function<void(const SurveillanceAlert&)> investigate;
    // The alert whose investigation is being saved (its button reads "Updating...").
    std::function<std::optional<qint64>()> updatingAlertId;
};

// The one column description of a module page: the leading columns, the kind's own, then the
// trailing ones; each column's cell and the value it sorts by (numbers and times by value,
// figures written as text by their value, the other texts as stored; "ACTION" nowhere).
TableColumnDescriptions<SurveillanceAlert> surveillanceAlertColumns(SurveillanceModuleKind kind,
                                                                    const SurveillanceAlertCellActions& actions = {});

// The investigation statuses offered, in order.
const QStringList& surveillanceInvestigationStatuses();
// The status pill: the status upper-cased on its status colour.
CellContent surveillanceStatusCell(const QString& status);

// The one column description of an alert's trades table: what it shows, sorts by, measures and
// exports of each column (a trade without a time: a blank cell that exports "-").
TableColumnDescriptions<SurveillanceTrade> surveillanceTradeColumns();

} // namespace brakenvale::surveillance
