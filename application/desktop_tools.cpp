#include "desktop_tools.h"

#include "core/router/market_watch_tools_dialog.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brakenvale {

void mountDesktopTools(PageRegistry& pages, std::shared_ptr<const ToolRegistry> tools) {
    if (tools->toolHostRoutes().isEmpty())
        return;
    pages.addDecorator(tools->toolHostRoutes().first(), [tools](QWidget* page, const PageRequest& request) {
        const std::optional<MarketWatchToolsDialog> kind = parseMarketWatchRouteArgument(request.argument);
        if (!kind)
            return;
        QPointer<QWidget> host(page);
        QTimer::singleShot(0, page, [host, kind, tools] {
            if (host)
                tools->open(*kind, host);
        });
    });
}

} // namespace brakenvale
