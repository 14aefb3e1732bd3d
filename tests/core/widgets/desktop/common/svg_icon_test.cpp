#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/svg_icon.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace brakenvale {
namespace {

// An icon glyph painted on a raster device is drawn once and copied on later paints; the copy
// lands where the text would, at whole and fractional places alike (a picture gets the text).
TEST(SvgIconGlyph, ACopiedGlyphMatchesItsText) {
    AppFonts::registerAll();
    if (!AppFonts::hasIconFont())
        GTEST_SKIP() << "the Material icon font is not installed";
    for (const QRectF box : {QRectF(10, 12, 24, 24), QRectF(30.5, 8.25, 18, 18)}) {
        SCOPED_TRACE(box.x());
        QPicture text;
        {
            QPainter p(&text);
            SvgIcon::paintGlyph(p, box, QStringLiteral("search"), 18, Qt::black);
        }
        QImage expected(64, 48, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.drawPicture(0, 0, text);
        }
        for (int paint = 0; paint < 2; ++paint) { // drawn, then copied
            QImage copied(64, 48, QImage::Format_ARGB32_Premultiplied);
            copied.fill(Qt::white);
            {
                QPainter p(&copied);
                SvgIcon::paintGlyph(p, box, QStringLiteral("search"), 18, Qt::black);
            }
            int worst = 0;
            int inked = 0;
            for (int y = 0; y < copied.height(); ++y)
                for (int x = 0; x < copied.width(); ++x) {
                    const QRgb a = copied.pixel(x, y), b = expected.pixel(x, y);
                    worst = std::max(worst, std::abs(qGray(a) - qGray(b)));
                    inked += qGray(a) < 128;
                }
            EXPECT_LE(worst, 2) << "paint " << paint;
            EXPECT_GT(inked, 10) << "a glyph was painted";
        }
    }
}

} // namespace
} // namespace brakenvale
