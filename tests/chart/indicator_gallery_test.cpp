/*
 * Loads sets of indicator configurations from a fixture, gives each set a chart of its own and
 * saves a picture of it per theme. Store, clock and controller are made anew for each set, so
 * nothing carries over from one picture to the next. The set's size is compared with the overlay
 * series or bottom charts the chart made. Names met on the way are collected and compared with the
 * registry at the end, so a kind registered without a fixture entry fails the test.
 */
#include "brakenvale_source_dir.h"

// Every indicator kind read from its JSON form and drawn on a trading week: the overlays on the
// main chart, the rest as bottom charts, in both themes.
#include "chart/entry/calyxo_chart.h"
#include "chart/indicators/indicator_config.h"
#include "chart/series/ohlc_painters.h"
#include "chart/theme/chart_theme.h"

#include "tests/chart/chart_test_data.h"
#include "tests/support/gallery_shots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

QJsonObject indicatorGalleryFixture() {
    QFile file(
        QStringLiteral(BRAKENVALE_SOURCE_DIR "/tests/chart/fixtures/indicator_gallery.json"));
    // A file that cannot be opened and one that does not parse both end as an empty object, which
    // the caller's first assertion catches.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(IndicatorGallery, EveryKindFromItsJsonForm) {
    const QJsonObject fixture = indicatorGalleryFixture();
    ASSERT_FALSE(fixture.isEmpty()) << "the fixture file is readable";
    const brakenvale::test::GalleryShots shots;
    ASSERT_TRUE(shots.isValid());
    const ChartDefaultLightTheme light;
    const ChartDefaultDarkTheme dark;
    const CandleList week = tradingWeekCandles();
    QSet<QString> drawn;
    for (const ChartTheme* theme : {static_cast<const ChartTheme*>(&light), static_cast<const ChartTheme*>(&dark)}) {
        const QString themeName = theme == &light ? QStringLiteral("light") : QStringLiteral("dark");
        // Counts on from the overlays into the bottoms and restarts with the theme, so the light
        // and dark pictures of one set carry the same number.
        int picture = 0;
        for (const QString& group : {QStringLiteral("overlays"), QStringLiteral("bottoms")}) {
            for (const QJsonValue set : fixture.value(group).toArray()) {
                SCOPED_TRACE(group.toStdString() + " " + std::to_string(picture));
                IndicatorRepository store(&IndicatorConfig::fromJson, QStringLiteral("gallery"));
                for (const QJsonValue item : set.toArray()) {
                    auto config = IndicatorConfig::fromJson(item.toObject());
                    ASSERT_TRUE(config.ok()) << config.error().message.toStdString();
                    drawn.insert(item.toObject().value(QStringLiteral("name")).toString());
                    store.add(config.value());
                }
                ManualFrameClock clock(week[week.size() - 1].epoch + 20'000);
                ChartController controller;
                ChartInputs in;
                in.mainSeries = std::make_shared<CandleSeries>(week);
                in.granularity = kMinuteMs;
                in.pipSize = 2;
                in.controller = &controller;
                in.onVisibleAreaChanged = [](Epoch, Epoch) {};
                in.theme = theme;
                in.indicatorStore = &store;
                CalyxoChart chart(&clock, in);
                chart.resize(1200, group == u"overlays" ? 600 : 900);
                chart.show();
                // Forty steps of 16 move the clock on by 640 before anything is counted or saved.
                for (int i = 0; i < 40; ++i)
                    clock.advance(16);
                const auto count = static_cast<std::size_t>(set.toArray().size());
                if (group == u"overlays") {
                    EXPECT_EQ(chart.mainChart()->overlaySeries().size(), count);
                } else {
                    ASSERT_EQ(chart.bottomCharts().size(), count);
                }
                // One rectangle in the main chart and one in each bottom chart, starting 30 below
                // its top. A bottom chart 100 high gives a rectangle of 60; one of 45 gives 10,
                // the least allowed, not 5.
                QList<QRect> regions{QRect(0, 40, 1100, 200)};
                for (const auto* bottom : chart.bottomCharts())
                    regions.append(QRect(0, bottom->y() + 30, 1100, std::max(10, bottom->height() - 40)));
                EXPECT_TRUE(shots.save(&chart, QStringLiteral("indicators_%1_%2_%3").arg(themeName, group).arg(picture),
                                       regions));
                ++picture;
            }
        }
    }
    for (const QString& name : IndicatorConfig::registryNames())
        EXPECT_TRUE(drawn.contains(name)) << name.toStdString() << " is in the gallery";
}

} // namespace
} // namespace brakenvale::chart
