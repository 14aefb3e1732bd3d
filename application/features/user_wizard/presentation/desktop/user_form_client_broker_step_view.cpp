/*
 * Draws the broker step from the bloc's state and a few values the widget keeps itself, and turns
 * clicks and edits into events. The constructor builds the fixed widgets once; render passes a
 * relevant change to redraw, which sets texts and visibility and then rebuilds or repaints the
 * table. One set of row helpers serves both table levels: with m_open empty a row key is an
 * exchange, otherwise it is a symbol id of that exchange. Since those helpers read m_open
 * themselves, redraw has to settle it before it asks for rows.
 */
#include "features/user_wizard/presentation/desktop/user_form_client_broker_step_view.h"

#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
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
#include "features/users/domain/user_form_exchange_getters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using FeeGetters = UserFormStateExchangeGetters;
using namespace user_form_step_texts;

} // namespace

// start() comes after the last widget is built because redraw uses nearly all of them without a
// null check. A widget added to this step therefore has to be created above that call.
ClientBrokerSettingStepView::ClientBrokerSettingStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormTableStepView(bloc, parent) {
    setObjectName(QStringLiteral("clientBrokerSettingStep"));
    const UserFormStepPage frame = placePage(320);
    QWidget* page = frame.page;
    QVBoxLayout* column = frame.column;

    auto* titleRow = new QHBoxLayout;
    m_title = makeUserFormLabel(QString(), page);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    titleRow->addWidget(m_title, 1);
    m_switch = new AppSwitch(false, {}, page);
    m_switch->setObjectName(QStringLiteral("brokerSettingsSwitch"));
    // The choice lives in this widget and not in the bloc, so no state change would announce it
    // and redraw is called directly. Switching on sends no event at all; switching off also closes
    // an open symbol list, so that the section comes back at exchange level.
    connect(m_switch, &AppSwitch::changed, this, [this](bool on) {
        m_choice = on;
        if (!on)
            send(CloseBrokerFeeSymbolListEvent{});
        redraw(lastState());
    });
    titleRow->addWidget(m_switch);
    column->addLayout(titleRow);

    m_section = new QWidget(page);
    auto* section = new QVBoxLayout(m_section);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(10);
    QLabel* hint = makeUserFormHintLine(m_section);
    hint->setText(QStringLiteral("Optional: select exchanges or symbols, enter one broker share for all selected rows, "
                                 "then Apply. Tap an exchange for symbol-wise fees."));
    section->addWidget(hint);

    auto* brokerRow = new QHBoxLayout;
    m_brokersLoading = makeUserFormLabel(QStringLiteral("Loading..."), m_section);
    brokerRow->addWidget(m_brokersLoading, 1);
    AppDropdownOptions brokerOptions;
    brokerOptions.type = AppDropdownType::search;
    brokerOptions.hint = QStringLiteral("Select Broker");
    brokerOptions.searchHint = QStringLiteral("Search");
    brokerOptions.height = 35;
    brokerOptions.stackedLabel = false;
    m_broker = new AppDropdown(std::move(brokerOptions), m_section);
    m_broker->setObjectName(QStringLiteral("brokerChoice"));
    // The dropdown deals in labels while the form field takes an id, so the label is translated
    // against the state at the moment of the choice. A label that matches nothing is sent as an
    // empty id, which redraw treats as no broker chosen.
    connect(m_broker, &AppDropdown::changed, this, [this](const QString& label) {
        send(UpdateFormFieldEvent{QStringLiteral("selectedBroker"),
                                  brokerIdForLabel(lastState(), label).value_or(QString())});
    });
    brokerRow->addWidget(m_broker, 1);
    m_bulkHost = new QWidget(m_section);
    auto* bulkLine = new QHBoxLayout(m_bulkHost);
    bulkLine->setContentsMargins(0, 0, 0, 0);
    bulkLine->setSpacing(6);
    for (const auto& [mode, text] :
         {std::pair{kBrkStepTurnover, QStringLiteral("Turnover")}, {kBrkStepLot, kBrkStepLot}}) {
        auto* button = new QPushButton(text, m_bulkHost);
        button->setObjectName(QStringLiteral("brokerFeeMode"));
        // The property carries the mode's value apart from the button's text; redraw and
        // modeButton recognise the buttons by it, because all of them share one object name.
        button->setProperty("mode", mode);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // A checkable button flips itself when clicked. The redraw inside setBulkMode sets the
        // check marks again from m_bulkMode, so clicking the current mode a second time leaves it
        // checked. The init capture copies the string, which keeps it valid after the loop's list
        // is gone.
        connect(button, &QPushButton::clicked, this, [this, mode = mode] { setBulkMode(mode); });
        bulkLine->addWidget(button);
        m_modeButtons.append(button);
    }
    CustomInputFieldOptions bulkOptions;
    bulkOptions.width = 190;
    bulkOptions.height = 35;
    bulkOptions.showErrorText = false;
    bulkOptions.formatters = BrokerageSettingsInputFormatters::decimal();
    m_bulkFee = new CustomInputField(bulkOptions, m_bulkHost);
    m_bulkFee->setObjectName(QStringLiteral("brokerFeeBulk"));
    bulkLine->addWidget(m_bulkFee);
    m_bulkApply = new CustomActionButton({.text = QStringLiteral("Apply"), .width = 90, .height = 35}, m_bulkHost);
    m_bulkApply->setObjectName(QStringLiteral("brokerFeeApply"));
    connect(m_bulkApply, &QAbstractButton::clicked, this, [this] { fillBulk(); });
    bulkLine->addWidget(m_bulkApply);
    brokerRow->addWidget(m_bulkHost);
    section->addLayout(brokerRow);

    m_noExchange = makeUserFormLabel(
        QStringLiteral(
            "Apply brokerage in Brokerage Settings step first \u2014 only configured exchanges appear here."),
        m_section);
    m_noExchange->setWordWrap(true);
    section->addWidget(m_noExchange);

    m_tableArea = new QWidget(m_section);
    auto* area = new QVBoxLayout(m_tableArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QHBoxLayout;
    // The link only asks the bloc to close the list. m_open stays as it is until the new state
    // reaches redraw, so the view cannot run ahead of the bloc.
    m_back = makeUserFormStepBackLink(QStringLiteral("brokerFeeBack"), m_tableArea, this,
                                      [this] { send(CloseBrokerFeeSymbolListEvent{}); });
    toolbar->addWidget(m_back);
    m_recordCount = new QLabel(m_tableArea);
    m_recordCount->setObjectName(QStringLiteral("brokerFeeRecordCount"));
    toolbar->addWidget(m_recordCount);
    toolbar->addStretch(1);
    area->addLayout(toolbar);
    QWidget* tableHost = placeTable(m_tableArea, QStringLiteral("brokerFeeTable"), QStringLiteral("No data found"), 76);
    tableHost->setMinimumHeight(420);
    area->addWidget(tableHost, 1);
    section->addWidget(m_tableArea, 1);
    column->addWidget(m_section, 1);
    column->addStretch(0);

    start();
    // The brokers are asked for first, then the step is prepared as its siblings are.
    QTimer::singleShot(0, this, [this] {
        // The timer is dropped with the view, its context object, but the bloc can end while the
        // request waits, so it is checked at the moment the timer fires.
        if (blocAlive())
            send(LoadBrokerOptionsEvent{});
    });
    prepareOverAllowedExchanges(PrepareBrokerFeeStepEvent{});
}

// Without a previous state the step is drawn unconditionally. Otherwise the comparison has to name
// the state fields that redraw and its helpers depend on: one left out would let a change pass
// without reaching the screen. The brokerage fields belong here because applied brokerage decides
// which fee fields a row gets. The error field is not compared, so clearing an error causes no
// redraw of this step by itself.
void ClientBrokerSettingStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous) {
        const UserFormState& p = *previous;
        const bool same =
            p.brokerOptions == next.brokerOptions && p.brokerLabelsById == next.brokerLabelsById &&
            p.brokerUserId == next.brokerUserId && p.isLoadingBrokers == next.isLoadingBrokers &&
            p.selectedBrokerFeeExchange == next.selectedBrokerFeeExchange &&
            p.brokerFeeExchangeData == next.brokerFeeExchangeData &&
            p.brokerFeeSymbolData == next.brokerFeeSymbolData &&
            p.appliedBrokerFeeExchanges == next.appliedBrokerFeeExchanges &&
            p.appliedBrokerFeeSymbols == next.appliedBrokerFeeSymbols &&
            p.selectedBrokerFeeExchanges == next.selectedBrokerFeeExchanges &&
            p.selectedBrokerFeeSymbols == next.selectedBrokerFeeSymbols && p.brokerageData == next.brokerageData &&
            p.brokerageTradeSettings == next.brokerageTradeSettings &&
            p.brokerageTradeSymbolSettings == next.brokerageTradeSymbolSettings &&
            p.brokerageSymbolOptions == next.brokerageSymbolOptions &&
            p.appliedBrokerageExchangesByViewMode == next.appliedBrokerageExchangesByViewMode &&
            p.appliedBrokerageSymbolsByViewMode == next.appliedBrokerageSymbolsByViewMode &&
            p.appliedBrokerageExchanges == next.appliedBrokerageExchanges &&
            p.appliedBrokerageSymbols == next.appliedBrokerageSymbols &&
            p.isLoadingExchangeGroups == next.isLoadingExchangeGroups &&
            p.isLoadingBrokerageSymbols == next.isLoadingBrokerageSymbols &&
            p.isLoadingBrokerageTradeSettings == next.isLoadingBrokerageTradeSettings &&
            p.confirmedAllowedExchanges == next.confirmedAllowedExchanges && p.isEditMode == next.isEditMode;
        if (same)
            return;
    }
    redraw(next);
}

std::optional<QString> ClientBrokerSettingStepView::brokerIdForLabel(const UserFormState& state, const QString& label) {
    if (label.isEmpty())
        return std::nullopt;
    for (const QString& id : state.brokerLabelsById.keys())
        if (state.brokerLabelsById.value(id) == label)
            return id;
    // redraw lists a broker without a label under its id, so such an entry comes back as its own
    // label. With the label North for id 7 and the options 7 and 9, North gives 7, the text 9
    // gives 9, and South gives nothing.
    if (state.brokerOptions.contains(label))
        return label;
    return std::nullopt;
}

// The order of the tests is the rule. An edit is always on, then the user's own use of the switch
// decides, and only an untouched switch is derived from the stored data. Were the data asked
// first, a step with applied fees could not be switched off.
bool ClientBrokerSettingStepView::isEnabled(const UserFormState& state) const {
    if (state.isEditMode)
        return true;
    if (m_choice)
        return *m_choice;
    bool whole = false;
    // A text that is no number parses to 0, so an empty id, "0" and "abc" all fail here while " 12
    // " passes after trimming.
    if (state.brokerUserId.trimmed().toLongLong(&whole) >= 1 && whole)
        return true;
    if (!state.appliedBrokerFeeExchanges.isEmpty())
        return true;
    // An exchange may have a key here with an empty list behind it, so the presence of a key does
    // not count as an applied fee.
    for (const QString& exchange : state.appliedBrokerFeeSymbols.keys())
        if (!state.appliedBrokerFeeSymbols.value(exchange).isEmpty())
            return true;
    return false;
}

// The keys returned here are what the other helpers take as rowKey, so they fit only the level
// that m_open names at that time. Keys kept from before a change of level must not be passed on.
QStringList ClientBrokerSettingStepView::rowsFor(const UserFormState& state) const {
    if (!m_open.isEmpty())
        return FeeGetters::brokerFeeSymbolRowIdsForExchange(state, m_open);
    return FeeGetters::brokerFeeExchanges(state);
}

// Ticked symbols are looked up by row key alone, without the exchange, whereas the exchange level
// leaves the answer to the shared getter.
bool ClientBrokerSettingStepView::rowSelected(const UserFormState& state, const QString& rowKey) const {
    if (!m_open.isEmpty())
        return state.selectedBrokerFeeSymbols.contains(rowKey);
    return FeeGetters::isBrokerFeeExchangeSelected(state, rowKey);
}

// Together with showsLot this decides which fields makeFeeEditor builds. Both answers also enter
// the row signature in redraw, so a change in either one rebuilds the table.
bool ClientBrokerSettingStepView::showsTurnover(const UserFormState& state, const QString& rowKey) const {
    if (!m_open.isEmpty())
        return FeeGetters::brokerFeeShowsTurnoverForSymbol(state, m_open, rowKey);
    return FeeGetters::hasAppliedTurnoverBrokerageForExchange(state, rowKey);
}

bool ClientBrokerSettingStepView::showsLot(const UserFormState& state, const QString& rowKey) const {
    if (!m_open.isEmpty())
        return FeeGetters::brokerFeeShowsLotForSymbol(state, m_open, rowKey);
    return FeeGetters::hasAppliedLotBrokerageForExchange(state, rowKey);
}

// Building a field and refreshing it both take their text from here, so a new field and an updated
// one show the same stored value.
QString ClientBrokerSettingStepView::feeText(const UserFormState& state, const QString& rowKey, bool lot) const {
    const ClientBrokerFeeValues values = m_open.isEmpty()
                                             ? FeeGetters::storedBrokerFeeValuesForExchange(state, rowKey)
                                             : FeeGetters::storedBrokerFeeValuesForSymbol(state, m_open, rowKey);
    return lot ? values.brokerLotWise : values.brokeragePct;
}

// The key names the field, and feeField finds it again by that name, so both have to build it
// here. With exchange EXA open, the lot field of row 12 is sym_broker_lot_EXA_12; at exchange
// level the turnover field of EXA is ex_broker_to_EXA. The different prefixes keep the two levels
// apart.
QString ClientBrokerSettingStepView::cellKey(const QString& rowKey, bool lot) const {
    if (!m_open.isEmpty())
        return (lot ? QStringLiteral("sym_broker_lot_") : QStringLiteral("sym_broker_to_")) + m_open + u'_' + rowKey;
    return (lot ? QStringLiteral("ex_broker_lot_") : QStringLiteral("ex_broker_to_")) + rowKey;
}

// Called by render for a changed state, and directly by the switch and setBulkMode for values that
// only the widget holds. It must therefore be repeatable with an unchanged state: the broker
// labels, the chosen broker and the row signature are compared with what is shown before the
// dropdown or the table's columns are touched.
void ClientBrokerSettingStepView::redraw(const UserFormState& state) {
    showPageLoading(state);
    const bool on = isEnabled(state);
    m_title->setText(state.isEditMode ? QStringLiteral("Broker Settings")
                                      : QStringLiteral("Broker Settings (Optional)"));
    // isEnabled answers true throughout an edit, so the switch would have no effect there and is
    // hidden.
    m_switch->setVisible(!state.isEditMode);
    m_switch->setValue(on);
    m_section->setVisible(on);

    // The broker selector.
    m_brokersLoading->setVisible(state.isLoadingBrokers);
    m_broker->setVisible(!state.isLoadingBrokers);
    QStringList labels;
    for (const QString& id : state.brokerOptions)
        labels.append(state.brokerLabelsById.value(id, id));
    // Redraws are frequent, for example after a typed fee, and the item list is replaced only when
    // the labels really differ.
    if (labels != m_brokerLabels) {
        m_brokerLabels = labels;
        m_broker->setItems(labels);
    }
    const QString brokerId = state.brokerUserId.trimmed();
    std::optional<QString> chosen;
    // The id "0" counts as no broker, just like an empty one. An id that has no label yet is shown
    // as itself: 42 appears as "42" until the labels arrive, after which the comparison below sees
    // a difference and sets the proper label.
    if (!brokerId.isEmpty() && brokerId != u"0")
        chosen = state.brokerLabelsById.value(brokerId, brokerId);
    if (m_broker->options().value != chosen)
        m_broker->setValue(chosen);

    const bool ticked = FeeGetters::hasBrokerFeeTableSelection(state);
    m_bulkHost->setVisible(ticked);
    for (QPushButton* button : std::as_const(m_modeButtons))
        button->setChecked(button->property("mode").toString() == m_bulkMode);
    m_bulkFee->lineEdit()->setPlaceholderText(m_bulkMode == kBrkStepLot ? QStringLiteral("Broker lot for selected")
                                                                        : QStringLiteral("Broker T/O for selected"));

    // m_open is the view's copy of the exchange opened in the bloc. When it changes, the row keys
    // mean something else, and the cell editors are kept by row key, so the old ones are dropped
    // before the new rows are worked out.
    const QString open = state.selectedBrokerFeeExchange.value_or(QString()).trimmed();
    if (open != m_open) {
        m_open = open;
        m_editors->clear();
    }
    const QStringList offered = FeeGetters::brokerFeeExchanges(state);
    m_noExchange->setVisible(offered.isEmpty());
    m_tableArea->setVisible(!offered.isEmpty());
    const QStringList rows = rowsFor(state);
    // Kept for tapHeaderTick, so that the header tick acts on the rows that were last drawn.
    m_rowKeys = rows;
    m_back->setVisible(!m_open.isEmpty());
    m_back->setText(QStringLiteral("\u2190  ") + m_open);
    m_recordCount->setText(QStringLiteral("RECORD : %1").arg(rows.size()));
    // Page 0 is the loading page and page 1 the table. Loading symbols matters only with an
    // exchange open; at exchange level the flag is ignored and the table stays in view.
    m_tableStack->setCurrentIndex(!m_open.isEmpty() && state.isLoadingBrokerageSymbols ? 0 : 1);

    // The signature holds what decides the table's structure: the level, the rows in their order
    // and which fee fields each has. With EXA open, row 12 with turnover only and row 15 with both
    // give "EXA|1210|1511|". Fee values, ticks and applied marks are left out on purpose, as a
    // change in those needs no new rows.
    QString signature = m_open + u'|';
    for (const QString& row : rows)
        signature += row + QString::number(showsTurnover(state, row)) + QString::number(showsLot(state, row)) + u'|';
    if (signature != m_rowsSignature) {
        m_rowsSignature = signature;
        const bool symbols = !m_open.isEmpty();
        UserFormFeeStepCells cells;
        // The table calls these functions long after this redraw has returned, so they capture the
        // view and read lastState() when they run. Capturing the state reference of this call
        // would leave them with an outdated or dangling one.
        cells.tick =
            tickColumn([this](const QString& rowKey, QWidget* parent) { return makeTickEditor(rowKey, parent); });
        cells.feeEditor = {
            .make = [this](const QString& rowKey, QWidget* parent) { return makeFeeEditor(rowKey, parent); },
            .refresh = [this](const QString& rowKey, QWidget* editor) { refreshFees(lastState(), rowKey, editor); }};
        // A fixed value is enough here, unlike in the callbacks, because m_open is part of the
        // signature and a change of level always comes through this branch again.
        cells.symbols = symbols;
        cells.sortKey = [](const QString& key) { return SortValue(key.toLower()); };
        cells.showsFee = [this](const QString& key) {
            const UserFormState& now = lastState();
            return showsTurnover(now, key) || showsLot(now, key);
        };
        cells.name = [this](const QString& key) {
            const bool onSymbols = !m_open.isEmpty();
            const QString mark = appliedShown(key) ? QStringLiteral("Applied") : QString();
            return userFormStepNameCell(
                this, {shownName(key), !onSymbols, QString(), mark, 0.5}, [this, key] { tapName(key); },
                [this, key] { tapApplied(key); });
        };
        setUserFormStepTableRows(*m_table, *m_editors, clientBrokerStepColumns(cells), rows, ++m_generation);
    } else {
        // Each keystroke in a fee field sends an event and can lead back here. Keeping the rows in
        // place means the field being typed in is not replaced under the cursor.
        repaintUserFormStepTableRows(*m_table, int(rows.size()));
    }
    // Needed on both paths, since the signature says nothing about fee values or ticks and the
    // editors in view may be showing old ones.
    refreshEditors();
}

// A click sends the wanted state and not a flip, so repeating the same event asks for the same
// result. The level is read from m_open at the click.
QWidget* ClientBrokerSettingStepView::makeTickEditor(const QString& rowKey, QWidget* parent) {
    return makeUserFormStepTickEditor(
        QStringLiteral("brokerFeeTick_") + rowKey, rowSelected(lastState(), rowKey), this,
        [this, rowKey](bool on) {
            if (!m_open.isEmpty())
                send(ToggleBrokerFeeSymbolSelectionEvent{rowKey, on});
            else
                send(ToggleBrokerFeeExchangeSelectionEvent{rowKey, on});
        },
        parent);
}

// Gives a null widget for a row with neither kind of brokerage; feeCellText uses the same test to
// supply the "-" for that cell. Otherwise the holder gets one or two fields.
QWidget* ClientBrokerSettingStepView::makeFeeEditor(const QString& rowKey, QWidget* parent) {
    const UserFormState& state = lastState();
    const bool turnover = showsTurnover(state, rowKey);
    const bool lot = showsLot(state, rowKey);
    if (!turnover && !lot)
        return nullptr;
    auto* holder = new QWidget(parent);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(4, 4, 8, 4);
    stack->setSpacing(4);
    // "Broker T/O" above "Broker Lot".
    for (const bool isLot : {false, true}) {
        // Each pass asks only about its own kind: a row with lot brokerage alone skips the first
        // pass and gets a single lot field.
        if (isLot ? !lot : !turnover)
            continue;
        CustomInputField* field =
            makeUserFormStepCellField(cellKey(rowKey, isLot), BrokerageSettingsInputFormatters::decimal(), holder);
        // refreshFees has only the holder to work from and tells the two fields apart by this
        // property.
        field->setProperty("lot", isLot);
        field->lineEdit()->setPlaceholderText(isLot ? QStringLiteral("Broker Lot") : QStringLiteral("Broker T/O"));
        field->lineEdit()->setText(feeText(state, rowKey, isLot));
        stack->addWidget(field);
        onUserFormFieldEdited(field, this, [this, rowKey, isLot](const QString& text) {
            clearShownError();
            // Only the edited fee is given a value, which separates a cleared fee from an
            // untouched one. Emptying the turnover field sends an empty text for turnover and no
            // value for the lot, so the lot fee is not mistaken for cleared.
            const std::optional<QString> turnoverFee = isLot ? std::nullopt : std::optional<QString>(text);
            const std::optional<QString> lotFee = isLot ? std::optional<QString>(text) : std::nullopt;
            if (!m_open.isEmpty())
                send(UpdateSymbolBrokerFeeValueEvent{m_open, rowKey, QString(), turnoverFee, lotFee});
            else
                send(UpdateExchangeBrokerFeeValueEvent{rowKey, QString(), turnoverFee, lotFee});
        });
    }
    return holder;
}

// One holder carries a row's fee fields.
void ClientBrokerSettingStepView::refreshFees(const UserFormState& state, const QString& rowKey,
                                              QWidget* editor) const {
    for (CustomInputField* field : editor->findChildren<CustomInputField*>()) {
        const bool lot = field->property("lot").toBool();
        setUserFormFieldText(field->lineEdit(), feeText(state, rowKey, lot));
    }
}

// Null means either that the row has no editor at present or that it lacks a field of the asked
// kind, so callers have to check. The column name must be the one under which the fee editor is
// stored.
CustomInputField* ClientBrokerSettingStepView::feeField(const QString& rowKey, bool lot) const {
    QWidget* holder = m_editors->editor(rowKey, QStringLiteral("broker"));
    if (!holder)
        return nullptr;
    return holder->findChild<CustomInputField*>(cellKey(rowKey, lot));
}

QString ClientBrokerSettingStepView::feeCellText(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return showsTurnover(state, rowKey) || showsLot(state, rowKey) ? QString() : QStringLiteral("-");
}

bool ClientBrokerSettingStepView::appliedShown(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return m_open.isEmpty() ? FeeGetters::isAppliedBrokerFeeExchange(state, rowKey)
                            : FeeGetters::isAppliedBrokerFeeSymbol(state, m_open, rowKey);
}

// At symbol level the key is an id, and the readable name is searched among the exchange's
// options. An id that is not found, or one with a blank name, is shown as the key so that the row
// is never nameless.
QString ClientBrokerSettingStepView::shownName(const QString& rowKey) const {
    if (m_open.isEmpty())
        return rowKey;
    for (const BrokerageSymbolOption& option : FeeGetters::brokerFeeSymbolsForExchange(lastState(), m_open))
        if (option.id == rowKey)
            return option.name.trimmed().isEmpty() ? rowKey : option.name;
    return rowKey;
}

QString ClientBrokerSettingStepView::titleText() const {
    return m_title->text();
}

// isVisibleTo tells whether the section would show if this view did, so the answer also holds
// while the view itself is hidden. isVisible would then be false regardless of the section.
bool ClientBrokerSettingStepView::sectionShown() const {
    return m_section->isVisibleTo(this);
}

QString ClientBrokerSettingStepView::noExchangeText() const {
    return m_noExchange->isVisibleTo(this) ? m_noExchange->text() : QString();
}

bool ClientBrokerSettingStepView::brokersLoadingShown() const {
    return m_brokersLoading->isVisibleTo(this);
}

bool ClientBrokerSettingStepView::symbolListShown() const {
    return !m_open.isEmpty();
}

bool ClientBrokerSettingStepView::symbolsLoadingShown() const {
    return m_tableStack->currentIndex() == 0;
}

// The parents up to this view count as well: with the section switched off this is false even
// though rows may still be ticked.
bool ClientBrokerSettingStepView::bulkShown() const {
    return m_bulkHost->isVisibleTo(this);
}

QPushButton* ClientBrokerSettingStepView::modeButton(const QString& mode) const {
    for (QPushButton* button : m_modeButtons)
        if (button->property("mode").toString() == mode)
            return button;
    return nullptr;
}

// Text already typed into the bulk field is kept, so it is applied under the new mode.
void ClientBrokerSettingStepView::setBulkMode(const QString& mode) {
    m_bulkMode = mode;
    redraw(lastState());
}

// The check spares an extra event for each keystroke when there is no error to clear.
void ClientBrokerSettingStepView::clearShownError() {
    if (lastState().error)
        send(ClearUserFormErrorEvent{});
}

// An empty or blank text sends nothing, so Apply cannot be used to blank the fees of the ticked
// rows. The selection is asked for again here and not inferred from the visible button.
void ClientBrokerSettingStepView::fillBulk() {
    const QString text = m_bulkFee->lineEdit()->text().trimmed();
    if (text.isEmpty() || !FeeGetters::hasBrokerFeeTableSelection(lastState()))
        return;
    clearShownError();
    send(FillBulkBrokerFeeTableEvent{text, m_bulkMode});
}

// Only an exchange with brokerage configured can be opened; a tap on a symbol's name does nothing,
// as there is no deeper level.
void ClientBrokerSettingStepView::tapName(const QString& rowKey) {
    const UserFormState& state = lastState();
    if (!m_open.isEmpty() || !FeeGetters::hasBrokerageConfiguredForBrokerFeeExchange(state, rowKey))
        return;
    // Opening an exchange also ticks it, and the tick is sent first so that the selection request
    // precedes the opening. One already ticked is left alone.
    if (!FeeGetters::isBrokerFeeExchangeSelected(state, rowKey))
        send(ToggleBrokerFeeExchangeSelectionEvent{rowKey, true});
    send(SelectBrokerFeeExchangeEvent{rowKey});
}

void ClientBrokerSettingStepView::tapApplied(const QString& rowKey) {
    if (!appliedShown(rowKey))
        return;
    // The event takes the exchange first and the symbol second, with an empty symbol for the
    // exchange's own fee. Row EXA at exchange level sends EXA and an empty text; row 12 with EXA
    // open sends EXA and 12.
    send(RemoveBrokerFeeEvent{m_open.isEmpty() ? rowKey : m_open, m_open.isEmpty() ? QString() : rowKey});
}

void ClientBrokerSettingStepView::tapHeaderTick() {
    if (m_rowKeys.isEmpty())
        return;
    const UserFormState& state = lastState();
    // A partly ticked table is completed before it is cleared: with two of three rows ticked the
    // event asks for ticks on all three, and only the next tap removes them.
    const bool all = allRowsTicked(state);
    if (!m_open.isEmpty())
        send(ToggleAllBrokerFeeSymbolSelectionEvent{!all, m_rowKeys});
    else
        send(ToggleAllBrokerFeeExchangeSelectionEvent{!all, m_rowKeys});
}

} // namespace brakenvale
