/*
 * Runs a OneGetSource over a made-up fetch that returns a chosen status, and checks that the
 * address built from the arguments is asked once and that the reader turns the reply into a value
 * or a failure. The source takes the fetch, the address builder and the reader in that order; no
 * server or request layer takes part.
 */
#include "core/network/one_get_source.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// A page source as the report sources are: a group and a page make the address, and the reader
// is handed the reply with the same group and page.
using PageSource = OneGetSource<QString, QString, int>;

Result<QString> readPage(const ApiResponse& reply, const QString& group, const int& page) {
    // A status other than 200 ends as a failure naming it, so 500 gives "refused 500" and the
    // reply's data is not read.
    if (reply.status() != 200)
        return ServerFailure(QStringLiteral("refused %1").arg(reply.status()));
    return QString(reply.data.toString() + QStringLiteral(" of %1 page %2").arg(group).arg(page));
}

TEST(OneGetSourceTest, AsksTheAddressOfItsArgumentsAndReadsTheReplyWithThem) {
    struct Case {
        int status;
        bool read;
        QString outcome;
    };
    const Case cases[] = {
        {200, true, QStringLiteral("rows of weekly page 3")},
        {500, false, QStringLiteral("refused 500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        QStringList asked;
        PageSource source(
            [&asked, status = c.status](QString url) -> QCoro::Task<ApiResponse> {
                asked.append(url);
                ApiResponse reply;
                reply.statusCode = status;
                reply.data = QStringLiteral("rows");
                co_return reply;
            },
            [](const QString& group, const int& page) {
                return QString(group + QStringLiteral("?page=") + QString::number(page));
            },
            readPage);

        const auto result = runTask(source.fetch(QStringLiteral("weekly"), 3));
        // The outer result must hold something before the inner Result can be asked for its value
        // or failure.
        ASSERT_TRUE(result);
        EXPECT_EQ(asked, QStringList{QStringLiteral("weekly?page=3")});
        ASSERT_EQ(!result->isFailure(), c.read);
        EXPECT_EQ(c.read ? result->value() : result->failure().message(), c.outcome);
    }
}

} // namespace
} // namespace brakenvale::test
