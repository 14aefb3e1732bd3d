#include "core/ws_service/ws_frame_decoder.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace brakenvale {
namespace {

// What the decoding thread delivered, in order, batch by batch.
struct Delivered {
    QMutex lock;
    QList<WsFrameBatch> batches;

    WsFrameDecoder::Deliver sink() {
        return [this](WsFrameBatch frames) {
            const QMutexLocker locked(&lock);
            batches.append(std::move(frames));
        };
    }
    QStringList symbols() {
        const QMutexLocker locked(&lock);
        QStringList out;
        for (const WsFrameBatch& batch : std::as_const(batches)) {
            for (const WsFrame& frame : batch)
                out.append(frame.isTick() ? frame.tick.symbol : QStringLiteral("?"));
        }
        return out;
    }
};

QString tickText(const QString& symbol, int price) {
    return QStringLiteral(R"({"symbol":"%1","bid":%2})").arg(symbol).arg(price);
}

// A batch handed back for the next texts holds none of the texts read before, only their room;
// a batch of very long frames is not kept for the ones after it.
TEST(WsFrameDecoder, AReadBatchsRoomComesBackEmpty) {
    Delivered delivered;
    WsFrameDecoder decoder(QStringLiteral("market"), WsFrameReader::Mode::priceTicks, delivered.sink());
    WsTextBatch first = decoder.emptyBatch();
    for (int i = 0; i < 100; ++i)
        first.append(tickText(QStringLiteral("LONG_SYMBOL_NAME_%1").arg(i), i));
    const qsizetype room = first.bytes.capacity();
    decoder.post(std::move(first));
    decoder.drain();

    WsTextBatch second = decoder.emptyBatch();
    EXPECT_TRUE(second.isEmpty());
    EXPECT_TRUE(second.bytes.isEmpty());
    EXPECT_GE(second.bytes.capacity(), room);
    second.append(tickText(QStringLiteral("GOLD"), 1));
    second.append(tickText(QStringLiteral("SILVER"), 2));
    decoder.post(std::move(second));
    decoder.drain();
    const QStringList symbols = delivered.symbols();
    ASSERT_EQ(symbols.size(), 102);
    EXPECT_EQ(symbols.mid(100), (QStringList{QStringLiteral("GOLD"), QStringLiteral("SILVER")}));

    WsTextBatch huge = decoder.emptyBatch();
    huge.bytes.reserve(qsizetype(4) << 20);
    huge.append(tickText(QStringLiteral("GOLD"), 3));
    decoder.post(std::move(huge));
    decoder.drain();
    // The batch kept last is the small one; the huge one was freed.
    EXPECT_LT(decoder.emptyBatch().bytes.capacity(), qsizetype(4) << 20);
}

// Whatever a frame's text holds, the decoding thread reads it as the socket gave it: ASCII and
// any other character (two-byte, three-byte, a pair of surrogates, the replacement character),
// before, inside and after the runs of 16 characters read at once, in ticks and in texts that
// are no JSON, each frame beside ones of other lengths.
TEST(WsFrameDecoder, ReadsEveryTextAsTheSocketGaveIt) {
    const QString others[] = {QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("😀"), QString(QChar(0xfffd)),
                              QString(QChar(0x7f))};
    QStringList texts;
    for (const QString& other : others) {
        for (int at = 0; at < 40; ++at) {
            QString symbol = QStringLiteral("S%1_").arg(at).leftJustified(40, u'x');
            symbol.replace(at, 1, other);
            texts.append(tickText(symbol, at));
            texts.append(QStringLiteral("not json ") + symbol);
        }
    }
    for (int length = 0; length < 40; ++length)
        texts.append(tickText(QString(length, u'A'), length));
    Delivered delivered;
    WsFrameDecoder decoder(QStringLiteral("market"), WsFrameReader::Mode::priceTicks, delivered.sink());
    WsTextBatch batch = decoder.emptyBatch();
    for (const QString& text : std::as_const(texts))
        batch.append(text);
    decoder.post(std::move(batch));
    decoder.drain();

    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    ASSERT_EQ(delivered.batches.size(), 1);
    const WsFrameBatch& frames = delivered.batches.first();
    ASSERT_EQ(frames.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(frames[i], reader.read(texts[i]));
    }
}

// Texts collected by way of the worker's staging block hold, once it is taken in, what
// appending each text to the batch itself holds: in order, across the moves of the staging block
// into the batch (texts of every length up to past one move, so that moves fall before, inside
// and after frames), with the batch's own room reused the next time.
TEST(WsTextBatch, StagedTextsAreTheTextsAppended) {
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts.append(tickText(QString(i * 97 % (WsTextBatch::kStagedBytes + 50), QChar(u'A' + i % 26)), i));
    for (int i = 0; i < 2 * WsTextBatch::kStagedTexts; ++i)
        texts.append(tickText(QStringLiteral("S"), i)); // short texts: moved for their number
    texts.append(QStringLiteral("é€😀"));
    WsTextBatch direct;
    for (const QString& text : std::as_const(texts))
        direct.append(text);
    WsTextBatch::Staged staged;
    for (int round = 0; round < 2; ++round) {
        WsTextBatch batch;
        for (const QString& text : std::as_const(texts))
            batch.appendStaged(text, staged);
        batch.takeStaged(staged);
        EXPECT_TRUE(staged.bytes.isEmpty());
        EXPECT_TRUE(staged.ends.isEmpty());
        EXPECT_EQ(batch.ends, direct.ends);
        EXPECT_EQ(batch.bytes, direct.bytes);
        EXPECT_EQ(QString::fromUtf8(batch.text(texts.size() - 1)), texts.last());
    }
}

// A worker thread collecting texts into handed-back batches while the decoding thread still
// reads the ones before: every frame arrives once, in the order posted, with its own text.
TEST(WsFrameDecoder, HandedBackBatchesKeepEveryFrameInOrder) {
    constexpr int kBatches = 200;
    constexpr int kPerBatch = 37;
    Delivered delivered;
    WsFrameDecoder decoder(QStringLiteral("market"), WsFrameReader::Mode::priceTicks, delivered.sink());
    QStringList expected;
    for (int b = 0; b < kBatches; ++b) {
        for (int i = 0; i < kPerBatch; ++i)
            expected.append(QStringLiteral("S%1_%2").arg(b).arg(i));
    }
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int b = 0; b < kBatches; ++b) {
            WsTextBatch batch = decoder.emptyBatch();
            // Texts of lengths that change from batch to batch, so that a leftover would show.
            for (int i = 0; i < kPerBatch; ++i)
                batch.append(tickText(expected[b * kPerBatch + i], b * (i % 5 + 1)));
            decoder.post(std::move(batch));
        }
        decoder.drain();
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(delivered.symbols(), expected);
}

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
// Run with one decoding thread and with two: with two, the batch after the one being delivered
// may be read already and waiting for its turn when the take-down comes.
class WsFrameDecoderThreads : public ::testing::TestWithParam<int> {};

TEST_P(WsFrameDecoderThreads, ATakeDownMidBatchDeliversWholeBatchesInOrderAndNothingAfter) {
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
    auto decoder = std::make_unique<WsFrameDecoder>(QStringLiteral("market"), WsFrameReader::Mode::priceTicks, deliver,
                                                    nullptr, GetParam());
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

QString bookTickText(const QString& symbol, int price) {
    return QStringLiteral(R"({"symbol":"%1","bid":%2,"depth":{"buy":[{"price":%2,"quantity":1}],"sell":[]}})")
        .arg(symbol)
        .arg(price);
}

// A batch handed back is read into again only when no one else holds it, and then with its frames
// and their book's room as they were, emptied; a batch or a book list still held elsewhere (a
// receiver's copy) is never written into.
TEST(WsFrameBatchPool, ABatchIsReusedOnlyWhenNoOneElseHoldsIt) {
    WsFrameBatchPool pool;
    WsFrameReader reader(WsFrameReader::Mode::priceTicks);
    auto readBatch = [&](qsizetype count, int price) {
        WsFrameBatch frames = pool.take(count);
        for (qsizetype i = 0; i < count; ++i)
            reader.readInto(bookTickText(QStringLiteral("S%1").arg(i), price), frames[i]);
        return frames;
    };
    WsFrameBatch first = readBatch(3, 5);
    const WsFrame* const firstData = first.constData();
    const WsTick keptTick = first[1].tick; // a receiver keeps a tick, and with it its book
    pool.giveBack(std::move(first));

    const WsFrameBatch second = readBatch(2, 6);
    EXPECT_EQ(second.constData(), firstData);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[1].tick.symbol, QStringLiteral("S1"));
    EXPECT_EQ(second[1].tick.bidLevels, (QList<WsDepthLevel>{{6, 1}}));
    EXPECT_TRUE(second[1].tick.askLevels.isEmpty());
    EXPECT_EQ(keptTick.bidLevels, (QList<WsDepthLevel>{{5, 1}}));
    EXPECT_EQ(keptTick.bid, 5);

    // Given back while still held: the holder's frames stay as they are.
    const WsFrameBatch held = second;
    pool.giveBack(held);
    const WsFrameBatch third = readBatch(2, 7);
    EXPECT_NE(third.constData(), held.constData());
    EXPECT_EQ(held[0].tick.bidLevels, (QList<WsDepthLevel>{{6, 1}}));
    EXPECT_EQ(third[0].tick.bidLevels, (QList<WsDepthLevel>{{7, 1}}));

    // A batch larger than the decoder makes is let go: the next batch taken is a new one, not the
    // large one cut down (its address says nothing, as a new block may take the freed one's place).
    pool.giveBack(WsFrameBatch(WsFrameBatchPool::kMaxFrames + 1));
    EXPECT_LE(pool.take(1).capacity(), WsFrameBatchPool::kMaxFrames);
}

// The receiver gives every batch back as soon as it has looked at it, while the decoding thread
// reads the next texts into the batches it gets back: every frame arrives once, in order, with
// its own figures and book.
TEST_P(WsFrameDecoderThreads, BatchesGivenBackKeepEveryFrameAndItsBook) {
    constexpr int kBatches = 300;
    constexpr int kPerBatch = 23;
    const auto pool = std::make_shared<WsFrameBatchPool>();
    QMutex lock;
    QStringList seen;
    qsizetype wrong = 0;
    WsFrameDecoder decoder(
        QStringLiteral("market"), WsFrameReader::Mode::priceTicks,
        [&](WsFrameBatch frames) {
            const QMutexLocker locked(&lock);
            for (const WsFrame& frame : std::as_const(frames)) {
                const double price = frame.tick.bid;
                if (!frame.isTick() || frame.tick.bidLevels != QList<WsDepthLevel>{{price, 1}} ||
                    !frame.tick.askLevels.isEmpty())
                    ++wrong;
                seen.append(QStringLiteral("%1@%2").arg(frame.tick.symbol).arg(price));
            }
            pool->giveBack(std::move(frames));
        },
        pool, GetParam());
    QStringList expected;
    for (int b = 0; b < kBatches; ++b) {
        WsTextBatch batch = decoder.emptyBatch();
        // A batch's size changes from one to the next, so that a leftover frame would show.
        const int count = kPerBatch - b % 7;
        for (int i = 0; i < count; ++i) {
            const QString symbol = QStringLiteral("S%1").arg(i % 5);
            batch.append(bookTickText(symbol, b * 100 + i));
            expected.append(QStringLiteral("%1@%2").arg(symbol).arg(b * 100 + i));
        }
        decoder.post(std::move(batch));
    }
    decoder.drain();
    const QMutexLocker locked(&lock);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(seen, expected);
}

// Two decoding threads reading many batches in which the same few symbols repeat, the delivery of
// some batches held up so that the thread reading the next one finishes first: the batches still
// arrive in the order posted, one at a time, so every symbol's newest tick is the last delivered
// for it and a drain returns only after the last batch.
TEST(WsFrameDecoder, TwoThreadsDeliverBatchesInTheOrderPosted) {
    constexpr int kBatches = 400;
    constexpr int kSymbols = 7;
    std::atomic<int> inside{0};
    std::atomic<int> overlapping{0};
    QMutex lock;
    QList<double> bids; // every tick's bid, in the order delivered
    QHash<QString, double> newest;
    WsFrameDecoder decoder(
        QStringLiteral("market"), WsFrameReader::Mode::priceTicks,
        [&](WsFrameBatch frames) {
            if (inside.fetch_add(1) != 0)
                ++overlapping;
            // Every third batch is slow to hand on: the other thread reads the next meanwhile.
            if (int(frames.first().tick.bid) / 1000 % 3 == 0)
                QThread::yieldCurrentThread();
            {
                const QMutexLocker locked(&lock);
                for (const WsFrame& frame : std::as_const(frames)) {
                    bids.append(frame.tick.bid);
                    newest.insert(frame.tick.symbol, frame.tick.bid);
                }
            }
            inside.fetch_sub(1);
        },
        nullptr, WsFrameDecoder::kMaxThreads);
    QList<double> expected;
    QHash<QString, double> expectedNewest;
    for (int b = 0; b < kBatches; ++b) {
        // Sizes that change from batch to batch, so that the two threads rarely finish together.
        const int ticks = 1 + (b * 37) % 90;
        decoder.post(tickBatch(b, ticks, kSymbols));
        for (int i = 0; i < ticks; ++i) {
            expected.append(double(b * 1000 + i));
            expectedNewest.insert(QStringLiteral("SYM%1").arg(i % kSymbols), double(b * 1000 + i));
        }
    }
    decoder.drain();
    const QMutexLocker locked(&lock);
    EXPECT_EQ(overlapping.load(), 0) << "one batch is delivered at a time";
    EXPECT_EQ(bids, expected);
    EXPECT_EQ(newest, expectedNewest);
}

// Two decoding threads, the first held inside the delivery of the first batch: the second reads
// the batch after it, which must wait for its turn, and goes on to its own next batch meanwhile
// instead of waiting with it; once the first delivery ends, every batch arrives in the order
// posted, the ones read ahead included.
TEST(WsFrameDecoder, AThreadWhoseBatchWaitsForItsTurnReadsItsNextBatchMeanwhile) {
    constexpr int kTicks = 8;
    constexpr qsizetype kMarkedRoom = qsizetype(1) << 20;
    QSemaphore held;
    QSemaphore entered;
    Delivered delivered;
    const WsFrameDecoder::Deliver sink = delivered.sink();
    WsFrameDecoder decoder(
        QStringLiteral("market"), WsFrameReader::Mode::priceTicks,
        [&](WsFrameBatch frames) {
            const bool first = frames.first().tick.bid == 0;
            sink(std::move(frames));
            if (first) {
                entered.release();
                held.acquire();
            }
        },
        nullptr, WsFrameDecoder::kMaxThreads);
    decoder.post(tickBatch(0, kTicks, 3));
    entered.acquire();
    decoder.post(tickBatch(1, kTicks, 3));        // the second thread's, behind the held one
    decoder.post(tickBatch(2, kTicks, 3));        // the first thread's, which stays held
    WsTextBatch marked = tickBatch(3, kTicks, 3); // the second thread's next, told by its room
    marked.bytes.reserve(kMarkedRoom);
    decoder.post(std::move(marked));
    // Its room comes back once it was read, while the first batch is still being delivered.
    while (decoder.emptyBatch().bytes.capacity() < kMarkedRoom)
        QThread::yieldCurrentThread();
    held.release();
    decoder.drain();

    const QMutexLocker locked(&delivered.lock);
    ASSERT_EQ(delivered.batches.size(), 4);
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(delivered.batches[b].size(), kTicks);
        for (int i = 0; i < kTicks; ++i)
            EXPECT_EQ(delivered.batches[b][i].tick.bid, double(b * 1000 + i)) << "in the order posted";
    }
}

// Two decoding threads, the first held inside the delivery of the first batch with its next
// batch still unread: a batch posted then goes to the second thread, which reads it meanwhile,
// instead of queueing behind the held one; every batch still arrives in the order posted.
TEST(WsFrameDecoder, ABatchPostedWhileOneThreadIsHeldGoesToTheOther) {
    constexpr int kTicks = 8;
    constexpr qsizetype kFirstMark = qsizetype(1) << 20;
    constexpr qsizetype kSecondMark = qsizetype(3) << 19;
    QSemaphore held;
    QSemaphore entered;
    Delivered delivered;
    const WsFrameDecoder::Deliver sink = delivered.sink();
    WsFrameDecoder decoder(
        QStringLiteral("market"), WsFrameReader::Mode::priceTicks,
        [&](WsFrameBatch frames) {
            const bool first = frames.first().tick.bid == 0;
            sink(std::move(frames));
            if (first) {
                entered.release();
                held.acquire();
            }
        },
        nullptr, WsFrameDecoder::kMaxThreads);
    // Returns once a batch with at least `room` was read: its room comes back.
    const auto awaitRead = [&decoder](qsizetype room) {
        while (decoder.emptyBatch().bytes.capacity() < room)
            QThread::yieldCurrentThread();
    };
    const auto marked = [](int batch, qsizetype room) {
        WsTextBatch texts = tickBatch(batch, kTicks, 3);
        texts.bytes.reserve(room);
        return texts;
    };
    decoder.post(tickBatch(0, kTicks, 3));
    entered.acquire();
    decoder.post(tickBatch(1, kTicks, 3)); // the second thread's
    decoder.post(tickBatch(2, kTicks, 3)); // the first thread's, left unread while it is held
    decoder.post(marked(3, kFirstMark));   // the second thread's
    awaitRead(kFirstMark);
    decoder.post(marked(4, kSecondMark)); // the first thread's turn, but it has one unread
    awaitRead(kSecondMark);
    held.release();
    decoder.drain();

    const QMutexLocker locked(&delivered.lock);
    ASSERT_EQ(delivered.batches.size(), 5);
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(delivered.batches[b].size(), kTicks);
        for (int i = 0; i < kTicks; ++i)
            EXPECT_EQ(delivered.batches[b][i].tick.bid, double(b * 1000 + i)) << "in the order posted";
    }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, WsFrameDecoderThreads, ::testing::Values(1, WsFrameDecoder::kMaxThreads));

} // namespace
} // namespace brakenvale
