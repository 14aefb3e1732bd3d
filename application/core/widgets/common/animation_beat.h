#pragma once

#include <functional>

class QWidget;

namespace brakenvale {

// The UI thread's one beat for animations that run all the time (the ticker strip's scroll,
// the connection dot's halo). Their frames fall on the same pass of the event loop, instead of
// each waking the program on a timer of its own. A frame asks for its widget's paint through
// paint(): the widgets asked for on one beat are painted together at the end of its pass, in one
// repaint of their window, so that a beat wakes the event loop once, not again for a posted
// repaint, and the window's painting and flushing run once for all of them. The beat's timer runs
// only while a subscription is active, and belongs to the application object of the UI thread
// (one per process); it wakes the program only on the beats where some subscription draws. When
// the program is awake for something else (a tick of quotes) and about to sleep with a beat due
// within half a step, that beat runs on the same pass instead of a wake of its own, and the next
// one a step later: frames come between half a step and a step apart, so a frame moves by the time
// it measured since the last one, not by the step.
//
// A subscription calls its frame on every `every`-th beat while it is started; it stops by
// itself when destroyed.
class AnimationBeat {
public:
    static constexpr int kBeatMs = 48;

    AnimationBeat(int every, std::function<void()> frame);
    ~AnimationBeat();
    AnimationBeat(const AnimationBeat&) = delete;
    AnimationBeat& operator=(const AnimationBeat&) = delete;

    void start();
    void stop();
    bool isActive() const { return m_active; }
    // The time between two frames of this subscription.
    int intervalMs() const { return m_every * kBeatMs; }

    // Paints `widget` on this beat: at the end of the beat's pass when called from a frame (with
    // every other widget asked for on it), at once otherwise.
    static void paint(QWidget& widget);

    // The beats so far (tests: two subscriptions see their frames on the same beat).
    static long long beatCount();
    // The time between two wakes of the beat's timer now; 0 while nothing is subscribed.
    static int wakeIntervalMs();

private:
    friend class AnimationBeatClock;
    int m_every;
    std::function<void()> m_frame;
    bool m_active = false;
};

} // namespace brakenvale
