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
        // The tool opens on a turn of the event loop of its own, once the host page is built and
        // painted: a page change and a dialog's opening at once would hold the UI thread for both.
        QPointer<QWidget> host(page);
        auto* turn = new QTimer(page);
        turn->setSingleShot(true);
        QObject::connect(turn, &QTimer::timeout, page, [turn, host, kind, tools] {
            turn->deleteLater();
            if (host)
                tools->open(*kind, host);
        });
        turn->start(0);
    });
}

} // namespace brakenvale
