#include "core/security/keychain_secure_storage.h"

#include "core/storage/box_file.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"

#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

QStringList* g_storeLines = nullptr;

void keepStoreLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_storeLines)
        g_storeLines->append(message);
}

// Where the credential store's module cannot be loaded, nothing is written in the clear and
// nothing fails: secrets live in memory for the session, and one line gives the module's reason.
TEST(KeychainSecureStorage, WithoutItsModuleSecretsStayInMemoryAndTheLineSaysWhy) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("brakenvale_keychain_missing"));
    KeychainSecureStorage secure(KeychainSecureStorage::Timeouts{}, missing);
    QStringList lines;
    g_storeLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(&keepStoreLine);
    const auto initialised = test::runTask(secure.init());
    qInstallMessageHandler(previous);
    g_storeLines = nullptr;
    ASSERT_TRUE(initialised && initialised->isOk());
    EXPECT_TRUE(secure.isMemoryOnly());
    const QStringList why =
        lines.filter(QStringLiteral("No platform credential store is reachable (its module did not load: "));
    ASSERT_EQ(why.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(why.first().contains(QStringLiteral("brakenvale_keychain_missing"))) << why.first().toStdString();

    const QString name = QStringLiteral("brakenvale_app_storage/brakenvale_auth_token");
    ASSERT_TRUE(test::runTask(secure.write(name, QStringLiteral("kept in memory")))->isOk());
    const auto kept = test::runTask(secure.read(name));
    ASSERT_TRUE(kept && kept->isOk());
    EXPECT_EQ(kept->value(), std::optional<QString>(QStringLiteral("kept in memory")));
    ASSERT_TRUE(test::runTask(secure.remove(name))->isOk());
    const auto gone = test::runTask(secure.read(name));
    ASSERT_TRUE(gone && gone->isOk());
    EXPECT_FALSE(gone->value().has_value());
}

// Against the real Secret Service of the session bus (scripts/test starts gnome-keyring in a
// private D-Bus session).
TEST(KeychainSecureStorage, TokenWrittenThroughTheStoreIsInTheKeyringNotInTheFile) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run through scripts/test for the keyring integration test";
    auto secure = std::make_shared<KeychainSecureStorage>();
    ASSERT_TRUE(test::runTask(secure->init(), std::chrono::seconds(30)));
    ASSERT_FALSE(secure->isMemoryOnly()) << "the session's Secret Service did not answer";

    QTemporaryDir dir;
    const QString token = QStringLiteral("it-token-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        HiveStorage storage(std::make_shared<HivePath>(dir.path()), secure);
        ASSERT_TRUE(test::runTask(storage.init(true, false))->isOk());
        test::runTask(storage.save(QStringLiteral("brakenvale_auth_token"), token), std::chrono::seconds(30));
    }
    const auto inKeyring = test::runTask(secure->read(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")),
                                         std::chrono::seconds(30));
    ASSERT_TRUE(inKeyring && inKeyring->isOk());
    EXPECT_EQ(inKeyring->value(), token);

    QFile box(BoxFile::filePath(QDir(dir.path()).filePath(QStringLiteral("brakenvale/hive")),
                                QLatin1String(HiveStorage::kMainBox)));
    ASSERT_TRUE(box.open(QIODevice::ReadOnly));
    EXPECT_FALSE(box.readAll().contains(token.toUtf8()));

    // A new engine reads it back from the keyring; removing it removes the entry.
    HiveStorage again(std::make_shared<HivePath>(dir.path()), secure);
    ASSERT_TRUE(test::runTask(again.init(true, false), std::chrono::seconds(30)));
    EXPECT_EQ(again.read<QString>(QStringLiteral("brakenvale_auth_token")), token);
    ASSERT_TRUE(test::runTask(again.remove(QStringLiteral("brakenvale_auth_token")), std::chrono::seconds(30)));
    const auto gone = test::runTask(secure->read(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")));
    ASSERT_TRUE(gone && gone->isOk());
    EXPECT_FALSE(gone->value().has_value());
}

// A store that answers after the client stopped waiting (an unlock prompt answered late): the
// write reports its time-out, and the late answer lands without harm once it comes.
TEST(KeychainSecureStorage, AnAnswerAfterTheTimeOutIsHarmless) {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus: run through scripts/test for the keyring integration test";
    auto patient = std::make_shared<KeychainSecureStorage>();
    ASSERT_TRUE(test::runTask(patient->init(), std::chrono::seconds(30)));
    ASSERT_FALSE(patient->isMemoryOnly()) << "the session's Secret Service did not answer";

    // Every entry's answer comes after this store's wait has ended.
    auto hasty = std::make_shared<KeychainSecureStorage>(
        KeychainSecureStorage::Timeouts{.probe = std::chrono::seconds(30), .entry = std::chrono::milliseconds(0)});
    ASSERT_TRUE(test::runTask(hasty->init(), std::chrono::seconds(30)));
    ASSERT_FALSE(hasty->isMemoryOnly());
    const QString name = QStringLiteral("late-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const char* value : {"first", "second"}) {
        SCOPED_TRACE(value);
        const auto written = test::runTask(hasty->write(name, QString::fromLatin1(value)), std::chrono::seconds(30));
        ASSERT_TRUE(written.has_value());
        if (written->isOk())
            continue; // the keyring beat the zero wait: nothing came late this time
        EXPECT_EQ(written->failure().message(), QStringLiteral("Credential store write timed out"));
        // The late answer arrives before a later read's answer on the same connection.
        EXPECT_TRUE(test::waitUntil([&] {
            const auto stored = test::runTask(patient->read(name), std::chrono::seconds(30));
            return stored && stored->isOk() && stored->value() == QString::fromLatin1(value);
        }));
        test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(test::runTask(patient->remove(name), std::chrono::seconds(30)));

    // A probe answered late: the store keeps secrets in memory, and the answer lands harmlessly.
    auto unprobed =
        std::make_shared<KeychainSecureStorage>(KeychainSecureStorage::Timeouts{.probe = std::chrono::milliseconds(0)});
    ASSERT_TRUE(test::runTask(unprobed->init(), std::chrono::seconds(30)));
    EXPECT_TRUE(test::runTask(patient->read(name), std::chrono::seconds(30)));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
} // namespace brakenvale
