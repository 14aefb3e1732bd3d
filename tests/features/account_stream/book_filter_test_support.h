#pragma once

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale::test {

// The shared user filter listing the sandbox's "admin" (profile 2) and "client" (profile 5).
inline void listSandboxUsers(ViewUserFilterCubit& users) {
    ViewUserFilterState known;
    known.usernames = {QStringLiteral("admin"), QStringLiteral("client")};
    known.profileIdsByUsername = {{QStringLiteral("admin"), 2}, {QStringLiteral("client"), 5}};
    users.emitState(known);
}

// A book bar fed by the sandbox's filter services: the users of `listSandboxUsers`, the
// exchanges, and once "MCX" is chosen its symbols.
inline void expectSandboxFilterLists(ScreenFilterBar* bar) {
    ASSERT_NE(bar, nullptr);
    AppDropdown* exchanges = bar->field(QString::fromLatin1(book_filter::kExchange));
    AppDropdown* symbols = bar->field(QString::fromLatin1(book_filter::kSymbol));
    AppDropdown* names = bar->field(QString::fromLatin1(book_filter::kUser));
    ASSERT_TRUE(exchanges && symbols && names);
    EXPECT_EQ(names->options().items, (QStringList{"admin", "client"}));
    ASSERT_TRUE(waitUntil([&] { return exchanges->options().items.contains(QStringLiteral("MCX")); }))
        << "the sandbox's exchanges fill the list";
    Q_EMIT exchanges->changed(QStringLiteral("MCX"));
    ASSERT_TRUE(waitUntil([&] { return symbols->options().items.contains(QStringLiteral("GOLD")); }))
        << "the chosen exchange's symbols fill the list";
}

} // namespace brakenvale::test
