/*
 * Pins down how SymbolMatcher tells whether two instrument names mean the same thing. Names are
 * turned into keys, a pair of keys is graded exact, variant, loose or none, and a matcher built
 * for one wanted name keeps the best of the candidates offered to it. The grading is checked on
 * its own first, then the choice that rests on it, where a symbol known beforehand can rule a
 * candidate out.
 */
#include "core/utils/symbol_match.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using Strength = SymbolMatcher::Strength;

// Instruments whose names share a beginning: none of them ever stands for another.
const char* const kNamePairs[][2] = {
    {"GOLD", "GOLDM"},       {"GOLD", "GOLDPETAL"}, {"GOLD", "GOLDGUINEA"},    {"GOLDM", "GOLDPETAL"},
    {"GOLDM", "GOLDGUINEA"}, {"SILVER", "SILVERM"}, {"CRUDEOIL", "CRUDEOILM"}, {"NIFTY", "NIFTYBANK"},
};

TEST(SymbolMatcher, StrengthOfTwoNames) {
    struct Case {
        const char* wanted;
        const char* candidate;
        Strength strength;
    };
    // What follows the shared beginning decides: after GOLD, the digits of GOLD25DECFUT leave a
    // loose match, while the M of GOLDM25DECFUT makes it another instrument. An empty key matches
    // nothing, on either side.
    const Case cases[] = {
        {"GOLD", "GOLD", Strength::exact},
        {" gold m ", "GOLDM", Strength::exact}, // blanks and case do not count
        {"XAUUSD", "xauusd.s", Strength::variant},
        {"XAUUSD.S", "XAUUSD", Strength::variant},
        {"GOLD", "GOLD25DECFUT", Strength::loose},
        {"GOLD25DECFUT", "GOLD", Strength::loose},
        {"GOLD", "GOLD-I", Strength::loose},
        {"GOLD", "GOLDM25DECFUT", Strength::none},
        {"GOLDM", "GOLD25DEC", Strength::none},
        {"BANKNIFTY", "NIFTY", Strength::none},
        {"GOLD", "SILVER", Strength::none},
        {"", "GOLD", Strength::none},
        {"GOLD", "  ", Strength::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " / " + c.candidate);
        EXPECT_EQ(SymbolMatcher::strengthOfKeys(SymbolMatcher::key(QString::fromLatin1(c.wanted)),
                                                SymbolMatcher::key(QString::fromLatin1(c.candidate))),
                  c.strength);
    }
    // The pairs are already upper case without blanks, so they go in without key(). Both
    // directions are asked, as the longer name may be the wanted one or the candidate.
    for (const auto& pair : kNamePairs) {
        SCOPED_TRACE(std::string(pair[0]) + " / " + pair[1]);
        EXPECT_EQ(SymbolMatcher::strengthOfKeys(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1])),
                  Strength::none);
        EXPECT_EQ(SymbolMatcher::strengthOfKeys(QString::fromLatin1(pair[1]), QString::fromLatin1(pair[0])),
                  Strength::none);
    }
}

// Every name of a family among the candidates, in every order: each finds itself, whatever
// comes first.
TEST(SymbolMatcher, AnExactNameWinsInEveryOrder) {
    const QStringList family{"GOLD", "GOLDM", "GOLDPETAL", "GOLDGUINEA", "SILVER", "SILVERM", "CRUDEOIL", "CRUDEOILM"};
    for (const QString& wanted : family) {
        for (int rotation = 0; rotation < family.size(); ++rotation) {
            // Rotation 2 starts at GOLDPETAL and ends with GOLD, GOLDM, so over the eight
            // rotations each name stands once in each place.
            QStringList candidates = family.mid(rotation) + family.mid(0, rotation);
            SymbolMatcher matcher(wanted.toLower());
            for (int i = 0; i < candidates.size(); ++i)
                matcher.offer(i, candidates[i]);
            // Must stop the test when empty, since the next line dereferences the optional.
            ASSERT_TRUE(matcher.best());
            EXPECT_EQ(candidates[*matcher.best()], wanted);
            EXPECT_TRUE(matcher.hasExact());
        }
    }
}

TEST(SymbolMatcher, ALooseNameOnlyWithoutAnExactOneAndNeverAnotherSymbol) {
    SymbolMatcher loose(QStringLiteral("GOLD"));
    loose.offer(0, QStringLiteral("GOLDM"));
    loose.offer(1, QStringLiteral("GOLD25DECFUT"));
    loose.offer(2, QStringLiteral("Gold"), QStringLiteral("GOLD")); // a row's symbol and title
    // best() gives back the number passed to offer(), here 2: the exact name replaces the loose
    // one held since offer 1.
    EXPECT_EQ(loose.best(), 2);

    SymbolMatcher onlyLoose(QStringLiteral("GOLD"));
    onlyLoose.offer(0, QStringLiteral("GOLDM"));
    onlyLoose.offer(1, QStringLiteral("GOLD25DECFUT"));
    EXPECT_EQ(onlyLoose.best(), 1);
    EXPECT_EQ(onlyLoose.bestStrength(), Strength::loose);

    SymbolMatcher known(QStringLiteral("GOLD"));
    // Has to come before the offer: the same pair is graded loose in the matcher above, and only
    // the known symbol turns it into none.
    known.addKnownSymbol(QStringLiteral("GOLD25DECFUT")); // an instrument of its own on the exchange
    EXPECT_EQ(known.offer(0, QStringLiteral("GOLD25DECFUT")), Strength::none);
    EXPECT_FALSE(known.best());

    SymbolMatcher variantBeforeLoose(QStringLiteral("XAUUSD"));
    variantBeforeLoose.offer(0, QStringLiteral("XAUUSD-I"));
    variantBeforeLoose.offer(1, QStringLiteral("XAUUSD.S"));
    EXPECT_EQ(variantBeforeLoose.best(), 1);

    // A wanted name of blanks leaves an empty key, so no offer can become the best.
    SymbolMatcher empty(QStringLiteral("  "));
    EXPECT_TRUE(empty.isEmpty());
    empty.offer(0, QStringLiteral("GOLD"));
    EXPECT_FALSE(empty.best());
}

} // namespace
} // namespace brakenvale
