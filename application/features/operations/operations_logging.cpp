#include "features/operations/operations_logging.h"

Q_LOGGING_CATEGORY(lcOperations, "operations")
