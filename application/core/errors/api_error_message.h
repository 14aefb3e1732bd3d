#pragma once

#include <QString>
#include <QStringList>

namespace brakenvale {

// Turns a raw server or data-source error text into the short lines shown to people
// (the user wizard's inline error box shows one line per entry).
class ApiErrorMessage {
public:
    // Never empty. A null fallback means none was given ("Something went wrong." is used).
    static QStringList splitLines(const QString& message, const QString& fallback = QString());
    // The same lines joined by a line feed.
    static QString userFacing(const QString& message, const QString& fallback = QString());
};

} // namespace brakenvale
