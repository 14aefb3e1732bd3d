#pragma once

#include "core/widgets/desktop/table/table_column_description.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {
class ViewDataTable;
} // namespace brakenvale

namespace brakenvale::trade_settings {

// The ids of the ticked rows in the order they were ticked. Ids whose rows are no longer loaded
// stay and are ignored when the selection is resolved.
class TradeSettingsSelection {
public:
    bool contains(const QString& id) const { return m_ids.contains(id); }
    void toggle(const QString& id);
    void clear() { m_ids.clear(); }
    void setAll(const QList<QString>& ids);
    bool isEmpty() const { return m_ids.isEmpty(); }
    int size() const { return int(m_ids.size()); }
    const QList<QString>& ids() const { return m_ids; }
    // Every row ticked, and at least one row.
    bool coversAll(const QList<TradeSetting>& rows) const;

    // The exchange ids of the selected rows among `settings`, in selection order, each once,
    // never 0.
    QList<int> exchangeIds(const QList<TradeSetting>& settings) const;
    // The symbol ids of the selected rows among `symbols`: the row's symbol id, else its id read
    // as a number; never 0, each once.
    QList<int> symbolIds(const QList<TradeSetting>& symbols) const;

private:
    QList<QString> m_ids;
};

// The rows of one trade settings list in the shared data table, with a selection column and
// its select-all header. The owner keeps the selection; the table reports every change.
class TradeSettingsSelectionTable : public QWidget {
    Q_OBJECT
public:
    TradeSettingsSelectionTable(TradeSettingsSelection* selection, QWidget* parent = nullptr);

    // New columns (after the tick column) and rows. A new `listKey` is a new list (sort and paging
    // start again); the same key is the same list grown or changed.
    void show(TableColumnDescriptions<TradeSetting> columns, const QList<TradeSetting>& rows, const QString& listKey);
    void setOnLoadMore(std::function<void()> onLoadMore);
    // Repaints after the selection changed from outside.
    void selectionChanged();

    ViewDataTable* table() const { return m_table; }
    const QList<TradeSetting>& rows() const { return m_rows; }

Q_SIGNALS:
    // A row's box, a tap on a row or the header's box changed the selection.
    void selectionEdited();

private:
    void rebuild();
    TableColumnDescriptions<TradeSetting> withTickColumn(const TableColumnDescriptions<TradeSetting>& columns);

    TradeSettingsSelection* m_selection;
    ViewDataTable* m_table = nullptr;
    TableColumnDescriptions<TradeSetting> m_columns;
    QList<TradeSetting> m_rows;
    quint64 m_generation = 0;
    QString m_listKey;
};

} // namespace brakenvale::trade_settings
