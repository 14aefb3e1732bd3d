/*
 * Renders widgets to PNG files and judges the picture read back from disk, so an encoding or write
 * failure shows as well as a blank drawing. save() needs the folder settled by the constructor,
 * compares sizes, then passes each region to showsContent(); visibleChildAreas() supplies such
 * regions. One process-wide observer hears the drawing start and end.
 */
#include "tests/support/gallery_shots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>


namespace brakenvale::test {

GalleryShots::GalleryShots() {
    const QString chosen = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    if (!chosen.isEmpty()) {
        // A named folder that cannot be made leaves m_folder empty: there is no fall back to the
        // temporary one, and save() then fails.
        if (QDir().mkpath(chosen))
            m_folder = chosen;
    } else if (m_temporary.isValid()) {
        m_folder = m_temporary.path();
    }
}

namespace {

std::function<void(bool)>& drawingObserver() {
    static std::function<void(bool)> observer;
    return observer;
}

} // namespace

// Pairs can nest: a save() while a Drawing lives reports true, true, false, false. An empty
// function turns reporting off.
void GalleryShots::setDrawingObserver(std::function<void(bool drawing)> observer) {
    drawingObserver() = std::move(observer);
}

GalleryShots::Drawing::Drawing() {
    if (drawingObserver())
        drawingObserver()(true);
}

GalleryShots::Drawing::~Drawing() {
    if (drawingObserver())
        drawingObserver()(false);
}

::testing::AssertionResult GalleryShots::save(QWidget* widget, const QString& name, const QList<QRect>& regions) const {
    if (!isValid())
        return ::testing::AssertionFailure() << "no folder for the pictures";
    if (drawingObserver())
        drawingObserver()(true);
    const QPixmap shot = widget->grab();
    const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
    const bool written = !shot.isNull() && shot.save(path);
    // Read before the observer hears false, so decoding counts as the test's work too.
    const QImage picture(path);
    if (drawingObserver())
        drawingObserver()(false);
    if (!written)
        return ::testing::AssertionFailure() << "could not draw or write " << path.toStdString();
    const qreal ratio = shot.devicePixelRatio();
    const QSize expected(qRound(widget->width() * ratio), qRound(widget->height() * ratio));
    if (picture.size() != expected)
        return ::testing::AssertionFailure() << name.toStdString() << ": picture is " << picture.width() << "x"
                                             << picture.height() << ", the widget " << expected.width() << "x"
                                             << expected.height();
    for (const QRect& region : regions) {
        // Regions are in widget units, the picture in device pixels: at ratio 1.5, x 10 and width
        // 20 become 15 and 30.
        const QRect scaled(qRound(region.x() * ratio), qRound(region.y() * ratio), qRound(region.width() * ratio),
                           qRound(region.height() * ratio));
        if (auto shown = showsContent(picture, scaled); !shown)
            return shown << " in " << name.toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult showsContent(const QImage& picture, const QRect& region) {
    // A region partly outside is judged by its inner part; the empty check must precede reading
    // the first pixel.
    const QRect area = region.intersected(picture.rect());
    if (area.isEmpty())
        return ::testing::AssertionFailure() << "region " << region.x() << "," << region.y() << " "
                                             << region.width() << "x" << region.height() << " is outside the picture";
    const QRgb first = picture.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixel(x, y) != first)
                return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "region " << region.x() << "," << region.y() << " " << region.width()
                                         << "x" << region.height() << " is blank";
}

QList<QRect> visibleChildAreas(const QWidget* parent) {
    QList<QRect> areas;
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Children of a parent not yet shown are not visible, so the list is then empty and save()
        // checks only the size.
        if (child->isVisible() && child->width() >= 8 && child->height() >= 8)
            areas.append(child->geometry());
    }
    return areas;
}

} // namespace brakenvale::test
