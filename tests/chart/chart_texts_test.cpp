/*
 * Checks which locales get a text catalogue, how a regional locale maps to its language, and that
 * loading leaves Qt's default locale alone.
 */
#include "chart/texts/chart_localization.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

TEST(ChartTexts, CataloguesAndFallback) {
    const QLocale before;
    const ChartLocalization english = AppLocalizationDelegate::load(QLocale(QStringLiteral("en")));
    EXPECT_EQ(english.localeName(), QStringLiteral("en"));
    EXPECT_EQ(english.labelPeriod(), QStringLiteral("Period"));
    EXPECT_EQ(english.text("labelSpanBPeriod"), QStringLiteral("Leading Span B Period"));
    EXPECT_EQ(english.informNoResult(QStringLiteral("NIFTY")), QStringLiteral("No results for \"NIFTY\""));
    EXPECT_EQ(english.formattingLocale().monthName(3), QStringLiteral("March"));

    // The region is dropped when the catalogue is chosen: es_ES loads as es.
    const ChartLocalization spanish = ChartLocalization::load(QLocale(QStringLiteral("es_ES")));
    EXPECT_EQ(spanish.localeName(), QStringLiteral("es"));
    // The same text as in English, so it is the locale name above that tells the two catalogues
    // apart.
    EXPECT_EQ(spanish.labelPeriod(), QStringLiteral("Period"));
    // A language without a catalogue still yields an object, and the caller learns of it through
    // loaded().
    EXPECT_FALSE(ChartLocalization::load(QLocale(QStringLiteral("de_DE"))).loaded());
    // Loading never changes the process locale.
    EXPECT_EQ(QLocale().name(), before.name());

    EXPECT_FALSE(AppLocalizationDelegate::isSupported(QLocale(QStringLiteral("de"))));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(QLocale(QStringLiteral("en_GB"))));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(QLocale(QStringLiteral("es_MX"))));
    EXPECT_FALSE(AppLocalizationDelegate::shouldReload());
}

} // namespace
} // namespace brakenvale::chart
