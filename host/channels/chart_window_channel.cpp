/*
 * Gives each chart engine a channel to control its own window and installs the host's frame rules
 * on that window. Registration creates a state shared with the message handler and tries to attach
 * at once; if the window does not exist yet, a common timer retries. Every request finds the
 * window again, refuses the main window, attaches if needed and then acts. User closes and close
 * requests both end in hideChartWindow, so the window survives and can be shown again.
 */
#include "host/channels/chart_window_channel.h"

#include "core/platform/platform_plugins.h"
#include "host/host_logging.h"
#include "host/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

#include <cmath>

namespace brakenvale::host {
namespace {

// The controller may be gone or have no view yet, and both give null. Otherwise the result is the
// top-level window around the view, which can be the main window, so callers must test for that.
QWidget* rootWindowOf(const ChartWindowState& state) {
    if (!state.controller || !state.controller->view())
        return nullptr;
    return state.controller->view()->window();
}

MainWindow* findMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (MainWindow::isMainWindow(widget))
            return static_cast<MainWindow*>(widget);
    }
    return nullptr;
}

// Halves go away from zero: 720.5 becomes 721.
int roundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

// The frame rules on one chart window: the minimum size and the close button that hides.
class ChartWindowChannels::Frame : public QObject {
public:
    // The window is the parent, so the filter is deleted with it. The owner is a plain reference
    // and must outlive the window.
    Frame(ChartWindowChannels& owner, QWidget& window) : QObject(&window), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            // Ignoring the event refuses the close, and returning true keeps it from the window's
            // own handler, which could accept it again.
            event->ignore();
            m_owner.hideChartWindow(qobject_cast<QWidget*>(watched));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ChartWindowChannels& m_owner;
};

ChartWindowChannels::ChartWindowChannels(WindowChrome& chrome, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_chrome(chrome) {
    m_attachTimer.setInterval(interval);
    connect(&m_attachTimer, &QTimer::timeout, this, &ChartWindowChannels::onAttachTick);
}

ChartWindowChannels::~ChartWindowChannels() = default;

void ChartWindowChannels::registerChannel(WindowController& controller) {
    auto state = std::make_shared<ChartWindowState>();
    state->controller = &controller;
    // The list holds weak pointers only; the handler below owns the state, so the list does not
    // keep a finished engine's state alive.
    m_states.push_back(state);
    attach(state);
    // Starting a running timer would begin its interval anew and delay the windows already
    // waiting.
    if (!state->attached && !m_attachTimer.isActive())
        m_attachTimer.start();
    // The handler keeps the state alive as long as the engine's messenger lives.
    QPointer<ChartWindowChannels> self(this);
    controller.messenger().setMethodHandler(native_channels::chartWindow(), [self, state](const MethodCall& call, MethodReply reply) {
        if (!self) {
            reply.notImplemented();
            return;
        }
        self->handle(state, call, reply);
    });
}

void ChartWindowChannels::attach(const std::shared_ptr<ChartWindowState>& shared) {
    ChartWindowState& state = *shared;
    QWidget* root = rootWindowOf(state);
    // A view still inside the main window must not get a hiding close button or a chart's minimum
    // size.
    if (!root || MainWindow::isMainWindow(root))
        return;
    m_chrome.setDarkTitleBar(*root);
    // The title bar is set again on each call, but the filter is installed once per window. A
    // different root passes this test and gets a frame of its own.
    if (state.attached && state.rootWindow == root)
        return;
    // The connection holds the state weakly, so an open window does not prolong its life.
    std::weak_ptr<ChartWindowState> weak = shared;
    auto* frame = new Frame(*this, *root);
    root->installEventFilter(frame);
    root->setMinimumSize(state.minimumWidth, state.minimumHeight);
    state.rootWindow = root;
    state.attached = true;
    // The window and its frame rules go together; a destroyed window is detached.
    connect(root, &QObject::destroyed, this, [weak] {
        if (auto locked = weak.lock()) {
            locked->attached = false;
            locked->rootWindow = nullptr;
        }
    });
}

void ChartWindowChannels::onAttachTick() {
    bool wantMore = false;
    // States whose handler is gone are dropped before the pass, not during it, so the loop walks a
    // stable list.
    std::erase_if(m_states, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : m_states) {
        auto state = weak.lock();
        if (!state || state->attached)
            continue;
        attach(state);
        // The count is tested after the attempt, so a lone window gets 21 timed tries: the
        // twentieth raises the count to 20 and the next one stops the timer. At 50 ms that is
        // about one second.
        if (!state->attached && state->attachTries < maxAttachTries) {
            ++state->attachTries;
            wantMore = true;
        }
    }
    if (!wantMore)
        m_attachTimer.stop();
}

void ChartWindowChannels::hideChartWindow(QWidget* window) {
    if (!window || MainWindow::isMainWindow(window))
        return;
    window->hide();
    // Focus returns to the main window only if it is on screen; a hidden or minimized one is left
    // as it is.
    if (MainWindow* main = findMainWindow(); main && main->isVisible() && !main->isMinimized()) {
        main->raise();
        main->activateWindow();
    }
}

void ChartWindowChannels::handle(const std::shared_ptr<ChartWindowState>& state, const MethodCall& call,
                                 MethodReply& reply) {
    QWidget* root = rootWindowOf(*state);
    if (!root) {
        reply.error(QStringLiteral("NO_WINDOW"), QStringLiteral("Chart secondary window is not attached yet"));
        return;
    }
    if (MainWindow::isMainWindow(root)) {
        reply.error(QStringLiteral("MAIN_WINDOW"), QStringLiteral("Chart chrome refused to operate on the main window"));
        return;
    }
    // This catches a window that appeared after the timer gave up, or one that replaced a
    // destroyed window.
    attach(state);

    const QString& method = call.method;
    const QVariant& args = call.arguments;
    if (method == QLatin1String("setTitle")) {
        const QString title = method_args::text(args, QStringLiteral("title"));
        // An empty title keeps the current one and still counts as success.
        if (!title.isEmpty())
            root->setWindowTitle(title);
        reply.success();
    } else if (method == QLatin1String("setMinimumSize")) {
        const double width = method_args::number(args, QStringLiteral("width"));
        const double height = method_args::number(args, QStringLiteral("height"));
        // A size that is not positive changes nothing. A valid one is also kept in the state, so a
        // window attached later gets the same minimum.
        if (width > 0 && height > 0) {
            state->minimumWidth = roundHalfAway(width);
            state->minimumHeight = roundHalfAway(height);
            root->setMinimumSize(state->minimumWidth, state->minimumHeight);
        }
        reply.success();
    } else if (method == QLatin1String("setSize")) {
        const double width = method_args::number(args, QStringLiteral("width"));
        const double height = method_args::number(args, QStringLiteral("height"));
        if (width > 0 && height > 0)
            root->resize(roundHalfAway(width), roundHalfAway(height));
        reply.success();
    } else if (method == QLatin1String("center")) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            const QRect frame = root->frameGeometry();
            // The frame's size includes the title bar and borders. On a screen 1920 wide starting
            // at 0, a frame of 720 lands at 600.
            root->move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
        }
        reply.success();
    } else if (method == QLatin1String("show")) {
        // No branch here clears this flag, so after a logout close the window stays hidden for
        // this state.
        if (state->closedForLogout) {
            reply.error(QStringLiteral("SESSION_ENDED"), QStringLiteral("Chart window was closed for logout"));
            return;
        }
        // A minimized window needs showNormal(), as show() alone would leave it minimized.
        if (root->isMinimized())
            root->showNormal();
        else
            root->show();
        root->raise();
        root->activateWindow();
        reply.success();
    } else if (method == QLatin1String("close")) {
        // The flag is only ever set: a later close without endSession does not lift it.
        if (method_args::flag(args, QStringLiteral("endSession")))
            state->closedForLogout = true;
        hideChartWindow(root);
        reply.success();
    } else {
        reply.notImplemented();
    }
}

} // namespace brakenvale::host
