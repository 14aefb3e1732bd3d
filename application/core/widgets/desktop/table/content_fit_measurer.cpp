#include "core/widgets/desktop/table/content_fit_measurer.h"

#include <QHash>

#include <vector>

namespace brakenvale {

namespace {

// Past this many distinct characters the pair check costs more than it saves.
constexpr int kMaxPairChecked = 96;

// Characters whose advance in a line depends at most on their direct neighbours.
bool pairShaped(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0))
        return false; // controls
    if (u < 0x0300)
        return true; // Latin, Latin-1, Latin extended, IPA, spacing modifiers
    if (u >= 0x2010 && u < 0x2028)
        return true; // dashes, quotes, bullets, ellipsis
    if (u >= 0x2030 && u < 0x205F)
        return true; // per-mille, primes, other punctuation
    return u >= 0x20A0 && u < 0x20C1; // currency signs
}

QString firstLine(const QString& text) {
    const auto newline = text.indexOf(QLatin1Char('\n'));
    return newline < 0 ? text : text.left(newline);
}

} // namespace

ContentFitMeasurer::ContentFitMeasurer(const QFont& font) : m_metrics(font) {}

double ContentFitMeasurer::width(const QString& text) const {
    return text.isEmpty() ? 0 : m_metrics.horizontalAdvance(firstLine(text));
}

double ContentFitMeasurer::widest(const QStringList& texts) const {
    // Characters of the texts that may be summed, with their advances.
    QHash<char16_t, double> advance;
    std::vector<QChar> chars;
    std::vector<bool> summable(std::size_t(texts.size()), true);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (QChar ch : texts[i]) {
            if (ch == QLatin1Char('\n'))
                break;
            if (!pairShaped(ch)) {
                summable[std::size_t(i)] = false;
                break;
            }
            if (!advance.contains(ch.unicode())) {
                advance.insert(ch.unicode(), m_metrics.horizontalAdvance(QString(ch)));
                chars.push_back(ch);
            }
        }
    }
    bool additive = int(chars.size()) <= kMaxPairChecked;
    for (std::size_t a = 0; additive && a < chars.size(); ++a) {
        for (std::size_t b = 0; additive && b < chars.size(); ++b) {
            const QString pair = QString(chars[a]) + chars[b];
            const double sum = advance.value(chars[a].unicode()) + advance.value(chars[b].unicode());
            additive = std::abs(m_metrics.horizontalAdvance(pair) - sum) < 1e-6;
        }
    }

    double best = 0;
    qsizetype bestSummed = -1;
    double bestSum = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        if (text.isEmpty())
            continue;
        if (!additive || !summable[std::size_t(i)]) {
            best = std::max(best, width(text));
            continue;
        }
        double sum = 0;
        for (QChar ch : text) {
            if (ch == QLatin1Char('\n'))
                break;
            sum += advance.value(ch.unicode());
        }
        if (sum > bestSum || bestSummed < 0) {
            bestSum = sum;
            bestSummed = i;
        }
    }
    // The winner of the sums is laid out for real, so the answer is a measured width.
    if (bestSummed >= 0)
        best = std::max(best, width(texts[bestSummed]));
    return best;
}

} // namespace brakenvale
