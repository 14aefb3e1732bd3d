/*
 * Opens, rebuilds and closes the page's context menu and builds its entries from the loaded state.
 * m_menuPos doubles as the open flag: opening sets it and queues a rebuild, closing clears it, and
 * a queued rebuild that finds it empty does nothing. The barrier is a child widget covering the
 * page beneath the menu; it outlives rebuilds, while the menu widget is replaced by each one.
 * Entries hold copies of the row values they need and close the menu before they act, so they
 * don't depend on the widget that started them.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"

#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QApplication>
#include <QTimer>

namespace brakenvale {

namespace {

// The barrier under the open menu: any press on it closes the menu.
class MenuBarrier final : public QWidget {
public:
    MenuBarrier(std::function<void()> close, QWidget* parent) : QWidget(parent), m_close(std::move(close)) {
        setObjectName(QStringLiteral("market_watch_menu_barrier"));
        // The barrier paints no background, so the page stays visible through it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from travelling on to the page, so the click that closes
        // the menu does nothing else.
        event->accept();
        if (m_close)
            QTimer::singleShot(0, this, m_close); // not while this widget is in its handler
    }

private:
    std::function<void()> m_close;
};

} // namespace

// Context menu -------------------------------------------------------------------------------

void MarketWatchPage::openContextMenu(const QPoint& globalPos, bool fromKeys) {
    m_menuPos = mapFromGlobal(globalPos);
    m_menuFromKeys = fromKeys;
    // The table selects the clicked row after asking for the menu; the menu is built from the
    // state once that selection is in.
    QPointer<MarketWatchPage> self(this);
    // Zero delay puts the rebuild after the current event has been handled. The position is tested
    // again because the menu may have been closed in the meantime.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_menuPos)
            self->rebuildContextMenu();
    });
}

// May be called when nothing is open; it then only clears what is already clear. Clearing the
// position also cancels a rebuild that is still queued.
void MarketWatchPage::closeContextMenu() {
    m_menuPos.reset();
    m_menuFromKeys = false;
    const QWidget* focused = QApplication::focusWidget();
    // Has to be worked out before the menu pointer is cleared below. Focus inside a child of the
    // menu counts too, while focus elsewhere on the screen is left where it is.
    const bool heldKeys = m_menu && focused && (focused == m_menu || m_menu->isAncestorOf(focused));
    // Deletion is deferred because closing is often started by the menu itself, through its
    // dismiss signal or an entry's action, and that code is still running.
    if (m_menu)
        m_menu->deleteLater();
    if (m_menuBarrier)
        m_menuBarrier->deleteLater();
    m_menu = nullptr;
    m_menuBarrier = nullptr;
    // The keyboard goes back where the menu was asked for, not to nothing.
    if (heldKeys && m_table && m_table->isVisible())
        m_table->setFocus(Qt::PopupFocusReason);
}

QList<MarketWatchMenuEntry> MarketWatchPage::menuEntries(const MarketWatchData& loaded, const MarketItem& row) {
    // The actions run later, so each holds a guarded pointer and does nothing once the page is
    // gone.
    QPointer<MarketWatchPage> self(this);
    // Every entry closes the menu first.
    auto act = [self](std::function<void(MarketWatchPage&)> run) {
        return [self, run] {
            if (!self)
                return;
            self->closeContextMenu();
            run(*self);
        };
    };
    // Both the permission and the row's exchange must say binary. On such a row Place Order is
    // hidden, and Binary Trade appears only if its launcher is set.
    const bool binaryRow = canUseBinaryTrading() && isBinaryExchange(row.exchange);
    // The watchlist's name is a second test: on a binary watchlist Place Order is hidden even for
    // rows from other exchanges.
    const bool onBinaryWatchlist =
        m_context.selectedWatchlistName && isBinaryWatchlistName(m_context.selectedWatchlistName());
    const bool placeOrderShown = canOpenMarketTrade() && !binaryRow && !onBinaryWatchlist;
    const QString rowId = row.id;
    QList<MarketWatchMenuEntry> out;
    if (placeOrderShown)
        out.append({.key = QStringLiteral("place_order"),
                    .label = QStringLiteral("Place Order"),
                    .badge = QStringLiteral("F1 / F2"),
                    .accentIcon = true,
                    .dividerAfter = true,
                    .action = act([](MarketWatchPage& p) { p.openPlaceOrderDialog(); })});
    // Binary rows trade on the binary screen instead, where the session allows it and the
    // screen is there.
    if (binaryRow && m_context.binaryTrade) {
        // A blank title is replaced by the trimmed symbol, so the binary screen gets a name to
        // show whenever the symbol isn't blank.
        MarketWatchSymbolRef ref{row.exchange, row.symbol.trimmed(),
                                 row.title.trimmed().isEmpty() ? row.symbol.trimmed() : row.title.trimmed(),
                                 row.symbolId};
        out.append({.key = QStringLiteral("binary_trade"),
                    .label = QStringLiteral("Binary Trade"),
                    .accentIcon = true,
                    .dividerAfter = true,
                    .action = act([ref](MarketWatchPage& p) {
                        // Checked again at click time, since the launcher was only known to be set
                        // when the menu was built.
                        if (p.m_context.binaryTrade)
                            p.m_context.binaryTrade->open(&p, ref);
                    })});
    }
    out.append({.key = QStringLiteral("market_depth"),
                .label = QStringLiteral("Market Depth"),
                .badge = QStringLiteral("F5"),
                .dividerAfter = true,
                .action = act([](MarketWatchPage& p) { p.openMarketDepthDialog(); })});
    if (m_context.chart) {
        // Copied out of the row because the action runs after this call has returned, when the
        // reference may no longer be valid.
        const QString exchange = row.exchange;
        const QString symbol = row.symbol;
        const QString title = row.title;
        out.append({.key = QStringLiteral("view_chart"),
                    .label = QStringLiteral("View Chart"),
                    .action = act(
                        [exchange, symbol, title](MarketWatchPage& p) { p.openViewChart(exchange, symbol, title); })});
    }
    if (m_context.openArrangeSymbol)
        out.append({.key = QStringLiteral("arrange_symbol"),
                    .label = QStringLiteral("Arrange Symbol"),
                    .action = act([](MarketWatchPage& p) { p.m_context.openArrangeSymbol(&p); })});
    if (m_context.openSymbolFont)
        out.append({.key = QStringLiteral("set_symbol_font"),
                    .label = QStringLiteral("Set Symbol Font"),
                    .action = act([](MarketWatchPage& p) { p.m_context.openSymbolFont(&p); })});
    out.append({.key = QStringLiteral("fit_to_size"),
                .label = QStringLiteral("Fit to Size"),
                .action = act([](MarketWatchPage& p) { p.fitToSize(); })});
    if (m_context.openSymbolInfo)
        out.append({.key = QStringLiteral("symbol_info"),
                    .label = QStringLiteral("Symbol Info"),
                    .action = act([row](MarketWatchPage& p) { p.m_context.openSymbolInfo(&p, row); })});
    out.append({.key = QStringLiteral("grid"),
                .label = QStringLiteral("Grid"),
                .dividerAfter = true,
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(ToggleGridEvent{}); })});
    out.append({.key = QStringLiteral("cut"),
                .label = QStringLiteral("Cut ( Ctrl + X )"),
                .action = act([row](MarketWatchPage& p) { p.m_context.bloc->add(CutMarketItemEvent{row}); })});
    // Paste, undo and redo stay listed but are disabled when there is nothing to act on. The flags
    // are taken as the menu is built and change only with a rebuild.
    out.append({.key = QStringLiteral("paste"),
                .label = QStringLiteral("Paste ( Ctrl + V )"),
                .enabled = loaded.clipboardItem.has_value(),
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(PasteMarketItemEvent{}); })});
    out.append({.key = QStringLiteral("undo"),
                .label = QStringLiteral("Undo ( Ctrl + Z )"),
                .enabled = !loaded.undoStack.isEmpty(),
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(UndoActionEvent{}); })});
    out.append({.key = QStringLiteral("redo"),
                .label = QStringLiteral("Redo ( Ctrl + Y )"),
                .enabled = !loaded.redoStack.isEmpty(),
                .dividerAfter = true,
                .action = act([](MarketWatchPage& p) { p.m_context.bloc->add(RedoActionEvent{}); })});
    out.append({.key = QStringLiteral("delete"),
                .label = QStringLiteral("Delete"),
                .danger = true,
                .action = act([rowId](MarketWatchPage& p) {
                    // The state is read afresh at the click, because the selection or spacer count
                    // may have changed since the menu was built; only the row's id is kept from
                    // then.
                    if (const MarketWatchData* now = p.currentLoaded())
                        p.deleteSelectedRow(rowId, *now);
                })});
    return out;
}

void MarketWatchPage::rebuildContextMenu() {
    if (!m_menuPos)
        return;
    const MarketWatchData* loaded = currentLoaded();
    // When the current state carries no rows, the last loaded one is used, so a passing state
    // doesn't take the menu away.
    if (!loaded)
        loaded = loadedStateOf(m_lastLoaded);
    const std::optional<MarketItem> row =
        loaded && !loaded->filteredItems.isEmpty() ? resolveSelectedMarketWatchItem(*loaded) : std::nullopt;
    // Without a selected row there is nothing to build for. The close is queued rather than run
    // inside the rebuild, and any menu already on screen stays until then.
    if (!row) {
        QPointer<MarketWatchPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->closeContextMenu();
        });
        return;
    }
    // Created once per opening and before the menu, which is then raised above it. As a child of
    // the page it can't outlive the page its close callback refers to.
    if (!m_menuBarrier) {
        m_menuBarrier = new MenuBarrier([this] { closeContextMenu(); }, this);
        m_menuBarrier->setGeometry(rect());
        m_menuBarrier->show();
    }
    // A rebuilt menu keeps the entry the keys stand on.
    const bool firstShow = !m_menu;
    // The key has to be read from the old menu before m_menu is pointed at the new one; the same
    // holds for the first-show test above.
    const QString current = m_menu ? m_menu->currentKey() : QString();
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new MarketWatchContextMenu(menuEntries(*loaded, *row), this);
    connect(m_menu, &MarketWatchContextMenu::dismissRequested, this, [this] { closeContextMenu(); });
    connect(m_menu, &MarketWatchContextMenu::dragged, this, [this](const QPoint& delta) {
        if (!m_menuPos || !m_menu)
            return;
        *m_menuPos += delta;
        // The drag is added to the stored position, and the placement is computed from it again,
        // so a later rebuild or resize keeps the menu where it was dragged.
        m_menu->move(MarketWatchContextMenu::placement(*m_menuPos, size()));
    });
    m_menu->move(MarketWatchContextMenu::placement(*m_menuPos, size()));
    m_menu->show();
    m_menu->raise();
    m_menu->setFocus(Qt::PopupFocusReason);
    // The kept entry comes first. The first entry is preselected only on first show and only when
    // the menu was asked for by keyboard, so a menu opened with the mouse starts with no entry
    // chosen here.
    if (!current.isEmpty())
        m_menu->setCurrentKey(current);
    else if (firstShow && m_menuFromKeys)
        m_menu->selectFirstEntry();
}

void MarketWatchPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The barrier isn't in a layout, so it has to be stretched by hand to go on covering the whole
    // page.
    if (m_menuBarrier)
        m_menuBarrier->setGeometry(rect());
    if (m_menu && m_menuPos)
        m_menu->move(MarketWatchContextMenu::placement(*m_menuPos, size()));
}

} // namespace brakenvale
