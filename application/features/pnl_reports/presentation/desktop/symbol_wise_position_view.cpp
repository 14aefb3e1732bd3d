/*
 * Runs the symbol-wise position report: a load turns the filters into a query, and the rows shown
 * are then priced from live quotes. Loading, cells, footer and view work on one shared State,
 * which the callbacks stored in the base screen reach through a weak pointer. A reply waits in
 * State under its filter key until the base screen says the first page has settled, and only then
 * becomes the loaded rows. After that, each quote move takes the quotes again, adds up the totals
 * and refreshes the live columns, in that order.
 */
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_view.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_columns.h"
#include "features/positions/domain/open_position_dialog_opener.h"

#include <QPointer>

namespace brakenvale {

struct SymbolWisePositionView::State {
    SymbolWisePositionServices services;
    bool client = false;
    bool spread = false;
    PositionQuoteBook book;
    BookFilterFeed* feed = nullptr;
    QHash<QString, QList<SymbolWisePositionReport>> replies; // by query key, until shown
    // The rows that the totals and the quote symbols come from. They change only when a first page
    // settles well, so a failed load leaves the earlier ones in place.
    QList<SymbolWisePositionReport> loaded;
    std::vector<SymbolWisePositionQuery> queries;
    // Sums over loaded, written by swpTotals; the footer only reads them.
    double totalBrokerage = 0, totalM2m = 0, totalOurM2m = 0;
    // Turns null when the view is destroyed, so a late click finds no view to open a dialog on.
    QPointer<SymbolWisePositionView> view;
    ReportLiveFigures* live = nullptr;
    int repaints = 0;
    // Handed to the figure cache with each lookup, to tell which set of quotes a kept figure
    // belongs to.
    quint64 generation = 1;
    PnlRowFigures<SymbolWisePositionReport, SymbolWisePositionFigures> figures;
};

namespace {

using SwpState = SymbolWisePositionView::State;

// The pricing is passed as a lambda, so it runs only if the cache needs it. The result is a
// reference; swpCells hands out a copy of it.
const SymbolWisePositionFigures& swpFiguresOf(SwpState& state, const SymbolWisePositionReport& row) {
    return state.figures.of(row, state.generation, row.id,
                            [&] { return SymbolWisePositionRules::figures(row, state.book, state.spread); });
}

// The cells' live figures, cached per row for the quotes held, and N.QTY's open positions (only
// a row that names its symbol by id opens).
SymbolWisePositionCells swpCells(std::weak_ptr<SwpState> weak) {
    return {.figures =
                [weak](const SymbolWisePositionReport& row) {
                    std::shared_ptr<SwpState> s = weak.lock();
                    return s ? swpFiguresOf(*s, row) : SymbolWisePositionFigures{};
                },
            .openPositions =
                [weak](const SymbolWisePositionReport& row) {
                    std::shared_ptr<SwpState> s = weak.lock();
                    // A missing symbol id and an id of 0 or less are treated alike: the click does
                    // nothing.
                    if (!s || !s->view || !s->services.positions || !(row.symbolId && *row.symbolId > 0))
                        return;
                    s->services.positions->open(s->view, row.exchange, row.symbol, *row.symbolId, std::nullopt);
                }};
}

void swpTotals(SwpState& state) {
    // Each row adds its amounts as shown, to the paisa: the total is the sum of the rows on screen.
    PositionAmountSum brokerage, m2m, ours;
    // Prices the rows directly and not through the cache, so it depends only on the loaded rows,
    // the book and the spread setting.
    for (const SymbolWisePositionReport& row : std::as_const(state.loaded)) {
        const SymbolWisePositionFigures f = SymbolWisePositionRules::figures(row, state.book, state.spread);
        // Rounding comes before adding: two rows of 0.004 show 0.00 each and total 0.00, while
        // adding first would give 0.008 and show 0.01. The brokerage keeps its sign, so a negative
        // one lowers the total.
        brokerage.add(roundedReal(row.brokerage));
        m2m.add(roundedReal(f.m2m));
        ours.add(roundedReal(f.ourM2m));
    }
    state.totalBrokerage = brokerage.value();
    state.totalM2m = m2m.value();
    state.totalOurM2m = ours.value();
}

// The keys must match the column ids in symbolWisePositionColumns, as they tie each total to its
// column.
QHash<QString, QString> swpFooter(const SwpState& state) {
    QHash<QString, QString> out;
    out.insert(QStringLiteral("exchange"), QStringLiteral("Total"));
    out.insert(QStringLiteral("brokerage"), reportNumberText(state.totalBrokerage));
    out.insert(QStringLiteral("m2m"), reportNumberText(state.totalM2m));
    if (!state.client)
        out.insert(QStringLiteral("ourM2m"), reportNumberText(state.totalOurM2m));
    return out;
}

// State and filters are taken by value because the coroutine keeps its own copies across co_await,
// where references could be left dangling.
QCoro::Task<Result<ListPage<SymbolWisePositionReport>>> swpLoadPage(std::shared_ptr<SwpState> state,
                                                                    ScreenFilters filters) {
    if (!state->services.load)
        co_return Result<ListPage<SymbolWisePositionReport>>(ServerFailure(QStringLiteral("Report not available.")));
    SymbolWisePositionQuery query;
    query.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
    query.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
    // The name stays in the query beside whatever id the feed finds. Without a feed the query goes
    // out by name alone.
    if (state->feed && !query.symbol.isEmpty())
        query.symbolId = state->feed->symbolIdFor(query.symbol);
    // Recorded before the request is made, so queries() also lists loads that fail.
    state->queries.push_back(query);
    auto request = state->services.load(query);
    Result<QList<SymbolWisePositionReport>> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<SymbolWisePositionReport>>(reply.failure());
    // The key lets rowsShown pick the reply that belongs to the applied filters. A second reply
    // for the same filters replaces the first.
    state->replies.insert(filters.key(), reply.value());
    co_return Result<ListPage<SymbolWisePositionReport>>(wholeListPage<SymbolWisePositionReport>(reply.value()));
}

ReportScreen<SymbolWisePositionReport>::Options swpOptions(const std::shared_ptr<SwpState>& state) {
    ReportScreen<SymbolWisePositionReport>::Options o;
    o.frame.title = SymbolWisePositionView::title();
    // With a weak pointer, a callback that outlives the view does not keep the state alive.
    std::weak_ptr<SwpState> weak = state;
    // Built once and copied into the cell, sort and export callbacks below, so all three read the
    // same descriptions.
    const TableColumnDescriptions<SymbolWisePositionReport> columns =
        symbolWisePositionColumns(state->client, swpCells(weak));
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No reports found");
    o.frame.errorState = true;
    o.frame.loadOnStart = false; // nothing is fetched before "View"
    o.frame.exporting.local = state->services.common.exporter;
    o.exportControl = false;
    o.onExportStart = pnlRetakeQuotesOnExport(weak);
    o.choices.dateRange = false;
    o.choices.fields = pnlExchangeSymbolFields();
    o.rows.rowKey = [](const SymbolWisePositionReport& r) { return r.id; };
    o.rows.cellBuilder = [columns](const SymbolWisePositionReport& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.rows.sortValue = [columns](const SymbolWisePositionReport& r, const QString& id) {
        return columns.sortKey(r, id);
    };
    o.source = weakPageSource<SymbolWisePositionReport>(weak, &swpLoadPage);
    o.pageSize = 1000;
    // Formats sums that are already stored and ignores the rows passed in, so swpTotals has to run
    // before the footer is asked for again.
    o.totals =
        whileStateLives(weak, QHash<QString, QString>(),
                        [](const SwpState& s, const ShownRows<SymbolWisePositionReport>&) { return swpFooter(s); });
    o.exportText = [columns](const SymbolWisePositionReport& r, const ViewTableColumn& c) {
        return columns.exportText(r, c);
    };
    return o;
}

std::shared_ptr<SwpState> swpState(SymbolWisePositionServices services) {
    auto state = std::make_shared<SwpState>();
    state->services = std::move(services);
    // Done before the view is constructed, since swpOptions reads client to choose the columns.
    pnlReadSession(*state);
    return state;
}

} // namespace

const QStringList& SymbolWisePositionView::liveColumnIds() {
    static const QStringList ids{QStringLiteral("cmp"), QStringLiteral("m2m"), QStringLiteral("ourM2m")};
    return ids;
}

SymbolWisePositionView::SymbolWisePositionView(SymbolWisePositionServices services, QWidget* parent)
    : SymbolWisePositionView(swpState(std::move(services)), parent) {}

// Base classes are initialised before members, so swpOptions still sees a filled pointer here; the
// move into m_state comes after it.
SymbolWisePositionView::SymbolWisePositionView(std::shared_ptr<SwpState> state, QWidget* parent)
    : ReportScreen<SymbolWisePositionReport>(swpOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("symbol_wise_position"));
    pnlHoldQuotes(*m_state, this, m_state->services.common.live, [this] { quotesMoved(); });
    connect(this, &ListScreenCore::firstPageSettled, this, [this](bool ok) { rowsShown(ok); });
    if (m_state->services.common.filterOptions && filterBar())
        m_state->feed = m_state->services.common.filterOptions->attach(filterBar(), BookFilterUsers::own);
}

SymbolWisePositionView::~SymbolWisePositionView() {
    if (m_state->live)
        m_state->live->releaseAll();
}

ReportLiveFigures* SymbolWisePositionView::liveFigures() const {
    return m_state->live;
}

const QList<SymbolWisePositionReport>& SymbolWisePositionView::loadedRows() const {
    return m_state->loaded;
}

const std::vector<SymbolWisePositionQuery>& SymbolWisePositionView::queries() const {
    return m_state->queries;
}

// Counts the quote moves handled by quotesMoved. The first pricing after a load is not included.
int SymbolWisePositionView::liveRepaints() const {
    return m_state->repaints;
}

void SymbolWisePositionView::rowsShown(bool ok) {
    if (!ok)
        return;
    // A key with no stored reply gives an empty list, not an error.
    m_state->loaded = m_state->replies.value(appliedFilters().key());
    // Drops replies stored for other filters too, so none is left over for a later load.
    m_state->replies.clear();
    // The quotes are taken before swpTotals prices the rows, and the totals are ready before
    // flushFigures, because the footer only reads the stored sums.
    pnlRetakeQuotes(*m_state);
    m_state->live->sync(SymbolWisePositionRules::collectSymbols(m_state->loaded));
    swpTotals(*m_state);
    flushFigures();
}

void SymbolWisePositionView::quotesMoved() {
    if (isClosed())
        return;
    ++m_state->repaints;
    pnlRetakeQuotes(*m_state);
    // The sums must be renewed before the refresh, or the footer would still show those of the
    // earlier quotes.
    swpTotals(*m_state);
    refreshLiveColumns();
}

} // namespace brakenvale
