/*
 * Draws the brokerage step as a table of exchanges or, with one exchange open, of that exchange's
 * symbols, and sends taps and typing on as events. The constructor builds the widgets once; after
 * that render() and the search box lead to redraw(), which works out mode, rows and columns from
 * the state and then either hands the table fresh rows or repaints the present ones. The callbacks
 * given to the table read lastState() when they run, so they follow the state without being
 * rebuilt. A row key is an exchange name in the list but a symbol key inside an open exchange,
 * which is why so many helpers branch on selectedBrokerageExchange.
 */
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_view.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_columns.h"
#include "features/user_wizard/presentation/desktop/user_form_step_table.h"
#include "features/user_wizard/presentation/desktop/user_form_step_texts.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using BrkViewGetters = UserFormStateBrokerageGetters;

using namespace user_form_step_texts;

// Key of the row that stands for a loading page. The leading control character keeps it apart from
// ordinary exchange names. The hex escape ends at "m" because that is no hex digit; a word
// starting with a to f would be swallowed by the escape.
const QString kBrkStepMoreRow = QStringLiteral("\x1fmore");

bool brokerageStepTextSetHolds(const TextSet& set, const QString& value) {
    return BrkViewGetters::textSetHoldsMatch(set, value);
}

} // namespace

// Builds two nested stacks: the page stack switches between a message and the panel, and the table
// stack inside the panel switches between its own loading text and the table. Nothing here depends
// on the state; redraw() sets visibility, texts and heights.
BrokerageSettingStepView::BrokerageSettingStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormTableStepView(bloc, parent) {
    setObjectName(QStringLiteral("brokerageSettingStep"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* pageHost = new QWidget(this);
    m_pageStack = new QStackedLayout(pageHost);
    outer->addWidget(pageHost, 1);

    // Added first, so it is index 0 of the page stack and the panel is index 1.
    // symbolsLoadingShown() relies on that order.
    auto* pageMessage = new QLabel(QStringLiteral("Loading..."), pageHost);
    pageMessage->setAlignment(Qt::AlignCenter);
    pageMessage->setMinimumHeight(360);
    m_pageStack->addWidget(pageMessage);

    QWidget* panel = makeUserFormPanel(pageHost);
    m_pageStack->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    // Closing the detail only sends an event; the link hides itself once a redraw finds no
    // selected exchange.
    m_detailBack = makeUserFormStepBackLink(QStringLiteral("brokerageDetailBack"), panel, this,
                                            [this] { send(CloseBrokerageExchangeDetailEvent{}); });
    column->addWidget(m_detailBack, 0, Qt::AlignLeft);

    // Stays empty here; the mode buttons depend on the offered modes, which redraw() learns from
    // the state.
    m_modeRow = new QHBoxLayout;
    m_modeRow->setSpacing(0);
    m_recordCount = new QLabel(panel);
    m_recordCount->setObjectName(QStringLiteral("brokerageRecordCount"));
    // The search text is not part of the state, so no event would bring a new drawing; the handler
    // redraws with the last state itself.
    m_search = makeUserFormStepSearch(QStringLiteral("Search exchange"), QStringLiteral("brokerageSearch"), panel, this,
                                      [this](const QString& query) {
                                          m_searchText = query;
                                          redraw(lastState());
                                      });
    column->addLayout(makeUserFormStepSearchLine(m_modeRow, m_recordCount, m_search));

    QWidget* bar = makeUserFormPanel(panel);
    auto* barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(12, 8, 12, 8);
    barLine->addWidget(makeUserFormLabel(QStringLiteral("Amount for selected"), bar));
    barLine->addStretch(1);
    // Both bulk fields share size and input formatter, so they accept the same kind of amount.
    // They differ in object name and in the placeholder they get later.
    const auto bulkField = [&](const char* name) {
        CustomInputFieldOptions options;
        options.width = 150;
        options.height = 36;
        options.formatters = BrokerageSettingsInputFormatters::enteredAmount();
        options.redErrorBorder = false;
        auto* field = new CustomInputField(options, bar);
        field->setObjectName(QLatin1String(name));
        barLine->addWidget(field);
        return field;
    };
    m_bulkAmount = bulkField("brokerageBulkAmount");
    m_bulkLot = bulkField("brokerageBulkLot");
    m_bulkLot->lineEdit()->setPlaceholderText(QStringLiteral("Lot amount"));
    m_apply = new CustomActionButton({.text = QStringLiteral("Apply"), .width = 100, .height = 36}, bar);
    m_apply->setObjectName(QStringLiteral("brokerageApply"));
    connect(m_apply, &QAbstractButton::clicked, this, [this] { apply(); });
    barLine->addWidget(m_apply);
    column->addWidget(bar);

    QWidget* tableHost =
        placeTable(panel, QStringLiteral("brokerageTable"), QStringLiteral("Nothing to show yet"), 52, [this] {
            // Asks for the next page only while the exchange list is on show, another page exists
            // and neither the first load nor a further one is running. Without the loading checks,
            // repeated calls of this callback could request a page again before the earlier
            // request has ended.
            const UserFormState& state = lastState();
            if (!isVisible() || state.selectedBrokerageExchange || !state.brokerageTradeSettingsHasNextPage ||
                state.isLoadingMoreBrokerageTradeSettings || state.isLoadingBrokerageTradeSettings)
                return;
            send(LoadMoreBrokerageTradeSettingsEvent{});
        });
    tableHost->setFixedHeight(userFormTableHeight(0, 52, 640));
    column->addWidget(tableHost);

    // These two calls come last because a redraw touches the widgets made above, such as
    // m_tableStack, m_search and the bulk fields, and would meet null pointers if it ran earlier.
    start();
    prepareOverAllowedExchanges(PrepareBrokerageStepEvent{});
}

// The previous state is ignored: redraw() finds out what changed by comparing with what it stored
// itself, such as m_offered and the row signature.
void BrokerageSettingStepView::render(const std::optional<UserFormState>&, const UserFormState& next) {
    redraw(next);
}

// Maps a row key to the exchange whose rules apply to it. In the list, row "NSE" gives "NSE"; with
// NSE open, a symbol row also gives "NSE".
QString BrokerageSettingStepView::rowExchange(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return state.selectedBrokerageExchange ? *state.selectedBrokerageExchange : rowKey;
}

// Answers from m_shownCache when exchange, mode and settings list all match, and works it out
// otherwise. The settings pointer serves only as an identity for the list and is not read through.
// Turnover is left out in lot mode alone, so it also shows in the mode that combines both.
bool BrokerageSettingStepView::showsTurnover(const UserFormState& state, const QString& exchange) const {
    if (m_shownCache && m_shownCache->exchange == exchange && m_shownCache->mode == state.brokerageViewMode &&
        m_shownCache->settings == state.brokerageTradeSettings.constData())
        return m_shownCache->turnover;
    return BrkViewGetters::exchangeShowsTurnover(state, exchange) && state.brokerageViewMode != kBrkStepLot;
}

// Uses the same cache test as showsTurnover(), and the two must agree on what makes an entry
// valid, since one entry holds both answers.
bool BrokerageSettingStepView::showsLot(const UserFormState& state, const QString& exchange) const {
    if (m_shownCache && m_shownCache->exchange == exchange && m_shownCache->mode == state.brokerageViewMode &&
        m_shownCache->settings == state.brokerageTradeSettings.constData())
        return m_shownCache->lot;
    if (!BrkViewGetters::exchangeShowsLot(state, exchange))
        return false;
    // In the client flow lot shows only in lot mode, so a client row never has both amounts.
    // Elsewhere it is hidden only in turnover mode, so in the combined mode an exchange that
    // supports both shows two amount fields.
    if (BrkViewGetters::isClientBrokerageFlow(state))
        return state.brokerageViewMode == kBrkStepLot;
    return state.brokerageViewMode != kBrkStepTurnover;
}

// Lists the row keys in the order the state gives them, narrowed by the search text. Titles and
// names are lower-cased before the comparison while m_searchText is used as it stands, so it has
// to be in lower case to match letters.
QStringList BrokerageSettingStepView::rowsFor(const UserFormState& state) const {
    QStringList rows;
    if (state.selectedBrokerageExchange) {
        QSet<QString> seen;
        for (const TradeSetting& symbol : BrkViewGetters::currentBrokerageTradeSymbols(state)) {
            // Keys are trimmed before the duplicate check, so " 12" and "12" become one row and
            // the first one sets its place. Blank keys are dropped because selection, amounts and
            // editors are all looked up by key.
            const QString key = BrokerageTradeSettingsUtil::symbolKey(symbol).trimmed();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            if (m_searchText.isEmpty() || rowTitle(state, key).toLower().contains(m_searchText))
                rows.append(key);
        }
        return rows;
    }
    const bool client = BrkViewGetters::isClientBrokerageFlow(state);
    for (const QString& exchange : BrkViewGetters::combinedBrokerageExchangeNames(state)) {
        // A client exchange is listed when it has the amount of the current mode, with every mode
        // other than lot counting as turnover. For the others the exchange must support the view
        // mode itself.
        const bool fits =
            client ? (state.brokerageViewMode == kBrkStepLot ? BrkViewGetters::exchangeShowsLot(state, exchange)
                                                             : BrkViewGetters::exchangeShowsTurnover(state, exchange))
                   : BrkViewGetters::exchangeSupportsBrokerageMode(state, exchange, state.brokerageViewMode);
        if (fits && (m_searchText.isEmpty() || exchange.toLower().contains(m_searchText)))
            rows.append(exchange);
    }
    return rows;
}

// Returns the key itself for an exchange, and also for a symbol that has no option, so a title is
// never missing just because the options have not arrived.
QString BrokerageSettingStepView::rowTitle(const UserFormState& state, const QString& rowKey) const {
    if (!state.selectedBrokerageExchange)
        return rowKey;
    // The titles of the open exchange's symbols, read once per list of options.
    const QList<BrokerageSymbolOption> options = state.brokerageSymbolOptions.value(*state.selectedBrokerageExchange);
    // The cache is rebuilt when either the exchange or its options differ. If an id occurs twice
    // the first option wins, and a blank name is replaced by the id. The members are mutable
    // because this const method is called for every row while filtering and drawing.
    if (m_titlesFor != *state.selectedBrokerageExchange || m_titleOptions != options) {
        m_titlesFor = *state.selectedBrokerageExchange;
        m_titleOptions = options;
        m_titles.clear();
        for (const BrokerageSymbolOption& option : options)
            if (!m_titles.contains(option.id))
                m_titles.insert(option.id, option.name.trimmed().isEmpty() ? option.id : option.name);
    }
    return m_titles.value(rowKey, rowKey);
}

bool BrokerageSettingStepView::rowSelected(const UserFormState& state, const QString& rowKey) const {
    if (state.selectedBrokerageExchange)
        return state.selectedBrokerageSymbols.contains(rowKey);
    return BrkViewGetters::isBrokerageExchangeSelected(state, rowKey);
}

// Names an amount cell uniquely across both levels and both amounts: the lot cell of exchange NSE
// is "ex_lo_NSE", and the turnover cell of its symbol 12 is "sym_to_NSE_12".
QString BrokerageSettingStepView::cellKey(const QString& rowKey, bool lot) const {
    const UserFormState& state = lastState();
    if (state.selectedBrokerageExchange)
        return (lot ? QStringLiteral("sym_lo_") : QStringLiteral("sym_to_")) + *state.selectedBrokerageExchange + u'_' +
               rowKey;
    return (lot ? QStringLiteral("ex_lo_") : QStringLiteral("ex_to_")) + rowKey;
}

// Symbol amounts come from per-exchange maps, exchange amounts from the exchange's data row. No
// entry gives an empty text, and the result is trimmed, so a field holding only blanks counts as
// empty in refreshAmount().
QString BrokerageSettingStepView::amountText(const UserFormState& state, const QString& rowKey, bool lot) const {
    if (state.selectedBrokerageExchange) {
        const TextMapMap& source = lot ? state.symbolLotBrokerageData : state.symbolBrokerageData;
        return source.value(*state.selectedBrokerageExchange).value(rowKey).trimmed();
    }
    const BrokerageData* row = BrkViewGetters::brokerageRowForExchange(state, rowKey);
    if (!row)
        return {};
    return (lot ? row->symbolWiseBrk : row->turnoverWise).trimmed();
}

// Works out the status chip of a row; nullopt means the row has none, and tapStatus() then ignores
// the tap.
std::optional<QString> BrokerageSettingStepView::statusFor(const UserFormState& state, const QString& rowKey) const {
    const bool client = BrkViewGetters::isClientBrokerageFlow(state);
    const std::optional<QString> open = state.selectedBrokerageExchange;
    if (client) {
        if (open) {
            // A symbol gets a status when it was applied under any of the three modes, whichever
            // mode is on show. For a client's exchange, further down, only the current mode
            // counts.
            const TextSetMap modes = state.appliedBrokerageSymbolsByViewMode.value(*open);
            for (const QString& mode : {kBrkStepTurnover, kBrkStepLot, kBrkStepBoth})
                if (modes.value(mode).contains(rowKey))
                    return BrkViewGetters::appliedBrokerageStatusTextForSymbol(state, *open, rowKey);
            return std::nullopt;
        }
        if (brokerageStepTextSetHolds(state.appliedBrokerageExchangesByViewMode.value(state.brokerageViewMode), rowKey))
            return BrkViewGetters::appliedBrokerageStatusTextForExchange(state, rowKey);
        return std::nullopt;
    }
    const QString exchange = open ? *open : rowKey;
    bool applied = false;
    bool another = false;
    // An exchange applied under a mode other than the current one is marked as another, not as
    // applied: applied in lot mode and viewed in turnover mode, it gives applied false and another
    // true. Only when no applied mode is known does the general applied check decide. For symbols
    // another stays false.
    if (open) {
        applied = state.appliedBrokerageSymbols.value(*open).contains(rowKey);
    } else if (const auto mode = BrkViewGetters::masterAppliedBrokerageModeForExchange(state, rowKey)) {
        applied = *mode == state.brokerageViewMode;
        another = !applied;
    } else {
        applied = BrkViewGetters::isAppliedBrokerageExchange(state, rowKey);
    }
    return BrkViewGetters::masterBrokerageTapStatus(state, applied, another,
                                                    BrkViewGetters::brokerageSupportsCurrentMode(state, exchange));
}

// An exchange that allows both kinds has no single label of its own, so a client sees both names
// and the others see the current view mode. Any other label is passed through unchanged.
QString BrokerageSettingStepView::typeText(const QString& rowKey) const {
    const UserFormState& state = lastState();
    const QString label = BrkViewGetters::brokerageTypeLabelForExchange(state, rowExchange(rowKey));
    if (label != kBrkStepBoth)
        return label;
    return BrkViewGetters::isClientBrokerageFlow(state) ? QStringLiteral("Turnover Wise / Lot Wise")
                                                        : state.brokerageViewMode;
}

// Names only the parent amounts that the row itself shows and for which a value exists, for
// example "Parent T/O: 50 | Parent Lot: 20". With one value the separator is gone, and with none
// the hint is empty.
QString BrokerageSettingStepView::parentHint(const QString& rowKey) const {
    const UserFormState& state = lastState();
    if (state.selectedBrokerageExchange)
        return {};
    QStringList parts;
    if (showsTurnover(state, rowKey))
        if (const auto value = UserFormStateExchangeGetters::parentTurnoverBrokerageValue(state, rowKey); value)
            parts.append(QStringLiteral("Parent T/O: %1").arg(*value));
    if (showsLot(state, rowKey))
        if (const auto value = UserFormStateExchangeGetters::parentLotBrokerageValue(state, rowKey); value)
            parts.append(QStringLiteral("Parent Lot: %1").arg(*value));
    return parts.join(QStringLiteral(" | "));
}

QString BrokerageSettingStepView::statusText(const QString& rowKey) const {
    return statusFor(lastState(), rowKey).value_or(QString());
}

// Brings every widget in line with the state. The state passed in must be the one lastState()
// returns, because rowExchange() and the cell callbacks read that one, and a different state would
// mix two sets of rows.
void BrokerageSettingStepView::redraw(const UserFormState& state) {
    // Every symbol row of an open exchange shows the same amounts: asked once per drawing.
    m_shownCache.reset();
    // The cache is filled only after both questions were answered with it empty, so the answers
    // are fresh for this state. In the exchange list it stays empty, since each row there has its
    // own answer.
    if (state.selectedBrokerageExchange) {
        const QString open = *state.selectedBrokerageExchange;
        const bool turnover = showsTurnover(state, open);
        const bool lot = showsLot(state, open);
        m_shownCache =
            ShownAmounts{open, state.brokerageViewMode, state.brokerageTradeSettings.constData(), turnover, lot};
    }
    const bool pageLoading = showPageLoading(state);
    const bool client = BrkViewGetters::isClientBrokerageFlow(state);

    // The offered modes and the one shown.
    const QStringList offered =
        client ? QStringList{kBrkStepTurnover, kBrkStepLot} : BrkViewGetters::effectiveBrokerageViewModes(state);
    // The buttons are rebuilt only when the offered modes change; otherwise the existing ones just
    // get a new checked state below.
    if (offered != m_offered) {
        m_offered = offered;
        rebuildModeSwitch(offered);
    }
    // A client has no combined mode: any mode but lot is shown as turnover, without sending an
    // event to change the state. The single bulk field follows the shown mode.
    if (client) {
        m_shownMode = state.brokerageViewMode == kBrkStepLot ? kBrkStepLot : kBrkStepTurnover;
        m_bulkMode = m_shownMode;
    } else if (offered.contains(state.brokerageViewMode) || offered.isEmpty()) {
        m_shownMode = state.brokerageViewMode;
        m_modeFixSent = false;
    } else {
        // The state holds a mode that is not offered, so the first offered one is shown at once
        // and the state is asked to follow. Until it does, the rows are still built from the
        // state's mode.
        m_shownMode = offered.first();
        // The flag is set before the timer fires, so further redraws cannot queue a second
        // request; it is cleared once the state's mode is an offered one. While the page is
        // loading nothing is sent.
        if (!m_modeFixSent && !pageLoading) {
            m_modeFixSent = true;
            // Sending waits for the next turn of the event loop so that the state does not change
            // in the middle of this drawing. With this as context the call is dropped if the view
            // is destroyed first. It is skipped only when both the view and its parent are hidden.
            QTimer::singleShot(0, this, [this, mode = m_shownMode] {
                if (isVisible() || !parentWidget() || parentWidget()->isVisible())
                    send(UpdateBrokerageViewModeEvent{mode});
            });
        }
    }
    // The combined mode is not stored, because the single field serves just one kind of amount;
    // m_bulkMode keeps the last single mode meanwhile.
    if (!client && m_shownMode != kBrkStepBoth && !m_shownMode.isEmpty())
        m_bulkMode = m_shownMode;
    // Buttons are recognised by their text, so a caption has to equal its mode name exactly.
    for (QPushButton* button : std::as_const(m_modeButtons)) {
        const bool on = button->text() == m_shownMode;
        button->setChecked(on);
        QFont font = button->font();
        font.setBold(on);
        button->setFont(font);
    }

    const bool open = state.selectedBrokerageExchange.has_value();
    m_detailBack->setVisible(open);
    if (open)
        m_detailBack->setText(QStringLiteral("\u2190  Brokerage Settings (%1)").arg(*state.selectedBrokerageExchange));
    m_search->lineEdit()->setPlaceholderText(open ? QStringLiteral("Search symbol")
                                                  : QStringLiteral("Search exchange"));
    // Only in this case are there two bulk fields, one per amount. Otherwise m_bulkAmount stands
    // alone and its placeholder tells which amount it is for.
    const bool masterBoth = !client && state.brokerageViewMode == kBrkStepBoth;
    m_bulkLot->setVisible(masterBoth);
    m_bulkAmount->lineEdit()->setPlaceholderText(
        masterBoth ? QStringLiteral("Turnover Amount")
                   : (m_bulkMode == kBrkStepLot ? QStringLiteral("Lot amount") : QStringLiteral("Turnover Amount")));

    // Index 0 of this stack is the loading text and index 1 the table.
    m_tableStack->setCurrentIndex(state.isLoadingBrokerageSymbols ? 0 : 1);

    const QStringList rows = rowsFor(state);
    m_tableStack->parentWidget()->setFixedHeight(userFormTableHeight(
        int(rows.size()) + (state.isLoadingMoreBrokerageTradeSettings ? 1 : 0), 52, open ? 600 : 640));
    // Counts the rows left after the search and without the loading row: "1 record", but "0
    // records" and "2 records".
    m_recordCount->setText(QStringLiteral("%1 %2")
                               .arg(rows.size())
                               .arg(rows.size() == 1 ? QStringLiteral("record") : QStringLiteral("records")));

    // Columns: the amount columns show when at least one listed row shows that amount.
    bool turnoverColumn = false;
    // With no rows at all both flags stay false, so an empty search result also drops the amount
    // columns.
    bool lotColumn = false;
    for (const QString& row : rows) {
        turnoverColumn = turnoverColumn || showsTurnover(state, rowExchange(row));
        lotColumn = lotColumn || showsLot(state, rowExchange(row));
    }
    QStringList listed = rows;
    const bool moreRow = !open && state.isLoadingMoreBrokerageTradeSettings;
    if (moreRow)
        listed.append(kBrkStepMoreRow);

    // Rows are handed over afresh only when what they hold changes shape (rows, columns, which
    // amount each shows); a typed amount only repaints, so the field being typed in stays.
    QString signature = (open ? *state.selectedBrokerageExchange : QString()) + u'|' + state.brokerageViewMode + u'|' +
                        QString::number(turnoverColumn) + QString::number(lotColumn);
    for (const QString& row : listed)
        signature += u'|' + row + QString::number(showsTurnover(state, rowExchange(row))) +
                     QString::number(showsLot(state, rowExchange(row)));
    // Kept without the loading row and renewed on every drawing, because tapHeaderTick() sends
    // this list as the exchanges to tick.
    m_rowKeys = rows;
    if (signature != m_rowsSignature) {
        // The first two parts are exchange and mode. Only a change in them raises m_generation; a
        // further page or a narrower search changes the signature but counts as the same table.
        const bool newTable = m_rowsSignature.section(u'|', 0, 1) != signature.section(u'|', 0, 1);
        m_rowsSignature = signature;
        BrokerageStepCells cells;
        // The callbacks capture this and not the state, because they stay in use through later
        // repaints; a captured state would leave titles, statuses and amounts out of date. The
        // three plain flags may be copied, as a change in any of them alters the signature and
        // leads back here.
        cells.tick =
            tickColumn([this](const QString& rowKey, QWidget* parent) { return makeTickEditor(rowKey, parent); });
        cells.open = open;
        cells.turnoverColumn = turnoverColumn;
        cells.lotColumn = lotColumn;
        cells.moreRowKey = kBrkStepMoreRow;
        cells.title = [this](const QString& key) { return rowTitle(lastState(), key); };
        cells.hint = [this](const QString& key) { return parentHint(key); };
        cells.type = [this](const QString& key) { return typeText(key); };
        cells.status = [this](const QString& key) { return statusFor(lastState(), key); };
        cells.showsTurnover = [this](const QString& key) { return showsTurnover(lastState(), rowExchange(key)); };
        cells.showsLot = [this](const QString& key) { return showsLot(lastState(), rowExchange(key)); };
        cells.tapName = [this](const QString& key) { tapName(key); };
        cells.tapStatus = [this](const QString& key) { tapStatus(key); };
        cells.colour = [this](VisualRole role) { return ThemePalette::of(this).role(role); };
        cells.amountEditor = [this](const QString& rowKey, bool lot, QWidget* parent) {
            return makeAmountEditor(rowKey, lot, parent);
        };
        cells.amountRefresh = [this](const QString& rowKey, bool lot, QWidget* editor) {
            refreshAmount(lastState(), rowKey, lot, editor);
        };
        setUserFormStepTableRows(*m_table, *m_editors, brokerageStepColumns(cells), listed,
                                 newTable ? ++m_generation : m_generation);
    } else {
        repaintUserFormStepTableRows(*m_table, int(listed.size()));
    }
    refreshEditors();
}

// Makes the tick box for one row; the loading row gets none. Whether a tick concerns a symbol or
// an exchange is decided when it is clicked, from the state at that moment.
QWidget* BrokerageSettingStepView::makeTickEditor(const QString& rowKey, QWidget* parent) {
    if (rowKey == kBrkStepMoreRow)
        return nullptr;
    return makeUserFormStepTickEditor(
        QStringLiteral("brokerageTick"), rowSelected(lastState(), rowKey), this,
        [this, rowKey](bool ticked) {
            if (lastState().selectedBrokerageExchange)
                send(UpdateSymbolBrokerageEvent{rowKey, ticked});
            else
                send(UpdateBrokerageEvent{rowKey, ticked});
        },
        parent);
}

QWidget* BrokerageSettingStepView::makeAmountEditor(const QString& rowKey, bool lot, QWidget* parent) {
    if (rowKey == kBrkStepMoreRow)
        return nullptr;
    const UserFormState& state = lastState();
    const QString exchange = rowExchange(rowKey);
    // A row without this amount gets no field even if the column is shown for the sake of other
    // rows.
    if (lot ? !showsLot(state, exchange) : !showsTurnover(state, exchange))
        return nullptr;
    CustomInputField* field = nullptr;
    QWidget* holder = makeUserFormStepCellHolder(cellKey(rowKey, lot),
                                                 BrokerageSettingsInputFormatters::enteredAmount(), parent, &field);
    // Text, placeholder and error mark are set before the edit handler is connected, so filling a
    // new field does not send an event as if somebody had typed.
    field->lineEdit()->setText(amountText(state, rowKey, lot));
    refreshAmount(state, rowKey, lot, holder);
    onUserFormFieldEdited(field, this, [this, rowKey, lot](const QString& text) {
        const UserFormState& now = lastState();
        const QString kind = lot ? QStringLiteral("lot") : QStringLiteral("turnover");
        if (now.selectedBrokerageExchange)
            send(UpdateSymbolBrokerageValueEvent{*now.selectedBrokerageExchange, rowKey, kind, text});
        else
            send(UpdateExchangeBrokerageValueEvent{rowKey, kind, text});
    });
    return holder;
}

// Brings a placed field to the state's value, its minimum and its error mark. The editor passed in
// is the holder around the field, so the field is searched for inside it.
void BrokerageSettingStepView::refreshAmount(const UserFormState& state, const QString& rowKey, bool lot,
                                             QWidget* editor) const {
    auto* field = editor->findChild<CustomInputField*>();
    if (!field)
        return;
    const QString value = amountText(state, rowKey, lot);
    setUserFormFieldText(field->lineEdit(), value);
    const QString exchange = rowExchange(rowKey);
    // Without a minimum the placeholder is blank. With one it appears in the empty field, so the
    // floor can be read before anything is typed.
    std::optional<BrokerageNumber> minimum;
    if (state.selectedBrokerageExchange)
        minimum = lot ? BrokerageFloorRules::effectiveSymbolLotMinFor(state, exchange, rowKey)
                      : BrokerageFloorRules::effectiveSymbolTurnoverMinFor(state, exchange, rowKey);
    else
        minimum = lot ? BrokerageFloorRules::effectiveLotMinForExchange(state, exchange)
                      : BrokerageFloorRules::effectiveTurnoverMinForExchange(state, exchange);
    field->lineEdit()->setPlaceholderText(minimum ? minimum->toText() : QString());
    // An empty value is exempt from the format check and can be marked only by the minimum check.
    // The mark is set only when it differs from the present one, as this runs for placed fields
    // again and again.
    const bool bad = BrokerageTradeSettingsUtil::isBelowMin(value, minimum) ||
                     (!value.isEmpty() && !BrokerageTradeSettingsUtil::isValidEnteredAmount(value));
    if (field->options().hasError != bad)
        field->setError(bad);
}

int BrokerageSettingStepView::placedEditorCount() const {
    return m_editors->count();
}

QStringList BrokerageSettingStepView::shownColumns() const {
    QStringList ids;
    for (const ViewTableColumn& column : m_table->model().columns())
        ids.append(column.id);
    return ids;
}

// Both stacks are checked, because the table stack can already stand at its loading text while the
// page message still covers the whole panel.
bool BrokerageSettingStepView::symbolsLoadingShown() const {
    return m_pageStack->currentIndex() == 1 && m_tableStack->currentIndex() == 0;
}

// The loading row counts as a row, so the table is not empty while a further page is being
// fetched.
bool BrokerageSettingStepView::emptyShown() const {
    return m_table->model().rowCount() == 0;
}

// Symbol names lead nowhere, so the tap has an effect only in the exchange list.
void BrokerageSettingStepView::tapName(const QString& rowKey) {
    if (!lastState().selectedBrokerageExchange)
        send(SelectBrokerageExchangeEvent{rowKey});
}

void BrokerageSettingStepView::tapStatus(const QString& rowKey) {
    const UserFormState& state = lastState();
    if (!statusFor(state, rowKey))
        return;
    // Outside the client flow the event carries the exchange and the symbol: row 12 in open NSE
    // sends NSE and 12, while row NSE in the list sends NSE and an empty symbol. For a client, a
    // tap on the chip unticks the row instead.
    if (!BrkViewGetters::isClientBrokerageFlow(state)) {
        send(ToggleBrokerageStatusEvent{rowExchange(rowKey), state.selectedBrokerageExchange ? rowKey : QString()});
        return;
    }
    if (state.selectedBrokerageExchange)
        send(UpdateSymbolBrokerageEvent{rowKey, false});
    else
        send(UpdateBrokerageEvent{rowKey, false});
}

// Ticks everything unless all rows are ticked already, in which case it clears them. For exchanges
// the listed keys go along, so those hidden by the search or the mode are not named; the symbol
// event carries no list.
void BrokerageSettingStepView::tapHeaderTick() {
    const UserFormState& state = lastState();
    const bool all = allRowsTicked(state);
    if (state.selectedBrokerageExchange)
        send(ToggleAllBrokerageSymbolsEvent{!all});
    else
        send(ToggleAllBrokerageExchangesEvent{!all, m_rowKeys});
}

} // namespace brakenvale
