#include "features/histories/presentation/desktop/login_history_page.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/histories/domain/history_reads.h"
#include "features/histories/presentation/desktop/login_history_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

std::optional<qint64> profileFor(const LoginHistoryPageContext& context, const ScreenFilters& filters) {
    const QString user = filters.value(QString::fromLatin1(book_filter::kUser)).trimmed();
    if (user.isEmpty() || !context.profileOf)
        return std::nullopt;
    return context.profileOf(user);
}

QCoro::Task<Result<ListPage<LoginHistoryEntry>>> fetchHistoryPage(LoginHistoryReads* source,
                                                                  std::optional<qint64> profile, int page) {
    auto request = source->getLoginHistory(page, LoginHistoryPage::kPageSize, profile);
    const Result<LoginHistoryPageData> reply = co_await request;
    if (reply.isFailure())
        co_return reply.failure();
    const LoginHistoryPageData& got = reply.value();
    ListPage<LoginHistoryEntry> out;
    for (const LoginHistoryEntry& entry : got.records)
        out.rows.push_back(entry);
    const int held = (page - 1) * LoginHistoryPage::kPageSize + int(got.records.size());
    out.hasNextPage = got.hasNextPage;
    out.totalCount =
        historyPageShownTotal(held, int(got.records.size()), got.pageSize, got.hasNextPage, got.totalRecordCount);
    co_return out;
}

QCoro::Task<Result<ListPage<ActiveSessionEntry>>> fetchSessions(LoginHistoryReads* source,
                                                                std::optional<qint64> profile) {
    auto request = source->getActiveSessions(profile);
    const Result<ActiveSessionsData> reply = co_await request;
    if (reply.isFailure())
        co_return reply.failure();
    ListPage<ActiveSessionEntry> out;
    for (const ActiveSessionEntry& session : reply.value().sessions)
        out.rows.push_back(session);
    out.hasNextPage = false; // the sessions come whole
    out.totalCount = reply.value().total;
    co_return out;
}

// The user filter of a staff session: the shared user filter's list, "All" first.
std::optional<ReportFilterChoices> userFilterChoices(bool offered) {
    if (!offered)
        return std::nullopt;
    ReportFilterChoices choices;
    choices.dateRange = false;
    ScreenFilterField user;
    user.id = QString::fromLatin1(book_filter::kUser);
    user.hint = QStringLiteral("Username");
    user.type = AppDropdownType::search;
    user.allOption = true;
    choices.fields.append(user);
    return choices;
}

template <class Row>
ListScreen<Row>* makeScreen(ListScreenOptions<Row> options, std::optional<ReportFilterChoices> bar, QWidget* parent) {
    if (bar) {
        typename ReportScreen<Row>::Options report;
        static_cast<ListScreenOptions<Row>&>(report) = std::move(options);
        report.choices = *bar;
        return new ReportScreen<Row>(std::move(report), parent);
    }
    options.frame.filterBar.reset();
    return new ListScreen<Row>(std::move(options), parent);
}

} // namespace

QString LoginHistoryPage::sessionsChipText(int total) {
    return total >= 1 ? QStringLiteral("Active Sessions (%1)").arg(total) : QStringLiteral("Active Sessions");
}

LoginHistoryPage::LoginHistoryPage(LoginHistoryPageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    m_bloc = new LoginHistoryBloc(m_context.services, this);
    LoginHistoryReads* source = m_context.source;
    const LoginHistoryPageContext* self = &m_context;

    // The history: pages of 50, every column sortable over the rows held.
    ListScreenOptions<LoginHistoryEntry> history;
    history.frame.title = QStringLiteral("Login History");
    const TableColumnDescriptions<LoginHistoryEntry> historyColumns =
        loginHistoryColumns(m_context.isClient, m_context.isAdministrator);
    history.frame.table.columns = historyColumns.columns();
    history.frame.table.emptyMessage = QStringLiteral("No login history found");
    history.frame.exporting.local = m_context.exporter;
    history.frame.exporting.announceSaved = true;
    history.pageSize = kPageSize;
    history.source = [source, self](ScreenFilters filters, int page) {
        return fetchHistoryPage(source, profileFor(*self, filters), page);
    };
    history.rows.rowKey = [](const LoginHistoryEntry& r) { return QString::number(r.index); };
    history.rows.cellBuilder = [historyColumns](const LoginHistoryEntry& r, const ViewTableColumn& c) {
        return historyColumns.cell(r, c);
    };
    history.rows.sortValue = [historyColumns](const LoginHistoryEntry& r, const QString& id) {
        return historyColumns.sortKey(r, id);
    };
    history.exportText = [historyColumns](const LoginHistoryEntry& r, const ViewTableColumn& c) {
        return historyColumns.exportText(r, c);
    };
    m_history = makeScreen(std::move(history), userFilterChoices(!m_context.isClient), this);
    m_history->setObjectName(QStringLiteral("login_history_table"));

    // The live sessions: read whenever the tab is chosen; logouts act on the rows held.
    ListScreenOptions<ActiveSessionEntry> sessions;
    sessions.frame.title = QStringLiteral("Active Sessions");
    sessions.frame.table.emptyMessage = QStringLiteral("No active sessions found");
    sessions.frame.loadOnStart = false;
    const QPointer<LoginHistoryPage> owner(this);
    sessions.source = [source, self, owner](ScreenFilters filters, int) {
        // Without a Username box of its own the tab reads the user applied on the history tab.
        if (owner && owner->m_sessions && !owner->m_sessions->filterBar())
            filters.set(QString::fromLatin1(book_filter::kUser), owner->m_appliedUser);
        return fetchSessions(source, profileFor(*self, filters));
    };
    sessions.rows.rowKey = [](const ActiveSessionEntry& r) { return r.id; };
    QPointer<LoginHistoryPage> page(this);
    ActiveSessionColumnsInput sessionInput{.client = m_context.isClient};
    sessionInput.place = [page](const ActiveSessionEntry& r) -> std::optional<int> {
        if (!page || !page->m_sessions || !page->m_sessions->rows())
            return std::nullopt;
        const auto* rows = page->m_sessions->rows();
        for (int i = 0; i < rows->size(); ++i)
            if (rows->row(i).id == r.id)
                return i + 1;
        return std::nullopt;
    };
    sessionInput.actions = [page](const ActiveSessionEntry& r) {
        if (page && page->m_bloc->state().loggingOutSessionId == r.id)
            return CellContent::textCell(QStringLiteral("Logging out..."));
        if (r.id.trimmed().isEmpty())
            return CellContent::textCell(QString());
        const QString id = r.id;
        return CellContent::linkCell(QStringLiteral("Logout"), [page, id] {
            if (page)
                page->m_bloc->logoutSession(id, page->heldSessions());
        });
    };
    const TableColumnDescriptions<ActiveSessionEntry> sessionColumns = activeSessionColumns(sessionInput);
    sessions.frame.table.columns = sessionColumns.columns();
    sessions.rows.cellBuilder = [sessionColumns](const ActiveSessionEntry& r, const ViewTableColumn& c) {
        return sessionColumns.cell(r, c);
    };
    m_sessions = makeScreen(std::move(sessions), userFilterChoices(m_context.isAdministrator), this);
    m_sessions->setObjectName(QStringLiteral("active_sessions_table"));
    connect(m_sessions, &ListScreenCore::loadSettled, this, [this](bool ok) {
        if (ok)
            m_bloc->setActiveSessionsTotal(m_sessions->rows() ? m_sessions->rows()->size() : 0);
    });

    for (ListScreenCore* screen : {static_cast<ListScreenCore*>(m_history), static_cast<ListScreenCore*>(m_sessions)}) {
        ScreenFilterBar* bar = screen->filterBar();
        if (!bar)
            continue;
        if (m_context.filterOptions)
            m_context.filterOptions->attach(bar);
        // One user is applied to both tabs, whichever tab's box applied them.
        const auto apply = [this, bar] {
            m_appliedUser = bar->filters().value(QString::fromLatin1(book_filter::kUser)).trimmed();
        };
        connect(bar, &ScreenFilterBar::viewRequested, this, apply);
        connect(bar, &ScreenFilterBar::resetRequested, this, [this] { m_appliedUser.clear(); });
        // A user picked (by mouse, or Down and Enter) applies at once, as "View" does.
        connect(bar, &ScreenFilterBar::edited, screen, [screen, apply] {
            apply();
            screen->view();
        });
    }

    // The tab header: the two tabs and, on the sessions tab, "Logout All".
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 0);
    m_tabs = new AppTabBar({QStringLiteral("Login History"), sessionsChipText(0)}, 0,
                           {.style = AppTabBarStyle::pill, .enableKeyboard = true, .compact = true}, this);
    m_tabs->setObjectName(QStringLiteral("login_history_tabs"));
    // Red outlined: it opens the question; the question's own answer is the filled red one.
    m_logoutAll = new CustomOutlinedActionButton({.text = QStringLiteral("Logout All"),
                                                  .width = 120,
                                                  .height = 35,
                                                  .toneRole = VisualRole::negative,
                                                  .loadingText = QStringLiteral("Logging out...")},
                                                 this);
    m_logoutAll->setObjectName(QStringLiteral("logout_all_sessions"));
    header->addWidget(m_tabs);
    header->addStretch(1);
    header->addWidget(m_logoutAll);
    connect(m_tabs, &AppTabBar::tabChanged, this,
            [this](int index) { showTab(index == 1 ? SessionTab::activeSessions : SessionTab::loginHistory); });
    connect(m_logoutAll, &QAbstractButton::clicked, this, [this] { confirmLogoutAll(); });

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_history);
    m_stack->addWidget(m_sessions);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(m_stack, 1);

    connect(m_bloc, &StateHolder::stateChanged, this, &LoginHistoryPage::stateChanged);
    connect(m_bloc, &LoginHistoryBloc::failed, this, [this](const QString& message) {
        AppToast::show(this, {.message = message, .tone = SnackBarTone::error});
    });
    connect(m_bloc, &LoginHistoryBloc::sessionLoggedOut, this, &LoginHistoryPage::sessionLoggedOut);
    connect(m_bloc, &LoginHistoryBloc::allSessionsLoggedOut, this, &LoginHistoryPage::allSessionsLoggedOut);
    stateChanged();
}

LoginHistoryPage::~LoginHistoryPage() {
    m_bloc->close();
}

QCoro::Task<ScreenExportOutcome> LoginHistoryPage::exportHistory(TableExportService::Format format) {
    return m_history->exportAs(format);
}

void LoginHistoryPage::showTab(SessionTab tab) {
    m_bloc->switchTab(tab);
    // The sessions are read each time their tab is chosen, unless a read of them runs.
    if (tab == SessionTab::activeSessions && !m_sessions->loadStatus().loading) {
        if (ScreenFilterBar* bar = m_sessions->filterBar())
            bar->setValue(QString::fromLatin1(book_filter::kUser), m_appliedUser);
        m_sessions->view();
    }
}

void LoginHistoryPage::stateChanged() {
    const LoginHistoryState& s = m_bloc->state();
    const bool sessions = s.selectedTab == SessionTab::activeSessions;
    m_stack->setCurrentWidget(sessions ? static_cast<QWidget*>(m_sessions) : static_cast<QWidget*>(m_history));
    m_tabs->setSelectedIndex(sessions ? 1 : 0);
    m_tabs->setTabText(1, sessionsChipText(s.activeSessionsTotal));
    m_logoutAll->setVisible(sessions);
    m_logoutAll->setLoading(s.loggingOutAll);
    if (m_sessions->table())
        m_sessions->table()->model().refreshAllRows(); // the row of a logout under way
}

QList<ActiveSessionEntry> LoginHistoryPage::heldSessions() const {
    QList<ActiveSessionEntry> out;
    if (const auto* rows = m_sessions->rows())
        for (int i = 0; i < rows->size(); ++i)
            out.append(rows->row(i));
    return out;
}

void LoginHistoryPage::confirmLogoutAll() {
    QPointer<LoginHistoryPage> self(this);
    CommonDialogOptions options;
    options.title = QStringLiteral("Logout All Sessions");
    options.width = 480;
    options.showButtons = false;
    options.contentPadding = QMargins(0, 0, 0, 0);
    options.duplicateKey = QStringLiteral("logout_all_sessions");
    options.contentBuilder = [self](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(24, 20, 24, 20);
        auto* question = new QLabel(QStringLiteral("Are you sure you want to logout from all sessions?"), body);
        auto* note =
            new QLabel(QStringLiteral("This will sign you out from every active device, including this one."), body);
        for (QLabel* label : {question, note}) {
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        auto* buttons = new QHBoxLayout;
        auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 120}, body);
        // Every session ends, this one too: the confirming button is the destructive red.
        auto* confirm = new CustomActionButton(
            {.text = QStringLiteral("Logout All"), .width = 120, .fillRole = VisualRole::negativeFill}, body);
        confirm->setObjectName(QStringLiteral("confirm_logout_all"));
        confirm->setProperty(CommonDialog::kAnswerButton, true);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
        QObject::connect(cancel, &QAbstractButton::clicked, body, [close] { close(); });
        QObject::connect(confirm, &QAbstractButton::clicked, body, [self, close] {
            close();
            if (self)
                self->m_bloc->logoutAll(self->heldSessions());
        });
        return body;
    };
    CommonDialog::show(this, std::move(options));
}

void LoginHistoryPage::sessionLoggedOut(const QString& id, bool current, bool earlier) {
    AppToast::show(this, {.message = ActingForm::toldOfAnswer(earlier, QStringLiteral("Session logged out."),
                                                              QStringLiteral("logged out this session")),
                          .tone = SnackBarTone::success});
    if (current) {
        if (m_context.signOut)
            m_context.signOut();
        return;
    }
    // The row goes at once; the list is read again behind it.
    m_sessions->deliver(LiveRemoval{id});
    m_bloc->setActiveSessionsTotal(m_sessions->rows() ? m_sessions->rows()->size() : 0);
    m_sessions->view();
}

void LoginHistoryPage::allSessionsLoggedOut(const QStringList& ids, bool current, bool earlier) {
    AppToast::show(this, {.message = ActingForm::toldOfAnswer(earlier, QStringLiteral("All sessions logged out."),
                                                              QStringLiteral("logged out all sessions")),
                          .tone = SnackBarTone::success});
    // The list empties without a read.
    for (const QString& id : ids)
        m_sessions->deliver(LiveRemoval{id});
    m_bloc->setActiveSessionsTotal(0);
    if (current && m_context.signOut)
        m_context.signOut();
}

void showLoginHistoryDialog(QWidget* context, LoginHistoryPageContext pageContext) {
    if (!context)
        return;
    pageContext.exporter = nullptr; // the dialog has no export
    CommonDialogOptions options;
    options.title = QStringLiteral("Login History");
    options.width = 720;
    options.height = 520;
    options.showButtons = false;
    options.scrollable = false;
    options.contentPadding = QMargins(0, 0, 0, 0);
    options.duplicateKey = QStringLiteral("login_history_dialog");
    options.content = new LoginHistoryPage(std::move(pageContext));
    CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
