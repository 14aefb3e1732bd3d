/*
 * Lays out the date settings page and connects it to its bloc: the exchange choice, search, four
 * date pickers, import, update and a table with tickable rows. User actions become events on the
 * bloc, and each state it emits comes back through render(), which picks between placeholder and
 * table and then calls renderRows(). The page itself owns the chosen exchange and the ticked row
 * ids, so a change of ticks calls renderRows() directly without going through the bloc. Updates
 * and imports go through a dialog first, and their callbacks may run when the page is gone, so
 * they hold a guarded pointer.
 */
#include "features/symbol_settings/presentation/desktop/date_settings_page.h"

#include "core/utils/date_filter_defaults.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/symbol_settings/presentation/date_settings_bloc.h"
#include "features/symbol_settings/presentation/desktop/date_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/symbol_import_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::symbol_settings {

namespace {

void dspToast(QWidget* context, const QString& message, SnackBarTone tone) {
    AppToast::show(context, {.message = message, .tone = tone});
}

AppDatePicker* dspPicker(const QString& name, const QString& label, QWidget* parent) {
    AppDatePicker::Options options;
    options.label = label;
    options.startAtCurrentMonth = true;
    auto* picker = new AppDatePicker(options, parent);
    picker->setObjectName(name);
    // The picked day is written back to the picker, because update() later reads it from there
    // with selectedDate().
    QObject::connect(picker, &AppDatePicker::dateSelected, picker,
                     [picker](QDate date) { picker->setSelectedDate(date); });
    return picker;
}

} // namespace

DateSettingsPage::DateSettingsPage(std::shared_ptr<DateSettingsBloc> bloc, std::shared_ptr<SymbolMasterSource> source,
                                   FilePickerDialog* picker, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_source(std::move(source)), m_picker(picker) {
    setObjectName(QStringLiteral("dateSettingsPage"));
    // Becomes null once the page is destroyed. The callbacks handed to the debouncer, the table,
    // the columns and the dialogs test it before they touch the page.
    QPointer<DateSettingsPage> self(this);
    m_debouncer =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            // Text typed before an exchange is chosen starts no search.
            if (self && self->m_exchange)
                self->m_bloc->add(DateSettingsSearchChangedEvent{q});
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(10);
    auto* first = new QHBoxLayout;
    m_exchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 160, .height = 35, .label = QStringLiteral("Exchange")}, this);
    m_exchangeChoice->setObjectName(QStringLiteral("dateSettingsExchange"));
    first->addWidget(m_exchangeChoice, 0, Qt::AlignBottom);
    first->addStretch(1);
    const SearchAndCount searchAndCount =
        addSearchAndCount(first, 220, QStringLiteral("dateSettings"), this, Qt::AlignBottom);
    m_search = searchAndCount.search;
    m_recordCount = searchAndCount.count;
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    m_expiry = dspPicker(QStringLiteral("dateSettingsExpiry"), QStringLiteral("Expiry Date"), this);
    m_launch = dspPicker(QStringLiteral("dateSettingsLaunch"), QStringLiteral("Launch Date"), this);
    m_close = dspPicker(QStringLiteral("dateSettingsClose"), QStringLiteral("Close date"), this);
    m_cut = dspPicker(QStringLiteral("dateSettingsCut"), QStringLiteral("Cut date"), this);
    for (AppDatePicker* p : {m_expiry, m_launch, m_close, m_cut})
        second->addWidget(p, 0, Qt::AlignBottom);
    auto* import = new CustomActionButton({.text = QStringLiteral("Import"), .width = 110, .height = 35}, this);
    import->setObjectName(QStringLiteral("dateSettingsImport"));
    auto* update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 110, .height = 35}, this);
    update->setObjectName(QStringLiteral("dateSettingsUpdate"));
    second->addWidget(import, 0, Qt::AlignBottom);
    second->addWidget(update, 0, Qt::AlignBottom);
    second->addStretch(1);
    column->addLayout(second);

    ViewDataTableOptions options;
    options.stretchColumns = false;
    // The index is looked up in the list filtered just as renderRows() filters it, so index 2
    // means the third row of the chosen exchange. The two filters must stay alike, or a tap would
    // tick another row.
    options.onRowTap = [self](int index) {
        if (!self || !self->m_bloc->loaded())
            return;
        QList<DateSetting> shown;
        for (const DateSetting& row : self->m_bloc->loaded()->settings)
            if (self->m_exchange && row.exchange == *self->m_exchange)
                shown.append(row);
        if (index < 0 || index >= shown.size())
            return;
        const QString id = shown.at(index).id;
        // removeOne() returns false when the id was not ticked, which makes the tap a toggle.
        if (!self->m_selected.removeOne(id))
            self->m_selected.append(id);
        self->renderRows();
    };
    m_list = PagedTableBody::add(column, this, QStringLiteral("dateSettings"), std::move(options));

    HeaderContent header;
    header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
        // An empty table never shows the box as ticked. With 100 rows all ticked it is filled, and
        // it empties again when a further page brings the table to 200 rows.
        const bool all = self && self->m_list.table->model().rowCount() > 0 &&
                         self->m_selected.size() == self->m_list.table->model().rowCount();
        TableSelectionCheckbox::paintOnHeader(p, cell, all ? 1.0 : 0.0, dark);
    };
    header.onTap = [self] {
        if (!self || !self->m_bloc->loaded())
            return;
        // Ticks the rows loaded so far, not those on pages still to come. When as many ids are
        // ticked as there are rows, the tap clears them instead.
        QStringList ids;
        for (const DateSetting& row : self->m_bloc->loaded()->settings)
            if (self->m_exchange && row.exchange == *self->m_exchange)
                ids.append(row.id);
        self->m_selected = (!ids.isEmpty() && self->m_selected.size() == ids.size()) ? QStringList() : ids;
        self->renderRows();
    };
    // Shared because every row source made in renderRows() keeps its own hold on the descriptions.
    m_columns = std::make_shared<const TableColumnDescriptions<DateSetting>>(
        dateSettingColumns([self](const DateSetting& r) { return self && self->m_selected.contains(r.id); }, header));
    m_list.table->setColumns(m_columns->columns());

    connect(m_exchangeChoice, &AppDropdown::changed, this, [this](const QString& value) { chooseExchange(value); });
    // textEdited fires for typing only, so the clear() in chooseExchange() does not start a search
    // of its own.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_debouncer->onChanged(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_debouncer->submit(m_search->text()); });
    connect(import, &QAbstractButton::clicked, this, [this] { importSymbols(); });
    // The button variable of the same name hides the method here, hence the explicit this.
    connect(update, &QAbstractButton::clicked, this, [this] { this->update(); });
    connect(m_bloc.get(), &DateSettingsBloc::stateChanged, this, [this] {
        // Each state's message once.
        const DateSettingsState& s = m_bloc->state();
        // An update's success also has status loaded, so the message is what tells it apart from a
        // plain load.
        if (s.successMessage)
            dspToast(this, *s.successMessage, SnackBarTone::success);
        else if (s.status == LoadStatus::failure)
            dspToast(this, s.errorMessage.value_or(QString()), SnackBarTone::error);
        else if (s.status == LoadStatus::loaded && s.pageFailure)
            dspToast(this, *s.pageFailure, SnackBarTone::error);
        render();
    });
    // Drawn once from the bloc's present state, then the exchanges are requested. The connection
    // above already stands, so the states of that load reach render().
    render();
    m_bloc->add(LoadDateSettingsExchangesEvent{});
}

// The debouncer goes first, so that no delayed search is added to a bloc that is being closed. The
// bloc is closed here although it is held by a shared pointer, so its life as a working bloc ends
// with this page.
DateSettingsPage::~DateSettingsPage() {
    m_debouncer.reset();
    if (m_bloc)
        m_bloc->close();
}

void DateSettingsPage::chooseExchange(const QString& name) {
    // Choosing the current exchange again does nothing, so it neither reloads nor loses the ticks.
    if (name.isEmpty() || (m_exchange && *m_exchange == name))
        return;
    m_exchange = name;
    m_exchangeChoice->setValue(name);
    // Ticked ids belong to the previous exchange and must not reach an update of the new one. The
    // search starts over too, in step with the empty search text of the load below.
    m_selected.clear();
    m_search->clear();
    m_debouncer->reset();
    m_bloc->add(LoadDateSettingsEvent{name, QString()});
}

// Brings every widget in line with the bloc's state. The branches run from the exchange list to
// the rows: first whether there are exchanges to choose from, then whether one is chosen, and only
// then how the load of its rows went. The table shows when none of the placeholders applies.
void DateSettingsPage::render() {
    const DateSettingsState& s = m_bloc->state();
    m_exchangeChoice->setItems(s.exchanges);
    m_exchangeChoice->setEnabled(!s.isLoadingExchanges);
    // The chosen exchange counts only while the holder offers it.
    if (m_exchange && !s.exchanges.contains(*m_exchange) && !s.exchanges.isEmpty())
        m_exchange.reset();
    QString placeholder;
    bool table = false;
    const bool none = s.exchanges.isEmpty();
    if (s.isLoadingExchanges || (none && s.status == LoadStatus::loading))
        placeholder = QStringLiteral("Loading exchanges...");
    else if (s.status == LoadStatus::failure && none)
        placeholder = s.errorMessage.value_or(QString());
    else if (!m_exchange)
        placeholder = QString();
    else if (s.status == LoadStatus::loading)
        placeholder = QStringLiteral("Loading...");
    else if (s.status == LoadStatus::failure)
        placeholder = s.errorMessage.value_or(QString());
    else
        table = true;
    // Can be null while the table is shown: after an update's success the status is loaded but
    // loaded() gives nothing, so the table stays empty until the reload.
    const DateSettingsState* loaded = m_bloc->loaded();
    m_list.show(table, placeholder, table && loaded && loaded->isPageLoading);
    // Offered only when more rows exist and no page is on its way; the bloc refuses a second
    // request as well.
    offerNextPage(*m_list.table, loaded && loaded->hasMore && !loaded->isPageLoading, this,
                  [this] { m_bloc->add(LoadNextDateSettingsPageEvent{}); });
    // The number rises on each render without rows or with page 1 only, and stays the same from
    // page 2 on, where rows are added to a list already shown. A tick calls renderRows() alone and
    // leaves it unchanged.
    if (!loaded || loaded->page <= 1)
        ++m_generation;
    renderRows();
}

// Hands the table a fresh row source holding copies of the chosen exchange's rows. The record
// count is that of the rows loaded so far, not the server's total. Cells read the ticks as they
// are built, so this must run after every change to m_selected.
void DateSettingsPage::renderRows() {
    QList<DateSetting> shown;
    if (const DateSettingsState* loaded = m_bloc->loaded(); loaded && m_exchange)
        for (const DateSetting& row : loaded->settings)
            if (row.exchange == *m_exchange)
                shown.append(row);
    m_recordCount->setText(QStringLiteral("RECORD : ") + QString::number(shown.size()));
    TableRows<DateSetting>::Functions f;
    f.rowKey = [](const DateSetting& r) { return r.id; };
    f.cellBuilder = [columns = m_columns](const DateSetting& r, const ViewTableColumn& c) {
        return columns->cell(r, c);
    };
    f.sortValue = [columns = m_columns](const DateSetting& r, const QString& id) { return columns->sortKey(r, id); };
    m_list.table->setRows(
        std::make_shared<TableRows<DateSetting>>(std::vector<DateSetting>(shown.begin(), shown.end()), std::move(f)),
        m_generation);
    // The header's box is painted from the selection, so it needs a repaint of its own when only
    // ticks have changed.
    m_list.table->header().update();
}

// Checks the input, then asks for confirmation before anything is sent. It hides
// QWidget::update(), so a repaint of the page has to name the base class.
void DateSettingsPage::update() {
    if (m_selected.isEmpty()) {
        dspToast(this, QStringLiteral("Select at least one row to update."), SnackBarTone::error);
        return;
    }
    // Filled by position, so the pickers must stay in the order of the struct's fields.
    SymbolBulkDates dates{m_expiry->selectedDate(), m_launch->selectedDate(), m_close->selectedDate(),
                          m_cut->selectedDate()};
    // Equality with a default value means that no picker holds a date; a single picked one is
    // enough to go on.
    if (dates == SymbolBulkDates{}) {
        dspToast(this, QStringLiteral("Set at least one of Expiry, Launch, Close, or Cut date."), SnackBarTone::error);
        return;
    }
    QPointer<DateSettingsPage> self(this);
    // Ids and dates are copied when the dialog opens, so the update sends what was selected then,
    // whatever is ticked or picked afterwards.
    const QStringList ids = m_selected;
    ConfirmActionDialog::show(
        this, QStringLiteral("Are you sure you want to update?"),
        [self, ids, dates] {
            if (self)
                self->m_bloc->add(UpdateDateSettingsEvent{ids, dates});
        },
        QStringLiteral("Confirm Update"));
}

void DateSettingsPage::importSymbols() {
    if (!m_exchange) {
        dspToast(this, QStringLiteral("Please select an exchange."), SnackBarTone::error);
        return;
    }
    // The import is bound to the exchange chosen at this moment; the dialog and the reload after
    // it both use this copy.
    const QString exchange = *m_exchange;
    QPointer<DateSettingsPage> self(this);
    SymbolImportDialog::show(
        this, exchange, m_source, m_picker, [self, exchange](const SymbolExcelImportResult& r, bool byEarlierPress) {
            if (!self)
                return;
            // Loads from page 1, so that the table shows what the import changed. The message's
            // text and tone both come from the dialog's own reading of the result.
            self->m_bloc->add(LoadDateSettingsEvent{exchange, QString()});
            dspToast(self, SymbolImportDialog::successText(r, byEarlierPress), SymbolImportDialog::doneTone(r));
        });
}

} // namespace brakenvale::symbol_settings
