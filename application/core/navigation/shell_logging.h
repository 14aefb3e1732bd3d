#pragma once

#include <QLoggingCategory>

// Navigation, the open-pages strip, route observers, the top bar and the update service.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
