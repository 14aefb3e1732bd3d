#include "features/pnl_reports/presentation/desktop/script_position_tracking_view.h"

#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include <QPointer>

#include <cmath>

namespace brakenvale {

struct ScriptPositionTrackingView::State {
    ScriptPositionServices services;
    bool client = false;
    BookFilterFeed* feed = nullptr;
    QPointer<ScriptPositionTrackingView> view;
};

namespace {

using SptState = ScriptPositionTrackingView::State;

ViewTableColumn sptColumn(const char* id, const char* label, double width, bool numeric = false) {
    return pnlColumn(id, label, width, numeric);
}

// The profile of the user chosen in the shared filter (none for no choice).
std::optional<qint64> sptProfileFor(const SptState& state, const QString& name) {
    return pnlChosenProfile(state.services.common.filterOptions, name);
}

User sptUserOf(const UserScriptPositionTracking& row) {
    User user;
    user.id = row.profileId.isEmpty() ? row.id : row.profileId;
    user.userName = row.userName;
    user.name = row.userName;
    user.type = QStringLiteral("Client");
    user.createdDate = QDateTime::currentDateTime();
    return user;
}

CellContent sptCell(const std::shared_ptr<SptState>& state, const UserScriptPositionTracking& row,
                    const ViewTableColumn& c) {
    const QString& id = c.id;
    std::weak_ptr<SptState> weak = state;
    if (id == u"positionDate")
        return CellContent::textCell(row.positionDate);
    if (id == u"userName")
        return CellContent::linkCell(row.userName, [weak, row] {
            std::shared_ptr<SptState> s = weak.lock();
            if (s && s->view)
                openReportUserDetails(s->view, s->services.common.openers, sptUserOf(row));
        });
    if (id == u"symbol")
        return CellContent::linkCell(row.symbolLabel(), [weak, row] {
            std::shared_ptr<SptState> s = weak.lock();
            if (s && s->view && s->services.openTrades)
                s->services.openTrades(s->view,
                                       row.exchange.isEmpty() ? std::nullopt : std::optional<QString>(row.exchange),
                                       row.symbol, row.userName);
        });
    if (id == u"position")
        return CellContent::textCell(row.position);
    if (id == u"openAPrice") {
        CellContent n = CellContent::numberCell(row.openAPrice);
        n.decimals = std::fmod(row.openAPrice, 1.0) == 0 ? 0 : 2;
        return n;
    }
    if (id == u"days") {
        CellContent d = CellContent::textCell(QString::number(row.days));
        d.centered = true;
        return d;
    }
    return CellContent::textCell(QString());
}

SortValue sptSortValue(const UserScriptPositionTracking& row, const QString& id) {
    if (id == u"positionDate") // by the time shown, so that 02/05 comes after 15/04
        return row.positionTime.isValid() ? SortValue(row.positionTime) : SortValue(row.positionDate);
    if (id == u"userName")
        return row.userName;
    if (id == u"symbol")
        return row.symbolLabel();
    if (id == u"position")
        return row.position;
    if (id == u"openAPrice")
        return row.openAPrice;
    if (id == u"days")
        return row.days;
    return QString();
}

QCoro::Task<Result<ListPage<UserScriptPositionTracking>>> sptLoadPage(std::shared_ptr<SptState> state,
                                                                      ScreenFilters filters, int page) {
    if (!state->services.load)
        co_return Result<ListPage<UserScriptPositionTracking>>(ServerFailure(QStringLiteral("Report not available.")));
    ScriptPositionQuery query;
    query.profileId = sptProfileFor(*state, filters.value(QString::fromLatin1(book_filter::kUser)));
    query.exchange = filters.value(QString::fromLatin1(book_filter::kExchange));
    query.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol));
    if (state->feed && !query.symbol.isEmpty())
        query.symbolId = state->feed->symbolIdFor(query.symbol);
    auto request = state->services.load(query, page);
    Result<UserScriptPositionTrackingPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<UserScriptPositionTracking>>(reply.failure());
    const UserScriptPositionTrackingPage& got = reply.value();
    ListPage<UserScriptPositionTracking> out;
    out.rows.assign(got.records.begin(), got.records.end());
    out.hasNextPage = got.hasNextPage; // the server's page decides, not the rows kept
    out.totalCount = int(got.totalRecordCount);
    co_return Result<ListPage<UserScriptPositionTracking>>(std::move(out));
}

ReportScreen<UserScriptPositionTracking>::Options sptOptions(const std::shared_ptr<SptState>& state) {
    ReportScreen<UserScriptPositionTracking>::Options o;
    o.frame.title = ScriptPositionTrackingView::title();
    o.frame.table.columns = ScriptPositionTrackingView::tableColumns();
    o.frame.table.emptyMessage = QStringLiteral("No records found");
    o.frame.errorState = true;
    o.frame.exporting.local = state->services.common.exporter;
    o.exportControl = false;
    o.choices.dateRange = false;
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
    std::weak_ptr<SptState> weak = state;
    o.rows.rowKey = [](const UserScriptPositionTracking& r) { return r.key(); };
    o.rows.cellBuilder = whileStateLives(weak, CellContent::textCell(QString()), &sptCell);
    o.rows.sortValue = [](const UserScriptPositionTracking& r, const QString& id) { return sptSortValue(r, id); };
    o.source = weakPageSource<UserScriptPositionTracking>(weak, &sptLoadPage);
    o.pageSize = ScriptPositionTrackingRules::kPageSize;
    o.exportText = [](const UserScriptPositionTracking& r, const ViewTableColumn& c) {
        return ScriptPositionTrackingView::exportText(r, c.id);
    };
    return o;
}

std::shared_ptr<SptState> sptState(ScriptPositionServices services) {
    auto state = std::make_shared<SptState>();
    state->services = std::move(services);
    const QString role = state->services.common.role ? state->services.common.role() : QString();
    state->client = role.toLower() == u"client";
    return state;
}

} // namespace

QList<ViewTableColumn> ScriptPositionTrackingView::tableColumns() {
    return {sptColumn("positionDate", "POSITION DATE", 160),
            sptColumn("userName", "USERNAME", 100),
            sptColumn("symbol", "SYMBOL", 120),
            sptColumn("position", "POSITION", 90),
            sptColumn("openAPrice", "OPEN A PRICE", 130),
            sptColumn("days", "DAYS", 80, true)};
}

QList<ViewTableColumn> ScriptPositionTrackingView::exportColumns() {
    return {sptColumn("positionDate", "DATE", 120),
            sptColumn("userName", "U.NAME", 120),
            sptColumn("symbol", "SYMBOL", 150),
            sptColumn("position", "POSITION", 90),
            sptColumn("openAPrice", "OPEN PRICE", 100, true),
            sptColumn("days", "DAYS", 70, true)};
}

QString ScriptPositionTrackingView::exportText(const UserScriptPositionTracking& row, const QString& id) {
    if (id == u"positionDate")
        return row.positionDate;
    if (id == u"userName")
        return row.userName;
    if (id == u"symbol")
        return row.symbol; // as stored, not the title
    if (id == u"position")
        return row.position;
    if (id == u"openAPrice")
        return reportNumberText(row.openAPrice);
    if (id == u"days")
        return QString::number(row.days);
    return QStringLiteral("-");
}

ScriptPositionTrackingView::ScriptPositionTrackingView(ScriptPositionServices services, QWidget* parent)
    : ScriptPositionTrackingView(sptState(std::move(services)), parent) {}

ScriptPositionTrackingView::ScriptPositionTrackingView(std::shared_ptr<SptState> state, QWidget* parent)
    : ReportScreen<UserScriptPositionTracking>(sptOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("script_position_tracking"));
    m_state->view = this;
    if (m_state->services.common.filterOptions && filterBar())
        m_state->feed = m_state->services.common.filterOptions->attach(filterBar(), BookFilterUsers::shared);
}

} // namespace brakenvale
