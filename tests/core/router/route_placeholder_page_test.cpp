#include "core/router/route_placeholder_page.h"

#include "core/navigation/shell_palette.h"
#include "core/themes/theme_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

double placeholderLuminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The strongest contrast between the background at the label's corner and any pixel of its
// text, as drawn.
double placeholderDrawnContrast(const QImage& shot, const QWidget* label, const QWidget* window) {
    const QRect box(label->mapTo(window, QPoint(0, 0)), label->size());
    const double background = placeholderLuminance(shot.pixel(box.topLeft()));
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const double text = placeholderLuminance(shot.pixel(x, y));
            best = std::max(best, (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05));
        }
    }
    return best;
}

// A page is built before it is placed in its window (as every route's page is): it takes the
// window's theme when shown and follows a flip, readably in both themes, measured on the
// drawn picture. Into BRAKENVALE_SHOTS_DIR when it is set.
TEST(RoutePlaceholderPage, FollowsTheWindowsThemeReadably) {
    const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        window.resize(900, 500);
        auto* theme = new ThemeController(!dark);
        theme->attachTo(&window);
        auto* page = new RoutePlaceholderPage(QStringLiteral("/surveillance/same-device"), QStringLiteral("Same Device"));
        (new QVBoxLayout(&window))->addWidget(page);
        window.show();
        theme->setDark(dark); // flipped after the page is shown
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, shell_palette::pageBackground(dark));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        auto* title = window.findChild<QLabel*>(QStringLiteral("route_placeholder_title"));
        auto* note = window.findChild<QLabel*>(QStringLiteral("route_placeholder_note"));
        ASSERT_TRUE(title && note);
        EXPECT_GE(placeholderDrawnContrast(shot, title, &window), 4.5);
        EXPECT_GE(placeholderDrawnContrast(shot, note, &window), 4.5);
        if (!folder.isEmpty())
            shot.save(QDir(folder).filePath(QStringLiteral("placeholder_page_%1.png").arg(dark ? "dark" : "light")));
    }
}

} // namespace
} // namespace brakenvale
