#pragma once

#include "core/export/table_export_service.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"
#include "features/market_watch/presentation/desktop/page/market_watch_row_actions.h"
#include "features/market_watch/presentation/desktop/page/market_watch_type_ahead.h"
#include "features/market_watch/presentation/desktop/page/market_watch_user_dropdown.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QTimer;

namespace brakenvale {

class ArrangeSymbolBloc;
class MarketDataTable;
class MarketWatchBloc;
class NetPositionSource;
class OrderTicketLauncher;
class SymbolFontBloc;

// What the market watch page works with. Everything optional may be left empty: the page then
// offers nothing that needs it (no chart opener: no "View Chart"; no exporter: exports fail
// with their toast; no panel builder: no panel).
struct MarketWatchPageContext {
    MarketWatchBloc* bloc = nullptr;
    ArrangeSymbolBloc* arrangement = nullptr;
    SymbolFontBloc* font = nullptr;

    // The signed-in user's role text; none when signed out.
    std::function<std::optional<QString>()> role{};
    // The market-trade permission of the session (the "market_trade" setting of administrators).
    std::function<bool()> canOpenMarketTrade{};
    // Whether the session may trade on the binary exchange.
    std::function<bool()> canUseBinaryTrading{};
    OrderTicketLauncher* orders = nullptr;
    MarketWatchChartOpener* chart = nullptr;
    MarketWatchBinaryTradeOpener* binaryTrade = nullptr;
    TableExportService* exporter = nullptr;
    // The session's net positions: in a client session the table marks the rows it holds.
    NetPositionSource* positions = nullptr;

    // The market depth board of the application, when there is one.
    std::function<std::optional<MarketWatchDepthBoard>()> depthBoard{};
    std::function<void(QWidget* context, const QString& exchange, const QString& symbol)> openMarketDepth{};
    std::function<void(QWidget* context, const MarketItem& row)> openSymbolInfo{};
    std::function<void(QWidget* context)> openArrangeSymbol{};
    std::function<void(QWidget* context)> openSymbolFont{};
    std::function<void(QWidget* context)> openMessages{};
    // Replaces the current route (the book keys).
    std::function<void(const QString& route)> replaceRoute{};
    // The name of the watchlist tab shown ("" for All).
    std::function<QString()> selectedWatchlistName{};

    // The "Username" picker of the filter bar (not for clients).
    std::optional<MarketWatchUserDropdown::Context> users{};
    // The panels around the table, built once with the page.
    std::function<QWidget*(QWidget* parent)> filtersPanel{};
    std::function<QWidget*(QWidget* parent)> watchlistTabs{};
    std::function<QWidget*(QWidget* parent)> announcementLine{};
    // A figure at the end of the filter bar (a master's live our-net figure); none: nothing.
    std::function<QWidget*(QWidget* parent)> barFigure{};

    std::chrono::milliseconds successToastDelay{150};
    std::chrono::milliseconds reloadAfterError{3000};
    std::chrono::milliseconds typeAheadReset{1200};
};

// The market watch ("/market-watch"): filter bar, watchlist tabs, the live quote table and the
// announcement line, run from the keyboard and a row menu. It never calls the network: it shows
// the market watch state holder's state and sends it events. The body is rebuilt only when the
// state's structure changes; the table follows the live quotes by itself.
class MarketWatchPage : public QWidget {
    Q_OBJECT
public:
    explicit MarketWatchPage(MarketWatchPageContext context, QWidget* parent = nullptr);
    ~MarketWatchPage() override;

    // The top bar's actions.
    void reload();
    // The quote table as shown (display order, visible columns, live prices) to a file.
    QCoro::Task<void> exportQuotes(TableExportService::Format format);

    // Row actions, also reached by keys and the menu.
    void openPlaceOrderDialog();
    void openBuyOrderDialog();
    void openSellOrderDialog();
    void openMarketDepthDialog();
    void openViewChart(const QString& exchange, const QString& symbol, const std::optional<QString>& title);
    void deleteSelectedRow(const QString& rowId, const MarketWatchData& loaded);
    void fitToSize();
    bool canOpenMarketTrade() const;
    bool canUseBinaryTrading() const;

    // A watchlist tab chosen: -1 and no id for "All".
    void onWatchlistSelected(int index, std::optional<QString> watchlistId);

    // The row menu: open at a global position (the table's right click, or its menu key with
    // `fromKeys`, which puts the keys on the first entry), close. The open menu holds the
    // keyboard; when it closes holding it, the table has it back.
    void openContextMenu(const QPoint& globalPos, bool fromKeys = false);
    void closeContextMenu();
    MarketWatchContextMenu* contextMenu() const { return m_menu; }

    MarketDataTable* table() const { return m_table; }
    MarketWatchTypeAheadController& typeAhead() { return m_typeAhead; }
    MarketWatchUserDropdown* userPicker() const { return m_users; }
    // "loading", "error" or "loaded".
    QString shownView() const;
    int bodyBuilds() const { return m_bodyBuilds; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const MarketWatchState& state() const;
    const MarketWatchData* currentLoaded() const;
    void onStateChanged();
    void handleStateChange(const MarketWatchState& next);
    void rebuildBody(const MarketWatchState& next);
    void followBinaryExchange(const MarketWatchState& previous, const MarketWatchState& next);
    // The binary exchange chosen (the depth dialog's exchange list): its first symbol's binary-trading window.
    void tryOpenBinaryWindow();
    void showMessage(const QString& text);
    void openOrder(bool sell, const QString& noSelectionMessage);
    void handleCtrlShortcut(QKeyEvent* event, const std::optional<MarketItem>& row);
    bool handleTypeAheadKey(QKeyEvent* event, const MarketWatchData& loaded);
    void insertSpacer(const MarketWatchData& loaded);
    void rebuildContextMenu();
    QList<MarketWatchMenuEntry> menuEntries(const MarketWatchData& loaded, const MarketItem& row);
    bool isEditableTextFocused() const;

    MarketWatchPageContext m_context;
    MarketWatchTypeAheadController m_typeAhead;
    MarketWatchState m_shownState;
    MarketWatchState m_lastLoaded; // the loaded state the body was last built from
    int m_bodyBuilds = 0;

    QWidget* m_filterBar = nullptr;
    MarketWatchUserDropdown* m_users = nullptr;
    QWidget* m_watchlistCard = nullptr;
    QWidget* m_announcementCard = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_errorText = nullptr;
    MarketDataTable* m_table = nullptr;

    std::optional<QPoint> m_menuPos; // page coordinates; set exactly while the menu is open
    bool m_menuFromKeys = false;     // the open menu was asked for by the menu key
    QPointer<QWidget> m_menuBarrier;
    QPointer<MarketWatchContextMenu> m_menu;

    std::optional<QString> m_pendingSuccess;
    QPointer<QTimer> m_successTimer;
    QPointer<QTimer> m_reloadTimer;
    bool m_waitingForBinarySymbols = false;
};

} // namespace brakenvale
