#include "core/widgets/common/animation_beat.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace brakenvale {

class AnimationBeatClock : public QObject {
public:
    explicit AnimationBeatClock(QObject* parent) : QObject(parent) {
        m_timer.setInterval(AnimationBeat::kBeatMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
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
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(AnimationBeat* beat) {
        m_subscribers.erase(std::remove(m_subscribers.begin(), m_subscribers.end(), beat), m_subscribers.end());
        if (m_subscribers.empty())
            m_timer.stop();
    }

    long long count() const { return m_count; }

private:
    void beat() {
        ++m_count;
        // A frame may start or stop subscriptions (its own or another's): only those still
        // active when their turn comes are called.
        const std::vector<AnimationBeat*> due = m_subscribers;
        for (AnimationBeat* beat : due) {
            if (std::find(m_subscribers.begin(), m_subscribers.end(), beat) == m_subscribers.end())
                continue;
            if (m_count % beat->m_every == 0 && beat->m_frame)
                beat->m_frame();
        }
    }

    QTimer m_timer;
    std::vector<AnimationBeat*> m_subscribers;
    long long m_count = 0;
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

long long AnimationBeat::beatCount() {
    const AnimationBeatClock* clock = AnimationBeatClock::instance();
    return clock ? clock->count() : 0;
}

} // namespace brakenvale
