#pragma once

#include "features/user_wizard/presentation/desktop/user_form_step_table.h"
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QStringList>

#include <functional>

class QLabel;
class QStackedLayout;

namespace brakenvale {

class TableCellEditors;
class ViewDataTable;
struct ViewTableColumn;

// The base of the wizard's table steps (brokerage, equity, client broker): one row per key (an
// exchange or a symbol) in the kit's data table, a tick column over the listed rows, and value
// fields only on the rows in view. The step says which rows are ticked, answers a tap on the
// header tick, and makes and refreshes its editors.
class UserFormTableStepView : public UserFormStepView {
    Q_OBJECT
public:
    using UserFormStepView::UserFormStepView;

    ViewDataTable* table() const { return m_table; }
    QStringList listedRows() const { return m_rowKeys; }
    QString recordCountText() const;
    // "Loading..." while the whole page loads, else empty.
    QString shownMessage() const;
    // The tick box ("checkbox") or the value field of a row now in view; none when not placed.
    QWidget* cellEditor(const QString& rowKey, const QString& columnId) const;
    virtual void tapHeaderTick() = 0;

protected:
    virtual bool rowSelected(const UserFormState& state, const QString& rowKey) const = 0;

    // The step's page as `makeUserFormStepPage` makes it, held as the page stack.
    UserFormStepPage placePage(int loadingHeight);
    // The whole page loads while the exchange groups or the trade settings are read: "Loading..."
    // stands in its place meanwhile. True while it loads.
    bool showPageLoading(const UserFormState& state);
    // Places the table under `parent` (as `makeUserFormStepTable` makes it) with editors over the
    // cells of the columns that have one; the step sizes and places the host it returns.
    QWidget* placeTable(QWidget* parent, const QString& name, const QString& emptyMessage, double rowHeight,
                        std::function<void()> onLoadMore = {});
    // True when rows are listed and `state` ticks each.
    bool allRowsTicked(const UserFormState& state) const;
    // The tick column over the listed rows: its header is ticked while every row is, a tap on it is
    // `tapHeaderTick`, `make` makes a row's tick box and a refresh ticks it as `rowSelected` says.
    ViewTableColumn tickColumn(CellEditorFactory make);
    // Brings every placed editor to the state last drawn, each through its column's refresh.
    void refreshEditors();

    QStackedLayout* m_pageStack = nullptr;  // "Loading..." first, the step's page second
    QStackedLayout* m_tableStack = nullptr; // "Loading..." first, the table second
    ViewDataTable* m_table = nullptr;
    TableCellEditors* m_editors = nullptr;
    QLabel* m_recordCount = nullptr; // the step places it
    QStringList m_rowKeys;           // the rows listed
    QString m_rowsSignature;         // what the rows were last handed over for
    quint64 m_generation = 0;
};

} // namespace brakenvale
