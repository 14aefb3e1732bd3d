#pragma once
// The server list's one column description: what it shows and sorts by of each column. The page
// and its tests read it; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/operations/domain/server_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {
class NetworkImageCache;
}

namespace brakenvale::operations {

// What the server list asks of its page: the edit of a server (its name's link), its status
// switched, the widget whose theme paints the switch, and where the logos come from.
struct ServerColumnHooks {
    std::function<void(const ServerEntity&)> openEdit;
    std::function<void(const ServerEntity&, bool active)> setStatus;
    QPointer<const QWidget> themeOf{};
    NetworkImageCache* images = nullptr;
    QString apiOrigin{};
};

// The index (two digits at least), the logo (its image, its first letter while none, "—" without
// an address), the name (a link), when and by whom it changed, and the status switch ("Active" or
// "Inactive"), which takes a tap on the whole cell. All but the logo sort by value.
TableColumnDescriptions<ServerEntity> serverColumns(ServerColumnHooks hooks = {});

} // namespace brakenvale::operations
