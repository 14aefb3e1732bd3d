/*
 * Checks the market watch's exchange rules by calling free functions with plain values and
 * comparing the results, so no server or running app takes part. Larger groups of inputs sit in
 * case tables, and SCOPED_TRACE names the failing entry. A name or role passes through loose text
 * matching before a rule decides, and how loose that matching is differs from rule to rule. The
 * tests share no state and can run in any order.
 */
#include "features/market_watch/domain/exchange_rules.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale {

namespace {

// Spaces, dashes, underscores and slashes are dropped and case is ignored before the name is
// compared, so " bi-na_ry / " becomes "binary". The comparison then takes the whole name:
// "BINARY2" and "NSEX" match nothing.
TEST(ExchangeRules, NameRules) {
    struct NameCase {
        const char* name;
        bool binary;
        bool cePe;
        bool withoutSelectAll;
    };
    // The two last flags are independent. "nse" has no select-all without being a CE/PE exchange,
    // "CEPE" and "BSECEPE" are the reverse, and "nse-ce/pe" is both.
    const NameCase cases[] = {
        {"BINARY", true, false, false},   {" bi-na_ry / ", true, false, false},
        {"Bi nary", true, false, false},  {"BINARY2", false, false, false},
        {"nse", false, false, true},      {"nse-ce/pe", false, true, true},
        {"Mcx_CE PE", false, true, true}, {"CEPE", false, true, false},
        {"BSECEPE", false, true, false},  {"NSEX", false, false, false},
        {"", false, false, false},        {"   ", false, false, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isBinaryExchange(name), c.binary);
        EXPECT_EQ(isCePeExchange(name), c.cePe);
        EXPECT_EQ(isExchangeWithoutSelectAll(name), c.withoutSelectAll);
    }
    // An absent name is answered with false, the same as a blank one, so a caller may pass an
    // exchange that is not chosen yet.
    EXPECT_FALSE(isBinaryExchange(std::nullopt));
    EXPECT_FALSE(isCePeExchange(std::nullopt));
    EXPECT_FALSE(isExchangeWithoutSelectAll(std::nullopt));
    // The watchlist name and the crypto check ignore case and outer spaces. Inner spaces still
    // count for crypto: "CRYP TO" is refused, although "Bi nary" passes the binary check.
    EXPECT_TRUE(isBinaryWatchlistName(QStringLiteral("  binary WATCHLIST ")));
    EXPECT_FALSE(isBinaryWatchlistName(QStringLiteral("Binary Watchlist 2")));
    EXPECT_TRUE(isCryptoExchange(QStringLiteral(" crypto ")));
    EXPECT_FALSE(isCryptoExchange(QStringLiteral("CRYP TO")));
}

// The option side is read from the end of the symbol in either case: CE answers to "call" and PE
// to "put".
TEST(ExchangeRules, OptionTypes) {
    EXPECT_TRUE(matchesCePeOptionType(QStringLiteral("NIFTY24000ce"), QStringLiteral("CALL")));
    EXPECT_TRUE(matchesCePeOptionType(QStringLiteral("NIFTY24000PE"), QStringLiteral(" put ")));
    EXPECT_FALSE(matchesCePeOptionType(QStringLiteral("NIFTY24000PE"), QStringLiteral("call")));
    EXPECT_FALSE(matchesCePeOptionType(QStringLiteral("NIFTY24000CE"), QStringLiteral("PUT")));
    // A type that is neither call nor put filters nothing, and neither does a missing or blank
    // one; "ANY" passes although it ends in neither CE nor PE.
    EXPECT_TRUE(matchesCePeOptionType(QStringLiteral("NIFTY24000CE"), QStringLiteral("straddle")));
    EXPECT_TRUE(matchesCePeOptionType(QStringLiteral("ANY"), std::nullopt));
    EXPECT_TRUE(matchesCePeOptionType(QStringLiteral("ANY"), QStringLiteral("  ")));
}

TEST(ExchangeRules, RetainHiddenSymbolsOfTheTab) {
    const QStringList tab{QStringLiteral(" A1CE"), QStringLiteral("B1PE"), QStringLiteral("c1ce"), QString(),
                          QStringLiteral("a1ce")};
    // Without visible keys the selection is returned as it is.
    EXPECT_EQ(retainHiddenCePeWatchlistSymbols(tab, {}, {QStringLiteral(" x ")}), QStringList{QStringLiteral(" x ")});
    // The hidden tab symbols (a1ce and c1ce: b1pe is visible) come first, each once, then the selection.
    const QStringList merged = retainHiddenCePeWatchlistSymbols(
        tab, {QStringLiteral("b1pe")}, {QStringLiteral("B1PE "), QStringLiteral("C1CE"), QStringLiteral(" ")});
    // Comparison ignores case and outer spaces, and the first spelling met is kept. "a1ce"
    // therefore repeats " A1CE" and is dropped, the selected "C1CE" is already there as "c1ce",
    // and the empty entries vanish.
    EXPECT_EQ(merged, (QStringList{QStringLiteral("A1CE"), QStringLiteral("c1ce"), QStringLiteral("B1PE")}));
}

TEST(ExchangeRules, ExchangeRecordsAndTheirOrder) {
    struct RecordCase {
        const char* json;
        ExchangeModel expected;
    };
    // Expected records start from a default one, so a case also fails when parsing alters a field
    // that its JSON does not mention.
    ExchangeModel defaults;
    ExchangeModel inactive = defaults;
    inactive.isActive = false;
    ExchangeModel full;
    full.id = 7;
    full.name = QStringLiteral("MCX");
    full.isDeleted = true;
    full.isBinaryTrade = true;
    full.sequence = 3;
    full.marketKind = QStringLiteral("EQUITY");
    ExchangeModel fromText = defaults;
    fromText.id = 12;
    fromText.sequence = 4;
    // Values are read leniently: "YES" and 1 count as true, numeric text as a number, and a null
    // is_binary_trade gives way to isBinaryTrade. Fractions differ by field: sequence 3.9 is cut
    // to 3, while id 12.5 is refused and leaves the default.
    const RecordCase cases[] = {
        {"{}", defaults},
        {R"({"is_active":"no"})", inactive},
        {R"({"is_active":2})", defaults},
        {R"({"is_active":null})", defaults},
        {R"({"id":7,"name":" MCX ","is_deleted":"YES","is_binary_trade":null,"isBinaryTrade":1,"sequence":3.9,"market_kind":" equity "})",
         full},
        {R"({"id":"12","sequence":"4","marketKind":"spot"})", fromText},
        {R"({"id":12.5,"sequence":"x"})", defaults},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ExchangeModel::fromJson(jsonObject(c.json)), c.expected);
    }

    auto named = [](const char* name, qint64 sequence) {
        ExchangeModel model;
        model.name = QString::fromUtf8(name);
        model.sequence = sequence;
        return model;
    };
    // Sequence decides first and the name breaks ties. "nse" stands before "bse" in the input with
    // the same sequence 2, so a sort that merely kept the input order would fail here.
    QList<ExchangeModel> list{named("nse", 2), named("Zed", 1), named("bse", 2), named("Alpha", 1)};
    sortExchangesBySequence(list);
    QStringList names;
    for (const ExchangeModel& model : list)
        names.append(model.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zed"), QStringLiteral("bse"),
                                  QStringLiteral("nse")}));
}

// Server and user must both match, each by its id or its name, ignoring case and outer spaces. A
// blank configured value matches nothing, not even an equally blank session value.
TEST(ExchangeRules, ReviewAccountAndRoles) {
    const QString user = QStringLiteral(" reviewer ");
    const QString server = QStringLiteral("Demo");
    EXPECT_TRUE(matchesAppleReviewAccount(user, server, {}, QStringLiteral("demo"), {}, QStringLiteral("REVIEWER")));
    // By ids instead of names.
    EXPECT_TRUE(matchesAppleReviewAccount(user, server, QStringLiteral("demo"), QStringLiteral("other"),
                                          QStringLiteral("reviewer"), QStringLiteral("someone")));
    EXPECT_FALSE(matchesAppleReviewAccount(user, server, {}, QStringLiteral("other"), {}, QStringLiteral("reviewer")));
    // Only one of the two configured: never a review session.
    EXPECT_FALSE(
        matchesAppleReviewAccount(user, QString(), {}, QStringLiteral("demo"), {}, QStringLiteral("reviewer")));
    EXPECT_FALSE(matchesAppleReviewAccount(QStringLiteral(" "), server, {}, QStringLiteral("demo"), {}, QString()));

    // The session overload must give the same answer as the one that takes separate values, with
    // both ids left unset here.
    ExchangeRuleSession session;
    session.userName = QStringLiteral("reviewer");
    session.serverName = QStringLiteral("DEMO");
    EXPECT_TRUE(isAppleReviewSession(session, user, server));
    // The exchange is hidden only when both conditions hold: the name is crypto and the flag is
    // set.
    EXPECT_TRUE(isMobileHiddenExchange(QStringLiteral("crypto"), true));
    EXPECT_FALSE(isMobileHiddenExchange(QStringLiteral("crypto"), false));
    EXPECT_FALSE(isMobileHiddenExchange(QStringLiteral("MCX"), true));

    // Without a role binary trading is denied. Seeing it and placing a trade are separate rights,
    // checked by separate functions.
    EXPECT_FALSE(sessionAllowsBinaryTrading(std::nullopt));
    EXPECT_TRUE(sessionAllowsBinaryTrading(QStringLiteral("client")));
    EXPECT_TRUE(sessionAllowsBinaryTrading(QStringLiteral("master")));
    EXPECT_TRUE(sessionAllowsBinaryPlaceTrade(QStringLiteral("client")));
    EXPECT_FALSE(sessionAllowsBinaryPlaceTrade(QStringLiteral("admin")));
    EXPECT_TRUE(sessionIsAdminOrSuperAdmin(QStringLiteral("superadmin")));
    EXPECT_FALSE(sessionIsAdminOrSuperAdmin(QStringLiteral("client")));
    // A null source yields a session without a role instead of a crash, and a missing role is what
    // the binary trading check above denies.
    EXPECT_EQ(readExchangeRuleSession(nullptr).role, std::nullopt);
}

} // namespace
} // namespace brakenvale
