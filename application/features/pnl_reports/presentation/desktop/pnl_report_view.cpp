#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"

#include "core/utils/freed_memory.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/screens/report_drill_down.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_columns.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/pnl_reports/presentation/desktop/pnl_total_boxes.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace brakenvale {

// The sums of the rows' figures that the footer and the boxes show.
struct PnlSums {
    PositionAmountSum m2m, net, ourNet, ourPnl, upperNet, upperPnl;
    void add(const ProfitAndLossFigures& f, bool minus) {
        const double k = minus ? -1 : 1;
        m2m.add(k * f.m2m);
        net.add(k * f.netPnl);
        ourNet.add(k * f.ourNet);
        ourPnl.add(k * f.ourPnl);
        upperNet.add(k * f.upperNet);
        upperPnl.add(k * f.upperPnl);
    }
};

// A report read for one query, its rows priced against the market as it was when the reply came
// (`book`), on a worker thread: the figures of each row, their sums, the rows by symbol and the
// symbols to hold.
struct PnlPreparedReport {
    QList<ProfitAndLossReport> rows;
    ProfitAndLossReportSummary summary;
    PositionQuoteBook book;
    std::vector<ProfitAndLossFigures> figures;
    PnlSums sums;
    QHash<QString, QList<int>> rowsBySymbol; // by symbol normalised as the live figures compare them
    QStringList symbols;
    bool anyMaster = false;
};

struct ProfitAndLossReportView::State {
    ProfitAndLossServices services;
    Mode mode = Mode::page;
    Child child;
    bool upLevel = true;
    bool spread = false;
    bool viewColumn = true;
    PositionQuoteBook book;
    // The report of the query read last, by its key: its first rows are the first page, priced
    // as soon as they are read, and the others follow in pages served from the whole report once
    // it is read and priced, each in a turn of the event loop of its own.
    struct Prepared {
        qsizetype firstPageRows = 0;
        QFuture<std::shared_ptr<const PnlPreparedReport>> whole;
    };
    QHash<QString, Prepared> prepared;
    QList<ProfitAndLossReport> loaded;
    ProfitAndLossReportSummary summary;
    QPointer<ProfitAndLossReportView> view;
    ReportLiveFigures* live = nullptr;
    ProfitAndLossTotalBoxes* boxes = nullptr;
    int repaints = 0;
    int lastRepriced = 0;
    ProfitAndLossLiveTotals totals; // of `loaded` over `book`, once per repricing
    // Each loaded row's figures over `book`, and their sums: a moved quote reprices only the rows
    // that hold its symbol (by `rowsBySymbol`, normalised as the live figures compare them) and
    // moves the sums by their difference.
    std::vector<ProfitAndLossFigures> rowFigures;
    QHash<QString, QList<int>> rowsBySymbol;
    PnlSums sums;
    std::function<void()> close; // the details dialog's
    // The figures of the row whose cells are being built: a row's live cells are built one after
    // another and share one pricing of its open positions. Valid for one `book` (its generation)
    // and one list of rows.
    quint64 generation = 1;
    PnlRowFigures<ProfitAndLossReport, ProfitAndLossFigures, std::pair<QString, QString>> figures;
};

namespace {

using State = ProfitAndLossReportView::State;

constexpr char kPageTitle[] = "Profit & Loss";

// The profile the page reads for the chosen user name: none for no choice (the signed-in
// user's own report) and for a name the shared filter does not list with a profile.
std::optional<qint64> pnlProfileFor(const State& state, const QString& name) {
    return pnlChosenProfile(state.services.filterOptions, name);
}

// Rows of a report handed to the table in one turn of the event loop.
constexpr int kPnlPageRows = 2000;

PnlPreparedReport pnlPrepare(ProfitAndLossReportResult result, PositionQuoteBook book, bool spread) {
    PnlPreparedReport out;
    out.rows = std::move(result.records);
    out.summary = result.summary;
    out.figures.reserve(std::size_t(out.rows.size()));
    for (int i = 0; i < out.rows.size(); ++i) {
        const ProfitAndLossReport& row = out.rows.at(i);
        out.figures.push_back(ProfitAndLossLivePnl::figures(row, book, spread));
        out.sums.add(out.figures.back(), false);
        out.anyMaster = out.anyMaster || row.isMaster();
        for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
            QList<int>& rows = out.rowsBySymbol[ReportLiveFigures::normalize(leg.symbol)];
            if (rows.isEmpty() || rows.last() != i)
                rows.append(i);
        }
    }
    out.symbols = ProfitAndLossLivePnl::collectSymbols(out.rows);
    out.book = std::move(book);
    return out;
}

// Page 1 is the report's first `firstPageRows` rows; the later pages follow them.
ListPage<ProfitAndLossReport> pnlPageOf(const PnlPreparedReport& report, qsizetype firstPageRows, int page,
                                        qsizetype rowsInReply) {
    ListPage<ProfitAndLossReport> out;
    const qsizetype from = page == 1 ? 0 : firstPageRows + qsizetype(page - 2) * kPnlPageRows;
    const qsizetype to = std::min<qsizetype>(report.rows.size(), page == 1 ? firstPageRows : from + kPnlPageRows);
    if (from < to)
        out.rows.assign(report.rows.cbegin() + from, report.rows.cbegin() + to);
    out.hasNextPage = to < rowsInReply;
    out.totalCount = rowsInReply == 0 ? int(report.summary.recordCount) : int(rowsInReply);
    return out;
}

// The first page asks the server and is priced on a worker as soon as its rows are read; the
// whole report is priced on the worker pool once all its rows are read, and the later pages are
// served from it.
QCoro::Task<Result<ListPage<ProfitAndLossReport>>> pnlLoadPage(std::shared_ptr<State> state, ScreenFilters filters,
                                                               int page) {
    const QString key = filters.key();
    if (page > 1) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // a turn of the event loop per page
        if (!state->prepared.contains(key))
            co_return Result<ListPage<ProfitAndLossReport>>(ServerFailure(QStringLiteral("closed")));
        const State::Prepared prepared = state->prepared.value(key);
        QFuture<std::shared_ptr<const PnlPreparedReport>> whole = prepared.whole;
        const std::shared_ptr<const PnlPreparedReport> report = co_await whole;
        co_return Result<ListPage<ProfitAndLossReport>>(
            pnlPageOf(*report, prepared.firstPageRows, page, report->rows.size()));
    }
    const std::optional<qint64> profile =
        state->mode == ProfitAndLossReportView::Mode::details
            ? std::optional<qint64>(state->child.profileId)
            : pnlProfileFor(*state, filters.value(QString::fromLatin1(book_filter::kUser)));
    auto request = state->services.load(profile);
    Result<ProfitAndLossReportParts> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<ProfitAndLossReport>>(reply.failure());
    ProfitAndLossReportParts parts = std::move(reply.value());
    const PositionQuoteBook book = state->services.quotes ? state->services.quotes().detached() : PositionQuoteBook{};
    const bool spread = state->spread;
    const ProfitAndLossReportSummary summary = parts.head.summary;
    State::Prepared prepared;
    prepared.firstPageRows = std::min<qsizetype>(kPnlPageRows, parts.head.records.size());
    const bool onePage = parts.rowsInReply <= prepared.firstPageRows;
    if (!onePage) {
        prepared.whole = parts.records.then(workerPool(), [summary, book, spread](QList<ProfitAndLossReport> rows) {
            ProfitAndLossReportResult result;
            result.summary = summary;
            result.records = std::move(rows);
            return std::make_shared<const PnlPreparedReport>(pnlPrepare(std::move(result), book, spread));
        });
        state->prepared.insert(key, prepared);
    }
    ProfitAndLossReportResult first = parts.head;
    first.records = first.records.first(prepared.firstPageRows);
    auto pricing = QtConcurrent::run(workerPool(), [first = std::move(first), book, spread]() mutable {
        return std::make_shared<const PnlPreparedReport>(pnlPrepare(std::move(first), book, spread));
    });
    const std::shared_ptr<const PnlPreparedReport> head = co_await pricing;
    if (onePage) { // the first page is the whole report
        prepared.whole = QtFuture::makeReadyFuture(head);
        state->prepared.insert(key, prepared);
    }
    co_return Result<ListPage<ProfitAndLossReport>>(pnlPageOf(*head, prepared.firstPageRows, 1, parts.rowsInReply));
}

// A row is the child's, by its profile (the name only for a row that comes without one). The key
// is the row's own text, shared rather than made anew: a report of 50,000 rows keeps two indexes
// of its keys, whose 100,000 strings would otherwise be made on the UI thread and let go there.
QString pnlRowKey(const ProfitAndLossReport& row) {
    return row.childProfileId.isEmpty() ? QLatin1Char('|') + row.username : row.childProfileId;
}

User pnlUserFromReport(const ProfitAndLossReport& row) {
    User user;
    user.id = row.childProfileId;
    user.userName = row.username;
    user.name = row.username;
    user.type = row.isMaster() ? QStringLiteral("Master") : QStringLiteral("Client");
    user.plPercent = row.pnlSharingPct;
    user.brkPercent = row.brkSharingPct;
    user.createdDate = QDateTime::currentDateTime();
    return user;
}

std::optional<qint64> pnlChildProfile(const ProfitAndLossReport& row) {
    bool ok = false;
    const qint64 id = row.childProfileId.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

const ProfitAndLossFigures& pnlFiguresOf(State& state, const ProfitAndLossReport& row) {
    return state.figures.of(row, state.generation, {row.childProfileId, row.username},
                            [&] { return ProfitAndLossLivePnl::figures(row, state.book, state.spread); });
}

// The cells' live figures, cached per row for the quotes held, and the links of a row.
ProfitAndLossCells pnlCells(std::weak_ptr<State> weak) {
    return {.figures =
                [weak](const ProfitAndLossReport& row) {
                    std::shared_ptr<State> s = weak.lock();
                    return s ? pnlFiguresOf(*s, row) : ProfitAndLossFigures{};
                },
            .openDetails =
                [weak](const ProfitAndLossReport& row) {
                    std::shared_ptr<State> s = weak.lock();
                    const std::optional<qint64> profile = pnlChildProfile(row);
                    if (!s || !s->view || !profile)
                        return;
                    ProfitAndLossReportView::openDetails(
                        s->view, s->services, {.profileId = *profile, .userName = row.username, .role = row.childRole});
                },
            .openUser =
                [weak](const ProfitAndLossReport& row) {
                    std::shared_ptr<State> s = weak.lock();
                    if (s && s->view)
                        openReportUserDetails(s->view, s->services.openers, pnlUserFromReport(row));
                }};
}

QHash<QString, QString> pnlFooter(const State& state) {
    const ProfitAndLossLiveTotals& totals = state.totals;
    QHash<QString, QString> out;
    out.insert(state.viewColumn ? QStringLiteral("view") : QStringLiteral("userName"), QStringLiteral("Total"));
    out.insert(QStringLiteral("releasePL"), reportNumberText(state.summary.realisedPnl));
    out.insert(QStringLiteral("brokerage"), reportNumberText(state.summary.brk));
    out.insert(QStringLiteral("m2m"), reportNumberText(totals.m2m));
    out.insert(QStringLiteral("netPL"), reportNumberText(totals.netPnl));
    out.insert(QStringLiteral("ourBrokerage"), reportNumberText(state.summary.ourBrk));
    out.insert(QStringLiteral("ourPnl"), reportNumberText(totals.ourPnl));
    out.insert(QStringLiteral("ourNet"), reportNumberText(totals.ourNet));
    if (state.upLevel)
        out.insert(QStringLiteral("upperNet"), reportNumberText(totals.upperNet));
    return out;
}

QWidget* pnlDetailsHeader(const std::shared_ptr<State>& state, std::function<void()> close) {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* back = new QToolButton(header);
    back->setObjectName(QStringLiteral("pnl_details_back"));
    back->setText(QStringLiteral("<"));
    back->setAccessibleName(QStringLiteral("Back"));
    QObject::connect(back, &QToolButton::clicked, header, [close] {
        if (close)
            close();
    });
    row->addWidget(back);
    auto* name = new QLabel(ProfitAndLossLivePnl::userNameWithRoleBadge(
                                state->child.userName, ProfitAndLossLivePnl::roleBadgeFromRole(state->child.role)),
                            header);
    name->setObjectName(QStringLiteral("pnl_details_user"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(widget_tokens::openSans({.fontSize = 14, .fontWeight = 600}).font);
    row->addWidget(name);
    state->boxes = new ProfitAndLossTotalBoxes(true, header);
    row->addWidget(state->boxes, 1);
    return header;
}

ReportScreen<ProfitAndLossReport>::Options pnlOptions(const std::shared_ptr<State>& state) {
    ReportScreen<ProfitAndLossReport>::Options o;
    const bool page = state->mode == ProfitAndLossReportView::Mode::page;
    o.frame.title = page ? QString::fromLatin1(kPageTitle)
                         : QString::fromLatin1(kPageTitle) + QStringLiteral(" - ") + state->child.userName;
    std::weak_ptr<State> weak = state;
    // Every column the report can show (a details dialog shows "VIEW" once a master row is in).
    const TableColumnDescriptions<ProfitAndLossReport> columns = profitAndLossColumns(true, true, pnlCells(weak));
    o.frame.table.columns = profitAndLossColumns(page, state->upLevel).columns();
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.frame.errorState = true;
    o.frame.exporting.local = state->services.exporter;
    o.exportControl = !page;
    o.frame.exporting.columns = profitAndLossColumns(false, state->upLevel).exportColumns();
    o.onExportStart = [weak] {
        if (std::shared_ptr<State> s = weak.lock(); s && s->services.quotes) {
            s->book = s->services.quotes();
            ++s->generation;
        }
    };
    if (page) {
        state->boxes = new ProfitAndLossTotalBoxes(state->upLevel);
        o.summary = state->boxes;
        o.choices.dateRange = false;
        o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                              .hint = QStringLiteral("Username"),
                                              .type = AppDropdownType::search,
                                              .allOption = true}};
    } else {
        o.withFilterBar = false;
        o.frame.headerLead = pnlDetailsHeader(state, state->close);
    }
    o.rows.rowKey = pnlRowKey;
    o.rows.cellBuilder = [columns](const ProfitAndLossReport& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.rows.sortValue = [columns](const ProfitAndLossReport& r, const QString& id) { return columns.sortKey(r, id); };
    o.source = weakPageSource<ProfitAndLossReport>(weak, &pnlLoadPage);
    o.pageSize = kPnlPageRows;
    o.readAllPages = true;
    o.pageCap = std::numeric_limits<int>::max();
    o.totals = whileStateLives(weak, QHash<QString, QString>(),
                               [](const State& s, const ShownRows<ProfitAndLossReport>&) { return pnlFooter(s); });
    // The cells' texts priced against the export's snapshot of the market, which the worker keeps.
    o.exportTextOnWorker = [weak]() -> std::function<QString(const ProfitAndLossReport&, const ViewTableColumn&)> {
        std::shared_ptr<State> s = weak.lock();
        const PositionQuoteBook book = s ? s->book.detached() : PositionQuoteBook{};
        const bool spread = s && s->spread;
        // A row's texts are made one after another on one thread: its live cells share one pricing.
        using RowFigures = PnlRowFigures<ProfitAndLossReport, ProfitAndLossFigures, std::pair<QString, QString>>;
        auto cache = std::make_shared<RowFigures>();
        const TableColumnDescriptions<ProfitAndLossReport> priced =
            profitAndLossColumns(false, true, {.figures = [book, spread, cache](const ProfitAndLossReport& r) {
                                     return cache->of(r, 1, {r.childProfileId, r.username},
                                                      [&] { return ProfitAndLossLivePnl::figures(r, book, spread); });
                                 }});
        return [priced](const ProfitAndLossReport& r, const ViewTableColumn& c) { return priced.exportText(r, c); };
    };
    return o;
}

std::shared_ptr<State> pnlState(ProfitAndLossServices services, ProfitAndLossReportView::Mode mode,
                                ProfitAndLossReportView::Child child, std::function<void()> close) {
    auto state = std::make_shared<State>();
    state->close = std::move(close);
    state->services = std::move(services);
    state->mode = mode;
    state->child = std::move(child);
    const QString role = state->services.role ? state->services.role() : QString();
    state->upLevel = ProfitAndLossLivePnl::showUpLevelForSession(role, mode == ProfitAndLossReportView::Mode::details);
    state->spread = state->services.spreadAware && state->services.spreadAware();
    state->viewColumn = mode == ProfitAndLossReportView::Mode::page;
    if (state->services.quotes)
        state->book = state->services.quotes();
    return state;
}

} // namespace

void openReportUserDetails(ListScreenCore* report, const UserDialogOpeners& openers, const User& user) {
    if (!report || !openers.details)
        return;
    UserDetailsDialogActions actions;
    QPointer<ListScreenCore> at(report);
    // A user's name, shares or access saved from its details is what the report's rows show: the
    // report reads them again (its filters as applied).
    const auto readAgain = [at] {
        if (!at)
            return;
        [[maybe_unused]] auto reading = at->view();
    };
    if (openers.updateAccess) {
        UserUpdateAccessOpener* access = openers.updateAccess;
        actions.onAction = [access, at, user, readAgain] {
            if (at)
                access->open(at, user, readAgain);
        };
    }
    if (openers.edit) {
        UserEditFlowOpener* edit = openers.edit;
        actions.onEdit = [edit, at, user, readAgain] {
            if (at)
                edit->open(at, user, readAgain);
        };
    }
    openers.details->open(report, user, false, std::move(actions));
}

const QStringList& ProfitAndLossReportView::liveColumnIds() {
    static const QStringList ids{QStringLiteral("m2m"), QStringLiteral("netPL"), QStringLiteral("ourPnl"),
                                 QStringLiteral("ourNet"), QStringLiteral("upperNet")};
    return ids;
}

ProfitAndLossReportView::ProfitAndLossReportView(ProfitAndLossServices services, Mode mode, Child child,
                                                 QWidget* parent, std::function<void()> close)
    : ProfitAndLossReportView(pnlState(std::move(services), mode, std::move(child), std::move(close)), parent) {}

ProfitAndLossReportView::ProfitAndLossReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<ProfitAndLossReport>(pnlOptions(state), parent), m_state(std::move(state)) {
    setObjectName(m_state->mode == Mode::page ? QStringLiteral("pnl_report") : QStringLiteral("pnl_details"));
    pnlHoldQuotes(*m_state, this, m_state->services.live, [this] { quotesMoved(); });
    connect(this, &ListScreenCore::firstPageSettled, this, [this](bool ok) { rowsShown(ok); });
    if (m_state->services.filterOptions && filterBar())
        m_state->services.filterOptions->attach(filterBar());
    if (exportButton())
        exportButton()->hide(); // shown once there are rows to export
}

ProfitAndLossReportView::~ProfitAndLossReportView() {
    State& s = *m_state;
    if (s.live)
        s.live->releaseAll();
    // A report of 50,000 rows and what was made of it are freed on a worker as the page closes.
    if (s.loaded.size() + qsizetype(s.rowFigures.size()) >= qsizetype(kLetGoOffThreadFrom)) {
        letGoOffThread(std::make_tuple(std::exchange(s.loaded, {}), std::exchange(s.prepared, {}),
                                       std::exchange(s.rowFigures, {}), std::exchange(s.rowsBySymbol, {})));
        giveBackFreedMemorySoon(); // what the report took, hundreds of MB at that size
    }
}

ProfitAndLossReportView::Mode ProfitAndLossReportView::mode() const {
    return m_state->mode;
}

ReportLiveFigures* ProfitAndLossReportView::liveFigures() const {
    return m_state->live;
}

ProfitAndLossTotalBoxes* ProfitAndLossReportView::boxes() const {
    return m_state->boxes;
}

const QList<ProfitAndLossReport>& ProfitAndLossReportView::loadedRows() const {
    return m_state->loaded;
}

int ProfitAndLossReportView::liveRepaints() const {
    return m_state->repaints;
}

int ProfitAndLossReportView::lastRepricedRows() const {
    return m_state->lastRepriced;
}

void ProfitAndLossReportView::rowsShown(bool ok) {
    if (!ok)
        return;
    const QString key = appliedFilters().key();
    State& s = *m_state;
    const bool known = s.prepared.contains(key);
    const State::Prepared prepared = s.prepared.value(key);
    // The report's later pages are served from it; the reports of other queries are done with.
    s.prepared.clear();
    if (known)
        s.prepared.insert(key, prepared);
    // Every page is in, so the whole report is read and priced.
    const std::shared_ptr<const PnlPreparedReport> report =
        known && prepared.whole.isFinished() ? prepared.whole.result() : std::shared_ptr<const PnlPreparedReport>();
    const PnlPreparedReport empty;
    const PnlPreparedReport& r = report ? *report : empty;
    s.loaded = r.rows;
    s.summary = r.summary;
    s.rowFigures = r.figures;
    s.sums = r.sums;
    s.rowsBySymbol = r.rowsBySymbol;
    ++s.generation; // a new list of rows
    if (s.services.quotes)
        s.book = s.services.quotes();
    // The rows' symbols are held while they are shown; a list with none lets every hold go.
    s.live->sync(r.symbols);
    if (s.mode == Mode::details) {
        if (r.anyMaster != s.viewColumn) {
            s.viewColumn = r.anyMaster;
            table()->setColumns(profitAndLossColumns(r.anyMaster, true).columns());
        }
        if (exportButton())
            exportButton()->setVisible(!s.loaded.isEmpty());
    }
    // The rows were priced against the market when the reply came: those of a symbol that moved
    // since are priced again.
    QStringList moved;
    for (auto it = s.rowsBySymbol.cbegin(); it != s.rowsBySymbol.cend(); ++it)
        if (r.book.quoteForSymbol(it.key()) != s.book.quoteForSymbol(it.key()))
            moved.append(it.key());
    repriceRows(moved);
    s.lastRepriced = int(s.loaded.size()); // every row was priced for the new list
    flushFigures();
}

void ProfitAndLossReportView::quotesMoved() {
    if (isClosed())
        return;
    ++m_state->repaints;
    ++m_state->generation;
    if (m_state->services.quotes)
        m_state->book = m_state->services.quotes();
    State& s = *m_state;
    const QStringList& moved = s.live->lastMoved();
    if (moved.isEmpty() || s.rowFigures.size() != std::size_t(s.loaded.size())) {
        refreshLiveColumns();
        updateBoxes();
        return;
    }
    repriceRows(moved);
}

void ProfitAndLossReportView::repriceRows(const QStringList& moved) {
    // Only the rows that price a moved symbol change, and the sums by their difference.
    State& s = *m_state;
    QSet<int> affected;
    for (const QString& symbol : moved)
        for (int row : s.rowsBySymbol.value(symbol))
            affected.insert(row);
    QStringList keys;
    keys.reserve(affected.size());
    for (int i : std::as_const(affected)) {
        const ProfitAndLossReport& row = s.loaded.at(i);
        const ProfitAndLossFigures next = ProfitAndLossLivePnl::figures(row, s.book, s.spread);
        s.sums.add(s.rowFigures[std::size_t(i)], true);
        s.sums.add(next, false);
        s.rowFigures[std::size_t(i)] = next;
        keys.append(pnlRowKey(row));
    }
    s.lastRepriced = int(affected.size());
    if (!keys.isEmpty())
        refreshLiveRows(keys);
    showTotals();
}

void ProfitAndLossReportView::updateBoxes() {
    // One pass over the rows feeds the boxes and the footer alike.
    State& s = *m_state;
    s.rowFigures.clear();
    s.rowFigures.reserve(std::size_t(s.loaded.size()));
    s.sums = {};
    for (const ProfitAndLossReport& row : std::as_const(s.loaded)) {
        s.rowFigures.push_back(ProfitAndLossLivePnl::figures(row, s.book, s.spread));
        s.sums.add(s.rowFigures.back(), false);
    }
    s.lastRepriced = int(s.loaded.size());
    showTotals();
}

void ProfitAndLossReportView::showTotals() {
    State& s = *m_state;
    s.totals = {s.sums.m2m.value(),    s.sums.net.value(),      s.sums.ourNet.value(),
                s.sums.ourPnl.value(), s.sums.upperNet.value(), s.sums.upperPnl.value()};
    if (s.boxes)
        s.boxes->setTotals(s.totals.netPnl, s.totals.ourNet, s.totals.upperNet);
}

void ProfitAndLossReportView::openDetails(QWidget* context, ProfitAndLossServices services, Child child) {
    // Each opening has a key of its own, so a drill-down from a dialog stacks on top of it.
    showReportDrillDown(context, {.title = QString::fromLatin1(kPageTitle),
                                  .key = uniqueReportDrillDownKey(QString::fromLatin1(kPageTitle)),
                                  .width = 1200,
                                  .height = 600,
                                  .content = [services, child](std::function<void()> close) -> QWidget* {
                                      return new ProfitAndLossReportView(services, Mode::details, child, nullptr,
                                                                         std::move(close));
                                  }});
}

} // namespace brakenvale
