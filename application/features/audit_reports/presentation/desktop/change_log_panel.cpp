/*
 * Shows a paged change log with dates, optional tabs, optional extra filters and a table. Each
 * trigger ends in load(), which takes a ticket from the model and starts run(); the answer goes
 * into the model, then into the table, and render() sets what is visible. A fresh load replaces
 * the row source through showRows(), while a further page is added to the source in place. The
 * model holds the paging state, and m_tab decides the query, the columns and the extra control.
 */
#include "features/audit_reports/presentation/desktop/change_log_panel.h"

#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/live_table_rows.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/audit_reports/presentation/desktop/activity_date_field.h"
#include "features/audit_reports/presentation/desktop/activity_view_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {

// A shown change with its row key: its merge key, else its identity and a serial of its own
// (changes without an id never merge, so each keeps its own row).
struct ChangeLogShownRow {
    BackOfficeActivityChange change;
    QString key;
};

namespace {
using ShownChanges = LiveTableRows<ChangeLogShownRow>;
} // namespace

ChangeLogPanel::ChangeLogPanel(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("change_log_panel"));
    // Without subcategories m_tab stays empty, so the query names no subcategory and no field name
    // is set.
    if (!m_options.subcategories.isEmpty())
        m_tab = m_options.subcategories.first().key;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* bar = new QHBoxLayout();
    m_dates = activityDateField(this, m_options.today, m_options.defaultToToday);
    connect(m_dates, &DateRangePickerButton::rangeSelected, this, [this](DateRange range) {
        m_range = range;
        m_dates->setSelectedRange(range);
        load(false);
    });
    bar->addWidget(m_dates);
    bar->addStretch(1);
    ViewResetButtons::Options buttons;
    buttons.onView = [this] { load(false); };
    buttons.onReset = [this] {
        m_range.reset();
        m_dates->setSelectedRange(std::nullopt);
        load(false);
    };
    m_buttons = new ViewResetButtons(buttons, this);
    bar->addWidget(m_buttons);
    column->addLayout(bar);

    if (!m_options.subcategories.isEmpty()) {
        QStringList labels;
        for (const BackOfficeActivitySubcategory& s : m_options.subcategories)
            labels.append(s.label);
        m_tabs = new AppTabBar(labels, 0, {.style = AppTabBarStyle::underline}, this);
        m_tabs->setObjectName(QStringLiteral("change_log_tabs"));
        connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) {
            // Limits the index to the tabs there are: with 3 tabs, 7 becomes 2 and -1 becomes 0.
            // The bar exists only when there are tabs, so the upper bound is at least 0.
            const int clamped = std::clamp(index, 0, int(m_options.subcategories.size()) - 1);
            if (clamped == m_tabIndex)
                return;
            m_tabIndex = clamped;
            // Must come before the calls below, which all read m_tab: the extra control, then the
            // columns, then the query.
            m_tab = m_options.subcategories.at(clamped).key;
            m_tabs->setSelectedIndex(clamped);
            buildExtra();
            refreshColumns();
            load(false);
        });
        column->addWidget(m_tabs);
    }
    m_extraHost = new QWidget(this);
    auto* extraRow = new QHBoxLayout(m_extraHost);
    extraRow->setContentsMargins(0, 0, 0, 0);
    m_extraHost->setVisible(bool(m_options.extraFilters));
    column->addWidget(m_extraHost);
    // The table does not exist yet, so the extraFilters function may keep the reload function it
    // is given but must not call it straight away.
    buildExtra();

    m_count = addActivityRecordCount(column, this);

    m_box = new QWidget(this);
    auto* boxColumn = new QVBoxLayout(m_box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    m_loader = new CardLoaderList(CardLoaderOptions{.itemCount = 5, .style = CardLoaderStyle::table}, m_box);
    boxColumn->addWidget(m_loader, 1);
    m_error = activityMessageLabel(m_box);
    m_error->setObjectName(QStringLiteral("change_log_error"));
    m_error->setWordWrap(true);
    boxColumn->addWidget(m_error, 1);
    // Must run before the table options, which read m_columns.
    readColumns();
    ViewDataTableOptions table;
    table.columns = m_columns->columns();
    table.emptyMessage = m_options.emptyMessage;
    table.prefetchRows = ChangeLogPanelModel::kPrefetchRows;
    m_table = new ViewDataTable(table, m_box);
    m_table->setObjectName(QStringLiteral("change_log_table"));
    boxColumn->addWidget(m_table, 1);
    m_more = new TableBottomPaginationLoader(false, m_box);
    boxColumn->addWidget(m_more);
    // A starting height for when the available space is not known. resizeEvent() replaces it,
    // except in an unbounded panel, which keeps it.
    m_box->setFixedHeight(int(ChangeLogPanelModel::tableHeight(std::nullopt, 1)));
    column->addWidget(m_box);
    column->addStretch(1);
    load(false);
}

ChangeLogPanel::~ChangeLogPanel() = default;

void ChangeLogPanel::buildExtra() {
    if (!m_options.extraFilters)
        return;
    // Deletes the old control at once, so timers bound to it cannot fire for the tab just left.
    // The new one may be null, which leaves the row empty.
    delete m_extra;
    QPointer<ChangeLogPanel> self(this);
    m_extra = m_options.extraFilters(m_extraHost, m_tab, [self] {
        if (self)
            self->load(false);
    });
    if (m_extra)
        m_extraHost->layout()->addWidget(m_extra);
}

void ChangeLogPanel::reload() {
    load(false);
}

// Makes a new object instead of changing the old one, because the row functions already handed to
// the table still share it.
void ChangeLogPanel::readColumns() {
    m_columns = std::make_shared<const TableColumnDescriptions<BackOfficeActivityChange>>(
        m_options.columnsFor ? m_options.columnsFor(m_tab) : TableColumnDescriptions<BackOfficeActivityChange>());
}

void ChangeLogPanel::refreshColumns() {
    readColumns();
    m_table->setColumns(m_columns->columns());
    // The cells follow the dialog's mode: the held rows again, as a new list.
    showRows();
}

void ChangeLogPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_options.unboundedHeight)
        return;
    // The space the box may take: the panel's height less what sits above it.
    const double available = height();
    const int wanted = int(ChangeLogPanelModel::tableHeight(available, 1));
    // Setting the height only when it differs avoids another layout pass on each resize.
    if (m_box->height() != wanted)
        m_box->setFixedHeight(wanted);
}

// Starts a fresh list, or with `append` asks for a further page. The model may refuse by giving no
// ticket, and then nothing changes.
void ChangeLogPanel::load(bool append) {
    const std::optional<quint64> ticket = m_model.begin(append);
    if (!ticket || !m_options.load)
        return;
    // Only a fresh load hands the rows over again; when appending, the table keeps the rows and
    // scroll position it has.
    if (!append)
        showRows();
    render();
    BackOfficeChangesQuery query;
    query.category = m_options.category;
    if (m_range) {
        query.from = m_range->start;
        query.to = m_range->end;
    }
    query.subcategory = m_tab;
    if (!m_tab.isEmpty() && m_options.fieldNameFor)
        query.fieldName = m_options.fieldNameFor(m_tab);
    query.pageNumber = m_model.pageToAsk(append);
    // The page number is passed beside the query because run() gives the query away before it
    // applies the answer.
    [[maybe_unused]] auto loading =
        run(QPointer<ChangeLogPanel>(this), *ticket, append, query.pageNumber, std::move(query));
}

QCoro::Task<> ChangeLogPanel::run(QPointer<ChangeLogPanel> self, quint64 ticket, bool append, int page,
                                  BackOfficeChangesQuery query) {
    auto request = self->m_options.load(std::move(query));
    const Result<BackOfficeActivityChangePage> answer = co_await request;
    // A closed panel, or a load overtaken by a fresh one, drops its answer.
    if (!self || !self->m_model.isCurrent(ticket))
        co_return;
    if (answer.isFailure()) {
        // A failed further page leaves the shown rows alone; only a failed fresh load hands the
        // model's rows over again.
        self->m_model.applyFailure(append, answer.failure().message());
        if (!append)
            self->showRows();
    } else if (self->m_model.applyPage(append, page, answer.value())) {
        // A further page goes into the shown rows (inserted, a held change replaced in place),
        // so the table keeps its rows, order and scroll; a fresh list is handed over whole.
        if (append && self->m_shown)
            self->m_shown->appendPage(self->shownOf(answer.value().items));
        else
            self->showRows();
    }
    // Runs after failures and unapplied pages too, so the loaders follow the model and the next
    // page is offered again if there is one.
    self->render();
}

// Changes without a merge key get a serial after their row id: two with id "7" become "7",
// separator, 1 and "7", separator, 2. The serial keeps counting across calls, so such rows get new
// keys each time the list is handed over whole.
std::vector<ChangeLogShownRow> ChangeLogPanel::shownOf(const QList<BackOfficeActivityChange>& changes) {
    std::vector<ChangeLogShownRow> out;
    out.reserve(std::size_t(changes.size()));
    for (const BackOfficeActivityChange& c : changes) {
        const std::optional<QString> key = ChangeLogPanelModel::mergeKey(c);
        out.push_back(ChangeLogShownRow{
            c, key ? *key : ChangeLogPanelModel::rowId(c) + QChar(0x1f) + QString::number(++m_keylessSerial)});
    }
    return out;
}

// Builds a new row source from the model's rows. Pages appended later go into this source and use
// the columns captured here, so a column change has to come through this method.
void ChangeLogPanel::showRows() {
    ShownChanges::Functions f;
    f.rowKey = [](const ChangeLogShownRow& r) { return r.key; };
    f.cellBuilder = [columns = m_columns](const ChangeLogShownRow& r, const ViewTableColumn& column) {
        return columns->cell(r.change, column);
    };
    f.sortValue = [columns = m_columns](const ChangeLogShownRow& r, const QString& column) {
        return columns->sortKey(r.change, column);
    };
    m_shown = std::make_shared<ShownChanges>(shownOf(m_model.rows), std::move(f));
    m_table->setRows(m_shown, ++m_generation);
}

void ChangeLogPanel::render() {
    // Shows the model's total, not the number of rows loaded so far.
    m_count->setCount(int(m_model.total));
    m_loader->setVisible(m_model.loading);
    m_error->setVisible(!m_model.loading && m_model.error.has_value());
    m_error->setText(m_model.error.value_or(QString()));
    // Hidden during a fresh load or on an error, but kept while a further page loads, when only
    // the bottom loader appears.
    m_table->setVisible(!m_model.loading && !m_model.error);
    m_more->setVisible(m_model.loadingMore);
    m_more->setLoading(m_model.loadingMore);
    // Offered anew on each render, since every load and answer can change whether there is more to
    // ask for.
    offerNextPage(*m_table, m_model.offersLoadMore(), this, [this] { load(true); });
}

} // namespace brakenvale
