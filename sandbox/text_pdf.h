#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QStringList>

namespace brakenvale::sandbox {

// `lines` painted one under the other, `lineStep` points apart, on an A4 page of the orientation
// and margins (points) given: the PDF a download route answers. Painting text needs a GUI
// application (its font database; without one QPainter aborts the process): without one there is
// no PDF, and the route answers an error instead.
QByteArray textPdfOf(const QStringList& lines, QPageLayout::Orientation orientation, qreal margin, int lineStep);

// A table on landscape A4 pages: the `title` lines above it, then `rows` in a grid of ruled
// cells, the first row the header (bold, repeated on every page), columns as wide as their
// longest text allows. Needs a GUI application, as `textPdfOf` does (none: no PDF).
QByteArray tablePdfOf(const QStringList& title, const QList<QStringList>& rows);

} // namespace brakenvale::sandbox
