#pragma once

#include <QLoggingCategory>

// The data table and the exports built on it.
Q_DECLARE_LOGGING_CATEGORY(lcTable)
