#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

namespace brakenvale {

// Measures table texts for content fit: the width of a text's first line laid out on one
// line. `widest` answers the widest of many texts without laying out each one: when the
// font's advances are additive over the characters the texts use (no kerning, ligature or
// shaping between any two of them, checked pair by pair against the real layout), a text's
// width is the sum of its characters' advances, and only the winner is laid out. Texts with
// characters whose shaping depends on more than pairs (combining marks, surrogates, scripts
// outside the Latin and general punctuation blocks) are always laid out.
class ContentFitMeasurer {
public:
    explicit ContentFitMeasurer(const QFont& font);

    double width(const QString& text) const;
    // The largest `width` of `texts` (0 when empty).
    double widest(const QStringList& texts) const;

private:
    QFontMetricsF m_metrics;
};

} // namespace brakenvale
