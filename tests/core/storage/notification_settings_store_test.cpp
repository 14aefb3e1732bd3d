/*
 * Checks how notification settings are read from stored JSON, written back, and matched to an
 * alert's wording. A fixture puts raw values in real storage under a temporary directory, then
 * builds a fresh store over it for each case, so what one store wrote is there for the next.
 */
#include "core/storage/notification_settings_store.h"

#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"

#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class NotificationSettingsTest : public ::testing::Test {
protected:
    NotificationSettingsTest() {
        m_storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(m_dir.path()),
                                                  std::make_shared<MemorySecureStorage>());
        test::runTask(m_storage->init(true, false));
    }
    // With no mark given, the mark key is left as it is, not cleared, so a mark from an earlier
    // step stays in force.
    void store(const char* json, std::optional<bool> mark) {
        test::runTask(m_storage->save(QLatin1String(NotificationSettingsStore::kSettingsKey), QString::fromUtf8(json)));
        if (mark)
            test::runTask(m_storage->save(QLatin1String(NotificationSettingsStore::kSoundDefaultOnMarkKey), *mark));
    }
    // Declared before the storage, so the directory is destroyed after this fixture's pointer to
    // the storage is released.
    QTemporaryDir m_dir;
    std::shared_ptr<HiveStorage> m_storage;
};

TEST_F(NotificationSettingsTest, RestoresAndSwitchesSoundOnOnce) {
    // Loose values count: "ON " is on despite case and trailing space, the number 1 is on, "yes"
    // is off.
    store(R"({"tradingSound": false, "marketOrder": "ON ", "pendingOrder": "yes", "executePendingOrder": 1})", std::nullopt);
    NotificationSettingsStore first(m_storage);
    EXPECT_TRUE(first.tradingSoundEnabled()) << "switched on once";
    EXPECT_TRUE(first.isEnabled(NS::marketOrder));
    EXPECT_FALSE(first.isEnabled(NS::pendingOrder));
    EXPECT_TRUE(first.isEnabled(NS::executePendingOrder));
    EXPECT_EQ(m_storage->read<bool>(QLatin1String(NotificationSettingsStore::kSoundDefaultOnMarkKey)), true);

    store(R"({"tradingSound": false})", true);
    NotificationSettingsStore second(m_storage);
    EXPECT_FALSE(second.tradingSoundEnabled()) << "with the mark stored, off stays off";

    // Text that does not parse leaves the defaults, which are on.
    store("not json", true);
    NotificationSettingsStore third(m_storage);
    EXPECT_TRUE(third.tradingSoundEnabled());
    EXPECT_TRUE(third.isEnabled(NS::deletePendingOrder));

    int changes = 0;
    QObject::connect(&third, &NotificationSettingsStore::changed, [&] { ++changes; });
    test::runTask(third.setEnabled(NS::marketOrder, false));
    // The same value again must not signal, so the count stays at 1.
    test::runTask(third.setEnabled(NS::marketOrder, false));
    EXPECT_EQ(changes, 1);
    const auto saved = QJsonDocument::fromJson(m_storage->read<QString>(QLatin1String(NotificationSettingsStore::kSettingsKey))->toUtf8());
    EXPECT_EQ(saved.object().value("marketOrder"), QJsonValue(false));
    // The stored text was "not json", so this key can come only from the store's own values: a
    // save writes more than the changed one.
    EXPECT_TRUE(saved.object().contains("tradingSound"));
}

TEST(NotificationSettingsPhrases, ResolveTheAlertKind) {
    struct Row {
        const char* type;
        const char* title;
        const char* body;
        std::optional<NS> kind;
    };
    // Rows read type, title, body, while the call below takes body, title, type.
    const Row rows[] = {
        {"", "Order Filled", "your pending order", NS::executePendingOrder},
        {"ORDER_UPDATE", "", "Pending-Cancelled by user", NS::deletePendingOrder},
        {"", "Limit placed", "", NS::pendingOrder},
        {"", "", "Buy market XYZ", NS::marketOrder},
        {"", "Welcome", "hello there", std::nullopt},
        {"", "", "   ", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NotificationSettingsStore::resolveOrderAlertKey(row.body, row.title, row.type), row.kind) << row.title << row.body;
    // Names are trimmed but matched by case.
    EXPECT_EQ(NotificationSettingsStore::nsFromName(" tradeSound "), NS::treadingSound);
    EXPECT_EQ(NotificationSettingsStore::nsFromName("MarketOrder"), std::nullopt);
}

} // namespace
} // namespace brakenvale
