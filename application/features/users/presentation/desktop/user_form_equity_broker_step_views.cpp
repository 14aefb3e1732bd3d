/*
 * Draws two steps of the user form from the bloc's state: one edits equity brokerage and interest
 * per exchange or symbol, the other the broker's share of the fees. Edits and taps go out as
 * events through send(), and the resulting state comes back through render(), which skips states
 * that differ in no compared field and passes the rest to redraw(). redraw() builds new table rows
 * only when a signature of the row set changes; otherwise it repaints the rows and refreshes the
 * cell editors in place, so a field being typed in survives. Closures kept by the table read
 * lastState() when they run instead of holding a state.
 */
#include "features/users/presentation/desktop/user_form_equity_broker_step_views.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"
#include "features/users/presentation/user_form_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using EqGetters = UserFormStateEquityGetters;
using FeeGetters = UserFormStateExchangeGetters;

// Sent as a form error by the equity step's apply() when no row is ticked.
const QString kStepNoRow = QStringLiteral("Please select at least one row to apply.");
// These two texts are values as well as captions: they are stored in the mode buttons' "mode"
// property, compared with m_bulkMode and sent with the bulk fill event. Rewording one changes what
// the event carries, not just what is read on screen.
const QString kStepTurnover = QStringLiteral("Turnover Wise");
const QString kStepLot = QStringLiteral("Lot Wise");

// A row carries just its key. Titles, ticks, fees and marks are looked up in the state when a cell
// is built, so a changed value needs no new row set.
struct StepRow {
    QString key;
};

// The bold link of a row's name, an optional small line under it and an optional mark under that.
void paintNameCell(QPainter& painter, const QRectF& rect, const QString& name, bool link, const QString& hint,
                   const QString& mark, const QColor& linkColour, const QColor& textColour, const QColor& mutedColour,
                   const QColor& markColour) {
    // The font and pen are changed below, so the painter's state is saved here and restored at the
    // end; otherwise the changes would carry over into whatever is drawn next with the same
    // painter.
    painter.save();
    const QRectF box = rect.adjusted(6, 4, -6, -4);
    // The box is split evenly among the lines present. A cell 56 high leaves 48 after the margins:
    // name, hint and mark get 16 each, name and mark 24 each, and a name alone is centred in the
    // full 48.
    const int lines = 1 + (hint.isEmpty() ? 0 : 1) + (mark.isEmpty() ? 0 : 1);
    const double lineHeight = box.height() / lines;
    QFont font = painter.font();
    font.setWeight(QFont::DemiBold);
    font.setUnderline(link);
    painter.setFont(font);
    painter.setPen(link ? linkColour : textColour);
    double top = box.top();
    const QFontMetricsF metrics(font);
    painter.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(name, Qt::ElideRight, box.width()));
    top += lineHeight;
    QFont small = font;
    small.setUnderline(false);
    small.setWeight(QFont::Normal);
    // The small font is two points below the name's but not under 7: 11 gives 9, and 8 gives 7. A
    // font sized in pixels reports -1 here and so also ends at 7.
    small.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
    painter.setFont(small);
    const QFontMetricsF smallMetrics(small);
    // `top` moves on only when a hint is drawn, so without one the mark takes the second line,
    // matching the line count worked out above.
    if (!hint.isEmpty()) {
        painter.setPen(mutedColour);
        painter.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(hint, Qt::ElideRight, box.width()));
        top += lineHeight;
    }
    if (!mark.isEmpty()) {
        painter.setPen(markColour);
        painter.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(mark, Qt::ElideRight, box.width()));
    }
    painter.restore();
}

// Wraps a checkbox in a holder so that it sits 8 pixels from the cell's left edge instead of
// stretching. The holder is what the table places; code that needs the checkbox itself finds it as
// a child.
QWidget* makeTickEditor(const QString& name, bool ticked, QObject* receiver, std::function<void(bool)> onChange,
                        QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(8, 0, 0, 0);
    auto* check = new AppCheckbox(ticked, {}, holder);
    check->setObjectName(name);
    line->addWidget(check);
    line->addStretch(1);
    // The start value went in through the constructor, before this connection, so creating the
    // editor reports no tick. With `receiver` as context, the callback is dropped when the
    // receiver is destroyed.
    QObject::connect(check, &AppCheckbox::changed, receiver, std::move(onChange));
    return holder;
}

// Makes the input used inside table cells. At 30 pixels high it has no room for an error line, so
// the message is switched off and a bad value is shown just by the field's error state, where the
// caller sets one.
CustomInputField* makeCellField(const QString& name, const InputFormatterList& formatters, QWidget* holder) {
    CustomInputFieldOptions options;
    options.height = 30;
    options.fillWidth = true;
    options.showErrorText = false;
    options.formatters = formatters;
    auto* field = new CustomInputField(options, holder);
    field->setObjectName(name);
    return field;
}

QLabel* makeCentredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Makes the tick column, whose header box is painted and not a widget. `allTicked` is asked at
// each paint, so repainting the header is enough to bring it up to date. There is no half-ticked
// look: with two of three rows ticked it is drawn as unticked.
ViewTableColumn tickColumn(std::function<bool()> allTicked, std::function<void()> tap) {
    ViewTableColumn tick{QStringLiteral("checkbox"), QString(), 44};
    // A tap on this header runs `tap`, so the column takes no part in sorting.
    tick.sortable = false;
    tick.headerContent = HeaderContent{[allTicked](QPainter& painter, const QRectF& cell, bool dark) {
                                           TableSelectionCheckbox::paint(painter, cell, allTicked() ? 1.0 : 0.0, dark);
                                       },
                                       std::move(tap)};
    return tick;
}

} // namespace

// ---- equity --------------------------------------------------------------------------------

EquitySettingStepView::EquitySettingStepView(UserFormBloc& bloc, QWidget* parent) : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("equitySettingStep"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(this);
    outer->addWidget(panel, 1);
    // The order of addWidget() fixes the page numbers: 0 is the loading text and 1 the step
    // itself. redraw(), shownMessage() and symbolsLoadingShown() use those numbers directly.
    m_pageStack = new QStackedLayout(panel);
    auto* loading = makeCentredLabel(QStringLiteral("Loading..."), panel);
    loading->setMinimumHeight(360);
    m_pageStack->addWidget(loading);
    auto* page = new QWidget(panel);
    m_pageStack->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    m_detailBack = new QPushButton(page);
    m_detailBack->setObjectName(QStringLiteral("equityDetailBack"));
    m_detailBack->setFlat(true);
    m_detailBack->setCursor(Qt::PointingHandCursor);
    connect(m_detailBack, &QPushButton::clicked, this, [this] { send(CloseEquityExchangeDetailEvent{}); });
    column->addWidget(m_detailBack, 0, Qt::AlignLeft);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_bulkHost = new QWidget(page);
    auto* bulkLine = new QHBoxLayout(m_bulkHost);
    bulkLine->setContentsMargins(0, 0, 0, 0);
    // Matched to EqGetters::fieldKeys() by position. The loop runs over the keys and reads at(i)
    // here, so a field added there needs a hint at the same place or the index runs out of range.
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
        // apply() fetches each field by its key and dereferences it unchecked, so every entry of
        // fieldKeys() must have its input in this map.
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
    m_recordCount = new QLabel(page);
    m_recordCount->setObjectName(QStringLiteral("equityRecordCount"));
    header->addWidget(m_recordCount);
    m_hint = new QLabel(m_bulkOrHint);
    m_hint->setObjectName(QStringLiteral("equityHint"));
    m_hint->setWordWrap(true);
    // With the horizontal policy Ignored, the long sentence neither widens the stack nor forces a
    // minimum width on the line; it wraps within the width the stack is given.
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bulkOrHint->addWidget(m_hint);
    CustomInputFieldOptions searchOptions;
    searchOptions.hint = QStringLiteral("Search");
    searchOptions.width = 180;
    searchOptions.height = 36;
    searchOptions.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    m_search = new CustomInputField(searchOptions, page);
    m_search->setObjectName(QStringLiteral("equitySearch"));
    connect(m_search, &CustomInputField::changed, this, [this](const QString& text) {
        // The search text lives in the view and not in the form state, so no render() follows from
        // it and the redraw is asked for here. It is kept trimmed and in lower case because
        // rowsFor() compares it with lower-case names.
        m_searchText = text.trimmed().toLower();
        redraw(lastState());
    });
    header->addWidget(m_search);
    column->addLayout(header);

    auto* tableHost = new QWidget(page);
    // Pages by number: 0 loading, 1 the table, 2 the empty message. redraw() picks one of them,
    // and emptyMessage() and symbolsLoadingShown() read the number back.
    m_tableStack = new QStackedLayout(tableHost);
    m_tableStack->addWidget(makeCentredLabel(QStringLiteral("Loading..."), tableHost));
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("Nothing to show yet");
    options.rowHeight = 56;
    options.enableRowInteraction = false;
    options.fillAvailableWidth = true;
    m_table = new ViewDataTable(options, tableHost);
    m_table->setObjectName(QStringLiteral("equityTable"));
    m_tableStack->addWidget(m_table);
    m_emptyLabel = makeCentredLabel(QString(), tableHost);
    m_tableStack->addWidget(m_emptyLabel);
    // Starts at the height for no rows; redraw() sets it again from the row count. The 56 passed
    // here and there is the table's rowHeight and has to change along with it.
    tableHost->setFixedHeight(userFormTableHeight(0, 56, 480));
    column->addWidget(tableHost);
    // These are the column ids that get an editor widget. They must equal the ids redraw() gives
    // its columns; the name and brokerage type columns are left out because they are drawn as
    // cells.
    QStringList editorColumns{QStringLiteral("checkbox")};
    editorColumns += EqGetters::fieldKeys();
    m_editors = new TableCellEditors(*m_table, editorColumns,
                                     [this](const QString& rowKey, const QString& columnId, QWidget* parent) {
                                         return makeEditor(rowKey, columnId, parent);
                                     });

    // Comes after the widgets, the table and m_editors exist, since redraw() uses them without
    // null checks.
    start();
    // The zero timer puts these events off until the event loop runs, when construction is over.
    // Its context object cancels it if the view goes first, and blocAlive() covers a bloc that has
    // gone in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (!blocAlive())
            return;
        send(RestoreAllowedExchangesEvent{});
        send(PrepareEquityStepEvent{});
        // The state is read after the two events have been sent. The exchange list is asked for
        // only when it is empty and no load is under way, so coming back to the step does not
        // fetch it again.
        const UserFormState& state = this->bloc().state();
        if (state.exchangeAllowItems.isEmpty() && !state.isLoadingExchangeGroups)
            send(LoadExchangeAllowDataEvent{false});
    });
}

void EquitySettingStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    // Only the fields the step shows cause a drawing.
    if (previous) {
        // A field that redraw() or a getter it calls comes to depend on must be added to this
        // comparison, or a change in that field alone will not reach the screen. The first call
        // has no previous state and always draws.
        const UserFormState& p = *previous;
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

// Gives the keys of the rows to show: the open exchange's symbols, or the exchange names when none
// is open. The search filter is applied here, so the record count, the header tick and the table
// height follow the filtered list.
QStringList EquitySettingStepView::rowsFor(const UserFormState& state) const {
    QStringList rows;
    if (state.selectedEquityExchange) {
        for (const TradeSetting& symbol : EqGetters::currentEquityTradeSymbols(state)) {
            // The key identifies both the row and its editors, so blank keys are skipped and a key
            // already in the list is not added again.
            const QString key = BrokerageTradeSettingsUtil::symbolKey(symbol).trimmed();
            if (key.isEmpty() || rows.contains(key))
                continue;
            // The search is matched against the label the user sees, while the key is what goes
            // into the list.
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

// Turns a row key into its visible name. For symbols the names are kept in a map filled on first
// use, because sorting and cell building ask row by row and would otherwise walk the symbol list
// each time. A key missing from the map is shown as it is.
QString EquitySettingStepView::rowTitle(const UserFormState& state, const QString& rowKey) const {
    if (!state.selectedEquityExchange)
        return rowKey;
    // An empty map is filled again even for the same exchange, which covers symbols that arrive
    // after the list was opened.
    if (m_titlesFor != *state.selectedEquityExchange || m_titles.isEmpty()) {
        m_titlesFor = *state.selectedEquityExchange;
        m_titles.clear();
        for (const TradeSetting& symbol : EqGetters::currentEquityTradeSymbols(state))
            m_titles.insert(BrokerageTradeSettingsUtil::symbolKey(symbol),
                            BrokerageTradeSettingsUtil::symbolLabel(symbol));
    }
    return m_titles.value(rowKey, rowKey);
}

// The same key argument means a symbol while an exchange is open and an exchange otherwise, and
// each kind has its own selection in the state.
bool EquitySettingStepView::rowSelected(const UserFormState& state, const QString& rowKey) const {
    return state.selectedEquityExchange ? state.selectedEquitySymbols.contains(rowKey)
                                        : state.selectedEquityExchanges.contains(rowKey);
}

// Builds the object name of a cell's input. Row Y and field f give "eq_ex_Y_f" in the exchange
// table, and "eq_sym_X_Y_f" while exchange X is open. The name is set once, when the editor is
// made, which is one reason redraw() drops the editors when the open exchange changes.
QString EquitySettingStepView::cellKey(const QString& rowKey, const QString& field) const {
    const UserFormState& state = lastState();
    if (state.selectedEquityExchange)
        return QStringLiteral("eq_sym_") + *state.selectedEquityExchange + u'_' + rowKey + u'_' + field;
    return QStringLiteral("eq_ex_") + rowKey + u'_' + field;
}

QString EquitySettingStepView::parentHint(const QString& exchange) const {
    return EqGetters::parentHint(lastState(), exchange);
}

// Decides both whether a cell carries the "Applied" mark and whether tapApplied() may send a
// removal, so the two agree.
bool EquitySettingStepView::appliedShown(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return state.selectedEquityExchange ? EqGetters::isEquitySymbolApplied(state, *state.selectedEquityExchange, rowKey)
                                        : EqGetters::isEquityExchangeApplied(state, rowKey);
}

void EquitySettingStepView::redraw(const UserFormState& state) {
    // Either of these loads hides the whole step behind page 0. Loading symbols is handled further
    // down and replaces just the table.
    const bool pageLoading = state.isLoadingExchangeGroups || state.isLoadingBrokerageTradeSettings;
    m_pageStack->setCurrentIndex(pageLoading ? 0 : 1);
    const bool open = state.selectedEquityExchange.has_value();
    // An empty name stands for the exchange table from here on, in m_openExchange and in the
    // signature.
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
    // Kept for the header tick, which is painted and tapped after this call has returned. "All
    // rows" there therefore means the rows that passed the search.
    m_rowKeys = rows;
    const bool ticked = EqGetters::hasEquityTableSelection(state);
    m_bulkOrHint->setCurrentWidget(ticked ? m_bulkHost : static_cast<QWidget*>(m_hint));
    m_hint->setText(
        open ? QStringLiteral("Select symbols and Apply. Empty symbol fields inherit the exchange value.")
             : QStringLiteral("Select exchanges and Apply. Turnover-wise only; empty interest means inherit."));
    m_recordCount->setText(QStringLiteral("RECORD : %1").arg(rows.size()));
    m_tableStack->parentWidget()->setFixedHeight(userFormTableHeight(int(rows.size()), 56, 480));

    // Loading is tested before emptiness, so a symbol list that has not arrived yet shows
    // "Loading..." and not the empty message.
    if (state.isLoadingBrokerageSymbols) {
        m_tableStack->setCurrentIndex(0);
    } else if (rows.isEmpty()) {
        m_tableStack->setCurrentIndex(2);
        // The "no exchange allowed" text appears only in the exchange table and only when none is
        // allowed. A search that matches nothing gets the neutral text.
        m_emptyLabel->setText(
            open || EqGetters::hasAllowedEquityExchange(state)
                ? QStringLiteral("Nothing to show yet")
                : QStringLiteral("No equity exchange is allowed for this user. Press Next to continue."));
    } else {
        m_tableStack->setCurrentIndex(1);
    }

    // Names the row set: rows X and Y under open exchange A give "A|X|Y", and as exchanges "|X|Y".
    // Typing a value leaves it unchanged, so the branch that clears the editors, and with them the
    // focus and cursor, is not taken on each keystroke.
    const QString signature = openName + u'|' + rows.join(u'|');
    if (signature != m_rowsSignature) {
        m_rowsSignature = signature;
        QList<ViewTableColumn> columns;
        columns.append(tickColumn(
            [this] {
                const UserFormState& now = lastState();
                // Starting from false for an empty list keeps the header box unticked when there
                // are no rows; a plain "all rows ticked" test would be true for none.
                bool all = !m_rowKeys.isEmpty();
                for (const QString& row : m_rowKeys)
                    all = all && rowSelected(now, row);
                return all;
            },
            [this] { tapHeaderTick(); }));
        columns.append({open ? QStringLiteral("symbol") : QStringLiteral("exchange"),
                        open ? QStringLiteral("SYMBOL") : QStringLiteral("EXCHANGE"), 170});
        columns.append({QStringLiteral("brokerageType"), QStringLiteral("BROKERAGE TYPE"), 130});
        // Positions follow fieldKeys(), as with the bulk hints; the key becomes the column id that
        // makeEditor() and refreshEditor() receive.
        const QStringList titles{QStringLiteral("INTRADAY\nBROKERAGE (\u20b9/Cr)"),
                                 QStringLiteral("CARRY FORWARD\nBROKERAGE (\u20b9/Cr)"),
                                 QStringLiteral("INTEREST\n(PER MONTH)"), QStringLiteral("INTEREST\nSTART DAY")};
        for (int i = 0; i < EqGetters::fieldKeys().size(); ++i)
            columns.append({EqGetters::fieldKeys().at(i), titles.at(i), 150});
        std::vector<StepRow> tableRows;
        for (const QString& row : rows)
            tableRows.push_back({row});
        TableRows<StepRow>::Functions functions;
        functions.rowKey = [](const StepRow& row) { return row.key; };
        // Every column sorts by the row's name.
        functions.sortValue = [this](const StepRow& row, const QString&) -> SortValue {
            return rowTitle(lastState(), row.key).toLower();
        };
        functions.cellBuilder = [this](const StepRow& row, const ViewTableColumn& column) -> CellContent {
            const UserFormState& now = lastState();
            if (column.id == u"brokerageType")
                return CellContent::textCell(QStringLiteral("Turnover Wise"));
            // The field and tick columns return empty text because their editor widgets lie over
            // these cells.
            if (column.id != u"exchange" && column.id != u"symbol")
                return CellContent::textCell(QString());
            const bool symbols = now.selectedEquityExchange.has_value();
            const QString title = rowTitle(now, row.key);
            const QString hint = symbols ? QString() : EqGetters::parentHint(now, row.key);
            const bool applied = appliedShown(row.key);
            const QString mark = applied ? QStringLiteral("Applied (tap to remove)") : QString();
            // Colours and texts are copied into the paint closure below, so painting does not go
            // back to the state. A new mark or hint shows once the cell has been built again.
            const ThemePalette& palette = ThemePalette::of(this);
            const QColor link = palette.role(VisualRole::accentText);
            const QColor text = palette.role(VisualRole::text);
            const QColor muted = palette.role(VisualRole::mutedText);
            // The last argument is the cell's content as plain text. simplified() removes the
            // extra blanks left when the hint or the mark is empty.
            CellContent cell = CellContent::customCell(
                [=](QPainter& painter, const QRectF& rect, bool) {
                    paintNameCell(painter, rect, title, !symbols, hint, mark, link, text, muted, link);
                },
                QStringList{title, hint, mark}.join(u' ').simplified());
            cell.onTapAt = [this, key = row.key, applied, symbols](QPointF at, QSizeF size) {
                // A tap in the lowest 40 percent of an applied row removes the mark, and one
                // higher up opens the exchange. In a 56 high row the border is at 33.6, just above
                // the mark's line, which starts at 36 when name, hint and mark are all present. In
                // the symbol list a tap higher up does nothing.
                if (applied && at.y() > size.height() * 0.6)
                    tapApplied(key);
                else if (!symbols)
                    tapName(key);
            };
            return cell;
        };
        // The editors belong to the old rows and are cleared before the rows are replaced; place()
        // then creates the ones for the new rows. Each new row set gets its own generation number.
        m_editors->clear();
        m_table->setColumns(columns);
        m_table->setRows(std::make_shared<TableRows<StepRow>>(std::move(tableRows), functions), ++m_generation);
        m_editors->place();
    } else {
        // The same rows in the same order: each is refreshed in place. The header needs its own
        // update because its tick is painted from the state and is not part of any row.
        QList<int> all;
        for (int i = 0; i < rows.size(); ++i)
            all.append(i);
        m_table->updateRows(all);
        m_table->header().update();
    }
    // Runs after both branches, so inputs that stayed in place also pick up values, hints and
    // error states that changed without a new row set.
    m_editors->forEach([&](const QString& rowKey, const QString& columnId, QWidget* editor) {
        refreshEditor(state, rowKey, columnId, editor);
    });
}

// Creates the widget for one editable cell: a checkbox for the tick column, an input for a field
// column. The handlers capture the row key and look up the open exchange when they fire.
QWidget* EquitySettingStepView::makeEditor(const QString& rowKey, const QString& columnId, QWidget* parent) {
    const UserFormState& state = lastState();
    if (columnId == u"checkbox")
        return makeTickEditor(
            QStringLiteral("equityTick_") + rowKey, rowSelected(state, rowKey), this,
            [this, rowKey](bool on) {
                if (lastState().selectedEquityExchange)
                    send(ToggleEquitySymbolSelectionEvent{rowKey, on});
                else
                    send(ToggleEquityExchangeSelectionEvent{rowKey, on});
            },
            parent);
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(4, 0, 8, 0);
    CustomInputField* field = makeCellField(cellKey(rowKey, columnId),
                                            BrokerageSettingsInputFormatters::equityFieldFormatters(columnId), holder);
    line->addWidget(field);
    // Fills the input before the edit handler is connected, so the first value is not sent back to
    // the bloc as though the user had typed it.
    refreshEditor(state, rowKey, columnId, holder);
    onUserFormFieldEdited(field, this, [this, rowKey, columnId](const QString& text) {
        const UserFormState& now = lastState();
        if (now.selectedEquityExchange)
            send(UpdateEquitySymbolValueEvent{*now.selectedEquityExchange, rowKey, columnId, text});
        else
            send(UpdateEquityExchangeValueEvent{rowKey, columnId, text});
    });
    return holder;
}

// Brings one editor in line with the state: the tick for the checkbox column; the text,
// placeholder and error flag for a field.
void EquitySettingStepView::refreshEditor(const UserFormState& state, const QString& rowKey, const QString& columnId,
                                          QWidget* editor) const {
    if (columnId == u"checkbox") {
        if (auto* check = editor->findChild<AppCheckbox*>())
            check->setValue(rowSelected(state, rowKey));
        return;
    }
    auto* field = editor->findChild<CustomInputField*>();
    if (!field)
        return;
    // The first two field keys are the brokerages, and they alone have a lower limit. For the
    // interest columns `floor` stays empty, so there is no limit to show or to check against.
    const bool brokerage = columnId == EqGetters::fieldKeys().at(0) || columnId == EqGetters::fieldKeys().at(1);
    const bool intraday = columnId == EqGetters::fieldKeys().at(0);
    QString value;
    QString hint;
    std::optional<BrokerageNumber> floor;
    if (state.selectedEquityExchange) {
        const QString exchange = *state.selectedEquityExchange;
        // The symbol's own value is the text, while the exchange's value is just the placeholder,
        // so an inherited number is never mistaken for one entered on the symbol.
        value = EqGetters::fieldValue(EqGetters::equitySymbolValues(state, exchange, rowKey), columnId);
        if (brokerage)
            floor = intraday ? EqGetters::equitySymbolIntradayFloor(state, exchange, rowKey)
                             : EqGetters::equitySymbolCarryForwardFloor(state, exchange, rowKey);
        // An empty symbol cell shows what it inherits.
        hint = EqGetters::fieldValue(EqGetters::equityExchangeValues(state, exchange), columnId).trimmed();
        // The limit steps in only when the exchange has no value. With 500 on the exchange the
        // placeholder is 500; with the exchange blank and a limit of 300 it is 300; with neither
        // it stays empty.
        if (hint.isEmpty() && floor)
            hint = floor->toText();
    } else {
        // An exchange row has nothing above it in this table to inherit from, so its placeholder
        // is the limit or nothing.
        value = EqGetters::fieldValue(EqGetters::equityExchangeValues(state, rowKey), columnId);
        if (brokerage)
            floor = intraday ? EqGetters::equityIntradayFloor(state, rowKey)
                             : EqGetters::equityCarryForwardFloor(state, rowKey);
        hint = floor ? floor->toText() : QString();
    }
    setUserFormFieldText(field->lineEdit(), value);
    field->lineEdit()->setPlaceholderText(hint);
    // The check uses the cell's own value and not the placeholder. The flag is set only when it
    // changes, because this runs for each editor on each redraw.
    const bool bad = EqGetters::cellHasError(columnId, value, floor);
    if (field->options().hasError != bad)
        field->setError(bad);
}

// Returns the control inside the holder, not the holder, and null when the cell has no editor at
// present.
QWidget* EquitySettingStepView::cellEditor(const QString& rowKey, const QString& columnId) const {
    QWidget* holder = m_editors->editor(rowKey, columnId);
    if (!holder)
        return nullptr;
    if (columnId == u"checkbox")
        return holder->findChild<AppCheckbox*>();
    return holder->findChild<CustomInputField*>();
}

QString EquitySettingStepView::shownMessage() const {
    return m_pageStack->currentIndex() == 0 ? QStringLiteral("Loading...") : QString();
}

QString EquitySettingStepView::emptyMessage() const {
    return m_tableStack->currentIndex() == 2 ? m_emptyLabel->text() : QString();
}

bool EquitySettingStepView::symbolsLoadingShown() const {
    // Both numbers are needed: the table stack can stand on page 0 while the whole step is still
    // behind its own loading page.
    return m_pageStack->currentIndex() == 1 && m_tableStack->currentIndex() == 0;
}

QString EquitySettingStepView::recordCountText() const {
    return m_recordCount->text();
}

QString EquitySettingStepView::hintText() const {
    // isVisibleTo(this) asks whether the label would show if the step did, so the answer is right
    // even before the form is on screen. While the bulk fields have the shared place, the result
    // is empty.
    return m_hint->isVisibleTo(this) ? m_hint->text() : QString();
}

bool EquitySettingStepView::bulkShown() const {
    return m_bulkHost->isVisibleTo(this);
}

// Opens an exchange's symbols. While a list is open the row keys are symbols, which have no
// further level, so nothing is sent.
void EquitySettingStepView::tapName(const QString& rowKey) {
    if (!lastState().selectedEquityExchange)
        send(SelectEquityExchangeEvent{rowKey});
}

void EquitySettingStepView::tapApplied(const QString& rowKey) {
    const UserFormState& state = lastState();
    // Checked again here because the cell's tap closure holds the `applied` flag from when the
    // cell was built, and the state may have moved on since.
    if (!appliedShown(rowKey))
        return;
    // The event takes an exchange and an optional symbol. Row Y under open exchange X is sent as X
    // and Y; in the exchange table the row itself is the exchange and the symbol is nullopt.
    if (state.selectedEquityExchange)
        send(RemoveAppliedEquityEvent{*state.selectedEquityExchange, rowKey});
    else
        send(RemoveAppliedEquityEvent{rowKey, std::nullopt});
}

// Ticks the listed rows unless all of them are ticked already, in which case it unticks them. With
// two of three ticked, the first tap ticks all three and the next clears them. Rows hidden by the
// search are not in m_rowKeys and so are not named in the event.
void EquitySettingStepView::tapHeaderTick() {
    if (m_rowKeys.isEmpty())
        return;
    const UserFormState& state = lastState();
    bool all = true;
    for (const QString& row : m_rowKeys)
        all = all && rowSelected(state, row);
    send(ToggleAllEquityRowsEvent{!all, m_rowKeys});
}

// Collects the bulk inputs into one value and sends it for the ticked rows. Without a ticked row
// it reports an error and leaves the inputs as they are.
void EquitySettingStepView::apply() {
    if (!EqGetters::hasEquityTableSelection(lastState())) {
        send(ShowUserFormErrorEvent{kStepNoRow});
        return;
    }
    // withField() returns the values with one field set, so the result is carried through the
    // loop. Inputs left blank go in as empty text.
    EquitySettingValues values;
    for (const QString& key : EqGetters::fieldKeys())
        values = EqGetters::withField(values, key, m_bulk.value(key)->lineEdit()->text());
    send(ApplyEquitySettingsEvent{values});
    // The bulk fields empty whatever the holder makes of the values.
    for (CustomInputField* field : std::as_const(m_bulk))
        field->lineEdit()->clear();
}

// ---- client broker -------------------------------------------------------------------------

ClientBrokerSettingStepView::ClientBrokerSettingStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormStepView(bloc, parent) {
    setObjectName(QStringLiteral("clientBrokerSettingStep"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(this);
    outer->addWidget(panel, 1);
    // Page 0 is the loading text and page 1 the step, as redraw() and shownMessage() expect.
    m_pageStack = new QStackedLayout(panel);
    auto* loading = makeCentredLabel(QStringLiteral("Loading..."), panel);
    loading->setMinimumHeight(320);
    m_pageStack->addWidget(loading);
    auto* page = new QWidget(panel);
    m_pageStack->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    m_title = makeUserFormLabel(QString(), page);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    titleRow->addWidget(m_title, 1);
    m_switch = new AppSwitch(false, {}, page);
    m_switch->setObjectName(QStringLiteral("brokerSettingsSwitch"));
    connect(m_switch, &AppSwitch::changed, this, [this](bool on) {
        // From the first use of the switch, isEnabled() follows this choice and no longer derives
        // the answer from the state, except in edit mode. The choice is held by the view, so the
        // redraw is asked for directly.
        m_choice = on;
        // Switching off also closes an open symbol list, so that switching on again starts from
        // the exchange table.
        if (!on)
            send(CloseBrokerFeeSymbolListEvent{});
        redraw(lastState());
    });
    titleRow->addWidget(m_switch);
    column->addLayout(titleRow);

    // Holds everything below the title row, so that redraw() can show or hide it as one with the
    // switch.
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
    // The dropdown reports the label, but the form stores an id. A label that matches no broker,
    // or an empty one, is stored as an empty string.
    connect(m_broker, &AppDropdown::changed, this, [this](const QString& label) {
        send(UpdateFormFieldEvent{QStringLiteral("selectedBroker"),
                                  brokerIdForLabel(lastState(), label).value_or(QString())});
    });
    brokerRow->addWidget(m_broker, 1);
    m_bulkHost = new QWidget(m_section);
    auto* bulkLine = new QHBoxLayout(m_bulkHost);
    bulkLine->setContentsMargins(0, 0, 0, 0);
    bulkLine->setSpacing(6);
    // Both buttons share an object name and are told apart by their "mode" property, which
    // redraw() reads to check the right one and modeButton() reads to find one. `mode = mode` in
    // the capture gives the lambda its own copy of the structured binding.
    for (const auto& [mode, text] : {std::pair{kStepTurnover, QStringLiteral("Turnover")}, {kStepLot, kStepLot}}) {
        auto* button = new QPushButton(text, m_bulkHost);
        button->setObjectName(QStringLiteral("brokerFeeMode"));
        button->setProperty("mode", mode);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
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
    m_back = new QPushButton(m_tableArea);
    m_back->setObjectName(QStringLiteral("brokerFeeBack"));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QPushButton::clicked, this, [this] { send(CloseBrokerFeeSymbolListEvent{}); });
    toolbar->addWidget(m_back);
    m_recordCount = new QLabel(m_tableArea);
    m_recordCount->setObjectName(QStringLiteral("brokerFeeRecordCount"));
    toolbar->addWidget(m_recordCount);
    toolbar->addStretch(1);
    area->addLayout(toolbar);
    auto* tableHost = new QWidget(m_tableArea);
    // Two pages only, 0 loading and 1 the table. There is no page for an empty list: the table has
    // its own message, and with no exchange to offer the whole area is hidden.
    m_tableStack = new QStackedLayout(tableHost);
    m_tableStack->addWidget(makeCentredLabel(QStringLiteral("Loading..."), tableHost));
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    // Leaves room for a cell with both fee inputs: two of 30, the 4 between them and margins of 4
    // above and below make 72.
    options.rowHeight = 76;
    options.enableRowInteraction = false;
    options.fillAvailableWidth = true;
    m_table = new ViewDataTable(options, tableHost);
    m_table->setObjectName(QStringLiteral("brokerFeeTable"));
    m_tableStack->addWidget(m_table);
    tableHost->setMinimumHeight(420);
    area->addWidget(tableHost, 1);
    section->addWidget(m_tableArea, 1);
    column->addWidget(m_section, 1);
    column->addStretch(0);
    // The "broker" column has one editor per row, which may hold two inputs. That is why
    // cellEditor() tells them apart by object name and not by column.
    m_editors = new TableCellEditors(*m_table, {QStringLiteral("checkbox"), QStringLiteral("broker")},
                                     [this](const QString& rowKey, const QString& columnId, QWidget* parent) {
                                         return makeEditor(rowKey, columnId, parent);
                                     });

    start();
    // Deferred and guarded in the same way as in the equity step, with the broker list requested
    // as well. The exchange list is loaded only when it is empty and not already on its way.
    QTimer::singleShot(0, this, [this] {
        if (!blocAlive())
            return;
        send(LoadBrokerOptionsEvent{});
        send(RestoreAllowedExchangesEvent{});
        send(PrepareBrokerFeeStepEvent{});
        const UserFormState& state = this->bloc().state();
        if (state.exchangeAllowItems.isEmpty() && !state.isLoadingExchangeGroups)
            send(LoadExchangeAllowDataEvent{false});
    });
}

void ClientBrokerSettingStepView::render(const std::optional<UserFormState>& previous, const UserFormState& next) {
    if (previous) {
        // The brokerage settings and their applied marks are compared along with the fees, because
        // which exchanges are offered and which inputs a row gets are worked out from the state by
        // getters. The form's error is not in the list, so setting or clearing it causes no
        // drawing here.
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

// Reverses the labels that redraw() puts in the dropdown. A broker without a label is listed under
// its bare id, so after the label search the text is also tried as an id. When two brokers share a
// label, the first id found is used.
std::optional<QString> ClientBrokerSettingStepView::brokerIdForLabel(const UserFormState& state, const QString& label) {
    if (label.isEmpty())
        return std::nullopt;
    for (const QString& id : state.brokerLabelsById.keys())
        if (state.brokerLabelsById.value(id) == label)
            return id;
    if (state.brokerOptions.contains(label))
        return label;
    return std::nullopt;
}

// Decides whether the section is open. Edit mode wins over everything, then the user's own use of
// the switch, and only then signs in the state that fees were already set up.
bool ClientBrokerSettingStepView::isEnabled(const UserFormState& state) const {
    if (state.isEditMode)
        return true;
    if (m_choice)
        return *m_choice;
    // A broker counts when the id is a whole number of at least 1: "12" turns the section on,
    // while "0", an empty id or "abc" does not. toLongLong() runs first and sets `whole` before it
    // is read.
    bool whole = false;
    if (state.brokerUserId.trimmed().toLongLong(&whole) >= 1 && whole)
        return true;
    if (!state.appliedBrokerFeeExchanges.isEmpty())
        return true;
    // An exchange may still have an entry whose symbols have all been removed, so each entry is
    // checked for content and the map being non-empty is not enough.
    for (const QString& exchange : state.appliedBrokerFeeSymbols.keys())
        if (!state.appliedBrokerFeeSymbols.value(exchange).isEmpty())
            return true;
    return false;
}

// Depends on m_open and not on the state's own field, as do the row helpers below. redraw() must
// therefore update m_open before it calls any of them.
QStringList ClientBrokerSettingStepView::rowsFor(const UserFormState& state) const {
    if (!m_open.isEmpty())
        return FeeGetters::brokerFeeSymbolRowIdsForExchange(state, m_open);
    return FeeGetters::brokerFeeExchanges(state);
}

bool ClientBrokerSettingStepView::rowSelected(const UserFormState& state, const QString& rowKey) const {
    if (!m_open.isEmpty())
        return state.selectedBrokerFeeSymbols.contains(rowKey);
    return FeeGetters::isBrokerFeeExchangeSelected(state, rowKey);
}

// Together with showsLot() this decides which inputs a row has: a turnover fee, a lot fee, both,
// or neither, in which case the cell reads "-".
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

// Returns one half of the stored fee pair, for the exchange or for the open exchange's symbol.
QString ClientBrokerSettingStepView::feeText(const UserFormState& state, const QString& rowKey, bool lot) const {
    const ClientBrokerFeeValues values = m_open.isEmpty()
                                             ? FeeGetters::storedBrokerFeeValuesForExchange(state, rowKey)
                                             : FeeGetters::storedBrokerFeeValuesForSymbol(state, m_open, rowKey);
    return lot ? values.brokerLotWise : values.brokeragePct;
}

// Names an input so that cellEditor() can find it again. Row X gives "ex_broker_to_X" or
// "ex_broker_lot_X"; symbol Y under open exchange X gives "sym_broker_to_X_Y" or
// "sym_broker_lot_X_Y".
QString ClientBrokerSettingStepView::cellKey(const QString& rowKey, bool lot) const {
    if (!m_open.isEmpty())
        return (lot ? QStringLiteral("sym_broker_lot_") : QStringLiteral("sym_broker_to_")) + m_open + u'_' + rowKey;
    return (lot ? QStringLiteral("ex_broker_lot_") : QStringLiteral("ex_broker_to_")) + rowKey;
}

void ClientBrokerSettingStepView::redraw(const UserFormState& state) {
    const bool pageLoading = state.isLoadingExchangeGroups || state.isLoadingBrokerageTradeSettings;
    m_pageStack->setCurrentIndex(pageLoading ? 0 : 1);
    const bool on = isEnabled(state);
    m_title->setText(state.isEditMode ? QStringLiteral("Broker Settings")
                                      : QStringLiteral("Broker Settings (Optional)"));
    // In edit mode the section is always on, so there is no switch to offer.
    m_switch->setVisible(!state.isEditMode);
    m_switch->setValue(on);
    m_section->setVisible(on);

    // The broker selector.
    m_brokersLoading->setVisible(state.isLoadingBrokers);
    m_broker->setVisible(!state.isLoadingBrokers);
    QStringList labels;
    for (const QString& id : state.brokerOptions)
        labels.append(state.brokerLabelsById.value(id, id));
    // The items are replaced only when the list differs, so that redraws caused by typing a fee
    // leave the dropdown alone.
    if (labels != m_brokerLabels) {
        m_brokerLabels = labels;
        m_broker->setItems(labels);
    }
    const QString brokerId = state.brokerUserId.trimmed();
    std::optional<QString> chosen;
    // A blank id and "0" both mean that no broker is chosen. An id without a label is shown as
    // itself, as in the list above.
    if (!brokerId.isEmpty() && brokerId != u"0")
        chosen = state.brokerLabelsById.value(brokerId, brokerId);
    if (m_broker->options().value != chosen)
        m_broker->setValue(chosen);

    const bool ticked = FeeGetters::hasBrokerFeeTableSelection(state);
    m_bulkHost->setVisible(ticked);
    for (QPushButton* button : std::as_const(m_modeButtons))
        button->setChecked(button->property("mode").toString() == m_bulkMode);
    m_bulkFee->lineEdit()->setPlaceholderText(m_bulkMode == kStepLot ? QStringLiteral("Broker lot for selected")
                                                                     : QStringLiteral("Broker T/O for selected"));

    // Must come before rowsFor() and the signature, which read m_open. The editors go with the old
    // list because their names and row keys belong to it.
    const QString open = state.selectedBrokerFeeExchange.value_or(QString()).trimmed();
    if (open != m_open) {
        m_open = open;
        m_editors->clear();
    }
    // The list of exchanges is asked for separately from `rows`: with a symbol list open, `rows`
    // holds symbols, and an empty one must not bring up the note that no exchange is configured.
    const QStringList offered = FeeGetters::brokerFeeExchanges(state);
    m_noExchange->setVisible(offered.isEmpty());
    m_tableArea->setVisible(!offered.isEmpty());
    const QStringList rows = rowsFor(state);
    m_rowKeys = rows;
    m_back->setVisible(!m_open.isEmpty());
    m_back->setText(QStringLiteral("\u2190  ") + m_open);
    m_recordCount->setText(QStringLiteral("RECORD : %1").arg(rows.size()));
    // Loading symbols hides the table only while a symbol list is open; the exchange table stays
    // usable during the load.
    m_tableStack->setCurrentIndex(!m_open.isEmpty() && state.isLoadingBrokerageSymbols ? 0 : 1);

    // Each row adds its key and two digits for the turnover and lot inputs: X with turnover only
    // and Y with both give "|X10|Y11|". The digits matter because makeEditor() chooses the inputs
    // once, so a row that gains or loses one needs a new editor.
    QString signature = m_open + u'|';
    for (const QString& row : rows)
        signature += row + QString::number(showsTurnover(state, row)) + QString::number(showsLot(state, row)) + u'|';
    if (signature != m_rowsSignature) {
        m_rowsSignature = signature;
        const bool symbols = !m_open.isEmpty();
        QList<ViewTableColumn> columns;
        columns.append(tickColumn(
            [this] {
                const UserFormState& now = lastState();
                bool all = !m_rowKeys.isEmpty();
                for (const QString& row : m_rowKeys)
                    all = all && rowSelected(now, row);
                return all;
            },
            [this] { tapHeaderTick(); }));
        columns.append({symbols ? QStringLiteral("symbol") : QStringLiteral("exchange"),
                        symbols ? QStringLiteral("SYMBOL") : QStringLiteral("EXCHANGE"), 220});
        columns.append({QStringLiteral("broker"), QStringLiteral("BROKER FEE"), 260});
        std::vector<StepRow> tableRows;
        for (const QString& row : rows)
            tableRows.push_back({row});
        TableRows<StepRow>::Functions functions;
        functions.rowKey = [](const StepRow& row) { return row.key; };
        functions.sortValue = [](const StepRow& row, const QString&) -> SortValue { return row.key.toLower(); };
        functions.cellBuilder = [this](const StepRow& row, const ViewTableColumn& column) -> CellContent {
            const UserFormState& now = lastState();
            // Repeats the test in makeEditor(): a row for which no editor is made shows a dash,
            // and the others stay empty beneath their inputs.
            if (column.id == u"broker") {
                if (!showsTurnover(now, row.key) && !showsLot(now, row.key))
                    return CellContent::textCell(QStringLiteral("-"));
                return CellContent::textCell(QString());
            }
            if (column.id != u"exchange" && column.id != u"symbol")
                return CellContent::textCell(QString());
            const bool onSymbols = !m_open.isEmpty();
            const QString name = shownName(row.key);
            const bool applied = appliedShown(row.key);
            const ThemePalette& palette = ThemePalette::of(this);
            const QColor link = palette.role(VisualRole::accentText);
            const QColor text = palette.role(VisualRole::text);
            const QColor muted = palette.role(VisualRole::mutedText);
            const QString mark = applied ? QStringLiteral("Applied") : QString();
            CellContent cell = CellContent::customCell(
                [=](QPainter& painter, const QRectF& rect, bool) {
                    paintNameCell(painter, rect, name, !onSymbols, QString(), mark, link, text, muted, link);
                },
                QStringList{name, mark}.join(u' ').simplified());
            cell.onTapAt = [this, key = row.key, applied, onSymbols](QPointF at, QSizeF size) {
                // With a name and a mark, the 76 high cell has two lines of 34 after a margin of
                // 4, so the mark starts at 38, exactly half. A tap below that removes the fee; one
                // above it opens the exchange, or does nothing in the symbol list.
                if (applied && at.y() > size.height() * 0.5)
                    tapApplied(key);
                else if (!onSymbols)
                    tapName(key);
            };
            return cell;
        };
        // Old editors go before the rows change and new ones are placed after, since they are tied
        // to the row keys and to the inputs each row shows.
        m_editors->clear();
        m_table->setColumns(columns);
        m_table->setRows(std::make_shared<TableRows<StepRow>>(std::move(tableRows), functions), ++m_generation);
        m_editors->place();
    } else {
        QList<int> all;
        for (int i = 0; i < rows.size(); ++i)
            all.append(i);
        m_table->updateRows(all);
        m_table->header().update();
    }
    m_editors->forEach([&](const QString& rowKey, const QString& columnId, QWidget* editor) {
        refreshEditor(state, rowKey, columnId, editor);
    });
}

QWidget* ClientBrokerSettingStepView::makeEditor(const QString& rowKey, const QString& columnId, QWidget* parent) {
    const UserFormState& state = lastState();
    if (columnId == u"checkbox")
        return makeTickEditor(
            QStringLiteral("brokerFeeTick_") + rowKey, rowSelected(state, rowKey), this,
            [this, rowKey](bool on) {
                if (!m_open.isEmpty())
                    send(ToggleBrokerFeeSymbolSelectionEvent{rowKey, on});
                else
                    send(ToggleBrokerFeeExchangeSelectionEvent{rowKey, on});
            },
            parent);
    const bool turnover = showsTurnover(state, rowKey);
    const bool lot = showsLot(state, rowKey);
    // No brokerage of either kind applies to this row, so there is nothing to enter and no editor
    // is made.
    if (!turnover && !lot)
        return nullptr;
    auto* holder = new QWidget(parent);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(4, 4, 8, 4);
    stack->setSpacing(4);
    // "Broker T/O" above "Broker Lot".
    for (const bool isLot : {false, true}) {
        if (isLot ? !lot : !turnover)
            continue;
        CustomInputField* field =
            makeCellField(cellKey(rowKey, isLot), BrokerageSettingsInputFormatters::decimal(), holder);
        // refreshEditor() reads this property to know which of the two fees the input shows.
        field->setProperty("lot", isLot);
        field->lineEdit()->setPlaceholderText(isLot ? QStringLiteral("Broker Lot") : QStringLiteral("Broker T/O"));
        // Set before the edit handler is connected below, so showing the stored fee is not
        // reported as an edit.
        field->lineEdit()->setText(feeText(state, rowKey, isLot));
        stack->addWidget(field);
        onUserFormFieldEdited(field, this, [this, rowKey, isLot](const QString& text) {
            clearShownError();
            // Only the edited fee is filled in; the other goes as nullopt. That differs from an
            // empty text, which is what emptying the input sends.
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

void ClientBrokerSettingStepView::refreshEditor(const UserFormState& state, const QString& rowKey,
                                                const QString& columnId, QWidget* editor) const {
    if (columnId == u"checkbox") {
        if (auto* check = editor->findChild<AppCheckbox*>())
            check->setValue(rowSelected(state, rowKey));
        return;
    }
    // A row may have one or two inputs. Each is updated from its own half of the stored fees, with
    // no error flag or new placeholder, unlike in the equity step.
    for (CustomInputField* field : editor->findChildren<CustomInputField*>()) {
        const bool lot = field->property("lot").toBool();
        setUserFormFieldText(field->lineEdit(), feeText(state, rowKey, lot));
    }
}

QWidget* ClientBrokerSettingStepView::cellEditor(const QString& rowKey, const QString& columnId) const {
    if (columnId == u"checkbox") {
        QWidget* holder = m_editors->editor(rowKey, columnId);
        return holder ? holder->findChild<AppCheckbox*>() : nullptr;
    }
    QWidget* holder = m_editors->editor(rowKey, QStringLiteral("broker"));
    if (!holder)
        return nullptr;
    // Besides "checkbox" the column id works as a selector here: "lot" gives the lot input and any
    // other id the turnover input. The result is null when the row does not have that input.
    return holder->findChild<CustomInputField*>(cellKey(rowKey, columnId == u"lot"));
}

// Gives the text the cell builder shows for the fee column: a dash for a row without inputs,
// otherwise nothing.
QString ClientBrokerSettingStepView::feeCellText(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return showsTurnover(state, rowKey) || showsLot(state, rowKey) ? QString() : QStringLiteral("-");
}

bool ClientBrokerSettingStepView::appliedShown(const QString& rowKey) const {
    const UserFormState& state = lastState();
    return m_open.isEmpty() ? FeeGetters::isAppliedBrokerFeeExchange(state, rowKey)
                            : FeeGetters::isAppliedBrokerFeeSymbol(state, m_open, rowKey);
}

// Symbol rows are keyed by id, so the name is looked up among the open exchange's symbols. A blank
// name, or an id no longer in the list, falls back to the id, so the row is still labelled.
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

bool ClientBrokerSettingStepView::sectionShown() const {
    // isVisibleTo(this) takes in every parent up to the step but not whether the step itself is on
    // screen. It is therefore false while the loading page covers the section, even if the switch
    // is on.
    return m_section->isVisibleTo(this);
}

QString ClientBrokerSettingStepView::shownMessage() const {
    return m_pageStack->currentIndex() == 0 ? QStringLiteral("Loading...") : QString();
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

QString ClientBrokerSettingStepView::recordCountText() const {
    return m_recordCount->text();
}

bool ClientBrokerSettingStepView::bulkShown() const {
    // False whenever the section around it is hidden, whatever is ticked, because hidden parents
    // count here.
    return m_bulkHost->isVisibleTo(this);
}

QPushButton* ClientBrokerSettingStepView::modeButton(const QString& mode) const {
    for (QPushButton* button : m_modeButtons)
        if (button->property("mode").toString() == mode)
            return button;
    return nullptr;
}

// The mode is the view's own, so no state change would redraw it. The redraw also sets the check
// marks again: clicking the button that is already checked unchecks it, and this puts the mark
// back.
void ClientBrokerSettingStepView::setBulkMode(const QString& mode) {
    m_bulkMode = mode;
    redraw(lastState());
}

// Sends the clearing event only when an error is present, so that typing a fee does not add an
// event per keystroke for nothing.
void ClientBrokerSettingStepView::clearShownError() {
    if (lastState().error)
        send(ClearUserFormErrorEvent{});
}

// Sends one fee for the ticked rows in the chosen mode. A blank input or no ticked row ends it
// without a message, where the equity step reports an error, and the typed fee is left in the
// input afterwards.
void ClientBrokerSettingStepView::fillBulk() {
    const QString text = m_bulkFee->lineEdit()->text().trimmed();
    if (text.isEmpty() || !FeeGetters::hasBrokerFeeTableSelection(lastState()))
        return;
    clearShownError();
    send(FillBulkBrokerFeeTableEvent{text, m_bulkMode});
}

void ClientBrokerSettingStepView::tapName(const QString& rowKey) {
    const UserFormState& state = lastState();
    // Symbol rows have no further level, and an exchange without brokerage configured has no
    // symbol fees to open.
    if (!m_open.isEmpty() || !FeeGetters::hasBrokerageConfiguredForBrokerFeeExchange(state, rowKey))
        return;
    // Opening an exchange also ticks it, and the tick is sent before the opening. One that is
    // already ticked is left alone.
    if (!FeeGetters::isBrokerFeeExchangeSelected(state, rowKey))
        send(ToggleBrokerFeeExchangeSelectionEvent{rowKey, true});
    send(SelectBrokerFeeExchangeEvent{rowKey});
}

void ClientBrokerSettingStepView::tapApplied(const QString& rowKey) {
    if (!appliedShown(rowKey))
        return;
    // The event takes an exchange and a symbol. In the exchange table, row X goes as X with an
    // empty symbol; with X open, row Y goes as X and Y.
    send(RemoveBrokerFeeEvent{m_open.isEmpty() ? rowKey : m_open, m_open.isEmpty() ? QString() : rowKey});
}

// Follows the equity step's rule: anything short of all rows ticked ticks them all, and a full set
// is cleared. The selection it acts on, symbols or exchanges, depends on whether a list is open.
void ClientBrokerSettingStepView::tapHeaderTick() {
    if (m_rowKeys.isEmpty())
        return;
    const UserFormState& state = lastState();
    bool all = true;
    for (const QString& row : m_rowKeys)
        all = all && rowSelected(state, row);
    if (!m_open.isEmpty())
        send(ToggleAllBrokerFeeSymbolSelectionEvent{!all, m_rowKeys});
    else
        send(ToggleAllBrokerFeeExchangeSelectionEvent{!all, m_rowKeys});
}

} // namespace brakenvale
