/*
 * Runs the user-wise profit-and-loss report page by page: filters become a dated query, a reply
 * becomes rows, and their open positions are priced from live quotes. Loading, cells, footer,
 * export and view share one State, which the callbacks stored in the base screen reach through a
 * weak pointer. A load that settles well takes the quotes again, syncs the symbols of the rows
 * shown and flushes the figures; a later quote move refreshes the live columns. No sums are
 * stored, as the footer adds up the shown rows when asked. The server export gets its dates and
 * user from the same function as the load.
 */
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_view.h"

#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_columns.h"
#include "features/positions/domain/position_summary_live_pnl.h"

#include <QPointer>

#include <cmath>

namespace brakenvale {

// Holds no rows of its own: the base screen keeps them, and the footer and the symbol list are
// given them from there.
struct UserWisePnlView::State {
    UserWisePnlServices services;
    bool client = false;
    bool spread = false;
    PositionQuoteBook book;
    // One entry for each page asked for, so a report read over three pages adds the same query
    // three times.
    std::vector<UserWisePnlQuery> queries;
    QPointer<UserWisePnlView> view;
    ReportLiveFigures* live = nullptr;
    int repaints = 0;
    // Goes with each cache lookup to mark which set of quotes a kept figure was priced at.
    quint64 generation = 1;
    PnlRowFigures<UserWiseProfitAndLossReport, UserWiseFigures> figures;
};

namespace {

using UwState = UserWisePnlView::State;

// The lambda is passed uncalled, so a row is priced only when the cache needs it. uwCells copies
// the result instead of keeping the reference.
const UserWiseFigures& uwFiguresOf(UwState& state, const UserWiseProfitAndLossReport& row) {
    return state.figures.of(row, state.generation, row.id,
                            [&] { return UserWiseProfitAndLossRules::figures(row, state.book, state.spread); });
}

std::optional<qint64> uwProfileFor(const UwState& state, const QString& name) {
    return pnlChosenProfile(state.services.common.filterOptions, name);
}

// Used for both the page load and the server export, so a change to the date rules here reaches
// both.
UserWisePnlQuery uwQueryOf(const UwState& state, const ScreenFilters& filters) {
    UserWisePnlQuery q;
    const QDate today = state.services.today();
    // An unset start falls back on the date mondayOf gives for today, an unset end on today
    // itself.
    const QDate from = filters.from.value_or(UserWiseProfitAndLossRules::mondayOf(today));
    const QDate to = filters.to.value_or(today);
    // No day after today, and never an end before the start.
    const QDate end = std::min(to, today);
    // The start is held to today first and then to the end. With today the 10th, a range from the
    // 12th to the 15th becomes the 10th to the 10th, and one from the 9th to the 5th becomes the
    // 5th to the 5th.
    const QDate start = std::min(std::min(from, today), end);
    q.from = start.toString(QStringLiteral("yyyy-MM-dd"));
    q.to = end.toString(QStringLiteral("yyyy-MM-dd"));
    q.profileId = uwProfileFor(state, filters.value(QString::fromLatin1(book_filter::kUser)));
    return q;
}

// Fills the user from the row as it was loaded, so profit, equity and free margin here are the
// row's own values and can differ from the live figures in the cells. Fields not set here keep the
// defaults of User.
User uwUserOf(const UserWiseProfitAndLossReport& row) {
    User user;
    user.id = row.id;
    user.userName = row.userName;
    user.name = row.userName;
    user.type = QStringLiteral("Client");
    user.credit = row.credit;
    user.pl = row.netPL;
    user.equity = row.equity;
    user.totalMargin = row.margin;
    user.usedMargin = row.usedMargin;
    user.freeMargin = row.freeMargin;
    user.createdDate = row.createdDate;
    return user;
}

// The cells' live figures, cached per row for the quotes held, and the links to the user's details.
UserWisePnlCells uwCells(std::weak_ptr<UwState> weak) {
    return {.figures =
                [weak](const UserWiseProfitAndLossReport& row) {
                    std::shared_ptr<UwState> s = weak.lock();
                    return s ? uwFiguresOf(*s, row) : UserWiseFigures{};
                },
            .openUser =
                [weak](const UserWiseProfitAndLossReport& row) {
                    std::shared_ptr<UwState> s = weak.lock();
                    // Needs both the state and the view; a click that comes after either has gone
                    // does nothing.
                    if (s && s->view)
                        openReportUserDetails(s->view, s->services.common.openers, uwUserOf(row));
                }};
}

// Over the rows loaded so far, in one pass. While the server holds more rows than are loaded, the
// label says whose total it is: the loaded rows', not the report's.
QHash<QString, QString> uwFooter(UwState& state, const ShownRows<UserWiseProfitAndLossReport>& rows) {
    // Each row adds its amounts as shown, to the paisa: the total is the sum of the rows on screen.
    PositionAmountSum mtm, released, brokerage, net, credit, equity, margin, used, free, volume, level;
    // Walks the rows the base screen passes in, so the totals grow with each page loaded.
    for (int i = 0; i < rows.size(); ++i) {
        const UserWiseProfitAndLossReport& row = rows[i];
        const UserWiseFigures f = UserWiseProfitAndLossRules::figures(row, state.book, state.spread);
        mtm.add(roundedReal(f.mtm));
        released.add(roundedReal(row.releasedPL));
        // Adds sizes, as the BRK column shows them; with signs, 25 and -25 would cancel out to 0.
        brokerage.add(roundedReal(std::fabs(row.brokerage)));
        net.add(roundedReal(f.netPL));
        // Rounded to whole units like its column: two credits of 100.4 show as 100 each and total
        // 200, while adding first would show 201.
        credit.add(roundedReal(row.credit, 0));
        equity.add(roundedReal(f.equity));
        margin.add(roundedReal(row.margin));
        used.add(roundedReal(row.usedMargin));
        free.add(roundedReal(f.freeMargin));
        volume.add(roundedReal(row.standingVolume));
        level.add(roundedReal(row.marginLevelPercentage)); // summed, as the report states it
    }
    // With 250 records and 100 rows loaded the label reads "Total of 100 loaded". Without a view
    // the count can't be read, and the label stays "Total".
    const bool partial = state.view && state.view->recordCount() > rows.size();
    return {{QStringLiteral("userName"),
             partial ? QStringLiteral("Total of %1 loaded").arg(rows.size()) : QStringLiteral("Total")},
            {QStringLiteral("mtm"), reportNumberText(mtm.value())},
            {QStringLiteral("releasedPL"), reportNumberText(released.value())},
            {QStringLiteral("brokerage"), reportNumberText(brokerage.value())},
            {QStringLiteral("netPL"), reportNumberText(net.value())},
            {QStringLiteral("credit"), reportNumberText(credit.value(), 0)},
            {QStringLiteral("equity"), reportNumberText(equity.value())},
            {QStringLiteral("margin"), reportNumberText(margin.value())},
            {QStringLiteral("usedMargin"), reportNumberText(used.value())},
            {QStringLiteral("freeMargin"), reportNumberText(free.value())},
            {QStringLiteral("standingVolume"), reportNumberText(volume.value())},
            {QStringLiteral("marginLevelPercentage"), reportNumberText(level.value())}};
}

// State and filters come by value, so the coroutine owns them while it waits for the reply.
QCoro::Task<Result<ListPage<UserWiseProfitAndLossReport>>> uwLoadPage(std::shared_ptr<UwState> state,
                                                                      ScreenFilters filters, int page) {
    if (!state->services.load)
        co_return Result<ListPage<UserWiseProfitAndLossReport>>(ServerFailure(QStringLiteral("Report not available.")));
    const UserWisePnlQuery query = uwQueryOf(*state, filters);
    // Stored before the request, so a failed load is listed too.
    state->queries.push_back(query);
    // The task is kept in a local so that it lives until the await below is done.
    auto request = state->services.load(query, page);
    Result<UserWiseProfitAndLossPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<UserWiseProfitAndLossReport>>(reply.failure());
    const UserWiseProfitAndLossPage& got = reply.value();
    ListPage<UserWiseProfitAndLossReport> out;
    out.rows.assign(got.records.begin(), got.records.end());
    out.hasNextPage = got.hasNextPage;
    // This is the count of the whole report and not of this page, which lets the footer tell a
    // partial total from a full one.
    out.totalCount = int(got.totalRecordCount);
    co_return Result<ListPage<UserWiseProfitAndLossReport>>(std::move(out));
}

QCoro::Task<AdminTradingExportParams> uwServerParams(std::weak_ptr<UwState> weak, ScreenFilters filters,
                                                     QString format) {
    std::shared_ptr<UwState> s = weak.lock();
    // Worked out from the filters passed in when the export asks, with the same date limits as a
    // load. If the state is gone, a default query is used.
    const UserWisePnlQuery query = s ? uwQueryOf(*s, filters) : UserWisePnlQuery();
    std::optional<int> profile;
    // An id below 1 counts as no user chosen, and the parameter stays unset.
    if (query.profileId && *query.profileId >= 1)
        profile = int(*query.profileId);
    // The end date goes in first and the start date last. Both come from the query as the same
    // type, so swapping them would still compile.
    AdminTradingExportParams params =
        AdminTradingExportFilterMapper::forUserWisePnl(query.to, std::move(format), profile, query.from);
    co_return params;
}

ReportScreen<UserWiseProfitAndLossReport>::Options uwOptions(const std::shared_ptr<UwState>& state) {
    ReportScreen<UserWiseProfitAndLossReport>::Options o;
    o.frame.title = UserWisePnlView::title();
    std::weak_ptr<UwState> weak = state;
    // One set of descriptions is copied into the cell, sort and export callbacks, so a column
    // can't show one value and export another by being wired twice.
    const TableColumnDescriptions<UserWiseProfitAndLossReport> columns = userWisePnlColumns(uwCells(weak));
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.frame.errorState = true;
    // A broker's first page takes a while: a View pressed meanwhile with other filters runs.
    o.frame.viewWhileLoading = true;
    o.frame.exporting.local = state->services.common.exporter;
    o.frame.exporting.server = state->services.server;
    o.frame.exporting.serverFileTitle = QStringLiteral("User_Wise_PnL");
    o.frame.exporting.allowMaster = false;
    o.frame.exporting.serverParams = [weak](ScreenFilters filters, QString format) {
        return uwServerParams(weak, std::move(filters), std::move(format));
    };
    o.exportControl = false;
    o.onExportStart = pnlRetakeQuotesOnExport(weak);
    const QDate today = state->services.today();
    o.choices.dateRange = true;
    // Passes the function and not the date read above, so the current day can be asked for again
    // later.
    o.choices.today = state->services.today;
    // The same dates uwQueryOf falls back on, so the range first offered agrees with a query that
    // has no dates.
    o.frame.defaults.from = UserWiseProfitAndLossRules::mondayOf(today);
    o.frame.defaults.to = today;
    // A client gets no user field, and the list of fields is left as it is.
    if (!state->client)
        o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                              .hint = QStringLiteral("Username"),
                                              .type = AppDropdownType::search,
                                              .allOption = true}};
    o.rows.rowKey = [](const UserWiseProfitAndLossReport& r) { return r.id; };
    o.rows.cellBuilder = [columns](const UserWiseProfitAndLossReport& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.rows.sortValue = [columns](const UserWiseProfitAndLossReport& r, const QString& id) {
        return columns.sortKey(r, id);
    };
    o.source = weakPageSource<UserWiseProfitAndLossReport>(weak, &uwLoadPage);
    o.pageSize = UserWiseProfitAndLossRules::kPageSize;
    // The sums are worked out when the footer is asked for, which is why quotesMoved has no totals
    // to renew first.
    o.totals = whileStateLives(weak, QHash<QString, QString>(), &uwFooter);
    o.exportText = [columns](const UserWiseProfitAndLossReport& r, const ViewTableColumn& c) {
        return columns.exportText(r, c);
    };
    return o;
}

std::shared_ptr<UwState> uwState(UserWisePnlServices services) {
    auto state = std::make_shared<UwState>();
    state->services = std::move(services);
    // Must be set before uwOptions runs, because that calls today while the view is being built,
    // and calling an empty std::function throws.
    if (!state->services.today)
        state->services.today = [] { return QDate::currentDate(); };
    pnlReadSession(*state);
    return state;
}

// Gathers the open positions of all rows passed in, not just those of the newest page, so symbols
// of earlier pages stay in the list given to sync.
QStringList uwSymbols(const ShownRows<UserWiseProfitAndLossReport>& rows) {
    QList<QList<ProfitAndLossOpenPosition>> lists;
    lists.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        lists.append(rows[i].openPositions);
    return PositionSummaryLivePnl::collectSymbols(lists);
}

} // namespace

// These are the columns that userWisePnlColumns fills from the figures callback; a new live column
// has to be added in both places.
const QStringList& UserWisePnlView::liveColumnIds() {
    static const QStringList ids{QStringLiteral("mtm"), QStringLiteral("netPL"), QStringLiteral("equity"),
                                 QStringLiteral("freeMargin")};
    return ids;
}

UserWisePnlView::UserWisePnlView(UserWisePnlServices services, QWidget* parent)
    : UserWisePnlView(uwState(std::move(services)), parent) {}

// The options are built from the parameter before m_state takes it by move, because the base class
// is initialised first.
UserWisePnlView::UserWisePnlView(std::shared_ptr<UwState> state, QWidget* parent)
    : ReportScreen<UserWiseProfitAndLossReport>(uwOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("user_wise_pnl"));
    pnlHoldQuotes(*m_state, this, m_state->services.common.live, [this] { quotesMoved(); });
    // Every page shown (a first one or a next one) holds the symbols of the rows loaded so far.
    connect(this, &ListScreenCore::loadSettled, this, [this](bool ok) {
        // A failed load changes no rows, so the quotes and symbols held stay as they were.
        if (ok)
            rowsChangedLive();
    });
    if (m_state->services.common.filterOptions && filterBar())
        m_state->services.common.filterOptions->attach(filterBar());
}

// Runs before the base class is destroyed, so the held symbols are released while the rest of the
// screen still exists.
UserWisePnlView::~UserWisePnlView() {
    if (m_state->live)
        m_state->live->releaseAll();
}

ReportLiveFigures* UserWisePnlView::liveFigures() const {
    return m_state->live;
}

const std::vector<UserWisePnlQuery>& UserWisePnlView::queries() const {
    return m_state->queries;
}

// Counts quote moves only; the pricing done after a page load does not raise it.
int UserWisePnlView::liveRepaints() const {
    return m_state->repaints;
}

// The quotes are taken first, so that the cells and footer drawn by the flush are priced from the
// new book.
void UserWisePnlView::rowsChangedLive() {
    pnlRetakeQuotes(*m_state);
    m_state->live->sync(uwSymbols(shownRows()));
    flushFigures();
}

void UserWisePnlView::quotesMoved() {
    // A quote move can still arrive once the screen is closed; it is then neither counted nor
    // drawn.
    if (isClosed())
        return;
    ++m_state->repaints;
    // Has to come before the refresh, since the cells look up their figures by the state's book
    // and generation.
    pnlRetakeQuotes(*m_state);
    refreshLiveColumns();
}

} // namespace brakenvale
