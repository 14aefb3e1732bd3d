/*
 * Defines the host's logging category, named "host" in logging filter rules.
 */
#include "host/host_logging.h"

Q_LOGGING_CATEGORY(lcHost, "host")
