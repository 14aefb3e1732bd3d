/*
 * Defines the log category that export messages are filtered by.
 */
#include "core/export/export_logging.h"

Q_LOGGING_CATEGORY(lcExport, "export")
