#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcWatchlists)

namespace brakenvale {

// One debug line of the watchlist data, tabs and their persistence (callable from coroutines,
// where the logging macros do not compile).
void watchlistLog(const QString& text);

} // namespace brakenvale
