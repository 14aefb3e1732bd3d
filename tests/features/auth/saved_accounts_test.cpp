/*
 * Checks that signing out, saving and forgetting saved accounts changes the right rows and ends
 * the right server session. Accounts go through a database and a storage kept in a temporary
 * directory, while secure storage lives in memory and a fake auth repository answers at once and
 * counts the calls. Tests save rows, run one operation to its end with runTask, then compare the
 * fake's counts with the rows that are left. The operations also take a callback that says whether
 * the attempt is still current, and one test lets it turn false after a set number of checks to
 * stop the work partway.
 */
#include "core/security/memory_secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/auth_repository.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_session_hooks.h"
#include "features/auth/presentation/saved_accounts.h"
#include "tests/support/run_task.h"

#include <QCborValue>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// Built outside the coroutines: braced initialiser lists do not compile inside them.
ApiParser<QJsonValue> savedAccountsLoginReply(bool mfa) {
    ApiParser<QJsonValue> out;
    out.statusType = ApiResponseType::success;
    // With a code required, the data holds a challenge and no access token. Otherwise it holds
    // "throwaway-token", a value no saved row has, so a test can tell when a sign-out used a token
    // from a new sign-in.
    const QJsonObject data = mfa ? QJsonObject{{"mfa_required", true}, {"mfa_token", "challenge"}}
                                 : QJsonObject{{"access_token", "throwaway-token"},
                                               {"refresh_token", "throwaway-refresh"},
                                               {"user_id", 9},
                                               {"username", "OTHER"},
                                               {"role", "CLIENT"}};
    // Both shapes are wrapped as successful replies; only the inner data tells them apart.
    out.data = QJsonValue(QJsonObject{{"success", true}, {"data", data}});
    return out;
}

// Answers at once and records who was signed out with which token.
class SavedAccountsAuthRepository final : public AuthRepository {
public:
    bool answerWithMfa = false;
    int logins = 0;
    int sessionLogouts = 0;
    QStringList tokenLogouts;

    // The reply is read by LoginReply rather than made up as a result, so the one-time code case
    // passes through the same reading as a server reply. Both kinds of password sign-in add to the
    // same counter.
    QCoro::Task<Result<SignInReply>> login(QString, qint64, QString) override {
        ++logins;
        Result<SignInReply> out = LoginReply::readSignIn(savedAccountsLoginReply(answerWithMfa));
        co_return out;
    }
    QCoro::Task<Result<LoginData>> signInDirectly(QString, qint64, QString) override {
        ++logins;
        Result<LoginData> out = LoginReply::readDirectSignIn(savedAccountsLoginReply(answerWithMfa));
        co_return out;
    }
    QCoro::Task<Result<LoginData>> loginMfa(QString, QString) override {
        // This sign-in and the demo one give a failure, so a test that ended up here by mistake
        // would get no account out of it.
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<LoginData>> demoLogin() override {
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    // Ends the current session and is counted apart from a sign-out by token, so the tests can
    // tell which of the two was used.
    QCoro::Task<Result<Unit>> logout() override {
        ++sessionLogouts;
        Result<Unit> done = Unit{};
        co_return done;
    }
    QCoro::Task<Result<Unit>> logoutWithAccessToken(QString token) override {
        tokenLogouts << token;
        Result<Unit> done = Unit{};
        co_return done;
    }
    QCoro::Task<Result<QString>> lockMe() override {
        Result<QString> done = QString();
        co_return done;
    }
    QCoro::Task<Result<QList<ServerData>>> searchServers(bool, QString) override {
        Result<QList<ServerData>> none = UnknownFailure(QString());
        co_return none;
    }
};

class SavedAccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        secure = std::make_shared<MemorySecureStorage>();
        auto path = std::make_shared<HivePath>(dir.path());
        storage = std::make_shared<HiveStorage>(path, secure);
        // The storage has to be initialised before a test saves to it. It shares its path and
        // secure store with the database below.
        test::runTask(storage->init(true, false));
        database = std::make_shared<DatabaseHelper>(path, secure, true);
        // Set before the hooks are handed to SavedAccounts, so the recorder is in place from the
        // start.
        hooks.prefetchLogo = [this](const QString& logo) { prefetched << logo; };
        accounts = std::make_unique<SavedAccounts>(service, database, storage, hooks);
    }

    // Saves a row and gives its id.
    QString saveRow(const QString& userName, const QString& password, const QString& token,
                    const QString& logo = QString()) {
        SavedAccountEntry entry;
        entry.userName = userName;
        entry.password = password;
        entry.accessToken = token;
        entry.serverId = QStringLiteral("1");
        entry.logo = logo;
        test::runTask(accounts->save(entry));
        // The id is found by reading the row back by name, so a test should use each name once. It
        // is empty when no such row was stored.
        return rowOf(userName).value_or(QVariantMap()).value(QStringLiteral("id")).toString();
    }

    // SetUp runs once per test, so tests that loop over cases use this to start each round with no
    // rows. The list is read in full before the first row is deleted.
    void clearRows() {
        const auto rows = test::runTask(database->getAllUsers());
        for (const QVariantMap& row : rows->value())
            test::runTask(database->deleteUser(row.value(QStringLiteral("id")).toLongLong()));
    }

    // Compares names exactly, case included, and gives the first match. The session key below is
    // looser: "admin" finds the row "ADMIN".
    std::optional<QVariantMap> rowOf(const QString& userName) {
        const auto rows = test::runTask(database->getAllUsers());
        for (const QVariantMap& row : rows->value()) {
            if (row.value(QStringLiteral("userName")).toString() == userName)
                return row;
        }
        return std::nullopt;
    }

    // Declared first and so destroyed last: the directory is removed after the storage and the
    // database members are gone.
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStorage> secure;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<DatabaseHelper> database;
    SavedAccountsAuthRepository repository;
    // Built from the repository above, which must therefore be declared before it.
    AuthService service{repository};
    AuthSessionHooks hooks;
    QStringList prefetched;
    std::unique_ptr<SavedAccounts> accounts;
    // Finds the saved row of the session without regard to case.
    const SessionAccountKey session{QStringLiteral("admin"), QStringLiteral("1")};
    // An attempt that never ends, for tests that are not about interruption.
    const SavedAccounts::StillCurrent always = [] { return true; };
};

TEST_F(SavedAccountsTest, SigningOutASavedAccountUsesItsOwnTokenOrRefuses) {
    // The route depends on the row. The session's own row ends the session. Another row with a
    // token is signed out with it: "other-token", no sign-in. Without a token, the saved password
    // buys a new one: one sign-in, then a sign-out with "throwaway-token". If that sign-in asks
    // for a code, or there is no password either, the operation fails and the row stays.
    struct Case {
        const char* name;
        QString target;        // "ADMIN" (the session's row), "OTHER", or "" for an id no row has
        QString otherPassword; // saved with OTHER
        QString otherToken;    // saved with OTHER
        bool mfa;              // the throw-away sign-in asks for a one-time code
        // When this is set, the result is a failure and carries no value, so the outcome and
        // wasSession of that case are not compared.
        std::optional<QString> failure;
        SavedAccountSignOut::Outcome outcome;
        bool wasSession;
        QStringList tokenLogouts;
        int sessionLogouts;
        int logins;
        bool targetGone;
    };
    const QString mfaText = QStringLiteral("MFA verification required. Please sign in from the login screen.");
    const QString missing = QStringLiteral("Missing saved account credentials for server logout.");
    using Outcome = SavedAccountSignOut::Outcome;
    // clang-format off
    const Case cases[] = {
        {"the session's own row", "ADMIN", "other123", "other-token", false, std::nullopt, Outcome::signedOut, true,
         {}, 1, 0, true},
        {"another row with its token", "OTHER", "other123", "other-token", false, std::nullopt, Outcome::signedOut,
         false, {"other-token"}, 0, 0, true},
        {"another row without a token", "OTHER", "other123", "", false, std::nullopt, Outcome::signedOut, false,
         {"throwaway-token"}, 0, 1, true},
        {"no token and a code asked", "OTHER", "other123", "", true, mfaText, Outcome::signedOut, false, {}, 0, 1,
         false},
        {"no token and no password", "OTHER", "", "", false, missing, Outcome::signedOut, false, {}, 0, 0, false},
        {"an unknown id", "", "other123", "other-token", false, std::nullopt, Outcome::notFound, false, {}, 0, 0,
         false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRows();
        // Assigned in place rather than replaced, so the service goes on using this same object,
        // now with its counts at zero.
        repository = SavedAccountsAuthRepository();
        repository.answerWithMfa = c.mfa;
        // The session key says "admin", so this row counts as the session's although its name is
        // in capitals.
        const QString admin =
            saveRow(QStringLiteral("ADMIN"), QStringLiteral("admin123"), QStringLiteral("admin-token"));
        const QString other = saveRow(QStringLiteral("OTHER"), c.otherPassword, c.otherToken);
        // Two rows exist at this point, and "999" stands for an id that neither has.
        const QString id = c.target == QLatin1String("ADMIN")   ? admin
                           : c.target == QLatin1String("OTHER") ? other
                                                                : QStringLiteral("999");

        const auto done = test::runTask(accounts->signOutAccount(id, session, always));
        ASSERT_TRUE(done);
        if (c.failure) {
            ASSERT_TRUE(done->isFailure());
            EXPECT_EQ(done->failure().message(), *c.failure);
        } else {
            ASSERT_TRUE(done->isOk()) << done->failure().message().toStdString();
            EXPECT_EQ(done->value().outcome, c.outcome);
            EXPECT_EQ(done->value().wasSession, c.wasSession);
        }
        EXPECT_EQ(repository.tokenLogouts, c.tokenLogouts);
        EXPECT_EQ(repository.sessionLogouts, c.sessionLogouts);
        EXPECT_EQ(repository.logins, c.logins);
        // The unknown id has no name to look up; the row count below covers that case.
        if (!c.target.isEmpty()) {
            EXPECT_EQ(!rowOf(c.target).has_value(), c.targetGone);
        }
        const int left = int(test::runTask(database->getAllUsers())->value().size());
        EXPECT_EQ(left, c.targetGone ? 1 : 2) << "no other row is touched";
    }

    // The only saved account is never signed out.
    clearRows();
    repository = SavedAccountsAuthRepository();
    const QString only = saveRow(QStringLiteral("ADMIN"), QStringLiteral("admin123"), QStringLiteral("admin-token"));
    const auto refused = test::runTask(accounts->signOutAccount(only, session, always));
    ASSERT_TRUE(refused && refused->isOk());
    // The refusal is a normal result with its own outcome, not a failure, and the server session
    // is left alone too.
    EXPECT_EQ(refused->value().outcome, SavedAccountSignOut::Outcome::onlyAccount);
    EXPECT_EQ(repository.sessionLogouts, 0);
    EXPECT_TRUE(rowOf("ADMIN"));
}

TEST_F(SavedAccountsTest, AStepThatResumesAfterItsAttemptEndedChangesNothingMore) {
    // The attempt ends after the n-th wait: nothing after that wait may happen.
    for (int waitsAllowed = 0; waitsAllowed <= 3; ++waitsAllowed) {
        SCOPED_TRACE(waitsAllowed);
        clearRows();
        repository = SavedAccountsAuthRepository();
        saveRow(QStringLiteral("ADMIN"), QStringLiteral("admin123"), QStringLiteral("admin-token"));
        const QString other =
            saveRow(QStringLiteral("OTHER"), QStringLiteral("other123"), QStringLiteral("other-token"));
        // Shared so that copies of the callback go on counting together.
        auto checks = std::make_shared<int>(0);
        // True for the first waitsAllowed checks, then false. With 0 nothing happens. With 1 the
        // sign-out is sent, but the second check stops the work and the row stays. With 2 the row
        // is deleted as well, and 3 changes nothing further.
        const SavedAccounts::StillCurrent until = [checks, waitsAllowed] { return (*checks)++ < waitsAllowed; };

        // The result is not looked at, since this test is about the effects left behind.
        test::runTask(accounts->signOutAccount(other, session, until));
        EXPECT_EQ(repository.tokenLogouts.size(), waitsAllowed >= 1 ? 1 : 0) << "signed out only after the rows";
        EXPECT_EQ(!rowOf("OTHER").has_value(), waitsAllowed >= 2) << "forgotten only after the sign-out";
    }
}

TEST_F(SavedAccountsTest, SavingAgainKeepsThePasswordAndTheLogoAndTakesTheSessionToken) {
    saveRow(QStringLiteral("ADMIN"), QStringLiteral("admin123"), QStringLiteral("stale"),
            QStringLiteral("https://logos/one.png"));
    saveRow(QStringLiteral("OTHER"), QStringLiteral("other123"), QStringLiteral("other-token"));
    // The session's token and role are placed in storage, and the row's token is expected to
    // change from "stale" to this "fresh".
    test::runTask(storage->save(QStringLiteral("brakenvale_auth_token"), QCborValue(QStringLiteral("fresh"))));
    test::runTask(storage->save(QStringLiteral("brakenvale_user_role"), QCborValue(QStringLiteral("ADMIN"))));
    // Leaves only the logo fetched by the save under test to be counted.
    prefetched.clear();

    // Saved under the session's spelling of the name, which is the saved row's.
    const SessionAccountKey exact{QStringLiteral("ADMIN"), QStringLiteral("1")};
    const auto saved =
        test::runTask(accounts->saveSessionAccount(exact, QStringLiteral("Admin One"), QString(), always));
    ASSERT_TRUE(saved && saved->isOk()) << saved->failure().message().toStdString();
    const QVariantMap row = *rowOf("ADMIN");
    EXPECT_EQ(row.value("userPass").toString(), "admin123");
    EXPECT_EQ(row.value("accessToken").toString(), "fresh");
    EXPECT_EQ(row.value("serverLogo").toString(), "https://logos/one.png");
    EXPECT_EQ(prefetched, QStringList{"https://logos/one.png"});
    // Still two accounts: the existing row was updated and no third one added.
    ASSERT_EQ(saved->value().size(), 2);
    for (const ManagedAccount& account : saved->value()) {
        EXPECT_TRUE(account.userPass.isEmpty()) << "lists handed out carry no secrets";
        EXPECT_FALSE(account.accessToken.has_value());
    }

    // An empty key means nobody is signed in, which is a failure rather than a new row.
    const auto nobody = test::runTask(accounts->saveSessionAccount({}, QString(), QString(), always));
    ASSERT_TRUE(nobody && nobody->isFailure());
    EXPECT_EQ(nobody->failure().message(), "No signed-in account.");

    // Forgetting the session's row keeps the others; the last one stays.
    const auto forgotten = test::runTask(accounts->forgetSessionAccount(session, always));
    ASSERT_TRUE(forgotten && forgotten->isOk());
    EXPECT_FALSE(forgotten->value().refusedOnlyAccount);
    ASSERT_EQ(forgotten->value().accounts.size(), 1);
    EXPECT_EQ(forgotten->value().accounts.first().userName, "OTHER");
    // "other" matches the row OTHER in the same way, but it is now the last account, so the call
    // succeeds with refusedOnlyAccount set and the row stays.
    const auto last = test::runTask(accounts->forgetSessionAccount({QStringLiteral("other"), "1"}, always));
    ASSERT_TRUE(last && last->isOk());
    EXPECT_TRUE(last->value().refusedOnlyAccount);
    EXPECT_TRUE(rowOf("OTHER"));
}

} // namespace
