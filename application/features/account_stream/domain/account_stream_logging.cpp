/*
 * Writes stream log texts, unquoted, at debug level under one filterable Qt category.
 */
#include "features/account_stream/domain/account_stream_logging.h"

Q_LOGGING_CATEGORY(lcAccountStream, "account_stream")

namespace brakenvale {

void accountStreamLog(const QString& text) {
    qCDebug(lcAccountStream).noquote() << text;
}

} // namespace brakenvale
