#include "sandbox/text_pdf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace brakenvale::sandbox {

QByteArray textPdfOf(const QStringList& lines, QPageLayout::Orientation orientation, qreal margin, int lineStep) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(margin, margin, margin, margin)));
    QPainter painter(&writer);
    double y = 20;
    for (const QString& line : lines) {
        painter.drawText(QPointF(0, y), line);
        y += lineStep;
    }
    painter.end();
    return bytes;
}

} // namespace brakenvale::sandbox
