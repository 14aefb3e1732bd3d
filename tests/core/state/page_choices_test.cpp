#include "core/state/page_choices.h"

#include "core/state/cubit.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

struct PageState {
    QString search{};
    bool operator==(const PageState&) const = default;
};
using PageHolder = Cubit<PageState>;

std::function<std::shared_ptr<PageHolder>()> counted(int& made) {
    return [&made] {
        ++made;
        return std::make_shared<PageHolder>(PageState{});
    };
}

// A page built again while its tab is open takes the holder it left, with what it holds; once the
// tab was open and is closed, the holder is closed and the next build starts afresh.
TEST(PageChoices, APagesHolderLastsWhileItsTabIsOpen) {
    PageChoices choices;
    int made = 0;
    std::shared_ptr<PageHolder> first = choices.keptHolder<PageHolder>(QStringLiteral("/bans"), counted(made));
    first->emitState(PageState{QStringLiteral("GOLD")});

    // Built before its chip shows: not yet open, and kept.
    choices.keepHoldersOf({QStringLiteral("/trades")});
    EXPECT_EQ(choices.keptHolder<PageHolder>(QStringLiteral("/bans"), counted(made)), first);
    choices.keepHoldersOf({QStringLiteral("/trades"), QStringLiteral("/bans")});
    const std::shared_ptr<PageHolder> again = choices.keptHolder<PageHolder>(QStringLiteral("/bans"), counted(made));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->state().search, QStringLiteral("GOLD"));
    EXPECT_EQ(made, 1);

    // Another page's holder is its own.
    EXPECT_NE(choices.keptHolder<PageHolder>(QStringLiteral("/bills"), counted(made)), first);
    EXPECT_EQ(made, 2);

    choices.keepHoldersOf({QStringLiteral("/trades")});
    EXPECT_TRUE(first->isClosed()) << "the closed tab's holder is closed";
    const std::shared_ptr<PageHolder> fresh = choices.keptHolder<PageHolder>(QStringLiteral("/bans"), counted(made));
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(fresh->state().search.isEmpty());
    EXPECT_EQ(made, 3);
}

// The session's end closes every holder it kept, however many pages still hold it.
TEST(PageChoices, TheSessionsEndClosesItsHolders) {
    std::shared_ptr<PageHolder> kept;
    {
        PageChoices choices;
        int made = 0;
        kept = choices.keptHolder<PageHolder>(QStringLiteral("/bills"), counted(made));
        EXPECT_FALSE(kept->isClosed());
    }
    EXPECT_TRUE(kept->isClosed());
}

} // namespace
} // namespace brakenvale
