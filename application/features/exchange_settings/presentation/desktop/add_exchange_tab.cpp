/*
 * Builds a form for creating an exchange and a table of the existing ones, both driven by a shared
 * bloc. User actions go out as bloc events, and the results come back through render, which
 * redraws from the bloc's state, and succeeded, which clears the form. The current search text
 * travels with the load, create, edit and delete requests. Callbacks that can run later hold
 * guarded pointers, because the tab or the bloc may be gone by then.
 */
#include "features/exchange_settings/presentation/desktop/add_exchange_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"

#include "core/utils/input_formatters.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::exchange_settings {

AddExchangeTab::AddExchangeTab(ExchangeSettingsBloc* bloc, QWidget* parent) : ExchangeSettingsTab(bloc, parent) {
    setObjectName(QStringLiteral("addExchangeTab"));
    QPointer<AddExchangeTab> self(this);
    // The delayed callback can fire after the tab or its bloc is gone, so both are checked before
    // the event is added.
    m_serverSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (self && self->m_bloc)
                self->m_bloc->add(LoadExchangeSettingsEvent{q.trimmed(), 100});
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* fields = new QHBoxLayout;
    m_name = espInput(QStringLiteral("exchangeName"), QStringLiteral("Exchange name"), 170, this, fields);
    bindInputFormatters(m_name, ExchangeSettingsInputFormatters::exchangeName());
    m_typeChoice = new AppDropdown({.hint = QStringLiteral("Type"),
                                    .value = m_type,
                                    .items = {QStringLiteral("INDIAN"), QStringLiteral("GLOBAL")},
                                    .width = 120,
                                    .height = 32},
                                   this);
    m_typeChoice->setObjectName(QStringLiteral("exchangeType"));
    // Hands over the address of m_type, the member addExchange reads for the new exchange's type.
    espKeepChoice(m_typeChoice, &m_type);
    fields->addWidget(m_typeChoice);
    m_sequence = espInput(QStringLiteral("exchangeSequence"), QStringLiteral("Sequence"), 100, this, fields);
    bindInputFormatters(m_sequence, ExchangeSettingsInputFormatters::exchangeSequence());
    m_add = new CustomActionButton(
        {.text = QStringLiteral("Add"), .width = 88, .height = 32, .loadingText = QStringLiteral("Adding...")}, this);
    m_add->setObjectName(QStringLiteral("exchangeAdd"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { addExchange(); });
    fields->addWidget(m_add);
    fields->addStretch(1);
    m_search = espSearch(QStringLiteral("exchangeAddSearch"), this, fields);
    // textEdited reports typing only, so text set by code starts no search. Typing goes through
    // the delay, while Enter submits the field's current text.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_serverSearch->onChanged(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_serverSearch->submit(m_search->text()); });
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("addExchangeRecordCount"));
    fields->addWidget(m_count);
    column->addLayout(fields);
    m_schedule = new ExchangeScheduleForm(QStringLiteral("exchange"), this);
    column->addWidget(m_schedule);
    addBody(column);
    // Only the column headings matter here, so no actions are passed. render builds the same
    // columns again with the edit, delete and busy functions for the cells.
    m_table->setColumns(addExchangeColumns().columns());
}

AddExchangeTab::~AddExchangeTab() {
    // m_serverSearch is declared first and would otherwise be destroyed after the tab's other
    // members. Resetting it here ends it while they still exist.
    m_serverSearch.reset();
}

// Trimmed, so a field holding only blanks counts as no search.
QString AddExchangeTab::search() const {
    return m_search->text().trimmed();
}

void AddExchangeTab::enter() {
    // The list is searched on the server.
    if (m_bloc)
        m_bloc->add(LoadExchangeSettingsEvent{search(), 100});
}

// Clears the inputs after a success reported while the tab is shown, except for a created symbol,
// which belongs to another form. The chosen type and the search text stay.
void AddExchangeTab::succeeded(const ExchangeSettingsState& state, bool shown) {
    if (shown && !state.symbolCreateSucceeded) {
        m_name->clear();
        m_sequence->clear();
        m_schedule->clear();
    }
}

// Checks name, sequence and schedule in that order and stops at the first refusal with a warning,
// so one message is shown at a time. The event is added only after the user confirms.
void AddExchangeTab::addExchange() {
    const QString name = m_name->text().trimmed();
    if (!ExchangeSettingsInputFormatters::isValidExchangeName(name)) {
        espWarn(this, QStringLiteral("Exchange name must contain letters/symbols only (no numbers)."));
        return;
    }
    const QString sequence = m_sequence->text().trimmed();
    // This check has to come before the toInt below, which would turn text that is no number into
    // 0 without a word.
    if (!ExchangeSettingsInputFormatters::isValidExchangeSequence(sequence)) {
        espWarn(this, QStringLiteral("Sequence must be a number from 1 to 100."));
        return;
    }
    const ExchangeMarketScheduleInput schedule = m_schedule->input();
    // validate answers with the text for the user, and an empty optional means the schedule is
    // accepted.
    if (const std::optional<QString> refused = schedule.validate()) {
        espWarn(this, *refused);
        return;
    }
    QPointer<AddExchangeTab> self(this);
    ConfirmActionDialog::confirmAdd(this, [self, name, sequence, schedule] {
        // Name, sequence and schedule are the copies that passed the checks. Type and search are
        // read from the tab at this moment, which is why the tab itself must still exist.
        if (self && self->m_bloc)
            self->m_bloc->add(CreateExchangeEvent{name, self->m_type, sequence.toInt(), self->search(), schedule});
    });
}

void AddExchangeTab::openDelete(const ExchangeSettingApiRecord& record) {
    if (!m_bloc)
        return;
    QPointer<ExchangeSettingsBloc> bloc = m_bloc;
    // The id and the search are copied when the dialog opens, so neither the record nor the tab is
    // needed once the remark is given. The first function is true only while this very exchange is
    // being deleted: with id 7, a running deletion of 8 or none at all gives false.
    espOpenRemarkDelete(
        this, m_bloc.data(), QStringLiteral("Delete Exchange"), record.name, QStringLiteral("exchangeDeleteRemarkEdit"),
        [id = record.id](const ExchangeSettingsState& s) { return s.exchangeDeletingId == id; },
        [bloc, id = record.id, search = search()](const QString& remark) {
            if (bloc)
                bloc->add(DeleteExchangeEvent{id, remark, search});
        });
}

// Redraws everything from the bloc's current state and keeps nothing from the previous call except
// the generation count.
void AddExchangeTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    // Set before the early return below, so the button also follows the state while the list is
    // empty.
    m_add->setLoading(s.createExchangeSubmitting);
    // The exchanges that exist: a deleted one has nothing left to edit or delete, and the Market
    // Timing tab leaves it out too, so both tabs count the same exchanges.
    QList<ExchangeSettingApiRecord> records;
    for (const ExchangeSettingApiRecord& record : s.exchangeRecords)
        if (!record.isDeleted)
            records.append(record);
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(records.size()));
    // A reload with rows already present keeps them on screen. Loading is shown only when there is
    // nothing else to show.
    const bool loading = s.status == LoadStatus::loading && records.isEmpty();
    if (!showPlaceholder(loading             ? QStringLiteral("Loading...")
                         : records.isEmpty() ? QStringLiteral("No exchanges found")
                                             : QString()))
        return;

    // Raised only when rows are handed to the table, so a call that ends at the placeholder leaves
    // it unchanged.
    ++m_generation;
    QPointer<AddExchangeTab> self(this);
    // The table's functions outlive this call, so they get copies of the ids, not references into
    // the state. An empty optional equals no id: with 7 updating and nothing deleting, row 7 is
    // busy and row 8 is not.
    const std::optional<qint64> updating = s.exchangeUpdatingId;
    const std::optional<qint64> deleting = s.exchangeDeletingId;
    const TableColumnDescriptions<ExchangeSettingApiRecord> columns = addExchangeColumns(
        {.edit =
             [self](const ExchangeSettingApiRecord& r) {
                 if (self && self->m_bloc)
                     openEditExchangeDialog(self, self->m_bloc.data(), r, self->search());
             },
         .remove =
             [self](const ExchangeSettingApiRecord& r) {
                 if (self && self->m_bloc)
                     self->openDelete(r);
             },
         .busy = [updating,
                  deleting](const ExchangeSettingApiRecord& r) { return updating == r.id || deleting == r.id; }});
    TableRows<ExchangeSettingApiRecord>::Functions f;
    // The id identifies a row, so it keeps its key when the exchange is renamed or moves in the
    // list.
    f.rowKey = [](const ExchangeSettingApiRecord& r) { return QString::number(r.id); };
    // columns is a local, so this function and the sort function each capture their own copy.
    f.cellBuilder = [columns](const ExchangeSettingApiRecord& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    f.sortValue = [columns](const ExchangeSettingApiRecord& r, const QString& id) { return columns.sortKey(r, id); };
    // The records are copied into the row source, so later changes to the bloc's state do not
    // reach rows already on display.
    m_table->setRows(std::make_shared<TableRows<ExchangeSettingApiRecord>>(
                         std::vector<ExchangeSettingApiRecord>(records.begin(), records.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
