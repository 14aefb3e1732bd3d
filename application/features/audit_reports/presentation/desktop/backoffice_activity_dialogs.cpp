/*
 * Builds the dialog that shows one back-office category's change log, and holds the view used for
 * exchange settings. Other categories get a ChangeLogPanel whose options are filled from the
 * dialog shape. In the exchange settings view the dates, the tabs and the two buttons end in
 * load(), which draws the waiting state and starts run(); run() stores the answer if no newer load
 * has begun, then calls render(). Choosing an exchange only calls render(), since that filter
 * works on the records already held.
 */
#include "features/audit_reports/presentation/desktop/backoffice_activity_dialogs.h"

#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/audit_reports/presentation/desktop/activity_date_field.h"
#include "features/audit_reports/presentation/desktop/activity_view_parts.h"
#include "features/audit_reports/presentation/desktop/backoffice_activity_columns.h"
#include "features/audit_reports/presentation/desktop/change_log_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The trade-setting dialog's margin mode, shared by its panel's functions for the dialog's life.
struct MarginMode {
    // False stands for "Percentage Wise", the choice a newly opened dialog starts with.
    bool amount = false;
};

// Builds the radio group for the "margin" tab and returns null for other tabs, which the panel
// takes as no control. The panel deletes and rebuilds the group on a tab change, so the choice
// lives in `mode`: leaving the tab with "Amount Wise" chosen and coming back shows it chosen
// again.
QWidget* marginModeControls(QWidget* parent, const QString& tab, std::function<void()> reload,
                            std::shared_ptr<MarginMode> mode, std::function<void()> relabel) {
    if (tab != u"margin")
        return nullptr;
    const QString pct = QStringLiteral("Percentage Wise");
    const QString amt = QStringLiteral("Amount Wise");
    auto* group = new AppRadioGroup({RadioOption{pct, pct}, RadioOption{amt, amt}}, mode->amount ? amt : pct,
                                    {.spacing = 16}, parent);
    group->setObjectName(QStringLiteral("margin_mode"));
    QObject::connect(group, &AppRadioGroup::chosen, group, [group, mode, reload, relabel, amt](const QVariant& v) {
        // An invalid value carries no choice; reading it as text would switch the mode to
        // percentage.
        if (!v.isValid())
            return;
        // The mode is written before relabel(), because the panel's column and field name
        // functions read it when called. The held rows are then redrawn under the new columns at
        // once, while the reload waits for the event loop; `group` is the timer's context, so
        // deleting the group first cancels that reload.
        mode->amount = v.toString() == amt;
        group->setGroupValue(v);
        relabel();
        // After the next frame, a fresh load of page 1 with the new field name.
        QTimer::singleShot(0, group, reload);
    });
    return group;
}

} // namespace

CommonDialog* showBackOfficeActivityDetailDialog(QWidget* context, const BackOfficeActivityReport& category,
                                                 BackOfficeChangesLoad load, TodayFn today) {
    const BackOfficeDialogShape& shape = backOfficeDialogFor(category);
    CommonDialogOptions dialog;
    dialog.title = backOfficeDialogTitle(shape, category);
    dialog.duplicateKey = backOfficeDialogKey(shape, category);
    dialog.preventDuplicate = true;
    dialog.width = shape.width;
    dialog.height = shape.height;
    dialog.showButtons = false;
    dialog.scrollable = shape.scrollable;
    // This shape has its own view, so the panel settings read further down, such as the margin
    // mode and the empty message, have no effect on it.
    if (shape.exchangeSettings) {
        dialog.contentBuilder = [category, load, today](std::function<void()>) -> QWidget* {
            return new ExchangeSettingsActivityView(category, load, today);
        };
        return CommonDialog::show(context, std::move(dialog));
    }
    // The panel's functions keep this pointer for as long as the panel lives, so the shape that
    // backOfficeDialogFor refers to must outlive the dialog.
    const BackOfficeDialogShape* row = &shape;
    dialog.contentBuilder = [row, category, load, today](std::function<void()>) -> QWidget* {
        auto mode = std::make_shared<MarginMode>();
        // The panel's constructor already calls extraFilters, before `panel` has a value. The
        // filters therefore get this shared holder, filled once the panel exists; its QPointer
        // turns null when the panel is deleted.
        auto panelRef = std::make_shared<QPointer<ChangeLogPanel>>();
        ChangeLogPanelOptions o;
        o.category = backOfficeCategorySent(*row, category);
        o.subcategories = backOfficeDialogTabs(*row, category);
        // The mode is read on each call, not captured as a value, so refreshColumns() picks up a
        // changed radio choice.
        o.columnsFor = [row, mode](const QString& tab) { return backOfficeChangeColumns(*row, tab, mode->amount); };
        if (row->marginMode) {
            o.fieldNameFor = [row, mode](const QString& tab) { return backOfficeFieldName(*row, tab, mode->amount); };
            o.extraFilters = [mode, panelRef](QWidget* parent, const QString& tab, std::function<void()> reload) {
                return marginModeControls(parent, tab, std::move(reload), mode, [panelRef] {
                    if (*panelRef)
                        (*panelRef)->refreshColumns();
                });
            };
        }
        o.emptyMessage = row->emptyMessage;
        o.defaultToToday = row->defaultToToday;
        // In a scrollable dialog the panel keeps its starting table height and leaves the
        // scrolling to the dialog, instead of fitting the table to its own height.
        o.unboundedHeight = row->scrollable;
        o.load = load;
        o.today = today;
        auto* panel = new ChangeLogPanel(std::move(o));
        panel->setObjectName(QStringLiteral("change_log_panel_") + row->dialog);
        *panelRef = panel;
        return panel;
    };
    return CommonDialog::show(context, std::move(dialog));
}

// The tabs come from m_category, not from the parameter, which has been moved from by then. This
// relies on m_category being declared before m_tabs.
ExchangeSettingsActivityView::ExchangeSettingsActivityView(BackOfficeActivityReport category,
                                                           BackOfficeChangesLoad loader, TodayFn today, QWidget* parent)
    : QWidget(parent), m_category(std::move(category)), m_load(std::move(loader)),
      m_tabs(exchangeSettingsTabs(m_category)) {
    setObjectName(QStringLiteral("exchange_settings_activity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* bar = new QHBoxLayout();
    m_dates = activityDateField(this, std::move(today), true);
    connect(m_dates, &DateRangePickerButton::rangeSelected, this, [this](DateRange range) {
        m_range = range;
        m_dates->setSelectedRange(range);
        load();
    });
    bar->addWidget(m_dates);
    bar->addStretch(1);
    ViewResetButtons::Options buttons;
    buttons.onView = [this] { load(); };
    // Drops the dates and the exchange but keeps the selected tab; the load that follows sends no
    // date limits.
    buttons.onReset = [this] {
        m_range.reset();
        m_dates->setSelectedRange(std::nullopt);
        m_exchange.clear();
        load();
    };
    bar->addWidget(new ViewResetButtons(buttons, this));
    column->addLayout(bar);
    QStringList labels;
    for (const BackOfficeActivitySubcategory& t : m_tabs)
        labels.append(exchangeSettingsTabLabel(t));
    m_tabBar = new AppTabBar(labels, 0, {.style = AppTabBarStyle::underline}, this);
    m_tabBar->setObjectName(QStringLiteral("exchange_settings_tabs"));
    connect(m_tabBar, &AppTabBar::tabChanged, this, [this](int index) {
        // Ignores the tab already shown as well as indexes outside the list, so a repeated signal
        // starts no second load.
        if (index == m_tabIndex || index < 0 || index >= m_tabs.size())
            return;
        m_tabIndex = index;
        m_tabBar->setSelectedIndex(index);
        // The exchange was picked from the old tab's records. It and the columns must change
        // before load(), which renders straight away using both.
        m_exchange.clear();
        m_columns = exchangeSettingsChangeColumns(currentTab());
        m_table->setColumns(m_columns.columns());
        load();
    });
    column->addWidget(m_tabBar);
    AppDropdownOptions exchange;
    exchange.hint = QStringLiteral("Exchange");
    exchange.label = QStringLiteral("Exchange");
    exchange.width = 200;
    m_exchangeField = new AppDropdown(exchange, this);
    m_exchangeField->setObjectName(QStringLiteral("filter_exchange"));
    connect(m_exchangeField, &AppDropdown::changed, this, [this](const QString& value) {
        m_exchange = value;
        render();
    });
    auto* exchangeRow = new QHBoxLayout();
    exchangeRow->addWidget(m_exchangeField);
    exchangeRow->addStretch(1);
    column->addLayout(exchangeRow);
    m_count = addActivityRecordCount(column, this);
    m_loader = new CardLoaderList(CardLoaderOptions{.itemCount = 5, .style = CardLoaderStyle::table}, this);
    column->addWidget(m_loader, 1);
    m_errorLabel = activityMessageLabel(this);
    column->addWidget(m_errorLabel, 1);
    m_columns = exchangeSettingsChangeColumns(currentTab());
    ViewDataTableOptions table;
    table.columns = m_columns.columns();
    table.emptyMessage = QStringLiteral("No exchange settings activity found");
    m_table = new ViewDataTable(table, this);
    m_table->setObjectName(QStringLiteral("exchange_settings_table"));
    column->addWidget(m_table, 1);
    // Comes last because load() calls render(), which uses the dropdown, count, loader, error
    // label and table without null checks.
    load();
}

QString ExchangeSettingsActivityView::currentTab() const {
    // With no tabs the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (m_tabs.isEmpty())
        return {};
    return m_tabs.at(std::clamp(m_tabIndex, 0, int(m_tabs.size()) - 1)).key;
}

QList<BackOfficeActivityChange> ExchangeSettingsActivityView::visibleRecords() const {
    return exchangeSettingsHasExchangeFilter(currentTab()) ? exchangeSettingsVisible(m_records, m_exchange) : m_records;
}

// Draws the waiting state first, then asks for page 1 of the current tab. The old records stay in
// m_records until the answer comes, hidden behind the loader.
void ExchangeSettingsActivityView::load() {
    m_loading = true;
    m_error.reset();
    render();
    BackOfficeChangesQuery q;
    q.category = m_category.key.isEmpty() ? QStringLiteral("exchange_settings") : m_category.key;
    if (m_range) {
        q.from = m_range->start;
        q.to = m_range->end;
    }
    q.subcategory = currentTab();
    q.pageNumber = 1;
    // Raising the generation here outdates the loads still running. The returned task can be
    // dropped, as a QCoro coroutine starts at once and runs on without it.
    [[maybe_unused]] auto loading = run(QPointer<ExchangeSettingsActivityView>(this), ++m_generation, std::move(q));
}

// Static, with a QPointer, because the view may be deleted while the request is awaited. `self` is
// used unchecked only before the first suspension, when load() has just passed a live view.
QCoro::Task<> ExchangeSettingsActivityView::run(QPointer<ExchangeSettingsActivityView> self, quint64 generation,
                                                BackOfficeChangesQuery q) {
    auto request = self->m_load(std::move(q));
    const Result<BackOfficeActivityChangePage> answer = co_await request;
    // Only the newest load applies: an older one (the opening's undated list) never replaces it.
    if (!self || self->m_generation != generation)
        co_return;
    // Reached only by the newest load, so an overtaken answer cannot hide the loader early.
    self->m_loading = false;
    if (answer.isFailure()) {
        self->m_error = answer.failure().message();
        self->m_records.clear();
    } else {
        self->m_records = answer.value().items;
    }
    self->render();
}

void ExchangeSettingsActivityView::render() {
    const bool filter = exchangeSettingsHasExchangeFilter(currentTab());
    m_exchangeField->setVisible(filter);
    if (filter) {
        // The choices come from all records, not the visible ones; otherwise picking one exchange
        // would remove the others from the list.
        m_exchangeField->setItems(exchangeSettingsOptions(m_records));
        m_exchangeField->setValue(m_exchange.isEmpty() ? std::nullopt : std::optional<QString>(m_exchange));
    }
    const QList<BackOfficeActivityChange> visible = visibleRecords();
    // Counts the rows left after the exchange filter: 40 records with 12 visible show 12, and 0
    // while loading or after an error.
    m_count->setCount(m_loading || m_error ? 0 : int(visible.size()));
    m_loader->setVisible(m_loading);
    m_errorLabel->setVisible(!m_loading && m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_table->setVisible(!m_loading && !m_error);
    TableRows<BackOfficeActivityChange>::Functions fn;
    fn.rowKey = [](const BackOfficeActivityChange& c) { return c.id; };
    // The columns are copied into the functions, so rows already handed over keep matching cells
    // when a tab change replaces m_columns.
    fn.cellBuilder = [columns = m_columns](const BackOfficeActivityChange& c, const ViewTableColumn& column) {
        return columns.cell(c, column);
    };
    fn.sortValue = [columns = m_columns](const BackOfficeActivityChange& c, const QString& column) {
        return columns.sortKey(c, column);
    };
    m_table->setRows(std::make_shared<TableRows<BackOfficeActivityChange>>(
                         std::vector<BackOfficeActivityChange>(visible.cbegin(), visible.cend()), fn),
                     ++m_tableGeneration);
}

} // namespace brakenvale
