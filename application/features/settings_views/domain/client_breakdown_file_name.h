#pragma once

#include <QString>

namespace brakenvale::settings_views {

// "Client_Breakdown_<name>_<ms>.pdf", the name kept to the export service's safe characters, so
// no separator or ".." reaches the save.
QString clientBreakdownFileName(const QString& clientName, qint64 nowMs);

} // namespace brakenvale::settings_views
