/*
 * Draws short texts from a cached table of glyphs and advances, and falls back to the painter's
 * layout when the table cannot serve. Both draw methods first ask `width`, which prepares the
 * table for the font and device and accepts or refuses the text. Only an accepted text may go on
 * to `drawRun`, which indexes the table without checks. The table holds one font and resolution at
 * a time, so alternating fonts on one object rebuilds it at each switch.
 */
#include "core/widgets/desktop/table/live_cell_text.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace brakenvale {

bool LiveCellText::prepare(const QPaintDevice* device, const QFont& font) {
    const int dpi = device ? device->logicalDpiY() : 96;
    // A failed preparation is remembered too: `m_raw` stays invalid, and the same font and
    // resolution are refused without another try.
    if (m_ready && dpi == m_dpi && font == m_font)
        return m_raw.isValid();
    m_ready = true;
    m_font = font;
    m_dpi = dpi;
    // The font as the device resolves it, so that sizes match what drawText would use.
    m_raw = QRawFont::fromFont(device ? QFont(font, device) : font);
    if (!m_raw.isValid())
        return false;
    QString ascii;
    ascii.reserve(kCount);
    for (int c = kFirst; c < kFirst + kCount; ++c)
        ascii.append(QChar(c));
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(ascii);
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    if (glyphs.size() != kCount || advances.size() != kCount) {
        // Dropping the raw font makes the cached check above answer false on later calls, so a
        // half-filled table is never used.
        m_raw = QRawFont();
        return false;
    }
    for (int i = 0; i < kCount; ++i) {
        m_glyphs[std::size_t(i)] = glyphs[i];
        m_advances[std::size_t(i)] = advances[i].x();
    }
    m_ascent = m_raw.ascent();
    m_descent = m_raw.descent();
    m_run = QGlyphRun();
    m_run.setRawFont(m_raw);
    return true;
}

std::optional<double> LiveCellText::width(QPainter& painter, const QFont& font, const QString& text) {
    return width(painter.device(), font, text);
}

std::optional<double> LiveCellText::width(const QPaintDevice* device, const QFont& font, const QString& text) {
    // The length limit matches the fixed arrays in `drawRun`. It is tested first, so a long text
    // does not rebuild the table.
    if (text.size() > kMaxLength || !prepare(device, font))
        return std::nullopt;
    double w = 0;
    for (const QChar ch : text) {
        // Characters below the space give a negative index and are refused. Glyph 0 means the font
        // lacks the character, which the painter's layout may take from another font.
        const int c = ch.unicode() - kFirst;
        // A space is only an advance; any other character needs a glyph of this font.
        if (c < 0 || c >= kCount || (c != 0 && m_glyphs[std::size_t(c)] == 0))
            return std::nullopt;
        w += m_advances[std::size_t(c)];
    }
    return w;
}

double LiveCellText::draw(QPainter& painter, const QFont& font, const QRectF& box, Qt::Alignment align,
                          const QString& text) {
    const std::optional<double> fast = width(painter, font, text);
    if (!fast || *fast > box.width()) {
        painter.setFont(font);
        const QFontMetricsF fm(font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
        painter.drawText(box, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, shown);
        return fm.horizontalAdvance(shown);
    }
    double x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - *fast;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - *fast) / 2;
    // Centres ascent plus descent in the box: height 20, ascent 11 and descent 3 put the baseline
    // at 3 + 11 = 14 below the top.
    const double baseline = box.top() + (box.height() - (m_ascent + m_descent)) / 2 + m_ascent;
    drawRun(painter, QPointF(x, baseline), text);
    return *fast;
}

double LiveCellText::drawAt(QPainter& painter, const QFont& font, QPointF origin, const QString& text) {
    const std::optional<double> fast = width(painter, font, text);
    if (!fast) {
        // There is no box here, so the text is drawn in full rather than elided.
        painter.setFont(font);
        painter.drawText(origin, text);
        return QFontMetricsF(font, painter.device()).horizontalAdvance(text);
    }
    drawRun(painter, origin, text);
    return *fast;
}

// The text's glyphs from the table, after width() has accepted it for the prepared font.
void LiveCellText::drawRun(QPainter& painter, QPointF origin, const QString& text) {
    std::array<quint32, kMaxLength> glyphs;
    std::array<QPointF, kMaxLength> positions;
    int n = 0;
    double pen = 0;
    for (const QChar ch : text) {
        const auto c = std::size_t(ch.unicode() - kFirst);
        // A space adds no glyph but still moves the pen below, which keeps the gap.
        if (c != 0) {
            glyphs[std::size_t(n)] = m_glyphs[c];
            positions[std::size_t(n)] = QPointF(pen, 0);
            ++n;
        }
        pen += m_advances[c];
    }
    if (n > 0) {
        // The run refers to these stack arrays without copying them, so it must be drawn and then
        // cleared before they go out of scope.
        m_run.setRawData(glyphs.data(), positions.data(), n);
        painter.drawGlyphRun(origin, m_run);
        m_run.setRawData(nullptr, nullptr, 0); // the arrays end here
    }
}

} // namespace brakenvale
