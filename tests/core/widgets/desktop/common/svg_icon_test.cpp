#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/svg_icon.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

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

// An icon with no glyph of its own is drawn by the SVG renderer, which the program loads with the
// first such icon: in the drawing's own colours, or in one tint where a colour is given; a file
// the renderer cannot read draws nothing.
TEST(SvgIconDrawing, AnSvgWithoutAGlyphIsDrawnInItsColoursOrItsTint) {
    struct Case {
        const char* asset;
        std::optional<QColor> color;
        std::optional<QColor> body; // the bag's middle, or nothing drawn at all
    };
    const QString bag = QStringLiteral("assets/desktop/icons/common/money_bag.svg");
    const Case cases[] = {
        {"assets/desktop/icons/common/money_bag.svg", std::nullopt, QColor(0xF2, 0xC1, 0x4E)},
        {"assets/desktop/icons/common/money_bag.svg", QColor(0, 0, 255), QColor(0, 0, 255)},
        {"assets/desktop/icons/common/not_here.svg", std::nullopt, std::nullopt},
        {"assets/desktop/icons/common/not_here.svg", QColor(0, 0, 255), std::nullopt},
    };
    ASSERT_FALSE(SvgIcon::substitution(SvgIcon::baseName(bag)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asset) + (c.color ? " tinted" : ""));
        SvgIcon icon(SvgIcon::Options{.assetPath = QString::fromLatin1(c.asset), .size = 48, .color = c.color});
        QImage image(icon.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        icon.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        if (!c.body) {
            EXPECT_EQ(image, [&] {
                QImage empty(image.size(), image.format());
                empty.fill(Qt::transparent);
                return empty;
            }());
            continue;
        }
        // (12, 11) of the drawing's 24 by 24: inside the bag, above its letter.
        const QColor middle = image.pixelColor(icon.width() * 12 / 24, icon.height() * 11 / 24);
        EXPECT_EQ(middle.alpha(), 255);
        EXPECT_LE(std::abs(middle.red() - c.body->red()), 2);
        EXPECT_LE(std::abs(middle.green() - c.body->green()), 2);
        EXPECT_LE(std::abs(middle.blue() - c.body->blue()), 2);
    }
}

} // namespace
} // namespace brakenvale
