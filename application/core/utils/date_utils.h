#pragma once

#include <QDateTime>
#include <QString>

namespace brakenvale {

class DateUtils {
public:
    // "MMM dd, yyyy HH:mm" of the value as it stands (callers convert to local time first).
    static QString formatDateTime(const QDateTime& value);
};

} // namespace brakenvale
