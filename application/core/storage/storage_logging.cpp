/*
 * Defines the logging categories, whose quoted names serve in filter rules such as
 * "secure_storage.debug=false".
 */
#include "core/storage/storage_logging.h"

Q_LOGGING_CATEGORY(lcStorage, "storage")
Q_LOGGING_CATEGORY(lcSecureStorage, "secure_storage")
Q_LOGGING_CATEGORY(lcSession, "session")
