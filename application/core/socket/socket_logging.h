#pragma once

#include <QLoggingCategory>

// The supervised connections, the socket manager, the live-session bootstrap and the price feed.
Q_DECLARE_LOGGING_CATEGORY(lcSocket)
