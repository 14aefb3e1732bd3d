/*
 * Runs the server search over an in-memory repository and checks what reaches the state, the
 * storage box and the logo prefetch hook. A reply set on the fake is decoded by LoginReply, passes
 * through AuthService to ServerDirectory, and is emitted as AuthState on a Cubit. Searches that
 * use the directory need makeDirectory first, and the reply must be set before the search runs. An
 * emitter pairs the holder with a shared flag, and clearing that flag during the typing pause
 * makes a search stale. The last test skips the directory and asks the service directly.
 */
#include "core/security/memory_secure_storage.h"
#include "core/state/cubit.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/auth_repository.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_session_hooks.h"
#include "features/auth/presentation/saved_accounts.h"
#include "features/auth/presentation/server_directory.h"
#include "tests/support/run_task.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// The status is success whatever the JSON holds, so a reply of the wrong shape fails in decoding
// and not on its status.
ApiParser<QJsonValue> directoryReplyWith(const QJsonValue& data) {
    ApiParser<QJsonValue> out;
    out.statusType = ApiResponseType::success;
    out.data = data;
    return out;
}

// The logo goes in untouched, so a caller can send blanks around it or leave it empty.
QJsonObject directoryServer(int id, const QString& name, const QString& logo) {
    return QJsonObject{{"id", id},
                       {"server_name", name},
                       {"logo", logo},
                       {"status", "active"},
                       {"is_deleted", false},
                       {"created_at", "2024-01-01T00:00:00Z"},
                       {"updated_at", "2024-01-01T00:00:00Z"}};
}

// The total follows the number of records while the page stays 1 of size 20, so a short list reads
// as complete.
QJsonObject directoryList(const QJsonArray& records) {
    return QJsonObject{
        {"success", true},
        {"data",
         QJsonObject{{"pageNumber", 1}, {"pageSize", 20}, {"totalRecordCount", records.size()}, {"records", records}}}};
}

// Answers every server search with the reply set last; counts the searches.
class DirectoryAuthRepository final : public AuthRepository {
public:
    // Read when a search reaches the repository and kept until replaced, so one reply can serve
    // many searches.
    ApiParser<QJsonValue> reply;
    QStringList queries;

    // This and the two sign-in calls below fail with an empty message, as does the demo login, so
    // no test can get a session from this fake.
    QCoro::Task<Result<SignInReply>> login(QString, qint64, QString) override {
        Result<SignInReply> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<LoginData>> signInDirectly(QString, qint64, QString) override {
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<LoginData>> loginMfa(QString, QString) override {
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<LoginData>> demoLogin() override {
        Result<LoginData> none = UnknownFailure(QString());
        co_return none;
    }
    QCoro::Task<Result<Unit>> logout() override {
        Result<Unit> done = Unit{};
        co_return done;
    }
    QCoro::Task<Result<Unit>> logoutWithAccessToken(QString) override {
        Result<Unit> done = Unit{};
        co_return done;
    }
    QCoro::Task<Result<QString>> lockMe() override {
        Result<QString> done = QString();
        co_return done;
    }
    QCoro::Task<Result<QList<ServerData>>> searchServers(bool, QString query) override {
        // Noted before the reply is decoded, so a search that ends in failure is counted too.
        queries << query;
        // Decoding is left to the real reader, so wrong shapes fail here with the reader's own
        // words.
        Result<QList<ServerData>> out = LoginReply::readServerList(reply);
        co_return out;
    }
};

class ServerDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        secure = std::make_shared<MemorySecureStorage>();
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()), secure);
        test::runTask(storage->init(true, false));
        // The hook notes the logo instead of loading it. It holds the fixture's address, so it
        // must not be called after the fixture is gone.
        hooks.prefetchLogo = [this](const QString& logo) { prefetched << logo; };
    }

    // A second call replaces the directory, which ends the reference returned by the first. With
    // the default pause of 0 ms a search has no typing delay to wait out.
    ServerDirectory& makeDirectory(std::chrono::milliseconds debounce = 0ms) {
        directory = std::make_unique<ServerDirectory>(ServerDirectoryDependencies{
            .service = service, .storage = storage, .accounts = accounts, .hooks = hooks, .searchDebounce = debounce});
        return *directory;
    }

    // Emitters made here share one flag that the fixture leaves true, so none of them goes stale
    // by itself.
    Emitter<AuthState> emitter() { return Emitter<AuthState>(&holder, live); }

    // A missing key reads as empty text, the same as a stored empty text.
    QString boxText(const QString& key) {
        return storage->read<QCborValue>(key).value_or(QCborValue()).toVariant().toString();
    }

    // Declared first and so destroyed last: the folder outlives the storage that has its files
    // there.
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStorage> secure;
    std::shared_ptr<HiveStorage> storage;
    // The order of these members matters: the service is built on the repository and the accounts
    // on the service, and the directory, declared after them, is destroyed before them.
    DirectoryAuthRepository repository;
    AuthService service{repository};
    AuthSessionHooks hooks;
    SavedAccounts accounts{service, nullptr, nullptr, hooks};
    QStringList prefetched;
    std::unique_ptr<ServerDirectory> directory;
    Cubit<AuthState> holder{AuthState{}};
    std::shared_ptr<bool> live = std::make_shared<bool>(true);
};

TEST_F(ServerDirectoryTest, AListBrandsTheSessionServerAndNoListKeepsWhatIsShown) {
    makeDirectory();
    AuthStateChange session;
    // The session holds its server id as text while the record carries the number 7. That record
    // comes second in the list, so taking the first one would brand the session with server 3.
    session.sessionServerId = QStringLiteral("7");
    holder.emitState(holder.state().copyWith(session));
    repository.reply = directoryReplyWith(directoryList(QJsonArray{
        directoryServer(3, "Other", "https://logos/3.png"), directoryServer(7, "Seven", " https://logos/7.png ")}));

    test::runTask(directory->search(SearchServer{"se", false}, emitter()));
    ASSERT_TRUE(holder.state().serverData);
    EXPECT_EQ(holder.state().serverData->size(), 2);
    // The reply has blanks around this logo; the state, the box and the prefetch must all get it
    // trimmed.
    EXPECT_EQ(holder.state().sessionServerLogo, "https://logos/7.png");
    EXPECT_FALSE(holder.state().serverSearchFailed);
    EXPECT_EQ(boxText("brakenvale_server_name"), "Seven");
    EXPECT_EQ(boxText("brakenvale_server_logo"), "https://logos/7.png");
    EXPECT_EQ(prefetched, QStringList{"https://logos/7.png"});
    // Taken before the failing rounds, so each of them is compared with the list of the good
    // reply.
    const auto shown = holder.state().serverData;

    struct Failed {
        const char* name;
        ApiParser<QJsonValue> reply;
    };
    ApiParser<QJsonValue> refused;
    refused.statusType = ApiResponseType::noInternet;
    refused.exception = QStringLiteral("Unable to reach the server.");
    // The first entry fails on its status. The other two report success and fail in decoding: one
    // is an array where an object is due, the other has the number 5 as a first name deep inside a
    // record.
    const Failed failures[] = {
        {"no answer", refused},
        {"not an object", directoryReplyWith(QJsonValue(QJsonArray{}))},
        {"a record of the wrong shape",
         directoryReplyWith(QJsonObject{
             {"data",
              QJsonObject{{"records", QJsonArray{QJsonObject{{"created_by", QJsonObject{{"first_name", 5}}}}}}}}})},
    };
    for (const Failed& f : failures) {
        SCOPED_TRACE(f.name);
        repository.reply = f.reply;
        // Decoding the reply directly first shows that it is a failure with words of its own,
        // before the search has to turn it into a flag.
        const Result<QList<ServerData>> fetched = LoginReply::readServerList(f.reply);
        ASSERT_TRUE(fetched.isFailure());
        EXPECT_FALSE(fetched.failure().message().isEmpty());

        test::runTask(directory->search(SearchServer{"se", false}, emitter()));
        EXPECT_TRUE(holder.state().serverSearchFailed);
        EXPECT_EQ(holder.state().serverData, shown) << "the list shown is kept";
        EXPECT_EQ(holder.state().sessionServerLogo, "https://logos/7.png");
    }
}

TEST_F(ServerDirectoryTest, AVoidedOrSupersededSearchFillsNothing) {
    // The pause must be above zero, so that a search is still waiting when it is voided or
    // superseded.
    makeDirectory(1ms);
    repository.reply = directoryReplyWith(directoryList(QJsonArray{directoryServer(7, "Seven", "")}));
    // A search that slips out in just one of the 200 rounds leaves its query behind and fails the
    // check after the loop.
    for (int round = 0; round < 200; ++round) {
        // Voided during the typing pause: never sent.
        QCoro::Task<> voided = directory->search(SearchServer{"voided", false}, emitter());
        // A QCoro task starts running when it is called, so this comes after the search has begun
        // and before its pause is over.
        directory->voidSearches();
        test::runTask(std::move(voided));

        // Superseded (the holder's emitter for it went inactive) during the pause: never sent.
        auto superseded = std::make_shared<bool>(true);
        // This search gets a flag of its own, so clearing it leaves the fixture's flag, and the
        // searches that use it, alone.
        QCoro::Task<> stale = directory->search(SearchServer{"stale", false}, Emitter<AuthState>(&holder, superseded));
        *superseded = false;
        test::runTask(std::move(stale));
    }
    EXPECT_TRUE(repository.queries.isEmpty());
    EXPECT_FALSE(holder.state().serverData);

    // Voiding ends the searches already waiting, not later ones: this one goes out and fills the
    // list.
    test::runTask(directory->search(SearchServer{"kept", false}, emitter()));
    EXPECT_EQ(repository.queries, QStringList{"kept"});
    ASSERT_TRUE(holder.state().serverData);
    EXPECT_EQ(holder.state().serverData->first().serverName, "Seven");
}

// The holder goes, and the directory with it, while the search waits out the typing pause: the
// search ends without touching either and is never sent.
TEST_F(ServerDirectoryTest, ASearchWhoseHolderGoesDuringThePauseIsNeverSent) {
    makeDirectory(1ms);
    repository.reply = directoryReplyWith(directoryList(QJsonArray{directoryServer(7, "Seven", "")}));
    // A holder apart from the fixture's, so it can be destroyed while the search waits.
    auto gone = std::make_unique<Cubit<AuthState>>(AuthState{});
    QCoro::Task<> waiting = directory->search(SearchServer{"gone", false}, Emitter<AuthState>(gone.get(), live));
    // The flag stays true here, so the search has to notice by other means that its holder and
    // directory are gone before it uses either.
    gone.reset();
    directory.reset();
    test::runTask(std::move(waiting));
    EXPECT_TRUE(repository.queries.isEmpty());
}

} // namespace

namespace {

// The search as the create-user wizard reads it: the servers found as the list reply holds them,
// an unreadable reply as a failure with its words.
TEST_F(ServerDirectoryTest, TheSearchCarriesTheServersFoundOrTheWordsOfItsFailure) {
    repository.reply = directoryReplyWith(
        directoryList(QJsonArray{directoryServer(7, "Seven", "https://logos/7.png"), directoryServer(9, "Nine", "")}));
    const auto listed = test::runTask(service.searchServers(true, QStringLiteral("n")));
    // Two checks are needed: first that the task gave a value at all, then that the value is a
    // success.
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->isOk());
    const QList<ServerData>& read = listed->value();
    // The expected list comes from the same reader, so this checks that the service passes the
    // servers on unchanged, not how they are decoded.
    const QList<ServerData> expected = LoginReply::readServerList(repository.reply).value();
    ASSERT_EQ(read.size(), 2);
    for (int i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].toJson(), expected[i].toJson());

    repository.reply = directoryReplyWith(QJsonValue(QJsonArray{}));
    const auto refused = test::runTask(service.searchServers(true, QStringLiteral("n")));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->isFailure());
    // The message names the JSON type that came instead, here the empty array.
    EXPECT_EQ(refused->failure().message(), "Server list API must return a JSON object (got array).");
}

} // namespace
