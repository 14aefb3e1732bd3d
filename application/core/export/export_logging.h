#pragma once

#include <QLoggingCategory>

// Table exports and the server-side export.
Q_DECLARE_LOGGING_CATEGORY(lcExport)
