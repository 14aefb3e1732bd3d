#include "core/widgets/common/after_next_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace brakenvale {
namespace {

// Watches the window for the paint pass it does next (an update request to the top-level widget,
// or an expose of its platform window) and runs the step once that pass is over.
class NextFrameWatch final : public QObject {
public:
    NextFrameWatch(QWidget* owner, std::chrono::milliseconds limit, std::function<void()> step)
        : QObject(owner), m_step(std::move(step)) {
        owner->installEventFilter(this);
        m_platformWindow = owner->windowHandle();
        if (m_platformWindow)
            m_platformWindow->installEventFilter(this);
        QTimer::singleShot(limit, this, [this] { fire(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!m_seen && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
            m_seen = true;
            parent()->removeEventFilter(this);
            if (m_platformWindow)
                m_platformWindow->removeEventFilter(this);
            // After the paint pass, then after what it queued (the page's own first-frame start).
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { fire(); }); });
        }
        return false;
    }

private:
    void fire() {
        if (m_done)
            return;
        m_done = true;
        std::function<void()> step = std::move(m_step);
        deleteLater();
        step();
    }

    std::function<void()> m_step;
    QPointer<QWindow> m_platformWindow;
    bool m_seen = false;
    bool m_done = false;
};

} // namespace

void runAfterNextFrame(QWidget* window, std::chrono::milliseconds limit, std::function<void()> step) {
    if (!window) {
        step();
        return;
    }
    new NextFrameWatch(window->window(), limit, std::move(step));
}

} // namespace brakenvale
