/*
 * Builds the column descriptions of the date settings table, joining to each column the function
 * that makes its cell and the one that gives its sort value. The text columns come from one helper
 * that reads a DateSetting field through a member pointer; the tick column is built by hand
 * because it paints itself. Ticks are not stored here but asked of the caller's function whenever
 * a cell is built.
 */
#include "features/symbol_settings/presentation/desktop/date_settings_columns.h"

#include "core/widgets/desktop/table/table_selection_checkbox.h"

#include <QDate>
#include <QPainter>

namespace brakenvale::symbol_settings {

namespace {

using DateColumn = TableColumnDescription<DateSetting>;

// A dd/MM/yyyy text as its day, so that the dates sort by the calendar.
SortValue dspDateSort(const QString& text) {
    // By the calendar 05/03/2024 comes before 01/04/2024, though its text would sort after it. A
    // text that is no such date, a blank one included, keeps its text as the sort value.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return date.isValid() ? SortValue(qint64(date.toJulianDay())) : SortValue(text);
}

// A text of the row, left-aligned; a date sorts by the calendar, any other by its text.
DateColumn dspColumn(const char* key, const char* title, double width, QString DateSetting::*field, bool date = false) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .sortable = true};
    c.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Copied out before the column is moved away below; the cell function needs the alignment for
    // each row.
    const auto alignment = c.alignment;
    return {
        .column = std::move(c),
        .cell =
            [field, alignment](const DateSetting& r) {
                CellContent cell = CellContent::textCell(r.*field);
                cell.alignment = alignment;
                return cell;
            },
        .sortKey = [field, date](const DateSetting& r) { return date ? dspDateSort(r.*field) : SortValue(r.*field); }};
}

} // namespace

TableColumnDescriptions<DateSetting> dateSettingColumns(std::function<bool(const DateSetting&)> isTicked,
                                                        HeaderContent tickAll) {
    ViewTableColumn box{.id = QStringLiteral("checkbox"), .label = QString(), .width = 50, .sortable = false};
    box.headerContent = std::move(tickAll);
    return TableColumnDescriptions<DateSetting>(
        {DateColumn{.column = std::move(box),
                    .cell =
                        [isTicked](const DateSetting& r) {
                            // Without a tick function every row counts as unticked.
                            const bool checked = isTicked && isTicked(r);
                            // The painter holds the tick as it was when the cell was built, so a
                            // changed selection shows only once the rows are built again.
                            return CellContent::customCell(
                                [checked](QPainter& p, const QRectF& rect, bool dark) {
                                    TableSelectionCheckbox::paint(p, rect, checked ? 1.0 : 0.0, dark);
                                },
                                checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
                        },
                    .exported = false},
         dspColumn("exchange", "EXCH", 100, &DateSetting::exchange),
         dspColumn("symbol", "SYMBOL", 150, &DateSetting::symbol),
         dspColumn("expiryDate", "EXPIRY DATE", 150, &DateSetting::expiryDate, true),
         dspColumn("launchDate", "LAUNCH DATE", 150, &DateSetting::launchDate, true),
         dspColumn("closeDate", "CLOSE DATE", 150, &DateSetting::closeDate, true),
         dspColumn("cutDate", "CUT DATE", 150, &DateSetting::cutDate, true),
         dspColumn("updatedOn", "UPDATED ON", 250, &DateSetting::updatedOn),
         dspColumn("updatedBy", "UPDATED BY", 120, &DateSetting::updatedBy)});
}

} // namespace brakenvale::symbol_settings
