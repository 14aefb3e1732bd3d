/*
 * Shows the change history of one activity category in a dialog, with filters, optional margin
 * tabs, a count and a table. The view's constructor builds the widgets, connects the holder's
 * change signal to render() and then starts the first fetch. From there the holder owns the loaded
 * data, while the view keeps only the filter choices and the tab. Filter, reset and paging
 * requests go to the holder, and render() brings the widgets in line with its state.
 */
#include "features/audit_reports/presentation/desktop/activity_detail_dialog.h"

#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/audit_reports/presentation/desktop/activity_date_field.h"
#include "features/audit_reports/presentation/desktop/activity_detail_columns.h"
#include "features/audit_reports/presentation/desktop/activity_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale {

CommonDialog* showActivityDetailDialog(QWidget* context, const ProfileActivityCategory& category,
                                       std::optional<qint64> profileId, ActivityDetailSources sources) {
    CommonDialogOptions dialog;
    dialog.title = category.activityName;
    // The key comes from the category alone, not the profile: opening the same category for
    // another profile while its dialog is open counts as a duplicate.
    dialog.duplicateKey = activityDetailDialogKey(category.key);
    dialog.preventDuplicate = true;
    dialog.width = 1000;
    dialog.height = 600;
    dialog.showButtons = false;
    const QString key = category.key;
    // The builder captures copies, so it doesn't depend on the caller's category reference or on
    // this function's arguments still being alive when it runs.
    dialog.contentBuilder = [key, profileId, sources](std::function<void()>) -> QWidget* {
        return new ActivityDetailView(key, profileId, sources);
    };
    return CommonDialog::show(context, std::move(dialog));
}

ActivityDetailView::ActivityDetailView(QString categoryKey, std::optional<qint64> profileId,
                                       ActivityDetailSources sources, QWidget* parent)
    : QWidget(parent), m_shape(activityDetailViewFor(categoryKey)) {
    setObjectName(QStringLiteral("activity_detail_view"));
    setProperty("view", m_shape.view);
    // A child of the view, so it is destroyed together with it.
    m_holder = new ActivityDetailHolder(sources.changes, sources.exchanges, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_filterBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_filterBar);
    bar->setContentsMargins(0, 0, 0, 0);
    if (m_shape.exchangeFilter) {
        AppDropdownOptions exchange;
        exchange.hint = QStringLiteral("Exchange");
        exchange.width = 200;
        m_exchangeField = new AppDropdown(exchange, m_filterBar);
        m_exchangeField->setObjectName(QStringLiteral("filter_exchange"));
        connect(m_exchangeField, &AppDropdown::changed, this, [this](const QString& value) {
            // An empty value from the dropdown means no exchange is chosen. Rendering here only
            // shows the choice in the field; the request waits for "View".
            m_exchange = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
            render();
        });
        bar->addWidget(m_exchangeField);
    }
    m_dates = activityDateField(m_filterBar, sources.today, true);
    // Picking a range only remembers it; "View" filters.
    connect(m_dates, &DateRangePickerButton::rangeSelected, this, [this](DateRange range) {
        // The field's own report of today's range arrives here too. That makes today the range
        // "View" sends if the user picks nothing, while the first fetch is started without a
        // range.
        m_range = range;
        m_dates->setSelectedRange(range);
    });
    bar->addWidget(m_dates);
    bar->addStretch(1);
    ViewResetButtons::Options buttons;
    buttons.onView = [this] { view(); };
    buttons.onReset = [this] { reset(); };
    bar->addWidget(new ViewResetButtons(buttons, m_filterBar));
    // Hidden until render() sees a loaded state.
    m_filterBar->setVisible(false);
    column->addWidget(m_filterBar);
    if (m_shape.marginTabs) {
        m_tabs = new AppTabBar({QStringLiteral("Intraday Margin"), QStringLiteral("Carry Forward Margin")}, 0,
                               {.style = AppTabBarStyle::underline}, this);
        m_tabs->setObjectName(QStringLiteral("margin_tabs"));
        m_tabs->setVisible(false);
        // Switching the tab sends nothing: the filters and the count stay.
        connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) {
            // The tab is stored first because render() reads it to pick the rows and their cell
            // columns. The table's headers are replaced before that, since they name the tab.
            m_tab = index;
            m_tabs->setSelectedIndex(index);
            m_table->setColumns(activityDetailColumns(m_shape, index).columns());
            render();
        });
        column->addWidget(m_tabs);
    }
    m_count = addActivityRecordCount(column, this);
    m_loader = new CardLoaderList(CardLoaderOptions{.itemCount = 8, .style = CardLoaderStyle::table}, this);
    // The same height as the table, so the layout keeps its size when one takes the other's place.
    m_loader->setFixedHeight(int(m_shape.tableHeight));
    column->addWidget(m_loader);
    m_message = activityMessageLabel(this);
    m_message->setObjectName(QStringLiteral("activity_detail_message"));
    column->addWidget(m_message, 1);
    ViewDataTableOptions table;
    table.columns = activityDetailColumns(m_shape, m_tab).columns();
    table.emptyMessage = QStringLiteral("Nothing to show yet");
    m_table = new ViewDataTable(table, this);
    m_table->setObjectName(QStringLiteral("activity_detail_table"));
    m_table->setFixedHeight(int(m_shape.tableHeight));
    column->addWidget(m_table);
    column->addStretch(1);
    // Connected before the fetch, so a change signalled while the fetch starts is not missed. The
    // widgets must exist by now, because render() uses the table, count, loader and message
    // without null checks.
    connect(m_holder, &ActivityDetailHolder::changed, this, &ActivityDetailView::render);
    m_holder->fetch(std::move(categoryKey), profileId);
}

void ActivityDetailView::view() {
    std::optional<QString> exchange;
    // The remembered exchange is sent only if the current state still lists it; otherwise the
    // request goes out with the range alone. For example, "NSE" is dropped when the names hold
    // only "MCX".
    if (m_shape.exchangeFilter && m_exchange && m_holder->state().exchangeNames.contains(*m_exchange))
        exchange = m_exchange;
    m_holder->filter({m_range, exchange});
}

// Clears the remembered choices before filtering, so a later "View" without a new pick sends no
// range and no exchange. The dropdown isn't touched here: render() empties it from the cleared
// choice.
void ActivityDetailView::reset() {
    m_range.reset();
    m_exchange.reset();
    m_dates->setSelectedRange(std::nullopt);
    m_holder->filter({});
}

void ActivityDetailView::render() {
    const ActivityDetailState& s = m_holder->state();
    const bool loaded = s.status == LoadStatus::loaded;
    m_loader->setVisible(s.status == LoadStatus::loading);
    m_message->setVisible(s.status == LoadStatus::failure);
    m_message->setText(s.message);
    m_filterBar->setVisible(loaded && m_shape.dateFilter);
    // The tab bar exists only in views with margin tabs, as the dropdown below exists only in
    // those with an exchange filter.
    if (m_tabs)
        m_tabs->setVisible(loaded);
    m_count->setVisible(loaded);
    m_count->setCount(int(s.total));
    m_table->setVisible(loaded);
    if (m_exchangeField) {
        // The items are set before the value, so that the value is chosen from the current names.
        // A remembered exchange missing from them shows as none but stays remembered, and appears
        // again if a later state lists it.
        m_exchangeField->setItems(s.exchangeNames);
        const bool shown = m_exchange && s.exchangeNames.contains(*m_exchange);
        m_exchangeField->setValue(shown ? m_exchange : std::nullopt);
    }
    // Outside the loaded state the table is hidden and its rows are left alone.
    if (!loaded)
        return;
    // Without margin tabs the common list is used; otherwise tab 0 takes the intraday rows and the
    // other tab the carry-forward ones. A list that isn't there yet counts as empty.
    const QList<ActivityDisplayRow>& rows = !m_shape.marginTabs ? s.rows
                                            : m_tab == 0        ? s.intradayRows.value_or(QList<ActivityDisplayRow>())
                                                         : s.carryForwardRows.value_or(QList<ActivityDisplayRow>());
    std::vector<ActivityShownRow> shown;
    shown.reserve(std::size_t(rows.size()));
    // The identity is worked out from the row and its position, and then serves as the table's row
    // key.
    for (qsizetype i = 0; i < rows.size(); ++i)
        shown.push_back({rows.at(i), activityRowIdentity(m_shape.identity, rows.at(i), int(i))});
    // Shared by the two functions below, which outlive this call inside the row source and keep
    // the descriptions alive with them. Built for the current tab, to match the headers set when
    // the tab was switched.
    auto columns =
        std::make_shared<const TableColumnDescriptions<ActivityShownRow>>(activityDetailColumns(m_shape, m_tab));
    TableRows<ActivityShownRow>::Functions fn;
    fn.rowKey = [](const ActivityShownRow& r) { return r.identity; };
    fn.cellBuilder = [columns](const ActivityShownRow& r, const ViewTableColumn& column) {
        return columns->cell(r, column);
    };
    fn.sortValue = [columns](const ActivityShownRow& r, const QString& column) { return columns->sortKey(r, column); };
    // Each set of rows gets a higher generation number than the one before, including when only
    // the tab or the exchange field changed.
    m_table->setRows(std::make_shared<TableRows<ActivityShownRow>>(std::move(shown), fn), ++m_generation);
    // A local copy lets the callback capture the holder alone and not the view.
    ActivityDetailHolder* holder = m_holder;
    // The next page is offered only while more is known to exist and none is being loaded, so it
    // is worked out anew at each loaded render.
    offerNextPage(*m_table, s.hasMore && !s.isLoadingMore, holder, [holder] { holder->loadMore(); });
}

} // namespace brakenvale
