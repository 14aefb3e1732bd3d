/*
 * Shows the report by the grouping that belongs to the chosen user type. A load passes through
 * weeklyLoadPage, which notes the grouping under the query's key before it asks the service; once
 * the first page has settled, rowsShown looks that note up by the applied filters and swaps the
 * columns if the grouping has changed. The view owns the shared state, and the callbacks given to
 * the base screen hold it weakly. The "View" button is recomputed after every edit and load.
 */
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_view.h"

#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_columns.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace brakenvale {

struct WeeklyProfitLossView::State {
    WeeklyProfitLossServices services;
    QString groupBy;               // of the rows shown
    // Filled when a page is asked for and emptied when a first page arrives well, so the columns
    // follow the query that was answered and not the one being edited.
    QHash<QString, QString> asked; // query key -> grouping asked
    // Set only after the base screen has been built from the options, so it is null while they are
    // made; it turns null again when the widget is destroyed.
    QPointer<WeeklyProfitLossView> view;
};

namespace {

using WeeklyState = WeeklyProfitLossView::State;

constexpr char kUserType[] = "userType";

// The state is taken by value: the coroutine's frame then keeps it alive across the wait, even if
// the view is closed meanwhile.
QCoro::Task<Result<ListPage<WeeklyProfitLossReport>>> weeklyLoadPage(std::shared_ptr<WeeklyState> state,
                                                                     ScreenFilters filters, int page) {
    const QString type = filters.value(QString::fromLatin1(kUserType));
    // No type chosen ("Reset"): the empty report, nothing asked.
    if (type.isEmpty() || !state->services.load)
        co_return Result<ListPage<WeeklyProfitLossReport>>(emptyListPage<WeeklyProfitLossReport>());
    const QString groupBy = WeeklyProfitLossRules::groupByForUserType(type);
    // Must come before the wait, since rowsShown reads it as soon as the first page has settled.
    // Later pages of the same query write the same entry again.
    state->asked.insert(filters.key(), groupBy);
    auto request = state->services.load(groupBy, page);
    Result<WeeklyProfitLossPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<WeeklyProfitLossReport>>(reply.failure());
    ListPage<WeeklyProfitLossReport> out;
    out.rows.assign(reply.value().records.begin(), reply.value().records.end());
    out.hasNextPage = reply.value().hasNextPage;
    out.totalCount = int(reply.value().totalRecordCount);
    co_return Result<ListPage<WeeklyProfitLossReport>>(std::move(out));
}

ReportScreen<WeeklyProfitLossReport>::Options weeklyOptions(const std::shared_ptr<WeeklyState>& state) {
    ReportScreen<WeeklyProfitLossReport>::Options o;
    o.frame.title = WeeklyProfitLossView::title();
    std::weak_ptr<WeeklyState> weak = state;
    const PnlTone tone = pnlToneOfView(weak);
    // The client grouping's columns hold every column of the other: one description serves both.
    const TableColumnDescriptions<WeeklyProfitLossReport> columns = weeklyProfitLossColumns(true, tone);
    // The table starts in the root master layout, as no grouping is known yet. Only the column
    // layout is taken here, so no tone is needed; cells come from the description above.
    o.frame.table.columns = weeklyProfitLossColumns(false).columns();
    o.frame.table.emptyMessage = QStringLiteral("No data found");
    o.frame.errorState = true;
    o.frame.loadOnStart = false; // nothing before a type is chosen and "View" pressed
    o.frame.exporting.local = state->services.exporter;
    // Worked out at the time of export from the grouping of the rows shown. Choosing another type
    // without loading it leaves the exported columns as they are. With the state gone, the root
    // master layout is used.
    o.frame.exporting.columnsNow = [weak] {
        std::shared_ptr<WeeklyState> s = weak.lock();
        return weeklyProfitLossColumns(s && s->groupBy == u"client").exportColumns();
    };
    o.exportControl = false;
    o.choices.dateRange = false;
    o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(kUserType),
                                          .hint = QStringLiteral("User Type"),
                                          .type = AppDropdownType::simple,
                                          .items = {QStringLiteral("Master"), QStringLiteral("Client")}}};
    o.rows.rowKey = [](const WeeklyProfitLossReport& r) { return r.profileId; };
    // The description is copied into each of these callbacks, so none depends on a local of this
    // function.
    o.rows.cellBuilder = [columns](const WeeklyProfitLossReport& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.rows.sortValue = [columns](const WeeklyProfitLossReport& r, const QString& id) { return columns.sortKey(r, id); };
    o.source = weakPageSource<WeeklyProfitLossReport>(weak, &weeklyLoadPage);
    o.pageSize = WeeklyProfitLossRules::kPageSize;
    o.exportText = [columns](const WeeklyProfitLossReport& r, const ViewTableColumn& c) {
        return columns.exportText(r, c);
    };
    return o;
}

std::shared_ptr<WeeklyState> weeklyState(WeeklyProfitLossServices services) {
    auto state = std::make_shared<WeeklyState>();
    state->services = std::move(services);
    return state;
}

} // namespace

// Delegates so that the state exists before the base class is constructed, because the base's
// options are built from it.
WeeklyProfitLossView::WeeklyProfitLossView(WeeklyProfitLossServices services, QWidget* parent)
    : WeeklyProfitLossView(weeklyState(std::move(services)), parent) {}

// The base is initialised before the member, so weeklyOptions reads `state` before it is moved
// from.
WeeklyProfitLossView::WeeklyProfitLossView(std::shared_ptr<WeeklyState> state, QWidget* parent)
    : ReportScreen<WeeklyProfitLossReport>(weeklyOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("weekly_profit_loss"));
    m_state->view = this;
    connect(this, &ListScreenCore::firstPageSettled, this, [this](bool ok) { rowsShown(ok); });
    // After the bar has ended its own loading state (which enables both buttons).
    connect(this, &ListScreenCore::loadSettled, this,
            [this](bool) { QTimer::singleShot(0, this, [this] { updateViewButton(); }); });
    if (filterBar())
        connect(filterBar(), &ScreenFilterBar::edited, this, [this] { updateViewButton(); });
    updateViewButton();
}

QString WeeklyProfitLossView::groupBy() const {
    return m_state->groupBy;
}

void WeeklyProfitLossView::rowsShown(bool ok) {
    if (!ok)
        return;
    // A query without a type left no note, so the lookup gives an empty string. After client rows,
    // such a load changes the grouping from "client" to "", and the parent and root master columns
    // go away.
    const QString groupBy = m_state->asked.value(appliedFilters().key());
    // Drops the notes of failed or overtaken queries as well. A failed first page returns above,
    // so the old rows keep their grouping and columns.
    m_state->asked.clear();
    if (groupBy != m_state->groupBy) {
        m_state->groupBy = groupBy;
        // Done only on a change of grouping, so loading the same type again leaves the table's
        // columns alone.
        table()->setColumns(weeklyProfitLossColumns(groupBy == u"client").columns());
    }
    updateViewButton();
}

void WeeklyProfitLossView::updateViewButton() {
    // "View" asks for a type first (the bar's own loading state also disables it).
    if (!filterBar() || !filterBar()->buttons() || filterBar()->buttons()->isLoading())
        return;
    // Looks at the filters as edited in the bar, not the applied ones: the button has to react to
    // a choice before it is loaded.
    if (QAbstractButton* view = filterBar()->buttons()->viewButton())
        view->setEnabled(!filterBar()->filters().value(QString::fromLatin1(kUserType)).isEmpty());
}

} // namespace brakenvale
