#pragma once

// How GoogleTest prints Qt's text types in a failure: as the text itself, not its bytes. Every
// test unit reads it (the test targets include it first), so one printer serves every binary.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringView text, std::ostream* out) {
    *out << '"' << text.toString().toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}
