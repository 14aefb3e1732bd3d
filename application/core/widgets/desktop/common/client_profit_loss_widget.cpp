/*
 * Shows the live profit or loss total and keeps the positions and quotes behind it loaded. Session
 * and position changes end in refresh, while quote changes take a shorter path that only replaces
 * a figure already shown. m_loadRequested blocks a second load while one is running, m_failures
 * lengthens the pause before a retry, and m_held records the quote subscriptions to give back.
 */
#include "core/widgets/desktop/common/client_profit_loss_widget.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"

#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

// The figure as the widget writes it, to the paisa.
double cents(double value) {
    return roundedReal(value, 2);
}

// A reload over positions already present does not count as loading, so the figure stays visible
// meanwhile.
bool showsLoading(const NetPositionsSnapshot& s) {
    return s.kind != NetPositionsSnapshot::Kind::loaded || (s.isLoading && s.positions.isEmpty());
}

} // namespace

std::chrono::milliseconds PnlRetryPolicy::delayFor(int attempt) const {
    // With initial 1000 ms and factor 2, attempt 3 gives 8000 ms, then max caps it. Capping
    // happens in double, before the conversion, so a huge power cannot overflow the integer.
    const double grown = double(initial.count()) * std::pow(factor, qMax(0, attempt));
    const double capped = std::min(grown, double(max.count()));
    return std::chrono::milliseconds(qint64(std::max(0.0, capped)));
}

ClientProfitLossWidget::ClientProfitLossWidget(PnlSessionSource* session, LiveQuotesSource* quotes,
                                               NetPositionsSource* positions, PnlRetryPolicy retry, QWidget* parent)
    : QWidget(parent), m_session(session), m_quotes(quotes), m_positions(positions), m_policy(retry),
      m_figure(new NetPositionLivePnlWidget(this)) {
    setObjectName(QStringLiteral("client_profit_loss"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_figure);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ClientProfitLossWidget::ensurePositionsLoaded);
    // Recorded before the signals are connected, so the first change is compared with the state at
    // construction.
    m_lastSession = readPnlSession(m_session);
    m_userId = m_lastSession.hasUser ? m_lastSession.userId : QString();
    if (m_session)
        connect(m_session, &PnlSessionSource::changed, this, &ClientProfitLossWidget::onSessionChanged);
    if (m_positions)
        connect(m_positions, &NetPositionsSource::changed, this, &ClientProfitLossWidget::onPositionsChanged);
    if (m_quotes)
        connect(m_quotes, &LiveQuotesSource::quotesChanged, this, &ClientProfitLossWidget::onQuotesChanged);
    refresh();
    // Loading waits for the event loop, so the constructor itself starts no load.
    QTimer::singleShot(0, this, &ClientProfitLossWidget::ensurePositionsLoaded);
}

ClientProfitLossWidget::~ClientProfitLossWidget() {
    releaseLiveQuotes(m_quotes, m_held);
}

// A missing role counts as empty and therefore as no client; upper and lower case are treated
// alike.
bool ClientProfitLossWidget::isClientSession(const PnlSession& session) {
    return session.signedIn() && session.hasUser &&
           session.role.value_or(QString()).toLower() == QLatin1String("client");
}

std::optional<std::chrono::milliseconds> ClientProfitLossWidget::pendingRetry() const {
    if (!m_retry.isActive())
        return std::nullopt;
    return m_retry.intervalAsDuration();
}

void ClientProfitLossWidget::ensurePositionsLoaded() {
    if (m_loadRequested || !m_positions || readPnlSession(m_session).status != PnlSessionStatus::loggedIn)
        return;
    const NetPositionsSnapshot snapshot = m_positions->snapshot();
    if (snapshot.kind == NetPositionsSnapshot::Kind::loaded) {
        // Positions already loaded need only their quotes. During a reload that is left to
        // onPositionsChanged.
        if (!snapshot.isLoading)
            syncSubscriptions(snapshot);
        return;
    }
    m_retry.stop();
    // Set before the call, so a change signalled from inside load cannot start a second one.
    m_loadRequested = true;
    m_positions->load(isClientSession(readPnlSession(m_session)));
}

void ClientProfitLossWidget::onPositionsChanged() {
    if (!m_positions)
        return;
    const NetPositionsSnapshot snapshot = m_positions->snapshot();
    switch (snapshot.kind) {
    case NetPositionsSnapshot::Kind::initial:
        m_loadRequested = false;
        ensurePositionsLoaded();
        break;
    case NetPositionsSnapshot::Kind::error:
        // Asked again after a pause that grows with each failure, not at once: a failing
        // server would otherwise be hit in a tight loop.
        m_loadRequested = false;
        // A pause already running is left alone, so repeated error signals neither restart it nor
        // raise the count. The interval is taken before counting up, so the first failure waits
        // delayFor(0).
        if (!m_retry.isActive()) {
            m_retry.setInterval(m_policy.delayFor(m_failures));
            ++m_failures;
            m_retry.start();
        }
        break;
    case NetPositionsSnapshot::Kind::loaded:
        if (!snapshot.isLoading) {
            m_loadRequested = false;
            m_failures = 0;
        }
        syncSubscriptions(snapshot);
        break;
    }
    refresh();
}

void ClientProfitLossWidget::onQuotesChanged() {
    // No figure means the loading state is shown, and only refresh ends that.
    if (!m_positions || m_figure->figure() == std::nullopt)
        return;
    const NetPositionsSnapshot snapshot = m_positions->snapshot();
    if (showsLoading(snapshot) || snapshot.positions.isEmpty())
        return;
    const double total = m_positions->liveTotalPnl();
    // Compared as displayed: a move from 10.001 to 10.004 changes nothing on screen and is
    // skipped.
    if (cents(total) != cents(*m_figure->figure()))
        m_figure->setFigure(total);
}

void ClientProfitLossWidget::syncSubscriptions(const NetPositionsSnapshot& snapshot) {
    QStringList needed;
    for (const PnlPosition& p : snapshot.positions) {
        const QString shown = p.title.trimmed().isEmpty() ? p.symbol : p.title;
        // Each position adds up to three names, blank ones left out; the same name may enter the
        // list more than once.
        for (const QString& name : {p.symbol, p.symbolTitle, shown}) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty())
                needed.append(trimmed);
        }
    }
    // The returned set must be kept, as it is what the next sync compares with and what the
    // destructor releases.
    m_held = syncLiveQuotes(m_quotes, needed, m_held);
}

void ClientProfitLossWidget::startOver() {
    m_loadRequested = false;
    m_retry.stop();
    m_failures = 0;
    releaseLiveQuotes(m_quotes, m_held);
    // Comes last, so that a change signalled by the reset finds the flag, the timer and the
    // failure count already cleared.
    if (m_positions)
        m_positions->resetSession();
}

void ClientProfitLossWidget::onSessionChanged() {
    const PnlSession previous = m_lastSession;
    const PnlSession now = readPnlSession(m_session);
    m_lastSession = now;
    const bool wasIn = previous.status == PnlSessionStatus::loggedIn;
    // Only a move from logged in to unauthenticated forgets the user. After any other interruption
    // the same user id still equals m_userId, and the loaded data is kept.
    if (wasIn && now.status == PnlSessionStatus::unauthenticated) {
        m_userId.clear();
        startOver();
    } else if (now.status == PnlSessionStatus::loggedIn && (!wasIn || previous.userId != now.userId) &&
               now.userId != m_userId) {
        m_userId = now.userId;
        startOver();
        ensurePositionsLoaded();
    }
    refresh();
}

void ClientProfitLossWidget::refresh() {
    if (!m_positions) {
        m_figure->setFigure(std::nullopt);
        return;
    }
    const NetPositionsSnapshot snapshot = m_positions->snapshot();
    if (showsLoading(snapshot))
        m_figure->setFigure(std::nullopt);
    else
        m_figure->setFigure(m_positions->liveTotalPnl());
}

} // namespace brakenvale
