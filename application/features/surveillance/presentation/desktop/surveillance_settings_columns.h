#pragma once
// The surveillance settings tables' column descriptions: what the exchange list and an exchange's
// detail show and sort by of each column. The settings tab and its tests read them; a column is
// added here only. The value columns and "ACTIVE" are edited in place: their cells are blank and
// the tab's editors stand over them.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/surveillance/presentation/surveillance_setting_fields.h"

#include <functional>

namespace brakenvale::surveillance {

// The cell of a row's actions ("Edit   Delete", or its wait) for the setting it edits and the
// settings it deletes.
using SurveillanceSettingActions = std::function<CellContent(const SurveillanceSetting& edited, QList<qint64> ids)>;

// The editors over a row's blank value and "ACTIVE" cells, by the row's key; none: the cells stay
// blank. The value fields stay as made; the "ACTIVE" box has its refresh.
struct SurveillanceSettingEditors {
    std::function<QWidget*(const QString& rowKey, const SurveillanceSettingValueColumn& column, QWidget* parent)> value;
    CellEditor active{};
};

// The exchange (a link: `openDetail` with it), the tab's value columns, "ACTIVE", who and when
// ("-" for none) and the actions (on screen only). The exchange and who and when sort by value.
TableColumnDescriptions<SurveillanceExchangeGroup>
surveillanceSettingGroupColumns(const QList<SurveillanceSettingValueColumn>& values,
                                std::function<void(const QString& exchange)> openDetail = {},
                                SurveillanceSettingActions actions = {}, SurveillanceSettingEditors editors = {});

// The symbol, the tab's value columns, "ACTIVE", who and when ("-" for none) and the actions of a
// saved setting (on screen only). The symbol and who and when sort by value.
TableColumnDescriptions<SurveillanceSetting>
surveillanceSettingDetailColumns(const QList<SurveillanceSettingValueColumn>& values,
                                 SurveillanceSettingActions actions = {}, SurveillanceSettingEditors editors = {});

} // namespace brakenvale::surveillance
