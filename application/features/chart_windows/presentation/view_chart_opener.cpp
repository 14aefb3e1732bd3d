/*
 * Takes a market watch symbol to its chart window, or to a dialog over the calling widget when
 * there is no window opener or the opener reports failure. Both routes share one fallback
 * function, so the dialog looks the same whichever way it is reached.
 */
#include "features/chart_windows/presentation/view_chart_opener.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "features/chart_windows/domain/chart_window_opener.h"
#include "features/chart_windows/presentation/calyxo_chart_panel.h"
#include "features/chart_windows/presentation/chart_window_surfaces.h"

namespace brakenvale {

ViewChartOpener::ViewChartOpener(std::shared_ptr<ChartWindowOpener> windows, ServiceRegistry& services)
    : m_windows(std::move(windows)), m_services(services) {}

void ViewChartOpener::open(QWidget* context, const MarketWatchSymbolRef& ref) {
    const QString symbol = ref.symbol.trimmed();
    if (symbol.isEmpty())
        return;
    const QString exchange = ref.exchange.trimmed();
    QString title = ref.title.trimmed();
    if (title.isEmpty())
        title = QStringLiteral("Chart");
    QPointer<QWidget> guard(context);
    ServiceRegistry* services = &m_services;
    // May run long after this call has returned, so it owns copies of its texts and checks that
    // the calling widget still exists. The exchange is not passed on: the dialog's chart knows
    // only symbol and title.
    auto fallback = [guard, services, symbol, title] {
        if (guard)
            showChartDialog(*services, guard, symbol, title);
    };
    if (!m_windows) {
        fallback();
        return;
    }
    auto opening =
        m_windows->open(exchange.isEmpty() ? std::nullopt : std::optional<QString>(exchange), symbol, title, fallback);
}

void ViewChartOpener::showChartDialog(ServiceRegistry& services, QWidget* context, const QString& symbol,
                                      const QString& title) {
    ServiceRegistry* sl = &services;
    CommonDialogOptions options;
    options.title = title;
    options.showButtons = false;
    options.scrollable = false;
    options.width = 1000;
    options.height = 640;
    options.resizable = true;
    // Built from the symbol alone, so the same symbol under another title yields the same key.
    options.duplicateKey = QStringLiteral("view_chart_") + symbol;
    options.contentBuilder = [sl, symbol, title](std::function<void()> close) -> QWidget* {
        CorvantisChartSurfaceOptions surface;
        surface.symbol = symbol;
        surface.title = title;
        surface.onBack = close;
        // Created without a parent; the builder's caller receives the widget and has to place it.
        return createCorvantisChartSurface(*sl, surface, nullptr);
    };
    CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
