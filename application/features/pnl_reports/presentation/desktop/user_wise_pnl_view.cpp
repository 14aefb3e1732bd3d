#include "features/pnl_reports/presentation/desktop/user_wise_pnl_view.h"

#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/positions/domain/position_summary_live_pnl.h"

#include <QPointer>

#include <cmath>

namespace brakenvale {

struct UserWisePnlView::State {
    UserWisePnlServices services;
    bool client = false;
    bool spread = false;
    PositionQuoteBook book;
    std::vector<UserWisePnlQuery> queries;
    QPointer<UserWisePnlView> view;
    ReportLiveFigures* live = nullptr;
    int repaints = 0;
    quint64 generation = 1;
    PnlRowFigures<UserWiseProfitAndLossReport, UserWiseFigures> figures;
};

namespace {

using UwState = UserWisePnlView::State;

const UserWiseFigures& uwFiguresOf(UwState& state, const UserWiseProfitAndLossReport& row) {
    return state.figures.of(row, state.generation, row.id,
                            [&] { return UserWiseProfitAndLossRules::figures(row, state.book, state.spread); });
}

ViewTableColumn uwColumn(const char* id, const char* label, double width, bool numeric = true) {
    return pnlColumn(id, label, width, numeric);
}

std::optional<qint64> uwProfileFor(const UwState& state, const QString& name) {
    return pnlChosenProfile(state.services.common.filterOptions, name);
}

UserWisePnlQuery uwQueryOf(const UwState& state, const ScreenFilters& filters) {
    UserWisePnlQuery q;
    const QDate today = state.services.today();
    const QDate from = filters.from.value_or(UserWiseProfitAndLossRules::mondayOf(today));
    const QDate to = filters.to.value_or(today);
    // No day after today, and never an end before the start.
    const QDate end = std::min(to, today);
    const QDate start = std::min(std::min(from, today), end);
    q.from = start.toString(QStringLiteral("yyyy-MM-dd"));
    q.to = end.toString(QStringLiteral("yyyy-MM-dd"));
    q.profileId = uwProfileFor(state, filters.value(QString::fromLatin1(book_filter::kUser)));
    return q;
}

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

CellContent uwLink(const std::shared_ptr<UwState>& state, const UserWiseProfitAndLossReport& row, double v,
                   int decimals) {
    std::weak_ptr<UwState> weak = state;
    CellContent c = CellContent::linkCell(reportNumberText(v, decimals), [weak, row] {
        std::shared_ptr<UwState> s = weak.lock();
        if (s && s->view)
            openReportUserDetails(s->view, s->services.common.openers, uwUserOf(row));
    });
    c.number = reportNormalized(v, decimals);
    c.colorBySign = true;
    return c;
}

CellContent uwNumber(double v, bool bySign = false) {
    CellContent c = CellContent::numberCell(reportNormalized(v));
    c.colorBySign = bySign;
    if (bySign)
        c.fontWeight = 700;
    return c;
}

CellContent uwCell(const std::shared_ptr<UwState>& state, const UserWiseProfitAndLossReport& row,
                   const ViewTableColumn& c) {
    const QString& id = c.id;
    if (id == u"userName") {
        std::weak_ptr<UwState> weak = state;
        return CellContent::linkCell(row.userName, [weak, row] {
            std::shared_ptr<UwState> s = weak.lock();
            if (s && s->view)
                openReportUserDetails(s->view, s->services.common.openers, uwUserOf(row));
        });
    }
    if (id == u"parentUser")
        return CellContent::textCell(row.parentUser);
    if (id == u"releasedPL")
        return uwLink(state, row, row.releasedPL, 2);
    if (id == u"brokerage")
        return uwNumber(std::fabs(row.brokerage));
    if (id == u"credit")
        return uwLink(state, row, row.credit, 0);
    if (id == u"margin")
        return uwNumber(row.margin);
    if (id == u"usedMargin")
        return uwNumber(row.usedMargin);
    if (id == u"standingVolume")
        return uwNumber(row.standingVolume);
    if (id == u"marginLevelPercentage")
        return uwNumber(row.marginLevelPercentage);
    if (id == u"createdBy")
        return CellContent::textCell(row.createdBy);
    if (id == u"createdDate")
        return CellContent::dateTimeCell(row.createdDate);
    const UserWiseFigures& f = uwFiguresOf(*state, row);
    if (id == u"mtm")
        return uwLink(state, row, f.mtm, 2);
    if (id == u"netPL")
        return uwNumber(f.netPL, true);
    if (id == u"equity")
        return uwNumber(f.equity);
    if (id == u"freeMargin")
        return uwNumber(f.freeMargin);
    return CellContent::textCell(QString());
}

SortValue uwSortValue(UwState& state, const UserWiseProfitAndLossReport& row, const QString& id) {
    if (id == u"userName")
        return row.userName;
    if (id == u"parentUser")
        return row.parentUser;
    if (id == u"releasedPL")
        return row.releasedPL;
    if (id == u"brokerage")
        return std::fabs(row.brokerage);
    if (id == u"credit")
        return row.credit;
    if (id == u"margin")
        return row.margin;
    if (id == u"usedMargin")
        return row.usedMargin;
    if (id == u"standingVolume")
        return row.standingVolume;
    if (id == u"marginLevelPercentage")
        return row.marginLevelPercentage;
    if (id == u"createdBy")
        return row.createdBy;
    if (id == u"createdDate")
        return row.createdDate;
    const UserWiseFigures& f = uwFiguresOf(state, row);
    if (id == u"mtm")
        return f.mtm;
    if (id == u"netPL")
        return f.netPL;
    if (id == u"equity")
        return f.equity;
    if (id == u"freeMargin")
        return f.freeMargin;
    return QString();
}

// Over the rows loaded so far, in one pass.
QHash<QString, QString> uwFooter(UwState& state, const ShownRows<UserWiseProfitAndLossReport>& rows) {
    // Each row adds its amounts as shown, to the paisa: the total is the sum of the rows on screen.
    PositionAmountSum mtm, released, brokerage, net, credit, equity, margin, used, free, volume, level;
    for (int i = 0; i < rows.size(); ++i) {
        const UserWiseProfitAndLossReport& row = rows[i];
        const UserWiseFigures f = UserWiseProfitAndLossRules::figures(row, state.book, state.spread);
        mtm.add(roundedReal(f.mtm));
        released.add(roundedReal(row.releasedPL));
        brokerage.add(roundedReal(std::fabs(row.brokerage)));
        net.add(roundedReal(f.netPL));
        credit.add(roundedReal(row.credit, 0));
        equity.add(roundedReal(f.equity));
        margin.add(roundedReal(row.margin));
        used.add(roundedReal(row.usedMargin));
        free.add(roundedReal(f.freeMargin));
        volume.add(roundedReal(row.standingVolume));
        level.add(roundedReal(row.marginLevelPercentage)); // summed, as the report states it
    }
    return {{QStringLiteral("userName"), QStringLiteral("Total")},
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

QCoro::Task<Result<ListPage<UserWiseProfitAndLossReport>>> uwLoadPage(std::shared_ptr<UwState> state,
                                                                      ScreenFilters filters, int page) {
    if (!state->services.load)
        co_return Result<ListPage<UserWiseProfitAndLossReport>>(ServerFailure(QStringLiteral("Report not available.")));
    const UserWisePnlQuery query = uwQueryOf(*state, filters);
    state->queries.push_back(query);
    auto request = state->services.load(query, page);
    Result<UserWiseProfitAndLossPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<UserWiseProfitAndLossReport>>(reply.failure());
    const UserWiseProfitAndLossPage& got = reply.value();
    ListPage<UserWiseProfitAndLossReport> out;
    out.rows.assign(got.records.begin(), got.records.end());
    out.hasNextPage = got.hasNextPage;
    out.totalCount = int(got.totalRecordCount);
    co_return Result<ListPage<UserWiseProfitAndLossReport>>(std::move(out));
}

QCoro::Task<AdminTradingExportParams> uwServerParams(std::weak_ptr<UwState> weak, ScreenFilters filters,
                                                     QString format) {
    std::shared_ptr<UwState> s = weak.lock();
    const UserWisePnlQuery query = s ? uwQueryOf(*s, filters) : UserWisePnlQuery();
    std::optional<int> profile;
    if (query.profileId && *query.profileId >= 1)
        profile = int(*query.profileId);
    AdminTradingExportParams params =
        AdminTradingExportFilterMapper::forUserWisePnl(query.to, std::move(format), profile, query.from);
    co_return params;
}

ReportScreen<UserWiseProfitAndLossReport>::Options uwOptions(const std::shared_ptr<UwState>& state) {
    ReportScreen<UserWiseProfitAndLossReport>::Options o;
    o.frame.title = UserWisePnlView::title();
    o.frame.table.columns = UserWisePnlView::columns();
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.frame.errorState = true;
    // A broker's first page takes a while: a View pressed meanwhile with other filters runs.
    o.frame.viewWhileLoading = true;
    o.frame.exporting.local = state->services.common.exporter;
    o.frame.exporting.server = state->services.server;
    o.frame.exporting.serverFileTitle = QStringLiteral("User_Wise_PnL");
    o.frame.exporting.allowMaster = false;
    std::weak_ptr<UwState> weak = state;
    o.frame.exporting.serverParams = [weak](ScreenFilters filters, QString format) {
        return uwServerParams(weak, std::move(filters), std::move(format));
    };
    o.exportControl = false;
    o.onExportStart = pnlRetakeQuotesOnExport(weak);
    const QDate today = state->services.today();
    o.choices.dateRange = true;
    o.choices.today = state->services.today;
    o.frame.defaults.from = UserWiseProfitAndLossRules::mondayOf(today);
    o.frame.defaults.to = today;
    if (!state->client)
        o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                              .hint = QStringLiteral("Username"),
                                              .type = AppDropdownType::search,
                                              .allOption = true}};
    o.rows.rowKey = [](const UserWiseProfitAndLossReport& r) { return r.id; };
    o.rows.cellBuilder = whileStateLives(weak, CellContent::textCell(QString()), &uwCell);
    o.rows.sortValue = whileStateLives(weak, SortValue{}, &uwSortValue);
    o.source = weakPageSource<UserWiseProfitAndLossReport>(weak, &uwLoadPage);
    o.pageSize = UserWiseProfitAndLossRules::kPageSize;
    o.totals = whileStateLives(weak, QHash<QString, QString>(), &uwFooter);
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    o.exportText =
        whileStateLives(weak, QStringLiteral("-"),
                        [offset](const UwState& s, const UserWiseProfitAndLossReport& r, const ViewTableColumn& c) {
                            return UserWisePnlView::exportText(r, c.id, s.book, s.spread, offset);
                        });
    return o;
}

std::shared_ptr<UwState> uwState(UserWisePnlServices services) {
    auto state = std::make_shared<UwState>();
    state->services = std::move(services);
    if (!state->services.today)
        state->services.today = [] { return QDate::currentDate(); };
    pnlReadSession(*state);
    return state;
}

QStringList uwSymbols(const ShownRows<UserWiseProfitAndLossReport>& rows) {
    QList<QList<ProfitAndLossOpenPosition>> lists;
    lists.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        lists.append(rows[i].openPositions);
    return PositionSummaryLivePnl::collectSymbols(lists);
}

} // namespace

QList<ViewTableColumn> UserWisePnlView::columns() {
    return {uwColumn("userName", "U. NAME", 100, false),
            uwColumn("parentUser", "P.USER", 90, false),
            uwColumn("mtm", "MTM", 110),
            uwColumn("releasedPL", "REL.PL", 130),
            uwColumn("brokerage", "BRK", 100),
            uwColumn("netPL", "NET P/L", 120),
            uwColumn("credit", "CRD", 130),
            uwColumn("equity", "EQTY", 130),
            uwColumn("margin", "MARGIN", 130),
            uwColumn("usedMargin", "USED MARGIN", 130),
            uwColumn("freeMargin", "FREE MARGIN", 130),
            uwColumn("standingVolume", "STANDING VOL", 140),
            uwColumn("marginLevelPercentage", "MARGIN LEVEL%", 150),
            uwColumn("createdBy", "CREATED BY", 120, false),
            uwColumn("createdDate", "CREATE DATE", 200, false)};
}

const QStringList& UserWisePnlView::liveColumnIds() {
    static const QStringList ids{QStringLiteral("mtm"), QStringLiteral("netPL"), QStringLiteral("equity"),
                                 QStringLiteral("freeMargin")};
    return ids;
}

QString UserWisePnlView::exportText(const UserWiseProfitAndLossReport& row, const QString& id,
                                    const PositionQuoteBook& book, bool spread, int utcOffsetSeconds) {
    if (id == u"userName")
        return row.userName;
    if (id == u"parentUser")
        return row.parentUser;
    if (id == u"releasedPL")
        return reportNumberText(row.releasedPL);
    if (id == u"brokerage")
        return reportNumberText(std::fabs(row.brokerage));
    if (id == u"credit")
        return reportNumberText(row.credit, 0);
    if (id == u"margin")
        return reportNumberText(row.margin);
    if (id == u"usedMargin")
        return reportNumberText(row.usedMargin);
    if (id == u"standingVolume")
        return reportNumberText(row.standingVolume);
    if (id == u"marginLevelPercentage")
        return reportNumberText(row.marginLevelPercentage);
    if (id == u"createdBy")
        return row.createdBy.trimmed().isEmpty() ? QStringLiteral("-") : row.createdBy;
    if (id == u"createdDate")
        return row.createdDate.isValid()
                   ? row.createdDate.toUTC().addSecs(utcOffsetSeconds).toString(QStringLiteral("dd/MM/yy"))
                   : QStringLiteral("-");
    const UserWiseFigures f = UserWiseProfitAndLossRules::figures(row, book, spread);
    if (id == u"mtm")
        return reportNumberText(f.mtm);
    if (id == u"netPL")
        return reportNumberText(f.netPL);
    if (id == u"equity")
        return reportNumberText(f.equity);
    if (id == u"freeMargin")
        return reportNumberText(f.freeMargin);
    return QStringLiteral("-");
}

UserWisePnlView::UserWisePnlView(UserWisePnlServices services, QWidget* parent)
    : UserWisePnlView(uwState(std::move(services)), parent) {}

UserWisePnlView::UserWisePnlView(std::shared_ptr<UwState> state, QWidget* parent)
    : ReportScreen<UserWiseProfitAndLossReport>(uwOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("user_wise_pnl"));
    pnlHoldQuotes(*m_state, this, m_state->services.common.live, [this] { quotesMoved(); });
    // Every page shown (a first one or a next one) holds the symbols of the rows loaded so far.
    connect(this, &ListScreenCore::loadSettled, this, [this](bool ok) {
        if (ok)
            rowsChangedLive();
    });
    if (m_state->services.common.filterOptions && filterBar())
        m_state->services.common.filterOptions->attach(filterBar());
}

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

int UserWisePnlView::liveRepaints() const {
    return m_state->repaints;
}

void UserWisePnlView::rowsChangedLive() {
    pnlRetakeQuotes(*m_state);
    m_state->live->sync(uwSymbols(shownRows()));
    flushFigures();
}

void UserWisePnlView::quotesMoved() {
    if (isClosed())
        return;
    ++m_state->repaints;
    pnlRetakeQuotes(*m_state);
    refreshLiveColumns();
}

} // namespace brakenvale
