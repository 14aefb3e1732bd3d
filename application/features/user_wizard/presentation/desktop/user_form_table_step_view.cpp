/*
 * Shared part of the wizard's table steps: it places the page and the table, switches between
 * loading and content, and ties the tick column to the selection. placePage has to run before the
 * loading state is shown or asked for, and placeTable before editors are looked up or refreshed.
 * Subclasses supply the drawing, the selection test and the reaction to the header tick.
 */
#include "features/user_wizard/presentation/desktop/user_form_table_step_view.h"

#include "core/themes/theme_follower.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/user_wizard/presentation/desktop/user_form_step_table.h"

#include <QLabel>
#include <QStackedLayout>

namespace brakenvale {

QString UserFormTableStepView::recordCountText() const {
    return m_recordCount->text();
}

QString UserFormTableStepView::shownMessage() const {
    return m_pageStack->currentIndex() == 0 ? QStringLiteral("Loading...") : QString();
}

QWidget* UserFormTableStepView::cellEditor(const QString& rowKey, const QString& columnId) const {
    return userFormStepCellEditor(m_editors->editor(rowKey, columnId));
}

UserFormStepPage UserFormTableStepView::placePage(int loadingHeight) {
    const UserFormStepPage frame = makeUserFormStepPage(this, loadingHeight);
    m_pageStack = frame.stack;
    return frame;
}

// Either load keeps the loading page up. The result tells the caller whether the table is hidden
// behind it.
bool UserFormTableStepView::showPageLoading(const UserFormState& state) {
    const bool loading = state.isLoadingExchangeGroups || state.isLoadingBrokerageTradeSettings;
    m_pageStack->setCurrentIndex(loading ? 0 : 1);
    return loading;
}

QWidget* UserFormTableStepView::placeTable(QWidget* parent, const QString& name, const QString& emptyMessage,
                                           double rowHeight, std::function<void()> onLoadMore) {
    const UserFormStepTableHost frame =
        makeUserFormStepTable(parent, name, emptyMessage, rowHeight, std::move(onLoadMore));
    m_tableStack = frame.stack;
    m_table = frame.table;
    m_editors = new TableCellEditors(*m_table);
    // The rows' cells hold the colours of the theme they were made in: a flip makes them afresh.
    new ThemeFollower(this, [this] {
        // With the signature cleared and no previous state passed, the drawing has nothing to
        // compare with, as on the first one.
        m_rowsSignature.clear();
        render(std::nullopt, lastState());
    });
    return frame.host;
}

bool UserFormTableStepView::allRowsTicked(const UserFormState& state) const {
    return allUserFormStepRowsTicked(m_rowKeys, [&](const QString& row) { return rowSelected(state, row); });
}

ViewTableColumn UserFormTableStepView::tickColumn(CellEditorFactory make) {
    // The callbacks read lastState() when they run instead of capturing a state, so one column
    // stays valid as the selection changes.
    ViewTableColumn tick =
        userFormStepTickColumn([this] { return allRowsTicked(lastState()); }, [this] { tapHeaderTick(); });
    // Refreshing sets the existing tick box, so a change of selection needs no new editor.
    tick.editor = {.make = std::move(make), .refresh = [this](const QString& rowKey, QWidget* editor) {
                       refreshUserFormStepTick(editor, rowSelected(lastState(), rowKey));
                   }};
    return tick;
}

void UserFormTableStepView::refreshEditors() {
    m_editors->refresh();
}

} // namespace brakenvale
