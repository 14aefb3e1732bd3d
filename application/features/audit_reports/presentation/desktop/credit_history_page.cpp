/*
 * Shows the credit history as a paged report whose list and total keep up with live wallet
 * messages. The screen, its page loads and its stream handlers share one State: a first page sets
 * the server's sum and the profile that live messages are matched against, and live movements are
 * then added on top by key. The total is worked out from that state and not from the loaded rows,
 * so reading further pages leaves it alone. A live movement must be noted in the state before it
 * is delivered to the list. The same view serves the page and the dialog, which differ in where
 * the total's words stand and how exports are started.
 */
#include "features/audit_reports/presentation/desktop/credit_history_page.h"

#include "core/di/service_registry.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/utils/number_format.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"
#include "core/widgets/desktop/screens/report_drill_down.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/audit_reports/presentation/desktop/credit_history_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace brakenvale {

// Held by the view through a shared pointer and by the stream and table callbacks through weak
// ones. A load in progress holds it strongly, so it can outlive the view for as long as the reply
// takes.
struct CreditHistoryReportView::State {
    AuditPageServices services;
    Mode mode = Mode::page;
    std::shared_ptr<CreditHistoryRepository> source;
    // The profile and user name of the list shown (none: the unfiltered history).
    std::optional<qint64> profileId;
    // The trimmed name the last good first page was asked for; empty for a client and for the
    // unfiltered history.
    QString userName;
    // The server's sum of every movement of the list (the opening credit among them, loaded or
    // not) as of its first page's reply, and the live movements since that point, by key: a live
    // movement that came while the first page was read and that the reply already holds is in
    // the server's sum and is not counted again.
    double serverTotal = 0;
    QHash<QString, double> liveAmounts;
    QLabel* words = nullptr;
    // Null until the view's constructor body has run, and again once the view is destroyed, so
    // each use checks it first.
    QPointer<CreditHistoryReportView> view;
};

namespace {

using CreditState = CreditHistoryReportView::State;
constexpr char kCreditTitle[] = "Credit History";

// Gives no profile when there are no filter options, when the name is blank or when neither lookup
// finds it; the caller turns that into a message instead of a request.
std::optional<qint64> creditProfileOf(const CreditState& state, const QString& name) {
    if (!state.services.filterOptions || name.trimmed().isEmpty())
        return std::nullopt;
    const BookFilterOptions& options = *state.services.filterOptions;
    // The exact spelling goes first, so of two names that differ only in letter case the one typed
    // is the one chosen.
    if (const std::optional<qint64> exact = options.profileIdOf(name.trimmed()))
        return exact;
    return options.profileIdOf(name.trimmed(), Qt::CaseInsensitive);
}

// The parameters are taken by value because the coroutine suspends at the request and reads the
// state again afterwards.
QCoro::Task<Result<ListPage<CreditHistory>>> creditLoadPage(std::shared_ptr<CreditState> state, ScreenFilters filters,
                                                            int page) {
    std::optional<qint64> profile;
    std::optional<QString> search;
    std::optional<QString> userType;
    // A client's request is bound to its own profile whatever the filters hold; search and user
    // type stay unset.
    if (state->services.isClient()) {
        profile = state->services.profileId;
    } else {
        const QString type = filters.value(QString::fromLatin1(book_filter::kUserType));
        const QString user = filters.value(QString::fromLatin1(book_filter::kUser));
        // With both filters empty the request goes out unfiltered. The test is on the untrimmed
        // text, so a user type of blanks alone does not count as empty and ends in the "User Type"
        // message.
        if (!type.isEmpty() || !user.isEmpty()) {
            // "View" asks for one user of a user type; without both nothing is read.
            if (type.trimmed().isEmpty())
                co_return Result<ListPage<CreditHistory>>(
                    ValidationFailure(QStringLiteral("Please select User Type first.")));
            // A name that the options do not know fails in the same way as a blank one, before any
            // request is made and before the live amounts are touched.
            profile = creditProfileOf(*state, user);
            if (user.trimmed().isEmpty() || !profile)
                co_return Result<ListPage<CreditHistory>>(
                    ValidationFailure(QStringLiteral("Please select a username, then click View.")));
            search = user.trimmed();
            userType = type.trimmed();
        }
    }
    if (page <= 1)
        state->liveAmounts.clear(); // what moves from now on is not in the server's sum
    if (!state->source)
        co_return Result<ListPage<CreditHistory>>(ServerFailure(QStringLiteral("Failed to fetch credit history.")));
    auto request = state->source->getCreditHistory(page, profile, search, userType);
    Result<CreditHistoryPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<CreditHistory>>(reply.failure());
    // Taken over only from a good reply, so a refused or failed load leaves the profile, the name
    // and the server's sum as they were. Later pages change none of them.
    if (page <= 1) {
        state->profileId = profile;
        state->userName = search.value_or(QString());
        // Say the sum is 500 and two live movements, 50 and -20, came during the read. If the
        // reply's rows hold the first, its entry is removed below and the total is 500 - 20 = 480;
        // keeping it would count the 50 twice.
        state->serverTotal = reply.value().summary.netAmount();
        // Live movements are the newest: one the reply counts is among the first page's rows.
        for (const CreditHistory& row : reply.value().items)
            state->liveAmounts.remove(row.id);
    }
    ListPage<CreditHistory> out;
    const CreditHistoryPage& read = reply.value();
    out.rows.assign(read.items.begin(), read.items.end());
    out.hasNextPage = read.hasNextPage;
    // The server's count of the whole list, not of the rows read so far.
    out.totalCount = read.totalRecordCount;
    co_return Result<ListPage<CreditHistory>>(std::move(out));
}

// The total of the list: the server's sum of all its movements and the live ones since.
double creditListTotal(const CreditState& state) {
    // Summed afresh on each call, so removing or clearing live entries needs no matching
    // subtraction elsewhere.
    credit_history::AmountSum sum;
    sum.add(state.serverTotal);
    for (const double amount : state.liveAmounts)
        sum.add(amount);
    return sum.total();
}

// The balance the list ends on: the newest row's, else the list's total.
double creditShownRunning(const CreditState& state, const ShownRows<CreditHistory>& shown) {
    // The whole list is searched because the user may have sorted it by another column, which
    // leaves the newest row anywhere. Of rows with equal times the first shown is kept, and an
    // empty list leaves the pointer null.
    const CreditHistory* newest = nullptr;
    for (int i = 0; i < shown.size(); ++i)
        if (!newest || shown[i].time > newest->time)
            newest = &shown[i];
    return credit_history::runningBalance(newest, creditListTotal(state));
}

// A live movement the list does not hold yet moves its total; a repeated one moves nothing.
void creditNoteLive(CreditState& state, const CreditHistory& row) {
    // A row already in the list is part of the server's sum or was noted when it first arrived.
    // The map is checked as well, for a movement that was noted but is not among the rows.
    const bool held = state.view && state.view->rows() && state.view->rows()->find(row.id);
    if (!held && !state.liveAmounts.contains(row.id))
        state.liveAmounts.insert(row.id, row.amount);
}

// Created without a parent; the summary card's layout or the dialog's header takes it in.
QLabel* creditWordsLabel(bool compact) {
    auto* label = new QLabel(credit_history::totalInWords(0));
    label->setObjectName(QStringLiteral("creditHistoryTotalWords"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(widget_tokens::openSans({.fontSize = compact ? 14.0 : 13.0, .fontWeight = 600}).font);
    return label;
}

// Puts together everything the screen needs before it exists. The callbacks outlive this call, so
// they capture copies of the columns and a weak pointer to the state.
ReportScreen<CreditHistory>::Options creditOptions(const std::shared_ptr<CreditState>& state) {
    ReportScreen<CreditHistory>::Options o;
    const QString role = state->services.role;
    const bool page = state->mode == CreditHistoryReportView::Mode::page;
    o.frame.title = QString::fromLatin1(kCreditTitle);
    const TableColumnDescriptions<CreditHistory> columns = creditHistoryColumns(role);
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No credit history found");
    // Newest first, by the time key of the "dateTime" column.
    o.frame.table.initialSortColumn = QStringLiteral("dateTime");
    o.frame.table.sortAscending = false;
    o.exportControl = false;
    // The page's exports are its frame's; the dialog's are the rail's while it is in front.
    o.frame.exporting.local = state->services.exporter;
    // Every column in its declared order, whatever the table shows, under the file's headings.
    o.frame.exporting.columns = columns.exportColumns();
    // A client has nothing to choose, so the screen has no filter bar and code that uses
    // filterBar() must allow for null.
    o.withFilterBar = !state->services.isClient();
    o.choices.dateRange = false;
    o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(book_filter::kUserType),
                                          .hint = QStringLiteral("User Type"),
                                          .items = {QStringLiteral("Master"), QStringLiteral("Client")}},
                        ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                          .hint = QStringLiteral("Username"),
                                          .type = AppDropdownType::search,
                                          .allOption = true}};
    // One label in either mode: the page wraps it in a card above the table, the dialog leads its
    // header with it. The state keeps the pointer so that the totals callback can rewrite the
    // words.
    state->words = creditWordsLabel(!page);
    if (page) {
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("creditHistoryTotalCard"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(state->words);
        row->addStretch(1);
        o.summary = card;
    } else {
        o.frame.headerLead = state->words;
    }
    o.pageSize = CreditHistoryRepository::kPageSize;
    // The same id keys the live amounts and the lookup in creditNoteLive, so all three have to
    // change together; otherwise a repeated movement would be counted again.
    o.rows.rowKey = [](const CreditHistory& r) { return r.id; };
    o.rows.cellBuilder = [columns](const CreditHistory& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.rows.sortValue = [columns](const CreditHistory& r, const QString& id) { return columns.sortKey(r, id); };
    std::weak_ptr<CreditState> weak = state;
    o.source = weakPageSource<CreditHistory>(weak, &creditLoadPage);
    const bool client = state->services.isClient();
    // The shown rows are ignored on purpose of the sum: pages not yet loaded count too. The call
    // also refreshes the label, which keeps the words and the total row on the same figure.
    o.totals = [weak, client](const ShownRows<CreditHistory>&) {
        std::shared_ptr<CreditState> s = weak.lock();
        const double total = s ? creditListTotal(*s) : 0.0;
        if (s && s->words)
            s->words->setText(credit_history::totalInWords(total));
        QHash<QString, QString> out;
        // The caption goes into the first column, and creditHistoryColumns gives a client no
        // "userName" column.
        out.insert(client ? QStringLiteral("dateTime") : QStringLiteral("userName"), QStringLiteral("Total"));
        out.insert(QStringLiteral("amount"), NumberFormatter::formatPrice(total));
        return out;
    };
    o.exportText = [columns](const CreditHistory& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    StreamPagesHold pages = state->services.streamPages;
    QPointer<AccountStreamBroadcasts> broadcasts(state->services.broadcasts);
    // Runs when the screen subscribes and returns the object that undoes it. Both handlers lock
    // the state on each message and do nothing once it is gone.
    o.subscribe = [weak, pages, broadcasts](std::function<void(LiveChange<CreditHistory>)> deliver) {
        const auto onCredit = [weak, deliver](const WalletCreditStreamMessage& message) {
            std::shared_ptr<CreditState> s = weak.lock();
            if (!s)
                return;
            if (std::optional<CreditHistory> row = credit_history::liveRow(message, s->profileId, s->userName)) {
                // Noting comes before delivery: once the list holds the row, creditNoteLive takes
                // it as counted and its amount would be missing from the total.
                creditNoteLive(*s, *row);
                deliver(std::move(*row));
            }
        };
        const auto onSnapshot = [weak, deliver](const WalletUpdatedStreamMessage& snapshot) {
            std::shared_ptr<CreditState> s = weak.lock();
            if (!s || !s->view)
                return;
            // The balance passed in is the one the list ends on before this row joins it, so it
            // has to be read ahead of creditNoteLive, which may already move the total.
            std::optional<CreditHistory> row = credit_history::snapshotRow(
                snapshot, s->profileId, s->userName, creditShownRunning(*s, s->view->shownRows()));
            if (row) {
                creditNoteLive(*s, *row);
                deliver(std::move(*row));
            }
        };
        // Token 0 means that no slot was filled, and the release below is then skipped.
        const quint64 token = pages ? pages->creditHistoryHandler.fill(onCredit) : 0;
        QList<QMetaObject::Connection> connections;
        if (broadcasts) {
            // The broadcasts object is the connection's context, so Qt drops the connection when
            // that object goes but not when the screen does. That is why the handles are collected
            // for the subscription to disconnect.
            connections.append(QObject::connect(broadcasts.data(), &AccountStreamBroadcasts::walletCreditMessages,
                                                broadcasts.data(), onCredit));
            connections.append(QObject::connect(broadcasts.data(), &AccountStreamBroadcasts::walletUpdatedMessages,
                                                broadcasts.data(), onSnapshot));
        }
        return LiveSubscription([pages, token, connections] {
            // A later screen's handler in the slot stays.
            if (pages && token)
                pages->creditHistoryHandler.release(token);
            // Disconnecting a handle whose sender has already been destroyed does nothing, so the
            // order in which the two go away does not matter.
            for (const QMetaObject::Connection& connection : connections)
                QObject::disconnect(connection);
        });
    };
    return o;
}

std::shared_ptr<CreditState> creditState(AuditPageServices services, CreditHistoryReportView::Mode mode) {
    auto state = std::make_shared<CreditState>();
    state->source = services.creditHistory;
    state->mode = mode;
    // A client's live rows are its own side from the start.
    if (services.isClient())
        state->profileId = services.profileId;
    // Moved last, because the lines above still read the repository, the role and the profile from
    // it.
    state->services = std::move(services);
    return state;
}

} // namespace

// Builds the state first, so that the private constructor can give the same one to the options and
// to the member.
CreditHistoryReportView::CreditHistoryReportView(AuditPageServices services, Mode mode, QWidget* parent)
    : CreditHistoryReportView(creditState(std::move(services), mode), parent) {}

// The base is initialised before m_state, so creditOptions reads the pointer before it is moved
// from.
CreditHistoryReportView::CreditHistoryReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<CreditHistory>(creditOptions(state), parent), m_state(std::move(state)) {
    setObjectName(m_state->mode == Mode::page ? QStringLiteral("credit_history_report")
                                              : QStringLiteral("credit_history_dialog"));
    // Set only after the base is built. Until then snapshots are dropped and creditNoteLive relies
    // on its map alone.
    m_state->view = this;
    // Needs both the shared options and a filter bar, and a client's view has no bar.
    if (m_state->services.filterOptions && filterBar())
        m_state->services.filterOptions->attach(filterBar());
}

CreditHistoryReportView::~CreditHistoryReportView() = default;

QLabel* CreditHistoryReportView::totalWords() const {
    return m_state->words;
}

void registerCreditHistoryPages(PageRegistry& pages, ServiceRegistry& sl) {
    registerAuditReportPage(pages, sl, QStringLiteral("/credit-history"), QString::fromLatin1(kCreditTitle),
                            [](AuditPageServices services, QWidget* parent) -> QWidget* {
                                return new CreditHistoryReportView(std::move(services),
                                                                   CreditHistoryReportView::Mode::page, parent);
                            });
}

void registerCreditHistoryTools(ToolRegistry& tools, ServiceRegistry& sl) {
    // The callback keeps this pointer for later openings, so the service registry must outlive the
    // registered tool.
    ServiceRegistry* registry = &sl;
    tools.registerTool(MarketWatchToolsDialog::creditHistory, [registry](QWidget* context) {
        // Read at each opening, not at registration, so the dialog gets the services as they are
        // at that moment.
        AuditPageServices services = auditPageServices(*registry);
        // The dialog starts with no user chosen.
        if (services.filterOptions)
            services.filterOptions->resetUsers();
        showReportDrillDown(
            context,
            {.title = QString::fromLatin1(kCreditTitle),
             .key = QString::fromLatin1(kCreditTitle),
             .width = 900,
             .height = 750,
             .content = [services, window = QPointer<QWidget>(context)](std::function<void()>) -> QWidget* {
                 // Created without a parent and returned to the drill-down as its content.
                 auto* view = new CreditHistoryReportView(services, CreditHistoryReportView::Mode::dialog);
                 // The rail's PDF and XLS save this list while it is open.
                 if (window)
                     WindowContext::of(window)->dialogExports.append(
                         {view, [guard = QPointer<CreditHistoryReportView>(view)](bool pdf) -> QCoro::Task<void> {
                              // An export can be asked for after the dialog has closed; the guard
                              // is null by then and the task ends without saving.
                              if (!guard)
                                  co_return;
                              auto running = guard->exportReport(pdf ? TableExportService::Format::pdf
                                                                     : TableExportService::Format::xlsx);
                              co_await running;
                          }});
                 return view;
             }});
    });
}

} // namespace brakenvale
