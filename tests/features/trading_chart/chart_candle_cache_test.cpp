// The candle cache: the 30-minute life (inclusive), the 800 cut, the stored age kept across a
// restart, the memory tier's least-recently-used bound, readers of damaged entries, and the
// memory-only cache of a window engine.
#include "features/trading_chart/domain/chart_candle_cache.h"

#include "core/storage/box_file.h"
#include "tests/support/run_task.h"

#include <QCborValue>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Exercises the candle cache's two tiers, memory and a box file, under a clock that the tests move
// by hand. The fixture gives each cache an opener for a box in its own temporary directory, so a
// second cache made in the same test acts as a restart over the same stored data. Tests fill the
// cache with put(), look at memory alone with peekMemory() and at both tiers with get(). They let
// the cache go before they call stored(), which opens the box itself to see what was left there.
constexpr qint64 kCacheStart = 1'704'448'800'000;
constexpr qint64 kCacheMin = 60'000;

// Builds one candle a minute with each value derived from its index, so two calls give equal lists
// and a candle tells its place: number 200 opens at 300.
OhlcCandles cacheCandles(int count, qint64 start = kCacheStart) {
    OhlcCandles out;
    for (int i = 0; i < count; ++i)
        out.append(OhlcCandle{start + i * kCacheMin, 100.0 + i, 101.0 + i, 99.0 + i, 100.5 + i, double(i)});
    return out;
}

// The caches read `now` and count `opens` through a captured `this`, so they must not outlive the
// fixture; as locals of the test bodies they do not.
struct CacheFixture : ::testing::Test {
    QTemporaryDir dir;
    qint64 now = kCacheStart;
    int opens = 0;

    std::unique_ptr<ChartCandleCache> make(bool disk = true) {
        auto cache = std::make_unique<ChartCandleCache>(
            [this]() -> QCoro::Task<std::shared_ptr<BoxFile>> { return openBox(); }, [this] { return now; });
        cache->setDiskEnabled(disk);
        return cache;
    }
    // Run by the cache when it wants its box, not by make(), so `opens` tells whether and how
    // often the disk was asked for.
    QCoro::Task<std::shared_ptr<BoxFile>> openBox() {
        ++opens;
        co_return BoxFile::open(dir.path(), QLatin1String(ChartCandleCache::kBoxName)).value();
    }
    // Goes round the cache and its expiry rules: it gives whatever text the box holds under the
    // key, or nothing when the key is absent.
    std::optional<QCborValue> stored(const QString& key) {
        auto box = BoxFile::open(dir.path(), QLatin1String(ChartCandleCache::kBoxName));
        return box.value()->value(QCborValue(key));
    }
};

TEST(ChartCandleCacheKeys, KeyTable) {
    // Spaces go, inner ones too, letters become capitals, and the interval is written in minutes:
    // 5 * 60,000 ms gives "|5".
    EXPECT_EQ(ChartCandleCache::keyFor(QStringLiteral("  nifty 50 "), 5 * kCacheMin), QStringLiteral("NIFTY50|5"));
    // Half a minute is written as 1, not 0, and so shares its entry with the one-minute interval.
    EXPECT_EQ(ChartCandleCache::keyFor(QStringLiteral("X"), 30'000), QStringLiteral("X|1"));
    EXPECT_EQ(ChartCandleCache::keyFor(QStringLiteral("X"), kCacheMin), QStringLiteral("X|1"));
    EXPECT_EQ(ChartCandleCache::keyFor(QStringLiteral("X"), 86'400'000), QStringLiteral("X|1440"));
}

TEST_F(CacheFixture, ServesUpToThirtyMinutesInclusiveAndCutsTo800) {
    auto cache = make();
    test::runTask(cache->put(QStringLiteral("GOLD"), kCacheMin, cacheCandles(1000)));
    const auto fresh = cache->peekMemory(QStringLiteral("gold"), kCacheMin);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->size(), 800);
    // Of 1000 candles the newest 800 stay, so the first one left is number 200.
    EXPECT_EQ(fresh->first(), cacheCandles(1000)[200]);
    // Moves the clock to the last millisecond at which the entry is still served; the single
    // millisecond added next is what ends it.
    now += ChartCandleCache::kTtlMs;
    EXPECT_TRUE(cache->peekMemory(QStringLiteral("GOLD"), kCacheMin)) << "exactly 30 minutes is still served";
    now += 1;
    EXPECT_FALSE(cache->peekMemory(QStringLiteral("GOLD"), kCacheMin));
    EXPECT_EQ(cache->memoryKeyCount(), 0) << "an expired entry leaves the memory tier";
    // An empty list changes nothing.
    test::runTask(cache->put(QStringLiteral("GOLD"), kCacheMin, {}));
    EXPECT_EQ(cache->memoryKeyCount(), 0);
    // Read after expiry, the box entry is deleted.
    EXPECT_FALSE(*test::runTask(cache->get(QStringLiteral("GOLD"), kCacheMin)));
    // The expired peek emptied only the memory tier; it is the get() above that removed the entry
    // from the box.
    cache.reset();
    EXPECT_FALSE(stored(QStringLiteral("GOLD|1")));
}

TEST_F(CacheFixture, TheBoxHoldsTheLatest800) {
    {
        // The block ends this cache, and its memory with it, so the get() of the second cache
        // below can only be answered from the box.
        auto cache = make();
        test::runTask(cache->put(QStringLiteral("GOLD"), kCacheMin, cacheCandles(1000)));
    }
    const auto text = stored(QStringLiteral("GOLD|1"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->toString().startsWith(QStringLiteral("{\"fetchedAt\":")));
    auto cache = make();
    // The star unwraps the optional of runTask, which is empty when the task did not finish; what
    // remains is the cache's own optional, empty on a miss.
    const auto got = *test::runTask(cache->get(QStringLiteral("GOLD"), kCacheMin));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 800);
    EXPECT_EQ(got->last(), cacheCandles(1000).last());
}

TEST_F(CacheFixture, RestartKeepsTheStoredAge) {
    {
        auto cache = make();
        test::runTask(cache->put(QStringLiteral("NIFTY"), 5 * kCacheMin, cacheCandles(3)));
    }
    // Twenty minutes are within the life of thirty, so the new cache still serves the stored
    // entry.
    now += 20 * kCacheMin;
    auto restarted = make();
    const auto got = *test::runTask(restarted->get(QStringLiteral("NIFTY"), 5 * kCacheMin));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, cacheCandles(3));
    // A get() answered by the box also fills the memory tier, along with the time of the first
    // store.
    EXPECT_TRUE(restarted->peekMemory(QStringLiteral("NIFTY"), 5 * kCacheMin));
    // Eleven more minutes: 31 since the first store, not 11 since the read.
    now += 11 * kCacheMin;
    EXPECT_FALSE(restarted->peekMemory(QStringLiteral("NIFTY"), 5 * kCacheMin));
}

TEST_F(CacheFixture, DamagedEntries) {
    {
        // Writes texts straight into the box that put() would not produce. The keys follow
        // keyFor() for one minute, and the block closes this handle before the cache opens its
        // own.
        auto file = BoxFile::open(dir.path(), QLatin1String(ChartCandleCache::kBoxName)).value();
        auto write = [&file](const char* key, const QString& text) {
            return file->put(QCborValue(QLatin1String(key)), QCborValue(text)).isOk();
        };
        // C and D are stamped with the present time, so their age cannot be the reason for a miss
        // and only their candles decide.
        const QString fetched = QString::number(now);
        ASSERT_TRUE(write("A|1", QStringLiteral(R"({"candles":[]})")));
        ASSERT_TRUE(write("B|1", QStringLiteral(R"({"fetchedAt":"x","candles":[{"t":1}]})")));
        ASSERT_TRUE(write("C|1", QStringLiteral(R"({"fetchedAt":)") + fetched +
                                     QStringLiteral(R"(,"candles":[{"t":1,"c":2},{"x":1}]})")));
        ASSERT_TRUE(write("D|1", QStringLiteral(R"({"fetchedAt":)") + fetched +
                                     QStringLiteral(R"(,"candles":[{"t":1,"o":"9"}]})")));
    }
    auto cache = make();
    EXPECT_FALSE(*test::runTask(cache->get(QStringLiteral("A"), kCacheMin)));
    EXPECT_FALSE(*test::runTask(cache->get(QStringLiteral("B"), kCacheMin)));
    const auto c = *test::runTask(cache->get(QStringLiteral("C"), kCacheMin));
    ASSERT_TRUE(c);
    // The candle without a "t" is skipped on its own and the other one is kept, whereas in D a
    // single text value costs the whole entry.
    ASSERT_EQ(c->size(), 1);
    EXPECT_EQ(c->first().open, 0) << "a missing \"o\" reads 0";
    EXPECT_EQ(c->first().close, 2);
    EXPECT_FALSE(*test::runTask(cache->get(QStringLiteral("D"), kCacheMin))) << "a text \"o\" fails the read";
    cache.reset();
    EXPECT_TRUE(stored(QStringLiteral("B|1"))) << "a text fetchedAt stays in the box";
}

TEST_F(CacheFixture, MemoryTierKeepsTheMostRecentlyUsedKeys) {
    auto cache = make(false);
    // Fills the memory tier exactly to its bound, so nothing has been pushed out yet and S0 is the
    // oldest key.
    for (int i = 0; i < ChartCandleCache::kMaxKeys; ++i)
        test::runTask(cache->put(QStringLiteral("S%1").arg(i), kCacheMin, cacheCandles(1)));
    ASSERT_TRUE(cache->peekMemory(QStringLiteral("S0"), kCacheMin)); // S0 becomes the newest
    // One key over the bound. As the peek counted as a use of S0, S1 is now the oldest and has to
    // leave.
    test::runTask(cache->put(QStringLiteral("NEW"), kCacheMin, cacheCandles(1)));
    EXPECT_EQ(cache->memoryKeyCount(), ChartCandleCache::kMaxKeys);
    EXPECT_TRUE(cache->peekMemory(QStringLiteral("S0"), kCacheMin));
    EXPECT_FALSE(cache->peekMemory(QStringLiteral("S1"), kCacheMin)) << "the least recently used left";
    EXPECT_TRUE(cache->peekMemory(QStringLiteral("NEW"), kCacheMin));
}

TEST_F(CacheFixture, WindowEngineCacheNeverOpensTheBox) {
    auto cache = make(false);
    test::runTask(cache->put(QStringLiteral("GOLD"), kCacheMin, cacheCandles(2)));
    EXPECT_TRUE(*test::runTask(cache->get(QStringLiteral("GOLD"), kCacheMin)));
    test::runTask(cache->clear());
    EXPECT_FALSE(cache->peekMemory(QStringLiteral("GOLD"), kCacheMin));
    // With the disk off, neither put(), get() nor clear() called the opener; the get() above was
    // answered from memory.
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(cache->hasBox());
}

TEST_F(CacheFixture, ConcurrentCallersShareOneOpenAndClearEmptiesBothTiers) {
    auto cache = make();
    // Both tasks are created before either is waited for, so the second must share the first one's
    // open, or its result, for `opens` to stay at 1.
    auto a = cache->ensureReady();
    auto b = cache->ensureReady();
    test::runTask(std::move(a));
    test::runTask(std::move(b));
    EXPECT_EQ(opens, 1);
    test::runTask(cache->put(QStringLiteral("GOLD"), kCacheMin, cacheCandles(2)));
    test::runTask(cache->clear());
    EXPECT_FALSE(cache->peekMemory(QStringLiteral("GOLD"), kCacheMin));
    cache.reset();
    EXPECT_FALSE(stored(QStringLiteral("GOLD|1")));
}

} // namespace
} // namespace brakenvale
