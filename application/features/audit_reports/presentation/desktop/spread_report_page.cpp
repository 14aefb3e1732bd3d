/*
 * Loads the spread of one exchange for one profile and shows it as a paged table. On page one the
 * load coroutine turns the chosen names into an exchange id and a profile id and keeps both in the
 * shared state; further pages use those ids as they are. The constructor fills the filter choices,
 * and the exchange filler shares a name-to-id table with the coroutine. For a master it also
 * starts a load whenever another exchange is picked.
 */
#include "features/audit_reports/presentation/desktop/spread_report_page.h"

#include "core/router/page_registry.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/audit_reports/presentation/desktop/spread_report_columns.h"

#include <QPointer>

#include <utility>

namespace brakenvale {

// Shared by the view, the load coroutine and the filter handlers. The ids describe the list shown
// and change only when page one is loaded.
struct SpraedReportView::State {
    AuditPageServices services;
    std::shared_ptr<SpraedReportRepository> source;
    // Zero means no exchange yet. A value is stored only after it has been checked to be at least
    // 1.
    qint64 exchangeId = 0;
    // Exchange ids by upper-cased name, from the trade settings when they named the exchanges.
    std::shared_ptr<QHash<QString, qint64>> exchangeIds = std::make_shared<QHash<QString, qint64>>();
    std::optional<qint64> profileId;
    // Used only for a master, to tell a new exchange from a repeated signal about the same one.
    QString lastExchange;
    bool started = false;
};

namespace {

using SpreadState = SpraedReportView::State;

// Gives no profile when there are no filter options or the name is blank. Otherwise the trimmed
// name is looked up without regard to case.
std::optional<qint64> spreadProfileOf(const SpreadState& state, const QString& name) {
    if (!state.services.filterOptions || name.trimmed().isEmpty())
        return std::nullopt;
    return state.services.filterOptions->profileIdOf(name.trimmed(), Qt::CaseInsensitive);
}

// State and filters are held by value in the coroutine frame, so they outlast both awaits below.
QCoro::Task<Result<ListPage<SpraedReportEntity>>> spreadLoadPage(std::shared_ptr<SpreadState> state,
                                                                 ScreenFilters filters, int page) {
    if (page <= 1) {
        // std::exchange returns the old flag and sets the new one in one step. The first load
        // therefore sees false and gives an empty table whatever the filters hold; later ones see
        // true and go on.
        const bool started = std::exchange(state->started, true);
        const QString exchange = filters.value(QString::fromLatin1(book_filter::kExchange)).trimmed();
        // Before a first choice, and after "Reset", the table is empty.
        if (!started || (exchange.isEmpty() && filters.value(QString::fromLatin1(book_filter::kUser)).isEmpty()))
            co_return Result<ListPage<SpraedReportEntity>>(emptyListPage<SpraedReportEntity>());
        // Reached with a user chosen but no exchange. With both empty the check above has already
        // returned an empty table, without a message.
        if (exchange.isEmpty())
            co_return Result<ListPage<SpraedReportEntity>>(
                ValidationFailure(QStringLiteral("Please select an exchange.")));
        std::optional<qint64> id;
        // The table filled from the trade settings is tried first, and the exchange service is
        // asked only when it has no usable id. A stored 0 counts as unknown: if the service then
        // answers 7, the report is read for 7. Keys are upper-cased, so the name must be too.
        if (const auto known = state->exchangeIds->constFind(exchange.toUpper());
            known != state->exchangeIds->constEnd() && *known > 0)
            id = *known;
        else if (state->services.exchanges && state->services.exchanges->exchangeId) {
            // A failed lookup leaves the id empty and so ends in the same message as an exchange
            // without an id.
            auto lookup = state->services.exchanges->exchangeId(exchange);
            const Result<std::optional<qint64>> read = co_await lookup;
            if (read.isOk())
                id = read.value();
        }
        if (!id || *id < 1)
            co_return Result<ListPage<SpraedReportEntity>>(
                ValidationFailure(QStringLiteral("Please select an exchange.")));
        state->exchangeId = *id;
        // A master's profile comes from the session's services, never from the filters. For others
        // it is found from the chosen user name.
        if (state->services.isMaster()) {
            state->profileId = state->services.profileId;
        } else {
            state->profileId = spreadProfileOf(*state, filters.value(QString::fromLatin1(book_filter::kUser)));
            // An administrator chooses a master first; nothing is read without one.
            if (!state->profileId)
                co_return Result<ListPage<SpraedReportEntity>>(emptyListPage<SpraedReportEntity>());
        }
    }
    if (!state->source)
        co_return Result<ListPage<SpraedReportEntity>>(ServerFailure(QStringLiteral("Failed to fetch spread report.")));
    auto request = state->source->getSpraedReportPage(state->exchangeId, page, state->profileId);
    Result<SpraedReportPage> reply = co_await request;
    // The failure is passed on to the screen, unlike in the expiry report, which reads a failed
    // load quietly.
    if (reply.isFailure())
        co_return Result<ListPage<SpraedReportEntity>>(reply.failure());
    // A reference into the reply, which lives in the coroutine frame until the rows have been
    // copied out.
    const SpraedReportPage& read = reply.value();
    ListPage<SpraedReportEntity> out;
    out.rows.assign(read.rows.begin(), read.rows.end());
    out.hasNextPage = read.hasNextPage;
    out.totalCount = read.totalRecordCount;
    co_return Result<ListPage<SpraedReportEntity>>(std::move(out));
}

ReportScreen<SpraedReportEntity>::Options spreadOptions(const std::shared_ptr<SpreadState>& state) {
    ReportScreen<SpraedReportEntity>::Options o;
    o.frame.title = QStringLiteral("Spread Report");
    const TableColumnDescriptions<SpraedReportEntity> columns = spreadReportColumns();
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No data found");
    // The top bar's buttons write the table as it shows it.
    o.frame.exporting.local = state->services.exporter;
    o.exportControl = false;
    o.choices.dateRange = false;
    QList<ScreenFilterField> fields;
    // A master gets no user field, as the loader uses its own profile. This condition has to agree
    // with the isMaster() branches in the loader and the constructor.
    if (!state->services.isMaster())
        fields.append(ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                        .hint = QStringLiteral("Username"),
                                        .type = AppDropdownType::search,
                                        .allOption = true});
    fields.append(
        ScreenFilterField{.id = QString::fromLatin1(book_filter::kExchange), .hint = QStringLiteral("Exchange")});
    o.choices.fields = fields;
    o.pageSize = 100;
    o.rows.rowKey = [](const SpraedReportEntity& r) { return r.identifier; };
    o.rows.cellBuilder = [columns](const SpraedReportEntity& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.exportText = [columns](const SpraedReportEntity& r, const ViewTableColumn& c) {
        return columns.exportText(r, c);
    };
    // The page source gets a weak pointer, so the lasting strong reference is the view's m_state;
    // a running load holds its own.
    std::weak_ptr<SpreadState> weak = state;
    o.source = weakPageSource<SpraedReportEntity>(weak, &spreadLoadPage);
    return o;
}

std::shared_ptr<SpreadState> spreadState(AuditPageServices services) {
    auto state = std::make_shared<SpreadState>();
    // Must come before the move on the next line, which empties the services.
    state->source = services.spreadReports;
    state->services = std::move(services);
    return state;
}

} // namespace

SpraedReportView::SpraedReportView(AuditPageServices services, QWidget* parent)
    : SpraedReportView(spreadState(std::move(services)), parent) {}

SpraedReportView::SpraedReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<SpraedReportEntity>(spreadOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("spread_report"));
    // Attaches the user choices, which only a screen with a user field needs.
    if (m_state->services.filterOptions && filterBar() && !m_state->services.isMaster())
        m_state->services.filterOptions->attach(filterBar());
    fillExchangeField(QPointer<ListScreenCore>(this), m_state->services.exchanges,
                      QString::fromLatin1(book_filter::kExchange),
                      [pages = m_state->services.tradeSettingExchanges, ids = m_state->exchangeIds] {
                          return spread_report::exchangesFromTradeSettings(pages, ids);
                      });
    // A master's report follows the exchange chosen at once.
    if (m_state->services.isMaster() && filterBar()) {
        // An edit may concern something other than the exchange, so an empty or unchanged one is
        // ignored. Picking A, then A again, loads once; picking B afterwards loads again.
        connect(filterBar(), &ScreenFilterBar::edited, this, [this] {
            const QString exchange = filterBar()->filters().value(QString::fromLatin1(book_filter::kExchange));
            if (exchange.isEmpty() || exchange == m_state->lastExchange)
                return;
            // Stored before view() runs, so another edited signal raised during the load finds the
            // exchange unchanged and returns.
            m_state->lastExchange = exchange;
            view();
        });
        // Without this, choosing the same exchange again after a reset would count as unchanged
        // and load nothing.
        connect(filterBar(), &ScreenFilterBar::resetRequested, this, [this] { m_state->lastExchange.clear(); });
    }
}

void registerSpreadReportPages(PageRegistry& pages, ServiceRegistry& sl) {
    registerAuditReportPage(
        pages, sl, QStringLiteral("/spraed-report"), QStringLiteral("Spread Report"),
        [](AuditPageServices services, QWidget* parent) -> QWidget* {
            return new SpraedReportView(std::move(services), parent);
        },
        [](const SectionSessionView& session) {
            return session.signedIn && !UserRoles::isClientSessionRole(session.role);
        });
}

} // namespace brakenvale
