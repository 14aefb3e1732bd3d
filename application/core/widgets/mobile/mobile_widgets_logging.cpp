/*
 * Defines the one category object behind the header's logging declaration.
 */
#include "core/widgets/mobile/mobile_widgets_logging.h"

Q_LOGGING_CATEGORY(lcMobileWidgets, "mobile-widgets")
