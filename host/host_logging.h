#pragma once

#include <QLoggingCategory>

// The host program: start-up, windows and the native channels it answers.
Q_DECLARE_LOGGING_CATEGORY(lcHost)
