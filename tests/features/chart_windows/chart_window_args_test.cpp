/*
 * Checks the arguments that a chart window is started with, from their JSON text to the session
 * they leave in the window's store. Text is parsed, encoded and parsed again, turned into window
 * titles, compared with the current login and finally seeded into a store held in memory.
 * Throughout, blank optional texts count as absent, and a token that reads "null" counts as no
 * token.
 */
#include "core/network/api_environment_state.h"
#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_storage.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace brakenvale;

namespace {

// Secrets stay in memory, so no test touches the machine's own key store. The store is returned
// only after init has run to its end, so callers can save and read at once.
std::shared_ptr<HiveStorage> windowStore() {
    auto store = std::make_shared<HiveStorage>(nullptr, std::make_shared<MemorySecureStorage>());
    test::runTask(store->init(false, true));
    return store;
}

} // namespace

TEST(ChartWindowArgs, ParsingTable) {
    struct Case {
        const char* text;
        bool parses;
        const char* kind;
        const char* symbol;
    };
    // A symbol is required, is trimmed, and may be a number. An unknown businessId rejects the
    // text even when kind is valid, whereas an unknown kind falls back to calyxo_chart. When both
    // are known, kind decides.
    const Case cases[] = {
        {"", false, "", ""},
        {"   ", false, "", ""},
        {"{}", false, "", ""},
        {"[]", false, "", ""},
        {"not json", false, "", ""},
        {R"({"symbol":"   "})", false, "", ""},
        {R"({"symbol":" nifty "})", true, "calyxo_chart", "nifty"},
        {R"({"symbol":123})", true, "calyxo_chart", "123"},
        {R"({"businessId":"binary_trade","symbol":"X"})", true, "binary_trade", "X"},
        {R"({"businessId":"calyxo_chart","kind":"binary_trade","symbol":"X"})", true, "binary_trade", "X"},
        {R"({"businessId":"other","kind":"calyxo_chart","symbol":"X"})", false, "", ""},
        {R"({"kind":"anything","symbol":"X"})", true, "calyxo_chart", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto args = ChartWindowArgs::tryParse(QString::fromUtf8(c.text));
        // A mismatch ends the test here, so the checks below never read a result that isn't there.
        ASSERT_EQ(args.has_value(), c.parses);
        if (!args)
            continue;
        EXPECT_EQ(args->kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(args->symbol, QString::fromUtf8(c.symbol));
    }
}

TEST(ChartWindowArgs, LoggedInFlagAndBlankTexts) {
    struct Case {
        const char* flag;
        std::optional<bool> expected;
    };
    // Text is compared without regard to case, and any other text than true gives false. Only null
    // leaves the flag unset; the number 1 is a definite false.
    const Case cases[] = {{"true", true},     {"false", false},       {"\"TRUE\"", true},
                          {"\"yes\"", false}, {"null", std::nullopt}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // The flag goes in without quotes of its own, so each case keeps its JSON type: true stays
        // a boolean and "TRUE" a text.
        const auto args = ChartWindowArgs::tryParse(
            QStringLiteral(R"({"symbol":"A","isLoggedIn":%1,"title":"  "})").arg(QString::fromUtf8(c.flag)));
        ASSERT_TRUE(args);
        EXPECT_EQ(args->isLoggedIn, c.expected);
        EXPECT_EQ(args->title, std::nullopt) << "a blank optional text counts as absent";
    }
}

TEST(ChartWindowArgs, EncodeWritesTheKeysInOrderAndRoundTrips) {
    ChartWindowArgs args = ChartWindowArgs::forChart(QStringLiteral(" BTC "));
    args.kind = QString::fromLatin1(ChartWindowArgs::kBinaryTrade);
    args.title = QStringLiteral("Bitcoin");
    args.exchange = QStringLiteral("  ");
    args.authToken = QStringLiteral("tok");
    args.isLoggedIn = true;
    args.userId = QStringLiteral("7");
    args.sessionStamp = QStringLiteral("s-1");
    const QString text = args.encode();
    // The businessId stays calyxo_chart for a binary trade as well, and kind tells the two apart.
    // The blank exchange is left out and the symbol is written without its blanks.
    EXPECT_EQ(text,
              QStringLiteral(R"({"businessId":"calyxo_chart","kind":"binary_trade","symbol":"BTC","title":"Bitcoin",)"
                             R"("authToken":"tok","isLoggedIn":true,"userId":"7","sessionStamp":"s-1"})"));
    auto parsed = ChartWindowArgs::tryParse(text);
    ASSERT_TRUE(parsed);
    // Encoding trimmed the text but left args as it was, so the symbol and the blank exchange are
    // brought in line before the two are compared.
    args.symbol = QStringLiteral("BTC");
    args.exchange.reset();
    EXPECT_EQ(*parsed, args);

    // A login flag that was never set is left out, because writing false would claim that the user
    // is signed out.
    ChartWindowArgs bare = ChartWindowArgs::forChart(QStringLiteral("A"));
    EXPECT_FALSE(QJsonDocument::fromJson(bare.encode().toUtf8()).object().contains(QStringLiteral("isLoggedIn")));
}

TEST(ChartWindowArgs, TitlesAndResolvedUserName) {
    ChartWindowArgs args = ChartWindowArgs::forChart(QStringLiteral("NIFTY"));
    args.title = QStringLiteral("Nifty 50");
    EXPECT_EQ(args.windowTitle(), QStringLiteral("Brakenvale Chart - Nifty 50"));
    args.userId = QStringLiteral("42");
    // A user id replaces the chart's title altogether, and a user name, once known, is added
    // behind it.
    EXPECT_EQ(args.windowTitle(), QStringLiteral("42"));
    args.userData = QStringLiteral(R"({"username":"  ravi  "})");
    EXPECT_EQ(args.resolvedUserName(), QStringLiteral("ravi"));
    EXPECT_EQ(args.windowTitle(), QStringLiteral("42 - ravi"));
    // User data that can't be read gives an empty name and no failure, so a title can still be
    // made.
    args.userData = QStringLiteral("not json");
    EXPECT_EQ(args.resolvedUserName(), QString());
    args.authToken = QStringLiteral("secret-token");
    EXPECT_FALSE(args.windowTitle().contains(QStringLiteral("secret-token")));

    EXPECT_EQ(ChartWindowArgs::binaryWindowTitle(QStringLiteral("EURUSD.fxy"), QString()),
              QStringLiteral("Brakenvale Binary - EURUSD.fxy"));
    // An ending of one or two letters after the dot is cut, as here and with X.ab below, while the
    // three letters of .fxy stay.
    EXPECT_EQ(ChartWindowArgs::binaryWindowTitle(QStringLiteral("EURUSD.b"), QString()),
              QStringLiteral("Brakenvale Binary - EURUSD"));
    EXPECT_EQ(ChartWindowArgs::binaryWindowTitle(QString(), QString()), QStringLiteral("Brakenvale Binary"));
    // The trimmed user name takes the place of the usual "Brakenvale Binary" in front of the
    // symbol.
    EXPECT_EQ(ChartWindowArgs::binaryWindowTitle(QStringLiteral("X.ab"), QStringLiteral(" ann ")),
              QStringLiteral("ann - X"));
    EXPECT_EQ(ChartWindowArgs::forChart(QStringLiteral("  ")).symbolLabel(), QStringLiteral("Chart"));
}

TEST(ChartWindowArgs, MatchingTheCurrentLogin) {
    ChartWindowArgs args = ChartWindowArgs::forChart(QStringLiteral("A"));
    args.authToken = QStringLiteral("tok");
    args.isLoggedIn = true;
    args.userId = QStringLiteral("7");
    const std::optional<QString> token = QStringLiteral("tok");
    struct Case {
        const char* name;
        std::optional<QString> argsStamp;
        std::optional<QString> token;
        bool loggedIn;
        std::optional<QString> stamp;
        std::optional<QString> userId;
        bool matches;
    };
    // Being signed out or having the token "null" rules out a match first. If the window has a
    // stamp, the stamps decide alone, so even another token matches under the same stamp. Only
    // without stamps do token and user id count.
    const Case cases[] = {
        {"signed out", std::nullopt, token, false, std::nullopt, std::nullopt, false},
        {"token null", std::nullopt, QStringLiteral("null"), true, std::nullopt, std::nullopt, false},
        {"same stamp", QStringLiteral("s1"), QStringLiteral("other"), true, QStringLiteral("s1"), std::nullopt, true},
        {"another stamp", QStringLiteral("s0"), token, true, QStringLiteral("s1"), std::nullopt, false},
        {"stamp only on the window", QStringLiteral("s0"), token, true, std::nullopt, std::nullopt, false},
        {"no stamps, same token and user", std::nullopt, token, true, std::nullopt, QStringLiteral("7"), true},
        {"no stamps, another user", std::nullopt, token, true, std::nullopt, QStringLiteral("8"), false},
        {"no stamps, another token", std::nullopt, QStringLiteral("tok2"), true, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartWindowArgs window = args;
        // The cases share one window and differ on its side only in the stamp, so a copy is
        // changed and the original stays as it is.
        window.sessionStamp = c.argsStamp;
        EXPECT_EQ(window.matchesLiveSession(c.token, c.loggedIn, c.stamp, c.userId), c.matches);
    }
    // The login flag is still true here, but without a usable token there is no session to
    // compare.
    ChartWindowArgs nullToken = args;
    nullToken.authToken = QStringLiteral("null");
    EXPECT_FALSE(nullToken.hasSessionSnapshot());
    EXPECT_FALSE(nullToken.matchesLiveSession(token, true, std::nullopt, std::nullopt));
}

TEST(ChartWindowArgs, SeedingWritesTheSessionAndANullTokenOnlyClears) {
    auto store = windowStore();
    // An earlier session has to be in the store first; otherwise the checks for absent values
    // would pass without anything being cleared.
    test::runTask(store->save(QStringLiteral("brakenvale_is_logged_in"), QCborValue(true)));
    test::runTask(store->save(QStringLiteral("brakenvale_auth_token"), QStringLiteral("old")));
    ApiEnvironmentState environment;

    auto nullToken = ChartWindowArgs::tryParse(
        QStringLiteral(R"({"symbol":"A","authToken":"null","isLoggedIn":true,"userId":"7","apiEnvironment":"uat"})"));
    ASSERT_TRUE(nullToken);
    // The old token and login flag go, and the user id 7 is not written although the arguments
    // carry it. The API environment doesn't depend on the token: it is stored and also set on the
    // object passed in.
    test::runTask(nullToken->seedSessionInto(*store, &environment));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_auth_token")), std::nullopt);
    EXPECT_EQ(store->read<bool>(QStringLiteral("brakenvale_is_logged_in")), std::nullopt);
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_id")), std::nullopt);
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_api_environment")), QStringLiteral("uat"));
    EXPECT_EQ(environment.current(), ApiEnvironment::uat);
    EXPECT_FALSE(ChartWindowArgs::hiveHasAccessToken(store.get()));

    // The user data is itself a JSON text inside the JSON, hence the escaped quotes. The blanks
    // round the token must be gone once it is stored.
    auto signedIn = ChartWindowArgs::tryParse(
        QStringLiteral(R"({"symbol":"A","authToken":" tok ","refreshToken":"ref","isLoggedIn":true,"userId":"7",)"
                       R"("userData":"{\"userName\":\"ravi\"}","profileId":"p9"})"));
    ASSERT_TRUE(signedIn);
    test::runTask(signedIn->seedSessionInto(*store, &environment));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_auth_token")), QStringLiteral("tok"));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_refresh_token")), QStringLiteral("ref"));
    EXPECT_EQ(store->read<bool>(QStringLiteral("brakenvale_is_logged_in")), true);
    // The name is taken out of the user data, here under "userName"; the title test above reads it
    // under "username", so both spellings have to work.
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_user_name")), QStringLiteral("ravi"));
    EXPECT_EQ(store->read<QString>(QStringLiteral("brakenvale_profile_id")), QStringLiteral("p9"));
    EXPECT_TRUE(ChartWindowArgs::hiveHasAccessToken(store.get()));
    // Without a store the answer is simply no, so callers may ask before one exists.
    EXPECT_FALSE(ChartWindowArgs::hiveHasAccessToken(nullptr));
}
