#include "core/widgets/desktop/table/live_cell_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// How far to the right the ink of a picture reaches (-1 without ink).
int inkRight(const QImage& picture) {
    for (int x = picture.width() - 1; x >= 0; --x)
        for (int y = 0; y < picture.height(); ++y)
            if (qGray(picture.pixel(x, y)) < 128)
                return x;
    return -1;
}

QImage blank() {
    QImage picture(300, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    return picture;
}

// Live texts drawn from the glyph table take the width the painter's own layout gives them and
// land where it puts them; what the table cannot draw, or what does not fit, goes the usual way.
TEST(LiveCellText, MatchesTheLayoutAndFallsBackWhereItMust) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    LiveCellText text;
    struct Case {
        QString text;
        double boxWidth;
        bool fast;
    };
    const Case cases[] = {
        {QStringLiteral("1,234.50"), 200, true},
        {QStringLiteral("-0.25%"), 200, true},
        {QStringLiteral("15/12/26 09:15:00 AM"), 200, true},
        {QStringLiteral("NIFTY \u25B2"), 200, false}, // not in the table
        {QStringLiteral("12,345,678.90"), 30, true},  // in the table, but elided
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QImage fast = blank();
        QPainter p(&fast);
        p.setPen(Qt::black);
        const std::optional<double> width = text.width(p, font, c.text);
        EXPECT_EQ(width.has_value(), c.fast);
        const QFontMetricsF fm(QFont(font, p.device()));
        if (width) {
            EXPECT_NEAR(*width, fm.horizontalAdvance(c.text), 1.0);
        }
        const QRectF box(10, 0, c.boxWidth, 40);
        const double drawn = text.draw(p, font, box, Qt::AlignRight, c.text);
        p.end();
        EXPECT_LE(drawn, c.boxWidth + 0.5);

        QImage usual = blank();
        QPainter q(&usual);
        q.setPen(Qt::black);
        q.setFont(font);
        q.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(c.text, Qt::ElideRight, box.width()));
        q.end();
        EXPECT_NEAR(inkRight(fast), inkRight(usual), 1);
    }
}

} // namespace
} // namespace brakenvale
