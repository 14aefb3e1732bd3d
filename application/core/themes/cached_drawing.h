#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>

namespace brakenvale {

// How a drawing may be kept as a picture and copied by later paints.
struct CachedDrawingRules {
    int bleed = 0;           // device-independent pixels the drawing reaches past its box
    qreal largestArea = 0;   // boxes larger than this are drawn each time
    bool opaqueOnly = false; // a translucent painter draws the drawing itself
};

// Paints `draw` (given a painter and the box to draw in) into `box`. On a raster device under at
// most a translation, on the UI thread, the drawing is made once into a picture per `key`, place
// within the device pixel and pixel ratio, kept in the process's pixmap cache, and later paints
// copy it; anywhere else (a PDF, a printer, a transformed painter, another thread) it is drawn
// directly. `key` must name everything the drawing depends on but its place and the ratio.
void paintCachedDrawing(QPainter& painter, const QRectF& box, const QString& key, const CachedDrawingRules& rules,
                        const std::function<void(QPainter&, const QRectF&)>& draw);

} // namespace brakenvale
