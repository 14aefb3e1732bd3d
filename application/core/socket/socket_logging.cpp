/*
 * Defines the lcSocket category under the name "socket" used in filter rules.
 */
#include "core/socket/socket_logging.h"

Q_LOGGING_CATEGORY(lcSocket, "socket")
