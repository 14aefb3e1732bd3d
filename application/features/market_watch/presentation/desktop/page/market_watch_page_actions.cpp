/*
 * Carries out what the user asks of the selected row, plus the column reset and the quote export.
 * A row action reads the loaded state, resolves the selected row from it, and passes the result to
 * a callback or service in m_context or, for a delete, to the bloc as an event. Callbacks and
 * services may be unset, so they are tested before use, while the bloc has to be there. The three
 * order dialogs share one routine. Export is the only coroutine here and has to reckon with the
 * page going away while it waits.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"

#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/market_watch/presentation/desktop/page/market_watch_quote_export.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/order_entry/domain/order_ticket_launcher.h"

namespace brakenvale {

// Row actions --------------------------------------------------------------------------------

void MarketWatchPage::showMessage(const QString& text) {
    AppToast::showNow(this, {.message = text, .tone = SnackBarTone::neutral});
}

// An unset callback counts as a refusal, so trading stays off until the context supplies a check
// that says yes.
bool MarketWatchPage::canOpenMarketTrade() const {
    return m_context.canOpenMarketTrade && m_context.canOpenMarketTrade();
}

bool MarketWatchPage::canUseBinaryTrading() const {
    return m_context.canUseBinaryTrading && m_context.canUseBinaryTrading();
}

// Shared path of the three order dialogs. The permission is checked again here, so callers that
// don't ask first are covered too; a refusal is silent.
void MarketWatchPage::openOrder(bool sell, const QString& noSelectionMessage) {
    if (!canOpenMarketTrade())
        return;
    const MarketWatchData* loaded = currentLoaded();
    const std::optional<MarketItem> row = loaded ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    const std::optional<MarketWatchDepthBoard> board = m_context.depthBoard ? m_context.depthBoard() : std::nullopt;
    // An open depth board can supply the instrument by itself, so the message appears only when
    // there is neither a selected row nor an open board.
    if (!row && !(board && board->open)) {
        showMessage(noSelectionMessage);
        return;
    }
    const MarketWatchTradeLaunchTarget target = resolveMarketWatchTradeLaunchTarget(board, loaded, row, sell);
    if (!target.hasSymbol() || !m_context.orders)
        return;
    OrderTicketTarget ticket;
    ticket.exchange = target.exchange.value_or(QString());
    ticket.symbol = *target.symbol;
    ticket.price = target.price;
    ticket.lotSize = target.lotSize;
    ticket.symbolId = target.symbolId;
    ticket.preferMarketDepthTarget = target.preferMarketDepthTarget;
    // The title comes from the selected row, which need not be the instrument on the depth board,
    // so it is left out when the target prefers the board.
    if (row && !target.preferMarketDepthTarget)
        ticket.symbolTitle = row->title;
    if (sell)
        m_context.orders->showSellOrder(this, ticket);
    else
        m_context.orders->showBuyOrder(this, ticket);
}

// The general order dialog opens on the buy side; only the message for a missing selection differs
// from openBuyOrderDialog.
void MarketWatchPage::openPlaceOrderDialog() {
    openOrder(false, QStringLiteral("Select a symbol before placing an order."));
}

void MarketWatchPage::openBuyOrderDialog() {
    openOrder(false, QStringLiteral("Select a symbol before placing a buy order."));
}

void MarketWatchPage::openSellOrderDialog() {
    openOrder(true, QStringLiteral("Select a symbol before placing a sell order."));
}

void MarketWatchPage::openMarketDepthDialog() {
    const MarketWatchData* loaded = currentLoaded();
    const std::optional<MarketItem> row = loaded ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    if (!row) {
        showMessage(QStringLiteral("Select a symbol to open market depth."));
        return;
    }
    if (m_context.openMarketDepth)
        m_context.openMarketDepth(this, row->exchange, row->symbol);
}

void MarketWatchPage::openViewChart(const QString& exchange, const QString& symbol,
                                    const std::optional<QString>& title) {
    const MarketWatchData* loaded = currentLoaded();
    const std::optional<MarketItem> row = loaded ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    // A symbol passed in wins over the selection. A blank one such as "  " trims to empty and
    // falls back to the selected row's symbol.
    QString chosen = symbol.trimmed();
    if (chosen.isEmpty() && row)
        chosen = row->symbol.trimmed();
    if (chosen.isEmpty()) {
        showMessage(QStringLiteral("View Chart"));
        return;
    }
    if (!m_context.chart)
        return;
    // A title that is passed in is used even when blank: " " trims to empty and ends as "Chart",
    // without trying the row's title. The row's title serves only when no title was given.
    QString shownTitle = (title ? *title : (row ? row->title : QString())).trimmed();
    if (shownTitle.isEmpty())
        shownTitle = QStringLiteral("Chart");
    MarketWatchSymbolRef ref;
    ref.exchange = exchange.trimmed();
    ref.symbol = chosen;
    ref.title = shownTitle;
    // The symbol id is optional for the chart; without loaded data or a matching row, the
    // reference goes out with its id unset.
    if (loaded)
        if (const std::optional<MarketItem> match = findMatchingMarketWatchItem(*loaded, exchange, chosen))
            ref.symbolId = match->symbolId;
    m_context.chart->open(this, ref);
}

void MarketWatchPage::deleteSelectedRow(const QString& rowId, const MarketWatchData& loaded) {
    // A row without an entry has no spacers and counts as 0. When a spacer is to be removed, the
    // new total is sent rather than a difference: with 3 spacers the event carries 2.
    const int count = loaded.expandedRowCounts.value(rowId, 0);
    switch (resolveMarketWatchRowDeleteAction(loaded.selectedItemId, loaded.selectedSpacerSlotIndex, count)) {
    case MarketWatchRowDeleteAction::removeSpacer:
        m_context.bloc->add(UpdateSpacerEvent{rowId, count - 1});
        break;
    case MarketWatchRowDeleteAction::deleteSymbol:
        m_context.bloc->add(DeleteMarketItemEvent{rowId});
        break;
    case MarketWatchRowDeleteAction::none:
        break;
    }
}

void MarketWatchPage::fitToSize() {
    if (m_context.arrangement)
        m_context.arrangement->add(ResetColumnSizesEvent{});
    showMessage(QStringLiteral("Reset column sizes to default"));
}

// Export -------------------------------------------------------------------------------------

QCoro::Task<void> MarketWatchPage::exportQuotes(TableExportService::Format format) {
    const bool xlsx = format == TableExportService::Format::xlsx;
    // The page can be destroyed while the export is suspended, so everything after the wait goes
    // through this guarded pointer and not through this.
    QPointer<MarketWatchPage> self(this);
    const MarketWatchData* loaded = loadedStateForReaders(state());
    if (!m_context.exporter || !loaded) {
        AppToast::showNow(this, {.message = xlsx ? QStringLiteral("Failed to export spreadsheet: nothing to export")
                                                 : QStringLiteral("Failed to export PDF: nothing to export"),
                                 .tone = SnackBarTone::error});
        co_return;
    }
    AppToast::showNow(
        this, {.message = xlsx ? QStringLiteral("Exporting to spreadsheet...") : QStringLiteral("Exporting to PDF..."),
               .tone = SnackBarTone::neutral});
    const std::optional<QString> role = m_context.role ? m_context.role() : std::nullopt;
    // A missing role is treated as not being a client when the visible columns are chosen.
    const bool client = role && UserRoles::isClientSessionRole(*role);
    // The texts are taken now, as shown; prices may move while the file is built.
    ExportTable table = marketWatchQuoteExportTable(
        *loaded, m_table->displayOrderIds(),
        m_context.arrangement ? m_context.arrangement->state().columns : QList<ColumnItem>{}, client);
    TableExportService* exporter = m_context.exporter;
    auto running = exporter->exportTable(std::move(table), format);
    // The loaded pointer belongs to the state as it was before the wait and must not be read after
    // it; the table has already been built from it and moved into the task.
    const Result<bool> result = co_await running;
    if (!self)
        co_return;
    if (result.isFailure()) {
        AppToast::showNow(self, {.message = (xlsx ? QStringLiteral("Failed to export spreadsheet: ")
                                                  : QStringLiteral("Failed to export PDF: ")) +
                                            result.failure().message(),
                                 .tone = SnackBarTone::error});
    } else if (!result.value()) {
        // Cancelled: neither success nor failure, and nothing left on screen.
        AppToast::dismiss(self);
    }
}

} // namespace brakenvale
