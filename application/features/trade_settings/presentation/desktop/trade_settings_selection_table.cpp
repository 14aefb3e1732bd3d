#include "features/trade_settings/presentation/desktop/trade_settings_selection_table.h"

#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::trade_settings {

void TradeSettingsSelection::toggle(const QString& id) {
    if (!m_ids.removeOne(id))
        m_ids.append(id);
}

void TradeSettingsSelection::setAll(const QList<QString>& ids) {
    m_ids.clear();
    for (const QString& id : ids) {
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
}

bool TradeSettingsSelection::coversAll(const QList<TradeSetting>& rows) const {
    if (rows.isEmpty() || m_ids.size() < rows.size())
        return false;
    for (const TradeSetting& row : rows) {
        if (!m_ids.contains(row.id))
            return false;
    }
    return true;
}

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
            const int value = row.symbolId ? *row.symbolId : row.id.trimmed().toInt(&ok);
            if (value != 0 && !out.contains(value))
                out.append(value);
            break;
        }
    }
    return out;
}

namespace {

QString tsOptionalText(const std::optional<QString>& value) {
    return value ? *value : QString();
}

CellContent tsCheckboxCell(bool checked) {
    return CellContent::customCell(
        [checked](QPainter& p, const QRectF& r, bool dark) {
            TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
        },
        checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

} // namespace

QString TradeSettingsSelectionTable::rawText(const TradeSetting& row, const QString& key) {
    if (key == u"exchange")
        return row.exchange;
    if (key == u"symbol")
        return row.symbol.value_or(row.exchange);
    if (key == u"marginType")
        return row.marginType;
    if (key == u"intMarginPercentage")
        return tsOptionalText(row.intMarginPercentage);
    if (key == u"intMarginAmt")
        return tsOptionalText(row.intMarginAmt);
    if (key == u"cfMarginPercentage")
        return tsOptionalText(row.cfMarginPercentage);
    if (key == u"cfMarginAmt")
        return tsOptionalText(row.cfMarginAmt);
    if (key == u"cfExecutedAt")
        return tsOptionalText(row.cfExecutedAtUtc);
    if (key == u"brokerageType")
        return tsOptionalText(row.brokerageType);
    if (key == u"brokerageTurnover")
        return tsOptionalText(row.brokerageTurnover);
    if (key == u"brokerageLot")
        return tsOptionalText(row.brokerageLot);
    if (key == u"leverageMultiplier")
        return row.leverageMultiplier;
    if (key == u"tradeSecondsLimit")
        return tsOptionalText(row.tradeSecondsLimit);
    if (key == u"updatedOn")
        return row.updatedOn;
    if (key == u"updatedBy")
        return row.updatedBy;
    return {};
}

TradeSettingsSelectionTable::TradeSettingsSelectionTable(TradeSettingsSelection* selection, QWidget* parent)
    : QWidget(parent), m_selection(selection) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = false;
    QPointer<TradeSettingsSelectionTable> self(this);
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

QList<ViewTableColumn> TradeSettingsSelectionTable::tableColumns() {
    QList<ViewTableColumn> out;
    ViewTableColumn box{.id = QStringLiteral("checkbox"), .label = QString(), .width = 50, .sortable = false};
    QPointer<TradeSettingsSelectionTable> self(this);
    HeaderContent header;
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        const bool all = self && self->m_selection->coversAll(self->m_rows);
        TableSelectionCheckbox::paint(p, cell, all ? 1.0 : 0.0, dark);
    };
    header.onTap = [self] {
        if (!self)
            return;
        if (self->m_selection->coversAll(self->m_rows)) {
            self->m_selection->clear();
        } else {
            QList<QString> ids;
            for (const TradeSetting& row : self->m_rows)
                ids.append(row.id);
            self->m_selection->setAll(ids);
        }
        self->selectionChanged();
        Q_EMIT self->selectionEdited();
    };
    box.headerContent = header;
    out.append(box);
    for (const TradeSettingsColumn& c : m_columns) {
        ViewTableColumn column{.id = c.key, .label = c.title, .width = c.width};
        column.alignment = c.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
        out.append(column);
    }
    return out;
}

void TradeSettingsSelectionTable::show(const QList<TradeSettingsColumn>& columns, const QList<TradeSetting>& rows,
                                       CellText text, const QString& listKey, std::optional<QString> linkKey,
                                       LinkTap onLink) {
    const bool newColumns = columns.size() != m_columns.size() ||
                            !std::equal(columns.begin(), columns.end(), m_columns.begin(),
                                        [](const TradeSettingsColumn& a, const TradeSettingsColumn& b) {
                                            return a.key == b.key && a.title == b.title;
                                        });
    m_columns = columns;
    m_rows = rows;
    m_text = std::move(text);
    m_linkKey = std::move(linkKey);
    m_onLink = std::move(onLink);
    if (newColumns)
        m_table->setColumns(tableColumns());
    if (newColumns || listKey != m_listKey || m_generation == 0)
        ++m_generation;
    m_listKey = listKey;
    rebuild();
}

void TradeSettingsSelectionTable::rebuild() {
    QPointer<TradeSettingsSelectionTable> self(this);
    TableRows<TradeSetting>::Functions functions;
    functions.rowKey = [](const TradeSetting& row) { return row.id; };
    functions.cellBuilder = [self](const TradeSetting& row, const ViewTableColumn& column) -> CellContent {
        if (!self)
            return CellContent::textCell(QString());
        if (column.id == u"checkbox")
            return tsCheckboxCell(self->m_selection->contains(row.id));
        const QString text = self->m_text ? self->m_text(row, column.id) : rawText(row, column.id);
        CellContent cell = CellContent::textCell(text);
        if (self->m_linkKey && column.id == *self->m_linkKey && self->m_onLink) {
            LinkTap tap = self->m_onLink;
            cell = CellContent::linkCell(text, [tap, row] { tap(row); });
        }
        cell.alignment = column.alignment;
        return cell;
    };
    functions.sortValue = [](const TradeSetting& row, const QString& key) -> SortValue { return rawText(row, key); };
    std::vector<TradeSetting> rows(m_rows.begin(), m_rows.end());
    m_table->setRows(std::make_shared<TableRows<TradeSetting>>(std::move(rows), std::move(functions)), m_generation);
}

void TradeSettingsSelectionTable::setOnLoadMore(std::function<void()> onLoadMore) {
    m_table->setOnLoadMore(std::move(onLoadMore));
}

void TradeSettingsSelectionTable::selectionChanged() {
    QList<int> all;
    for (int i = 0; i < m_rows.size(); ++i)
        all.append(i);
    m_table->updateRows(all);
    m_table->header().update();
}

} // namespace brakenvale::trade_settings
