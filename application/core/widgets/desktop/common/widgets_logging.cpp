/*
 * Defines the single category object, whose output can be filtered as "widgets".
 */
#include "core/widgets/desktop/common/widgets_logging.h"

Q_LOGGING_CATEGORY(lcWidgets, "widgets")
