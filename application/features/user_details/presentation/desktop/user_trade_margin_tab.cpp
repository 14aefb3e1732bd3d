/*
 * Shows and edits one user's trade margins in a two-level table: exchanges first, then the symbols
 * of one exchange. Each user action becomes an event added to the bloc, and each state change
 * comes back through render, which redraws the toolbar, the rows and the toasts from that state
 * alone. The search text is the exception: it lives in the tab, and shownRows applies it for the
 * table, the export and the confirmation text alike. A cell edit is sent on each keystroke, while
 * the bulk texts stay in their fields until apply reads them. Free functions hold the apply
 * checks, the export table and the wording, so they work without a widget.
 */
#include "features/user_details/presentation/desktop/user_trade_margin_tab.h"

#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/trade_settings/domain/trade_setting.h"
#include "features/user_activity/user_details_table_export.h"
#include "features/user_details/domain/user_trade_margin.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

namespace parts = user_settings_tab;
using trade_settings::TradeMarginTypeLabels;

// Shared by apply and userTradeMarginApplyCheck, so the early check and the full one answer with
// the same words.
const QString kSelectItemsMessage = QStringLiteral("Please select items to apply");
const QString kMarginPctMessage =
    QStringLiteral("Margin percentage must be a whole number from 0 to 100 (no decimals).");
const QString kMarginAmtMessage = QStringLiteral("Margin amount must be a whole number (no decimals).");

// The finite test has to come first: infinity equals its own floor and would otherwise pass as
// whole, and callers cast a whole value to qint64.
bool marginIsWhole(double v) {
    return std::isfinite(v) && std::floor(v) == v;
}

// A floor written the way the parent-floor messages give it: 10 reads "10.0".
QString marginFloorText(double floor) {
    // The cast drops the fraction, which is zero here, so 10 gives "10" and then "10.0".
    if (marginIsWhole(floor))
        return QString::number(qint64(floor)) + QStringLiteral(".0");
    // Fifteen significant digits keep 12.5 as "12.5" and do not bring out the binary rounding of
    // values such as 0.1.
    return QString::number(floor, 'g', 15);
}

// The index k runs 0 percentage, 1 amount, 2 CF percentage, 3 CF amount. The cell editors and the
// edit event in makeValueEditor use the same order, so a change here must be made there too.
std::optional<QString> marginHint(const UserTradeMargin& row, int k) {
    return k == 0   ? row.parentMarginPctHint()
           : k == 1 ? row.parentMarginAmtHint()
           : k == 2 ? row.parentCfMarginPctHint()
                    : row.parentCfMarginAmtHint();
}

} // namespace

// Zero stands for "not set" in a cell. Its empty text lets the placeholder, which refreshValue
// fills with the parent's hint, show through.
QString userTradeMarginCellText(double value) {
    if (value == 0)
        return {};
    if (marginIsWhole(value))
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// The out parameter is reset once a selection is known to exist and is filled before the value
// checks run. After a refusal it may therefore hold refused values, and the caller may send it
// only when no message comes back. The row checks go through filteredMargins, not the searched
// rows, so a selected row hidden by the search is still checked.
std::optional<QString> userTradeMarginApplyCheck(const UserTradeMarginState& state,
                                                 const UserTradeMarginBulkTexts& bulk, UpdateUserTradeMargins& event) {
    if (!state.hasTableSelection())
        return kSelectItemsMessage;
    const bool pct = TradeMarginTypeLabels::usesPercentage(state.marginViewMode);
    const bool amt = TradeMarginTypeLabels::usesAmount(state.marginViewMode);
    // A set, because the selection is asked once per row in the loops below.
    const QSet<QString> selected(state.selectedRowIds.cbegin(), state.selectedRowIds.cend());
    event = {};
    event.rowIds = state.selectedRowIds;
    event.viewMode = state.marginViewMode;
    // A kind the view mode does not use is never read from its texts, so its values stay unset in
    // the event.
    if (pct) {
        event.intradayMarginPercentage = realFromText(bulk.marginPct);
        event.carryForwardMarginPercentage = realFromText(bulk.cfMarginPct);
    }
    if (amt) {
        event.intradayMarginAmount = realFromText(bulk.marginAmt);
        event.carryForwardMarginAmount = realFromText(bulk.cfMarginAmt);
    }
    // A field that gave no value is skipped. Of those that did, 0 and 100 pass, while 12.5, -1 and
    // 101 are refused.
    for (const std::optional<double>& v : {event.intradayMarginPercentage, event.carryForwardMarginPercentage})
        if (v && (!marginIsWhole(*v) || *v < 0 || *v > 100))
            return kMarginPctMessage;
    // Amounts have no upper limit; only a negative or fractional one is refused.
    for (const std::optional<double>& v : {event.intradayMarginAmount, event.carryForwardMarginAmount})
        if (v && (*v < 0 || !marginIsWhole(*v)))
            return kMarginAmtMessage;
    // The percentages already held by the selected rows are checked as well, so a press with empty
    // bulk fields can still be refused, for example by a row at 120.
    if (pct)
        for (const UserTradeMargin& row : state.filteredMargins)
            if (selected.contains(row.id) &&
                (row.intradayMarginPercentage > 100 || row.carryForwardMarginPercentage > 100))
                return kMarginPctMessage;
    // One of a row's four margins with what the floor test needs: whether the view mode shows it,
    // its value, the parent's floor if there is one, and the name the message uses.
    struct Kind {
        bool shown;
        double value;
        std::optional<double> floor;
        const char* label;
    };
    // Rows are taken in table order and kinds in the order of the array, so the message names the
    // first breach only.
    for (const UserTradeMargin& row : state.filteredMargins) {
        if (!selected.contains(row.id))
            continue;
        const Kind kinds[] = {{pct, row.intradayMarginPercentage, row.parentMarginPct, "Margin (%)"},
                              {amt, row.intradayMarginAmount, row.parentMarginAmt, "Margin (Amt.)"},
                              {pct, row.carryForwardMarginPercentage, row.parentCfMarginPct, "CF Margin (%)"},
                              {amt, row.carryForwardMarginAmount, row.parentCfMarginAmt, "CF Margin (Amt.)"}};
        // A missing or zero floor sets no limit, and a value of 0 counts as not set and passes.
        // With a floor of 10, a value of 5 gives "Margin (%) cannot be less than parent floor
        // (10.0) for" and the exchange, while 10 itself passes.
        for (const Kind& k : kinds)
            if (k.shown && k.floor && *k.floor > 0 && k.value > 0 && k.value < *k.floor)
                return QString::fromLatin1(k.label) + QStringLiteral(" cannot be less than parent floor (") +
                       marginFloorText(*k.floor) + QStringLiteral(") for ") + row.exchange + QStringLiteral(".");
    }
    return std::nullopt;
}

// Uses the same column descriptions as the table on screen, but without the editor and header
// callbacks, since nothing is edited in an export. The presence of symbolExchange chooses the
// symbol level, and its text goes into the title.
ExportTable userTradeMarginExportTable(const QList<UserTradeMargin>& rows,
                                       const std::optional<QString>& symbolExchange) {
    const bool symbols = symbolExchange.has_value();
    std::vector<UserTradeMarginLook> looks;
    looks.reserve(std::size_t(rows.size()));
    for (const UserTradeMargin& row : rows)
        looks.push_back(
            {.margin = row, .type = TradeMarginSettingsUtil::normalizeMarginTypeLabel(row.marginTypeLabel)});
    return userTradeMarginColumns({.symbols = symbols})
        .exportTable(looks,
                     symbols ? QStringLiteral("Trade Margin - ") + *symbolExchange : QStringLiteral("Trade Margin"));
}

// One selected row of the "both" type is enough for the first wording, even when the view mode is
// a single kind. Rows outside the list passed in do not count.
QString userTradeMarginConfirmMessage(const UserTradeMarginState& state, const QList<UserTradeMargin>& shown) {
    bool both = state.marginViewMode == TradeMarginTypeLabels::both();
    const QSet<QString> selected(state.selectedRowIds.cbegin(), state.selectedRowIds.cend());
    for (const UserTradeMargin& row : shown)
        if (selected.contains(row.id) &&
            TradeMarginSettingsUtil::normalizeMarginTypeLabel(row.marginTypeLabel) == TradeMarginTypeLabels::both())
            both = true;
    return both ? QStringLiteral("Downline keeps type; rates below floors are raised (incl. CF).")
                : QStringLiteral("Downline types will match.");
}

// The widgets are all built before the state signal is connected and before the first render,
// because render touches the toolbar, the back row and the body without testing them for null.
UserTradeMarginTab::UserTradeMarginTab(std::shared_ptr<UserTradeMarginBloc> bloc, const User& user,
                                       std::shared_ptr<TableExportService> exporter, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_user(user), m_exporter(std::move(exporter)) {
    setObjectName(QStringLiteral("user_trade_margin_tab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    // This handler uses m_search, which is created further down; that works because it runs on a
    // click, after construction. The query is cleared directly as well, so the exchange level
    // comes back unfiltered whether or not the field reports being cleared by code.
    m_back = parts::addBackRow(this, m_layout, QStringLiteral("margin_back"), [this] {
        scheduleReset();
        m_search->clear();
        m_query.clear();
        m_bloc->add(CloseUserTradeMarginExchangeDetail{});
    });

    m_toolbar = new QWidget(this);
    auto* rows = new QVBoxLayout(m_toolbar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    m_modes = parts::viewModesBox(m_toolbar);
    first->addWidget(m_modes);
    m_apply = new CustomActionButton({.text = QStringLiteral("Apply"), .width = 90, .height = 36}, m_toolbar);
    m_apply->setObjectName(QStringLiteral("margin_apply"));
    connect(m_apply, &QAbstractButton::clicked, this, &UserTradeMarginTab::apply);
    m_undo =
        new CustomOutlinedActionButton({.text = QStringLiteral("Undo All"), .width = 100, .height = 36}, m_toolbar);
    m_undo->setObjectName(QStringLiteral("margin_undo"));
    connect(m_undo, &QAbstractButton::clicked, this, &UserTradeMarginTab::undoAll);
    m_count = parts::plainText(QString(), m_toolbar);
    m_count->setObjectName(QStringLiteral("margin_count"));
    // The search changes no bloc state, so no signal would follow; the handler has to call render
    // itself.
    m_search = parts::searchField(QStringLiteral("margin_search"), m_toolbar, [this](const QString& query) {
        m_query = query;
        render();
    });
    m_search->setPlaceholderText(QStringLiteral("Search"));
    first->addWidget(m_apply);
    first->addWidget(m_undo);
    first->addWidget(m_count);
    first->addStretch();
    // Without an exporter the button is not made at all, so exportRows is not reachable from the
    // toolbar.
    if (m_exporter) {
        auto* exportButton =
            new AnimatedExportButton([this] { return exportRows(TableExportService::Format::pdf); },
                                     [this] { return exportRows(TableExportService::Format::xlsx); }, m_toolbar);
        exportButton->setObjectName(QStringLiteral("margin_export"));
        first->addWidget(exportButton);
    }
    first->addWidget(m_search);
    rows->addLayout(first);
    m_bulkRow = new QWidget(m_toolbar);
    auto* second = new QHBoxLayout(m_bulkRow);
    second->setContentsMargins(0, 0, 0, 0);
    m_bulkPct = parts::bulkField(QStringLiteral("margin_bulk_pct"), QStringLiteral("Margin (%)"), m_bulkRow);
    m_bulkCfPct = parts::bulkField(QStringLiteral("margin_bulk_cf_pct"), QStringLiteral("CF Margin (%)"), m_bulkRow);
    m_bulkAmt = parts::bulkField(QStringLiteral("margin_bulk_amt"), QStringLiteral("Margin (Amt.)"), m_bulkRow);
    m_bulkCfAmt = parts::bulkField(QStringLiteral("margin_bulk_cf_amt"), QStringLiteral("CF Margin (Amt.)"), m_bulkRow);
    // The validators only limit what can be typed. The range and whole number rules are enforced
    // in userTradeMarginApplyCheck when Apply is pressed.
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct})
        f->setValidator(parts::numberValidator(true, f));
    for (QLineEdit* f : {m_bulkAmt, m_bulkCfAmt})
        f->setValidator(parts::numberValidator(false, f));
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct, m_bulkAmt, m_bulkCfAmt})
        second->addWidget(f);
    second->addStretch();
    rows->addWidget(m_bulkRow);
    m_layout->addWidget(m_toolbar);

    m_body =
        parts::addRowsBody(this, m_layout, QString(), QStringLiteral("margin_note"), QStringLiteral("margin_rows"));

    // The tab is the receiver, so Qt drops the connection when the tab is destroyed.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserTradeMarginTab::render);
    m_bloc->add(LoadUserTradeMargin{user.id, user.type});
    // Draws the state the bloc has right now, so the tab does not wait for the first change signal
    // to set its visibility and note.
    render();
}

// The bloc is closed here even if others still hold the shared pointer, so a bloc handed to this
// tab must not be expected to work after it.
UserTradeMarginTab::~UserTradeMarginTab() {
    m_bloc->close();
}

int UserTradeMarginTab::placedEditorCount() const {
    return m_body.editors->count();
}

// Returns an empty list until a state is loaded. The search compares with the name the current
// level shows: the symbol inside an exchange, the exchange name above it.
QList<UserTradeMargin> UserTradeMarginTab::shownRows() const {
    const UserTradeMarginState* state = m_bloc->loaded();
    if (!state)
        return {};
    const bool symbols = state->isInExchangeDetail;
    return parts::rowsNamed(state->filteredMargins, m_query,
                            [symbols](const UserTradeMargin& row) { return symbols ? row.symbol : row.exchange; });
}

// Sends nothing to the bloc: the bulk texts matter only at the moment apply reads them.
void UserTradeMarginTab::clearBulk() {
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct, m_bulkAmt, m_bulkCfAmt})
        f->clear();
}

// Called where the cells must take new contents for a reason other than typing: going back,
// opening an exchange, changing the view mode, undoing, and after a successful save. A plain
// refresh is not enough there, because it leaves a cell being typed into alone.
void UserTradeMarginTab::scheduleReset() {
    parts::scheduleReset(this, &m_resetPending, false, m_body.editors, [this] { render(); });
}

// Ends in one of three ways: a warning toast with nothing sent, an event sent at once for a
// client, or an event sent after the user confirms. A press during a running save is ignored.
void UserTradeMarginTab::apply() {
    const UserTradeMarginState* state = m_bloc->loaded();
    if (!state || state->isUpdating)
        return;
    // The check function makes this test too, but here it runs before the focus is dropped, so a
    // press with nothing selected leaves the focus where it was.
    if (!state->hasTableSelection()) {
        AppToast::show(this, {.message = kSelectItemsMessage, .tone = SnackBarTone::warning});
        return;
    }
    parts::dropFocus(this);
    UpdateUserTradeMargins event;
    // Positional initialisation in the order of the struct: percentage, amount, CF percentage, CF
    // amount. The toolbar lays the fields out in another order, with both percentages first.
    const UserTradeMarginBulkTexts bulk{m_bulkPct->text(), m_bulkAmt->text(), m_bulkCfPct->text(), m_bulkCfAmt->text()};
    if (const std::optional<QString> refusal = userTradeMarginApplyCheck(*state, bulk, event)) {
        AppToast::show(this, {.message = *refusal, .tone = SnackBarTone::warning});
        return;
    }
    // The question is about what happens to the downline's margins, so the client flow skips it.
    if (state->isClientUserDetailsFlow()) {
        m_bloc->add(std::move(event));
        return;
    }
    // The wording is worked out from the state and the searched rows as they are at the press,
    // before the question is shown.
    parts::addOnceConfirmed(this, m_bloc, std::move(event), userTradeMarginConfirmMessage(*state, shownRows()),
                            QStringLiteral("Apply trade margin?"));
}

// A coroutine that may outlive the tab. Whatever it needs from the tab is read before the wait,
// and no member is touched after it; the QPointer turns null if the widget is destroyed meanwhile.
QCoro::Task<void> UserTradeMarginTab::exportRows(TableExportService::Format format) {
    const QPointer<QWidget> self(this);
    const QList<UserTradeMargin> rows = shownRows();
    const UserTradeMarginState* state = m_bloc->loaded();
    ExportTable table; // none without rows: "No data to export"
    if (!rows.isEmpty() && state) {
        std::optional<QString> exchange;
        // A blank detail name falls back to the exchange of the first row, which exists because
        // the list was tested above. Outside the detail level the exchange stays unset and the
        // export is titled as the exchange level.
        if (state->isInExchangeDetail)
            exchange =
                state->detailExchangeName.trimmed().isEmpty() ? rows.first().exchange : state->detailExchangeName;
        table = userTradeMarginExportTable(rows, exchange);
    }
    // The service outlives the tab: the control awaits the file.
    auto running = UserDetailsTableExport::run(self, m_exporter, std::move(table), format);
    co_await running;
}

// The guard matches the condition under which render shows the button, so a late click on it does
// nothing.
void UserTradeMarginTab::undoAll() {
    const UserTradeMarginState* state = m_bloc->loaded();
    if (!state || !state->hasPendingEdits || state->isUpdating)
        return;
    parts::dropFocus(this);
    clearBulk();
    m_bloc->add(CancelUserTradeMarginChanges{});
    scheduleReset();
}

// The link in the table carries only a name, so the id is looked up by it. Both sides are trimmed
// and upper-cased, so " Abc " matches "ABC".
void UserTradeMarginTab::openExchange(const QString& name) {
    const UserTradeMarginState* state = m_bloc->loaded();
    if (!state)
        return;
    const QString key = name.trimmed().toUpper();
    qint64 id = 0;
    for (const UserTradeMargin& row : state->filteredMargins)
        if (row.exchange.trimmed().toUpper() == key) {
            id = row.exchangeId;
            break;
        }
    // Reached when no row matched and also when the matching row has no usable id; ids below 1
    // count as unresolved. The exchange list in the metadata is the second source.
    if (id < 1 && state->metadata)
        for (const UserTradeMarginExchangeOption& option : state->metadata->exchanges)
            if (option.exchangeName.trimmed().toUpper() == key) {
                id = option.exchangeId;
                break;
            }
    if (id < 1) {
        AppToast::show(this, {.message = QStringLiteral("Could not resolve exchange id for ") + name + u'.',
                              .tone = SnackBarTone::warning});
        return;
    }
    // The query was typed against exchange names. Left in place, it would filter the symbols of
    // the opened exchange and could hide them all.
    scheduleReset();
    m_search->clear();
    m_query.clear();
    m_bloc->add(OpenUserTradeMarginExchangeDetail{id, name});
}

// Turns a save's outcome into a toast. After an error the bulk texts and cells stay, so the user
// can correct them and press again; after a success they are cleared and the cells reset.
void UserTradeMarginTab::reactToMessages(const UserTradeMarginState& state) {
    const SaveOutcomeToast::News news =
        m_outcome.look(this, state.isUpdating, state.errorMessage, state.successMessage);
    if (news.error) {
        m_outcome.show(this, *state.errorMessage, SnackBarTone::error);
    } else if (news.success) {
        parts::dropFocus(this);
        clearBulk();
        scheduleReset();
        m_outcome.show(this, *state.successMessage, SnackBarTone::success);
    }
    // Sent last, once the messages have been read from the state, so that a shown message does not
    // stay behind in it.
    if (news.error || news.success)
        m_bloc->add(ClearUserTradeMarginActionMessage{});
}

// Runs on every state change and every search edit, so it must give the same result when repeated.
// Here state() gives the status at any time, while loaded() is null until there are margins to
// show.
void UserTradeMarginTab::render() {
    const UserTradeMarginState& any = m_bloc->state();
    const UserTradeMarginState* state = m_bloc->loaded();
    m_back.row->setVisible(state && state->isInExchangeDetail);
    m_toolbar->setVisible(state != nullptr);
    m_body.note->setVisible(state == nullptr);
    // Nothing below may run without a loaded state. The outcome tracker is told, the table is
    // hidden, and the note shows the loading text, the error or nothing.
    if (!state) {
        m_outcome.unloaded();
        m_body.table->hide();
        if (any.status == LoadStatus::loading)
            m_body.note->setText(QStringLiteral("Loading..."));
        else if (any.status == LoadStatus::failure)
            m_body.note->setText(QStringLiteral("Error: ") + any.errorMessage.value_or(QString()));
        else
            m_body.note->clear();
        return;
    }
    m_back.title->setText(QStringLiteral("Margin Settings (") + state->detailExchangeName + u')');

    // The view modes, rebuilt when they or the chosen one change.
    parts::showViewModes(m_modes, m_modeShown, state->availableViewModes(), state->marginViewMode,
                         QStringLiteral("Margin Type"), QStringLiteral("margin_view_modes"),
                         [this](const QString& mode) {
                             // The mode buttons outlive the render that made them, so the handler
                             // asks for the state at the time of the click instead of keeping this
                             // one. Choosing the mode already shown returns early and keeps the
                             // bulk texts.
                             const UserTradeMarginState* now = m_bloc->loaded();
                             if (!now || mode == now->marginViewMode)
                                 return;
                             // The next mode may hide some of the bulk fields; clearing them first
                             // means no hidden field keeps a text.
                             clearBulk();
                             scheduleReset();
                             m_search->clear();
                             m_query.clear();
                             m_bloc->add(ToggleUserTradeMarginViewMode{mode});
                         });
    const bool pct = TradeMarginTypeLabels::usesPercentage(state->marginViewMode);
    const bool amt = TradeMarginTypeLabels::usesAmount(state->marginViewMode);
    for (QLineEdit* f : {m_bulkPct, m_bulkCfPct})
        parts::showBulkField(f, pct);
    for (QLineEdit* f : {m_bulkAmt, m_bulkCfAmt})
        parts::showBulkField(f, amt);
    m_bulkRow->setVisible(pct || amt);
    m_apply->setLoading(state->isUpdating);
    m_undo->setVisible(state->hasPendingEdits && !state->isUpdating);
    // The rows are drawn before the messages are handled, so a toast and the events sent with it
    // follow a table that already shows this state.
    renderRows(*state);
    reactToMessages(*state);
}

// Gathers what the columns paint for one row. The selection is read from m_drawnRows, not from the
// state passed in, so renderRows must hand the new selection to begin before calling this.
UserTradeMarginTab::Look UserTradeMarginTab::lookOf(const UserTradeMarginState& state,
                                                    const UserTradeMargin& row) const {
    Look look;
    look.margin = row;
    // Only an exchange row at the upper level opens a detail, so only there is the name a link.
    look.link = row.isExchangeRow && !state.isInExchangeDetail;
    look.selected = m_drawnRows.selected().contains(row.id);
    look.applied = state.isRowApplied(row);
    // In the client flow the type shown also depends on the view mode and on the row's allowed
    // type. A change of mode can therefore alter a look whose row values are unchanged.
    look.type = state.isClientUserDetailsFlow()
                    ? TradeMarginSettingsUtil::displayMarginType(row.marginTypeLabel, state.marginViewMode,
                                                                 row.allowedMarginTypeLabel)
                    : TradeMarginSettingsUtil::normalizeMarginTypeLabel(row.marginTypeLabel);
    for (int k = 0; k < 4; ++k)
        look.sortValues[k] = userTradeMarginValue(row, k);
    return look;
}

// Ticks the rest if at least one shown row is unticked, and unticks all otherwise: with two of
// three rows ticked it sends true. Only the rows left by the search are named in the event.
void UserTradeMarginTab::toggleAll() {
    if (m_drawnRows.looks().empty())
        return;
    QStringList ids;
    bool all = true;
    for (const Look& look : m_drawnRows.looks()) {
        ids << look.margin.id;
        all = all && look.selected;
    }
    m_bloc->add(ToggleAllUserTradeMarginRows{ids, !all});
}

// Chooses between handing the table a new list with new columns and refreshing the rows in place.
// The second way keeps the existing editors, which matters because each keystroke in a cell leads
// back here.
void UserTradeMarginTab::renderRows(const UserTradeMarginState& state) {
    const QList<UserTradeMargin> shown = shownRows();
    const bool pct = TradeMarginTypeLabels::usesPercentage(state.marginViewMode);
    const bool amt = TradeMarginTypeLabels::usesAmount(state.marginViewMode);
    const bool symbols = state.isInExchangeDetail;
    m_count->setText(QStringLiteral("RECORD : %1").arg(shown.size()));
    const QSet<QString> selected(state.selectedRowIds.cbegin(), state.selectedRowIds.cend());

    // The shape: the level, the columns and the rows in order. Only a new shape hands the table
    // a new list; otherwise only the rows whose painted cells changed repaint.
    const bool newShape = m_drawnRows.begin(QString::number(symbols) + state.detailExchangeName + u'|' +
                                                state.marginViewMode + u'|' + m_query,
                                            shown, selected);
    // Looks depend on the view mode and user type as well as on the row, so if either changed,
    // equal row values do not prove an equal look. This has to be worked out before the two
    // members are overwritten.
    const bool sameInputs = !newShape && m_drawnMode == state.marginViewMode && m_drawnType == state.userType;
    m_drawnMode = state.marginViewMode;
    m_drawnType = state.userType;

    if (newShape) {
        std::vector<Look> looks;
        looks.reserve(std::size_t(shown.size()));
        for (const UserTradeMargin& row : shown)
            looks.push_back(lookOf(state, row));
        // Reads the drawn looks at paint time, so the header tick follows the selection without
        // new columns. An empty table starts from false; otherwise it would paint as fully ticked.
        HeaderContent selectAll{[this](QPainter& painter, const QRectF& cell, bool dark) {
                                    bool all = !m_drawnRows.looks().empty();
                                    for (const Look& look : m_drawnRows.looks())
                                        all = all && look.selected;
                                    TableSelectionCheckbox::paintOnHeader(painter, cell, all ? 1.0 : 0.0, dark);
                                },
                                [this] { toggleAll(); }};
        // The callbacks receive the row's key and look the row up on each call. They hold no row
        // themselves, so they stay right when refresh replaces the looks.
        m_columns = std::make_shared<const TableColumnDescriptions<Look>>(userTradeMarginColumns(
            {.symbols = symbols,
             .percentage = pct,
             .amount = amt,
             .selectAll = std::move(selectAll),
             .openExchange = [this](const QString& name) { openExchange(name); },
             .tickEditor = {.make = [this](const QString& rowKey,
                                           QWidget* parent) { return makeTickEditor(rowKey, parent); },
                            .refresh = [this](const QString& rowKey, QWidget* editor) { refreshTick(rowKey, editor); }},
             .valueEditor = [this](const QString& rowKey, int k,
                                   QWidget* parent) { return makeValueEditor(rowKey, k, parent); },
             .valueRefresh = [this](const QString& rowKey, int k,
                                    QWidget* editor) { refreshValue(rowKey, k, editor); }}));
        // The margin's id is the key under which the editors and the find calls below reach a row,
        // so ids must be unique within the list.
        m_drawnRows.handSelectable(
            *m_body.table, *m_body.editors, m_columns, std::move(looks),
            [](const Look& look) { return look.margin.id; }, this);
    } else {
        // The same rows: look again only at those whose values or selection changed.
        m_drawnRows.refresh(
            *m_body.table, shown, sameInputs, [](const Look& look) -> const UserTradeMargin& { return look.margin; },
            [&](const Look& held, const UserTradeMargin& row) {
                // The new look keeps the old sort values, so typing 50 over 5 in a sorted column
                // does not give the row a new place while the user is in it. The sort values are
                // taken afresh with the next new shape.
                Look next = lookOf(state, row);
                std::copy(std::begin(held.sortValues), std::end(held.sortValues), std::begin(next.sortValues));
                return next;
            });
    }

    // Has to follow the update of the looks, because refreshTick and refreshValue read their
    // values from there.
    m_body.editors->refresh();
    if (shown.isEmpty())
        m_body.note->setText(state.isInExchangeDetail ? QStringLiteral("No symbols found for the selected exchange.")
                                                      : QStringLiteral("No data found"));
    // Replaces the "nothing found" text just set: an exchange whose symbols are still being read
    // is not yet known to be empty.
    if (shown.isEmpty() && state.isLoadingDetail)
        m_body.note->setText(QStringLiteral("Loading..."));
    m_body.note->setVisible(shown.isEmpty());
    m_body.table->setVisible(!shown.isEmpty());
}

// Returns no editor when the key is not among the drawn rows. The box starts from the drawn
// selection, and a change goes to the bloc, whose next state brings it back through refreshTick.
QWidget* UserTradeMarginTab::makeTickEditor(const QString& rowKey, QWidget* parent) {
    if (!m_drawnRows.find(rowKey))
        return nullptr;
    QWidget* holder = parts::cellTick(QStringLiteral("margin_check_") + rowKey, parent, this, [this, rowKey](bool on) {
        m_bloc->add(ToggleUserTradeMarginRowSelection{rowKey, on});
    });
    refreshTick(rowKey, holder);
    return holder;
}

// Even k are percentages and odd k amounts, which decides how the cell is set up and how its text
// is read. The object name joins the level, the column and the id, as in "ex_pct_" followed by the
// id.
QWidget* UserTradeMarginTab::makeValueEditor(const QString& rowKey, int k, QWidget* parent) {
    const Look* found = m_drawnRows.find(rowKey);
    if (!found)
        return nullptr;
    const Look& look = *found;
    // The handler below captures this copy of the key and not the look, whose storage can be
    // replaced before the user types.
    const QString id = rowKey;
    const bool percent = k % 2 == 0;
    const QString prefix = look.link ? QStringLiteral("ex_") : QStringLiteral("sym_");
    QLineEdit* cell = nullptr;
    QWidget* holder = parts::cellField(prefix + kUserTradeMarginValueColumns[k] + u'_' + id, percent, parent, &cell);
    // Setting text from code does not emit textEdited, so filling the cell is not mistaken for an
    // edit by the user.
    cell->setText(userTradeMarginCellText(userTradeMarginValue(look.margin, k)));
    connect(cell, &QLineEdit::textEdited, this, [this, id, k, percent](const QString& text) {
        UpdateUserTradeMarginRowValue event;
        event.rowId = id;
        // Text that yields no number is sent as 0, so emptying a cell clears the margin. An amount
        // is trimmed and read as a whole number: " 250 " gives 250.
        bool ok = false;
        const qint64 whole = text.trimmed().toLongLong(&ok);
        const double v = percent ? realFromText(text).value_or(0) : (ok ? double(whole) : 0);
        (k == 0   ? event.intradayMarginPercentage
         : k == 1 ? event.intradayMarginAmount
         : k == 2 ? event.carryForwardMarginPercentage
                  : event.carryForwardMarginAmount) = v;
        m_bloc->add(std::move(event));
    });
    refreshValue(rowKey, k, holder);
    return holder;
}

// A key that is no longer drawn leaves the editor as it is. The box is set only when it differs
// from the drawn selection, so an ordinary refresh does not disturb it.
void UserTradeMarginTab::refreshTick(const QString& rowKey, QWidget* editor) const {
    const Look* found = m_drawnRows.find(rowKey);
    if (!found)
        return;
    if (auto* check = editor->findChild<QCheckBox*>(); check && check->isChecked() != found->selected)
        check->setChecked(found->selected);
}

void UserTradeMarginTab::refreshValue(const QString& rowKey, int k, QWidget* editor) const {
    const Look* found = m_drawnRows.find(rowKey);
    if (!found)
        return;
    const Look& look = *found;
    auto* cell = editor->findChild<QLineEdit*>();
    if (!cell)
        return;
    // A row without a hint gets an empty placeholder, so a hint from an earlier state does not
    // linger.
    const QString hint = marginHint(look.margin, k).value_or(QString());
    if (cell->placeholderText() != hint)
        cell->setPlaceholderText(hint);
    // A cell being typed into keeps its text: the holder's value follows it.
    UserSettingsCellEditors::show(cell, userTradeMarginCellText(userTradeMarginValue(look.margin, k)));
}

} // namespace brakenvale
