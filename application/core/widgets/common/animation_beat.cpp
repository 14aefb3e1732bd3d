#include "core/widgets/common/animation_beat.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <numeric>
#include <vector>

namespace brakenvale {

class AnimationBeatClock : public QObject {
public:
    explicit AnimationBeatClock(QObject* parent) : QObject(parent) {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { takeWake(); });
    }

    // The clock of the running application, made on first use (none without an application).
    static AnimationBeatClock* instance() {
        static QPointer<AnimationBeatClock> clock;
        if (!clock && QCoreApplication::instance())
            clock = new AnimationBeatClock(QCoreApplication::instance());
        return clock;
    }

    void add(AnimationBeat* beat) {
        if (std::find(m_subscribers.begin(), m_subscribers.end(), beat) == m_subscribers.end())
            m_subscribers.push_back(beat);
        retime();
    }

    void remove(AnimationBeat* beat) {
        m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), beat), m_subscribers.end());
        retime();
    }

    // Whether the widget's paint waits for the end of the beat (false outside a beat's pass).
    bool deferPaint(QWidget& widget) {
        if (!m_inBeat)
            return false;
        if (std::find(m_paints.begin(), m_paints.end(), &widget) == m_paints.end())
            m_paints.emplace_back(&widget);
        return true;
    }

    long long count() const { return m_count; }
    int wakeIntervalMs() const { return m_timer.isActive() ? m_step * AnimationBeat::kBeatMs : 0; }

private:
    // The timer wakes on the beats where some subscription draws: every beat for one drawing
    // on each, every third for one drawing on every third alone (the greatest common divisor).
    void retime() {
        if (m_subscribers.empty()) {
            m_timer.stop();
            m_early = false;
            return;
        }
        int step = 0;
        for (const AnimationBeat* beat : m_subscribers)
            step = std::gcd(step, beat->m_every);
        if (step == m_step && m_timer.isActive())
            return;
        m_step = step;
        m_early = false;
        m_sinceBeat.start();
        m_timer.start(m_step * AnimationBeat::kBeatMs);
    }

    // The program is awake for something else and about to sleep: a beat due within half a step
    // runs now, on the next turn of this pass (a timer of no delay, not a wake of its own), and the
    // beats after it follow a step apart. A window at rest whose quotes tick so draws its
    // animations on the ticks' wakes about every other beat, instead of waking again between them.
    void takeWake() {
        if (!m_timer.isActive() || m_early || !m_sinceBeat.isValid())
            return;
        if (2 * m_sinceBeat.elapsed() < m_step * AnimationBeat::kBeatMs)
            return;
        m_early = true;
        m_timer.start(0);
    }

    void beat() {
        m_sinceBeat.start();
        if (m_early || m_timer.interval() != m_step * AnimationBeat::kBeatMs) {
            m_early = false;
            m_timer.start(m_step * AnimationBeat::kBeatMs);
        }
        // The next beat this timer stands for: a multiple of its step, so that a subscription
        // drawing every n-th beat still draws on the beats divisible by n.
        m_count = (m_count / m_step + 1) * m_step;
        // A frame may start or stop subscriptions (its own or another's): only those still
        // active when their turn comes are called.
        const std::vector<AnimationBeat*> due = m_subscribers;
        m_inBeat = true;
        for (AnimationBeat* beat : due) {
            if (std::find(m_subscribers.begin(), m_subscribers.end(), beat) == m_subscribers.end())
                continue;
            if (m_count % beat->m_every == 0 && beat->m_frame)
                beat->m_frame();
        }
        m_inBeat = false;
        paintAsked();
    }

    // The widgets asked for are marked for painting and the last is repainted at once: that
    // repaint draws every marked widget of its window in one pass. A widget of another window
    // paints on the repaint its mark posted.
    void paintAsked() {
        std::vector<QPointer<QWidget>> paints;
        paints.swap(m_paints);
        paints.erase(std::remove(paints.begin(), paints.end(), nullptr), paints.end());
        if (paints.empty())
            return;
        for (std::size_t i = 0; i + 1 < paints.size(); ++i)
            paints[i]->update();
        paints.back()->repaint();
    }

    QTimer m_timer;
    std::vector<AnimationBeat*> m_subscribers;
    std::vector<QPointer<QWidget>> m_paints;
    bool m_inBeat = false;
    long long m_count = 0;
    int m_step = 1;
    QElapsedTimer m_sinceBeat; // since the last beat, or since the timer was set going
    bool m_early = false;      // a beat is due on this pass (see takeWake)
};

AnimationBeat::AnimationBeat(int every, std::function<void()> frame)
    : m_every(std::max(1, every)), m_frame(std::move(frame)) {}

AnimationBeat::~AnimationBeat() {
    stop();
}

void AnimationBeat::start() {
    if (m_active)
        return;
    if (AnimationBeatClock* clock = AnimationBeatClock::instance()) {
        clock->add(this);
        m_active = true;
    }
}

void AnimationBeat::stop() {
    if (!m_active)
        return;
    m_active = false;
    if (AnimationBeatClock* clock = AnimationBeatClock::instance())
        clock->remove(this);
}

int AnimationBeat::wakeIntervalMs() {
    const AnimationBeatClock* clock = AnimationBeatClock::instance();
    return clock ? clock->wakeIntervalMs() : 0;
}

void AnimationBeat::paint(QWidget& widget) {
    AnimationBeatClock* clock = AnimationBeatClock::instance();
    if (!clock || !clock->deferPaint(widget))
        widget.repaint();
}

long long AnimationBeat::beatCount() {
    const AnimationBeatClock* clock = AnimationBeatClock::instance();
    return clock ? clock->count() : 0;
}

} // namespace brakenvale
