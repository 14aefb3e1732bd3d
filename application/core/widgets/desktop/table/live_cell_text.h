#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class QPainter;
class QPaintDevice;

namespace brakenvale {

// Draws the one-line texts of live cells (prices, quantities, times) without laying them out:
// the glyph and advance of every printable ASCII character of the font are looked up once, so a
// cell that repaints on every tick costs glyph look-ups in an array and no allocation. Texts
// with other characters, and texts wider than their box, go the painter's usual way (elided).
// One per table (or per strip of live texts), used on the UI thread only.
class LiveCellText {
public:
    // Draws `text` in `box`, vertically centred, aligned by the horizontal part of `align`, in
    // the painter's pen and `font`; returns the drawn width.
    double draw(QPainter& painter, const QFont& font, const QRectF& box, Qt::Alignment align, const QString& text);
    // Draws `text` with its baseline's left end at `origin`; returns the drawn width (the
    // painter's own layout for a text the glyph table cannot draw).
    double drawAt(QPainter& painter, const QFont& font, QPointF origin, const QString& text);
    // The width `text` takes in `font` on the painter's device (or on `device`, which a text
    // measured before it is drawn names); none when it needs a layout.
    std::optional<double> width(QPainter& painter, const QFont& font, const QString& text);
    std::optional<double> width(const QPaintDevice* device, const QFont& font, const QString& text);

private:
    bool prepare(const QPaintDevice* device, const QFont& font);
    void drawRun(QPainter& painter, QPointF origin, const QString& text);

    static constexpr int kFirst = 32;
    static constexpr int kCount = 95; // ' ' to '~'
    static constexpr int kMaxLength = 64;
    QFont m_font;
    int m_dpi = 0;
    bool m_ready = false;
    QRawFont m_raw;
    std::array<quint32, kCount> m_glyphs{};
    std::array<double, kCount> m_advances{};
    double m_ascent = 0;
    double m_descent = 0;
    QGlyphRun m_run;
};

} // namespace brakenvale
