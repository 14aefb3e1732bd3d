#include "core/widgets/common/animation_beat.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace brakenvale;

namespace {

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 3000);
}

} // namespace

// Animations on the beat draw on the same passes of the event loop: one drawing every second
// beat always draws together with one drawing every beat; a stopped one draws nothing more.
TEST(AnimationBeat, FramesOfEverySubscriptionFallOnTheSameBeats) {
    std::vector<long long> fast, slow;
    AnimationBeat everyBeat(1, [&] { fast.push_back(AnimationBeat::beatCount()); });
    AnimationBeat everySecond(2, [&] { slow.push_back(AnimationBeat::beatCount()); });
    EXPECT_EQ(everySecond.intervalMs(), 2 * AnimationBeat::kBeatMs);
    everyBeat.start();
    everySecond.start();
    ASSERT_TRUE(waitFor([&] { return slow.size() >= 3; }));
    for (const long long beat : slow)
        EXPECT_NE(std::find(fast.begin(), fast.end(), beat), fast.end()) << "beat " << beat;
    EXPECT_GE(fast.size(), 2 * slow.size() - 1);

    everySecond.stop();
    EXPECT_FALSE(everySecond.isActive());
    const std::size_t slowFrames = slow.size(), fastFrames = fast.size();
    ASSERT_TRUE(waitFor([&] { return fast.size() >= fastFrames + 4; }));
    EXPECT_EQ(slow.size(), slowFrames);
}

// A frame may end another animation (or itself) on the same beat: the ended one is not called
// again, not even on that beat, and a subscription gone with its owner is never called.
TEST(AnimationBeat, AFrameThatEndsAnotherOnTheSameBeatKeepsItFromDrawing) {
    int stopperFrames = 0, stoppedFrames = 0, goneFrames = 0;
    auto gone = std::make_unique<AnimationBeat>(1, [&] { ++goneFrames; });
    AnimationBeat stopped(1, [&] { ++stoppedFrames; });
    std::unique_ptr<AnimationBeat> stopper;
    stopper = std::make_unique<AnimationBeat>(1, [&] {
        ++stopperFrames;
        stopped.stop();
        gone.reset();
        stopper->stop();
    });
    stopper->start(); // first on the beat's list: its frame comes before the others'
    stopped.start();
    gone->start();
    ASSERT_TRUE(waitFor([&] { return stopperFrames == 1; }));
    QTest::qWait(3 * AnimationBeat::kBeatMs);
    EXPECT_EQ(stopperFrames, 1);
    EXPECT_EQ(stoppedFrames, 0);
    EXPECT_EQ(goneFrames, 0);
    stopped.start();
    ASSERT_TRUE(waitFor([&] { return stoppedFrames >= 2; })) << "started again, it draws again";
}

// The beat wakes the program only on the beats where something draws: one drawing on every third
// beat alone wakes it every third beat, and still draws on the beats divisible by three after
// one drawing on every beat has come and gone.
TEST(AnimationBeat, WakesOnlyOnTheBeatsWhereSomethingDraws) {
    std::vector<long long> slow;
    AnimationBeat everyThird(3, [&] { slow.push_back(AnimationBeat::beatCount()); });
    everyThird.start();
    EXPECT_EQ(AnimationBeat::wakeIntervalMs(), 3 * AnimationBeat::kBeatMs);
    {
        int fastFrames = 0;
        AnimationBeat everyBeat(1, [&] { ++fastFrames; });
        everyBeat.start();
        EXPECT_EQ(AnimationBeat::wakeIntervalMs(), AnimationBeat::kBeatMs);
        ASSERT_TRUE(waitFor([&] { return fastFrames >= 4; })); // leaves the count off a multiple of 3
    }
    EXPECT_EQ(AnimationBeat::wakeIntervalMs(), 3 * AnimationBeat::kBeatMs);
    const std::size_t before = slow.size();
    ASSERT_TRUE(waitFor([&] { return slow.size() >= before + 3; }));
    for (const long long beat : slow)
        EXPECT_EQ(beat % 3, 0) << "beat " << beat;

    AnimationBeat everySecond(2, [] {});
    everySecond.start();
    EXPECT_EQ(AnimationBeat::wakeIntervalMs(), AnimationBeat::kBeatMs) << "2 and 3 meet on every beat";
    everySecond.stop();
    everyThird.stop();
    EXPECT_EQ(AnimationBeat::wakeIntervalMs(), 0);
}

namespace {

// The beat at which each paint of the watched widget happened.
class BeatPaints : public QObject {
public:
    explicit BeatPaints(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<long long> beats;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            beats.push_back(AnimationBeat::beatCount());
        return false;
    }
};

} // namespace

// Widgets asked for by the frames of one beat are painted at the end of that beat's pass, after
// every frame of it (together, in one repaint of their window), and each once; asked for outside
// a beat, a widget paints at once.
TEST(AnimationBeat, WidgetsAskedForOnABeatPaintTogetherAtItsEnd) {
    QWidget window;
    window.resize(120, 40);
    auto* first = new QWidget(&window);
    auto* second = new QWidget(&window);
    first->setGeometry(0, 0, 40, 40);
    second->setGeometry(60, 0, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    BeatPaints firstPaints(*first), secondPaints(*second);

    AnimationBeat::paint(*first);
    EXPECT_EQ(firstPaints.beats.size(), 1u) << "outside a beat, at once";

    long long askedOn = -1;
    std::size_t paintsSeenByLaterFrame = 99;
    AnimationBeat asker(1, [&] {
        if (askedOn >= 0)
            return;
        askedOn = AnimationBeat::beatCount();
        AnimationBeat::paint(*first);
        AnimationBeat::paint(*second);
        AnimationBeat::paint(*first);
    });
    AnimationBeat later(1, [&] {
        if (askedOn == AnimationBeat::beatCount())
            paintsSeenByLaterFrame = firstPaints.beats.size() + secondPaints.beats.size() - 1;
    });
    asker.start();
    later.start();
    ASSERT_TRUE(waitFor([&] { return secondPaints.beats.size() == 1; }));
    EXPECT_EQ(paintsSeenByLaterFrame, 0u) << "no paint before the beat's last frame";
    ASSERT_EQ(firstPaints.beats.size(), 2u) << "asked for twice, painted once";
    EXPECT_EQ(firstPaints.beats.back(), askedOn);
    EXPECT_EQ(secondPaints.beats.back(), askedOn);
}
