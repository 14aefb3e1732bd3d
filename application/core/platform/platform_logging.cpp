#include "core/platform/platform_logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "platform")
Q_LOGGING_CATEGORY(lcSound, "sound")
