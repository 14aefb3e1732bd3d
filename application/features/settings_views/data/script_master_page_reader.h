#pragma once

#include "core/errors/result.h"
#include "features/settings_views/domain/script_master.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>

namespace brakenvale::settings_views {

// The rows a page of the script master asks for.
inline constexpr int kScriptMasterPageSize = 100;

// One page of "/admin/symbol" as the script master reads it: its rows and whether the server
// has more. The HTTP status plays no part; the body decides.
struct ScriptMasterPageRead {
    QList<ScriptMaster> rows{};
    bool hasMore = false;
};
Result<ScriptMasterPageRead> readScriptMasterPage(const QJsonValue& body, int requestedPage, const QDateTime& now);

} // namespace brakenvale::settings_views
