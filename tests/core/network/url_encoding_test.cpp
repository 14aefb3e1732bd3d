/*
 * Checks that form and path encoding each turn text into their own escaped form.
 */
#include "core/network/url_encoding.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(UrlEncoding, EncodersFollowTheirOwnRules) {
    struct Case {
        QString value;
        QString form;
        QString path;
    } cases[] = {
        {QStringLiteral("AZaz09-._~"), QStringLiteral("AZaz09-._~"), QStringLiteral("AZaz09-._~")},
        {QStringLiteral("a b"), QStringLiteral("a+b"), QStringLiteral("a%20b")},
        {QStringLiteral("!*'()"), QStringLiteral("%21%2A%27%28%29"), QStringLiteral("!*'()")},
        {QStringLiteral(",/?#&=+%"), QStringLiteral("%2C%2F%3F%23%26%3D%2B%25"),
         QStringLiteral("%2C%2F%3F%23%26%3D%2B%25")},
        {QStringLiteral("\u00e9\u20ac"), QStringLiteral("%C3%A9%E2%82%AC"), QStringLiteral("%C3%A9%E2%82%AC")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(UrlEncoding::formEncode(c.value), c.form);
        EXPECT_EQ(UrlEncoding::pathEncode(c.value), c.path);
    }
}

} // namespace
} // namespace brakenvale
