/*
 * Draws text as a QR code entirely in memory: libqrencode lays out the modules, each dark one
 * becomes a square of black pixels on a white image, and Qt's PNG writer fills the returned bytes.
 */
#include "sandbox/qr_image.h"

#include <QBuffer>
#include <QImage>

#include <qrencode.h>

#include <memory>

namespace brakenvale::sandbox {

QByteArray qrCodePng(const QString& text, int scale) {
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code || code->width <= 0)
        return {};
    constexpr int kQuietZone = 4;
    // The smallest QR code is 21 modules wide, so 21 + 8 = 29 modules and, at scale 6, 174 pixels
    // a side.
    const int modules = code->width + 2 * kQuietZone;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit is the colour; the higher bits describe the module's role.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    image.setPixel((x + kQuietZone) * scale + dx, (y + kQuietZone) * scale + dy, qRgb(0, 0, 0));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace brakenvale::sandbox
