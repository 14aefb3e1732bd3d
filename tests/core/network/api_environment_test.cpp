/*
 * Checks how text in env-file form becomes the addresses the client talks to. A small text is
 * parsed into an ApiEnvironmentState, and Url, LegalUrls and WebsocketUrls are built over that
 * state and asked for their strings. ApiEnvironmentStore links the state to a stored choice:
 * applySaved brings the stored key into the state, save writes the key and selects it, and a
 * production lock overrules both. Its coroutines are driven to their end with runTask. The store
 * class gets the state as a raw pointer, so the test keeps ownership and the state has to outlive
 * it.
 */
#include "core/network/api.h"
#include "core/network/api_environment.h"
#include "core/network/api_environment_state.h"
#include "core/network/api_environment_store.h"
#include "core/network/legal_urls.h"
#include "core/network/url.h"
#include "core/network/websocket_urls.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

using test::runTask;

// The caller owns the state, and its heap address stays fixed for the objects built over it.
// Nothing but the file is set, so the selection is still the initial one, production.
std::unique_ptr<ApiEnvironmentState> stateWith(const QString& envText) {
    auto state = std::make_unique<ApiEnvironmentState>();
    state->setEnvFile(EnvFile::parse(envText));
    return state;
}

TEST(ApiEnvironment, ReadEnvStripsQuotesLeniently) {
    const auto state = stateWith(QStringLiteral(
        "DOUBLE=\"https://a.example\"\n"
        "SINGLE='https://b.example'\n"
        "TWICE=\"'https://c.example'\"\n"
        "OPENING=\"https://d.example\n"
        "CLOSING=https://e.example'\n"
        "QUOTES_ONLY=\"\"\n"
        "INNER=\"  spaced  \"\n"
        "EMPTY=\n"));
    // TWICE loses its double quotes and then the single ones inside them; OPENING and CLOSING lose
    // their one quote although it has no partner; INNER also loses the blanks within its quotes.
    // QUOTES_ONLY and EMPTY have nothing left after that, so they give the fallback "fb", just as
    // the missing key ABSENT does.
    struct Case {
        const char* key;
        QString expected;
    } cases[] = {
        {"DOUBLE", QStringLiteral("https://a.example")}, {"SINGLE", QStringLiteral("https://b.example")},
        {"TWICE", QStringLiteral("https://c.example")},  {"OPENING", QStringLiteral("https://d.example")},
        {"CLOSING", QStringLiteral("https://e.example")}, {"QUOTES_ONLY", QStringLiteral("fb")},
        {"INNER", QStringLiteral("spaced")},              {"EMPTY", QStringLiteral("fb")},
        {"ABSENT", QStringLiteral("fb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(state->readEnv(QString::fromLatin1(c.key), QStringLiteral("fb")), c.expected);
    }
    // Without an env file a lookup does not fail: readEnv gives the caller's fallback and url()
    // gives an empty string.
    ApiEnvironmentState unloaded;
    EXPECT_EQ(unloaded.readEnv(QStringLiteral("DOUBLE"), QStringLiteral("fb")), QStringLiteral("fb"));
    EXPECT_EQ(unloaded.url(ApiEnvironment::prod), QString());
}

// The lock accepts true, yes and 1, compared after quotes and outer blanks are gone, and "TRUE"
// counts as true. The value "on" does not lock, nor does an empty or missing one. The login
// selector is shown exactly when the lock is off.
TEST(ApiEnvironment, ProductionLock) {
    struct Case {
        const char* line;
        bool locked;
    } cases[] = {
        {"isProdTrue=TRUE", true}, {"isProdTrue=  yes  ", true}, {"isProdTrue=1", true},
        {"isProdTrue=\"true\"", true}, {"isProdTrue=on", false}, {"isProdTrue=0", false},
        {"isProdTrue=no", false},  {"isProdTrue=", false},       {"OTHER=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto state = stateWith(QString::fromLatin1(c.line));
        EXPECT_EQ(state->isProdTrue(), c.locked);
        EXPECT_EQ(state->showLoginEnvironmentSelector(), !c.locked);
        // Stage is selected first because production is the starting value and would prove
        // nothing. With isProdTrue=1 the call moves the state to prod; with isProdTrue=0 it has to
        // leave stage alone.
        state->setCurrent(ApiEnvironment::stage);
        state->lockToProdIfNeeded();
        EXPECT_EQ(state->current(), c.locked ? ApiEnvironment::prod : ApiEnvironment::stage);
    }
}

TEST(ApiEnvironment, NamesAndStoredForms) {
    // The printed form carries the type's name, while the stored form is the bare "uat", so the
    // two cannot be exchanged.
    EXPECT_EQ(toString(ApiEnvironment::uat), QStringLiteral("ApiEnvironment.uat"));
    EXPECT_EQ(apiEnvironmentFromStorageKey(QStringLiteral("uat")), ApiEnvironment::uat);
    EXPECT_EQ(apiEnvironmentFromStorageKey(QStringLiteral("stage")), ApiEnvironment::stage);
    // Stored keys match in exact case. An unknown, empty or absent key gives nullopt instead of a
    // default, which leaves the fallback to the caller.
    EXPECT_EQ(apiEnvironmentFromStorageKey(QStringLiteral("UAT")), std::nullopt);
    EXPECT_EQ(apiEnvironmentFromStorageKey(QString()), std::nullopt);
    EXPECT_EQ(apiEnvironmentFromStorageKey(std::nullopt), std::nullopt);
}

TEST(ApiEnvironmentStore, AppliesAndSavesUnlessLocked) {
    struct Case {
        const char* name;
        const char* env;
        std::optional<QString> saved;
        // The row with "UAT" ends at prod because that key is not recognised, the same result as
        // having nothing saved. In the locked row "stage" is a valid key, yet the lock wins.
        ApiEnvironment afterApply;
    } cases[] = {
        {"saved uat", "", QStringLiteral("uat"), ApiEnvironment::uat},
        {"capitals not recognised", "", QStringLiteral("UAT"), ApiEnvironment::prod},
        {"nothing saved", "", std::nullopt, ApiEnvironment::prod},
        {"lock ignores saved", "isProdTrue=true", QStringLiteral("stage"), ApiEnvironment::prod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = stateWith(QString::fromLatin1(c.env));
        auto store = std::make_shared<InMemoryEnvironmentStore>(c.saved);
        // The state is declared before this object and so is destroyed after it, which keeps the
        // raw pointer valid.
        ApiEnvironmentStore environments(state.get(), store);
        ASSERT_TRUE(runTask(environments.applySaved()).has_value());
        EXPECT_EQ(state->current(), c.afterApply);
    }

    const auto open = stateWith(QString());
    auto store = std::make_shared<InMemoryEnvironmentStore>();
    // The temporary store object lives until the end of the full expression, so it is still there
    // while runTask runs the save.
    ASSERT_TRUE(runTask(ApiEnvironmentStore(open.get(), store).save(ApiEnvironment::stage)).has_value());
    EXPECT_EQ(store->value(), QStringLiteral("stage"));
    EXPECT_EQ(open->current(), ApiEnvironment::stage);

    const auto locked = stateWith(QStringLiteral("isProdTrue=1"));
    locked->setCurrent(ApiEnvironment::uat);
    auto untouched = std::make_shared<InMemoryEnvironmentStore>();
    // Saving under the lock still completes normally, but writes nothing and puts the selection
    // back to prod, even though uat was asked for.
    ASSERT_TRUE(runTask(ApiEnvironmentStore(locked.get(), untouched).save(ApiEnvironment::uat)).has_value());
    EXPECT_EQ(untouched->writeCount(), 0);
    EXPECT_EQ(locked->current(), ApiEnvironment::prod);
}

TEST(ApiEnvironmentStore, EveryReadOfTheMemoryStoreGivesTheSavedValue) {
    InMemoryEnvironmentStore store(QStringLiteral("uat"));
    // Reading must not use up the value: an implementation that moved it out would pass the first
    // round and fail the second.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto read = runTask(store.read());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, std::optional<QString>(QStringLiteral("uat")));
    }
    EXPECT_EQ(store.value(), QStringLiteral("uat"));

    // The environment applied at every start of an engine over the same store.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto state = stateWith(QString());
        auto shared = std::make_shared<InMemoryEnvironmentStore>(QStringLiteral("stage"));
        ApiEnvironmentStore environments(state.get(), shared);
        ASSERT_TRUE(runTask(environments.applySaved()).has_value());
        // A second apply over the same store has to find "stage" again, and the stored value is
        // checked afterwards in case a read emptied it.
        ASSERT_TRUE(runTask(environments.applySaved()).has_value());
        EXPECT_EQ(state->current(), ApiEnvironment::stage);
        EXPECT_EQ(shared->value(), QStringLiteral("stage"));
    }
}

TEST(ApiEnvironment, EnvironmentSwitchTakesEffectOnNextUrl) {
    const auto state = stateWith(QStringLiteral("Live_URL=https://live.example\nUAT_URL=https://uat.example/\n"));
    // One Url object serves the whole test: it looks at the state on each api() call, so
    // setCurrent takes effect without building it anew.
    const Url url(*state);
    EXPECT_EQ(url.api().at(QStringLiteral("/auth/login")), QStringLiteral("https://live.example/api/v1/auth/login"));
    state->setCurrent(ApiEnvironment::uat);
    // The base is joined as written. UAT_URL ends in a slash and the path begins with one, hence
    // the double slash.
    EXPECT_EQ(url.api().at(QStringLiteral("/auth/login")), QStringLiteral("https://uat.example//api/v1/auth/login"));
    state->setCurrent(ApiEnvironment::stage);
    // Stage has no address in this env text, so its base is empty and the path alone remains.
    EXPECT_EQ(url.api().at(QStringLiteral("/auth/login")), QStringLiteral("/api/v1/auth/login"));
    EXPECT_EQ(Url::dbtName(), QStringLiteral("manage_acc"));
}

TEST(ApiEnvironment, LegalLinksAndReviewAccount) {
    const auto state = stateWith(QStringLiteral(
        "PRIVACY_URL='https://p.example'\nTERMS_URL=https://t.example\napple_server=srv\napple_user=\"review\"\n"));
    const LegalUrls legal(*state);
    EXPECT_EQ(legal.privacyPolicy(), QStringLiteral("https://p.example"));
    EXPECT_EQ(legal.termsAndConditions(), QStringLiteral("https://t.example"));
    // No key for the download link was given, so it comes back empty and not as an error.
    EXPECT_EQ(legal.appDownload(), QString());
    EXPECT_EQ(state->appleServer(), QStringLiteral("srv"));
    EXPECT_EQ(state->appleUser(), QStringLiteral("review"));
}

TEST(WebsocketUrls, BuiltFromLiveDataBase) {
    struct Case {
        const char* base;
        QString prices;
        // The stream and surveillance addresses take just scheme, host and port from the base, so
        // "/x?y=1#z" is dropped. An empty base leaves their bare paths, though the price address
        // is then empty.
        QString stream;
        QString surveillance;
    } cases[] = {
        {"https://feed.example:8443/", QStringLiteral("wss://feed.example:8443/api/v1/ws/market"),
         QStringLiteral("wss://feed.example:8443/ws/v1/stream"), QStringLiteral("wss://feed.example:8443/ws/v1/surveillance")},
        {"feed.example:9000", QStringLiteral("ws://feed.example:9000/api/v1/ws/market"),
         QStringLiteral("ws://feed.example:9000/ws/v1/stream"), QStringLiteral("ws://feed.example:9000/ws/v1/surveillance")},
        {"wss://feed.example/feed", QStringLiteral("wss://feed.example/feed"), QStringLiteral("wss://feed.example/ws/v1/stream"),
         QStringLiteral("wss://feed.example/ws/v1/surveillance")},
        {"http://127.0.0.1:7000/x?y=1#z", QStringLiteral("ws://127.0.0.1:7000/x?y=1#z"),
         QStringLiteral("ws://127.0.0.1:7000/ws/v1/stream"), QStringLiteral("ws://127.0.0.1:7000/ws/v1/surveillance")},
        // Capitals are not a recognised scheme: "ws://" goes in front, and the parsed host is "https".
        {"HTTPS://feed.example", QStringLiteral("ws://HTTPS://feed.example"), QStringLiteral("ws://https/ws/v1/stream"),
         QStringLiteral("ws://https/ws/v1/surveillance")},
        {"ws://[::1]:7000", QStringLiteral("ws://[::1]:7000/api/v1/ws/market"), QStringLiteral("ws://[::1]:7000/ws/v1/stream"),
         QStringLiteral("ws://[::1]:7000/ws/v1/surveillance")},
        {"", QString(), QStringLiteral("/ws/v1/stream"), QStringLiteral("/ws/v1/surveillance")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The live socket key is the one read because the state is still at production. In the
        // last row the key is present with an empty value.
        const auto state = stateWith(QStringLiteral("Live_Socket_URL=") + QString::fromLatin1(c.base));
        const WebsocketUrls urls(*state);
        EXPECT_EQ(urls.url(), c.prices);
        EXPECT_EQ(urls.streamUrl(), c.stream);
        EXPECT_EQ(urls.surveillanceUrl(), c.surveillance);
    }
}

} // namespace
} // namespace brakenvale
