#pragma once

#include <QLocale>
#include <QString>

#include <memory>

namespace brakenvale::chart {

// The chart's own texts (labels of indicator and drawing-tool settings and of an asset search),
// in English; the Spanish catalogue is empty and falls back to English. Loading never changes the
// process locale: the chart keeps its own locale (English for the month names of the time grid).
class ChartLocalization {
public:
    // The catalogue for `locale`; a locale without a catalogue gives the English texts.
    static ChartLocalization load(const QLocale& locale);

    // "en" or "es" when a catalogue was found for the locale, else empty.
    const QString& localeName() const { return m_localeName; }
    bool loaded() const { return !m_localeName.isEmpty(); }
    // The locale of date and number formatting inside the chart.
    const QLocale& formattingLocale() const { return m_formatting; }

    QString text(const char* message) const;
    QString informNoResult(const QString& searchText) const;

    QString labelBandsCount() const { return text("labelBandsCount"); }
    QString labelPeriod() const { return text("labelPeriod"); }
    QString selectDrawingTool() const { return text("selectDrawingTool"); }

private:
    QString m_localeName;
    QLocale m_formatting{QLocale::English, QLocale::UnitedKingdom};
};

class AppLocalizationDelegate {
public:
    static bool isSupported(const QLocale& locale);
    static ChartLocalization load(const QLocale& locale) { return ChartLocalization::load(locale); }
    static bool shouldReload() { return false; }
};

} // namespace brakenvale::chart
