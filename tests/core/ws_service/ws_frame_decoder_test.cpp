#include "core/ws_service/ws_frame_decoder.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brakenvale {
namespace {

// A batch of `ticks` ticks cycling over `symbols` symbols, so that most symbols repeat in it.
WsTextBatch tickBatch(int batch, int ticks, int symbols) {
    WsTextBatch texts;
    for (int i = 0; i < ticks; ++i)
        texts.append(QStringLiteral(R"({"symbol":"SYM%1","bid":%2,"ask":%3})")
                         .arg(i % symbols)
                         .arg(batch * 1000 + i)
                         .arg(batch * 1000 + i + 1));
    return texts;
}

// A price stream's decoder taken down while its thread delivers a batch (the socket closed, the
// session ended): the batch being delivered arrives whole, the batches still waiting are freed
// unread, none arrives once the decoder is gone, and the ticks delivered keep their symbols after
// the decoder and its reader are gone. The take-down races the end of the delivery, so the test
// is looped under the sanitizer to reach every order of the two.
TEST(WsFrameDecoder, ATakeDownMidBatchDeliversWholeBatchesInOrderAndNothingAfter) {
    constexpr int kBatches = 6;
    constexpr int kTicks = 64;
    constexpr int kSymbols = 5;
    std::mutex lock;
    std::vector<WsFrameBatch> delivered;
    std::atomic<bool> gone{false};
    std::atomic<int> lateDeliveries{0};
    QSemaphore entered;
    QSemaphore go;
    // The first delivery holds the decoding thread until the take-down is about to begin.
    const auto deliver = [&](WsFrameBatch frames) {
        if (gone.load())
            ++lateDeliveries;
        bool first = false;
        {
            const std::lock_guard<std::mutex> hold(lock);
            delivered.push_back(std::move(frames));
            first = delivered.size() == 1;
        }
        if (first) {
            entered.release();
            go.acquire();
        }
    };
    auto decoder = std::make_unique<WsFrameDecoder>(QStringLiteral("market"), WsFrameReader::Mode::priceTicks, deliver);
    for (int b = 0; b < kBatches; ++b)
        decoder->post(tickBatch(b, kTicks, kSymbols));
    entered.acquire(); // the decoding thread is inside the first batch's delivery
    std::thread releaser([&go] { go.release(); });
    decoder.reset();
    gone.store(true);
    releaser.join();

    EXPECT_EQ(lateDeliveries.load(), 0);
    ASSERT_GE(delivered.size(), 1U);
    ASSERT_LE(delivered.size(), std::size_t(kBatches));
    for (std::size_t b = 0; b < delivered.size(); ++b) {
        SCOPED_TRACE(b);
        const WsFrameBatch& frames = delivered[b];
        ASSERT_EQ(frames.size(), kTicks) << "a batch arrives whole";
        for (int i = 0; i < kTicks; ++i) {
            ASSERT_TRUE(frames[i].isTick());
            EXPECT_EQ(frames[i].tick.symbol, QStringLiteral("SYM%1").arg(i % kSymbols));
            EXPECT_EQ(frames[i].tick.bid, double(int(b) * 1000 + i)) << "in the order posted";
        }
    }
}

} // namespace
} // namespace brakenvale
