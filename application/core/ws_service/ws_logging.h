#pragma once

#include <QLoggingCategory>

// Live connections: the WebSocket services, their workers and the supervision above them.
Q_DECLARE_LOGGING_CATEGORY(lcWs)
