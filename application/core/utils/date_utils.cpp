/*
 * Hands a fixed pattern to DateFormatter, whose month names stay English on every locale.
 */
#include "core/utils/date_utils.h"

#include "core/utils/date_formatter.h"

namespace brakenvale {

QString DateUtils::formatDateTime(const QDateTime& value) {
    return DateFormatter::formatPattern(value, u"MMM dd, yyyy HH:mm");
}

} // namespace brakenvale
