// The symbol catalogue in a real box file: lists and their freshness across a restart, the logo
// index and its rebuild, the trade exchanges, and the clear with the session's caches.
#include "core/di/service_registry.h"
#include "core/session/session_hub.h"
#include "core/storage/box_file.h"
#include "features/market_watch/data/add_symbol_catalog_cache.h"
#include "features/market_watch/market_watch_module.h"
#include "tests/support/run_task.h"

#include <QCborValue>
#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace brakenvale {
namespace {

using test::runTask;

// The clock the tests inject counts milliseconds since the epoch. Ages are added to this start in
// whole minutes, so 59 * kCatalogMinute is 3'540'000 ms, one minute short of the hour at which a
// list goes stale.
constexpr qint64 kCatalogT0 = 1'800'000'000'000;
constexpr qint64 kCatalogMinute = 60'000;

// Builds a complete setting from the few values that tests vary. exchangeId is 1 whatever the
// exchange name or the list it is saved under, and the title is the symbol plus " Ltd", so an
// empty symbol still gives the title " Ltd". The logo index test relies on both the title and its
// odd spacing.
SymbolSetting catalogSetting(qint64 id, const QString& exchange, const QString& symbol, const QString& image) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeId = 1;
    s.exchangeName = exchange;
    s.symbol = symbol;
    s.title = symbol + QStringLiteral(" Ltd");
    s.imageUrl = image;
    s.lotSize = 25;
    s.spreadPct = 0.5;
    s.spreadIsActive = true;
    s.status = QStringLiteral("OPEN");
    return s;
}

// googletest builds a new fixture for each test, so every test starts with an empty folder and the
// clock at kCatalogT0. A restart of the program is played by dropping one cache and making another
// over the same folder: memory is gone, and only what reached the box file can come back.
class SymbolCatalogCacheTest : public ::testing::Test {
protected:
    // Makes a cache that opens its box through a coroutine and reads the time through a callback.
    // The callback looks at the fixture's now on each call, so assigning now ages the lists of a
    // cache that already exists.
    std::unique_ptr<AddSymbolCatalogCache> makeCache() {
        const QString folder = dir.path();
        // The folder is captured by value, so the opener does not depend on a local of makeCache,
        // which has returned by the time the cache calls it.
        AddSymbolCatalogCache::BoxOpener opener = [folder]() -> QCoro::Task<std::shared_ptr<BoxFile>> {
            Result<std::shared_ptr<BoxFile>> box =
                BoxFile::open(folder, QLatin1String(AddSymbolCatalogCache::kBoxName));
            // A box that can't be opened becomes a null pointer here, as the opener's return type
            // has no room for the failure itself.
            co_return box.isOk() ? box.value() : std::shared_ptr<BoxFile>();
        };
        return std::make_unique<AddSymbolCatalogCache>(opener, [this] { return now; });
    }
    // Opens the cache's file directly, to plant stored text or to see what was written. Tests that
    // use both let the cache go out of scope, or reset it, before they open the file this way.
    std::shared_ptr<BoxFile> openBox() {
        return BoxFile::open(dir.path(), QLatin1String(AddSymbolCatalogCache::kBoxName)).value();
    }

    QTemporaryDir dir;
    qint64 now = kCatalogT0;
};

TEST_F(SymbolCatalogCacheTest, ListsAndTheirFreshnessComeBackAfterARestart) {
    // The first image URL has spaces around it and the second is empty. The list is compared as a
    // whole after the restart, so a stored list must give back both just as they were saved;
    // trimming belongs to the logo index.
    const QList<SymbolSetting> list{
        catalogSetting(11, QStringLiteral("NSE"), QStringLiteral("TCS"), QStringLiteral(" https://img/tcs.png ")),
        catalogSetting(12, QStringLiteral("NSE"), QStringLiteral("INFY"), QString())};
    {
        auto cache = makeCache();
        runTask(cache->saveSymbols(1, list));
        runTask(cache->saveSymbols(0, list)); // exchange 0 is never kept
    }
    auto cache = makeCache();
    const auto loaded = runTask(cache->loadSymbols(1));
    // There are two layers to check: what runTask hands back, and the cache's own optional, which
    // is empty when the exchange has no list. The list itself is therefore reached with two
    // dereferences.
    ASSERT_TRUE(loaded && loaded->has_value());
    EXPECT_EQ(**loaded, list);
    EXPECT_FALSE(runTask(cache->loadSymbols(0))->has_value());

    struct Case {
        qint64 age;
        bool fresh;
    };
    // The two ages sit on either side of the limit. At 59 minutes the list is fresh and at exactly
    // 60 it no longer is, so the limit itself counts as stale.
    for (const Case c : {Case{59 * kCatalogMinute, true}, Case{60 * kCatalogMinute, false}}) {
        SCOPED_TRACE(c.age);
        now = kCatalogT0 + c.age;
        EXPECT_EQ(*runTask(cache->isSymbolCacheFresh(1)), c.fresh);
    }
    // No list was ever saved for exchange 2, and a missing list is not fresh.
    EXPECT_FALSE(*runTask(cache->isSymbolCacheFresh(2)));
}

TEST_F(SymbolCatalogCacheTest, AStoredListSkipsElementsThatAreNotObjects) {
    {
        std::shared_ptr<BoxFile> box = openBox();
        // A list is stored as JSON text under "symbols_" and the exchange id. Of the three
        // elements planted here, 7 and "x" are dropped and the one object is kept, so one bad
        // element does not cost the whole list.
        ASSERT_TRUE(box->put(QCborValue(QStringLiteral("symbols_5")),
                             QCborValue(QStringLiteral("[{\"symbol\":\"GOLD\",\"symbol_id\":3}, 7, \"x\"]")))
                        .isOk());
    }
    auto cache = makeCache();
    const auto loaded = runTask(cache->loadSymbols(5));
    ASSERT_TRUE(loaded && loaded->has_value());
    ASSERT_EQ((*loaded)->size(), 1);
    EXPECT_EQ((*loaded)->first().symbol, QStringLiteral("GOLD"));
    EXPECT_EQ((*loaded)->first().symbolId, 3);
}

// A damaged stored text (no JSON, or JSON of another shape) is no list: a fresh read fetches
// instead of answering an empty list, and a damaged logo index is rebuilt from the stored lists.
TEST_F(SymbolCatalogCacheTest, ADamagedStoredTextIsFetchedOrRebuilt) {
    const QList<SymbolSetting> server{
        catalogSetting(11, QStringLiteral("NSE"), QStringLiteral("TCS"), QStringLiteral("https://img/tcs.png"))};
    struct Case {
        const char* symbols;
        const char* logoIndex;
    };
    // The first pair is valid JSON with the shapes swapped: an object where a list belongs, and a
    // list where the index object belongs. The second is cut off and does not parse. The others
    // are a bare string, a number and null, which parse but are neither list nor object. Each
    // round writes all four keys again, because the round before replaced the damage with good
    // data.
    for (const Case c :
         {Case{"{\"symbol\":\"GOLD\"}", "[\"https://img/gold.png\"]"}, Case{"[{\"symbol\":", "{\"id:3\":"},
          Case{"\"GOLD\"", "\"GOLD\""}, Case{"42", "42"}, Case{"null", "null"}}) {
        SCOPED_TRACE(c.symbols);
        const QString text = QString::fromLatin1(c.symbols);
        {
            std::shared_ptr<BoxFile> box = openBox();
            ASSERT_TRUE(box->put(QCborValue(QStringLiteral("symbols_1")), QCborValue(text)).isOk());
            // The stamp makes the damaged list look one minute old, so freshness alone would let
            // it answer. This shows that the fetch below comes from the unreadable text and not
            // from age.
            ASSERT_TRUE(box->put(QCborValue(QStringLiteral("fetched_at_1")),
                                 QCborValue(QStringLiteral("2027-01-15T08:00:00.000Z")))
                            .isOk());
            // The list of exchange 2 is intact in every round. It is what the rebuilt logo index
            // gets its "id:3" entry from.
            ASSERT_TRUE(box->put(QCborValue(QStringLiteral("symbols_2")),
                                 QCborValue(QStringLiteral("[{\"symbol\":\"GOLD\",\"symbol_id\":3,"
                                                           "\"image_url\":\"https://img/gold.png\"}]")))
                            .isOk());
            ASSERT_TRUE(box->put(QCborValue(QLatin1String(AddSymbolCatalogCache::kLogoIndexKey)),
                                 QCborValue(QString::fromLatin1(c.logoIndex)))
                            .isOk());
        }
        // One minute after the planted stamp, well within the hour.
        now = QDateTime::fromString(QStringLiteral("2027-01-15T08:01:00.000Z"), Qt::ISODateWithMs).toMSecsSinceEpoch();
        EXPECT_EQ(runTask(makeCache()->loadImageUrlIndex())->value(QStringLiteral("id:3")),
                  QStringLiteral("https://img/gold.png"));
        auto cache = makeCache();
        // Freshness goes by the stamp and does not notice that the text is damaged, so symbolsFor
        // has to judge the text for itself.
        ASSERT_TRUE(*runTask(cache->isSymbolCacheFresh(1)));
        int fetches = 0;
        const Result<QList<SymbolSetting>> read =
            *runTask(cache->symbolsFor(1, false, [&]() -> QCoro::Task<Result<QList<SymbolSetting>>> {
                ++fetches;
                co_return Result<QList<SymbolSetting>>(server);
            }));
        EXPECT_EQ(fetches, 1);
        EXPECT_EQ(read.value(), server);
    }
}

// A damaged file's ids that no whole number holds (beyond a qint64, not finite) read as 0, never
// as what a cast of them would make.
TEST(SymbolCatalogRecord, IdsBeyondAWholeNumberReadAsNone) {
    struct Case {
        QJsonValue stored;
        qint64 id;
    };
    // 1e20 is beyond the largest qint64, about 9.2e18, and casting such a double is undefined
    // behaviour in C++, hence the 0. A number held as text is read too, with the spaces around it
    // ignored. Fractions are cut toward zero: " 42.9 " gives 42, and -7.5 gives -7, where rounding
    // down would give -8.
    for (const Case& c : {Case{1e20, 0}, Case{-1e300, 0}, Case{QStringLiteral("inf"), 0},
                          Case{QStringLiteral("nan"), 0}, Case{QStringLiteral(" 42.9 "), 42}, Case{-7.5, -7}}) {
        SCOPED_TRACE(c.stored.toVariant().toString().toStdString());
        const SymbolSetting read = AddSymbolCatalogCache::symbolFromRecord(
            QJsonObject{{QStringLiteral("symbol_id"), c.stored}, {QStringLiteral("exchange_id"), c.stored}});
        EXPECT_EQ(read.symbolId, c.id);
        // exchangeId is optional, yet an id that can't be held comes back as a present 0 and not
        // as an empty optional.
        EXPECT_EQ(read.exchangeId, std::optional<qint64>(c.id));
    }
}

TEST_F(SymbolCatalogCacheTest, TheLogoIndexIsRebuiltFromTheStoredListsAndSaved) {
    {
        auto cache = makeCache();
        // This setting has no symbol but still has the title " Ltd" and an image. Only its id may
        // lead to the logo; a key made from an empty name would match unrelated symbols.
        SymbolSetting nameless =
            catalogSetting(9, QStringLiteral("MCX"), QString(), QStringLiteral("https://img/9.png"));
        // The values are untidy on purpose. "M C_X" must become "mcx" and " Gold " must become
        // "gold", so a key is found however the exchange or symbol was spelled.
        runTask(cache->saveSymbols(2, {catalogSetting(3, QStringLiteral("M C_X"), QStringLiteral(" Gold "),
                                                      QStringLiteral("https://img/gold.png")),
                                       nameless}));
    }
    // The index is taken out, so that the stored lists rebuild it.
    {
        std::shared_ptr<BoxFile> box = openBox();
        ASSERT_TRUE(box->remove(QCborValue(QLatin1String(AddSymbolCatalogCache::kLogoIndexKey))).isOk());
    }
    auto cache = makeCache();
    const QHash<QString, QString> index = *runTask(cache->loadImageUrlIndex());
    // The title is " Gold " + " Ltd", that is " Gold  Ltd" with two spaces inside. Its key is
    // lowercased and trimmed at the ends only, so both inner spaces stay.
    const QHash<QString, QString> expected{{QStringLiteral("id:3"), QStringLiteral("https://img/gold.png")},
                                           {QStringLiteral("mcx::gold"), QStringLiteral("https://img/gold.png")},
                                           {QStringLiteral("sym:gold"), QStringLiteral("https://img/gold.png")},
                                           {QStringLiteral("title:gold  ltd"), QStringLiteral("https://img/gold.png")},
                                           {QStringLiteral("id:9"), QStringLiteral("https://img/9.png")}};
    EXPECT_EQ(index.value(QStringLiteral("id:3")), expected.value(QStringLiteral("id:3")));
    EXPECT_EQ(index.value(QStringLiteral("mcx::gold")), expected.value(QStringLiteral("mcx::gold")));
    EXPECT_EQ(index.value(QStringLiteral("sym:gold")), expected.value(QStringLiteral("sym:gold")));
    EXPECT_EQ(index.value(QStringLiteral("id:9")), expected.value(QStringLiteral("id:9")));
    // Gold gives four keys (id, exchange with symbol, symbol, title) and the nameless setting
    // gives one, which makes five.
    EXPECT_EQ(index.size(), 5) << "a setting without a symbol name adds only its id key";
    std::shared_ptr<BoxFile> reopened;
    // The cache goes before the file is opened again, so the check below sees what the rebuild
    // stored and not what the cache holds in memory.
    cache.reset();
    reopened = openBox();
    EXPECT_TRUE(reopened->contains(QCborValue(QLatin1String(AddSymbolCatalogCache::kLogoIndexKey))));
}

TEST_F(SymbolCatalogCacheTest, RememberedUrlsAndExchangesAreKeptOncePerKey) {
    auto cache = makeCache();
    // Keys and URLs are trimmed before they are kept, and an entry whose URL is blank after
    // trimming is left out.
    runTask(cache->rememberImageUrls({{QStringLiteral(" sym:tcs "), QStringLiteral(" https://img/t.png ")},
                                      {QStringLiteral("sym:blank"), QStringLiteral("  ")}}));
    EXPECT_EQ(*runTask(cache->loadImageUrlIndex()),
              (QHash<QString, QString>{{QStringLiteral("sym:tcs"), QStringLiteral("https://img/t.png")}}));
    // Id 0 and the blank name are dropped. Id 1 comes twice: the later name wins, but the entry
    // keeps its first place, so the result is NSE2 and then MCX.
    runTask(cache->saveExchanges({{1, QStringLiteral("NSE")},
                                  {0, QStringLiteral("NONE")},
                                  {2, QStringLiteral(" ")},
                                  {1, QStringLiteral("NSE2")},
                                  {3, QStringLiteral("MCX")}}));
    EXPECT_EQ(cache->exchanges(), (QList<TradeSetting>{{1, QStringLiteral("NSE2")}, {3, QStringLiteral("MCX")}}));
    cache.reset();
    std::shared_ptr<BoxFile> box = openBox();
    const std::optional<QCborValue> stored =
        box->value(QCborValue(QLatin1String(AddSymbolCatalogCache::kExchangesKey)));
    ASSERT_TRUE(stored.has_value());
    // The search text has no space after the colon, so it also pins the stored JSON to its compact
    // form.
    EXPECT_TRUE(stored->toString().contains(QStringLiteral("\"exchange\":\"NSE2\"")));
    EXPECT_FALSE(stored->toString().contains(QStringLiteral("NONE")));
}

// A list read through the catalogue: stored lists answer while fresh, a fetch refreshes a stale
// one (and its age), a failed fetch falls back to a list of any age, even after a restart.
TEST_F(SymbolCatalogCacheTest, ReadingThroughTheCatalogueFetchesOnlyWhatIsNotFresh) {
    const QList<SymbolSetting> first{catalogSetting(11, QStringLiteral("NSE"), QStringLiteral("TCS"), QString())};
    const QList<SymbolSetting> second{catalogSetting(12, QStringLiteral("NSE"), QStringLiteral("INFY"), QString())};
    int fetches = 0;
    std::optional<QList<SymbolSetting>> serverList; // none: the fetch fails
    AddSymbolCatalogCache::SymbolFetch fetch = [&]() -> QCoro::Task<Result<QList<SymbolSetting>>> {
        ++fetches;
        if (!serverList)
            co_return Result<QList<SymbolSetting>>(Failure(FailureKind::server, QStringLiteral("Symbols are down.")));
        co_return Result<QList<SymbolSetting>>(*serverList);
    };
    const auto read = [&](AddSymbolCatalogCache& cache, bool force = false) {
        return *runTask(cache.symbolsFor(1, force, fetch));
    };
    {
        auto cache = makeCache();
        // Nothing is held or stored yet, so the failure has no list to fall back to and reaches
        // the caller. This is the first of the two fetches counted below.
        const Result<QList<SymbolSetting>> none = read(*cache);
        ASSERT_TRUE(none.isFailure()) << "no list anywhere: the fetch's failure";
        EXPECT_EQ(none.failure().message(), QStringLiteral("Symbols are down."));
        serverList = first;
        EXPECT_EQ(read(*cache).value(), first);
        EXPECT_EQ(fetches, 2);
        serverList = second;
        now = kCatalogT0 + 59 * kCatalogMinute;
        EXPECT_EQ(read(*cache).value(), first) << "fresh: no request";
        EXPECT_EQ(fetches, 2);
        // The forced read comes 59 minutes after the start. It replaces a list that is still fresh
        // and stamps the new one with the current time.
        EXPECT_EQ(read(*cache, true).value(), second) << "a forced read always fetches";
        EXPECT_EQ(fetches, 3);
    }
    auto cache = makeCache();
    // The clock is now at 118 minutes. The first list would be long stale, but the forced one is
    // 59 minutes old and answers without a fetch, from the file, as this cache has just been made.
    now += 59 * kCatalogMinute;
    EXPECT_EQ(read(*cache).value(), second) << "the forced read restarted the hour";
    EXPECT_EQ(fetches, 3);
    // One more minute brings the list to exactly 60 minutes, so it is fetched again.
    now += kCatalogMinute;
    serverList.reset();
    EXPECT_EQ(read(*cache).value(), second) << "stale and the fetch fails: the stored list";
    EXPECT_EQ(fetches, 4);
    // The clock has not moved. The failed fetch did not renew the list's age, so this read tries
    // again instead of treating the fallback as fresh.
    serverList = first;
    EXPECT_EQ(read(*cache).value(), first);
    EXPECT_EQ(fetches, 5);
    EXPECT_EQ(*runTask(cache->loadSymbols(1)), std::optional<QList<SymbolSetting>>(first));
}

// A save of symbols in this window: the lists, fresh or not, are read again, in this run and the
// next; one read across the save answers its caller but is not kept; a failed read still falls
// back to the list held.
TEST_F(SymbolCatalogCacheTest, ASaveOfSymbolsHasEveryListReadAgain) {
    const QList<SymbolSetting> before{catalogSetting(11, QStringLiteral("MCX"), QStringLiteral("SILVER"), QString())};
    const QList<SymbolSetting> after{catalogSetting(11, QStringLiteral("MCX"), QStringLiteral("SILVERX"), QString())};
    int fetches = 0;
    std::optional<QList<SymbolSetting>> serverList = before; // none: the fetch fails
    // Runs once in the middle of a fetch. The fetch empties it before calling it, so later fetches
    // are not disturbed.
    std::function<void()> duringFetch;
    AddSymbolCatalogCache::SymbolFetch fetch = [&]() -> QCoro::Task<Result<QList<SymbolSetting>>> {
        ++fetches;
        // The server's answer is copied before duringFetch runs. The list handed back is thus one
        // read before the save, which is the case that must not be kept as fresh.
        const std::optional<QList<SymbolSetting>> read = serverList;
        if (duringFetch)
            std::exchange(duringFetch, {})();
        if (!read)
            co_return Result<QList<SymbolSetting>>(Failure(FailureKind::server, QStringLiteral("Symbols are down.")));
        co_return Result<QList<SymbolSetting>>(*read);
    };
    const auto read = [&](AddSymbolCatalogCache& cache, qint64 exchangeId = 1) {
        return *runTask(cache.symbolsFor(exchangeId, false, fetch));
    };
    {
        auto cache = makeCache();
        EXPECT_EQ(read(*cache).value(), before);
        // A second exchange is filled so that the mark can be seen to reach every list. It is not
        // read again until the next run, at the end of the test.
        EXPECT_EQ(read(*cache, 2).value(), before);
        runTask(cache->markSymbolsStale());
        serverList = after;
        EXPECT_EQ(read(*cache).value(), after) << "read again though less than an hour old";
        EXPECT_EQ(fetches, 3);
        EXPECT_EQ(read(*cache).value(), after) << "the list read after the save is fresh";
        EXPECT_EQ(fetches, 3);

        runTask(cache->markSymbolsStale());
        duringFetch = [&] {
            // A QCoro task starts running when it is called and goes on after its handle is
            // dropped, so this plain callback can start the mark without awaiting it.
            auto marking = cache->markSymbolsStale();
            Q_UNUSED(marking);
        };
        serverList = before;
        // This is the fourth fetch. The mark before it makes the list stale, and the mark during
        // it makes the answer stale again, so the next read becomes the fifth.
        EXPECT_EQ(read(*cache).value(), before) << "a read across a save answers its caller";
        serverList = after;
        EXPECT_EQ(read(*cache).value(), after) << "but is not kept as fresh";
        EXPECT_EQ(fetches, 5);
    }
    auto cache = makeCache();
    serverList.reset();
    // Exchange 2 still has its list from before both marks. Its stale state was stored along with
    // it, so the new cache tries a sixth fetch even though the clock never moved.
    EXPECT_EQ(read(*cache, 2).value(), before) << "the next run reads again; a failure falls back to the list";
    EXPECT_EQ(fetches, 6);
}

TEST_F(SymbolCatalogCacheTest, TheSessionCacheStepEmptiesMemoryAndBox) {
    {
        ServiceRegistry registry;
        std::shared_ptr<AddSymbolCatalogCache> cache = makeCache();
        // The module finds the cache through the registry, so the instance must be registered
        // before the session subscription is made.
        registry.registerInstance<AddSymbolCatalogCache>(cache);
        runTask(cache->saveSymbols(1, {catalogSetting(11, QStringLiteral("NSE"), QStringLiteral("TCS"),
                                                      QStringLiteral("https://img/tcs.png"))}));
        SessionHub hub;
        QObject owner;
        market_watch_module::subscribeRowServicesSession(registry, hub, &owner);
        // Runs the hub's sign-out step in which the session's caches are emptied. The test never
        // calls clear itself, so the result depends on the module having subscribed it.
        runTask(hub.runSigningOut(kFirstSessionCache));
        EXPECT_FALSE(runTask(cache->loadSymbols(1))->has_value());
        EXPECT_TRUE(runTask(cache->loadImageUrlIndex())->isEmpty());
    }
    // The scope above has ended, so the registry and the cache no longer hold the box. An empty
    // file means that the list, its stamp and the logo index are all gone.
    EXPECT_EQ(openBox()->size(), 0) << "nothing of the session stays on disk";
}

// Each session builds its own cache over the engine's one box. A session that ends while its
// save of a long list is on its way (its text still being made, or its write queued) leaves
// nothing for the next user's cache, in memory or on disk.
TEST_F(SymbolCatalogCacheTest, ASaveOfAnEndedSessionNeverReachesTheNextUser) {
    // With 3000 settings, making the text takes long enough for the session to end in the middle
    // of it.
    QList<SymbolSetting> longList;
    for (int i = 1; i <= 3000; ++i)
        longList.append(catalogSetting(i, QStringLiteral("MCX"), QStringLiteral("SYM%1").arg(i),
                                       QStringLiteral("https://img/%1.png").arg(i)));
    for (const bool queuedFirst : {false, true}) {
        SCOPED_TRACE(queuedFirst ? "the write was queued when the session ended" : "its text was being made");
        {
            std::shared_ptr<BoxFile> box = openBox();
            // Both caches get the same box object, so a late write of the first cache would land
            // where the second one reads.
            const AddSymbolCatalogCache::BoxOpener shared = [box]() -> QCoro::Task<std::shared_ptr<BoxFile>> {
                co_return std::shared_ptr<BoxFile>(box);
            };
            auto first = std::make_unique<AddSymbolCatalogCache>(shared, [this] { return now; });
            // The save is started but not awaited, and its task is kept so that it can be finished
            // after the clear.
            auto saving = first->saveSymbols(1, longList);
            if (queuedFirst) {
                // Holds the clear back until the box reports a write under way. In the other round
                // the clear follows at once, while the save has not got that far.
                ASSERT_TRUE(test::waitUntil([&] { return box->writesInFlight() > 0; }));
            }
            runTask(first->clear());
            AddSymbolCatalogCache next(shared, [this] { return now; });
            EXPECT_FALSE(runTask(next.loadSymbols(1))->has_value());
            // Lets the old save run to its end while the next cache is in use. The same question
            // is then asked again, since a late write could only show up now.
            runTask(std::move(saving));
            first.reset();
            EXPECT_FALSE(runTask(next.loadSymbols(1))->has_value()) << "after the first session's save ended";
        }
        EXPECT_EQ(openBox()->size(), 0) << "nothing of the ended session reached the disk";
    }
}

} // namespace
} // namespace brakenvale
