/*
 * Runs the equity step as one table with two levels: the exchanges, or the symbols of the exchange
 * that is open in the state. User actions are sent as events to the state holder, and a changed
 * state comes back through `render`, which passes it to `redraw`. There the table is either
 * rebuilt, when the level or the list of rows has changed, or just repainted, and the placed
 * editors are refreshed in both cases. Callbacks read `lastState()` when they run, because they
 * outlive the state they were created under.
 */
#include "features/user_wizard/presentation/desktop/user_form_equity_step_view.h"

#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/user_wizard/presentation/desktop/user_form_equity_step_columns.h"
#include "features/user_wizard/presentation/desktop/user_form_step_table.h"
#include "features/user_wizard/presentation/desktop/user_form_step_texts.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_form_equity_getters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using EqGetters = UserFormStateEquityGetters;
using namespace user_form_step_texts;

} // namespace

// Builds the page from top to bottom and only then starts the state flow. `redraw` uses the
// labels, stacks and table without null checks, so they must all exist before `start()` and the
// prepare event.
EquitySettingStepView::EquitySettingStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormTableStepView(bloc, parent) {
    setObjectName(QStringLiteral("equitySettingStep"));
    const UserFormStepPage frame = placePage(360);
    QWidget* page = frame.page;
    QVBoxLayout* column = frame.column;

    // The link only sends the event; the view goes back to the exchange table when a state without
    // an open exchange arrives.
    m_detailBack = makeUserFormStepBackLink(QStringLiteral("equityDetailBack"), page, this,
                                            [this] { send(CloseEquityExchangeDetailEvent{}); });
    column->addWidget(m_detailBack, 0, Qt::AlignLeft);

    // Two lines, as the brokerage step above has: the record count and the search, then the bulk
    // fields (or the hint) with their Apply. One line would hold the page wider than its dialog
    // in a half-screen window.
    m_recordCount = new QLabel(page);
    m_recordCount->setObjectName(QStringLiteral("equityRecordCount"));
    m_search = makeUserFormStepSearch(QStringLiteral("Search"), QStringLiteral("equitySearch"), page, this,
                                      [this](const QString& query) {
                                          // The search text is kept in the view and not in the
                                          // state, so no `render` follows a change of it and the
                                          // redraw is called directly.
                                          m_searchText = query;
                                          redraw(lastState());
                                      });
    column->addLayout(makeUserFormStepSearchLine(nullptr, m_recordCount, m_search));

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_bulkHost = new QWidget(page);
    auto* bulkLine = new QHBoxLayout(m_bulkHost);
    bulkLine->setContentsMargins(0, 0, 0, 0);
    // Matched to `fieldKeys` by index, so both lists must stay in the same order.
    const QStringList hints{QStringLiteral("Intraday \u20b9/Cr"), QStringLiteral("CF \u20b9/Cr"),
                            QStringLiteral("Interest % (per month)"), QStringLiteral("Start Day")};
    for (int i = 0; i < EqGetters::fieldKeys().size(); ++i) {
        const QString key = EqGetters::fieldKeys().at(i);
        CustomInputFieldOptions options;
        options.hint = hints.at(i);
        options.width = 130;
        options.height = 36;
        options.showErrorText = false;
        options.formatters = BrokerageSettingsInputFormatters::equityFieldFormatters(key);
        auto* field = new CustomInputField(options, m_bulkHost);
        field->setObjectName(QStringLiteral("equityBulk_") + key);
        bulkLine->addWidget(field);
        // Stored by field key, since `apply` collects the values by key and expects a field for
        // every entry of `fieldKeys`.
        m_bulk.insert(key, field);
    }
    // The bulk fields and the hint share one place, so that ticking a row (which shows the
    // fields instead of the hint) moves nothing on the line.
    m_bulkOrHint = new QStackedWidget(page);
    m_bulkOrHint->addWidget(m_bulkHost);
    header->addWidget(m_bulkOrHint, 1);
    m_apply = new CustomActionButton({.text = QStringLiteral("Apply"), .width = 90, .height = 36}, page);
    m_apply->setObjectName(QStringLiteral("equityApply"));
    connect(m_apply, &QAbstractButton::clicked, this, [this] { apply(); });
    header->addWidget(m_apply);
    m_hint = new QLabel(m_bulkOrHint);
    m_hint->setObjectName(QStringLiteral("equityHint"));
    m_hint->setWordWrap(true);
    // The label's preferred width is ignored, so a long hint wraps within the line instead of
    // asking for a wider page.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bulkOrHint->addWidget(m_hint);
    column->addLayout(header);

    QWidget* tableHost = placeTable(page, QStringLiteral("equityTable"), QStringLiteral("Nothing to show yet"), 56);
    m_emptyLabel = makeUserFormStepCentredLabel(QString(), tableHost);
    // The label has to land at index 2 of the stack, because `redraw` and `emptyMessage` address
    // it by that number; index 0 stands for loading symbols and 1 for the table.
    m_tableStack->addWidget(m_emptyLabel);
    tableHost->setFixedHeight(userFormTableHeight(0, 56, 480));
    column->addWidget(tableHost);

    start();
    prepareOverAllowedExchanges(PrepareEquityStepEvent{});
}

void EquitySettingStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    // Only the fields the step shows cause a drawing.
    if (previous) {
        const UserFormState& p = *previous;
        // A state field that the rows, cells or hints start to read must be added to this
        // comparison. Otherwise a change in that field alone is dropped here and the table keeps
        // showing the old value. The first call has no previous state and always draws.
        const bool same =
            p.brokerageTradeSettings == next.brokerageTradeSettings &&
            p.brokerageTradeSymbolSettings == next.brokerageTradeSymbolSettings &&
            p.equityExchangeData == next.equityExchangeData && p.equitySymbolData == next.equitySymbolData &&
            p.selectedEquityExchange == next.selectedEquityExchange &&
            p.selectedEquityExchanges == next.selectedEquityExchanges &&
            p.selectedEquitySymbols == next.selectedEquitySymbols &&
            p.appliedEquityExchanges == next.appliedEquityExchanges &&
            p.appliedEquitySymbols == next.appliedEquitySymbols &&
            p.parentBrokerageSettingsByExchangeId == next.parentBrokerageSettingsByExchangeId &&
            p.confirmedAllowedExchanges == next.confirmedAllowedExchanges &&
            p.selectedExchanges == next.selectedExchanges && p.exchangeAllowItems == next.exchangeAllowItems &&
            p.isLoadingExchangeGroups == next.isLoadingExchangeGroups &&
            p.isLoadingBrokerageSymbols == next.isLoadingBrokerageSymbols &&
            p.isLoadingBrokerageTradeSettings == next.isLoadingBrokerageTradeSettings;
        if (same)
            return;
    }
    redraw(next);
}

// Returns row keys, not labels, in the order the getters give them, reduced to those that match
// the search. Names are lowercased before the comparison but the search text is used as it is, so
// it is expected in lower case.
QStringList EquitySettingStepView::rowsFor(const UserFormState& state) const {
    QStringList rows;
    if (state.selectedEquityExchange) {
        for (const TradeSetting& symbol : EqGetters::currentEquityTradeSymbols(state)) {
            const QString key = BrokerageTradeSettingsUtil::symbolKey(symbol).trimmed();
            // Row keys identify ticks, editors and events, so a symbol without a key is left out
            // and a key already listed is not added again.
            if (key.isEmpty() || rows.contains(key))
                continue;
            // The search looks at the label while the row carries the key: a symbol with key "k1"
            // and label "Gold Mini" is found by "mini" and listed as "k1".
            if (m_searchText.isEmpty() ||
                BrokerageTradeSettingsUtil::symbolLabel(symbol).toLower().contains(m_searchText))
                rows.append(key);
        }
        return rows;
    }
    for (const QString& exchange : EqGetters::equityExchangeNames(state))
        if (m_searchText.isEmpty() || exchange.toLower().contains(m_searchText))
            rows.append(exchange);
    return rows;
}

QString EquitySettingStepView::rowTitle(const UserFormState& state, const QString& rowKey) const {
    if (!state.selectedEquityExchange)
        return rowKey;
    // Titles are cached per open exchange, since the sort key and the name cell ask for them row
    // by row. An empty cache is filled again on the next call, so asking before the symbols have
    // loaded does not leave the rows untitled. A key without a title is shown as itself.
    if (m_titlesFor != *state.selectedEquityExchange || m_titles.isEmpty()) {
        m_titlesFor = *state.selectedEquityExchange;
        m_titles.clear();
        for (const TradeSetting& symbol : EqGetters::currentEquityTradeSymbols(state))
            m_titles.insert(BrokerageTradeSettingsUtil::symbolKey(symbol),
                            BrokerageTradeSettingsUtil::symbolLabel(symbol));
    }
    return m_titles.value(rowKey, rowKey);
}

bool EquitySettingStepView::rowSelected(const UserFormState& state, const QString& rowKey) const {
    return state.selectedEquityExchange ? state.selectedEquitySymbols.contains(rowKey)
                                        : state.selectedEquityExchanges.contains(rowKey);
}

// Separate prefixes keep the two levels apart. For row "E1" and field "f" the key is "eq_ex_E1_f";
// with "E1" open, row "S1" gives "eq_sym_E1_S1_f".
QString EquitySettingStepView::cellKey(const QString& rowKey, const QString& field) const {
    const UserFormState& state = lastState();
    if (state.selectedEquityExchange)
        return QStringLiteral("eq_sym_") + *state.selectedEquityExchange + u'_' + rowKey + u'_' + field;
    return QStringLiteral("eq_ex_") + rowKey + u'_' + field;
}

QString EquitySettingStepView::parentHint(const QString& exchange) const {
    return EqGetters::parentHint(lastState(), exchange);
}

bool EquitySettingStepView::appliedShown(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return state.selectedEquityExchange ? EqGetters::isEquitySymbolApplied(state, *state.selectedEquityExchange, rowKey)
                                        : EqGetters::isEquityExchangeApplied(state, rowKey);
}

// Brings the whole page to `state`: the level first, then the rows, the line above the table, the
// stack page and finally the cells with their editors. It is called by `render` and by the search
// box.
void EquitySettingStepView::redraw(const UserFormState& state) {
    showPageLoading(state);
    const bool open = state.selectedEquityExchange.has_value();
    // The name is empty while the exchange table is shown, so one comparison notices opening,
    // closing and changing an exchange.
    const QString openName = state.selectedEquityExchange.value_or(QString());
    // Cell editors never outlive a switch between the exchange table and a symbol list.
    if (openName != m_openExchange) {
        m_openExchange = openName;
        m_editors->clear();
        m_titles.clear();
    }
    m_detailBack->setVisible(open);
    if (open)
        m_detailBack->setText(QStringLiteral("\u2190  Equity Settings (%1)").arg(openName));

    const QStringList rows = rowsFor(state);
    // Kept for the header tick, which therefore acts on the rows left by the search and not on
    // hidden ones.
    m_rowKeys = rows;
    const bool ticked = EqGetters::hasEquityTableSelection(state);
    m_bulkOrHint->setCurrentWidget(ticked ? m_bulkHost : static_cast<QWidget*>(m_hint));
    m_hint->setText(
        open ? QStringLiteral("Select symbols and Apply. Empty symbol fields inherit the exchange value.")
             : QStringLiteral("Select exchanges and Apply. Turnover-wise only; empty interest means inherit."));
    m_recordCount->setText(QStringLiteral("RECORD : %1").arg(rows.size()));
    m_tableStack->parentWidget()->setFixedHeight(userFormTableHeight(int(rows.size()), 56, 480));

    // Loading is tested before emptiness, because the symbol list can be empty while it loads and
    // would otherwise be announced as having nothing to show.
    if (state.isLoadingBrokerageSymbols) {
        m_tableStack->setCurrentIndex(0);
    } else if (rows.isEmpty()) {
        m_tableStack->setCurrentIndex(2);
        // The advice to press Next appears only on the exchange level when no equity exchange is
        // allowed. A search without matches gets the neutral text.
        m_emptyLabel->setText(
            open || EqGetters::hasAllowedEquityExchange(state)
                ? QStringLiteral("Nothing to show yet")
                : QStringLiteral("No equity exchange is allowed for this user. Press Next to continue."));
    } else {
        m_tableStack->setCurrentIndex(1);
    }

    // Identifies the level and the ordered rows. Exchanges E1 and E2 give "|E1|E2"; a search that
    // leaves E2 gives "|E2" and rebuilds the table. A changed value leaves the signature alone, so
    // typing in a cell does not replace the columns.
    const QString signature = openName + u'|' + rows.join(u'|');
    if (signature != m_rowsSignature) {
        m_rowsSignature = signature;
        UserFormFeeStepCells cells;
        cells.tick =
            tickColumn([this](const QString& rowKey, QWidget* parent) { return makeTickEditor(rowKey, parent); });
        cells.fieldEditor = [this](const QString& rowKey, int field, QWidget* parent) {
            return makeFieldEditor(rowKey, field, parent);
        };
        cells.fieldRefresh = [this](const QString& rowKey, int field, QWidget* editor) {
            refreshField(lastState(), rowKey, field, editor);
        };
        cells.symbols = open;
        // Sorts by the shown title rather than the key, lowercased so that capitals do not form a
        // group of their own.
        cells.sortKey = [this](const QString& key) { return SortValue(rowTitle(lastState(), key).toLower()); };
        cells.name = [this](const QString& key) {
            const UserFormState& now = lastState();
            const bool symbols = now.selectedEquityExchange.has_value();
            const QString title = rowTitle(now, key);
            // Parent limits belong to exchanges, so symbol rows get none; likewise only an
            // exchange name is passed as a link.
            const QString hint = symbols ? QString() : EqGetters::parentHint(now, key);
            const QString mark = appliedShown(key) ? QStringLiteral("Applied (tap to remove)") : QString();
            return userFormStepNameCell(
                this, {title, !symbols, hint, mark, 0.6}, [this, key] { tapName(key); },
                [this, key] { tapApplied(key); });
        };
        setUserFormStepTableRows(*m_table, *m_editors, equityStepColumns(cells), rows, ++m_generation);
    } else {
        repaintUserFormStepTableRows(*m_table, int(rows.size()));
    }
    // Values are shown by the editors over blank cells, so repainting the table would not bring a
    // changed value into view by itself.
    refreshEditors();
}

QWidget* EquitySettingStepView::makeTickEditor(const QString& rowKey, QWidget* parent) {
    return makeUserFormStepTickEditor(
        QStringLiteral("equityTick_") + rowKey, rowSelected(lastState(), rowKey), this,
        [this, rowKey](bool on) {
            // The level is read when the box is clicked, and it decides whether `rowKey` is sent
            // as a symbol or as an exchange.
            if (lastState().selectedEquityExchange)
                send(ToggleEquitySymbolSelectionEvent{rowKey, on});
            else
                send(ToggleEquityExchangeSelectionEvent{rowKey, on});
        },
        parent);
}

QWidget* EquitySettingStepView::makeFieldEditor(const QString& rowKey, int fieldAt, QWidget* parent) {
    const UserFormState& state = lastState();
    const QString columnId = EqGetters::fieldKeys().at(fieldAt);
    CustomInputField* field = nullptr;
    QWidget* holder = makeUserFormStepCellHolder(
        cellKey(rowKey, columnId), BrokerageSettingsInputFormatters::equityFieldFormatters(columnId), parent, &field);
    // Filling the field before the edit callback is attached keeps the initial value from being
    // sent back as a user's edit. The holder is passed because `refreshField` looks for the input
    // among its children.
    refreshField(state, rowKey, fieldAt, holder);
    onUserFormFieldEdited(field, this, [this, rowKey, columnId](const QString& text) {
        const UserFormState& now = lastState();
        if (now.selectedEquityExchange)
            send(UpdateEquitySymbolValueEvent{*now.selectedEquityExchange, rowKey, columnId, text});
        else
            send(UpdateEquityExchangeValueEvent{rowKey, columnId, text});
    });
    return holder;
}

// Sets a cell's text, placeholder and error mark from the state. It runs both for a new editor and
// for one already placed, and does nothing if the editor holds no input field.
void EquitySettingStepView::refreshField(const UserFormState& state, const QString& rowKey, int fieldAt,
                                         QWidget* editor) const {
    auto* field = editor->findChild<CustomInputField*>();
    if (!field)
        return;
    const QString columnId = EqGetters::fieldKeys().at(fieldAt);
    // These tests depend on the order of `fieldKeys`. Index 0 gets the intraday floor, index 1 the
    // carry-forward floor, and from index 2 on `floor` stays unset; reordering the keys alone
    // would put floors on the wrong columns.
    const bool brokerage = fieldAt < 2;
    const bool intraday = fieldAt == 0;
    QString value;
    QString hint;
    std::optional<BrokerageNumber> floor;
    if (state.selectedEquityExchange) {
        const QString exchange = *state.selectedEquityExchange;
        value = EqGetters::fieldValue(EqGetters::equitySymbolValues(state, exchange, rowKey), columnId);
        if (brokerage)
            floor = intraday ? EqGetters::equitySymbolIntradayFloor(state, exchange, rowKey)
                             : EqGetters::equitySymbolCarryForwardFloor(state, exchange, rowKey);
        // An empty symbol cell shows what it inherits.
        hint = EqGetters::fieldValue(EqGetters::equityExchangeValues(state, exchange), columnId).trimmed();
        // The floor is only the second choice. With 500 on the exchange, an empty symbol cell
        // shows 500; with the exchange value empty too, a brokerage cell shows its floor and an
        // interest cell shows nothing.
        if (hint.isEmpty() && floor)
            hint = floor->toText();
    } else {
        value = EqGetters::fieldValue(EqGetters::equityExchangeValues(state, rowKey), columnId);
        if (brokerage)
            floor = intraday ? EqGetters::equityIntradayFloor(state, rowKey)
                             : EqGetters::equityCarryForwardFloor(state, rowKey);
        hint = floor ? floor->toText() : QString();
    }
    setUserFormFieldText(field->lineEdit(), value);
    field->lineEdit()->setPlaceholderText(hint);
    // Checks the row's own value, not the placeholder, so an inherited value is not what gets
    // judged here. The field is touched only when the result differs from its current mark.
    const bool bad = EqGetters::cellHasError(columnId, value, floor);
    if (field->options().hasError != bad)
        field->setError(bad);
}

QString EquitySettingStepView::emptyMessage() const {
    return m_tableStack->currentIndex() == 2 ? m_emptyLabel->text() : QString();
}

bool EquitySettingStepView::symbolsLoadingShown() const {
    // Both stacks are checked, since the table stack can stand at its loading page while the page
    // stack shows something else.
    return m_pageStack->currentIndex() == 1 && m_tableStack->currentIndex() == 0;
}

QString EquitySettingStepView::hintText() const {
    // `isVisibleTo(this)` asks whether the hint would show if the step were shown, so the answer
    // also holds while the step itself is hidden. The stack hides the hint when the bulk fields
    // are current.
    return m_hint->isVisibleTo(this) ? m_hint->text() : QString();
}

bool EquitySettingStepView::bulkShown() const {
    return m_bulkHost->isVisibleTo(this);
}

void EquitySettingStepView::tapName(const QString& rowKey) {
    // Symbols have no further level to open, so a tap on a name is ignored while an exchange is
    // open.
    if (!lastState().selectedEquityExchange)
        send(SelectEquityExchangeEvent{rowKey});
}

void EquitySettingStepView::tapApplied(const QString& rowKey) {
    const UserFormState& state = lastState();
    // The state may have changed since the mark was drawn, so removal is sent only if the row
    // still counts as applied.
    if (!appliedShown(rowKey))
        return;
    // With an exchange open the row is a symbol and both names are sent; otherwise the row is the
    // exchange itself and the symbol part is left unset.
    if (state.selectedEquityExchange)
        send(RemoveAppliedEquityEvent{*state.selectedEquityExchange, rowKey});
    else
        send(RemoveAppliedEquityEvent{rowKey, std::nullopt});
}

void EquitySettingStepView::tapHeaderTick() {
    if (m_rowKeys.isEmpty())
        return;
    const UserFormState& state = lastState();
    // A partly ticked table is completed first: with two of three rows ticked, `all` is false and
    // the event ticks all three. The next tap then clears them.
    const bool all = allRowsTicked(state);
    send(ToggleAllEquityRowsEvent{!all, m_rowKeys});
}

void EquitySettingStepView::apply() {
    // Leaves before anything is read or cleared, so the typed bulk values survive when no row was
    // ticked.
    if (!EqGetters::hasEquityTableSelection(lastState())) {
        send(ShowUserFormErrorEvent{kBrkNoRow});
        return;
    }
    EquitySettingValues values;
    // `withField` returns the values with one more field set, so the loop gathers all bulk texts,
    // including empty ones, into a single event.
    for (const QString& key : EqGetters::fieldKeys())
        values = EqGetters::withField(values, key, m_bulk.value(key)->lineEdit()->text());
    // Only the values are sent; which rows they are meant for is already in the state as ticks.
    // The texts were copied above, so clearing the fields afterwards does not affect the event.
    send(ApplyEquitySettingsEvent{values});
    // The bulk fields empty whatever the holder makes of the values.
    for (CustomInputField* field : std::as_const(m_bulk))
        field->lineEdit()->clear();
}

} // namespace brakenvale
