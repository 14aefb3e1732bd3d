#include "features/pnl_reports/presentation/desktop/position_summary_report_view.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/positions/domain/net_position_dialog_opener.h"

#include <QPointer>

#include <cmath>

namespace brakenvale {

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
    quint64 generation = 1;
    PnlRowFigures<PositionSummaryPLRow, PositionSummaryFigures> figures;
};

namespace {

using SummaryState = PositionSummaryReportView::State;

CellContent summaryNumberCell(double v) {
    CellContent c = CellContent::numberCell(reportNormalized(v));
    c.decimals = 2;
    c.colorBySign = true;
    return c;
}

CellContent summaryLinkCell(double v, std::function<void()> onTap) {
    CellContent c = CellContent::linkCell(reportNumberText(v), std::move(onTap));
    c.number = reportNormalized(v);
    c.colorBySign = true;
    return c;
}

std::optional<qint64> summaryIdOrNone(qint64 id) {
    return id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

void summaryOpenM2m(const std::weak_ptr<SummaryState>& weak, const PositionSummaryPLRow& row) {
    std::shared_ptr<SummaryState> s = weak.lock();
    if (!s || !s->view || !s->services.m2m)
        return;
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
    s->services.openRealised(s->view, row.exchange,
                             s->group == PositionSummaryGroup::symbol ? std::optional<QString>(row.dialogSymbol())
                                                                      : std::nullopt);
}

const PositionSummaryFigures& summaryFiguresOf(SummaryState& state, const PositionSummaryPLRow& row) {
    return state.figures.of(row, state.generation, row.id,
                            [&] { return PositionSummaryFigureRules::figures(row, state.book, state.spread); });
}

CellContent summaryCell(const std::shared_ptr<SummaryState>& state, const PositionSummaryPLRow& row,
                        const ViewTableColumn& c) {
    const QString& id = c.id;
    if (id == u"exchange")
        return CellContent::textCell(row.exchange);
    if (id == u"symbol")
        return CellContent::textCell(row.displaySymbol());
    std::weak_ptr<SummaryState> weak = state;
    if (id == u"releasePL")
        return summaryLinkCell(row.releasePl, [weak, row] { summaryOpenRealised(weak, row); });
    const PositionSummaryFigures& f = summaryFiguresOf(*state, row);
    if (id == u"m2m")
        return summaryLinkCell(f.m2m, [weak, row] { summaryOpenM2m(weak, row); });
    if (id == u"brokerage")
        return summaryNumberCell(f.brokerage);
    if (id == u"netPL")
        return summaryNumberCell(f.netPl);
    if (id == u"ourPnl")
        return summaryNumberCell(f.ourPnl);
    if (id == u"ourM2m")
        return summaryNumberCell(f.ourM2m);
    if (id == u"ourBrk")
        return summaryNumberCell(f.ourBrk);
    if (id == u"ourPercent")
        return summaryNumberCell(f.ourShare);
    return CellContent::textCell(QString());
}

SortValue summarySortValue(SummaryState& state, const PositionSummaryPLRow& row, const QString& id) {
    if (id == u"exchange")
        return row.exchange;
    if (id == u"symbol")
        return row.displaySymbol();
    if (id == u"releasePL")
        return row.releasePl;
    const PositionSummaryFigures& f = summaryFiguresOf(state, row);
    if (id == u"m2m")
        return f.m2m;
    if (id == u"brokerage")
        return f.brokerage;
    if (id == u"netPL")
        return f.netPl;
    if (id == u"ourPnl")
        return f.ourPnl;
    if (id == u"ourM2m")
        return f.ourM2m;
    if (id == u"ourBrk")
        return f.ourBrk;
    if (id == u"ourPercent")
        return f.ourShare;
    return QString();
}

QHash<QString, QString> summaryFooter(const SummaryState& state) {
    QHash<QString, QString> out;
    out.insert(QStringLiteral("exchange"), QStringLiteral("Total"));
    if (state.group == PositionSummaryGroup::symbol && !state.client)
        out.insert(QStringLiteral("symbol"), QString());
    const PositionSummaryFigures& t = state.totals;
    out.insert(QStringLiteral("releasePL"), reportNumberText(state.summary.releasePl));
    out.insert(QStringLiteral("m2m"), reportNumberText(t.m2m));
    out.insert(QStringLiteral("brokerage"), reportNumberText(std::fabs(state.summary.brokerage)));
    out.insert(QStringLiteral("netPL"), reportNumberText(t.netPl));
    if (!state.client) {
        out.insert(QStringLiteral("ourM2m"), reportNumberText(t.ourM2m));
        out.insert(QStringLiteral("ourPnl"), reportNumberText(t.ourPnl));
        out.insert(QStringLiteral("ourBrk"), reportNumberText(t.ourBrk));
        out.insert(QStringLiteral("ourPercent"), reportNumberText(t.ourShare));
    }
    return out;
}

QCoro::Task<Result<ListPage<PositionSummaryPLRow>>> summaryLoadPage(std::shared_ptr<SummaryState> state,
                                                                    ScreenFilters filters) {
    const bool bySymbol = state->group == PositionSummaryGroup::symbol;
    if (bySymbol ? !state->services.loadSymbolWise : !state->services.loadExchangeWise)
        co_return Result<ListPage<PositionSummaryPLRow>>(ServerFailure(QStringLiteral("Report not available.")));
    SymbolWisePLQuery query;
    query.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
    query.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
    auto request = bySymbol ? state->services.loadSymbolWise(query) : state->services.loadExchangeWise();
    Result<PositionSummaryPLResult> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<PositionSummaryPLRow>>(reply.failure());
    ListPage<PositionSummaryPLRow> page;
    page.rows.assign(reply.value().rows.begin(), reply.value().rows.end());
    page.hasNextPage = false;
    page.totalCount = int(reply.value().summary.recordCount);
    // Kept under the query it answers: only the reply of the list shown is taken.
    state->replies.insert(filters.key(), reply.value());
    co_return Result<ListPage<PositionSummaryPLRow>>(std::move(page));
}

ReportScreen<PositionSummaryPLRow>::Options summaryOptions(const std::shared_ptr<SummaryState>& state) {
    ReportScreen<PositionSummaryPLRow>::Options o;
    o.frame.title = PositionSummaryReportView::titleOf(state->group);
    o.frame.table.columns = PositionSummaryReportView::tableColumns(state->group, state->client);
    o.frame.table.emptyMessage = QStringLiteral("No reports found");
    o.frame.errorState = true;
    o.frame.exporting.local = state->services.common.exporter;
    o.exportControl = false; // the top bar's buttons run the exports
    std::weak_ptr<SummaryState> weak = state;
    o.onExportStart = pnlRetakeQuotesOnExport(weak);
    if (state->group == PositionSummaryGroup::symbol) {
        o.choices.dateRange = false;
        o.choices.fields = pnlExchangeSymbolFields();
    } else {
        o.withFilterBar = false;
    }
    o.rows.rowKey = [](const PositionSummaryPLRow& r) { return r.id; };
    o.rows.cellBuilder = whileStateLives(weak, CellContent::textCell(QString()), &summaryCell);
    o.rows.sortValue = whileStateLives(weak, SortValue{}, &summarySortValue);
    o.source = weakPageSource<PositionSummaryPLRow>(weak, &summaryLoadPage);
    o.pageSize = 1000;
    o.totals =
        whileStateLives(weak, QHash<QString, QString>(),
                        [](const SummaryState& s, const ShownRows<PositionSummaryPLRow>&) { return summaryFooter(s); });
    o.exportText = whileStateLives(weak, QStringLiteral("-"),
                                   [](const SummaryState& s, const PositionSummaryPLRow& r, const ViewTableColumn& c) {
                                       return PositionSummaryReportView::exportText(r, c.id, s.book, s.spread);
                                   });
    return o;
}

std::shared_ptr<SummaryState> summaryState(PositionSummaryServices services, PositionSummaryGroup group) {
    auto state = std::make_shared<SummaryState>();
    state->services = std::move(services);
    state->group = group;
    pnlReadSession(*state);
    return state;
}

ViewTableColumn summaryColumn(const char* id, const char* label, double width, bool numeric = true) {
    return pnlColumn(id, label, width, numeric);
}

} // namespace

QString PositionSummaryReportView::titleOf(Group group) {
    return group == Group::symbol ? QStringLiteral("Symbol Wise P&L") : QStringLiteral("Exchange Wise P&L");
}

QList<ViewTableColumn> PositionSummaryReportView::tableColumns(Group group, bool client) {
    const bool bySymbol = group == Group::symbol;
    if (client) {
        QList<ViewTableColumn> out{summaryColumn("exchange", "EXCH", 80, false)};
        if (bySymbol)
            out.append(summaryColumn("symbol", "SYMBOL", 220, false));
        out << summaryColumn("m2m", "M2M", bySymbol ? 140 : 100)
            << summaryColumn("releasePL", "REALISED P/L", bySymbol ? 140 : 120)
            << summaryColumn("brokerage", "BRK", bySymbol ? 120 : 100)
            << summaryColumn("netPL", "NET PNL", bySymbol ? 140 : 100);
        return out;
    }
    QList<ViewTableColumn> out{summaryColumn("exchange", "EXCH", 80, false)};
    if (bySymbol)
        out.append(summaryColumn("symbol", "SYMBOL", 100, false));
    out << summaryColumn("releasePL", "RELEASE PL", 100) << summaryColumn("m2m", "M2M", 100)
        << summaryColumn("brokerage", "BRK", 100) << summaryColumn("netPL", "NET PNL", 100)
        << summaryColumn("ourPnl", "OUR PNL", 100) << summaryColumn("ourM2m", "OUR M2M", 100)
        << summaryColumn("ourBrk", "OUR BRK", 100) << summaryColumn("ourPercent", "OUR %", 100);
    return out;
}

const QStringList& PositionSummaryReportView::liveColumnIds() {
    static const QStringList ids{QStringLiteral("m2m"), QStringLiteral("netPL"), QStringLiteral("ourM2m"),
                                 QStringLiteral("ourPercent")};
    return ids;
}

QString PositionSummaryReportView::exportText(const PositionSummaryPLRow& row, const QString& id,
                                              const PositionQuoteBook& book, bool spread) {
    if (id == u"exchange")
        return row.exchange;
    if (id == u"symbol")
        return row.displaySymbol();
    if (id == u"releasePL")
        return reportNumberText(row.releasePl);
    const PositionSummaryFigures f = PositionSummaryFigureRules::figures(row, book, spread);
    if (id == u"m2m")
        return reportNumberText(f.m2m);
    if (id == u"brokerage")
        return reportNumberText(f.brokerage);
    if (id == u"netPL")
        return reportNumberText(f.netPl);
    if (id == u"ourM2m")
        return reportNumberText(f.ourM2m);
    if (id == u"ourPnl")
        return reportNumberText(f.ourPnl);
    if (id == u"ourBrk")
        return reportNumberText(f.ourBrk);
    if (id == u"ourPercent")
        return reportNumberText(f.ourShare);
    return QStringLiteral("-");
}

PositionSummaryReportView::PositionSummaryReportView(PositionSummaryServices services, Group group, QWidget* parent)
    : PositionSummaryReportView(summaryState(std::move(services), group), parent) {}

PositionSummaryReportView::PositionSummaryReportView(std::shared_ptr<SummaryState> state, QWidget* parent)
    : ReportScreen<PositionSummaryPLRow>(summaryOptions(state), parent), m_state(std::move(state)) {
    setObjectName(m_state->group == Group::symbol ? QStringLiteral("symbol_wise_pl")
                                                  : QStringLiteral("exchange_wise_pl"));
    pnlHoldQuotes(*m_state, this, m_state->services.common.live, [this] { quotesMoved(); });
    connect(this, &ListScreenCore::firstPageSettled, this, [this](bool ok) { rowsShown(ok); });
    if (m_state->services.common.filterOptions && filterBar())
        m_state->services.common.filterOptions->attach(filterBar(), BookFilterUsers::own);
}

PositionSummaryReportView::~PositionSummaryReportView() {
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

void PositionSummaryReportView::rowsShown(bool ok) {
    if (!ok)
        return;
    const PositionSummaryPLResult shown = m_state->replies.value(appliedFilters().key());
    m_state->replies.clear();
    m_state->loaded = shown.rows;
    m_state->summary = shown.summary;
    pnlRetakeQuotes(*m_state);
    // The rows' symbols are held while they are shown; a list with none lets every hold go.
    m_state->live->sync(PositionSummaryFigureRules::collectSymbols(m_state->loaded));
    m_state->totals = PositionSummaryFigureRules::totals(m_state->loaded, m_state->book, m_state->spread);
    flushFigures();
}

void PositionSummaryReportView::quotesMoved() {
    if (isClosed())
        return;
    ++m_state->repaints;
    pnlRetakeQuotes(*m_state);
    m_state->totals = PositionSummaryFigureRules::totals(m_state->loaded, m_state->book, m_state->spread);
    refreshLiveColumns();
}

} // namespace brakenvale
