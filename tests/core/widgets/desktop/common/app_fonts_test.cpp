#include "core/themes/open_sans.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/first_show.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QStackedWidget>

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

// The families registered from font files so far (ids are handed out from 0, one per file).
QStringList registeredFamilies() {
    QStringList families;
    for (int id = 0; id < 16; ++id)
        families += QFontDatabase::applicationFontFamilies(id);
    return families;
}

// The first screen draws only the platform's family, so preparing it reads no font file; the
// Devanagari fallback comes with Open Sans's first use, and the icon font with its own. Each case
// in a fresh process, as the registrations are once per process.
TEST(AppFontsFirstScreen, PreparingTheFirstScreenReadsNoFontFileAndEachFamilyComesWithItsFirstUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto installed = [](const char* path) { return QFile::exists(QString::fromLatin1(path)); };
    const bool devanagari = installed("/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf");
    const bool openSans = installed("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf");
    const bool icons = installed("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    // Exit code: 1 for a wrong registration, else 0.
    const auto check = [](bool condition) {
        if (!condition)
            std::exit(1);
    };
    EXPECT_EXIT(
        {
            AppFonts::readConfigurationAhead();
            AppFonts::prepareFirstScreen();
            check(registeredFamilies().isEmpty());
            useOpenSans();
            const QStringList afterText = registeredFamilies();
            check(afterText.contains(QStringLiteral("Open Sans")) == openSans);
            check(afterText.contains(QStringLiteral("Lohit Devanagari")) == devanagari);
            check(!afterText.contains(QStringLiteral("Material Icons")));
            check(AppFonts::hasIconFont() == icons);
            check(registeredFamilies().count(QStringLiteral("Lohit Devanagari")) == (devanagari ? 1 : 0));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            AppFonts::prepareFirstScreen();
            check(AppFonts::hasIconFont() == icons);
            const QStringList afterIcons = registeredFamilies();
            check(afterIcons.contains(QStringLiteral("Lohit Devanagari")) == devanagari);
            check(!afterIcons.contains(QStringLiteral("Open Sans")));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A widget's held-back dress is put on once, at its first show, before that show paints: never
// while it waits behind another page, at once when it is already shown, and never for a widget
// that goes unseen.
TEST(FirstShow, TheDressIsPutOnOnceAtTheFirstShowOnly) {
    QStackedWidget pages;
    auto* front = new QLabel(QStringLiteral("front"));
    auto* behind = new QLabel(QStringLiteral("behind"));
    pages.addWidget(front);
    pages.addWidget(behind);
    QFont large = behind->font();
    large.setPixelSize(31);
    int dressed = 0;
    whenFirstShown(behind, [&dressed] { ++dressed; });
    setFontWhenFirstShown(behind, large);
    pages.show();
    EXPECT_EQ(dressed, 0) << "a page behind another is not shown";
    EXPECT_NE(QFontInfo(behind->font()).pixelSize(), 31);

    pages.setCurrentWidget(behind);
    EXPECT_EQ(dressed, 1);
    EXPECT_EQ(QFontInfo(behind->font()).pixelSize(), 31);
    pages.setCurrentWidget(front);
    pages.setCurrentWidget(behind);
    EXPECT_EQ(dressed, 1) << "once";

    whenFirstShown(front, [&dressed] { dressed += 10; });
    EXPECT_EQ(dressed, 1);
    pages.setCurrentWidget(front);
    EXPECT_EQ(dressed, 11);
    whenFirstShown(front, [&dressed] { dressed += 100; });
    EXPECT_EQ(dressed, 111) << "a widget on screen is dressed at once";

    auto* unseen = new QLabel(QStringLiteral("unseen"));
    pages.addWidget(unseen);
    whenFirstShown(unseen, [&dressed] { dressed += 1000; });
    delete unseen;
    EXPECT_EQ(dressed, 111);
}

} // namespace
} // namespace brakenvale
