#include "core/widgets/desktop/common/app_fonts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace brakenvale {
namespace {

// The font configuration read ahead on a thread of its own, each case in a fresh process as the
// program's start is: one that ends before any window (a second copy handing over to the first)
// ends cleanly, and one that registers the fonts next finds them as registering alone does.
TEST(AppFontsReadAhead, AStartEndsCleanlyAndRegistersTheFontsWithOrWithoutIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AppFonts::readConfigurationAhead();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const auto registered = [](bool ahead) {
        if (ahead)
            AppFonts::readConfigurationAhead();
        AppFonts::registerAll();
        // Once registered, a late call starts nothing that would outlive the process.
        AppFonts::readConfigurationAhead();
        std::exit(AppFonts::hasIconFont() ? 10 : 11);
    };
    EXPECT_EXIT(registered(false), ::testing::ExitedWithCode(AppFonts::hasIconFont() ? 10 : 11), "");
    EXPECT_EXIT(registered(true), ::testing::ExitedWithCode(AppFonts::hasIconFont() ? 10 : 11), "");
}

} // namespace
} // namespace brakenvale
