#include "core/utils/side_by_side.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Each item's list mapped side by side again inside the outer map, as a tree's branches are.
QList<int> sums(const QList<QList<int>>& lists, QThreadPool* pool) {
    return mappedSideBySide(
        lists,
        [pool](const QList<int>& list) {
            int sum = 0;
            for (const int doubled : mappedSideBySide(
                     list, [](int n) { return 2 * n; }, pool))
                sum += doubled;
            return sum;
        },
        pool);
}

// Called from a thread of the pool it maps on, nested, on pools too small for every waiting
// thread to have another: it ends, with every item mapped once in the items' order.
TEST(SideBySide, NestedOnAPoolsOwnThreadsEndsWithEveryItemInOrder) {
    QList<QList<int>> lists;
    QList<int> expected;
    for (int i = 0; i < 40; ++i) {
        QList<int> list;
        for (int n = 0; n < (i % 3 == 0 ? 500 : i); ++n)
            list.append(i + n);
        int sum = 0;
        for (const int n : list)
            sum += 2 * n;
        lists.append(list);
        expected.append(sum);
    }
    for (const int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        QFuture<QList<int>> mapping = QtConcurrent::run(&pool, [&lists, &pool] { return sums(lists, &pool); });
        // Microseconds of work: the long bound only tells a thread waiting on itself.
        QDeadlineTimer bound(std::chrono::minutes(2));
        while (!mapping.isFinished() && !bound.hasExpired())
            QThread::msleep(2);
        ASSERT_TRUE(mapping.isFinished()) << "a thread waits on work that has no thread";
        EXPECT_EQ(mapping.result(), expected);
    }
}

TEST(SideBySide, AnEmptyListAndASingleItem) {
    EXPECT_TRUE(mappedSideBySide(QList<int>{}, [](int n) { return n; }).isEmpty());
    EXPECT_EQ(mappedSideBySide(QList<int>{7}, [](int n) { return QString::number(n); }), QStringList{"7"});
}

} // namespace
} // namespace brakenvale
