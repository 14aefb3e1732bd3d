/*
 * Defines the logging category that the shell's code writes under.
 */
#include "core/navigation/shell_logging.h"

Q_LOGGING_CATEGORY(lcShell, "shell")
