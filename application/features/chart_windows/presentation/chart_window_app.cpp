/*
 * Runs a chart or binary trade window from its first loading page until it closes. One stack holds
 * the loading page, the no-session page and the content; selectScreen() picks among them from the
 * session status, the access token and the session snapshot, and builds the content when first
 * needed. start() runs from the event loop to show the window, set up its title and size, and hold
 * live quotes. The coroutines can outlive this widget, so they keep shared objects in locals and
 * test a QPointer after a wait before touching members.
 */
#include "features/chart_windows/presentation/chart_window_app.h"

#include "core/platform/multi_window.h"
#include "core/themes/theme_palette.h"
#include "core/utils/with_timeout.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "features/chart_windows/domain/chart_windows_logging.h"
#include "features/chart_windows/presentation/chart_window_engine_bridge.h"
#include "features/chart_windows/presentation/chart_window_host.h"
#include "features/chart_windows/presentation/chart_window_launcher.h"
#include "features/trading_chart/domain/chart_live_feed.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

// The coroutine keeps its own shared pointer in its frame, so the window service stays alive for
// as long as the query runs.
QCoro::Task<Result<qint64>> ownWindow(std::shared_ptr<MultiWindow> windows) {
    Result<qint64> id = co_await windows->ownWindowId();
    co_return id;
}

SessionSnapshot::Status initialStatus(SessionHub* session) {
    if (session && session->current())
        return SessionSnapshot::Status::loggedIn;
    return SessionSnapshot::Status::other;
}

} // namespace

// m_status and m_title are computed from m_deps, and members are initialised in the order the
// class declares them, so m_deps has to be declared ahead of both.
ChartWindowApp::ChartWindowApp(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), m_deps(std::move(dependencies)), m_status(initialStatus(m_deps.session)),
      m_title(m_deps.args.windowTitle()) {
    const bool binary = isBinaryTrade();
    setObjectName(QStringLiteral("chart_window_app"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, binary ? Qt::black : Qt::white);
    // The binary window is dark whatever the theme around it.
    if (binary)
        background.setColor(QPalette::WindowText, ThemePalette(true).role(VisualRole::muted));
    setPalette(background);
    m_stack = new QStackedLayout(this);
    m_loading =
        buildLoading(binary ? QStringLiteral("Loading binary trade…") : QStringLiteral("Loading chart…"), false);
    m_loading->setObjectName(QStringLiteral("chart_window_loading"));
    // The binary window has no way back from its failure screen.
    m_noSession = binary ? buildLoading(QStringLiteral("Unable to load binary session"), false)
                         : buildLoading(QStringLiteral("Unable to load chart session"), true);
    m_noSession->setObjectName(QStringLiteral("chart_window_no_session"));
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_noSession);

    if (m_deps.session) {
        QPointer<ChartWindowApp> self(this);
        m_deps.session->onTransition(this, [self](const SessionSnapshot& previous, const SessionSnapshot& next) {
            if (!self)
                return;
            // Stored first, because selectScreen() decides from m_status.
            self->m_status = next.status;
            self->selectScreen();
            // True on entering the logged-in state, and also when one user replaces another
            // without leaving it. A transition that keeps the same user logged in doesn't count.
            const bool signedIn =
                next.status == SessionSnapshot::Status::loggedIn &&
                (previous.status != SessionSnapshot::Status::loggedIn || previous.userId != next.userId);
            if (signedIn)
                self->startLiveQuotes();
        });
    }
    selectScreen();
    QTimer::singleShot(0, this, &ChartWindowApp::start);
}

ChartWindowApp::~ChartWindowApp() {
    // The holds are referenced weakly, so there is something to release only if they still exist.
    if (std::shared_ptr<LiveQuoteHolds> holds = m_quotesHeldBy.lock(); holds && !m_heldQuotes.isEmpty())
        holds->release(m_heldQuotes);
}

QSize ChartWindowApp::normalSize() const {
    return isBinaryTrade() ? kBinaryNormalSize : kNormalSize;
}

// The binary window's start symbol: held once, however often a session (re)starts; the
// binary-trades channel of the account stream is the workspace's state holder's.
void ChartWindowApp::startLiveQuotes() {
    if (!isBinaryTrade() || !m_deps.quotes || m_sessionEnded)
        return;
    const QString symbol = m_deps.args.symbol.trimmed();
    std::shared_ptr<LiveQuoteHolds> holds = m_deps.quotes();
    // A new session's holds hold nothing of the one before.
    if (holds != m_quotesHeldBy.lock())
        m_heldQuotes.clear();
    // Because the list was cleared for different holds, the same symbol is held again after a
    // session change, while a second call with the same holds finds its symbol listed and stops
    // here. That makes it harmless for both start() and a sign-in to call this.
    if (!holds || symbol.isEmpty() || m_heldQuotes == QStringList{symbol})
        return;
    if (!m_heldQuotes.isEmpty())
        holds->release(m_heldQuotes);
    m_heldQuotes = QStringList{symbol};
    m_quotesHeldBy = holds;
    holds->hold(m_heldQuotes);
}

QWidget* ChartWindowApp::buildLoading(const QString& text, bool withBack) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    if (withBack) {
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(8, 8, 8, 8);
        auto* back = new QToolButton(page);
        back->setObjectName(QStringLiteral("chart_window_back"));
        AppFonts::showIcon(back, IconGlyph::arrowBack, 20);
        back->setToolTip(QStringLiteral("Back to Brakenvale"));
        back->setAccessibleName(QStringLiteral("Back to Brakenvale"));
        back->setMinimumSize(36, 36);
        back->setAutoRaise(true);
        // The click handler starts a coroutine and drops its task; dropping a QCoro task doesn't
        // cancel it, so the work goes on.
        QPointer<ChartWindowApp> self(this);
        connect(back, &QToolButton::clicked, this, [self] {
            if (self)
                auto going = self->goBackToMainApp();
        });
        bar->addWidget(back);
        bar->addStretch(1);
        column->addLayout(bar);
    }
    column->addStretch(1);
    auto* ring = new QProgressBar(page);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(120, 4);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(makePlainLabel(text, {.pixelSize = 13, .alignment = Qt::AlignCenter}, page));
    column->addStretch(1);
    return page;
}

void ChartWindowApp::endSession() {
    // Set before anything is torn down: from here on selectScreen() and startLiveQuotes() return
    // at once, so a late transition can't rebuild the content or hold quotes again.
    m_sessionEnded = true;
    if (std::shared_ptr<LiveQuoteHolds> holds = m_quotesHeldBy.lock(); holds && !m_heldQuotes.isEmpty())
        holds->release(m_heldQuotes);
    m_heldQuotes.clear();
    m_quotesHeldBy.reset();
    // The stack moves to the loading page before the chart is deleted, so that it isn't showing
    // the widget being destroyed.
    m_stack->setCurrentWidget(m_loading);
    m_screen = Screen::loading;
    delete m_chart;
    m_chart = nullptr;
}

void ChartWindowApp::selectScreen() {
    if (m_sessionEnded)
        return;
    const bool token = m_deps.hasAccessToken && m_deps.hasAccessToken();
    const bool snapshot = m_deps.args.hasSessionSnapshot();
    Screen next = Screen::loading;
    // A snapshot without a token gives the no-session page whatever the status; without a
    // snapshot, only the unauthenticated status does. With a token, either a snapshot or a
    // logged-in status is enough for the chart. What is left, such as logged in with neither token
    // nor snapshot, stays on loading.
    if ((m_status == SessionSnapshot::Status::unauthenticated && !snapshot) || (snapshot && !token))
        next = Screen::noSession;
    else if (token && (m_status == SessionSnapshot::Status::loggedIn || snapshot))
        next = Screen::chart;
    m_screen = next;
    // The content is built once and kept, so going to another page and back returns to the same
    // widget with its state.
    if (next == Screen::chart && !m_chart) {
        m_chart = buildContent();
        m_chart->setObjectName(QStringLiteral("chart_window_chart"));
        m_stack->addWidget(m_chart);
    }
    m_stack->setCurrentWidget(next == Screen::chart ? m_chart : next == Screen::noSession ? m_noSession : m_loading);
    if (next != Screen::loading)
        auto showing = showWindowWhenReady();
}

QWidget* ChartWindowApp::buildContent() {
    // The callbacks below are handed to the content and may be called later, so they hold a
    // QPointer instead of a bare this.
    QPointer<ChartWindowApp> self(this);
    if (isBinaryTrade()) {
        // Without a factory a blank widget is returned, so selectScreen() always has something to
        // name and add to the stack.
        if (!m_deps.makeBinaryWorkspace)
            return new QWidget(this);
        // The title follows the selected symbol; the chrome's set-up, when it comes later,
        // keeps the latest one.
        auto onTitle = [self](const QString& title) {
            if (!self)
                return;
            self->m_title = self->m_deps.args.windowTitleForSymbol(title);
            if (std::shared_ptr<ChartWindowHost> host = self->m_deps.host)
                auto titling = host->setTitle(self->m_title);
        };
        return m_deps.makeBinaryWorkspace(m_deps.args.symbol, onTitle, this);
    }
    auto back = [self] {
        if (self)
            auto going = self->goBackToMainApp();
    };
    return m_deps.makeChart ? m_deps.makeChart(m_deps.args, back, this) : new QWidget(this);
}

void ChartWindowApp::start() {
    // Called whatever page is selected, so the window can appear while it is still loading. The
    // timer below tries again, and m_shown turns later calls into no-ops once one has succeeded.
    auto showing = showWindowWhenReady();
    auto configuring = configureWindowChrome();
    if (m_deps.hasAccessToken && m_deps.hasAccessToken())
        startLiveQuotes();
    QPointer<ChartWindowApp> self(this);
    QTimer::singleShot(m_deps.showAgainAfter, this, [self] {
        if (self)
            auto again = self->showWindowWhenReady();
    });
}

QCoro::Task<> ChartWindowApp::showWindowWhenReady() {
    if (m_shown || !m_deps.host)
        co_return;
    QPointer<ChartWindowApp> self(this);
    std::shared_ptr<ChartWindowHost> host = m_deps.host;
    const bool shown = co_await host->presentAsNormalWindow(QSizeF(normalSize()));
    // Set only after the host reports success: a failed attempt leaves the flag false for the next
    // one, and attempts may overlap while one is waiting.
    if (self && shown)
        m_shown = true;
}

QCoro::Task<> ChartWindowApp::configureWindowChrome() {
    QPointer<ChartWindowApp> self(this);
    // Copied before the first wait, since the members can't be read once the widget is gone.
    std::shared_ptr<ChartWindowHost> host = m_deps.host;
    std::shared_ptr<MultiWindow> windows = m_deps.windows;
    std::shared_ptr<ChartWindowEngineBridge> bridge = m_deps.bridge;
    co_await QCoro::sleepFor(m_deps.chromeDelay);
    if (!self || !host)
        co_return;
    if (windows && bridge) {
        auto own = co_await withTimeout(ownWindow(windows), std::chrono::milliseconds(2000));
        if (!self)
            co_return;
        // A timeout after 2 seconds, a missing value and a failed result are treated alike: a
        // warning is logged and the title, size and position steps are skipped. When windows or
        // bridge is null this whole block is passed over and those steps still run.
        if (!own.finished() || !own.value || own.value->isFailure()) {
            chartWindowWarn((isBinaryTrade() ? QStringLiteral("Binary trade window chrome setup failed: ")
                                             : QStringLiteral("Chart window chrome setup failed: ")) +
                            QStringLiteral("this window's controller is not available"));
            co_return;
        }
        std::weak_ptr<ChartWindowEngineBridge> weak = bridge;
        // The handler holds the bridge weakly and so doesn't prolong its life. Once the bridge is
        // gone a call is still answered, so that its sender isn't left waiting.
        windows->setCallHandler([weak](const MethodCall& call, MethodReply reply) {
            if (auto locked = weak.lock())
                locked->handleCall(call, std::move(reply));
            else
                reply.success();
        });
    }
    // Passes a copy, since the workspace's title callback can assign m_title while this call is
    // waiting. A title set during the delay above is the one used here.
    co_await host->setTitle(QString(m_title));
    if (!self)
        co_return;
    const QSizeF minimumSize(isBinaryTrade() ? kBinaryMinimumSize : kMinimumSize);
    auto sizing = host->setMinimumSize(minimumSize);
    co_await sizing;
    if (!self)
        co_return;
    const bool shown = co_await host->show();
    if (!self)
        co_return;
    if (shown)
        m_shown = true;
    // Gives the event loop a turn between showing the window and resizing it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    co_await host->setSize(QSizeF(normalSize()));
    if (!self)
        co_return;
    // Centring comes after the resize because the position depends on the final size. No member is
    // read afterwards, so no further test of self is needed.
    co_await host->center();
}

QCoro::Task<> ChartWindowApp::goBackToMainApp() {
    QPointer<ChartWindowApp> self(this);
    std::shared_ptr<MultiWindow> windows = m_deps.windows;
    std::shared_ptr<ChartWindowHost> host = m_deps.host;
    // The main window is brought forward before this one closes. After this wait only the local
    // copies are used, so the widget may already be gone.
    if (windows)
        co_await ChartWindowLauncher::focusMainApp(windows);
    if (host)
        co_await host->close(false);
}

} // namespace brakenvale
