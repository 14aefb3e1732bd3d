#pragma once

#include <QLoggingCategory>

// The mobile-styled controls, the price box, the success notice and the no-internet notices.
Q_DECLARE_LOGGING_CATEGORY(lcMobileWidgets)
