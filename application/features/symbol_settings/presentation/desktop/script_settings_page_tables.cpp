/*
 * Fills the page's three tables from the bloc's rows and gives the ban and split tables their
 * columns. setListColumns() has to run before the ban and split renders, because each render
 * captures the column descriptions it made for drawing cells and sorting. Both list tables tick
 * rows from one shared selection, m_selected, and their headers read it when painting and replace
 * it when tapped. The three renders also share m_generation, which only the mappings render raises
 * here.
 */
#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/symbol_settings/presentation/desktop/script_settings_columns.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include <QPainter>
#include <QPointer>

#include <vector>

namespace brakenvale::symbol_settings {

void ScriptSettingsPage::setListColumns() {
    // The hooks and header functions are kept in the column descriptions, which the rows hold too,
    // so they can be called after the page is gone. The QPointer turns null then and each of them
    // does nothing.
    QPointer<ScriptSettingsPage> self(this);
    ScriptSettingsTableHooks hooks;
    hooks.isTicked = [self](const ScriptSetting& r) { return self && self->m_selected.contains(r.id); };
    hooks.setBanned = [self](const ScriptSetting& r, bool banned) {
        if (self)
            self->m_bloc->add(BanScriptToggleStatusEvent{r.id, banned, self->banTypeInEffect()});
    };
    hooks.themeOf = this;
    HeaderContent header;
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        if (!self)
            return;
        // The header tick compares counts, not ids: 3 rows with 3 ids selected draws 1.0, with 2
        // selected 0.0, and there is no half state. An empty table stays unticked although 0
        // equals 0.
        const int rows = self->m_ban.table->model().rowCount();
        const bool all = rows > 0 && self->m_selected.size() == rows;
        // The box takes 20 pixels from offset 4, so it ends at 24, and the label starts at 27.
        // Change these offsets together.
        TableSelectionCheckbox::paintOnHeader(p, QRectF(cell.left() + 4, cell.top(), 20, cell.height()),
                                              all ? 1.0 : 0.0, dark);
        // On the header's accent band, in the white the header's own labels take.
        p.save();
        p.setPen(themeColor(ColorRole::onAccent, dark));
        p.drawText(cell.adjusted(27, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SYMBOL"));
        p.restore();
    };
    header.onTap = [self] {
        if (!self)
            return;
        // Runs the same filter as renderBanRows(), so a tap selects the rows the ban filter lets
        // through and no others.
        const BanScriptFilterState f = self->m_bloc->filterState();
        QStringList ids;
        for (const ScriptSetting& row : f.filterSettingsByBanBy(self->m_bloc->rows()))
            ids.append(row.id);
        // A toggle: with 5 rows shown and 5 selected it clears the selection, with 2 selected it
        // selects all 5. With no rows shown the list is empty as well, so the tap clears.
        self->replaceSelection(!ids.isEmpty() && self->m_selected.size() == ids.size() ? QStringList() : ids);
    };
    // Shared and const because the rows' functions hold it too: rows built earlier keep the
    // description they were made with, even after this member is replaced.
    m_banColumns = std::make_shared<const TableColumnDescriptions<ScriptSetting>>(banScriptColumns(hooks, header));
    m_ban.table->setColumns(m_banColumns->columns());

    HeaderContent splitHeader;
    splitHeader.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        if (!self)
            return;
        const int rows = self->m_split.table->model().rowCount();
        // This header has no label, so the box gets the whole cell.
        TableSelectionCheckbox::paintOnHeader(p, cell, rows > 0 && self->m_selected.size() == rows ? 1.0 : 0.0, dark);
    };
    splitHeader.onTap = [self] {
        if (!self)
            return;
        // The split list has no filter, so every row the bloc holds counts, matching what
        // renderSplitRows() shows.
        QStringList ids;
        for (const ScriptSetting& row : self->m_bloc->rows())
            ids.append(row.id);
        self->replaceSelection(!ids.isEmpty() && self->m_selected.size() == ids.size() ? QStringList() : ids);
    };
    m_splitColumns =
        std::make_shared<const TableColumnDescriptions<ScriptSetting>>(splitScriptColumns(hooks, splitHeader));
    m_split.table->setColumns(m_splitColumns->columns());
}

// Keeps the filtered rows in m_banShown and gives the table its own copy of them, so the table
// does not depend on that member afterwards.
void ScriptSettingsPage::renderBanRows() {
    const BanScriptFilterState f = m_bloc->filterState();
    m_banShown = f.filterSettingsByBanBy(m_bloc->rows());
    TableRows<ScriptSetting>::Functions fn;
    fn.rowKey = [](const ScriptSetting& r) { return r.id; };
    fn.cellBuilder = [columns = m_banColumns](const ScriptSetting& r, const ViewTableColumn& c) {
        return columns->cell(r, c);
    };
    fn.sortValue = [columns = m_banColumns](const ScriptSetting& r, const QString& id) {
        return columns->sortKey(r, id);
    };
    m_ban.table->setRows(std::make_shared<TableRows<ScriptSetting>>(
                             std::vector<ScriptSetting>(m_banShown.begin(), m_banShown.end()), std::move(fn)),
                         m_generation);
    // The header's tick is worked out from the row count and the selection while painting, so it
    // needs a repaint, and only after setRows() has put the new count in place.
    m_ban.table->header().update();
}

void ScriptSettingsPage::renderSplitRows() {
    m_splitShown = m_bloc->rows();
    TableRows<ScriptSetting>::Functions fn;
    fn.rowKey = [](const ScriptSetting& r) { return r.id; };
    fn.cellBuilder = [columns = m_splitColumns](const ScriptSetting& r, const ViewTableColumn& c) {
        return columns->cell(r, c);
    };
    fn.sortValue = [columns = m_splitColumns](const ScriptSetting& r, const QString& id) {
        return columns->sortKey(r, id);
    };
    m_split.table->setRows(std::make_shared<TableRows<ScriptSetting>>(
                               std::vector<ScriptSetting>(m_splitShown.begin(), m_splitShown.end()), std::move(fn)),
                           m_generation);
    // Asked for after setRows() for the same reason as in the ban table: the tick depends on the
    // new row count.
    m_split.table->header().update();
}

// Shows the mappings the filter state has gathered, under column descriptions that
// setListColumns() does not make.
void ScriptSettingsPage::renderMappings() {
    const QList<RolloverMapping> rows = m_bloc->filterState().filteredRolloverMappings();
    TableRows<RolloverMapping>::Functions fn;
    fn.rowKey = [](const RolloverMapping& m) { return QString::number(m.id); };
    fn.cellBuilder = [columns = m_rolloverColumns](const RolloverMapping& m, const ViewTableColumn& c) {
        return columns->cell(m, c);
    };
    fn.sortValue = [columns = m_rolloverColumns](const RolloverMapping& m, const QString& id) {
        return columns->sortKey(m, id);
    };
    // The first page raises the generation and later pages reuse it: from 7, page 1 passes 8 and
    // page 2 passes 8 again. The member is shared, so the next ban or split render passes 8 too.
    const quint64 generation = m_bloc->filterState().rolloverMappingsPageNumber <= 1 ? ++m_generation : m_generation;
    m_rollover.table->setRows(std::make_shared<TableRows<RolloverMapping>>(
                                  std::vector<RolloverMapping>(rows.begin(), rows.end()), std::move(fn)),
                              generation);
}

} // namespace brakenvale::symbol_settings
