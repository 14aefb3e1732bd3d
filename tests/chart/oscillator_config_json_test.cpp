// The oscillators' settings: defaults, titles and summaries, their round trip through the registry and
// the errors of bad values.
#include "tests/chart/oscillators_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

// ---- configurations

TEST(OscillatorConfigJson, DefaultsTitlesAndSummaries) {
    // An empty object leaves each setting to its default, so the checks below pin the default
    // values themselves. The ASSERT on ok() has to come before value() is used.
    auto rsi = RSIIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(rsi.ok());
    EXPECT_EQ(rsi.value().period, 14);
    EXPECT_EQ(rsi.value().fieldType, QStringLiteral("close"));
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.overboughtValue, 80);
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.oversoldValue, 20);
    EXPECT_TRUE(rsi.value().showZones);
    EXPECT_FALSE(rsi.value().pinLabels);
    EXPECT_FALSE(rsi.value().isOverlay);
    EXPECT_EQ(rsi.value().title, QStringLiteral("RSI"));
    // Three names are in play: the title field holds the short RSI, toJson writes the long form as
    // "title", and "name" carries the key that IndicatorConfig::fromJson reads to pick the kind.
    const QJsonObject written = rsi.value().toJson();
    EXPECT_EQ(written.value(QStringLiteral("title")).toString(), QStringLiteral("Relative Strength Index (RSI)"));
    EXPECT_EQ(written.value(QStringLiteral("name")).toString(), QStringLiteral("RSI"));
    // The display title is the short title, two spaces, then the summary in brackets, which opens
    // with the period.
    EXPECT_EQ(indicatorTitle(rsi.value()), QStringLiteral("RSI  (14, C, Y)"));
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.overboughtStyle.color.rgba(), 0xFF85ACB0u);
    EXPECT_EQ(rsi.value().oscillatorLinesConfig.overboughtStyle.thickness, 0.5);

    auto cci = CCIIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(cci.ok());
    EXPECT_EQ(cci.value().period, 20);
    EXPECT_EQ(cci.value().oscillatorLinesConfig.overboughtValue, 100);
    EXPECT_EQ(cci.value().oscillatorLinesConfig.oversoldValue, -100);
    EXPECT_EQ(cci.value().toJson().value(QStringLiteral("title")).toString(),
              QStringLiteral("commodity_channel_index"));

    auto williams = WilliamsRIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(williams.ok());
    // Williams %R runs from -100 up to 0, so both levels are negative and the overbought one is
    // the nearer to zero.
    EXPECT_EQ(williams.value().oscillatorLimits.overboughtValue, -20);
    EXPECT_EQ(williams.value().oscillatorLimits.oversoldValue, -80);
    EXPECT_EQ(williams.value().zeroHorizontalLinesStyle.color.rgba(), 0xFFF44336u);

    auto roc = ROCIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(roc.ok());
    // This style is optional. While unset it is left out of the JSON altogether, so reading the
    // map back leaves it unset instead of turning it into an explicit style.
    EXPECT_FALSE(roc.value().lineStyle.has_value());
    EXPECT_FALSE(roc.value().toJson().contains(QStringLiteral("lineStyle")));
    EXPECT_EQ(roc.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("ROC"));

    auto stochastic = StochasticOscillatorIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(stochastic.ok());
    // Zones are off by default here, whereas RSI above starts with them on.
    EXPECT_FALSE(stochastic.value().showZones);
    EXPECT_TRUE(stochastic.value().isSmooth);
    EXPECT_EQ(stochastic.value().overBoughtPrice, 80);
    EXPECT_EQ(stochastic.value().slowLineStyle.color.rgba(), 0xFFF44336u);

    auto aroon = AroonIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(aroon.ok());
    EXPECT_EQ(aroon.value().period, 14);
    EXPECT_EQ(aroon.value().upLineStyle.color.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(aroon.value().downLineStyle.color.rgba(), 0xFFF44336u);
    // Thirty bars, 60,000 ms apart. Only the end of the id is pinned, so the test does not depend
    // on what precedes it.
    auto aroonSeries = aroon.value().getSeries(IndicatorInput{oscCandles(oscRandomBars(30, 1)), 60'000});
    ASSERT_TRUE(aroonSeries.ok());
    EXPECT_TRUE(aroonSeries.value()->id().endsWith(QStringLiteral("AroonAroonOptions")));

    auto adx = ADXIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(adx.ok());
    EXPECT_FALSE(adx.value().showHistogram);
    EXPECT_FALSE(adx.value().showShading);
    EXPECT_TRUE(adx.value().showSeries);
    EXPECT_EQ(adx.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("adx"));
    // Comparing with QJsonValue(false) also proves that the key is present: a missing key yields
    // an undefined value, which toBool() would quietly turn into false.
    EXPECT_EQ(adx.value().toJson().value(QStringLiteral("showChannelFill")), QJsonValue(false));

    auto dpo = DPOIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(dpo.ok());
    EXPECT_EQ(dpo.value().period, 14);
    EXPECT_TRUE(dpo.value().isCentered);
    EXPECT_FALSE(dpo.value().isOverlay);
    // The written title is a general one, so only "name" tells this kind apart in the JSON.
    EXPECT_EQ(dpo.value().toJson().value(QStringLiteral("title")).toString(), QStringLiteral("Moving Average"));
    EXPECT_EQ(dpo.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("dpo"));
    EXPECT_FALSE(dpo.value().toJson().contains(QStringLiteral("offset")));
    // The registry entry point picks the kind by "name". A string that names no average has the
    // right JSON type but a bad value, hence invalidArgument and not the type error; the message
    // must mention tripleExponential, one of the accepted names.
    auto badType = IndicatorConfig::fromJson(jsonObject(R"({"name":"dpo","movingAverageType":"median"})"));
    ASSERT_FALSE(badType.ok());
    EXPECT_EQ(badType.error().kind, ChartError::Kind::invalidArgument);
    EXPECT_TRUE(badType.error().message.contains(QStringLiteral("tripleExponential")));
    // The offset follows from the period and the centring: for period 20 a centred line is moved
    // back by 20 / 2 + 1 = 11 bars, giving -11, and an uncentred one stays at 0. That is why no
    // offset is written to the JSON.
    for (const bool centred : {true, false}) {
        DPOIndicatorConfig twenty;
        twenty.period = 20;
        twenty.isCentered = centred;
        auto series = twenty.getSeries(IndicatorInput{oscCandles(oscRandomBars(60, 1)), 60'000});
        ASSERT_TRUE(series.ok());
        const auto* dpoSeries = dynamic_cast<const DPOSeries*>(series.value().get());
        ASSERT_NE(dpoSeries, nullptr);
        EXPECT_EQ(dpoSeries->dpoSeries()->offset(), centred ? -11 : 0);
    }

    auto smi = SMIIndicatorConfig::fromJson(jsonObject(R"({"showLastIndicator":true})"));
    ASSERT_TRUE(smi.ok());
    EXPECT_EQ(smi.value().smiOscillatorLimits.overboughtValue, 40);
    EXPECT_EQ(smi.value().smiOscillatorLimits.oversoldValue, -40);
    EXPECT_EQ(smi.value().maType, MovingAverageType::exponential);
    EXPECT_FALSE(smi.value().lineStyle.has_value());
    {
        // With no line style configured, the first part keeps a null style and still gets its
        // oscillator painter, so code reading the style must allow for null. The second part, the
        // signal line, has a red style of its own. The raw pointers here point into objects held
        // by series, which has to stay in scope.
        auto series = smi.value().getSeries(IndicatorInput{oscCandles(oscRandomBars(60, 1)), 60'000});
        ASSERT_TRUE(series.ok());
        const auto* smiSeries = dynamic_cast<const SMISeries*>(series.value().get());
        ASSERT_NE(smiSeries, nullptr);
        EXPECT_EQ(smiSeries->parts()[0]->painter()->kindName(), QStringLiteral("OscillatorLinePainter"));
        const auto* signalStyle = dynamic_cast<const LineStyle*>(smiSeries->parts()[1]->style());
        ASSERT_NE(signalStyle, nullptr);
        EXPECT_EQ(signalStyle->color.rgba(), 0xFFF44336u);
        EXPECT_EQ(smiSeries->parts()[0]->style(), nullptr);
    }
    // Again a string of the right type that is not an accepted name, so the kind is
    // invalidArgument.
    auto badMa = IndicatorConfig::fromJson(jsonObject(R"({"name":"SMI","maType":"Simple"})"));
    ASSERT_FALSE(badMa.ok());
    EXPECT_EQ(badMa.error().kind, ChartError::Kind::invalidArgument);

    auto macd = MACDIndicatorConfig::fromJson(QJsonObject{});
    ASSERT_TRUE(macd.ok());
    EXPECT_EQ(macd.value().toJson().value(QStringLiteral("title")).toString(), QStringLiteral("MACD"));
    EXPECT_EQ(macd.value().toJson().value(QStringLiteral("name")).toString(), QStringLiteral("macd"));
    // The summary lists the fast, slow and signal periods in that order.
    EXPECT_EQ(indicatorTitle(macd.value()), QStringLiteral("MACD  (12, 26, 9)"));

    auto ao = AwesomeOscillatorIndicatorConfig::fromJson(jsonObject(R"({"showLastIndicator":true})"));
    ASSERT_TRUE(ao.ok());
    EXPECT_EQ(ao.value().barStyle.positiveColor.rgba(), 0xFF4CAF50u);
    EXPECT_EQ(ao.value().barStyle.negativeColor.rgba(), 0xFFCC2E3Du);
    EXPECT_EQ(ao.value().toJson().value(QStringLiteral("title")).toString(), QStringLiteral("AwesomeOscillator"));
}

TEST(OscillatorConfigJson, EveryKindRoundTripsThroughTheRegistry) {
    // Most settings here are moved away from their defaults, so a key that the reader ignores or
    // the writer drops shows up as a difference. Colours are ARGB numbers in decimal: 4294901760
    // is 0xFFFF0000, opaque red.
    const char* fixtures[] = {
        R"({"name":"RSI","number":2,"title":"x","showLastIndicator":true,"pipSize":2,"period":9,
            "lineStyle":{"color":4294901760,"thickness":2,"hasArea":false},"fieldType":"high","pinLabels":true,
            "oscillatorLinesConfig":{"overboughtValue":70,"oversoldValue":30},"showZones":false})",
        R"({"name":"ROC","period":5,"fieldType":"Hl/2","lineStyle":{"color":4278255360,"thickness":1}})",
        R"({"name":"commodity_channel_index","period":7,"showZones":false,
            "oscillatorLinesConfig":{"overboughtValue":150,"oversoldValue":-150}})",
        R"({"name":"WilliamsR","period":21,"oscillatorLimits":{"overboughtValue":-10,"oversoldValue":-90}})",
        R"({"name":"AwesomeOscillator","showLastIndicator":true})",
        R"({"name":"StochasticOscillator","period":5,"overBoughtPrice":90.5,"overSoldPrice":10,"isSmooth":false,
            "showZones":true,"fieldType":"low"})",
        R"({"name":"Aroon","period":25,"upLineStyle":{"color":4278190335,"thickness":2}})",
        R"({"name":"adx","period":10,"smoothingPeriod":6,"showHistogram":true,"showShading":true,
            "showChannelFill":true})",
        R"({"name":"dpo","period":20,"movingAverageType":"hull","fieldType":"open","isCentered":false})",
        R"({"name":"SMI","period":8,"maType":"weighted","smiOscillatorLimits":{"overboughtValue":50,"oversoldValue":-50},
            "lineStyle":{"color":4294967295,"thickness":1}})",
        R"({"name":"macd","fastMAPeriod":5,"slowMAPeriod":13,"signalPeriod":4,
            "barStyle":{"positiveColor":4278190335,"negativeColor":4294967040}})",
    };
    for (const char* text : fixtures) {
        const QJsonObject json = jsonObject(text);
        // An empty object would give the key loop below nothing to compare, and the case would
        // pass without testing anything.
        ASSERT_FALSE(json.isEmpty()) << text;
        auto config = IndicatorConfig::fromJson(json);
        // The streamed part is evaluated only when the assertion fails, so error() is not touched
        // on a good result.
        ASSERT_TRUE(config.ok()) << text << " " << config.error().message.toStdString();
        const QJsonObject written = config.value()->toJson();
        // The written map holds every key the fixture set, with the same value.
        for (auto it = json.begin(); it != json.end(); ++it) {
            // The title is exempt because toJson need not echo it: a default RSI config holds the
            // short title but writes the long one.
            if (it.key() == QLatin1String("title"))
                continue;
            // Plain values are compared as QJsonValue, so a number written back as a string, or a
            // key left out, counts as a difference.
            if (!it.value().isObject()) {
                EXPECT_EQ(written.value(it.key()), it.value()) << text << " " << it.key().toStdString();
                continue;
            }
            const QJsonObject nested = it.value().toObject();
            // Nested objects are compared key by key from the fixture's side, because the written
            // object may hold more: a style given as colour and thickness can come back with
            // further fields filled in.
            const QJsonObject writtenNested = written.value(it.key()).toObject();
            for (auto n = nested.begin(); n != nested.end(); ++n)
                EXPECT_EQ(writtenNested.value(n.key()).toDouble(), n.value().toDouble())
                    << text << " " << it.key().toStdString() << "." << n.key().toStdString();
        }
        EXPECT_EQ(written.value(QStringLiteral("name")), json.value(QStringLiteral("name")));
        // The second read covers what the key loop cannot, namely the settings the fixture left at
        // their defaults: sameAs compares the two configs as a whole.
        auto again = IndicatorConfig::fromJson(written);
        ASSERT_TRUE(again.ok()) << text;
        EXPECT_TRUE(again.value()->sameAs(*config.value())) << text;
        // The fixtures all name oscillators, which are not drawn over the price; the Donchian and
        // Bollinger configs are overlays.
        EXPECT_FALSE(config.value()->isOverlay);
        auto series = config.value()->getSeries(IndicatorInput{oscCandles(oscRandomBars(50, 1)), 60'000});
        ASSERT_TRUE(series.ok()) << text;
        // The order matters: didUpdate with no predecessor prepares the values, update then sets
        // the visible epochs, and only after that does the range mean anything. The 50 bars start
        // at 1,000,000 and the last is at 1,000,000 + 49 * 60,000 = 3,940,000. A maximum that is
        // not NaN shows that the window held at least one computed value.
        series.value()->didUpdate(nullptr);
        series.value()->update(1'000'000, 1'000'000 + 49 * 60'000);
        EXPECT_FALSE(std::isnan(series.value()->maxValue())) << text;
    }
}

TEST(OscillatorConfigJson, BadValuesFailWithTypeErrors) {
    // Each case has a value of the wrong JSON type, or a levels object without its overbought
    // value. Leaving out the whole object is fine and gives the defaults, but a levels object that
    // is present may not omit that key. Nothing is converted: "14" is not taken as a number, nor 1
    // as a bool.
    const char* bad[] = {
        R"({"name":"RSI","period":"14"})",
        R"({"name":"RSI","oscillatorLinesConfig":{"oversoldValue":20}})",
        R"({"name":"RSI","oscillatorLinesConfig":{"overboughtValue":"80","oversoldValue":20}})",
        R"({"name":"RSI","lineStyle":3})",
        R"({"name":"ROC","fieldType":4})",
        R"({"name":"commodity_channel_index","showZones":1})",
        R"({"name":"WilliamsR","oscillatorLimits":[]})",
    };
    for (const char* text : bad) {
        auto config = IndicatorConfig::fromJson(jsonObject(text));
        ASSERT_FALSE(config.ok()) << text;
        EXPECT_EQ(config.error().kind, ChartError::Kind::type) << text;
    }
    // An unknown field type is found when the series is built, not when read.
    auto unknownField = RSIIndicatorConfig::fromJson(jsonObject(R"({"fieldType":"median"})"));
    // The field type is kept as a plain string, so reading checks only its JSON type: 4 is refused
    // above, while "median" gets through.
    ASSERT_TRUE(unknownField.ok());
    EXPECT_FALSE(unknownField.value().getSeries(IndicatorInput{oscCandles(oscRandomBars(5, 1)), 60'000}).ok());
}

} // namespace
} // namespace brakenvale::chart
