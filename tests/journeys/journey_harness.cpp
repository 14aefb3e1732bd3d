#include "tests/journeys/journey_harness.h"

#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/router/navigator.h"
#include "core/security/memory_secure_storage.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/socket/trade_sound_player.h"
#include "core/themes/theme_controller.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_table_delegate.h"
#include "desktop_session.h"
#include "host/main_window.h"
#include "host/window_hub.h"
#include "injection_container.h"
#include "main.h"
#include "root/root_view.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/core/export/export_test_support.h"
#include "tests/host/program_window_entry.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/program_stores.h"
#include "tests/support/run_task.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

constexpr QLatin1StringView kJourneyServerSearch{"Sandbox"};
constexpr QLatin1StringView kJourneyServerOption{"server_option_sandbox_primary"};

// Every widget under `scope`, or under every top-level window when `scope` is null, that is
// visible on screen now.
QList<QWidget*> journeyVisibleWidgets(QWidget* scope) {
    QList<QWidget*> roots;
    if (scope)
        roots << scope;
    else
        roots = JourneyTest::visibleWindows();
    QList<QWidget*> out;
    for (QWidget* root : roots) {
        if (!root->isVisible())
            continue;
        out << root;
        for (QWidget* child : root->findChildren<QWidget*>())
            if (child->isVisible())
                out << child;
    }
    return out;
}

// The texts a widget shows a person: its own text and its accessible name.
QStringList journeyWidgetTexts(const QWidget* widget) {
    QStringList texts;
    if (!widget->accessibleName().isEmpty())
        texts << widget->accessibleName();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        texts << label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts << button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        texts << edit->text();
    return texts;
}

QLineEdit* journeyLineEditOf(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit;
    return field ? field->findChild<QLineEdit*>() : nullptr;
}

int journeyColumnOf(const QAbstractItemView* view, const QString& title) {
    const QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// A widget as a failure names it: its class and object name, and those of a few holders.
QString journeyDescribe(const QObject* object) {
    if (!object)
        return QStringLiteral("nothing");
    QStringList parts;
    int depth = 0;
    for (const QObject* o = object; o && depth < 4; o = o->parent(), ++depth) {
        QString part = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            part += u'"' + o->objectName() + u'"';
        parts << part;
    }
    return parts.join(QStringLiteral(" in "));
}

} // namespace

// The UI thread's watch: a beat every 20 ms measures how late the event loop serves it. A beat
// late by more than 200 ms of the thread's own time (a journey may set a tighter budget), or by
// more than two seconds the thread spent waiting on something (asleep off its core: a lock, a
// blocking call), fails the journey with the event the thread was handling then. The time the
// thread stood ready while every core ran something else is neither: a busy machine delays a
// beat without the program stalling. Nor is a wait through which the thread's pages had to be
// read back from the disk, or through much of which the machine's tasks stalled for memory (the
// kernel's pressure account): a machine short of memory puts the thread to sleep on its own code
// and data, or on reclaiming pages for it, which says nothing of the program. Nor is the
// sandbox's own work on a request: it shares the thread here, where a real server runs elsewhere.
// The sandbox starts on a request only from the event loop, so its work ends a stretch of the
// program's: the stretch before it is judged then, and the one after it from its end, when the
// beat it held up is due at once.
class JourneyStallWatch : public QObject {
public:
    static constexpr qint64 kDefaultBusyLimitNs = 200'000'000;
    static constexpr qint64 kWaitLimitNs = 2'000'000'000;
    static constexpr int kBeatMs = 20;

    JourneyStallWatch() {
        m_clock.start();
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(kBeatMs);
        QObject::connect(&m_beat, &QTimer::timeout, this, [this] { beat(); });
        qApp->installEventFilter(this);
        restart();
        m_lastBeat = m_lastWall;
        m_beat.start();
    }
    ~JourneyStallWatch() override { qApp->removeEventFilter(this); }
    // Forgets the time since the last beat: what the harness itself did in between (making or
    // ending the program) is not the program's stall.
    void restart() {
        m_lastWall = m_clock.nsecsElapsed();
        m_lastCpu = threadTimeNs();
        m_lastQueued = queuedNs(m_schedstat.text());
        m_lastFaults = majorFaults(m_stat.text());
        m_lastMemoryStall = memoryStallNs(m_memoryPressure.text());
    }
    void pause() { m_paused = true; }
    void resume() {
        m_paused = false;
        restart();
        m_lastBeat = m_lastWall;
    }
    void setBusyLimit(qint64 ns) { m_busyLimitNs = ns; }
    // The sandbox whose work on requests is left out of the thread's time.
    void watchServer(sandbox::SandboxServer* server) {
        QObject::disconnect(m_serverWork);
        m_serverWork = QObject::connect(server, &sandbox::SandboxServer::handling, this, [this](bool busy) {
            if (busy)
                judge();
            else
                restart();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        Seen& seen = m_seen[m_next++ % m_seen.size()];
        seen.at = m_clock.nsecsElapsed();
        seen.className = watched->metaObject()->className();
        seen.name = watched->objectName();
        seen.parentName = watched->parent() ? watched->parent()->objectName() : QString();
        seen.type = event->type();
        return false;
    }

private:
    struct Seen {
        qint64 at = -1;
        const char* className = nullptr;
        QString name;
        QString parentName;
        QEvent::Type type = QEvent::None;
    };

    static qint64 threadTimeNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    // A file of the kernel's figures, opened once and read again from its start at each look;
    // empty where the system keeps none.
    template <std::size_t Size>
    class KernelFile {
    public:
        explicit KernelFile(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
        ~KernelFile() {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        KernelFile(const KernelFile&) = delete;
        KernelFile& operator=(const KernelFile&) = delete;
        QByteArray text() const {
            std::array<char, Size> text{};
            if (m_fd < 0 || ::pread(m_fd, text.data(), text.size() - 1, 0) <= 0)
                return {};
            return QByteArray(text.data());
        }

    private:
        int m_fd;
    };

    // How long the thread has stood ready to run without a core, from the scheduler's own
    // account of it (the second figure of the thread's schedstat); 0 where the system keeps
    // none, so that all of a late beat's time off the core counts as waiting.
    static qint64 queuedNs(const QByteArray& schedstat) {
        const QList<QByteArray> figures = schedstat.simplified().split(' ');
        return figures.size() >= 2 ? figures[1].toLongLong() : 0;
    }

    // How many of the thread's page faults had to read from the disk (the twelfth figure of its
    // stat, counted after the name in parentheses); 0 where the system keeps none.
    static qint64 majorFaults(const QByteArray& stat) {
        const qsizetype name = stat.lastIndexOf(')');
        if (name < 0)
            return 0;
        // After the name: the state (the third figure), so the twelfth is the tenth from here.
        const QList<QByteArray> figures = stat.mid(name + 1).simplified().split(' ');
        return figures.size() > 9 ? figures[9].toLongLong() : 0;
    }

    // How long, in all, some task of the machine has stalled for memory (the "some" total of the
    // kernel's memory pressure, in ns); 0 where the system keeps none.
    static qint64 memoryStallNs(const QByteArray& pressure) {
        const qsizetype total = pressure.indexOf("total=");
        if (total < 0)
            return 0;
        const qsizetype end = pressure.indexOf('\n', total);
        return pressure.mid(total + 6, end < 0 ? -1 : end - total - 6).toLongLong() * 1000;
    }

    void beat() {
        judge();
        m_lastBeat = m_lastWall;
    }

    // Judges the stretch since the last beat (or the end of the sandbox's work) and starts the
    // next one. The beat was due a beat after the last, or at once when the sandbox held it up.
    void judge() {
        const qint64 wall = m_clock.nsecsElapsed();
        const qint64 due = std::max(m_lastBeat + qint64(kBeatMs) * 1'000'000, m_lastWall);
        const qint64 cpu = threadTimeNs();
        const qint64 queuedNow = queuedNs(m_schedstat.text());
        const qint64 faultsNow = majorFaults(m_stat.text());
        const qint64 memoryStallNow = memoryStallNs(m_memoryPressure.text());
        const bool paged = faultsNow > m_lastFaults;
        const qint64 memoryStalled = memoryStallNow - m_lastMemoryStall;
        m_lastFaults = faultsNow;
        m_lastMemoryStall = memoryStallNow;
        const qint64 late = wall - due;
        const qint64 busy = cpu - m_lastCpu;
        const qint64 queued = queuedNow - m_lastQueued;
        const qint64 waiting = wall - m_lastWall - busy - queued;
        const qint64 since = m_lastWall;
        m_lastWall = wall;
        m_lastCpu = cpu;
        m_lastQueued = queuedNow;
        if (m_paused || !((late > m_busyLimitNs && busy > m_busyLimitNs) ||
                          (!paged && memoryStalled < waiting / 2 && late > kWaitLimitNs && waiting > kWaitLimitNs)))
            return;
#ifdef BRAKENVALE_SANITIZED
        // The instrumented build is many times slower: the budget is the shipped program's.
        return;
#endif
        ADD_FAILURE() << "the UI thread served its event loop " << late / 1'000'000 << " ms late (" << busy / 1'000'000
                      << " ms of its own time, " << waiting / 1'000'000 << " ms waiting on something, "
                      << queued / 1'000'000 << " ms ready without a core); " << where(since, wall).toStdString();
    }

    // The event that took the longest since `since`: the one followed by the widest gap.
    QString where(qint64 since, qint64 now) const {
        const Seen* longest = nullptr;
        qint64 widest = -1;
        const std::size_t n = m_seen.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Seen& seen = m_seen[(m_next + i) % n];
            if (seen.at < since || !seen.className)
                continue;
            const Seen& after = m_seen[(m_next + i + 1) % n];
            const qint64 end = i + 1 < n && after.at >= seen.at ? after.at : now;
            if (end - seen.at > widest) {
                widest = end - seen.at;
                longest = &seen;
            }
        }
        if (!longest)
            return QStringLiteral("no event was being handled");
        return QStringLiteral("handling event type %1 for %2 \"%3\" (in \"%4\") for %5 ms")
            .arg(int(longest->type))
            .arg(QString::fromLatin1(longest->className), longest->name, longest->parentName)
            .arg(widest / 1'000'000);
    }

    QElapsedTimer m_clock;
    QTimer m_beat;
    qint64 m_lastWall = 0;
    qint64 m_lastCpu = 0;
    KernelFile<96> m_schedstat{"/proc/thread-self/schedstat"};
    qint64 m_lastQueued = 0;
    KernelFile<1024> m_stat{"/proc/thread-self/stat"};
    qint64 m_lastFaults = 0;
    KernelFile<256> m_memoryPressure{"/proc/pressure/memory"};
    qint64 m_lastMemoryStall = 0;
    bool m_paused = false;
    qint64 m_busyLimitNs = kDefaultBusyLimitNs;
    QMetaObject::Connection m_serverWork;
    qint64 m_lastBeat = 0;
    std::array<Seen, 512> m_seen{};
    std::size_t m_next = 0;
};

namespace {

class JourneyPauseTimer;

// The typing pauses' clock: a pause whose time is up waits while the journey holds the clock.
struct JourneyPauseClock {
    bool held = false;
    QList<JourneyPauseTimer*> due;
};
JourneyPauseClock& journeyPauseClock() {
    static JourneyPauseClock clock;
    return clock;
}

class JourneyPauseTimer final : public DebounceTimer {
public:
    JourneyPauseTimer() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (journeyPauseClock().held)
                journeyPauseClock().due << this;
            else
                fire();
        });
    }
    ~JourneyPauseTimer() override { journeyPauseClock().due.removeAll(this); }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        journeyPauseClock().due.removeAll(this);
        m_fire = std::move(fire);
        m_timer.start(delay);
    }
    void stop() override {
        journeyPauseClock().due.removeAll(this);
        m_timer.stop();
    }
    void fire() {
        // The search may end what holds this timer: the call runs from a copy.
        const std::function<void()> call = m_fire;
        if (call)
            call();
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// The widget a press at `global` reaches. The offscreen screen is smaller than the main window,
// so where `QApplication::widgetAt` finds no screen the windows are asked in the order a window
// manager stacks them: an open popup, other windows over the main one, then the main window.
QWidget* journeyWidgetAt(const QPoint& global) {
    if (QWidget* under = QApplication::widgetAt(global))
        return under;
    QList<QWidget*> windows;
    if (QWidget* popup = QApplication::activePopupWidget())
        windows << popup;
    QList<QWidget*> rest = JourneyTest::visibleWindows();
    // The main window (the one without a parent that holds the others' owner) goes last: windows
    // with a transient parent or of a popup, tool or tooltip kind stack over it.
    std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
        const auto over = [](const QWidget* w) {
            return w->parentWidget() != nullptr || (w->windowFlags() & (Qt::Popup | Qt::Tool | Qt::ToolTip)) != 0;
        };
        return over(a) && !over(b);
    });
    windows << rest;
    for (QWidget* window : windows) {
        if (!window->isVisible() || !window->geometry().contains(global) ||
            window->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        QWidget* child = window->childAt(window->mapFromGlobal(global));
        return child ? child : window;
    }
    return nullptr;
}

// Events the harness delivers straight from the journey (outside any event loop) may make a
// widget `deleteLater` itself; Qt runs such a deletion only once control is back at the level
// that asked for it, which the journeys' waits (an event loop one level in) never are. A window
// that has dropped a card would keep showing it to every later wait: the deletions asked for
// while the harness delivered are run before the journey looks again.
void journeyRunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Mouse events go to the window at a point: what a press there reaches is the widget under it.
enum class JourneyMouse { Click, DoubleClick, Press, Move, Release };

// Where `target` stands on the screen: its place and size, in global coordinates.
QRect journeyGlobalRect(const QWidget* target) {
    return {target->mapToGlobal(QPoint(0, 0)), target->size()};
}

// Whether an animation of `target`'s window moves `target` or a holder of it (a dialog or card
// sliding in).
bool journeyMovedByAnimation(const QWidget* target) {
    for (const QPropertyAnimation* animation : target->window()->findChildren<QPropertyAnimation*>()) {
        const auto* moved = qobject_cast<const QWidget*>(animation->targetObject());
        if (animation->state() == QAbstractAnimation::Running && moved &&
            (moved == target || moved->isAncestorOf(target)))
            return true;
    }
    return false;
}

// A widget lying over a target as a failure names it: a toast by what it says too.
std::string journeyDescribeCover(const QWidget* under) {
    std::string out = journeyDescribe(under).toStdString();
    for (const QWidget* up = under; up; up = up->parentWidget())
        if (const auto* toast = qobject_cast<const ModernToastCard*>(up))
            return out + " (a toast: \"" +
                   QString(toast->options().title + u' ' + toast->options().message).toStdString() + "\")";
    return out;
}

// The longest a press waits for what lies over its target to go. What lies there a while by
// itself and then goes is waited for past its whole life: a toast shows for 4 s, an order's
// result card for 2 s (4 s when refused), a list or a calendar fades out. The wait ends as soon
// as the point is free; only a press that stays covered waits it out, and then fails.
constexpr std::chrono::milliseconds kPassingCoverLimit = 10s;

// Waits, as a person's eye does before the hand presses, until `target` stands still at `at`
// with nothing over it there. Standing still is judged after the window has done the work it
// has queued: a layout it asked for, a dialog placing itself once its content grew, a card
// that moves on the next turn of the loop. A target that was seen moving (by an animation or
// between two looks) must stand for a moment more. What passes over the point (a list or a
// toast fading out) is waited for; what stays there fails the press, naming it. A target hidden
// meanwhile is waited for too (a panel shown again); one that stays hidden fails as gone from the
// screen, not as covered by what shows in its place (a row of tabs made anew, a page replaced):
// that is a new widget, for the journey to look at again.
::testing::AssertionResult journeyWaitUntilStanding(QWidget* target, const QPoint& at) {
    QWidget* top = target->window();
    QPointer<QWidget> alive = target;
    QWidget* under = nullptr;
    std::optional<QRect> last;
    bool moved = false;
    QElapsedTimer still;
    still.start();
    waitUntil(
        [&] {
            if (!alive)
                return true;
            const QRect before = journeyGlobalRect(alive);
            for (int turn = 0; turn < 3 && alive; ++turn)
                QCoreApplication::processEvents();
            if (!alive)
                return true;
            const QRect now = journeyGlobalRect(alive);
            if (now != before || (last && *last != now) || journeyMovedByAnimation(alive)) {
                moved = true;
                still.restart();
            }
            last = now;
            under = journeyWidgetAt(alive->mapToGlobal(at));
            return now == before && (!moved || still.elapsed() >= 20) && (under == alive || alive->isAncestorOf(under));
        },
        kPassingCoverLimit);
    if (!alive)
        return ::testing::AssertionFailure() << "the target went before it was clicked";
    if (!alive->isVisible())
        return ::testing::AssertionFailure()
               << journeyDescribe(target).toStdString() << " left the screen before it was clicked";
    if (!under) {
        const QPoint inTop = top->mapFromGlobal(target->mapToGlobal(at));
        // The outermost holder that reaches past the window: what a person cannot scroll to.
        const QWidget* past = nullptr;
        for (const QWidget* up = target; up && up != top; up = up->parentWidget()) {
            const QRect inWindow(up->mapTo(top, QPoint(0, 0)), up->size());
            if (!top->rect().contains(inWindow))
                past = up;
        }
        return ::testing::AssertionFailure()
               << journeyDescribe(target).toStdString() << " at (" << at.x() << ", " << at.y()
               << ") lies outside its window: (" << inTop.x() << ", " << inTop.y() << ") of a window of "
               << top->width() << " x " << top->height() << "; "
               << (past ? journeyDescribe(past).toStdString() + " reaches past the window"
                        : std::string("nothing reaches past the window"));
    }
    if (under != target && !target->isAncestorOf(under))
        return ::testing::AssertionFailure()
               << journeyDescribeCover(under) << " lies over " << journeyDescribe(target).toStdString() << " at ("
               << at.x() << ", " << at.y() << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult journeyMouse(QWidget* target, const QPoint& at, JourneyMouse kind,
                                        Qt::MouseButton button = Qt::LeftButton,
                                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!target)
        return ::testing::AssertionFailure() << "nothing to click";
    if (!target->isVisible())
        return ::testing::AssertionFailure() << journeyDescribe(target).toStdString() << " is not on screen";
    QWidget* top = target->window();
    QPointer<QWindow> window = top->windowHandle();
    if (!window)
        return ::testing::AssertionFailure() << "no window holds " << journeyDescribe(target).toStdString();
    const auto inWindow = [&] { return window->mapFromGlobal(target->mapToGlobal(at)); };
    if (kind == JourneyMouse::Move || kind == JourneyMouse::Release) {
        if (kind == JourneyMouse::Move)
            QTest::mouseMove(window, inWindow());
        else
            QTest::mouseRelease(window, button, modifiers, inWindow());
        journeyRunDeferredDeletes();
        return ::testing::AssertionSuccess();
    }
    // A press on a window that is not the active one makes it active, as the desktop's window
    // manager does (the offscreen screen has none): after a separate window such as the file
    // dialog has closed, the next click brings the keyboard back to the window clicked.
    if (!QApplication::activePopupWidget() && top->windowType() != Qt::Popup && !top->isActiveWindow() &&
        !QApplication::modalWindow()) {
        QApplication::setActiveWindow(top);
        QCoreApplication::processEvents();
    }
    // The hand moves to the point first; the events of that move (an entered button growing, a
    // layout the window had queued) may move the target, and then the press waits for it to
    // stand again and goes where it stands then, not where it stood before.
    QPointer<QWidget> alive = target;
    for (int reach = 0;; ++reach) {
        if (auto standing = journeyWaitUntilStanding(target, at); !standing)
            return standing;
        const QPoint global = target->mapToGlobal(at);
        QTest::mouseMove(window, window->mapFromGlobal(global));
        if (!alive || !window)
            return ::testing::AssertionFailure() << "the target went before it was clicked";
        QWidget* under = journeyWidgetAt(global);
        if (target->mapToGlobal(at) == global && (under == target || target->isAncestorOf(under)))
            break;
        if (reach == 5)
            return ::testing::AssertionFailure()
                   << journeyDescribe(target).toStdString() << " kept moving away from the pointer";
    }
    switch (kind) {
    case JourneyMouse::Click:
        QTest::mouseClick(window, button, modifiers, inWindow());
        break;
    case JourneyMouse::DoubleClick:
        QTest::mouseDClick(window, button, modifiers, inWindow());
        break;
    default:
        QTest::mousePress(window, button, modifiers, inWindow());
        break;
    }
    journeyRunDeferredDeletes();
    return ::testing::AssertionSuccess();
}

// Whether a scroll bar is still moving: its value changes between two turns of the loop.
bool journeyScrollGliding(QScrollBar* bar) {
    const int before = bar->value();
    JourneyTest::settle();
    return bar->value() != before;
}

// The scroll areas that hold `widget`, nearest first.
QList<QAbstractScrollArea*> journeyScrollAreasOf(QWidget* widget) {
    QList<QAbstractScrollArea*> areas;
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(widget))
            areas << area;
    return areas;
}

// A point of `viewport` where the wheel reaches `scroller` itself, not a scroll area inside it
// (a table on a scrolled page takes the wheel over its rows): the centre when nothing nested
// lies there, else the first such point of a grid over the viewport.
QPoint journeyWheelPoint(QAbstractScrollArea* scroller, QWidget* viewport) {
    const auto reaches = [&](const QPoint& at) {
        QWidget* under = journeyWidgetAt(viewport->mapToGlobal(at));
        if (under != viewport && !viewport->isAncestorOf(under))
            return false;
        for (QWidget* up = under; up && up != viewport; up = up->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(up) && up != scroller)
                return false;
        return true;
    };
    const QRect area = viewport->rect();
    if (reaches(area.center()))
        return area.center();
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) {
            const QPoint at(area.left() + area.width() * x / 8, area.top() + area.height() * y / 8);
            if (reaches(at))
                return at;
        }
    return area.center();
}

} // namespace

JourneyTest::JourneyTest() = default;
JourneyTest::~JourneyTest() = default;

void JourneyTest::SetUp() {
    SandboxFixture::SetUp();

    ASSERT_TRUE(m_folder.isValid());
    seedSandbox(server());
    const QString env = programEnv();
    QFile file(m_folder.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(env.toUtf8());
    file.close();
    m_secure = std::make_shared<MemorySecureStorage>();
    journeyPauseClock() = {};
    setDebounceTimerSource([] { return std::make_unique<JourneyPauseTimer>(); });
    startProgram();
}

void JourneyTest::startProgram() {
    QFile file(m_folder.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString env = QString::fromUtf8(file.readAll());
    file.close();

    // Chart and binary-trading windows start through the program's own entry point.
    ASSERT_TRUE(m_host.host->createMainWindow());
    const QString folder = m_folder.path();
    std::shared_ptr<MemorySecureStorage> secure = m_secure;
    host::test::startWindowsAsTheProgram(m_host.host->windows(), folder, secure);

    // The main engine as the entry point configures it, its stores in the test's folder.
    Engine& engine = m_host.host->mainEngine();
    registerProgramStores(engine, folder, secure, env);
    ServiceRegistry& sl = engine.registry();
    registerBeforeStart(sl);
    host::MainWindow* main = m_host.host->mainWindow();
    ASSERT_TRUE(runTask(InjectionContainer::init(engine, main)));
    (new ThemeController(false))->attachTo(main);
    m_root = new RootView(
        RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(), .socketManager = sl.get<SocketManager>()},
        main->pageArea());
    auto* layout = new QVBoxLayout(main->pageArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    mountDesktopSession(engine, *m_root);
    main->resize(1440, 900);
    main->show();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"), nullptr, 15s)) << "the sign-in page";
    if (!m_watch) {
        m_watch = std::make_unique<JourneyStallWatch>();
        m_watch->setBusyLimit(qint64(m_stallBudget.count()) * 1'000'000);
        JourneyStallWatch* watch = m_watch.get();
        GalleryShots::setDrawingObserver([watch](bool drawing) {
            if (drawing)
                watch->pause();
            else
                watch->resume();
        });
    } else {
        m_watch->resume();
    }
    m_watch->watchServer(&server());
}

void JourneyTest::TearDown() {
    endProgram();
    GalleryShots::setDrawingObserver({});
    m_watch.reset();
    setDebounceTimerSource({});
    journeyPauseClock() = {};
    SandboxFixture::TearDown();
}

void JourneyTest::restartProgram() {
    endProgram();
    m_host = host::test::HostFixture{};
    startProgram();
}

void JourneyTest::endProgram() {
    if (m_watch)
        m_watch->pause();
    // A reply that arrives after the window's engine is gone resumes its request's coroutine
    // in a destroyed data source (a fault of the program, reported): the window is taken down
    // once the program has sent the sandbox nothing new for a moment, so nothing is in flight.
    qsizetype seen = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (server().captured().size() != seen) {
                seen = server().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 150;
        },
        3s);
    // Every engine's requests end before the engines go (a reply the program has not yet read
    // would leave its request waiting for good once the engine is gone).
    if (m_host.host) {
        host::WindowHub& hub = m_host.host->windows();
        for (qint64 id : hub.windowIds()) {
            host::WindowController* controller = hub.controller(id);
            if (controller && controller->engine().registry().isRegistered<RequestLayer>())
                test::finishRequestsInFlight(controller->engine().registry().get<RequestLayer>()->network());
        }
    }
    // Nothing of a session that ended is left once its pages are closed and its calls are back.
    if (m_host.host) {
        EXPECT_EQ(m_host.host->mainEngine().registry().endedSessionObjectNames().join(", ").toStdString(), "")
            << "left of an ended session";
    }
    m_root = nullptr;
    m_host.host.reset();
    // What still waited on the engine (a socket's close, a poll's pause) was settled as the
    // engine went and resumes from the event loop: it ends here, not past the end of the test.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString JourneyTest::openRoute(const QString& name) {
    auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
    if (!navigator)
        return {};
    navigator->pushNamed(name);
    settle();
    return topRoute();
}

QString JourneyTest::topRoute() const {
    auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
    const std::optional<RouteInfo> top = navigator ? navigator->topRoute() : std::nullopt;
    return top ? top->name : QString();
}

QWidget& JourneyTest::window() const {
    return *m_host.host->mainWindow();
}

QList<QWidget*> JourneyTest::visibleWindows() {
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow())
            out << top;
    return out;
}

void JourneyTest::settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    journeyRunDeferredDeletes();
}

void JourneyTest::waitForStill() {
    const auto animating = [] {
        for (QWidget* top : visibleWindows())
            for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running)
                    return true;
        return false;
    };
    qsizetype seen = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (server().captured().size() != seen || animating()) {
                seen = server().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 150;
        },
        5s);
}

void JourneyTest::click(QWidget* widget) {
    if (!widget) {
        ADD_FAILURE() << "nothing to click";
        return;
    }
    if (auto clicked = clickAt(widget, widget->rect().center()); !clicked)
        ADD_FAILURE() << clicked.message();
}

bool JourneyTest::wheelIntoView(QWidget* widget, const QRect& area) {
    QPointer<QWidget> target = widget;
    QList<QPointer<QAbstractScrollArea>> scrollers;
    for (QAbstractScrollArea* scroller : journeyScrollAreasOf(widget))
        scrollers << scroller;
    for (const QPointer<QAbstractScrollArea>& scroller : scrollers) {
        if (!scroller)
            continue;
        QPointer<QWidget> viewport = scroller->viewport();
        for (int turn = 0; turn < 400; ++turn) {
            if (!target || !viewport || !scroller || !viewport->isAncestorOf(target))
                return false;
            const QRect inView(target->mapTo(viewport, area.topLeft()), area.size());
            const QRect shown = viewport->rect();
            const int below = inView.bottom() - shown.bottom();
            const int above = shown.top() - inView.top();
            const int right = inView.right() - shown.right();
            const int left = shown.left() - inView.left();
            const bool vertical = (below > 0 && above <= 0) || (above > 0 && below <= 0);
            const bool sideways = !vertical && ((right > 0 && left <= 0) || (left > 0 && right <= 0));
            if (!vertical && !sideways)
                break;
            QScrollBar* bar = vertical ? scroller->verticalScrollBar() : scroller->horizontalScrollBar();
            const int before = bar->value();
            const int distance = vertical ? (below > 0 ? below : -above) : (right > 0 ? right : -left);
            // One notch first; then as many as the distance takes at the step the first showed.
            const int step = std::max(1, bar->singleStep() * QApplication::wheelScrollLines());
            const int notches = std::clamp(distance / step + (distance > 0 ? 1 : -1), -40, 40);
            wheelOver(viewport, journeyWheelPoint(scroller, viewport), turn == 0 ? (distance > 0 ? -1 : 1) : -notches,
                      sideways);
            // A scroll that glides moves the bar over a few frames; a busy machine may serve the
            // first of them late: the wait is for the bar to move, for as long as that takes.
            if (!waitUntil([&] { return !bar || bar->value() != before; }, 5s))
                return false;
            waitUntil([&] { return !bar || !journeyScrollGliding(bar); }, 1s);
        }
    }
    return true;
}

::testing::AssertionResult JourneyTest::clickAt(QWidget* target, const QPoint& at, Qt::MouseButton button,
                                                Qt::KeyboardModifiers modifiers, bool doubleClick) {
    if (!target)
        return ::testing::AssertionFailure() << "nothing to click";
    QPointer<QWidget> alive = target;
    wheelIntoView(target, QRect(at, QSize(1, 1)));
    if (!alive)
        return ::testing::AssertionFailure() << "the target went while scrolling to it";
    auto result =
        journeyMouse(target, at, doubleClick ? JourneyMouse::DoubleClick : JourneyMouse::Click, button, modifiers);
    settle();
    return result;
}

::testing::AssertionResult JourneyTest::dragWithin(QWidget* target, const QPoint& from, const QPoint& to) {
    if (auto pressed = journeyMouse(target, from, JourneyMouse::Press); !pressed)
        return pressed;
    QPointer<QWidget> alive = target;
    // A few steps on the way, as a hand moves: past the start distance first.
    const QPoint way = to - from;
    for (int step = 1; step <= 4 && alive; ++step) {
        journeyMouse(target, from + way * step / 4, JourneyMouse::Move);
        settle();
    }
    if (!alive)
        return ::testing::AssertionFailure() << "the dragged widget went";
    journeyMouse(target, to, JourneyMouse::Release);
    settle();
    return ::testing::AssertionSuccess();
}

void JourneyTest::wheelOver(QWidget* target, const QPoint& at, int notches, bool sideways) {
    if (!target || !target->window()->windowHandle())
        return;
    const QPoint global = target->mapToGlobal(at);
    const QPoint angle = sideways ? QPoint(120 * notches, 0) : QPoint(0, 120 * notches);
    // As the window does with a wheel's event: the widget under the pointer has it first, and
    // each holder in turn while none has taken it.
    QPointer<QWidget> under = journeyWidgetAt(global);
    if (!under || under->window() != target->window())
        return;
    while (under) {
        QWheelEvent wheel(under->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(under, &wheel);
        if (!under || wheel.isAccepted() || under->isWindow() || under->testAttribute(Qt::WA_NoMousePropagation))
            break;
        under = under->parentWidget();
    }
    settle();
}

QWindow* JourneyTest::keyWindow() {
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->windowHandle())
        return popup->windowHandle();
    if (QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    if (QWidget* active = QApplication::activeWindow(); active && active->windowHandle())
        return active->windowHandle();
    return nullptr;
}

void JourneyTest::typeKeys(const QString& text) {
    for (const QChar ch : text) {
        QWindow* window = keyWindow();
        if (!window) {
            ADD_FAILURE() << "no window takes the keyboard";
            return;
        }
        const char latin = ch.toLatin1();
        const Qt::Key key = latin && ch.unicode() < 0x80 ? Qt::Key(QTest::asciiToKey(latin)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
        journeyRunDeferredDeletes();
    }
}

QString JourneyTest::focusName() {
    return journeyDescribe(QApplication::focusWidget());
}

void JourneyTest::holdTypingPauses() {
    journeyPauseClock().held = true;
}

void JourneyTest::endTypingPauses() {
    journeyPauseClock().held = false;
    while (!journeyPauseClock().due.isEmpty())
        journeyPauseClock().due.takeFirst()->fire();
    settle();
}

QWidget* JourneyTest::visibleNamed(const QString& objectName, QWidget* scope) {
    for (QWidget* widget : journeyVisibleWidgets(scope))
        if (widget->objectName() == objectName)
            return widget;
    return nullptr;
}

QWidget* JourneyTest::waitForNamed(const QString& objectName, QWidget* scope, std::chrono::milliseconds limit) {
    QWidget* found = nullptr;
    waitUntil([&] { return (found = visibleNamed(objectName, scope)) != nullptr; }, limit);
    return found;
}

::testing::AssertionResult JourneyTest::signIn(const QString& account) {
    const auto known = sandbox::SandboxAccounts::byUserName(account);
    if (!known)
        return ::testing::AssertionFailure() << "no sandbox account " << account.toStdString();
    QWidget* server = waitForNamed(QStringLiteral("server_input"));
    if (!server)
        return ::testing::AssertionFailure() << "no server field on the sign-in page";
    if (auto result = typeInto(server, kJourneyServerSearch); !result)
        return result;
    QWidget* option = waitForNamed(kJourneyServerOption);
    if (!option)
        return ::testing::AssertionFailure() << "the sandbox's server is not offered";
    click(option);
    settle();
    if (auto result = typeInto(QStringLiteral("username_input"), account); !result)
        return result;
    if (auto result = typeInto(QStringLiteral("password_input"), known->password); !result)
        return result;
    QWidget* login = visibleNamed(QStringLiteral("login_button"));
    if (!login)
        return ::testing::AssertionFailure() << "no Login button";
    click(login);
    if (!waitForNamed(QStringLiteral("market_watch_page"), nullptr, 15s))
        return ::testing::AssertionFailure()
               << "the market watch did not open after signing in as " << account.toStdString()
               << " (toast: " << toastText().toStdString() << ")";
    // The rail is made again for the role once the signed-in record arrives.
    if (!waitUntil([&] { return visibleNamed(QStringLiteral("nav_tab_view")) != nullptr; }, 10s))
        return ::testing::AssertionFailure() << "the rail's View tab did not show";
    // A rail shown before the signed-in record is back is made again when it arrives: a person
    // reaches for the rail once the window has stopped changing.
    waitForStill();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::signOut() {
    // The rail may be built again as the session's data comes in (a trade's wallet update): a
    // button that goes before the click is found again, as a person looks again.
    ::testing::AssertionResult clicked = ::testing::AssertionFailure() << "no log-out button";
    for (int look = 0; look < 3 && !clicked; ++look) {
        QWidget* logout = waitForNamed(QStringLiteral("logout_button"), nullptr, 5s);
        if (!logout)
            return ::testing::AssertionFailure() << "no log-out button";
        clicked = clickAt(logout, logout->rect().center());
    }
    if (!clicked)
        return clicked;
    // A confirmation, where the shell asks for one.
    waitUntil([&] { return visibleNamed(QStringLiteral("username_input")) || !dialogTitles().isEmpty(); }, 5s);
    if (!visibleNamed(QStringLiteral("username_input"))) {
        for (const QString yes : {"Logout", "Yes", "Confirm"})
            if (clickButton(yes, dialogTitles().isEmpty() ? nullptr : dialogTitled(dialogTitles().last())))
                break;
    }
    if (!waitForNamed(QStringLiteral("username_input"), nullptr, 10s))
        return ::testing::AssertionFailure() << "the sign-in page did not come back";
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::openMenu(const QStringList& path) {
    if (path.isEmpty())
        return ::testing::AssertionFailure() << "an empty menu path";
    const auto railTabs = [this] {
        QList<QWidget*> tabs;
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_tab_")) && !w->accessibleName().isEmpty())
                tabs << w;
        return tabs;
    };
    const auto menuRow = [this](const QString& label) -> QWidget* {
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_menu_")) && w->accessibleName() == label)
                return w;
        return nullptr;
    };
    const auto menuRowShown = [this] {
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_menu_")))
                return true;
        return false;
    };
    QWidget* tab = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : railTabs())
                if (w->accessibleName() == path.first())
                    return (tab = w) != nullptr;
            return false;
        },
        path.size() > 1 ? 2s : 10s);
    if (tab) {
        click(tab);
        settle();
    } else if (path.size() > 1) {
        // A tab with a menu shows the entry last chosen from it in place of its own name: look
        // for the entry under each tab, as a person who does not remember where it was would.
        // The rail may be made again on a click: its tabs are looked up afresh every time.
        for (int i = 0;; ++i) {
            const QList<QWidget*> tabs = railTabs();
            if (i >= tabs.size())
                break;
            QPointer<QWidget> candidate = tabs[i];
            if (candidate->accessibleName() == QLatin1String("Market Watch") ||
                candidate->accessibleName() == QLatin1String("Dashboard"))
                continue; // tabs without a menu
            click(candidate);
            if (waitUntil([&] { return menuRow(path[1]) != nullptr; }, 500ms)) {
                tab = candidate;
                break;
            }
            // Escape closes the open menu (it lies over the rail's tabs); else a second click on
            // the tab does.
            if (menuRowShown())
                pressKey(Qt::Key_Escape);
            if (candidate && menuRowShown())
                click(candidate);
            settle();
        }
    }
    if (!tab) {
        QStringList tabs;
        for (QWidget* w : railTabs())
            tabs << w->accessibleName();
        return ::testing::AssertionFailure() << "no rail tab leads to " << path.join(u'>').toStdString()
                                             << " (tabs: " << tabs.join(u',').toStdString() << ")";
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        QWidget* row = nullptr;
        waitUntil([&] { return (row = menuRow(path[i])) != nullptr; }, i == 1 ? 2s : 5s);
        // The rail is made again when the session's settings arrive, which closes a menu just
        // opened: a person clicks the tab again.
        for (int again = 0; i == 1 && !row && again < 2; ++again) {
            QWidget* retab = nullptr;
            for (QWidget* w : railTabs())
                if (w->accessibleName() == path.first() || w == tab)
                    retab = w;
            if (!retab || menuRowShown())
                break;
            click(retab);
            waitUntil([&] { return (row = menuRow(path[i])) != nullptr; }, 3s);
        }
        if (!row) {
            QStringList shown;
            for (QWidget* w : journeyVisibleWidgets(&window()))
                if (w->objectName().startsWith(QLatin1String("nav_menu_")))
                    shown << w->accessibleName();
            return ::testing::AssertionFailure()
                   << "no entry " << path[i].toStdString() << " in the " << path[i - 1].toStdString()
                   << " menu (shown: " << shown.join(u',').toStdString() << ")";
        }
        click(row);
        settle();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::pressWithEnter(const QString& text, QWidget* scope) {
    QWidget* target = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : journeyVisibleWidgets(scope)) {
                if (w->isEnabled() && qobject_cast<QAbstractButton*>(w) && journeyWidgetTexts(w).contains(text))
                    return (target = w) != nullptr;
            }
            return false;
        },
        10s);
    if (!target)
        return ::testing::AssertionFailure() << "no enabled button \"" << text.toStdString() << "\"";
    QPointer<QWidget> button = target;
    // Round the focus chain each way at most once (a dialog keeps its Tab inside it).
    for (const bool back : {false, true}) {
        for (int i = 0; i < 80 && button && QApplication::focusWidget() != button; ++i)
            pressKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        if (!button || QApplication::focusWidget() == button)
            break;
    }
    if (!button)
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" went while Tab looked for it";
    if (QApplication::focusWidget() != button)
        return ::testing::AssertionFailure()
               << "Tab never reaches \"" << text.toStdString() << "\" (focus on " << focusName().toStdString() << ")";
    pressKey(Qt::Key_Return);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::clickButton(const QString& text, QWidget* scope) {
    QWidget* target = nullptr;
    const auto find = [&] {
        waitUntil(
            [&] {
                for (QWidget* w : journeyVisibleWidgets(scope)) {
                    if (!w->isEnabled() || qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w))
                        continue;
                    if (journeyWidgetTexts(w).contains(text))
                        return (target = w) != nullptr;
                }
                return false;
            },
            10s);
    };
    find();
    // A button made anew while the press waited (its row drawn again for new state) is looked
    // for again, as a person's eye finds the button where it shows now; a few times at most.
    for (int look = 0; target && look < 5; ++look) {
        QPointer<QWidget> alive = target;
        auto clicked = clickAt(target, target->rect().center());
        if (clicked) {
            settle();
            return ::testing::AssertionSuccess();
        }
        if (alive && alive->isVisible()) {
            ADD_FAILURE() << clicked.message();
            settle();
            return ::testing::AssertionSuccess();
        }
        target = nullptr;
        find();
    }
    if (!target) {
        QStringList shown;
        for (QWidget* w : journeyVisibleWidgets(scope))
            if (qobject_cast<QAbstractButton*>(w))
                shown << journeyWidgetTexts(w).join(u'/') + (w->isEnabled() ? QString() : QStringLiteral("(off)"));
        shown.removeAll(QString());
        return ::testing::AssertionFailure() << "no enabled button \"" << text.toStdString() << "\" among "
                                             << shown.join(u',').left(1500).toStdString();
    }
    return ::testing::AssertionFailure() << "the button \"" << text.toStdString()
                                         << "\" was made anew under every press";
}

::testing::AssertionResult JourneyTest::typeInto(QWidget* field, const QString& text) {
    QWidget* box = journeyLineEditOf(field);
    if (!box) {
        // A text box of several lines takes the text as typed, after its own.
        box = qobject_cast<QPlainTextEdit*>(field) || qobject_cast<QTextEdit*>(field) ? field : nullptr;
        if (!box && field) {
            if (auto* plain = field->findChild<QPlainTextEdit*>())
                box = plain;
            else if (auto* rich = field->findChild<QTextEdit*>())
                box = rich;
        }
        if (!box)
            return ::testing::AssertionFailure() << "no text field";
    }
    const bool oneLine = qobject_cast<QLineEdit*>(box) != nullptr;
    const auto focusedHere = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == box || box->isAncestorOf(focus));
    };
    // Focus comes from a click on the field, as a person gives it.
    if (!focusedHere()) {
        QWidget* clickOn = oneLine ? box : static_cast<QAbstractScrollArea*>(box)->viewport();
        if (auto clicked = clickAt(clickOn, clickOn->rect().center()); !clicked)
            return clicked;
        // A field drawn again under the click (its list read anew) is clicked once more, as a
        // person does when the caret does not show.
        if (!waitUntil(focusedHere, 300ms) && clickOn->isVisible()) {
            if (auto clicked = clickAt(clickOn, clickOn->rect().center()); !clicked)
                return clicked;
        }
        if (!focusedHere())
            return ::testing::AssertionFailure() << "a click on " << journeyDescribe(box).toStdString()
                                                 << " left the focus on " << focusName().toStdString();
    }
    QPointer<QWidget> alive = box;
    if (oneLine) {
        // Typed over the selected old text, as a person replaces a value: End, then Shift+Home (a
        // window's own Ctrl+A shortcut may take the select-all chord).
        pressKey(Qt::Key_End);
        pressKey(Qt::Key_Home, Qt::ShiftModifier);
        if (text.isEmpty())
            pressKey(Qt::Key_Backspace);
    } else {
        pressKey(Qt::Key_End, Qt::ControlModifier); // after the box's own text
    }
    for (const QChar ch : text) {
        if (!alive)
            return ::testing::AssertionFailure() << "the field went while typing \"" << text.toStdString() << "\"";
        if (!focusedHere())
            return ::testing::AssertionFailure()
                   << "the focus moved from " << journeyDescribe(box).toStdString() << " to "
                   << focusName().toStdString() << " while typing \"" << text.toStdString() << "\"";
        typeKeys(QString(ch));
    }
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::typeInto(const QString& objectName, const QString& text, QWidget* scope) {
    QWidget* field = waitForNamed(objectName, scope);
    if (!field)
        return ::testing::AssertionFailure() << "no field " << objectName.toStdString();
    return typeInto(field, text);
}

QString JourneyTest::fieldText(const QString& objectName, QWidget* scope) {
    const QLineEdit* edit = journeyLineEditOf(visibleNamed(objectName, scope));
    return edit ? edit->text() : QStringLiteral("<no field %1>").arg(objectName);
}

void JourneyTest::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* window = keyWindow();
    if (!window) {
        ADD_FAILURE() << "no window takes the keyboard";
        return;
    }
    QTest::keyClick(window, key, modifiers);
    settle();
}

bool JourneyTest::showsText(const QString& text, QWidget* scope) const {
    for (QWidget* w : journeyVisibleWidgets(scope)) {
        for (const QString& shown : journeyWidgetTexts(w))
            if (shown.contains(text))
                return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            for (const QStringList& row : tableRows(view))
                for (const QString& cell : row)
                    if (cell.contains(text))
                        return true;
        }
    }
    return false;
}

::testing::AssertionResult JourneyTest::waitForText(const QString& text, QWidget* scope,
                                                    std::chrono::milliseconds limit) {
    if (waitUntil([&] { return showsText(text, scope); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" did not show";
}

QList<QAbstractItemView*> JourneyTest::visibleTables(QWidget* scope) {
    QList<QAbstractItemView*> out;
    for (QWidget* w : journeyVisibleWidgets(scope))
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model() && view->model()->columnCount() > 1)
            out << view;
    std::stable_sort(out.begin(), out.end(), [](const QAbstractItemView* a, const QAbstractItemView* b) {
        return a->width() * a->height() > b->width() * b->height();
    });
    return out;
}

QAbstractItemView* JourneyTest::pageTable() const {
    // The table of the topmost dialog when one is open, else the page's largest.
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    if (!dialogs.isEmpty()) {
        const QList<QAbstractItemView*> inDialog = visibleTables(dialogs.last());
        if (!inDialog.isEmpty())
            return inDialog.first();
    }
    const QList<QAbstractItemView*> tables = visibleTables(&window());
    return tables.isEmpty() ? nullptr : tables.first();
}

TableRows JourneyTest::tableRows(const QAbstractItemView* view) {
    TableRows rows;
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data(Qt::DisplayRole).toString();
        rows << cells;
    }
    return rows;
}

QStringList JourneyTest::tableHeader(const QAbstractItemView* view) {
    QStringList titles;
    if (!view || !view->model())
        return titles;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titles << view->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

int JourneyTest::columnOf(const QAbstractItemView* view, const QString& title) {
    const QStringList header = tableHeader(view);
    for (int c = 0; c < header.size(); ++c)
        if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString JourneyTest::cell(const QAbstractItemView* view, int row, const QString& column) {
    const TableRows rows = tableRows(view);
    const int c = columnOf(view, column);
    return row >= 0 && row < rows.size() && c >= 0 ? rows.at(row).at(c) : QString();
}

int JourneyTest::findRow(const QAbstractItemView* view, const QStringList& cells) {
    const TableRows rows = tableRows(view);
    for (int r = 0; r < rows.size(); ++r) {
        const bool all = std::all_of(cells.begin(), cells.end(), [&](const QString& wanted) {
            return std::any_of(rows[r].begin(), rows[r].end(),
                               [&](const QString& cell) { return cell.compare(wanted, Qt::CaseInsensitive) == 0; });
        });
        if (all)
            return r;
    }
    return -1;
}

int JourneyTest::waitForRowIn(const std::function<QAbstractItemView*()>& view, const QStringList& cells,
                              std::chrono::milliseconds limit) {
    int found = -1;
    waitUntil([&] { return (found = findRow(view(), cells)) >= 0; }, limit);
    return found;
}

int JourneyTest::waitForRow(const QStringList& cells, std::chrono::milliseconds limit) {
    return waitForRowIn([this] { return pageTable(); }, cells, limit);
}

void JourneyTest::wheelToEnd(QAbstractItemView* view) {
    if (!view)
        return;
    QScrollBar* bar = view->verticalScrollBar();
    if (bar->value() < bar->maximum())
        wheelOver(view->viewport(), view->viewport()->rect().center(), -40);
    else
        settle();
}

void JourneyTest::scrollIntoView(QAbstractItemView* view, const QModelIndex& index) {
    QWidget* viewport = view->viewport();
    // The wheel over the rows, down or up, then sideways, until the cell is inside the view (as
    // much of it as fits).
    for (int turn = 0; turn < 400; ++turn) {
        const QRect cell = view->visualRect(index);
        const QRect shown = viewport->rect();
        int distance = 0;
        bool sideways = false;
        if (cell.top() < shown.top())
            distance = cell.top() - shown.top();
        else if (cell.bottom() > shown.bottom() && cell.height() <= shown.height())
            distance = cell.bottom() - shown.bottom();
        else if (cell.left() < shown.left()) {
            distance = cell.left() - shown.left();
            sideways = true;
        } else if (cell.right() > shown.right() && cell.width() <= shown.width()) {
            distance = cell.right() - shown.right();
            sideways = true;
        }
        if (distance == 0)
            break;
        QScrollBar* bar = sideways ? view->horizontalScrollBar() : view->verticalScrollBar();
        const int before = bar->value();
        const int step = std::max(1, bar->singleStep() * QApplication::wheelScrollLines());
        const int notches =
            turn == 0 ? (distance > 0 ? 1 : -1) : std::clamp(distance / step + (distance > 0 ? 1 : -1), -40, 40);
        wheelOver(viewport, viewport->rect().center(), -notches, sideways);
        if (!waitUntil([&] { return bar->value() != before; }, 5s))
            break;
    }
    settle();
}

::testing::AssertionResult JourneyTest::clickCell(QAbstractItemView* view, int row, const QString& column,
                                                  Qt::MouseButton button, double xFraction, bool doubleClick) {
    if (!view)
        return ::testing::AssertionFailure() << "no table";
    const int c = column.isEmpty() ? 0 : journeyColumnOf(view, column);
    if (c < 0)
        return ::testing::AssertionFailure()
               << "no column " << column.toStdString() << " in " << tableHeader(view).join(u'|').toStdString();
    return clickIndex(view, view->model()->index(row, c), xFraction, -1, button, doubleClick);
}

::testing::AssertionResult JourneyTest::clickIndex(QAbstractItemView* view, const QModelIndex& index, double xFraction,
                                                   int xPixels, Qt::MouseButton button, bool doubleClick) {
    if (!view || !index.isValid())
        return ::testing::AssertionFailure() << "no such cell";
    scrollIntoView(view, index);
    const QRect cell = view->visualRect(index);
    if (cell.isEmpty())
        return ::testing::AssertionFailure() << "the cell is not on screen";
    // The point clicked lies in the part of the cell the view shows (a row wider than the view
    // is clicked where it shows).
    const QPoint at(cell.left() + (xPixels >= 0 ? xPixels : int(cell.width() * xFraction)), cell.center().y());
    const QRect shown = view->viewport()->rect();
    if (at.x() < shown.left() || at.x() > shown.right())
        return ::testing::AssertionFailure() << "the wheel leaves the cell outside the table's view (x " << cell.x()
                                             << ", width " << cell.width() << " in " << shown.width() << ")";
    if (cell.top() < 0 || cell.bottom() > shown.height())
        return ::testing::AssertionFailure() << "the wheel leaves the row outside the table's view (y " << cell.y()
                                             << ", height " << shown.height() << ")";
    return clickAt(view->viewport(), at, button, Qt::NoModifier, doubleClick);
}

::testing::AssertionResult JourneyTest::clickLinkCell(QAbstractItemView* view, int row, const QString& column,
                                                      const std::function<bool()>& opened) {
    if (!view)
        return ::testing::AssertionFailure() << "no table";
    const int c = journeyColumnOf(view, column);
    if (c < 0)
        return ::testing::AssertionFailure() << "no column " << column.toStdString();
    const QModelIndex index = view->model()->index(row, c);
    scrollIntoView(view, index);
    const QRect cell = view->visualRect(index);
    const int textWidth =
        std::min(cell.width() - 8, view->fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()));
    // A person clicks where the text is drawn: where the table draws the link, when the table says
    // so (a short count drawn at the start of a centred block is under none of the guesses below),
    // then where text usually stands.
    QList<int> xs;
    if (const auto* delegate = qobject_cast<const ViewTableDelegate*>(view->itemDelegateForIndex(index))) {
        const QRectF drawn = delegate->linkRect(index, QRectF(cell));
        if (!drawn.isEmpty())
            xs << qRound(drawn.center().x());
    }
    // Left-aligned, centred and right-aligned text; the last: left-aligned text after the table's
    // left-aligned cell padding of 23.
    xs << cell.left() + 8 + textWidth / 4 << cell.center().x() << cell.right() - 8 - textWidth / 4
       << cell.left() + 23 + textWidth / 2;
    for (int x : xs) {
        if (auto clicked = clickAt(view->viewport(), QPoint(x, cell.center().y())); !clicked)
            return clicked;
        if (waitUntil(opened, 1500ms))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "clicking the link \"" << index.data().toString().toStdString()
                                         << "\" opened nothing";
}

namespace {

// The dropdown lists of the window still on screen: an open one, or one playing its closing
// animation (disabled, and deleted when the animation ends).
QList<AppDropdownList*> journeyShownDropdownLists(QWidget* window) {
    QList<AppDropdownList*> lists;
    for (auto* list : window->findChildren<AppDropdownList*>(QStringLiteral("AppDropdown-items")))
        if (list->isVisible())
            lists << list;
    return lists;
}

// The card of an open (not closing) dropdown list of the window, when there is one.
AppDropdownCard* journeyOpenDropdownCard(QWidget* window) {
    for (AppDropdownList* list : journeyShownDropdownLists(window))
        for (QWidget* up = list->parentWidget(); up; up = up->parentWidget())
            if (auto* card = qobject_cast<AppDropdownCard*>(up)) {
                if (card->isEnabled())
                    return card;
                break;
            }
    return nullptr;
}

// A point of `row` (in the list's coordinates) that a person can click: inside the part of the
// list its scroll area shows and outside the toast when one lies over the row; none when the
// toast hides all of it.
std::optional<QPoint> journeyClickableRowPoint(AppDropdownList* list, const QRect& row, QWidget* toast) {
    QRect shown = row;
    if (QWidget* viewport = list->parentWidget())
        shown &= QRect(list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    if (shown.isEmpty())
        return std::nullopt;
    if (!toast || !toast->isVisible())
        return shown.center();
    const QRect covered(list->mapFromGlobal(toast->mapToGlobal(QPoint(0, 0))), toast->size());
    if (!covered.intersects(shown))
        return shown.center();
    // The strips of the row left, right, above and below the toast: the largest one's centre.
    const QRect strips[] = {
        QRect(QPoint(shown.left(), shown.top()), QPoint(std::min(shown.right(), covered.left() - 1), shown.bottom())),
        QRect(QPoint(std::max(shown.left(), covered.right() + 1), shown.top()), QPoint(shown.right(), shown.bottom())),
        QRect(QPoint(shown.left(), shown.top()), QPoint(shown.right(), std::min(shown.bottom(), covered.top() - 1))),
        QRect(QPoint(shown.left(), std::max(shown.top(), covered.bottom() + 1)), QPoint(shown.right(), shown.bottom())),
    };
    std::optional<QRect> best;
    for (const QRect& strip : strips)
        if (strip.isValid() && strip.width() >= 4 && strip.height() >= 4 &&
            (!best || strip.width() * strip.height() > best->width() * best->height()))
            best = strip;
    if (!best)
        return std::nullopt;
    return best->center();
}

} // namespace

::testing::AssertionResult JourneyTest::chooseFromDropdown(QWidget* field, const QString& value, const QString& typed) {
    const QString search = typed.isEmpty() ? value : typed;
    if (!field)
        return ::testing::AssertionFailure() << "no dropdown";
    QWidget* box = field->objectName() == QLatin1String("AppDropdown-field")
                       ? field
                       : field->findChild<QWidget*>(QStringLiteral("AppDropdown-field"));
    if (!box)
        box = field;
    auto* dropdown = qobject_cast<AppDropdown*>(box);
    if (!dropdown)
        dropdown = box->findChild<AppDropdown*>();
    // A list chosen from a moment ago still plays its closing animation, and goes when it ends:
    // the new list is looked for once the old one has left the screen.
    waitUntil([&] { return journeyShownDropdownLists(&window()).isEmpty(); }, 3s);
    // The field's own card when the field is a dropdown, else the one open card of the window.
    // A field still busy (its choices loading, the last list closing) takes no click, so a
    // person clicks again: so does this, while no list has opened.
    QPointer<AppDropdownCard> card;
    for (int attempt = 0; attempt < 4 && !(card && card->list() && card->list()->isVisible()); ++attempt) {
        if (!card) {
            if (auto clicked = clickAt(box, box->rect().center()); !clicked)
                return clicked;
        }
        waitUntil(
            [&] {
                card = dropdown && dropdown->card() ? dropdown->card() : journeyOpenDropdownCard(&window());
                return card && card->isEnabled() && card->list() && card->list()->isVisible();
            },
            attempt == 3 ? 5s : 2s);
    }
    if (!card)
        return ::testing::AssertionFailure() << "the dropdown's list did not open";
    QPointer<AppDropdownList> rows = card->list();
    const bool searched = card->searchBox() != nullptr;
    if (searched) {
        if (auto typing = typeInto(card->searchBox(), search); !typing)
            return typing;
    }
    settle();
    if (!rows)
        return ::testing::AssertionFailure() << "the dropdown's list closed while typing " << value.toStdString();
    // A typed search narrows the rows (a list still loading may widen them again): the row is
    // looked for only once every row shown but "All" holds the typed text.
    const auto narrowed = [&] {
        if (!searched)
            return true;
        for (const DropdownRow& row : rows->rows())
            if (row.text != u"All" && !row.text.contains(search, Qt::CaseInsensitive))
                return false;
        return true;
    };
    int index = -1;
    QStringList offered;
    waitUntil(
        [&] {
            if (!rows)
                return true;
            offered.clear();
            index = -1;
            for (int i = 0; i < rows->rows().size(); ++i) {
                offered << rows->rows()[i].text;
                if (index < 0 && rows->rows()[i].text.compare(value, Qt::CaseInsensitive) == 0)
                    index = i;
            }
            return index >= 0 && narrowed();
        },
        10s);
    if (!rows)
        return ::testing::AssertionFailure() << "the dropdown's list closed before offering " << value.toStdString();
    if (index < 0)
        return ::testing::AssertionFailure()
               << "the list does not offer " << value.toStdString() << " (" << offered.join(u',').toStdString() << ")";
    // The wheel over the list brings the row into its view.
    wheelIntoView(rows, rows->rowRect(index));
    // A toast over the row takes a person's click: the row is clicked where the toast leaves it
    // free, or once the toast has gone.
    std::optional<QPoint> at;
    waitUntil(
        [&] {
            if (!rows)
                return true;
            at = journeyClickableRowPoint(rows, rows->rowRect(index), AppToast::current(&window()));
            return at.has_value();
        },
        10s);
    if (!rows)
        return ::testing::AssertionFailure()
               << "the dropdown's list closed before " << value.toStdString() << " was clicked";
    if (!at)
        return ::testing::AssertionFailure() << "the row " << value.toStdString() << " stays hidden";
    // A single choice reaches the field's owner one event turn after its list closes: wait for
    // the hand-over (or for the field to go, when the choice closes what holds it).
    QPointer<AppDropdown> chosen = dropdown;
    auto handedOver = std::make_shared<bool>(false);
    QList<QMetaObject::Connection> watching;
    if (dropdown) {
        watching << QObject::connect(dropdown, &AppDropdown::changed, [handedOver] { *handedOver = true; })
                 << QObject::connect(dropdown, &AppDropdown::selectionChanged, [handedOver] { *handedOver = true; });
    }
    if (auto clicked = journeyMouse(rows, *at, JourneyMouse::Click); !clicked)
        return clicked;
    const bool landed = !dropdown || waitUntil([&] { return *handedOver || !chosen || !chosen->isVisible(); }, 5s);
    for (const QMetaObject::Connection& c : watching)
        QObject::disconnect(c);
    if (!landed)
        return ::testing::AssertionFailure() << "the dropdown did not hand over " << value.toStdString();
    // The list fades out over what lies under it: the next click waits for it to go.
    waitUntil([&] { return journeyShownDropdownLists(&window()).isEmpty(); }, 3s);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::clickTabOf(QWidget* tabBar, int index) {
    auto* bar = qobject_cast<AppTabBar*>(tabBar);
    if (!bar)
        return ::testing::AssertionFailure() << "no tab row";
    // Where a tab shows is a matter of the row's place: inside the bar and every holder of it up
    // to the window. What passes over it for a moment (a toast) is the click's to wait for.
    const auto reachable = [bar](int i) {
        const QPoint at = bar->tabRect(i).center().toPoint();
        for (const QWidget* up = bar; up; up = up->isWindow() ? nullptr : up->parentWidget())
            if (!up->rect().contains(bar->mapTo(up, at)))
                return false;
        return true;
    };
    if (reachable(index))
        return clickAt(bar, bar->tabRect(index).center().toPoint());
    int last = -1;
    for (int i = 0; i < index; ++i)
        if (reachable(i))
            last = i;
    if (last < 0)
        return ::testing::AssertionFailure() << "no tab of the row shows";
    if (auto clicked = clickAt(bar, bar->tabRect(last).center().toPoint()); !clicked)
        return clicked;
    for (int step = last; step < index && bar->selectedIndex() != index; ++step) {
        if (QApplication::focusWidget() != bar)
            return ::testing::AssertionFailure() << "tab " << index << " lies outside "
                                                 << journeyDescribe(bar).toStdString() << " and the row takes no keys";
        pressKey(Qt::Key_Right);
    }
    return bar->selectedIndex() == index ? ::testing::AssertionSuccess()
                                         : ::testing::AssertionFailure() << "tab " << index << " was not reached";
}

::testing::AssertionResult JourneyTest::pickDate(QWidget* field, const QDate& date) {
    if (!field)
        return ::testing::AssertionFailure() << "no date field";
    auto* picker = qobject_cast<AppDatePicker*>(field);
    const QRect box = picker ? picker->fieldRect() : field->rect();
    // A calendar closing a moment ago still fades out: a click now would only close it.
    waitUntil([] { return !visibleNamed(QStringLiteral("app_date_picker_calendar")); }, 3s);
    if (auto clicked = clickAt(field, box.center()); !clicked)
        return clicked;
    const QString prefix = QStringLiteral("app_date_picker_day_");
    for (int step = 0; step < 60; ++step) {
        QWidget* calendar = waitForNamed(QStringLiteral("app_date_picker_calendar"), nullptr, 3s);
        if (!calendar)
            return ::testing::AssertionFailure() << "the calendar did not open";
        if (QPointer<QWidget> day = visibleNamed(prefix + date.toString(Qt::ISODate), calendar)) {
            auto clicked = clickAt(day, day->rect().center());
            if (!clicked && !day)
                continue; // the month was drawn again under the pointer: look again
            return clicked;
        }
        // A day the calendar shows now tells which way to turn.
        QDate shown;
        for (QWidget* w : journeyVisibleWidgets(calendar))
            if (w->objectName().startsWith(prefix)) {
                shown = QDate::fromString(w->objectName().mid(prefix.size()), Qt::ISODate);
                break;
            }
        if (!shown.isValid())
            return ::testing::AssertionFailure() << "the calendar shows no days";
        QWidget* chevron = visibleNamed(shown < date ? QStringLiteral("app_date_picker_next")
                                                     : QStringLiteral("app_date_picker_previous"),
                                        calendar);
        if (!chevron || !chevron->isEnabled())
            return ::testing::AssertionFailure()
                   << "the calendar does not reach " << date.toString(Qt::ISODate).toStdString();
        QPointer<QWidget> turn = chevron;
        if (auto clicked = clickAt(chevron, chevron->rect().center()); !clicked && turn)
            return clicked;
    }
    return ::testing::AssertionFailure() << "the calendar never showed " << date.toString(Qt::ISODate).toStdString();
}

QAbstractItemView* JourneyTest::marketWatchTable() const {
    QWidget* table = visibleNamed(QStringLiteral("market_watch_table"), &window());
    if (!table)
        return nullptr;
    const QList<QAbstractItemView*> views = visibleTables(table);
    return views.isEmpty() ? nullptr : views.first();
}

::testing::AssertionResult JourneyTest::waitForMarketRow(const QString& symbol, int* row) {
    const int found = waitForRowIn([this] { return marketWatchTable(); }, {symbol}, 15s);
    if (found < 0)
        return ::testing::AssertionFailure()
               << "no market watch row " << symbol.toStdString() << "; rows: " << tableRows(marketWatchTable()).size();
    if (row)
        *row = found;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::openRowMenu(const QString& symbol) {
    int row = -1;
    if (auto found = waitForMarketRow(symbol, &row); !found)
        return found;
    QAbstractItemView* view = marketWatchTable();
    const QModelIndex index = view->model()->index(row, 1);
    scrollIntoView(view, index);
    const QPoint at = view->visualRect(index).center();
    if (auto clicked = clickAt(view->viewport(), at); !clicked)
        return clicked;
    if (auto clicked = clickAt(view->viewport(), at, Qt::RightButton); !clicked)
        return clicked;
    if (!waitForNamed(QStringLiteral("market_watch_context_menu"), &window(), 5s))
        return ::testing::AssertionFailure() << "the row's menu did not open";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::chooseRowMenuEntry(const QString& label) {
    QWidget* menu = waitForNamed(QStringLiteral("market_watch_context_menu"), &window(), 5s);
    if (!menu)
        return ::testing::AssertionFailure() << "no row menu";
    QStringList offered;
    for (QWidget* w : journeyVisibleWidgets(menu)) {
        if (!w->objectName().startsWith(QLatin1String("market_watch_menu_")))
            continue;
        offered << w->accessibleName();
        if (w->accessibleName() == label) {
            click(w);
            settle();
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no entry " << label.toStdString() << " in the row menu ("
                                         << offered.join(u',').toStdString() << ")";
}

::testing::AssertionResult JourneyTest::exportFromTopBar(FakeSaveDialog& saveDialog, const QString& format,
                                                         const QString& file) {
    saveDialog.answer = file;
    const int before = saveDialog.calls;
    waitForStill(); // an earlier export's buttons fold away
    const QString name = format == u"PDF" ? QStringLiteral("nav_export_pdf") : QStringLiteral("nav_export_xls");
    if (QWidget* open = visibleNamed(QStringLiteral("nav_export_button")); open && !visibleNamed(name))
        click(open);
    QWidget* button = waitForNamed(name);
    if (!button) {
        QStringList names;
        if (QWidget* actions = visibleNamed(QStringLiteral("nav_actions")))
            for (QWidget* w : actions->findChildren<QWidget*>())
                if (w->isVisible() && !w->objectName().isEmpty())
                    names << w->objectName();
        return ::testing::AssertionFailure() << "no " << format.toStdString() << " button on the top bar ("
                                             << names.join(QStringLiteral(", ")).toStdString() << ")";
    }
    click(button);
    if (!waitUntil([&] { return saveDialog.calls > before && QFileInfo::exists(file); }))
        return ::testing::AssertionFailure() << "no file saved; " << toastText().toStdString();
    waitForStill(); // the bar's export ends after the file is saved
    return ::testing::AssertionSuccess();
}

QString JourneyTest::toastText() const {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(&window()));
    if (!card && AppToast::current(&window()))
        card = AppToast::current(&window())->findChild<ModernToastCard*>();
    if (!card)
        return {};
    return card->options().title + u' ' + card->options().message;
}

::testing::AssertionResult JourneyTest::waitForToast(const QString& part, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return toastText().contains(part, Qt::CaseInsensitive); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no toast with \"" << part.toStdString() << "\" (now: \""
                                         << toastText().toStdString() << "\")";
}

QStringList JourneyTest::dialogTitles() const {
    QStringList titles;
    for (CommonDialog* dialog : CommonDialog::openDialogs(&window()))
        titles << dialog->title();
    return titles;
}

QWidget* JourneyTest::dialogTitled(const QString& title) const {
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->title() == title)
            return *it;
    return nullptr;
}

QWidget* JourneyTest::topDialog() const {
    const QList<CommonDialog*> dialogs = CommonDialog::openDialogs(&window());
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

::testing::AssertionResult JourneyTest::closeTopDialog() {
    QWidget* dialog = topDialog();
    QWidget* header = dialog ? dialog->findChild<QWidget*>(QStringLiteral("dialog_header")) : nullptr;
    const QList<QAbstractButton*> buttons =
        header ? header->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
    if (buttons.isEmpty())
        return ::testing::AssertionFailure() << "no dialog with a close button";
    click(buttons.last());
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::waitForDialog(const QString& title, std::chrono::milliseconds limit) {
    if (waitUntil([&] { return dialogTitles().contains(title); }, limit))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no dialog \"" << title.toStdString()
                                         << "\" (open: " << dialogTitles().join(u',').toStdString() << ")";
}

::testing::AssertionResult JourneyTest::openUserEdit(const QString& userName) {
    if (auto opened = openMenu({QStringLiteral("User"), QStringLiteral("In-Active User")}); !opened)
        return opened;
    QWidget* page = waitForNamed(QStringLiteral("inactive_user_list_page"));
    if (!page || !waitForNamed(QStringLiteral("inactive_user_table"), page))
        return ::testing::AssertionFailure() << "no user list";
    if (!chooseFromDropdown(visibleNamed(QStringLiteral("filter_userStatus"), page), QStringLiteral("Active")) ||
        !clickButton(QStringLiteral("View"), page))
        return ::testing::AssertionFailure() << "no Active filter";
    const auto rowOfName = [&] {
        const TableRows rows = pageTable() ? tableRows(pageTable()) : TableRows{};
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(0).compare(userName, Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!waitUntil([&] { return rowOfName() >= 0; }))
            return ::testing::AssertionFailure() << "no row of " << userName.toStdString();
        settle();
        const int row = rowOfName();
        if (row < 0 || !clickLinkCell(pageTable(), row, QStringLiteral("USER NAME"),
                                      [&] { return showsText(QStringLiteral("Edit")); }))
            continue;
        if (!clickButton(QStringLiteral("Edit")))
            continue;
        if (waitForNamed(QStringLiteral("user_form_wizard")))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no edit wizard: " << dialogTitles().join(u',').toStdString();
}

QList<QWidget*> JourneyTest::otherWindows() const {
    QList<QWidget*> out;
    for (QWidget* w : visibleWindows())
        if (w != &window() && w->objectName() != QLatin1String("app_toast") && !w->inherits("QMenu"))
            out << w;
    return out;
}

} // namespace brakenvale::test
