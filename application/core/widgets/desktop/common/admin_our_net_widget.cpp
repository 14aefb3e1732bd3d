/*
 * Shows one figure taken from a report and keeps it in step with three sources: session, report
 * and quotes. A session change may reset and reload the report, a report change updates which
 * symbols are held for live quotes, and a quote change recalculates the total. The sources are
 * held by guarded pointers and may be null, so they are tested before use.
 */
#include "core/widgets/desktop/common/admin_our_net_widget.h"

#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"

#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

AdminOurNetWidget::AdminOurNetWidget(PnlSessionSource* session, LiveQuotesSource* quotes,
                                     DefaultOurNetSource* report, QWidget* parent)
    : QWidget(parent), m_session(session), m_quotes(quotes), m_report(report),
      m_figure(new NetPositionLivePnlWidget(this)) {
    setObjectName(QStringLiteral("admin_our_net"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_figure);
    // This first reading is the baseline that onSessionChanged compares the next one with.
    m_lastSession = readPnlSession(m_session);
    m_userId = m_lastSession.hasUser ? m_lastSession.userId : QString();
    if (m_session)
        connect(m_session, &PnlSessionSource::changed, this, &AdminOurNetWidget::onSessionChanged);
    if (m_report)
        connect(m_report, &DefaultOurNetSource::changed, this, &AdminOurNetWidget::onReportChanged);
    if (m_quotes)
        connect(m_quotes, &LiveQuotesSource::quotesChanged, this, &AdminOurNetWidget::onQuotesChanged);
    refresh();
    // Loading waits for the event loop, after construction is complete, and is dropped if the
    // widget is destroyed before then.
    QTimer::singleShot(0, this, &AdminOurNetWidget::ensureLoaded);
}

AdminOurNetWidget::~AdminOurNetWidget() {
    releaseLiveQuotes(m_quotes, m_held);
}

bool AdminOurNetWidget::isMasterSession(const PnlSession& session) {
    return session.signedIn() && session.hasUser && UserRoles::isMasterSessionRole(session.role.value_or(QString()));
}

void AdminOurNetWidget::ensureLoaded() {
    const PnlSession now = readPnlSession(m_session);
    // Being a master session is not enough to load; the status must also be loggedIn.
    if (m_report && isMasterSession(now) && now.status == PnlSessionStatus::loggedIn)
        m_report->ensureLoaded();
}

void AdminOurNetWidget::onSessionChanged() {
    const PnlSession previous = m_lastSession;
    const PnlSession now = readPnlSession(m_session);
    m_lastSession = now;
    const bool wasIn = previous.status == PnlSessionStatus::loggedIn;
    const bool signedOut = wasIn && now.status == PnlSessionStatus::unauthenticated;
    const bool signedIn = now.status == PnlSessionStatus::loggedIn &&
                          (!wasIn || previous.userId != now.userId || previous.role != now.role);
    if (signedOut) {
        // Clearing the id makes a later sign-in by the same user count as a new one, so the report
        // is loaded again.
        m_userId.clear();
        releaseLiveQuotes(m_quotes, m_held);
        if (m_report)
            m_report->reset();
    } else if (signedIn && now.userId != m_userId) {
        m_userId = now.userId;
        // Symbols held for the previous user are released and the report is emptied before the new
        // load begins.
        releaseLiveQuotes(m_quotes, m_held);
        if (m_report)
            m_report->reset();
        ensureLoaded();
    }
    refresh();
}

void AdminOurNetWidget::onReportChanged() {
    // The list held so far goes in and the new one replaces it, so the next sync or release starts
    // from what is held now.
    if (m_report && m_report->isLoaded())
        m_held = syncLiveQuotes(m_quotes, m_report->openPositionSymbols(), m_held);
    refresh();
}

void AdminOurNetWidget::onQuotesChanged() {
    if (!m_report || !m_report->isLoaded() || !m_report->hasRows() || !isMasterSession(readPnlSession(m_session)))
        return;
    const double total = m_report->liveOurNet();
    // Quotes that leave the total unchanged do not touch the figure.
    if (m_figure->figure() != total)
        m_figure->setFigure(total);
}

void AdminOurNetWidget::refresh() {
    const bool master = isMasterSession(readPnlSession(m_session));
    m_figure->setVisible(master);
    if (!master)
        return;
    // A report that has not loaded gives no figure, while a loaded one without rows gives 0.0.
    if (!m_report || !m_report->isLoaded())
        m_figure->setFigure(std::nullopt);
    else
        m_figure->setFigure(m_report->hasRows() ? m_report->liveOurNet() : 0.0);
}

} // namespace brakenvale
