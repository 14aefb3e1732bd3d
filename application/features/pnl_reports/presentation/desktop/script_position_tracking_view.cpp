/*
 * Shows a paged, filterable table of script positions whose user and symbol cells open further
 * dialogs. A shared State is made from the services first, the screen's options are built from it,
 * and the constructor last writes the view and the filter feed back into it. Each page load turns
 * the chosen filter texts into a query, awaits the reply and maps it to a list page. The links and
 * the page source hold State weakly, so they stop acting once the view has let it go.
 */
#include "features/pnl_reports/presentation/desktop/script_position_tracking_view.h"

#include "core/widgets/desktop/screens/weak_page_source.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"
#include "features/pnl_reports/presentation/desktop/script_position_tracking_columns.h"

#include <QPointer>

namespace brakenvale {

// Shared by the view, its links and its page loads. The role is read once at creation, so `client`
// does not follow a later change of role.
struct ScriptPositionTrackingView::State {
    ScriptPositionServices services;
    bool client = false;
    // Not owned here, and null until the constructor attaches it; it stays null without filter
    // options or a filter bar.
    BookFilterFeed* feed = nullptr;
    // Clears itself when the widget is destroyed, so a link that still holds State can tell that
    // its view has gone.
    QPointer<ScriptPositionTrackingView> view;
};

namespace {

using SptState = ScriptPositionTrackingView::State;

// The profile of the user chosen in the shared filter (none for no choice).
std::optional<qint64> sptProfileFor(const SptState& state, const QString& name) {
    return pnlChosenProfile(state.services.common.filterOptions, name);
}

User sptUserOf(const UserScriptPositionTracking& row) {
    User user;
    // The profile id identifies the user; the row's own id stands in only when that is empty.
    user.id = row.profileId.isEmpty() ? row.id : row.profileId;
    user.userName = row.userName;
    user.name = row.userName;
    user.type = QStringLiteral("Client");
    user.createdDate = QDateTime::currentDateTime();
    return user;
}

// The row's links: the user's details, and "Trade" with that user's trades of the symbol.
ScriptPositionLinks sptLinks(std::weak_ptr<SptState> weak) {
    return {.openUser =
                [weak](const UserScriptPositionTracking& row) {
                    // The view's m_state is destroyed before its base class part, which owns the
                    // table options. A link called in between finds nothing to lock and returns.
                    std::shared_ptr<SptState> s = weak.lock();
                    if (s && s->view)
                        openReportUserDetails(s->view, s->services.common.openers, sptUserOf(row));
                },
            .openSymbol =
                [weak](const UserScriptPositionTracking& row) {
                    std::shared_ptr<SptState> s = weak.lock();
                    if (s && s->view && s->services.openTrades)
                        s->services.openTrades(
                            s->view, row.exchange.isEmpty() ? std::nullopt : std::optional<QString>(row.exchange),
                            row.symbol, row.userName);
                }};
}

// The state is taken as a shared pointer by value, which keeps the services and feed pointer
// readable while the request is pending, even if the view closes.
QCoro::Task<Result<ListPage<UserScriptPositionTracking>>> sptLoadPage(std::shared_ptr<SptState> state,
                                                                      ScreenFilters filters, int page) {
    // An absent load function is reported as a failure, because calling an empty std::function
    // would throw.
    if (!state->services.load)
        co_return Result<ListPage<UserScriptPositionTracking>>(ServerFailure(QStringLiteral("Report not available.")));
    ScriptPositionQuery query;
    // The filter carries a user name while the query needs a profile id, so the name is looked up
    // in the filter options.
    query.profileId = sptProfileFor(*state, filters.value(QString::fromLatin1(book_filter::kUser)));
    query.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
    query.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
    // The id is looked up only for a chosen symbol and with a feed attached; otherwise the query
    // keeps its default id and carries the symbol's text alone.
    if (state->feed && !query.symbol.isEmpty())
        query.symbolId = state->feed->symbolIdFor(query.symbol);
    auto request = state->services.load(query, page);
    Result<UserScriptPositionTrackingPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<UserScriptPositionTracking>>(reply.failure());
    const UserScriptPositionTrackingPage& got = reply.value();
    ListPage<UserScriptPositionTracking> out;
    // The reply is read through a const reference, so the rows are copied into the page, not
    // moved.
    out.rows.assign(got.records.begin(), got.records.end());
    out.hasNextPage = got.hasNextPage; // the server's page decides, not the rows kept
    out.totalCount = int(got.totalRecordCount);
    co_return Result<ListPage<UserScriptPositionTracking>>(std::move(out));
}

// Runs before the view exists, while State's view and feed are still null. Only the services and
// the client flag may be read directly here; anything else has to wait for a callback.
ReportScreen<UserScriptPositionTracking>::Options sptOptions(const std::shared_ptr<SptState>& state) {
    ReportScreen<UserScriptPositionTracking>::Options o;
    o.frame.title = ScriptPositionTrackingView::title();
    std::weak_ptr<SptState> weak = state;
    // The cell, sort and export functions below each keep a copy of this description, so all three
    // agree on what a column id means.
    const TableColumnDescriptions<UserScriptPositionTracking> columns = scriptPositionTrackingColumns(sptLinks(weak));
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.frame.errorState = true;
    o.frame.exporting.local = state->services.common.exporter;
    o.exportControl = false;
    o.choices.dateRange = false;
    // A client gets two filters, exchange and symbol; other roles get the user filter before them.
    // With no user field there is no name to look up, and sptLoadPage sends no profile.
    if (!state->client)
        o.choices.fields.append(ScreenFilterField{.id = QString::fromLatin1(book_filter::kUser),
                                                  .hint = QStringLiteral("Username"),
                                                  .type = AppDropdownType::search});
    o.choices.fields.append(ScreenFilterField{.id = QString::fromLatin1(book_filter::kExchange),
                                              .hint = QStringLiteral("Exchange"),
                                              .type = AppDropdownType::simple});
    o.choices.fields.append(ScreenFilterField{.id = QString::fromLatin1(book_filter::kSymbol),
                                              .hint = QStringLiteral("Symbol"),
                                              .type = AppDropdownType::search});
    o.rows.rowKey = [](const UserScriptPositionTracking& r) { return r.key(); };
    o.rows.cellBuilder = [columns](const UserScriptPositionTracking& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    o.rows.sortValue = [columns](const UserScriptPositionTracking& r, const QString& id) {
        return columns.sortKey(r, id);
    };
    // Passing the weak pointer keeps the screen's source from owning State; sptLoadPage receives a
    // shared one for the length of a load.
    o.source = weakPageSource<UserScriptPositionTracking>(weak, &sptLoadPage);
    o.pageSize = ScriptPositionTrackingRules::kPageSize;
    o.exportText = [columns](const UserScriptPositionTracking& r, const ViewTableColumn& c) {
        return columns.exportText(r, c);
    };
    return o;
}

// Made ahead of the screen because the filter fields depend on the role. Case is ignored, so
// "Client" counts as client; a missing role function leaves the flag false.
std::shared_ptr<SptState> sptState(ScriptPositionServices services) {
    auto state = std::make_shared<SptState>();
    state->services = std::move(services);
    const QString role = state->services.common.role ? state->services.common.role() : QString();
    state->client = role.toLower() == u"client";
    return state;
}

} // namespace

// Delegates so that State exists before the base class is constructed: the base needs options
// built from it, and members are initialised only after the base.
ScriptPositionTrackingView::ScriptPositionTrackingView(ScriptPositionServices services, QWidget* parent)
    : ScriptPositionTrackingView(sptState(std::move(services)), parent) {}

// The base is initialised first and only reads `state`, so moving it into m_state afterwards is
// sound.
ScriptPositionTrackingView::ScriptPositionTrackingView(std::shared_ptr<SptState> state, QWidget* parent)
    : ReportScreen<UserScriptPositionTracking>(sptOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("script_position_tracking"));
    // From here the links can act; until now their check of `view` fails.
    m_state->view = this;
    // Attaching needs the filter bar, which the base constructor has to have built. With either
    // part missing the feed stays null, and queries go out without a looked-up symbol id.
    if (m_state->services.common.filterOptions && filterBar())
        m_state->feed = m_state->services.common.filterOptions->attach(filterBar(), BookFilterUsers::shared);
}

} // namespace brakenvale
