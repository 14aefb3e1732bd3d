/*
 * Defines the one logging category that the replies and the repository write to.
 */
#include "features/exchange_settings/data/exchange_settings_logging.h"

Q_LOGGING_CATEGORY(lcExchangeSettings, "exchange_settings")
