#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_view.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/weak_page_source.h"
#include "core/widgets/desktop/screens/while_state_lives.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view_parts.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace brakenvale {

struct WeeklyProfitLossView::State {
    WeeklyProfitLossServices services;
    QString groupBy;               // of the rows shown
    QHash<QString, QString> asked; // query key -> grouping asked
    QPointer<WeeklyProfitLossView> view;
};

namespace {

using WeeklyState = WeeklyProfitLossView::State;

constexpr char kUserType[] = "userType";

ViewTableColumn weeklyColumn(const char* id, const char* label, double width, bool numeric = true) {
    return pnlColumn(id, label, width, numeric);
}

CellContent weeklyCount(qint64 v, std::optional<QColor> colour) {
    CellContent c = CellContent::numberCell(double(v));
    c.decimals = 0;
    c.color = colour;
    return c;
}

CellContent weeklyAmount(double v, std::optional<QColor> colour, bool bySign = false) {
    CellContent c = CellContent::numberCell(reportNormalized(v));
    c.decimals = 2;
    c.color = colour;
    c.colorBySign = bySign;
    return c;
}

CellContent weeklyCell(const WeeklyState& state, const WeeklyProfitLossReport& row, const ViewTableColumn& c) {
    const QString& id = c.id;
    if (id == u"username")
        return CellContent::textCell(row.username);
    if (id == u"parentUser")
        return CellContent::textCell(row.parentUsername);
    if (id == u"rootMasterUser")
        return CellContent::textCell(row.rootMasterUsername);
    std::optional<QColor> loss, gain;
    if (state.view) {
        const ThemePalette palette = ThemePalette::of(state.view.data());
        loss = palette.role(VisualRole::negative);
        gain = palette.role(VisualRole::accentText);
    }
    if (id == u"totalWeeks")
        return weeklyCount(row.weeksWithUs, std::nullopt);
    if (id == u"weeksInLoss")
        return weeklyCount(row.weeksInLoss, loss);
    if (id == u"weeksInProfit")
        return weeklyCount(row.weeksInProfit, gain);
    if (id == u"weeksInProfitAmount")
        return weeklyAmount(row.weeksInProfitAmount, gain);
    if (id == u"weeksInLossAmount")
        return weeklyAmount(row.weeksInLossAmount, loss);
    if (id == u"profit") {
        CellContent total = weeklyAmount(row.totalPnl, std::nullopt, true);
        total.fontWeight = 700;
        return total;
    }
    return CellContent::textCell(QString());
}

SortValue weeklySortValue(const WeeklyProfitLossReport& row, const QString& id) {
    if (id == u"username")
        return row.username;
    if (id == u"parentUser")
        return row.parentUsername;
    if (id == u"rootMasterUser")
        return row.rootMasterUsername;
    if (id == u"totalWeeks")
        return row.weeksWithUs;
    if (id == u"weeksInLoss")
        return row.weeksInLoss;
    if (id == u"weeksInProfit")
        return row.weeksInProfit;
    if (id == u"weeksInProfitAmount")
        return row.weeksInProfitAmount;
    if (id == u"weeksInLossAmount")
        return row.weeksInLossAmount;
    if (id == u"profit")
        return row.totalPnl;
    return QString();
}

QCoro::Task<Result<ListPage<WeeklyProfitLossReport>>> weeklyLoadPage(std::shared_ptr<WeeklyState> state,
                                                                     ScreenFilters filters, int page) {
    const QString type = filters.value(QString::fromLatin1(kUserType));
    // No type chosen ("Reset"): the empty report, nothing asked.
    if (type.isEmpty() || !state->services.load)
        co_return Result<ListPage<WeeklyProfitLossReport>>(emptyListPage<WeeklyProfitLossReport>());
    const QString groupBy = WeeklyProfitLossRules::groupByForUserType(type);
    state->asked.insert(filters.key(), groupBy);
    auto request = state->services.load(groupBy, page);
    Result<WeeklyProfitLossPage> reply = co_await request;
    if (reply.isFailure())
        co_return Result<ListPage<WeeklyProfitLossReport>>(reply.failure());
    ListPage<WeeklyProfitLossReport> out;
    out.rows.assign(reply.value().records.begin(), reply.value().records.end());
    out.hasNextPage = reply.value().hasNextPage;
    out.totalCount = int(reply.value().totalRecordCount);
    co_return Result<ListPage<WeeklyProfitLossReport>>(std::move(out));
}

ReportScreen<WeeklyProfitLossReport>::Options weeklyOptions(const std::shared_ptr<WeeklyState>& state) {
    ReportScreen<WeeklyProfitLossReport>::Options o;
    o.frame.title = WeeklyProfitLossView::title();
    o.frame.table.columns = WeeklyProfitLossView::columns(false);
    o.frame.table.emptyMessage = QStringLiteral("No data found");
    o.frame.errorState = true;
    o.frame.loadOnStart = false; // nothing before a type is chosen and "View" pressed
    o.frame.exporting.local = state->services.exporter;
    std::weak_ptr<WeeklyState> weak = state;
    o.frame.exporting.columnsNow = [weak] {
        std::shared_ptr<WeeklyState> s = weak.lock();
        return WeeklyProfitLossView::columns(s && s->groupBy == u"client");
    };
    o.exportControl = false;
    o.choices.dateRange = false;
    o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(kUserType),
                                          .hint = QStringLiteral("User Type"),
                                          .type = AppDropdownType::simple,
                                          .items = {QStringLiteral("Master"), QStringLiteral("Client")}}};
    o.rows.rowKey = [](const WeeklyProfitLossReport& r) { return r.profileId; };
    o.rows.cellBuilder = whileStateLives(weak, CellContent::textCell(QString()), &weeklyCell);
    o.rows.sortValue = [](const WeeklyProfitLossReport& r, const QString& id) { return weeklySortValue(r, id); };
    o.source = weakPageSource<WeeklyProfitLossReport>(weak, &weeklyLoadPage);
    o.pageSize = WeeklyProfitLossRules::kPageSize;
    o.exportText = [](const WeeklyProfitLossReport& r, const ViewTableColumn& c) {
        return WeeklyProfitLossView::exportText(r, c.id);
    };
    return o;
}

std::shared_ptr<WeeklyState> weeklyState(WeeklyProfitLossServices services) {
    auto state = std::make_shared<WeeklyState>();
    state->services = std::move(services);
    return state;
}

} // namespace

QList<ViewTableColumn> WeeklyProfitLossView::columns(bool byClient) {
    QList<ViewTableColumn> out{weeklyColumn("username", "USERNAME", 160, false)};
    if (byClient)
        out << weeklyColumn("parentUser", "P. USER", 130, false)
            << weeklyColumn("rootMasterUser", "M. USER", 130, false);
    out << weeklyColumn("totalWeeks", "TOTAL WEEK", 120) << weeklyColumn("weeksInLoss", "TOTAL WEEK LOSS", 150)
        << weeklyColumn("weeksInProfit", "TOTAL PROFIT WEEK", 170)
        << weeklyColumn("weeksInProfitAmount", "TOTAL WEEK PROFIT", 170)
        << weeklyColumn("weeksInLossAmount", "TOTAL WEEK LOSS AMT", 170) << weeklyColumn("profit", "TOTAL", 160);
    return out;
}

QString WeeklyProfitLossView::exportText(const WeeklyProfitLossReport& row, const QString& id) {
    if (id == u"username")
        return row.username;
    if (id == u"parentUser")
        return row.parentUsername;
    if (id == u"rootMasterUser")
        return row.rootMasterUsername;
    if (id == u"totalWeeks")
        return QString::number(row.weeksWithUs);
    if (id == u"weeksInLoss")
        return QString::number(row.weeksInLoss);
    if (id == u"weeksInProfit")
        return QString::number(row.weeksInProfit);
    if (id == u"weeksInProfitAmount")
        return reportNumberText(row.weeksInProfitAmount);
    if (id == u"weeksInLossAmount")
        return reportNumberText(row.weeksInLossAmount);
    if (id == u"profit")
        return reportNumberText(row.totalPnl);
    return QStringLiteral("-");
}

WeeklyProfitLossView::WeeklyProfitLossView(WeeklyProfitLossServices services, QWidget* parent)
    : WeeklyProfitLossView(weeklyState(std::move(services)), parent) {}

WeeklyProfitLossView::WeeklyProfitLossView(std::shared_ptr<WeeklyState> state, QWidget* parent)
    : ReportScreen<WeeklyProfitLossReport>(weeklyOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("weekly_profit_loss"));
    m_state->view = this;
    connect(this, &ListScreenCore::firstPageSettled, this, [this](bool ok) { rowsShown(ok); });
    // After the bar has ended its own loading state (which enables both buttons).
    connect(this, &ListScreenCore::loadSettled, this,
            [this](bool) { QTimer::singleShot(0, this, [this] { updateViewButton(); }); });
    if (filterBar())
        connect(filterBar(), &ScreenFilterBar::edited, this, [this] { updateViewButton(); });
    updateViewButton();
}

QString WeeklyProfitLossView::groupBy() const {
    return m_state->groupBy;
}

void WeeklyProfitLossView::rowsShown(bool ok) {
    if (!ok)
        return;
    const QString groupBy = m_state->asked.value(appliedFilters().key());
    m_state->asked.clear();
    if (groupBy != m_state->groupBy) {
        m_state->groupBy = groupBy;
        table()->setColumns(columns(groupBy == u"client"));
    }
    updateViewButton();
}

void WeeklyProfitLossView::updateViewButton() {
    // "View" asks for a type first (the bar's own loading state also disables it).
    if (!filterBar() || !filterBar()->buttons() || filterBar()->buttons()->isLoading())
        return;
    if (QAbstractButton* view = filterBar()->buttons()->viewButton())
        view->setEnabled(!filterBar()->filters().value(QString::fromLatin1(kUserType)).isEmpty());
}

} // namespace brakenvale
