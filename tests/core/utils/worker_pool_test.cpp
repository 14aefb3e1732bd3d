#include "core/utils/hand_back.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace brakenvale {
namespace {

// A value whose end waits until the test lets it go: handed to a worker to be let go of, it holds
// that worker.
struct HeldEnd {
    std::shared_ptr<QSemaphore> gate;
    HeldEnd(std::shared_ptr<QSemaphore> g) : gate(std::move(g)) {}
    HeldEnd(HeldEnd&&) noexcept = default;
    HeldEnd& operator=(HeldEnd&&) noexcept = default;
    ~HeldEnd() {
        if (gate)
            gate->acquire();
    }
};

// Qt's painting hands the parts of a large translucent fill to its shared pool and waits for them
// on the painting thread. With every worker of the program held by the program's own work (the
// releases of a closed screen's lists), a window-sized translucent shape is still painted at once.
TEST(WorkerPoolTest, APaintWaitsOnNoneOfTheProgramsWork) {
    auto gate = std::make_shared<QSemaphore>();
    const int workers = workerPool()->maxThreadCount();
    for (int i = 0; i < workers; ++i)
        letGoOffThread(HeldEnd(gate));
    // Handed over on this thread, they go to the workers at its next turn.
    QCoreApplication::processEvents();

    // Only a paint that waits on the workers is ever timed out: the workers are let go then, and
    // the test fails.
    std::mutex mutex;
    std::condition_variable changed;
    bool painted = false;
    bool letGoByTheWatch = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::minutes(1), [&] { return painted; })) {
            letGoByTheWatch = true;
            gate->release(workers);
        }
    });

    QImage image(1280, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 40, 200, 128));
        painter.drawRoundedRect(QRectF(10, 10, 1200, 850), 12, 12);
    }
    {
        std::lock_guard lock(mutex);
        painted = true;
    }
    changed.notify_all();
    watch.join();
    if (!letGoByTheWatch)
        gate->release(workers);
    workerPool()->waitForDone();

    EXPECT_FALSE(letGoByTheWatch) << "the paint waited for the program's workers";
    EXPECT_NE(image.pixelColor(600, 450), QColor(Qt::white));
}

// The program's end waits for the workers within its bound: a task still running past it is
// reported and keeps its thread, and once it ends the work queued behind it is still done (a file
// being written is kept), on both pools.
TEST(WorkerPoolTest, TheProgramsEndFinishesQueuedWorkAndStopsWaitingAtItsBound) {
    for (QThreadPool* pool : {workerPool(), QThreadPool::globalInstance()}) {
        SCOPED_TRACE(pool == workerPool() ? "the program's pool" : "Qt's shared pool");
        auto gate = std::make_shared<QSemaphore>();
        auto queuedDone = std::make_shared<QAtomicInt>(0);
        const int workers = pool->maxThreadCount();
        for (int i = 0; i < workers; ++i)
            pool->start([gate] { gate->acquire(); });
        pool->start([queuedDone] { queuedDone->storeRelease(1); });

        EXPECT_FALSE(endWorkerThreads(0)) << "a held worker was taken for ended";
        EXPECT_EQ(queuedDone->loadAcquire(), 0);

        gate->release(workers);
        EXPECT_TRUE(endWorkerThreads(30000));
        EXPECT_EQ(queuedDone->loadAcquire(), 1) << "the queued work was dropped";
        EXPECT_EQ(pool->activeThreadCount(), 0);
    }
}

// What a worker made, noting the thread its last owner let go of it on.
struct MadeOnAWorker {
    std::shared_ptr<std::optional<QThread*>> endedOn;
    explicit MadeOnAWorker(std::shared_ptr<std::optional<QThread*>> noted) : endedOn(std::move(noted)) {}
    MadeOnAWorker(MadeOnAWorker&&) noexcept = default;
    MadeOnAWorker& operator=(MadeOnAWorker&&) noexcept = default;
    ~MadeOnAWorker() {
        if (endedOn)
            *endedOn = QThread::currentThread();
    }
};

// What the UI thread hands over is let go of on a worker from its next turn on, not beside the
// rest of the turn that handed it (a screen's teardown, freeing into the same heap); what a worker
// hands over goes at once.
TEST(LetGoOffThreadTest, TheUiThreadsGoAtItsNextTurnAndAWorkersAtOnce) {
    const auto endedOn = std::make_shared<std::optional<QThread*>>();
    letGoOffThread(MadeOnAWorker(endedOn));
    workerPool()->waitForDone();
    EXPECT_FALSE(endedOn->has_value()) << "let go of in the turn that handed it over";
    ASSERT_TRUE(test::waitUntil([&] { return endedOn->has_value(); }));
    EXPECT_NE(**endedOn, QThread::currentThread());

    const auto fromAWorker = std::make_shared<std::optional<QThread*>>();
    workerPool()->start([fromAWorker] { letGoOffThread(MadeOnAWorker(fromAWorker)); });
    workerPool()->waitForDone();
    EXPECT_TRUE(fromAWorker->has_value()) << "a worker's hand-over waited for the UI thread";
}

// A receiver that lives hears what the work made, on the UI thread; one closed while the work
// ran hears nothing, and the work's result is let go of on a worker (a broker's tree, on a dialog
// closed while its rows were shaped, where Qt's own hand-back to a destroyed context asserted).
TEST(HandBackTest, ALivingReceiverHearsOnTheUiThreadAndAGoneOneHearsNothing) {
    for (const bool closedMeanwhile : {false, true}) {
        SCOPED_TRACE(closedMeanwhile ? "closed while the work ran" : "open throughout");
        auto receiver = std::make_unique<QObject>();
        auto gate = std::make_shared<QSemaphore>();
        auto endedOn = std::make_shared<std::optional<QThread*>>();
        std::optional<QThread*> heardOn;
        runThenHandBack(
            receiver.get(),
            [gate, endedOn] {
                gate->acquire();
                return MadeOnAWorker(endedOn);
            },
            [&heardOn](MadeOnAWorker made) {
                heardOn = QThread::currentThread();
                made.endedOn.reset(); // let go of here, as the receiver's own
            });
        if (closedMeanwhile)
            receiver.reset();
        gate->release();
        if (closedMeanwhile) {
            ASSERT_TRUE(test::waitUntil([&] { return endedOn->has_value(); }));
            EXPECT_NE(**endedOn, QCoreApplication::instance()->thread()) << "let go of on the UI thread";
            EXPECT_FALSE(heardOn.has_value()) << "a closed receiver heard of the work";
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return heardOn.has_value(); }));
            EXPECT_EQ(*heardOn, QCoreApplication::instance()->thread());
        }
        workerPool()->waitForDone();
    }
}

} // namespace
} // namespace brakenvale
