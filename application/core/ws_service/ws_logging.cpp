/*
 * Defines the logging category shared by the WebSocket code, named "ws".
 */
#include "core/ws_service/ws_logging.h"

Q_LOGGING_CATEGORY(lcWs, "ws")
