/*
 * Checks how loosely written version text becomes a list of number parts plus a build, and how two
 * such identities are ordered. Table rows go through AppVersionIdentity::parse and are then read
 * back or compared; one last check goes the other way, from separate version and build strings to
 * joined text.
 */
#include "features/app_version/domain/app_version_identity.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(AppVersionIdentityTest, ParsesLeniently) {
    struct Case {
        const char* text;
        QList<qint64> parts;
        qint64 build;
        bool valid;
    };
    // Unreadable parts become 0 instead of failing the parse: "x2.1" gives {0, 1}, and so does a
    // first part too large for qint64, while "2rc" keeps its 2. A nonzero build is enough to make
    // "+7" valid, but "0.0.0" is not.
    const Case cases[] = {
        {"1.2.3", {1, 2, 3}, 0, true},        {"x2.1", {0, 1}, 0, true},
        {"1.2rc.4", {1, 2, 4}, 0, true},      {" 1.4.2+17 ", {1, 4, 2}, 17, true},
        {"+7", {0}, 7, true},                 {"", {0}, 0, false},
        {"abc", {0}, 0, false},               {"1.0+45+6", {1, 0}, 45, true},
        {"99999999999999999999.1", {0, 1}, 0, true}, {"0.0.0", {0, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto identity = AppVersionIdentity::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(identity.parts(), c.parts);
        EXPECT_EQ(identity.build(), c.build);
        EXPECT_EQ(identity.isValid(), c.valid);
    }
}

TEST(AppVersionIdentityTest, ComparesPartByPartThenByBuild) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Absent parts count as 0, and the build decides only once the parts tie, so "1.2.0+5" beats
    // "1.2+4". Parts compare as numbers, which puts 1.10 above 1.9.
    const Case cases[] = {
        {"1.2", "1.2.0", 0},   {"1.2.0+5", "1.2+4", 1}, {"1.10", "1.9", 1},
        {"1.9.9", "2", -1},    {"1.2.0.1", "1.2", 1},   {"3+1", "3+2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto a = AppVersionIdentity::parse(QString::fromUtf8(c.a));
        const auto b = AppVersionIdentity::parse(QString::fromUtf8(c.b));
        const int result = a.compareTo(b);
        // Only the sign of compareTo matters here, so the result is reduced to -1, 0 or 1 first.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        EXPECT_EQ(a.isNewerThan(b), c.sign > 0);
        if (c.sign == 0) {
            EXPECT_EQ(a, b);
            // "1.2" and "1.2.0" are equal with part lists of different length, so the hash must
            // not depend on trailing zeros.
            EXPECT_EQ(qHash(a), qHash(b));
        }
    }
    EXPECT_EQ(AppVersionIdentity::fromVersionAndBuild(QStringLiteral("1.4.2"), QStringLiteral("17")).toString(),
              QStringLiteral("1.4.2+17"));
}

} // namespace
} // namespace brakenvale
