/*
 * Shows the banned scripts report as a ReportScreen whose tabs choose the ban level. The view, its
 * column functions and its page loader work on one shared State. A tab change or "View" leads to
 * banLoadPage, which for page 1 turns the tab and filter into a query kept in State, and for later
 * pages reuses that query. Failures become quiet pages, not messages.
 */
#include "features/audit_reports/presentation/desktop/banned_scripts_page.h"

#include "core/di/service_registry.h"
#include "core/router/page_registry.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/audit_reports/presentation/desktop/banned_scripts_columns.h"

#include <QPointer>

namespace brakenvale {

// Made before the view, because the base class constructor already needs options that are built
// from it.
struct BanScriptReportView::State {
    AuditPageServices services;
    std::shared_ptr<BanScriptRepository> source;
    QStringList tabs;
    int tab = 0;
    // A tab change lists every exchange once, whatever the bar shows.
    bool ignoreBarExchange = false;
    // The query of the list shown: later pages ask for the same.
    std::optional<QString> exchange;
    // Empty when no exchange is chosen and for a client's list.
    std::optional<qint64> exchangeId;
    // The level of the list last asked for, which the "BAN BY" cells read; `tab` may already be
    // ahead of it.
    QString level = QStringLiteral("exchange");
    AppTabBar* tabBar = nullptr;
    QPointer<BanScriptReportView> view;
};

namespace {

using BanState = BanScriptReportView::State;
constexpr char kBanExchange[] = "exchange";

// Holds the state by shared pointer, so it stays valid across the awaits even if the view closes
// meanwhile.
QCoro::Task<Result<ListPage<BanScriptEntity>>> banLoadPage(std::shared_ptr<BanState> state, ScreenFilters filters,
                                                           int page) {
    // Only the first page reads the tab and the bar. If the user picks another exchange without
    // pressing "View" and scrolls on, page 2 still belongs to the list shown.
    if (page <= 1) {
        const bool client = state->services.isClient();
        QString exchange = client ? QStringLiteral("NSE") : filters.value(QString::fromLatin1(kBanExchange));
        if (state->ignoreBarExchange && !client)
            exchange.clear();
        // Cleared after one use, so the next "View" on the same tab follows the bar's exchange
        // again.
        state->ignoreBarExchange = false;
        state->level = banned_scripts::levelOfTab(state->tabs, state->tab);
        // A value of blanks only counts as no exchange.
        state->exchange = exchange.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(exchange.trimmed());
        // Emptied before the lookup, so the previous list's id cannot carry over into this one.
        state->exchangeId.reset();
        // A client's list is NSE's by name: its exchange id table stays empty.
        if (state->exchange && !client && state->services.exchanges && state->services.exchanges->exchangeId) {
            auto lookup = state->services.exchanges->exchangeId(*state->exchange);
            const Result<std::optional<qint64>> id = co_await lookup;
            if (id.isOk())
                state->exchangeId = id.value();
        }
    }
    // Without a repository a made-up failure takes the same quiet path as a real one.
    if (!state->source) {
        const Result<BanScriptPage> none = ServerFailure(QStringLiteral("Failed to fetch ban script data."));
        co_return Result<ListPage<BanScriptEntity>>(quietReportPage<BanScriptEntity>(none, page));
    }
    auto request = state->source->getBanScripts(state->level, state->exchangeId, page);
    Result<BanScriptPage> reply = co_await request;
    // Errors are not shown: the list reads as empty and asks for nothing more.
    co_return Result<ListPage<BanScriptEntity>>(quietReportPage<BanScriptEntity>(reply, page));
}

ReportScreen<BanScriptEntity>::Options banOptions(const std::shared_ptr<BanState>& state) {
    ReportScreen<BanScriptEntity>::Options o;
    o.frame.title = QStringLiteral("Ban Script");
    // The column function and the page source hold the state weakly, so the screen's options do
    // not prolong its life; once it is gone, the level reads as "exchange".
    std::weak_ptr<BanState> weak = state;
    const TableColumnDescriptions<BanScriptEntity> columns = bannedScriptsColumns([weak] {
        std::shared_ptr<BanState> s = weak.lock();
        return s ? s->level : QStringLiteral("exchange");
    });
    o.frame.table.columns = columns.columns();
    o.frame.table.emptyMessage = QStringLiteral("No data found");
    // The top bar's buttons write the table as it shows it.
    o.frame.exporting.local = state->services.exporter;
    o.exportControl = false;
    o.choices.dateRange = false;
    // A client gets no filter bar, which is why the constructor tests filterBar() before filling
    // the exchange field.
    o.withFilterBar = !state->services.isClient();
    o.choices.fields = {ScreenFilterField{.id = QString::fromLatin1(kBanExchange), .hint = QStringLiteral("Exchange")}};
    // Has no parent yet, since this runs before the base widget is constructed; the view's
    // constructor connects its signal later.
    state->tabBar = new AppTabBar(state->tabs, 0, {.style = AppTabBarStyle::underline});
    state->tabBar->setObjectName(QStringLiteral("banScriptTabs"));
    state->tabBar->setAccessibleName(state->tabs.join(QStringLiteral(", ")));
    o.frame.headerLead = state->tabBar;
    o.pageSize = 50;
    o.rows.rowKey = [](const BanScriptEntity& r) { return r.symbolId; };
    o.rows.cellBuilder = [columns](const BanScriptEntity& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    o.exportText = [columns](const BanScriptEntity& r, const ViewTableColumn& c) { return columns.exportText(r, c); };
    o.source = weakPageSource<BanScriptEntity>(weak, &banLoadPage);
    return o;
}

std::shared_ptr<BanState> banState(AuditPageServices services) {
    auto state = std::make_shared<BanState>();
    state->source = services.banScripts;
    state->tabs = banned_scripts::tabsFor(services.isClient() || services.isMaster());
    // Moved last, as the lines above still read the repository and the role from `services`.
    state->services = std::move(services);
    return state;
}

} // namespace

BanScriptReportView::BanScriptReportView(AuditPageServices services, QWidget* parent)
    : BanScriptReportView(banState(std::move(services)), parent) {}

// The base class is initialised before m_state, so banOptions reads `state` before it is moved.
// The public constructor delegates here so that both get the same object.
BanScriptReportView::BanScriptReportView(std::shared_ptr<State> state, QWidget* parent)
    : ReportScreen<BanScriptEntity>(banOptions(state), parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("ban_script_report"));
    m_state->view = this;
    connect(m_state->tabBar, &AppTabBar::tabChanged, this, [this](int index) { selectTab(index); });
    if (filterBar())
        fillExchangeField(QPointer<ListScreenCore>(this), m_state->services.exchanges,
                          QString::fromLatin1(kBanExchange));
}

AppTabBar* BanScriptReportView::tabs() const {
    return m_state->tabBar;
}

QStringList BanScriptReportView::tabLabels() const {
    return m_state->tabs;
}

// Follows the selected tab at once, while State::level changes only when the first page of the new
// list starts loading.
QString BanScriptReportView::selectedLevel() const {
    return banned_scripts::levelOfTab(m_state->tabs, m_state->tab);
}

void BanScriptReportView::selectTab(int index) {
    if (index < 0 || index >= m_state->tabs.size() || index == m_state->tab)
        return;
    // The tab and the flag are set before view(), whose first page load reads both. Setting the
    // tab first also makes a repeated signal from the bar stop at the check above.
    m_state->tab = index;
    m_state->tabBar->setSelectedIndex(index);
    m_state->ignoreBarExchange = true;
    view();
}

void registerBannedScriptsPages(PageRegistry& pages, ServiceRegistry& sl) {
    registerAuditReportPage(pages, sl, QStringLiteral("/ban-script"), QStringLiteral("Ban Script"),
                            [](AuditPageServices services, QWidget* parent) -> QWidget* {
                                return new BanScriptReportView(std::move(services), parent);
                            });
}

} // namespace brakenvale
