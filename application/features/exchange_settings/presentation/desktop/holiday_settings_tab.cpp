/*
 * Shows the exchange holidays held in the bloc's state as a table and turns clicks into bloc
 * events or dialogs. Choosing an exchange sends UpdateHolidayFiltersEvent, whose handler stores
 * the id and fetches the holidays; render() then draws what the state holds. The search is applied
 * here, in shownRows(), so typing sends no request. Ticks are kept as holiday ids in m_selected,
 * which the row boxes, the select-all box and both bulk actions share, so the methods that change
 * them end in render().
 */
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

HolidaySettingsTab::HolidaySettingsTab(ExchangeSettingsBloc* bloc, QWidget* parent)
    : ExchangeSettingsTab(bloc, parent) {
    setObjectName(QStringLiteral("holidaySettingsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* bar = new QHBoxLayout;
    m_exchange = new AppDropdown(
        {.hint = QStringLiteral("Select Exchange"), .value = QStringLiteral("All"), .width = 220}, this);
    m_exchange->setObjectName(QStringLiteral("holidayExchangeFilter"));
    connect(m_exchange, &AppDropdown::changed, this, [this](const QString& name) { chooseExchange(name); });
    bar->addWidget(m_exchange);
    bar->addStretch(1);
    m_bulkUpdate = new CustomActionButton({.text = QStringLiteral("Bulk Update"), .width = 140}, this);
    m_bulkUpdate->setObjectName(QStringLiteral("holidayBulkUpdate"));
    connect(m_bulkUpdate, &QAbstractButton::clicked, this, [this] { bulkUpdate(); });
    bar->addWidget(m_bulkUpdate);
    m_bulkDelete = new CustomActionButton(
        {.text = QStringLiteral("Bulk Delete"), .width = 140, .loadingText = QStringLiteral("Deleting...")}, this);
    m_bulkDelete->setObjectName(QStringLiteral("holidayBulkDelete"));
    connect(m_bulkDelete, &QAbstractButton::clicked, this, [this] { bulkDelete(); });
    bar->addWidget(m_bulkDelete);
    auto* add = new CustomActionButton({.text = QStringLiteral("Add Holiday"), .width = 140}, this);
    add->setObjectName(QStringLiteral("holidayAdd"));
    connect(add, &QAbstractButton::clicked, this, [this] { addHoliday(); });
    bar->addWidget(add);
    column->addLayout(bar);

    addBody(column);
    // m_table is first used after addBody(). The columns set below carry no hooks and are set
    // once; the cells come from the hooked description that render() builds anew.
    m_table->setObjectName(QStringLiteral("holidayTable"));
    m_table->setColumns(holidayColumns(selectColumn()).columns());
    // Runs last, because render() uses the dropdown, the bulk buttons and the table set up above.
    render();
}

// The caller must pass lower-case text, as nothing here changes its case. Ticks survive a new
// search, even on rows it hides.
void HolidaySettingsTab::setFilter(const QString& lowerCaseQuery) {
    if (m_filter == lowerCaseQuery)
        return;
    m_filter = lowerCaseQuery;
    render();
}

// Ticks go before the request, since their ids belong to the list shown before. The event without
// an id stores "no exchange" in the state, which render() shows as "All".
void HolidaySettingsTab::enter() {
    m_selected.clear();
    if (m_bloc)
        m_bloc->add(UpdateHolidayFiltersEvent{});
    render();
}

// Times are matched by the text holidayWallClockText() gives, so a search finds them as written
// there and not by their raw value. The order of the state's list is what the bulk actions use,
// not this filtered one.
QList<ExchangeHoliday> HolidaySettingsTab::shownRows() const {
    if (!m_bloc)
        return {};
    return espRowsMatching(m_bloc->state().holidays, m_filter, [](const ExchangeHoliday& h) {
        return QStringList{h.exchangeName, h.name, h.holidayDate, holidayWallClockText(h.startAtIst),
                           holidayWallClockText(h.endAtIst)};
    });
}

void HolidaySettingsTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    // Each success (a save, an edit, a delete) leaves nothing ticked.
    if (s.successMessage && !s.successMessage->isEmpty() && s.successMessage != m_lastSuccess)
        m_selected.clear();
    // Stored on each render, also when the message is empty again. A text that comes, is reset and
    // comes again therefore counts as a new success and clears the ticks a second time.
    m_lastSuccess = s.successMessage;

    QStringList names{QStringLiteral("All")};
    QString shown = QStringLiteral("All");
    // The test on "All" makes the first exchange with the chosen id win. When no listed exchange
    // has that id, the dropdown falls back to "All".
    for (const ExchangeSettingApiRecord& r : holidayExchanges(s.exchangeRecords)) {
        names.append(r.name);
        if (s.holidayExchangeId == r.id && shown == u"All")
            shown = r.name;
    }
    // render() runs often, so the items are replaced only when the names differ. m_exchangeNames
    // starts empty, which makes the first render fill them.
    if (names != m_exchangeNames) {
        m_exchangeNames = names;
        m_exchange->setItems(names);
    }
    if (m_exchange->options().value != shown)
        m_exchange->setValue(shown);
    const bool anyTicked = !m_selected.isEmpty();
    m_bulkUpdate->setVisible(anyTicked);
    m_bulkDelete->setVisible(anyTicked);
    m_bulkDelete->setLoading(s.holidayDeletingId.has_value());

    const QList<ExchangeHoliday> rows = shownRows();
    QString placeholder;
    if (s.holidaysLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    m_table->header().update();
    // While a placeholder shows, the hidden table keeps its former rows and the generation stays
    // as it is.
    if (!placeholder.isEmpty())
        return;

    ++m_generation;
    // The hooks are stored in the table's cells and may be called after the tab is gone; the
    // QPointer then reads null and they do nothing.
    QPointer<HolidaySettingsTab> self(this);
    HolidayColumnHooks hooks;
    // The ticks are taken as they are now, so a later change in m_selected reaches the cells only
    // through another render().
    hooks.ticked = m_selected;
    hooks.deleting = s.holidayDeletingId;
    hooks.toggle = [self](qint64 id) {
        if (self)
            self->toggle(id);
    };
    hooks.edit = [self](const ExchangeHoliday& h) {
        if (self && self->m_bloc)
            openExchangeHolidayDialog(self, self->m_bloc.data(), {.holidayIds = {h.id}, .initialHoliday = h});
    };
    hooks.remove = [self](const ExchangeHoliday& h) {
        if (self && self->m_bloc)
            openDeleteHolidayDialog(self, self->m_bloc.data(), h);
    };
    const TableColumnDescriptions<ExchangeHoliday> columns = holidayColumns(selectColumn(), std::move(hooks));
    TableRows<ExchangeHoliday>::Functions f;
    f.rowKey = [](const ExchangeHoliday& h) { return QString::number(h.id); };
    // Both functions hold their own copy of the column description, because the table calls them
    // after this method has returned.
    f.cellBuilder = [columns](const ExchangeHoliday& h, const ViewTableColumn& c) { return columns.cell(h, c); };
    f.sortValue = [columns](const ExchangeHoliday& h, const QString& id) { return columns.sortKey(h, id); };
    m_table->setRows(std::make_shared<TableRows<ExchangeHoliday>>(
                         std::vector<ExchangeHoliday>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

// The select-all box gets the filtered rows through a callback, so it judges the rows shown at the
// time and not those present when the column was made.
ViewTableColumn HolidaySettingsTab::selectColumn() {
    return espSelectColumn(
        44, this, [this] { return shownRows(); }, &m_selected, [this] { selectAll(); });
}

// QSet::remove() returns false when the id was absent, so one lookup decides between unticking and
// ticking.
void HolidaySettingsTab::toggle(qint64 id) {
    if (!m_selected.remove(id))
        m_selected.insert(id);
    render();
}

void HolidaySettingsTab::selectAll() {
    const QList<ExchangeHoliday> rows = shownRows();
    // Worked out before the set is cleared. With rows 1, 2 and 3 shown and 1 and 2 ticked, the
    // result is false and all three end up ticked; with all three ticked already, the set ends up
    // empty. With no rows it is false, and nothing gets ticked.
    const bool all = !rows.isEmpty() &&
                     std::all_of(rows.begin(), rows.end(), [this](const auto& h) { return m_selected.contains(h.id); });
    // Ticking replaces the selection with every row shown; unticking empties it.
    m_selected.clear();
    if (!all)
        for (const ExchangeHoliday& h : rows)
            m_selected.insert(h.id);
    render();
}

void HolidaySettingsTab::chooseExchange(const QString& name) {
    if (!m_bloc)
        return;
    m_selected.clear();
    // The simple dropdown's "All" row reports the empty text.
    if (name.isEmpty() || name == u"All") {
        m_bloc->add(UpdateHolidayFiltersEvent{});
        render();
        return;
    }
    // The first exchange with this name is used. If none has it, no event is sent and render()
    // puts the dropdown back to the exchange in the state.
    for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
        if (r.name == name) {
            m_bloc->add(UpdateHolidayFiltersEvent{r.id});
            break;
        }
    render();
}

void HolidaySettingsTab::addHoliday() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    HolidayDialogInputs inputs;
    // With "All" chosen there is no id, so the loop finds nothing and the dialog opens without a
    // preset exchange.
    inputs.initialExchangeId = s.holidayExchangeId;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords)
        if (s.holidayExchangeId == r.id) {
            inputs.initialExchangeName = r.name;
            break;
        }
    openExchangeHolidayDialog(this, m_bloc.data(), inputs);
}

void HolidaySettingsTab::bulkUpdate() {
    if (!m_bloc)
        return;
    HolidayDialogInputs inputs;
    // Walks the loaded holidays, not the filtered rows, so a ticked row hidden by the search is
    // included, while a ticked id no longer loaded is dropped. The first match in list order
    // supplies the dialog's starting values.
    for (const ExchangeHoliday& h : m_bloc->state().holidays) {
        if (!m_selected.contains(h.id))
            continue;
        if (!inputs.initialHoliday)
            inputs.initialHoliday = h;
        inputs.holidayIds.append(h.id);
    }
    if (!inputs.holidayIds.isEmpty())
        openExchangeHolidayDialog(this, m_bloc.data(), inputs);
}

void HolidaySettingsTab::bulkDelete() {
    if (!m_bloc || m_bloc->state().holidayDeletingId)
        return;
    // The ids are gathered before the question is asked, so ticks changed while it is open do not
    // alter what gets deleted.
    QList<qint64> ids;
    for (const ExchangeHoliday& h : m_bloc->state().holidays)
        if (h.id > 0 && m_selected.contains(h.id))
            ids.append(h.id);
    if (ids.isEmpty())
        return;
    // The answer may come after the bloc is gone, hence a guarded pointer and no use of the tab
    // itself.
    QPointer<ExchangeSettingsBloc> bloc = m_bloc;
    ConfirmActionDialog::show(
        this, QStringLiteral("This action cannot be undone."),
        [bloc, ids] {
            if (bloc)
                bloc->add(DeleteExchangeHolidayEvent{ids});
        },
        QStringLiteral("Are you sure you want to delete the selected holidays?"));
}

} // namespace brakenvale::exchange_settings
