#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/box_outline.h"
#include "core/widgets/desktop/common/thin_scroll_bar.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brakenvale::test {
namespace {

// The widget drawn alone over `ground`, without its window's background.
QImage drawnOver(QWidget& widget, QColor ground) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixels where the two images differ, named for the failure message ("none" when none).
std::string differences(const QImage& expected, const QImage& actual) {
    if (expected.size() != actual.size())
        return "sizes differ";
    int count = 0;
    QPoint first;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y) && count++ == 0)
                first = {x, y};
        }
    }
    if (count == 0)
        return "none";
    return std::to_string(count) + " pixels, the first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

TEST(BoxOutline, DrawsTheBoxAStyleSheetDrawsPixelForPixel) {
    struct Case {
        QSize size;
        int border;
        int radius;
        bool filled;
    };
    // The sign-in page's server field at rest and focused, its links' focus outline, a scroll
    // handle (fill only) and a thicker border.
    const Case cases[] = {{{380, 45}, 1, 12, true},
                          {{380, 45}, 2, 12, true},
                          {{82, 18}, 1, 4, false},
                          {{6, 120}, 0, 3, true},
                          {{90, 40}, 3, 8, true}};
    const QColor fill(0xee, 0xf1, 0xf7);
    const QColor border(0x7a, 0x81, 0x94);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " border " << c.border
                                        << " radius " << c.radius);
        QLineEdit sheet;
        sheet.resize(c.size);
        sheet.setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: %4px; }")
                                .arg(c.filled ? fill.name() : QStringLiteral("transparent"))
                                .arg(c.border)
                                .arg(border.name())
                                .arg(c.radius));
        QImage drawn(c.size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            paintBoxOutline(painter, QRect(QPoint(), c.size),
                            {.border = c.border,
                             .radius = c.radius,
                             .borderColour = border,
                             .fill = c.filled ? QBrush(fill) : QBrush()});
        }
        EXPECT_EQ(differences(drawnOver(sheet, Qt::white), drawn.convertToFormat(QImage::Format_ARGB32)), "none");
    }
}

// Two bars side by side, one under the thin bar's style sheet and one drawn by its style, over
// the same range.
class ThinScrollBarTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        window = makeWindow({200, 240}, GetParam());
        auto* row = new QHBoxLayout(window.get());
        for (QScrollBar*& bar : bars) {
            bar = new QScrollBar(Qt::Vertical, window.get());
            bar->setRange(0, 400);
            bar->setPageStep(100);
            row->addWidget(bar);
        }
        bars[0]->setStyleSheet(widget_tokens::thinScrollBarStyle(ThemePalette(GetParam())));
        useThinScrollBar(bars[1], ThemePalette(GetParam()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A grey ground, on which the light theme's dark handle and the dark theme's light one show.
    static QImage drawn(QScrollBar* bar) { return drawnOver(*bar, Qt::gray); }
    std::string differenceNow() { return differences(drawn(bars[0]), drawn(bars[1])); }

    std::unique_ptr<QWidget> window;
    QScrollBar* bars[2] = {};
};

TEST_P(ThinScrollBarTest, IsAsWideAsTheSheetsBarAndDrawsItsHandleAlikeAtEveryPosition) {
    EXPECT_EQ(bars[1]->sizeHint(), bars[0]->sizeHint());
    ASSERT_EQ(bars[1]->size(), bars[0]->size());
    for (const int value : {0, 150, 400}) {
        for (QScrollBar* bar : bars)
            bar->setValue(value);
        EXPECT_EQ(differenceNow(), "none") << "at " << value;
    }
    // A handle at its least length: a range far longer than the page.
    for (QScrollBar* bar : bars)
        bar->setRange(0, 100000);
    EXPECT_EQ(differenceNow(), "none") << "at the least length";
}

TEST_P(ThinScrollBarTest, ShowsTheHoverColourUnderThePointerAndPagesWhereTheSheetsBarPages) {
    const QImage atRest = drawn(bars[1]);
    // An application-wide change of style unpolishes every widget first, the bars too.
    QApplication::style()->unpolish(bars[1]);
    const auto hovered = [&](QScrollBar* bar) {
        QTest::mouseMove(window.get(), QPoint(window->width() - 2, window->height() - 2));
        QTest::mouseMove(bar, QPoint(bar->width() / 2, 20));
        QCoreApplication::processEvents();
        return drawn(bar);
    };
    const QImage drawnHovered = hovered(bars[1]);
    EXPECT_NE(differences(atRest, drawnHovered), "none") << "the hovered handle changes colour";
    EXPECT_EQ(differences(hovered(bars[0]), drawnHovered), "none");

    // A click below the handle moves a page, on both bars alike.
    for (QScrollBar* bar : bars)
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 10));
    EXPECT_EQ(bars[1]->value(), bars[0]->value());
    EXPECT_GT(bars[1]->value(), 0);
    QTest::mouseMove(window.get(), QPoint(window->width() - 2, window->height() - 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(differenceNow(), "none") << "after a page";
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ThinScrollBarTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
} // namespace brakenvale::test
