/*
 * Runs the symbol-wise and exchange-wise reports over one shared state. A load parks its reply
 * under the filter key; when the list settles, rowsShown takes the matching reply, holds the
 * quotes of its symbols and computes the totals. From then on a moved quote leads to quotesMoved,
 * which takes a new book and reprices without loading again. Both steps must retake the quotes
 * before computing totals, because the totals and the cells read the state's book. Cell, link and
 * footer callbacks reach the state weakly, so they fall back to empty results once it is gone.
 */
#include "features/pnl_reports/presentation/desktop/position_summary_report_view.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/pnl_reports/presentation/desktop/position_summary_columns.h"
#include "features/positions/domain/net_position_dialog_opener.h"

#include <QPointer>

#include <cmath>

namespace brakenvale {

// The view owns this state, and a running load shares it, so the state can outlive the view;
// `view` is a QPointer for that reason. `live` is a child of the view and must not be used after
// it.
struct PositionSummaryReportView::State {
    PositionSummaryServices services;
    Group group = PositionSummaryGroup::symbol;
    bool client = false;
    bool spread = false;
    PositionQuoteBook book;
    QHash<QString, PositionSummaryPLResult> replies; // by query key, until shown
    QList<PositionSummaryPLRow> loaded;
    SymbolWisePLSummary summary;
    PositionSummaryFigures totals; // of `loaded` over `book`, once per repricing
    QPointer<PositionSummaryReportView> view;
    ReportLiveFigures* live = nullptr;
    int repaints = 0;
    // Starts above the 0 of an unused figures cache and grows with each retaking of the quotes,
    // which voids the cached row.
    quint64 generation = 1;
    PnlRowFigures<PositionSummaryPLRow, PositionSummaryFigures> figures;
};

namespace {

using SummaryState = PositionSummaryReportView::State;

// Ids start at 1: 7 is passed on as 7, while 0 or a negative id becomes none.
std::optional<qint64> summaryIdOrNone(qint64 id) {
    return id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

void summaryOpenM2m(const std::weak_ptr<SummaryState>& weak, const PositionSummaryPLRow& row) {
    std::shared_ptr<SummaryState> s = weak.lock();
    if (!s || !s->view || !s->services.m2m)
        return;
    // A row of the exchange report stands for a whole exchange, so the dialog opens without a
    // symbol; a symbol row passes its symbol and symbol id as well.
    if (s->group == PositionSummaryGroup::exchange)
        s->services.m2m->open(s->view, row.exchange, summaryIdOrNone(row.exchangeId));
    else
        s->services.m2m->open(s->view, row.exchange, summaryIdOrNone(row.exchangeId), row.dialogSymbol(),
                              summaryIdOrNone(row.symbolId));
}

void summaryOpenRealised(const std::weak_ptr<SummaryState>& weak, const PositionSummaryPLRow& row) {
    std::shared_ptr<SummaryState> s = weak.lock();
    if (!s || !s->view || !s->services.openRealised)
        return;
    // An absent symbol, rather than an empty one, tells the opener that the row covers the whole
    // exchange.
    s->services.openRealised(s->view, row.exchange,
                             s->group == PositionSummaryGroup::symbol ? std::optional<QString>(row.dialogSymbol())
                                                                      : std::nullopt);
}

// The reference points into a cache with room for one row, so the next call for another row
// overwrites it. Copy the figures before asking for a second row.
const PositionSummaryFigures& summaryFiguresOf(SummaryState& state, const PositionSummaryPLRow& row) {
    return state.figures.of(row, state.generation, row.id,
                            [&] { return PositionSummaryFigureRules::figures(row, state.book, state.spread); });
}

// The cells' live figures, cached per row for the quotes held, and the links of a row.
PositionSummaryCells summaryCells(std::weak_ptr<SummaryState> weak) {
    return {.figures =
                [weak](const PositionSummaryPLRow& row) {
                    std::shared_ptr<SummaryState> s = weak.lock();
                    // Returns a copy, not the cache's reference, and all-default figures when the
                    // state is gone.
                    return s ? summaryFiguresOf(*s, row) : PositionSummaryFigures{};
                },
            .openRealised = [weak](const PositionSummaryPLRow& row) { summaryOpenRealised(weak, row); },
            .openM2m = [weak](const PositionSummaryPLRow& row) { summaryOpenM2m(weak, row); }};
}

// The keys are column ids. The realised amount and the brokerage come from the server's summary,
// the other amounts from the totals computed over the loaded rows at the current book.
QHash<QString, QString> summaryFooter(const SummaryState& state) {
    QHash<QString, QString> out;
    out.insert(QStringLiteral("exchange"), QStringLiteral("Total"));
    if (state.group == PositionSummaryGroup::symbol && !state.client)
        out.insert(QStringLiteral("symbol"), QString());
    const PositionSummaryFigures& t = state.totals;
    out.insert(QStringLiteral("releasePL"), reportNumberText(state.summary.releasePl));
    out.insert(QStringLiteral("m2m"), reportNumberText(t.m2m));
    // The total is shown without its sign: a summary brokerage of -12.5 reads 12.50.
    out.insert(QStringLiteral("brokerage"), reportNumberText(std::fabs(state.summary.brokerage)));
    out.insert(QStringLiteral("netPL"), reportNumberText(t.netPl));
    // The house's columns do not exist in a client's table, so their totals are left out too.
    if (!state.client) {
        out.insert(QStringLiteral("ourM2m"), reportNumberText(t.ourM2m));
        out.insert(QStringLiteral("ourPnl"), reportNumberText(t.ourPnl));
        out.insert(QStringLiteral("ourBrk"), reportNumberText(t.ourBrk));
        out.insert(QStringLiteral("ourPercent"), reportNumberText(t.ourShare));
    }
    return out;
}

// The state and filters are taken by value because the coroutine is suspended while the request
// runs; a reference could end before it resumes, and the shared pointer keeps the state alive
// until the reply is stored.
QCoro::Task<Result<ListPage<PositionSummaryPLRow>>> summaryLoadPage(std::shared_ptr<SummaryState> state,
                                                                    ScreenFilters filters) {
    const bool bySymbol = state->group == PositionSummaryGroup::symbol;
    // Calling an empty std::function throws, so a missing loader is answered with a failure the
    // list can show.
    if (bySymbol ? !state->services.loadSymbolWise : !state->services.loadExchangeWise)
        co_return Result<ListPage<PositionSummaryPLRow>>(ServerFailure(QStringLiteral("Report not available.")));
    SymbolWisePLQuery query;
    query.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
    query.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
    // The exchange-wise loader takes no query, as that report has no filter bar to fill one.
    auto request = bySymbol ? state->services.loadSymbolWise(query) : state->services.loadExchangeWise();
    Result<PositionSummaryPLResult> reply = co_await request;
    // A failed reply is not stored, so rowsShown cannot mistake it for an empty list.
    if (reply.isFailure())
        co_return Result<ListPage<PositionSummaryPLRow>>(reply.failure());
    ListPage<PositionSummaryPLRow> page;
    page.rows.assign(reply.value().rows.begin(), reply.value().rows.end());
    // The reply is taken as the complete list, so there is no following page to ask for.
    page.hasNextPage = false;
    page.totalCount = int(reply.value().summary.recordCount);
    // Kept under the query it answers: only the reply of the list shown is taken.
    state->replies.insert(filters.key(), reply.value());
    co_return Result<ListPage<PositionSummaryPLRow>>(std::move(page));
}

ReportScreen<PositionSummaryPLRow>::Options summaryOptions(const std::shared_ptr<SummaryState>& state) {
    ReportScreen<PositionSummaryPLRow>::Options o;
    o.frame.title = PositionSummaryReportView::titleOf(state->group);
    std::weak_ptr<SummaryState> weak = state;
    // The table, its sorting and its export below each hold a copy of this one description, so
    // they agree on what a column contains.
    const TableColumnDescriptions<PositionSummaryPLRow> columns =
        positionSummaryColumns(state->group, state->client, summaryCells(weak));
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No reports found");
    o.frame.errorState = true;
    o.frame.exporting.local = state->services.common.exporter;
    o.exportControl = false; // the top bar's buttons run the exports
    // Retaking the quotes also raises the generation, so exported cells are not served from
    // figures cached at older prices.
    o.onExportStart = pnlRetakeQuotesOnExport(weak);
    if (state->group == PositionSummaryGroup::symbol) {
        o.choices.dateRange = false;
        o.choices.fields = pnlExchangeSymbolFields();
    } else {
        o.withFilterBar = false;
    }
    o.rows.rowKey = [](const PositionSummaryPLRow& r) { return r.id; };
    o.rows.cellBuilder = [columns](const PositionSummaryPLRow& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.rows.sortValue = [columns](const PositionSummaryPLRow& r, const QString& id) { return columns.sortKey(r, id); };
    o.source = weakPageSource<PositionSummaryPLRow>(weak, &summaryLoadPage);
    o.pageSize = 1000;
    // The shown rows are ignored: the footer describes the loaded list through the state, not a
    // sum over what the table displays.
    o.totals =
        whileStateLives(weak, QHash<QString, QString>(),
                        [](const SummaryState& s, const ShownRows<PositionSummaryPLRow>&) { return summaryFooter(s); });
    o.exportText = [columns](const PositionSummaryPLRow& r, const ViewTableColumn& c) {
        return columns.exportText(r, c);
    };
    return o;
}

std::shared_ptr<SummaryState> summaryState(PositionSummaryServices services, PositionSummaryGroup group) {
    auto state = std::make_shared<SummaryState>();
    state->services = std::move(services);
    state->group = group;
    // Must run before the view is built, since summaryOptions picks the columns by `client`. The
    // role and the spread setting are read this once and stay fixed while the report is open.
    pnlReadSession(*state);
    return state;
}

} // namespace

QString PositionSummaryReportView::titleOf(Group group) {
    return group == Group::symbol ? QStringLiteral("Symbol Wise P&L") : QStringLiteral("Exchange Wise P&L");
}

const QStringList& PositionSummaryReportView::liveColumnIds() {
    static const QStringList ids{QStringLiteral("m2m"), QStringLiteral("netPL"), QStringLiteral("ourM2m"),
                                 QStringLiteral("ourPercent")};
    return ids;
}

PositionSummaryReportView::PositionSummaryReportView(PositionSummaryServices services, Group group, QWidget* parent)
    : PositionSummaryReportView(summaryState(std::move(services), group), parent) {}

// The base class is initialised before m_state, so the options are built from `state` while it
// still holds the pointer; the move comes after.
PositionSummaryReportView::PositionSummaryReportView(std::shared_ptr<SummaryState> state, QWidget* parent)
    : ReportScreen<PositionSummaryPLRow>(summaryOptions(state), parent), m_state(std::move(state)) {
    setObjectName(m_state->group == Group::symbol ? QStringLiteral("symbol_wise_pl")
                                                  : QStringLiteral("exchange_wise_pl"));
    // Sets `live` before the settled signal is connected, as rowsShown uses it without a check.
    pnlHoldQuotes(*m_state, this, m_state->services.common.live, [this] { quotesMoved(); });
    connect(this, &ListScreenCore::firstPageSettled, this, [this](bool ok) { rowsShown(ok); });
    // The exchange report is built without a filter bar, so there is nothing to attach the options
    // to.
    if (m_state->services.common.filterOptions && filterBar())
        m_state->services.common.filterOptions->attach(filterBar(), BookFilterUsers::own);
}

PositionSummaryReportView::~PositionSummaryReportView() {
    // The live figures are a child of this widget and Qt deletes children after this body, so the
    // pointer is still valid here.
    if (m_state->live)
        m_state->live->releaseAll();
}

PositionSummaryReportView::Group PositionSummaryReportView::group() const {
    return m_state->group;
}

bool PositionSummaryReportView::isClientLayout() const {
    return m_state->client;
}

ReportLiveFigures* PositionSummaryReportView::liveFigures() const {
    return m_state->live;
}

const QList<PositionSummaryPLRow>& PositionSummaryReportView::loadedRows() const {
    return m_state->loaded;
}

const SymbolWisePLSummary& PositionSummaryReportView::summary() const {
    return m_state->summary;
}

int PositionSummaryReportView::liveRepaints() const {
    return m_state->repaints;
}

// After a failed load the rows, summary, totals and held symbols of the previous list stay in
// place.
void PositionSummaryReportView::rowsShown(bool ok) {
    if (!ok)
        return;
    // Replies to several queries may have gathered, for example when the filter changed from A to
    // B during a load. The applied key picks B's reply, and clearing then drops A's. The value is
    // a copy, so clearing does not touch it; a key without a reply gives an empty list.
    const PositionSummaryPLResult shown = m_state->replies.value(appliedFilters().key());
    m_state->replies.clear();
    m_state->loaded = shown.rows;
    m_state->summary = shown.summary;
    // Raises the generation, say from 1 to 2, so figures cached for the old list are not used for
    // a new row, and takes the book the totals below are priced at.
    pnlRetakeQuotes(*m_state);
    // The rows' symbols are held while they are shown; a list with none lets every hold go.
    m_state->live->sync(PositionSummaryFigureRules::collectSymbols(m_state->loaded));
    m_state->totals = PositionSummaryFigureRules::totals(m_state->loaded, m_state->book, m_state->spread);
    // Comes last because the footer reads the totals set just above.
    flushFigures();
}

void PositionSummaryReportView::quotesMoved() {
    // A quote may still move after the report has closed; it is then neither counted nor priced.
    if (isClosed())
        return;
    ++m_state->repaints;
    // The loaded rows, the server's summary and the held symbols stay as they are; a market move
    // changes the book and what is computed from it. The new totals must be in place before the
    // refresh below.
    pnlRetakeQuotes(*m_state);
    m_state->totals = PositionSummaryFigureRules::totals(m_state->loaded, m_state->book, m_state->spread);
    refreshLiveColumns();
}

} // namespace brakenvale
