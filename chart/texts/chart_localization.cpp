/*
 * Resolves a locale to a catalogue name and serves the chart's texts from one English table.
 * load() tests the full locale name first and the bare language second, then stores the name that
 * matched or leaves it empty. Lookups do not consult that stored name, so text() gives the same
 * English string whatever locale was loaded. The table is shared by all ChartLocalization objects,
 * and isSupported() applies the language test without building one.
 */
#include "chart/texts/chart_localization.h"

#include <QHash>

namespace brakenvale::chart {

namespace {

// Keys are the message names passed to text(), so a key must match its caller letter for letter;
// getters such as labelPeriod() in the header pass theirs as string literals that the compiler
// cannot check against this table.
const QHash<QString, QString>& englishChartCatalogue() {
    // Built once, on the first call, even if two threads arrive together; after that it is only
    // read, so the returned reference stays valid until static destruction.
    static const QHash<QString, QString> catalogue = {
        {QStringLiteral("labelBandsCount"), QStringLiteral("Bands Count")},
        {QStringLiteral("labelBaseLinePeriod"), QStringLiteral("Base Line Period")},
        {QStringLiteral("labelChannelFill"), QStringLiteral("Channel Fill")},
        {QStringLiteral("labelColor"), QStringLiteral("Color")},
        {QStringLiteral("labelConversionLinePeriod"), QStringLiteral("Conversion Line Period")},
        {QStringLiteral("labelDistance"), QStringLiteral("Distance")},
        {QStringLiteral("labelDoubleSmoothingPeriod"), QStringLiteral("Double Smoothing Period")},
        {QStringLiteral("labelFastMAPeriod"), QStringLiteral("Fast MA Period")},
        {QStringLiteral("labelField"), QStringLiteral("Field")},
        {QStringLiteral("labelFillColor"), QStringLiteral("Fill Color")},
        {QStringLiteral("labelHighPeriod"), QStringLiteral("High Period")},
        {QStringLiteral("labelHistogram"), QStringLiteral("Histogram")},
        {QStringLiteral("labelIsSmooth"), QStringLiteral("Is Smooth")},
        {QStringLiteral("labelJawOffset"), QStringLiteral("Jaw Offset")},
        {QStringLiteral("labelJawPeriod"), QStringLiteral("Jaw Period")},
        {QStringLiteral("labelLaggingSpanOffset"), QStringLiteral("Lagging Span Offset")},
        {QStringLiteral("labelLipsOffset"), QStringLiteral("Lips Offset")},
        {QStringLiteral("labelLipsPeriod"), QStringLiteral("Lips Period")},
        {QStringLiteral("labelLowPeriod"), QStringLiteral("Low Period")},
        {QStringLiteral("labelMaxAF"), QStringLiteral("Max AF")},
        {QStringLiteral("labelMinAF"), QStringLiteral("Min AF")},
        {QStringLiteral("labelOffset"), QStringLiteral("Offset")},
        {QStringLiteral("labelOverBoughtPrice"), QStringLiteral("Over Bought Price")},
        {QStringLiteral("labelOverSoldPrice"), QStringLiteral("Over Sold Price")},
        {QStringLiteral("labelPeriod"), QStringLiteral("Period")},
        {QStringLiteral("labelSearchAssets"), QStringLiteral("Search assets")},
        {QStringLiteral("labelSeries"), QStringLiteral("Series")},
        {QStringLiteral("labelShading"), QStringLiteral("Shading")},
        {QStringLiteral("labelShift"), QStringLiteral("Shift")},
        {QStringLiteral("labelShiftType"), QStringLiteral("Shift Type")},
        {QStringLiteral("labelShowFractals"), QStringLiteral("Show Fractals")},
        {QStringLiteral("labelShowLines"), QStringLiteral("Show Lines")},
        {QStringLiteral("labelShowZones"), QStringLiteral("Show Zones")},
        {QStringLiteral("labelSignalPeriod"), QStringLiteral("Signal Period")},
        {QStringLiteral("labelSlowMAPeriod"), QStringLiteral("Slow MA Period")},
        {QStringLiteral("labelSmoothingPeriod"), QStringLiteral("Smoothing Period")},
        {QStringLiteral("labelSpanBPeriod"), QStringLiteral("Leading Span B Period")},
        {QStringLiteral("labelStandardDeviation"), QStringLiteral("Standard Deviation")},
        {QStringLiteral("labelTeethOffset"), QStringLiteral("Teeth Offset")},
        {QStringLiteral("labelTeethPeriod"), QStringLiteral("Teeth Period")},
        {QStringLiteral("labelType"), QStringLiteral("Type")},
        {QStringLiteral("selectDrawingTool"), QStringLiteral("Select drawing tool")},
        {QStringLiteral("warnCheckAssetSearchingText"),
         QStringLiteral("Try checking your spelling or use a different term")},
        {QStringLiteral("warnFailedLoadingDrawingTools"), QStringLiteral("Failed to load drawing tools.")},
        {QStringLiteral("warnFailedLoadingIndicators"), QStringLiteral("Failed to load indicators.")},
    };
    return catalogue;
}

// Deprecated language codes replaced as the platform does (iw → he, in → id, ji → yi, …).
QString normalisedChartLanguage(const QLocale& locale) {
    // QLocale::name() puts the language before the underscore, so "es_MX" gives "es". The C locale
    // is named "C", becomes "c" and matches no catalogue.
    QString language = locale.name().section(QLatin1Char('_'), 0, 0).toLower();
    if (language == QLatin1String("iw"))
        return QStringLiteral("he");
    if (language == QLatin1String("in"))
        return QStringLiteral("id");
    if (language == QLatin1String("ji"))
        return QStringLiteral("yi");
    return language;
}

// The comparison is exact and case-sensitive: "en_GB" is not found here, which is why load() tries
// again with the bare language.
bool chartCatalogueExists(const QString& name) {
    return name == QLatin1String("en") || name == QLatin1String("es");
}

} // namespace

// For es_ES the full name fails, "es" matches and becomes localeName(). For de_DE neither matches:
// localeName() stays empty, loaded() is false and the texts are still available.
ChartLocalization ChartLocalization::load(const QLocale& locale) {
    ChartLocalization out;
    const QString language = normalisedChartLanguage(locale);
    const QString full = locale.name(); // canonical: language lower case, region upper case
    if (chartCatalogueExists(full))
        out.m_localeName = full;
    else if (chartCatalogueExists(language))
        out.m_localeName = language;
    // Month names of the grid stay English in every case: the Spanish catalogue is empty and the
    // time labels are English by design.
    return out;
}

// QHash::value() returns a default-constructed QString for a missing key, so a misspelt key shows
// up as empty text and not as an error.
QString ChartLocalization::text(const char* message) const {
    return englishChartCatalogue().value(QLatin1String(message));
}

// The search text goes in unchanged between the quotes; an empty search gives a pair of quotes
// with nothing inside.
QString ChartLocalization::informNoResult(const QString& searchText) const {
    return QStringLiteral("No results for \"") + searchText + QLatin1Char('"');
}

// The region plays no part: en_US and en_GB are both supported through "en".
bool AppLocalizationDelegate::isSupported(const QLocale& locale) {
    return chartCatalogueExists(normalisedChartLanguage(locale));
}

} // namespace brakenvale::chart
