#include "features/symbol_settings/presentation/desktop/script_settings_page.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/symbol_settings/presentation/desktop/script_settings_page_internal.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"

#include <QDateTime>
#include <QPainter>
#include <QPointer>

#include <vector>

namespace brakenvale::symbol_settings {

namespace {

// The row's ban switch as the table paints it: the track in the accent when on.
void scrpPaintSwitch(QPainter& p, const QRectF& cell, bool on, const ThemePalette& palette) {
    const QRectF track(cell.center().x() - 22, cell.center().y() - 12, 44, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.role(on ? VisualRole::accent : VisualRole::border));
    p.drawRoundedRect(track, 12, 12);
    const double x = on ? track.right() - 22 : track.left() + 2;
    p.setBrush(palette.role(VisualRole::surface));
    p.drawEllipse(QRectF(x, track.top() + 2, 20, 20));
    p.restore();
}

// "MMM dd, yyyy HH:mm" in local time for an ISO date-time; any other text as it came.
QString scrpUpdatedAt(const QString& received) {
    const QString trimmed = received.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDateTime at = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!at.isValid())
        return trimmed;
    return at.toLocalTime().toString(QStringLiteral("MMM dd, yyyy HH:mm"));
}

} // namespace

void ScriptSettingsPage::setListColumns() {
    QPointer<ScriptSettingsPage> self(this);
    ViewTableColumn symbol = scrpColumn("symbol", QStringLiteral("SYMBOL"), 220, false);
    HeaderContent header;
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        if (!self)
            return;
        const int rows = self->m_ban.table->model().rowCount();
        const bool all = rows > 0 && self->m_selected.size() == rows;
        TableSelectionCheckbox::paint(p, QRectF(cell.left() + 4, cell.top(), 20, cell.height()), all ? 1.0 : 0.0, dark);
        // On the header's accent band, in the white the header's own labels take.
        p.save();
        p.setPen(themeColor(ColorRole::onAccent, dark));
        p.drawText(cell.adjusted(27, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SYMBOL"));
        p.restore();
    };
    header.onTap = [self] {
        if (!self)
            return;
        const BanScriptFilterState f = self->m_bloc->filterState();
        QStringList ids;
        for (const ScriptSetting& row : f.filterSettingsByBanBy(self->m_bloc->rows()))
            ids.append(row.id);
        self->replaceSelection(!ids.isEmpty() && self->m_selected.size() == ids.size() ? QStringList() : ids);
    };
    symbol.headerContent = header;
    m_ban.table->setColumns({symbol, scrpColumn("banBy", QStringLiteral("BAN BY"), 180, false),
                             scrpColumn("updatedOn", QStringLiteral("UPDATED ON"), 250),
                             scrpColumn("updatedBy", QStringLiteral("UPDATED BY"), 180),
                             scrpColumn("status", QStringLiteral("STATUS"), 120, true, true)});

    ViewTableColumn box = scrpColumn("checkbox", QString(), 50, false);
    HeaderContent splitHeader;
    splitHeader.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        if (!self)
            return;
        const int rows = self->m_split.table->model().rowCount();
        TableSelectionCheckbox::paint(p, cell, rows > 0 && self->m_selected.size() == rows ? 1.0 : 0.0, dark);
    };
    splitHeader.onTap = [self] {
        if (!self)
            return;
        QStringList ids;
        for (const ScriptSetting& row : self->m_bloc->rows())
            ids.append(row.id);
        self->replaceSelection(!ids.isEmpty() && self->m_selected.size() == ids.size() ? QStringList() : ids);
    };
    box.headerContent = splitHeader;
    m_split.table->setColumns({box, scrpColumn("symbol", QStringLiteral("SYMBOL"), 200),
                               scrpColumn("cutDate", QStringLiteral("CUT DATE"), 150),
                               scrpColumn("updatedOn", QStringLiteral("UPDATED ON"), 250),
                               scrpColumn("updatedBy", QStringLiteral("UPDATED BY"), 150)});
}

void ScriptSettingsPage::renderBanRows() {
    const BanScriptFilterState f = m_bloc->filterState();
    m_banShown = f.filterSettingsByBanBy(m_bloc->rows());
    QPointer<ScriptSettingsPage> self(this);
    TableRows<ScriptSetting>::Functions fn;
    fn.rowKey = [](const ScriptSetting& r) { return r.id; };
    fn.cellBuilder = [self](const ScriptSetting& r, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"symbol") {
            const bool checked = self && self->m_selected.contains(r.id);
            const QString title = r.displayTitle();
            CellContent cell = CellContent::customCell(
                [checked, title](QPainter& p, const QRectF& rect, bool dark) {
                    TableSelectionCheckbox::paint(p, QRectF(rect.left() + 4, rect.top(), 20, rect.height()),
                                                  checked ? 1.0 : 0.0, dark);
                    p.drawText(rect.adjusted(32, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
                },
                title);
            cell.look = checked ? 1 : 0;
            return cell;
        }
        if (c.id == u"status") {
            const bool on = r.isBanned;
            const QString id = r.id;
            CellContent cell = CellContent::customCell(
                [self, on](QPainter& p, const QRectF& rect, bool) {
                    if (self)
                        scrpPaintSwitch(p, rect, on, ThemePalette::of(self));
                },
                on ? QStringLiteral("On") : QStringLiteral("Off"));
            cell.look = on ? 1 : 0;
            // The whole cell takes the tap: the switch flips at once, the row's tick stays.
            cell.onTapAt = [self, id, on](QPointF, QSizeF) {
                if (self)
                    self->m_bloc->add(BanScriptToggleStatusEvent{id, !on, self->banTypeInEffect()});
            };
            return cell;
        }
        if (c.id == u"banBy")
            return CellContent::textCell(r.displayBanBy());
        if (c.id == u"updatedOn")
            return CellContent::textCell(r.updatedOn);
        return CellContent::textCell(r.updatedBy);
    };
    fn.sortValue = [](const ScriptSetting& r, const QString& k) -> SortValue {
        if (k == u"status")
            return qint64(r.isBanned ? 1 : 0);
        if (k == u"updatedOn")
            return r.updatedOn;
        return r.updatedBy;
    };
    m_ban.table->setRows(std::make_shared<TableRows<ScriptSetting>>(
                             std::vector<ScriptSetting>(m_banShown.begin(), m_banShown.end()), std::move(fn)),
                         m_generation);
    m_ban.table->header().update();
}

void ScriptSettingsPage::renderSplitRows() {
    m_splitShown = m_bloc->rows();
    QPointer<ScriptSettingsPage> self(this);
    TableRows<ScriptSetting>::Functions fn;
    fn.rowKey = [](const ScriptSetting& r) { return r.id; };
    fn.cellBuilder = [self](const ScriptSetting& r, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"checkbox") {
            const bool checked = self && self->m_selected.contains(r.id);
            CellContent cell = CellContent::customCell(
                [checked](QPainter& p, const QRectF& rect, bool dark) {
                    TableSelectionCheckbox::paint(p, rect, checked ? 1.0 : 0.0, dark);
                },
                checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
            return cell;
        }
        if (c.id == u"symbol")
            return CellContent::textCell(r.displayTitle());
        if (c.id == u"cutDate")
            return CellContent::textCell(r.cutDate.value_or(QString()));
        if (c.id == u"updatedOn")
            return CellContent::textCell(r.updatedOn);
        return CellContent::textCell(r.updatedBy);
    };
    fn.sortValue = [](const ScriptSetting& r, const QString& k) -> SortValue {
        if (k == u"symbol")
            return r.symbol;
        if (k == u"cutDate")
            return r.cutDate.value_or(QString());
        if (k == u"updatedOn")
            return r.updatedOn;
        return r.updatedBy;
    };
    m_split.table->setRows(std::make_shared<TableRows<ScriptSetting>>(
                               std::vector<ScriptSetting>(m_splitShown.begin(), m_splitShown.end()), std::move(fn)),
                           m_generation);
    m_split.table->header().update();
}

void ScriptSettingsPage::renderMappings() {
    const QList<RolloverMapping> rows = m_bloc->filterState().filteredRolloverMappings();
    TableRows<RolloverMapping>::Functions fn;
    fn.rowKey = [](const RolloverMapping& m) { return QString::number(m.id); };
    fn.cellBuilder = [](const RolloverMapping& m, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"exchange")
            return CellContent::textCell(m.exchangeName);
        if (c.id == u"fromSymbol")
            return CellContent::textCell(m.fromSymbol);
        if (c.id == u"toSymbol")
            return CellContent::textCell(m.toSymbol);
        if (c.id == u"active") {
            CellContent cell = CellContent::textCell(m.isActive ? QStringLiteral("Yes") : QStringLiteral("No"));
            cell.alignment = Qt::AlignCenter;
            return cell;
        }
        if (c.id == u"notes")
            return CellContent::textCell(m.notes);
        return CellContent::textCell(scrpUpdatedAt(m.updatedAt));
    };
    fn.sortValue = [](const RolloverMapping& m, const QString& k) -> SortValue {
        if (k == u"exchange")
            return m.exchangeName;
        if (k == u"fromSymbol")
            return m.fromSymbol;
        if (k == u"toSymbol")
            return m.toSymbol;
        if (k == u"active")
            return qint64(m.isActive ? 1 : 0);
        if (k == u"notes")
            return m.notes;
        return m.updatedAt; // the text as received, not as shown
    };
    const quint64 generation = m_bloc->filterState().rolloverMappingsPageNumber <= 1 ? ++m_generation : m_generation;
    m_rollover.table->setRows(std::make_shared<TableRows<RolloverMapping>>(
                                  std::vector<RolloverMapping>(rows.begin(), rows.end()), std::move(fn)),
                              generation);
}

} // namespace brakenvale::symbol_settings
