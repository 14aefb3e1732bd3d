/*
 * Shows a user's brokerage settings as a table of exchanges, or of one exchange's symbols, and
 * turns ticks, typed rates and button presses into bloc events. An event goes to the bloc, its
 * stateChanged signal runs render(), and render() updates the toolbar, then the rows, then reports
 * the outcome of a save. m_drawnRows holds the looks of the rows on the table and the selection;
 * the cell editors, the header box and toggleAll() read from it, so it must be brought up to date
 * before the editors are refreshed.
 */
#include "features/user_details/presentation/desktop/user_brokerage_tab.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

namespace parts = user_settings_tab;

const QString kBrkSelectItems = QStringLiteral("Please select items to apply");

QString brokerageRateText(double value) {
    return QString::number(qint64(std::round(value))); // halves away from zero
}

bool brkShowsTurnover(const QString& viewMode) {
    return viewMode == u"Turnover Wise" || viewMode == u"Both";
}

bool brkShowsLot(const QString& viewMode) {
    return viewMode == u"Lot Wise" || viewMode == u"Both";
}

// What the rows' looks depend on besides each row: when none of it changed, only rows whose
// values or selection changed are looked at again.
bool brkSameLookInputs(const UserBrokerageState& a, const UserBrokerageState& b) {
    // The selection is not compared here, since renderRows() hands it to m_drawnRows separately. A
    // further state field read by lookOf() has to be added to this list, or unchanged rows would
    // keep a stale look.
    return a.viewMode == b.viewMode && a.userType == b.userType &&
           a.appliedRowIdsByViewMode == b.appliedRowIdsByViewMode &&
           a.notAppliedRowIdsByViewMode == b.notAppliedRowIdsByViewMode &&
           a.parentBrokerageSettingsByExchangeId == b.parentBrokerageSettingsByExchangeId &&
           a.apiEntries == b.apiEntries && a.tradeSettings == b.tradeSettings;
}

} // namespace

// Text for the question apply() asks before a non-client save. Only the exact mode "Both" gets the
// wording about floors; every other mode gets the one about types.
QString userBrokerageConfirmMessage(const QString& viewMode) {
    return viewMode == u"Both"
               ? QStringLiteral("Downline keeps their own type; rates below your new floors will be raised.")
               : QStringLiteral("Downline types will be updated to match.");
}

// Builds the widgets first, then connects to the bloc, asks for the data and renders once by hand.
// render() uses the back row, toolbar and body without null checks, so they must exist before the
// signal is connected.
UserBrokerageTab::UserBrokerageTab(std::shared_ptr<UserBrokerageBloc> bloc, const User& user, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_user(user) {
    setObjectName(QStringLiteral("user_brokerage_tab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_back = parts::addBackRow(this, m_layout, QStringLiteral("brk_back"), [this] {
        scheduleReset();
        m_bloc->add(CloseBrokerageExchangeDetail{});
    });

    m_toolbar = new QWidget(this);
    auto* rows = new QVBoxLayout(m_toolbar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    m_modes = parts::viewModesBox(m_toolbar);
    first->addWidget(m_modes);
    first->addStretch();
    m_count = parts::plainText(QString(), m_toolbar);
    m_count->setObjectName(QStringLiteral("brk_count"));
    first->addWidget(m_count);
    m_search = parts::searchField(QStringLiteral("brk_search"), m_toolbar, [this](const QString& query) {
        m_query = query;
        render();
    });
    first->addWidget(m_search);
    rows->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(parts::plainText(QStringLiteral("Amount for selected"), m_toolbar));
    m_bulkTurnover = parts::bulkField(QStringLiteral("brk_bulk_turnover"), QStringLiteral("Turnover Rs"), m_toolbar);
    m_bulkLot = parts::bulkField(QStringLiteral("brk_bulk_lot"), QStringLiteral("Lot amount"), m_toolbar);
    second->addWidget(m_bulkTurnover);
    second->addWidget(m_bulkLot);
    m_undo = new CustomOutlinedActionButton({.text = QStringLiteral("Undo"), .width = 88, .height = 36}, m_toolbar);
    m_undo->setObjectName(QStringLiteral("brk_undo"));
    connect(m_undo, &QAbstractButton::clicked, this, &UserBrokerageTab::undo);
    m_apply = new CustomActionButton(
        {.text = QStringLiteral("Apply"), .width = 110, .height = 36, .loadingText = QStringLiteral("Applying...")},
        m_toolbar);
    m_apply->setObjectName(QStringLiteral("brk_apply"));
    connect(m_apply, &QAbstractButton::clicked, this, &UserBrokerageTab::apply);
    // Undo comes and goes after Apply: Apply stays where the pointer found it.
    second->addWidget(m_apply);
    second->addWidget(m_undo);
    second->addStretch();
    rows->addLayout(second);
    m_layout->addWidget(m_toolbar);

    m_body = parts::addRowsBody(this, m_layout, QStringLiteral("Loading..."), QStringLiteral("brk_note"),
                                QStringLiteral("brk_rows"));

    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserBrokerageTab::render);
    m_bloc->add(LoadUserBrokerage{user.id, user.type});
    render();
}

UserBrokerageTab::~UserBrokerageTab() {
    // Closes the bloc although it is held by a shared pointer, so another holder cannot count on
    // it once the tab is gone.
    m_bloc->close();
}

int UserBrokerageTab::placedEditorCount() const {
    return m_body.editors->count();
}

QList<UserBrokerageSetting> UserBrokerageTab::shownRows() const {
    const UserBrokerageState* state = m_bloc->loaded();
    if (!state)
        return {};
    const bool symbols = state->selectedExchangeDetail.has_value();
    return parts::rowsNamed(state->filteredSettings, m_query, [symbols](const UserBrokerageSetting& row) {
        return symbols ? row.symbolName.value_or(QString()) : row.exchangeName;
    });
}

void UserBrokerageTab::clearBulk() {
    m_bulkTurnover->clear();
    m_bulkLot->clear();
}

void UserBrokerageTab::scheduleReset() {
    parts::scheduleReset(this, &m_resetPending, true, m_body.editors, [this] { render(); });
}

// Sends the bulk rates for the selection, which lives in the bloc's state and not in the event.
// Nothing happens before loading or while an update runs, and an empty selection ends in a warning
// toast. The client flow sends the event at once; otherwise it waits on a confirmation.
void UserBrokerageTab::apply() {
    const UserBrokerageState* state = m_bloc->loaded();
    if (!state || state->isUpdating)
        return;
    if (!state->hasTableSelection()) {
        AppToast::show(this, {.message = kBrkSelectItems, .tone = SnackBarTone::warning});
        return;
    }
    parts::dropFocus(this);
    // Text in a bulk field that the view mode does not show is ignored. In "Lot Wise" with 5 in
    // the lot field, turnoverText is empty, so bulkLot is set and bulkTurnover is left alone.
    const QString turnoverText = brkShowsTurnover(state->viewMode) ? m_bulkTurnover->text().trimmed() : QString();
    const QString lotText = brkShowsLot(state->viewMode) ? m_bulkLot->text().trimmed() : QString();
    ApplyBrokerageSettings event;
    if (!turnoverText.isEmpty())
        event.bulkTurnover = turnoverText;
    if (!lotText.isEmpty())
        event.bulkLot = lotText;
    if (state->isClientUserDetailsFlow()) {
        m_bloc->add(std::move(event));
        return;
    }
    parts::addOnceConfirmed(this, m_bloc, std::move(event), userBrokerageConfirmMessage(state->viewMode),
                            QStringLiteral("Apply brokerage?"));
}

// Needs pending edits and no running update, the same condition under which render() shows the
// button. The bulk fields are cleared here because their text lives in the widgets, not in the
// bloc's state.
void UserBrokerageTab::undo() {
    const UserBrokerageState* state = m_bloc->loaded();
    if (!state || !state->hasPendingEdits || state->isUpdating)
        return;
    parts::dropFocus(this);
    clearBulk();
    m_bloc->add(CancelBrokerageChanges{});
    scheduleReset();
}

// Works on the rows as drawn, so rows left out by the search are not touched, and rows that cannot
// be selected are skipped. With three selectable rows of which two are ticked, all ends false and
// the event asks for ticking; with all three ticked it asks for clearing.
void UserBrokerageTab::toggleAll() {
    const UserBrokerageState* state = m_bloc->loaded();
    if (!state)
        return;
    QStringList ids;
    bool all = true;
    for (const Look& look : m_drawnRows.looks())
        if (look.selectable) {
            ids << look.setting.id;
            all = all && look.selected;
        }
    // With no selectable row, all would still be true, so the empty list is stopped here.
    if (!ids.isEmpty())
        m_bloc->add(ToggleAllBrokerageRows{ids, !all});
}

// Turns the outcome of a save into a toast and clean-up. The event that clears the message keeps a
// later render from reporting it again; it is added last in its branch, so state is not read after
// it.
void UserBrokerageTab::reactToMessages(const UserBrokerageState& state) {
    const SaveOutcomeToast::News news =
        m_outcome.look(this, state.isUpdating, state.actionError, state.actionSuccessMessage);
    if (news.error) {
        m_outcome.show(this, *state.actionError, SnackBarTone::error);
        m_bloc->add(ClearBrokerageActionMessage{});
    } else if (news.success && *state.actionSuccessMessage == u"applied") {
        // The success message is a marker compared with "applied", not the text shown; the toast
        // builds its own from the user name.
        parts::dropFocus(this);
        clearBulk();
        scheduleReset();
        m_outcome.show(this,
                       ActingForm::toldOfAnswer(state.savedByEarlierPress,
                                                QStringLiteral("Brokerage updated for ") + m_user.userName + u'.',
                                                QStringLiteral("updated this brokerage")),
                       SnackBarTone::success);
        m_bloc->add(ClearBrokerageActionMessage{});
    } else if (news.success || news.ended) {
        parts::dropFocus(this);
        scheduleReset();
    }
}

// Brings the whole tab in line with the bloc's state; called on stateChanged and by the search
// field, and handed to scheduleReset() as its callback. With no loaded state it puts up the
// loading note, hides the table and skips the rest.
void UserBrokerageTab::render() {
    const UserBrokerageState* state = m_bloc->loaded();
    m_back.row->setVisible(state && state->selectedExchangeDetail);
    m_toolbar->setVisible(state != nullptr);
    if (!state) {
        m_outcome.unloaded();
        m_body.table->hide();
        m_body.note->setText(QStringLiteral("Loading..."));
        m_body.note->show();
        return;
    }
    m_back.title->setText(QStringLiteral("Brokerage Settings (") + state->selectedExchangeDetail.value_or(QString()) +
                          u')');
    m_search->setPlaceholderText(state->selectedExchangeDetail ? QStringLiteral("Search symbol")
                                                               : QStringLiteral("Search exchange"));
    parts::showViewModes(m_modes, m_modeShown, state->availableViewModes(), state->viewMode, QString(),
                         QStringLiteral("brk_view_modes"), [this](const QString& mode) {
                             // The callback can run long after this render, so it asks the bloc
                             // for the state again instead of capturing the pointer. Choosing the
                             // mode already in force returns early and keeps any bulk text.
                             const UserBrokerageState* now = m_bloc->loaded();
                             if (!now || mode == now->viewMode)
                                 return;
                             clearBulk();
                             scheduleReset();
                             m_bloc->add(ToggleBrokerageViewMode{mode});
                         });
    const bool turnover = brkShowsTurnover(state->viewMode);
    const bool lot = brkShowsLot(state->viewMode);
    parts::showBulkField(m_bulkTurnover, turnover);
    parts::showBulkField(m_bulkLot, lot);
    m_apply->setLoading(state->isUpdating);
    m_undo->setVisible(state->hasPendingEdits && !state->isUpdating);
    renderRows(*state);
    reactToMessages(*state);
}

// Works out what one row shows. It reads the selection from m_drawnRows, so begin() must have been
// given the new selection first, as renderRows() does. A row that cannot be selected is never
// shown as selected or applied, and an applied text rules out notApplied.
UserBrokerageTab::Look UserBrokerageTab::lookOf(const UserBrokerageState& state, UserBrokerageRowFacts& facts,
                                                const UserBrokerageSetting& row) const {
    Look look;
    look.setting = row;
    look.selectable = facts.canSelect(row);
    look.selected = look.selectable && m_drawnRows.selected().contains(row.id);
    if (look.selectable && facts.isAppliedOnView(row))
        look.applied = facts.appliedStatusText(row);
    look.notApplied = !look.applied && facts.isNotAppliedForView(row.id);
    look.type = facts.isClient() ? (state.viewMode.trimmed().isEmpty() ? row.brokerageType : state.viewMode)
                                 : facts.typeLabel(row);
    look.sortTurnover = row.turnoverWiseBrk;
    look.sortLot = row.symbolWiseBrk;
    return look;
}

void UserBrokerageTab::renderRows(const UserBrokerageState& state) {
    const QList<UserBrokerageSetting> shown = shownRows();
    const bool symbols = state.selectedExchangeDetail.has_value();
    const bool turnover = brkShowsTurnover(state.viewMode);
    const bool lot = brkShowsLot(state.viewMode);
    m_count->setText(QString::number(shown.size()) +
                     (shown.size() == 1 ? QStringLiteral(" record") : QStringLiteral(" records")));
    const QSet<QString> selected(state.selectedRowIds.cbegin(), state.selectedRowIds.cend());

    // The shape: the level, the columns and the rows in order. Only a new shape hands the table
    // a new list; otherwise only the rows whose painted cells changed repaint.
    const bool newShape = m_drawnRows.begin(
        state.selectedExchangeDetail.value_or(QString()) + u'|' + state.viewMode + u'|' + m_query, shown, selected);
    // Compares with the state of the last draw, so m_drawn must not be replaced until the refresh
    // below is done.
    const bool sameInputs = !newShape && m_drawn && brkSameLookInputs(*m_drawn, state);
    UserBrokerageRowFacts facts(state);

    if (newShape) {
        std::vector<Look> looks;
        looks.reserve(std::size_t(shown.size()));
        for (const UserBrokerageSetting& row : shown)
            looks.push_back(lookOf(state, facts, row));
        // The header box is painted from the looks held at paint time, so it follows later
        // selection changes without new columns. The any flag covers the empty case: with no
        // selectable row, all stays true, yet the box is painted unticked. Two ticked out of three
        // also gives 0.0, as there is no half state.
        HeaderContent selectAll{[this](QPainter& painter, const QRectF& cell, bool dark) {
                                    bool any = false;
                                    bool all = true;
                                    for (const Look& look : m_drawnRows.looks())
                                        if (look.selectable) {
                                            any = true;
                                            all = all && look.selected;
                                        }
                                    TableSelectionCheckbox::paintOnHeader(painter, cell, any && all ? 1.0 : 0.0, dark);
                                },
                                [this] { toggleAll(); }};
        // The symbols, turnover and lot flags are fixed into the columns here. That holds because
        // the exchange and the view mode are part of the shape key, so a change to either comes
        // through this branch again.
        m_columns = std::make_shared<const TableColumnDescriptions<Look>>(userBrokerageColumns(
            {.symbols = symbols,
             .turnover = turnover,
             .lot = lot,
             .palette = [this] { return ThemePalette::of(this); },
             .selectAll = std::move(selectAll),
             .openExchange =
                 [this](const QString& name, qint64 exchangeId) {
                     scheduleReset();
                     m_bloc->add(SelectBrokerageExchangeDetail{name, exchangeId});
                 },
             .removeApplied =
                 [this](const QString& id) {
                     m_bloc->add(RemoveAppliedBrokerageRow{id});
                     scheduleReset();
                 },
             .tickEditor = {.make = [this](const QString& rowKey,
                                           QWidget* parent) { return makeTickEditor(rowKey, parent); },
                            .refresh = [this](const QString& rowKey, QWidget* editor) { refreshTick(rowKey, editor); }},
             .rateEditor = [this](const QString& rowKey, bool lot,
                                  QWidget* parent) { return makeRateEditor(rowKey, lot, parent); },
             .rateRefresh =
                 [this](const QString& rowKey, bool lot, QWidget* editor) {
                     if (const UserBrokerageState* now = m_bloc->loaded())
                         refreshRate(*now, rowKey, lot, editor);
                 }}));
        m_drawnRows.handSelectable(
            *m_body.table, *m_body.editors, m_columns, std::move(looks),
            [](const Look& look) { return look.setting.id; }, this);
    } else {
        // The same rows: look again only at those whose values or selection changed, unless what
        // every look depends on changed.
        m_drawnRows.refresh(
            *m_body.table, shown, sameInputs,
            [](const Look& look) -> const UserBrokerageSetting& { return look.setting; },
            [&](const Look& held, const UserBrokerageSetting& row) {
                // The new look takes the current rates but the sort values of the held one. A row
                // handed over with turnover 10 and then edited to 25 carries 25 in its setting and
                // still sorts as 10 until a new shape is drawn.
                Look next = lookOf(state, facts, row);
                next.sortTurnover = held.sortTurnover;
                next.sortLot = held.sortLot;
                return next;
            });
    }
    m_drawn = state;

    // Comes after the looks are updated, since refreshTick() and refreshRate() read their values
    // from m_drawnRows.
    m_body.editors->refresh();
    // An empty list reads as loading only while an exchange's symbols are being fetched; a search
    // without matches otherwise gives the second text.
    if (shown.isEmpty())
        m_body.note->setText(state.isLoadingDetail && state.selectedExchangeDetail
                                 ? QStringLiteral("Loading...")
                                 : QStringLiteral("Nothing to show yet"));
    m_body.note->setVisible(shown.isEmpty());
    m_body.table->setVisible(!shown.isEmpty());
}

QWidget* UserBrokerageTab::makeTickEditor(const QString& rowKey, QWidget* parent) {
    const UserBrokerageState* state = m_bloc->loaded();
    if (!state || !m_drawnRows.find(rowKey))
        return nullptr;
    QWidget* holder = parts::cellTick(QStringLiteral("brk_check_") + rowKey, parent, this, [this, rowKey](bool on) {
        m_bloc->add(ToggleBrokerageRowSelection{rowKey, on});
    });
    refreshTick(rowKey, holder);
    return holder;
}

// Makes the field for one of a row's two rates, or returns null when the state or the row is gone.
// The object name joins level, rate and row id, so row 7 gets ex_to_7 for turnover among exchanges
// and sym_lo_7 for lot among symbols.
QWidget* UserBrokerageTab::makeRateEditor(const QString& rowKey, bool lot, QWidget* parent) {
    const UserBrokerageState* state = m_bloc->loaded();
    const Look* found = m_drawnRows.find(rowKey);
    if (!state || !found)
        return nullptr;
    const Look& look = *found;
    const QString id = rowKey;
    const bool isTurnover = !lot;
    const QString prefix = state->selectedExchangeDetail ? QStringLiteral("sym_") : QStringLiteral("ex_");
    QLineEdit* cell = nullptr;
    QWidget* holder = parts::cellField(prefix + (isTurnover ? QStringLiteral("to_") : QStringLiteral("lo_")) + id,
                                       false, parent, &cell);
    cell->setText(brokerageRateText(isTurnover ? look.setting.turnoverWiseBrk : look.setting.symbolWiseBrk));
    QPointer<UserBrokerageTab> self = this;
    // textEdited fires for typing but not for setText(), so filling the field from code does not
    // come back as an edit.
    connect(cell, &QLineEdit::textEdited, this, [self, id, isTurnover](const QString& text) {
        if (!self || !self->isVisible())
            return;
        // Text that gives no number counts as 0. One rate of the event is set, so typing a lot
        // rate of 12 leaves turnoverWiseBrk untouched.
        const double value = realFromText(text).value_or(0);
        UpdateBrokerageRowValue event;
        event.rowId = id;
        (isTurnover ? event.turnoverWiseBrk : event.symbolWiseBrk) = value;
        self->m_bloc->add(std::move(event));
    });
    refreshRate(*state, rowKey, lot, holder);
    return holder;
}

void UserBrokerageTab::refreshTick(const QString& rowKey, QWidget* editor) const {
    const Look* found = m_drawnRows.find(rowKey);
    if (!found)
        return;
    if (auto* check = editor->findChild<QCheckBox*>()) {
        check->setEnabled(found->selectable);
        if (check->isChecked() != found->selected)
            check->setChecked(found->selected);
    }
}

// Updates one rate field from the state and the drawn look. The parent's minimum for the row
// becomes the placeholder, which Qt shows while the field is empty; it is a hint, not a limit
// enforced here.
void UserBrokerageTab::refreshRate(const UserBrokerageState& state, const QString& rowKey, bool lot,
                                   QWidget* editor) const {
    const Look* found = m_drawnRows.find(rowKey);
    if (!found)
        return;
    const Look& look = *found;
    auto* cell = editor->findChild<QLineEdit*>();
    if (!cell)
        return;
    const bool isTurnover = !lot;
    const std::optional<qint64> floor =
        isTurnover ? state.parentTurnoverMinForRow(look.setting) : state.parentLotMinForRow(look.setting);
    const QString hint = floor ? QString::number(*floor) : QString();
    if (cell->placeholderText() != hint)
        cell->setPlaceholderText(hint);
    // A cell being typed into keeps its text: the holder's value follows it.
    UserSettingsCellEditors::show(
        cell, brokerageRateText(isTurnover ? look.setting.turnoverWiseBrk : look.setting.symbolWiseBrk));
}

} // namespace brakenvale
