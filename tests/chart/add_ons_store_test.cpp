// The add-on store: order, hidden flags, notifications and the range errors.
#include "chart/indicators/moving_average.h"
#include "chart/store/add_ons_repository.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

// An id of std::nullopt leaves the item without one, which the remove test relies on.
std::shared_ptr<const IndicatorConfig> storeConfig(std::optional<QString> id, std::int64_t period) {
    auto config = std::make_shared<MAIndicatorConfig>();
    config->configId = std::move(id);
    config->period = period;
    return config;
}

// Every emission of changed appends the periods the store holds at that moment, so seen is both a
// counter and a history. The connection is made in the constructor body, after store and seen
// exist, and it captures this: the fixture must stay where it was built.
struct StoreFixture {
    StoreFixture() : store(&IndicatorConfig::fromJson, QStringLiteral("frxEURUSD")) {
        QObject::connect(&store, &AddOnsRepositoryBase::changed, [this] {
            std::vector<std::int64_t> periods;
            for (const auto& item : store.items())
                periods.push_back(static_cast<const MAIndicatorConfig&>(*item).period);
            seen.push_back(periods);
        });
    }
    // The unchecked downcast holds because these tests store nothing but MAIndicatorConfig;
    // another config type would make it undefined behaviour.
    std::int64_t periodAt(std::size_t i) const {
        return static_cast<const MAIndicatorConfig&>(*store.items()[i]).period;
    }
    IndicatorRepository store;
    std::vector<std::vector<std::int64_t>> seen; // the items at each notification
};

TEST(AddOnsStore, AddRemoveAndRemoveAtOutOfRange) {
    StoreFixture f;
    EXPECT_EQ(f.store.addOnsKey(), QStringLiteral("addOns_IndicatorConfig_frxEURUSD"));
    f.store.add(storeConfig(QStringLiteral("a"), 1));
    f.store.removeAt(0);
    EXPECT_TRUE(f.store.items().empty());
    EXPECT_TRUE(f.store.hiddenStatus().empty());
    f.store.add(storeConfig(QStringLiteral("a"), 1));
    // With one item left, 0 is the only valid index, so -1 and 1 are the nearest misses on either
    // side. The unchanged count shows that the store also stays silent.
    const std::size_t before = f.seen.size();
    f.store.removeAt(-1);
    f.store.removeAt(1);
    EXPECT_EQ(f.seen.size(), before);
    EXPECT_EQ(f.store.items().size(), 1u);
}

TEST(AddOnsStore, RemoveMatchesByConfigIdOnly) {
    StoreFixture f;
    f.store.add(storeConfig(QStringLiteral("x"), 5));
    f.store.add(storeConfig(std::nullopt, 7));
    f.store.add(storeConfig(std::nullopt, 9));
    // No id on either side counts as equal, whatever else differs: the first such item goes.
    f.store.remove(static_cast<const MAIndicatorConfig&>(*storeConfig(std::nullopt, 50)));
    // The periods were 5, 7, 9. The call with period 50 and no id takes the 7, so the 9 moves down
    // to index 1 and the item with id x is passed over.
    ASSERT_EQ(f.store.items().size(), 2u);
    EXPECT_EQ(f.periodAt(1), 9);
    f.store.remove(static_cast<const MAIndicatorConfig&>(*storeConfig(QStringLiteral("x"), 1)));
    ASSERT_EQ(f.store.items().size(), 1u);
    EXPECT_EQ(f.periodAt(0), 9);
    const std::size_t before = f.seen.size();
    f.store.remove(static_cast<const MAIndicatorConfig&>(*storeConfig(QStringLiteral("nobody"), 1)));
    EXPECT_EQ(f.seen.size(), before);
}

TEST(AddOnsStore, SwapMovesHiddenFlagsAndRejectsOutOfRange) {
    StoreFixture f;
    f.store.add(storeConfig(QStringLiteral("a"), 1));
    f.store.add(storeConfig(QStringLiteral("b"), 2));
    // These calls return an optional error, so an empty result is success. The swap turns the
    // flags from {true, false} into {false, true}: a flag follows its item.
    ASSERT_FALSE(f.store.updateHiddenStatus(true, 0).has_value());
    ASSERT_FALSE(f.store.swap(0, 1).has_value());
    EXPECT_EQ(f.periodAt(0), 2);
    EXPECT_EQ(f.store.hiddenStatus(), (std::vector<bool>{false, true}));
    const std::size_t before = f.seen.size();
    const auto bad1 = f.store.swap(2, 0);
    ASSERT_TRUE(bad1.has_value());
    EXPECT_EQ(bad1->kind, ChartError::Kind::range);
    EXPECT_TRUE(bad1->message.contains(QStringLiteral("index1")));
    const auto bad2 = f.store.swap(0, -1);
    ASSERT_TRUE(bad2.has_value());
    EXPECT_TRUE(bad2->message.contains(QStringLiteral("index2")));
    EXPECT_TRUE(f.store.updateHiddenStatus(true, 5).has_value());
    EXPECT_EQ(f.seen.size(), before);
    EXPECT_EQ(f.periodAt(0), 2);
}

TEST(AddOnsStore, UpdateAtKeepsTheHiddenFlagAndListenersSeeTheNewLists) {
    StoreFixture f;
    f.store.add(storeConfig(QStringLiteral("a"), 1));
    f.store.add(storeConfig(QStringLiteral("b"), 2));
    f.store.updateHiddenStatus(true, 1);
    f.store.updateAt(1, storeConfig(QStringLiteral("c"), 3));
    f.store.updateAt(2, storeConfig(QStringLiteral("d"), 4)); // out of range: nothing
    EXPECT_EQ(f.store.hiddenStatus(), (std::vector<bool>{false, true}));
    EXPECT_EQ(f.periodAt(1), 3);
    // One entry per effective call: two adds, the hidden change, which notifies with the same
    // periods, and the update from 2 to 3. The update at index 2 of a two-item list adds no fifth
    // entry.
    const std::vector<std::vector<std::int64_t>> expected = {{1}, {1, 2}, {1, 2}, {1, 3}};
    EXPECT_EQ(f.seen, expected);
}

} // namespace
} // namespace brakenvale::chart
