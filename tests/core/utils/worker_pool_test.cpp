#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

} // namespace
} // namespace brakenvale
