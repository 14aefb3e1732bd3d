/*
 * Defines the logging category that the header declares, named "table".
 */
#include "core/widgets/desktop/table/table_logging.h"

Q_LOGGING_CATEGORY(lcTable, "table")
