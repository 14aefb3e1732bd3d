/*
 * Keeps the list of ticked row ids, turns it into exchange or symbol ids on request, and shows
 * rows with a tick column in front. show takes columns and rows, decides whether they form a new
 * list and lets rebuild hand them to the data table under a generation number. Ticks are not
 * copied into the rows: the column reads them from the owner's selection whenever it is asked. A
 * changed tick therefore needs only selectionChanged, not another show. The selection must outlive
 * any use of the table.
 */
#include "features/trade_settings/presentation/desktop/trade_settings_selection_table.h"

#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_column.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::trade_settings {

// removeOne returns false when the id was not there, and only then is it added. An id ticked again
// goes to the end: with A, B, C ticked, toggling A twice gives B, C, A.
void TradeSettingsSelection::toggle(const QString& id) {
    if (!m_ids.removeOne(id))
        m_ids.append(id);
}

// Replaces the whole selection and keeps each id once, which toggle relies on since it removes a
// single entry. Do not pass this object's own ids(): the list is emptied before the argument is
// read.
void TradeSettingsSelection::setAll(const QList<QString>& ids) {
    m_ids.clear();
    for (const QString& id : ids) {
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
}

// An empty list gives false, so the header's box is not ticked over no rows. Ticked ids outside
// the rows do no harm: five ids that include all three rows give true.
bool TradeSettingsSelection::coversAll(const QList<TradeSetting>& rows) const {
    if (rows.isEmpty() || m_ids.size() < rows.size())
        return false;
    for (const TradeSetting& row : rows) {
        if (!m_ids.contains(row.id))
            return false;
    }
    return true;
}

// The outer loop runs over the ticks, which gives the result their order rather than the table's.
// Ticks whose rows have exchange ids 4, 0 and 4 give just one 4, and a tick without a loaded row
// adds nothing.
QList<int> TradeSettingsSelection::exchangeIds(const QList<TradeSetting>& settings) const {
    QList<int> out;
    for (const QString& id : m_ids) {
        for (const TradeSetting& row : settings) {
            if (row.id != id)
                continue;
            if (row.exchangeId != 0 && !out.contains(row.exchangeId))
                out.append(row.exchangeId);
            break;
        }
    }
    return out;
}

QList<int> TradeSettingsSelection::symbolIds(const QList<TradeSetting>& symbols) const {
    QList<int> out;
    for (const QString& id : m_ids) {
        for (const TradeSetting& row : symbols) {
            if (row.id != id)
                continue;
            bool ok = false;
            // toInt returns 0 for text that is not a number, so the test for 0 below also drops
            // failed reads. Without a symbol id, " 42 " gives 42 and "x7" is skipped.
            const int value = row.symbolId ? *row.symbolId : row.id.trimmed().toInt(&ok);
            if (value != 0 && !out.contains(value))
                out.append(value);
            break;
        }
    }
    return out;
}

TradeSettingsSelectionTable::TradeSettingsSelectionTable(TradeSettingsSelection* selection, QWidget* parent)
    : QWidget(parent), m_selection(selection) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = false;
    QPointer<TradeSettingsSelectionTable> self(this);
    // The number is used as an index into m_rows, so one outside the current rows is ignored. A
    // tap changes the selection first, then repaints, then tells the owner.
    options.onRowTap = [self](int row) {
        if (!self || row < 0 || row >= self->m_rows.size())
            return;
        self->m_selection->toggle(self->m_rows.at(row).id);
        self->selectionChanged();
        Q_EMIT self->selectionEdited();
    };
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("tradeSettingsTable"));
    layout->addWidget(m_table);
}

TableColumnDescriptions<TradeSetting>
TradeSettingsSelectionTable::withTickColumn(const TableColumnDescriptions<TradeSetting>& columns) {
    QPointer<TradeSettingsSelectionTable> self(this);
    // This does not check self, so call it only where the widget is known to exist, as toggleAll
    // does after its own check.
    const auto edited = [self] {
        self->selectionChanged();
        Q_EMIT self->selectionEdited();
    };
    TableColumnDescription<TradeSetting> tick = tableRowSelectionColumn<TradeSetting>(
        "checkbox", {.ticked = [self](const TradeSetting& row) { return self && self->m_selection->contains(row.id); },
                     .allTicked = [self] { return self && self->m_selection->coversAll(self->m_rows); },
                     .toggleAll =
                         [self, edited] {
                             if (!self)
                                 return;
                             // Both branches act on the whole selection, including ids whose rows
                             // are not shown. With rows 1, 2, 3 and ticks 1 and 9, the first press
                             // gives 1, 2, 3 and the second gives none.
                             if (self->m_selection->coversAll(self->m_rows)) {
                                 self->m_selection->clear();
                             } else {
                                 QList<QString> ids;
                                 for (const TradeSetting& row : self->m_rows)
                                     ids.append(row.id);
                                 self->m_selection->setAll(ids);
                             }
                             edited();
                         }});
    tick.column.width = 50;
    tick.column.alignment = std::nullopt;
    QList<TableColumnDescription<TradeSetting>> out{std::move(tick)};
    out.append(columns.entries());
    return TableColumnDescriptions<TradeSetting>(std::move(out));
}

void TradeSettingsSelectionTable::show(TableColumnDescriptions<TradeSetting> columns, const QList<TradeSetting>& rows,
                                       const QString& listKey) {
    const QList<ViewTableColumn> shown = m_columns.columns();
    const QList<ViewTableColumn> next = columns.columns();
    // m_columns already has the tick column in front, hence the + 1 on both sides. On the first
    // call it is empty, so the size test settles the matter before begin() + 1 is reached. Only id
    // and label are compared; a new width alone does not count as new columns.
    const bool newColumns =
        next.size() + 1 != shown.size() || !std::equal(next.begin(), next.end(), shown.begin() + 1,
                                                       [](const ViewTableColumn& a, const ViewTableColumn& b) {
                                                           return a.id == b.id && a.label == b.label;
                                                       });
    // Replaced even when the columns look the same, because their cell and click functions may be
    // new.
    m_columns = withTickColumn(columns);
    m_rows = rows;
    if (newColumns)
        m_table->setColumns(m_columns.columns());
    // The same key with the same columns keeps the number, so the table goes on with the list it
    // has. At generation 3, a repeated key stays at 3 and a changed one gives 4.
    if (newColumns || listKey != m_listKey || m_generation == 0)
        ++m_generation;
    m_listKey = listKey;
    rebuild();
}

void TradeSettingsSelectionTable::rebuild() {
    TableRows<TradeSetting>::Functions functions;
    functions.rowKey = [](const TradeSetting& row) { return row.id; };
    // The functions keep their own copy of the columns, so rows already handed over do not depend
    // on m_columns when a later show replaces it.
    functions.cellBuilder = [columns = m_columns](const TradeSetting& row, const ViewTableColumn& column) {
        return columns.cell(row, column);
    };
    functions.sortValue = [columns = m_columns](const TradeSetting& row, const QString& id) {
        return columns.sortKey(row, id);
    };
    std::vector<TradeSetting> rows(m_rows.begin(), m_rows.end());
    m_table->setRows(std::make_shared<TableRows<TradeSetting>>(std::move(rows), std::move(functions)), m_generation);
}

void TradeSettingsSelectionTable::setOnLoadMore(std::function<void()> onLoadMore) {
    m_table->setOnLoadMore(std::move(onLoadMore));
}

// Which ticks changed is not known here, so every row is refreshed: three rows give 0, 1, 2. The
// header is repainted separately because its select-all box depends on all of them.
void TradeSettingsSelectionTable::selectionChanged() {
    QList<int> all;
    for (int i = 0; i < m_rows.size(); ++i)
        all.append(i);
    m_table->updateRows(all);
    m_table->header().update();
}

} // namespace brakenvale::trade_settings
