#pragma once

#include <QLoggingCategory>

// Logging of the local stores (box store, database, credential store, session cleaning).
// Keys and entry names may be logged; values of secret keys never are.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcSecureStorage)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
