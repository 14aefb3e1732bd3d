// Chart gestures from synthetic pointer sequences, and the interaction objects.
#include "chart/controller/chart_controller.h"
#include "chart/gestures/chart_gestures.h"
#include "chart/interaction/interactive_layer.h"
#include "chart/store/drawing_tool_config.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

// Feeds the gesture detector hand-written pointer positions and millisecond times, so no test
// waits on a real clock. FakeGestureTimer keeps the callback it is given and publishes its address
// through a slot, and GestureRecorder owns that slot and fires it on demand. The recorder logs the
// detector's events in order, and the tests count them by kind or read the latest one. The later
// tests cover handler registration, a controller with empty slots, the interactive layer's state
// and the closest-tick search.
class FakeGestureTimer : public ChartOneShotTimer {
public:
    explicit FakeGestureTimer(std::function<void()>** slot) : m_slot(slot) {}
    void start(int ms, std::function<void()> fire) override {
        EXPECT_EQ(ms, 500);
        // The slot gets the address of the member, not a copy, so it is valid only while this
        // timer lives.
        m_fire = std::move(fire);
        *m_slot = &m_fire;
    }
    // Clears the slot as well as the callback, so a later elapse500() finds nothing to fire.
    void cancel() override {
        m_fire = nullptr;
        *m_slot = nullptr;
    }

private:
    std::function<void()>** m_slot;
    std::function<void()> m_fire;
};

// The timer holds the address of pending and the detector's callback holds this, so a recorder has
// to stay where it was built.
struct GestureRecorder {
    GestureRecorder()
        : detector(
              std::make_unique<FakeGestureTimer>(&pending),
              [this](ChartGestureKind kind, const ChartGestureEvent& event) { events.emplace_back(kind, event); }) {}
    // The long-press timer running out.
    void elapse500() {
        // The first test covers a timer never started or already cancelled, the second an empty
        // callback. Either way the call does nothing, which lets a test prove that a press was
        // cancelled.
        if (pending && *pending)
            (*pending)();
    }
    int count(ChartGestureKind kind) const {
        int n = 0;
        for (const auto& e : events)
            n += e.first == kind;
        return n;
    }
    // Searches from the newest event backwards. With no match it records a failure and returns an
    // empty event, so the test goes on to its other checks.
    const ChartGestureEvent& last(ChartGestureKind kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == kind)
                return it->second;
        // Static because the function returns a reference, which must outlive the call.
        static const ChartGestureEvent none;
        ADD_FAILURE() << "no event of that kind";
        return none;
    }
    std::function<void()>* pending = nullptr;
    ChartGestureDetector detector;
    std::vector<std::pair<ChartGestureKind, ChartGestureEvent>> events;
};

TEST(ChartGestures, TapWithinTheSlopAndNoTapAfterLeavingIt) {
    {
        GestureRecorder r;
        // Local and global positions differ by 200 on both axes, so a mix-up of the two would fail
        // the position check below.
        r.detector.pointerDown(0, {100, 50}, {300, 250}, ChartPointerKind::mouse, 0);
        r.detector.pointerMove(0, {103, 52}, {303, 252}, 10);
        // The release is 4 px across and 3 px down from the press, 5 px in all, and still counts
        // as a tap.
        r.detector.pointerUp(0, {104, 53}, {304, 253}, ChartPointerKind::mouse, 20);
        ASSERT_EQ(r.count(ChartGestureKind::tapUp), 1);
        EXPECT_EQ(r.last(ChartGestureKind::tapUp).localPosition, QPointF(104, 53));
        EXPECT_EQ(r.last(ChartGestureKind::tapUp).pointerKind, ChartPointerKind::mouse);
        EXPECT_EQ(r.count(ChartGestureKind::longPressStart), 0);
    }
    {
        GestureRecorder r;
        r.detector.pointerDown(0, {100, 50}, {100, 50}, ChartPointerKind::touch, 0);
        // 6 px is enough to leave the slop. Coming back to the start point afterwards does not
        // bring the tap back.
        r.detector.pointerMove(0, {106, 50}, {106, 50}, 10);
        r.detector.pointerMove(0, {100, 50}, {100, 50}, 20);
        r.elapse500(); // the move cancelled the timer
        r.detector.pointerUp(0, {100, 50}, {100, 50}, ChartPointerKind::touch, 30);
        EXPECT_EQ(r.count(ChartGestureKind::tapUp), 0);
        EXPECT_EQ(r.count(ChartGestureKind::longPressStart), 0);
        // Both moves count as pans, including the one that left the slop.
        EXPECT_EQ(r.count(ChartGestureKind::panUpdate), 2);
        EXPECT_EQ(r.count(ChartGestureKind::scaleAndPanEnd), 1);
    }
}

TEST(ChartGestures, LongPressMovesAndEnds) {
    GestureRecorder r;
    r.detector.pointerDown(0, {40, 40}, {140, 140}, ChartPointerKind::touch, 0);
    r.elapse500();
    ASSERT_EQ(r.count(ChartGestureKind::longPressStart), 1);
    EXPECT_EQ(r.last(ChartGestureKind::longPressStart).localPosition, QPointF(40, 40));
    EXPECT_EQ(r.last(ChartGestureKind::longPressStart).globalPosition, QPointF(140, 140));
    // Once the long press has begun, a 40 px move is reported as its movement and no longer as a
    // pan.
    r.detector.pointerMove(0, {80, 40}, {180, 140}, 600);
    EXPECT_EQ(r.count(ChartGestureKind::longPressMoveUpdate), 1);
    EXPECT_EQ(r.last(ChartGestureKind::longPressMoveUpdate).localPosition, QPointF(80, 40));
    EXPECT_EQ(r.count(ChartGestureKind::panUpdate), 0);
    r.detector.pointerUp(0, {80, 40}, {180, 140}, ChartPointerKind::touch, 700);
    EXPECT_EQ(r.count(ChartGestureKind::longPressEnd), 1);
    EXPECT_EQ(r.count(ChartGestureKind::tapUp), 0);
}

TEST(ChartGestures, ASecondPointerEndsTheLongPressAndMakesAPinch) {
    GestureRecorder r;
    r.detector.pointerDown(1, {100, 100}, {100, 100}, ChartPointerKind::touch, 0);
    r.elapse500();
    // The second finger ends the long press at once, before either finger lifts.
    r.detector.pointerDown(2, {200, 100}, {200, 100}, ChartPointerKind::touch, 600);
    EXPECT_EQ(r.count(ChartGestureKind::longPressEnd), 1);
    EXPECT_FALSE(r.detector.isLongPressing());
    // Spread the two fingers to twice their distance: one scale update of 2, no pan.
    r.detector.pointerMove(1, {50, 100}, {50, 100}, 610);
    r.detector.pointerMove(2, {250, 100}, {250, 100}, 620);
    EXPECT_EQ(r.count(ChartGestureKind::panUpdate), 0);
    // Each finger's move sends its own update. The fingers start 100 px apart, are 150 px apart
    // after the first move and 200 px after the second, so the last scale is 200 / 100 = 2.
    ASSERT_EQ(r.count(ChartGestureKind::scaleUpdate), 2);
    EXPECT_DOUBLE_EQ(r.last(ChartGestureKind::scaleUpdate).scale, 2.0);
    // The focal point is the midpoint of the fingers: (50 + 250) / 2 = 150.
    EXPECT_EQ(r.last(ChartGestureKind::scaleUpdate).localPosition, QPointF(150, 100));
    r.detector.pointerUp(1, {50, 100}, {50, 100}, ChartPointerKind::touch, 630);
    r.detector.pointerUp(2, {250, 100}, {250, 100}, ChartPointerKind::touch, 640);
    EXPECT_EQ(r.count(ChartGestureKind::tapUp), 0);
    // At least one end is required; the exact number is left open.
    EXPECT_GE(r.count(ChartGestureKind::scaleAndPanEnd), 1);
}

TEST(ChartGestures, FlingVelocityFollowsTheDragDirection) {
    for (const double direction : {1.0, -1.0}) {
        GestureRecorder r;
        r.detector.pointerDown(0, {300, 100}, {300, 100}, ChartPointerKind::touch, 0);
        for (int i = 1; i <= 6; ++i)
            r.detector.pointerMove(0, {300 + direction * 20 * i, 100}, {300 + direction * 20 * i, 100}, i * 16);
        // The lift comes 4 ms after the last move and at the same place, so the drag's speed still
        // counts.
        r.detector.pointerUp(0, {300 + direction * 120, 100}, {300 + direction * 120, 100}, ChartPointerKind::touch,
                             100);
        const ChartGestureEvent& end = r.last(ChartGestureKind::scaleAndPanEnd);
        // Multiplying by the direction lets one check serve both ways: a leftward drag must give a
        // negative velocity.
        EXPECT_GT(end.velocityX * direction, 1000); // 20 px per 16 ms is 1,250 px/s
        EXPECT_NEAR(end.velocityY, 0, 1e-9);
        // Pan deltas carry the drag.
        EXPECT_DOUBLE_EQ(r.last(ChartGestureKind::panUpdate).delta.x(), 20 * direction);
    }
    // A pointer that rests before lifting does not fling.
    GestureRecorder r;
    r.detector.pointerDown(0, {0, 0}, {0, 0}, ChartPointerKind::touch, 0);
    r.detector.pointerMove(0, {50, 0}, {50, 0}, 16);
    // The pointer rests for 384 ms before it lifts. The 50 px in 16 ms before that would otherwise
    // be about 3,125 px/s.
    r.detector.pointerUp(0, {50, 0}, {50, 0}, ChartPointerKind::touch, 400);
    EXPECT_EQ(r.last(ChartGestureKind::scaleAndPanEnd).velocityX, 0);
}

TEST(ChartGestures, CancelLowersTheCountWithoutATapAndPinchScales) {
    GestureRecorder r;
    r.detector.pointerDown(0, {10, 10}, {10, 10}, ChartPointerKind::touch, 0);
    r.detector.pointerCancel(0, 5);
    EXPECT_EQ(r.detector.pointersDown(), 0);
    EXPECT_EQ(r.count(ChartGestureKind::tapUp), 0);

    // The pinch calls need no pointer down; the only one was cancelled above.
    r.detector.pinchBegin({400, 200}, {400, 200}, 10);
    r.detector.pinchUpdate(0.25, {400, 200}, {400, 200}, 20);
    r.detector.pinchUpdate(0.2, {400, 200}, {400, 200}, 30);
    r.detector.pinchEnd(40);
    // Pinch steps multiply rather than add: 1.25 * 1.2 = 1.5, where a sum would give 1.45.
    EXPECT_DOUBLE_EQ(r.last(ChartGestureKind::scaleUpdate).scale, 1.5);
    EXPECT_EQ(r.last(ChartGestureKind::scaleUpdate).localPosition, QPointF(400, 200));
    // These counts include the cancelled pointer's events, so the whole log holds a single start
    // and a single end.
    EXPECT_EQ(r.count(ChartGestureKind::scaleAndPanStart), 1);
    EXPECT_EQ(r.count(ChartGestureKind::scaleAndPanEnd), 1);
    EXPECT_EQ(r.count(ChartGestureKind::panUpdate), 0);
}

TEST(ChartGestures, HandlersAreKeyedByObjectAndOperation) {
    QWidget surface;
    // Declared before the manager, whose timer writes to it, so it is destroyed after the manager.
    std::function<void()>* pending = nullptr;
    ChartGestureManager manager(&surface, std::make_unique<FakeGestureTimer>(&pending));
    int pans = 0;
    int other = 0;
    static const char* const kPanOperation = "onPanUpdate";
    manager.registerCallback(&pans, kPanOperation, ChartGestureKind::panUpdate,
                             [&](const ChartGestureEvent&) { ++pans; });
    // Same object and operation as the call before, so it replaces that handler instead of adding
    // one. Otherwise the first move would raise pans to 2.
    manager.registerCallback(&pans, kPanOperation, ChartGestureKind::panUpdate,
                             [&](const ChartGestureEvent&) { ++pans; });
    // The operation name is shared but the object differs, so this is a separate handler, and
    // removing the other one leaves it in place.
    manager.registerCallback(&other, kPanOperation, ChartGestureKind::panUpdate,
                             [&](const ChartGestureEvent&) { ++other; });
    EXPECT_EQ(manager.handlerCount(), 2u);
    manager.detector().pointerDown(0, {0, 0}, {0, 0}, ChartPointerKind::mouse, 0);
    manager.detector().pointerMove(0, {10, 0}, {10, 0}, 16);
    EXPECT_EQ(pans, 1);
    EXPECT_EQ(other, 1);
    manager.removeCallback(&pans, kPanOperation);
    manager.detector().pointerMove(0, {20, 0}, {20, 0}, 32);
    EXPECT_EQ(pans, 1);
    EXPECT_EQ(other, 2);
}

TEST(ChartControllerSlots, EmptySlotsDoNothing) {
    ChartController controller;
    // With no handler set, scale() returns an empty optional. The two calls after it have no
    // result to check and only need to return.
    EXPECT_FALSE(controller.scale(1.25).has_value());
    controller.scrollToLastTick(true);
    controller.scaleY(3);
    double seen = 0;
    controller.scaleHandler = [&](double scale, std::optional<double>) -> std::optional<double> {
        seen = scale;
        return 42.0;
    };
    // The handler's own return value comes back to the caller, and the scale reaches it unchanged.
    EXPECT_EQ(controller.scale(1.25), 42.0);
    EXPECT_EQ(seen, 1.25);
}

TEST(InteractionObjects, NormalStateAndAddingAToolFails) {
    InteractiveLayerController controller;
    int notified = 0;
    // Connected before the behaviour is built, because building it sends the one notification
    // expected below.
    QObject::connect(&controller, &InteractiveLayerController::stateChanged, [&] { ++notified; });
    InteractiveLayerMobileBehaviour behaviour(&controller);
    EXPECT_EQ(notified, 1);
    const auto* state = dynamic_cast<const InteractiveNormalState*>(controller.currentState());
    ASSERT_NE(state, nullptr);
    // Compares addresses: the state must point back to this very behaviour.
    EXPECT_EQ(state->behaviour(), &behaviour);
    const auto added = controller.addTool(LineDrawingToolConfig());
    // The refusal comes back as an error result, which the caller has to check.
    EXPECT_FALSE(added.ok());
    EXPECT_TRUE(added.error().message.contains(QStringLiteral("never set")));

    CrosshairController crosshair;
    EXPECT_EQ(crosshair.value().position, QPointF());
    // The two flags start with opposite values, so swapping them would fail here.
    EXPECT_FALSE(crosshair.value().firstFlag);
    EXPECT_TRUE(crosshair.value().secondFlag);
    EXPECT_EQ(crosshairVariantText(CrosshairVariant::smallScreen), QStringLiteral("CrosshairVariant.smallScreen"));
}

TEST(InteractionObjects, ClosestTickByEpoch) {
    const std::vector<Tick> three = {Tick(1000, 1), Tick(2000, 2), Tick(3000, 3)};
    // A tie goes to the earlier tick: 1500 lies halfway between 1000 and 2000 and gives index 0,
    // while 1501 gives 1. Epochs outside the list give the nearest end, so 500 gives 0 and 3500
    // gives 2.
    const std::vector<std::pair<Epoch, std::size_t>> cases = {{1500, 0}, {1501, 1}, {2000, 1}, {3500, 2},
                                                              {500, 0},  {2500, 1}, {2999, 2}};
    for (const auto& [epoch, index] : cases)
        EXPECT_EQ(findClosestIndexBinarySearch(epoch, &three), index) << epoch;
    const std::vector<Tick> one = {Tick(1000, 1)};
    for (const Epoch epoch : {Epoch{0}, Epoch{1000}, Epoch{99999}})
        EXPECT_EQ(findClosestIndexBinarySearch(epoch, &one), 0u);
    const std::vector<Tick> none;
    // An empty list and a null one both give 0, the same as a match on the first tick. A caller
    // must check that there are ticks before using the index.
    EXPECT_EQ(findClosestIndexBinarySearch(5, &none), 0u);
    EXPECT_EQ(findClosestIndexBinarySearch(5, static_cast<const std::vector<Tick>*>(nullptr)), 0u);
}

} // namespace
} // namespace brakenvale::chart
