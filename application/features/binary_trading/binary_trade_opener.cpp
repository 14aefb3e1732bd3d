/*
 * Turns a market watch row into a request for its binary trade window, with one failure path for
 * both a missing launcher and a launcher that reports failure. A row with a blank symbol is
 * ignored without a message.
 */
#include "features/binary_trading/binary_trade_opener.h"

#include "core/widgets/desktop/common/app_toast.h"
#include "features/chart_windows/domain/chart_window_opener.h"

#include <QPointer>

namespace brakenvale {

BinaryTradeOpener::BinaryTradeOpener(std::shared_ptr<BinaryTradeWindowOpener> windows)
    : m_windows(std::move(windows)) {}

void BinaryTradeOpener::open(QWidget* context, const MarketWatchSymbolRef& ref) {
    const QString symbol = ref.symbol.trimmed();
    if (symbol.isEmpty())
        return;
    const QString exchange = ref.exchange.trimmed();
    const QString title = ref.title.trimmed();
    // The launcher gets the callback too and may call it after the widget is gone; the guard then
    // reads as null and no toast is shown.
    QPointer<QWidget> guard(context);
    auto failed = [guard] {
        if (guard)
            AppToast::show(guard, {.message = QStringLiteral("Unable to open the binary trade window"),
                                   .tone = SnackBarTone::error});
    };
    if (!m_windows) {
        failed();
        return;
    }
    // Blank exchange and title go as absent values, so that the launcher can tell "not given" from
    // a text.
    auto opening =
        m_windows->openBinaryTrade(exchange.isEmpty() ? std::nullopt : std::optional<QString>(exchange), symbol,
                                   title.isEmpty() ? std::nullopt : std::optional<QString>(title), failed);
}

} // namespace brakenvale
