#pragma once

#include <QLoggingCategory>

// The shared desktop controls and dialogs.
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
