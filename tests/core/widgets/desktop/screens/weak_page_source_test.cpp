// A screen's page source over a state it holds weakly: the load while the state lives, with or
// without the page number it asks for; the "closed" failure once the state is gone.
#include "core/widgets/desktop/screens/weak_page_source.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

struct SourceState {
    QString asked;
};

QCoro::Task<Result<ListPage<QString>>> loadPaged(std::shared_ptr<SourceState> state, ScreenFilters filters, int page) {
    state->asked = filters.value(QStringLiteral("symbol")) + u'@' + QString::number(page);
    ListPage<QString> out;
    out.rows = {state->asked};
    co_return Result<ListPage<QString>>(std::move(out));
}

QCoro::Task<Result<ListPage<QString>>> loadWhole(std::shared_ptr<SourceState> state, ScreenFilters filters) {
    state->asked = filters.value(QStringLiteral("symbol"));
    ListPage<QString> out;
    out.rows = {state->asked};
    out.hasNextPage = false;
    co_return Result<ListPage<QString>>(std::move(out));
}

TEST(WeakPageSource, LoadsWhileTheStateLivesAndIsClosedAfter) {
    auto state = std::make_shared<SourceState>();
    std::weak_ptr<SourceState> weak = state;
    auto paged = weakPageSource<QString>(weak, &loadPaged);
    auto whole = weakPageSource<QString>(weak, &loadWhole);
    ScreenFilters filters;
    filters.set(QStringLiteral("symbol"), QStringLiteral("GOLD"));

    const std::optional<Result<ListPage<QString>>> second = test::runTask(paged(filters, 2));
    ASSERT_TRUE(second && second->isOk());
    EXPECT_EQ(second->value().rows, std::vector<QString>{QStringLiteral("GOLD@2")});
    const std::optional<Result<ListPage<QString>>> all = test::runTask(whole(filters, 3));
    ASSERT_TRUE(all && all->isOk());
    EXPECT_EQ(state->asked, QStringLiteral("GOLD")); // a list read whole is not asked by page

    state.reset();
    using Source = std::function<QCoro::Task<Result<ListPage<QString>>>(ScreenFilters, int)>;
    for (const Source& source : {Source(paged), Source(whole)}) {
        const std::optional<Result<ListPage<QString>>> closed = test::runTask(source(filters, 1));
        ASSERT_TRUE(closed && closed->isFailure());
        EXPECT_EQ(closed->failure().message(), QStringLiteral("closed"));
    }
}

} // namespace
} // namespace brakenvale
