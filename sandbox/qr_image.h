#pragma once

#include <QByteArray>
#include <QString>

namespace brakenvale::sandbox {

// `text` as a QR code in a PNG: black modules on white with the four-module quiet zone, each
// module `scale` pixels wide. Empty when the text does not fit a QR code.
QByteArray qrCodePng(const QString& text, int scale = 6);

} // namespace brakenvale::sandbox
