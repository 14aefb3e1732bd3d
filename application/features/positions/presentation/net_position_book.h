#pragma once

#include "core/export/admin_trading_export_params.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/presentation/net_position_columns.h"
#include "features/positions/presentation/net_position_footer_figures.h"
#include "features/positions/presentation/net_position_live_keys.h"
#include "features/positions/presentation/net_position_order_target.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class AdminTradingExportLauncher;
class NetPositionBookBloc;
class NetPositionMarginFooterBar;
class NetPositionPnlFormulaBar;
class PositionsRepository;
class TableExportService;

struct NetPositionBookContext {
    PositionsRepository* positions = nullptr;
    StreamPagesHold pages{}; // none: no live feed
    // Read at every load, retry and reload: a client sees its own open positions, everyone
    // else the net summary.
    std::function<bool()> isClient = [] { return true; };
    std::function<bool()> spreadAware = [] { return false; };
    std::function<PositionQuoteBook()> quotes = [] { return PositionQuoteBook(); };
    // The signed-in profile (wallet snapshots of other profiles are not this session's).
    std::function<std::optional<qint64>()> sessionProfileId = [] { return std::optional<qint64>(); };
    TableExportService* exporter = nullptr;
    // The server's export for the sessions that may use it ("Net_Position"), over the applied
    // filters, the format ("xlsx" or "pdf") and the bar's symbol options; none: local only.
    AdminTradingExportLauncher* server = nullptr;
    std::function<QCoro::Task<AdminTradingExportParams>(ScreenFilters filters, QString format,
                                                        QList<SymbolFilterOption> symbols)>
        serverParams{};
    std::function<QDate()> today{};
    BookFilterChoices choices{};
    // What fills the bar's lists (none: the lists in `choices`).
    BookFilterOptions* filterOptions = nullptr;
    // Opens the order ticket from a client's row: the sell ticket for a long row, else the buy
    // ticket (none: the row's action does nothing).
    std::function<void(QWidget* context, const NetPosition& row, bool isSell)> openOrder{};
    // The live quotes of the rows' symbols, held while the book shows them and released when
    // the rows' symbols change and when the book goes (each hold balanced by one release).
    std::function<void(const QStringList& symbols)> holdQuotes{};
    std::function<void(const QStringList& symbols)> releaseQuotes{};
    // What the filter bar shows before the first load (an exchange and a symbol chosen ahead).
    ScreenFilters preset{};
    // The bulk actions and margin figures under the table (none in the M2M pop-up).
    bool withFooter = true;
    // The pause after a staff book's last position message before it reads itself again.
    std::function<std::unique_ptr<DebounceTimer>()> resyncTimer = [] { return makeQtDebounceTimer(); };
};

// The net positions book: rows priced live from the market watch, merged live from the
// account stream, the day's P&L as a sum at the end of the filter bar, a margin footer (equity,
// credit, used margin and, for a client, the carry-forward, free and leveraged margins) and the
// square-off and roll-over of chosen positions. Every figure is of the rows under the applied
// filters as they are held at that moment.
class NetPositionBook : public QWidget {
    Q_OBJECT
public:
    explicit NetPositionBook(NetPositionBookContext context, QWidget* parent = nullptr);
    ~NetPositionBook() override;

    BookScreen<NetPosition>* screen() const { return m_screen; }
    const NetPositionBookContext& context() const { return m_context; }
    const std::optional<NetPositionsResult>& lastResult() const;
    const std::optional<PositionSummary>& summary() const;
    QList<NetPosition> shownPositions() const;

    // A client's rows and totals move with its own messages alone (a row's realised P&L and
    // brokerage move the header totals with it; the wallet's message then gives them). A staff book lays a message
    // over the user's row it keys to (a symbol's node only when that user alone holds it) and,
    // once the messages pause, reads its rows and header totals again without a loading state:
    // the house's shares, the nodes of several users and every user's totals are the server's.
    void handlePositionMessage(const PositionStreamMessage& message);
    void handleWalletMessage(const WalletUpdatedStreamMessage& message);
    // Reads the rows and the header totals again now, as a pause after messages does.
    QCoro::Task<> resyncNow();
    // Quiet reads run so far.
    int resyncs() const { return m_resyncs; }
    // How the book keys its rows now: by position for a client; for staff, per user when the
    // rows read are users' rows, per symbol when they are the symbols' nodes.
    NetPositionRowKeys rowKeys() const;
    // The house's share of the positions closed this period that no row held now holds (its part
    // of their realised P&L and its brokerage): part of the OUR % total.
    double closedOurShare() const;

    // Recomputes the live figures (the owner calls it on every market watch change).
    void quotesChanged();
    // An order placed from anywhere: the rows and the summary are read again with the filters
    // shown kept.
    void orderPlaced();

    // Closes or rolls the positions by id and then reads the book again (client or staff view
    // decided by the session at that moment).
    QCoro::Task<Result<BulkClosePositionsResult>> squareOff(QList<qint64> positionIds);
    QCoro::Task<Result<BulkRolloverPositionsResult>> rollOver(QList<qint64> positionIds);
    // Closes every profitable ("profit") or every losing ("loss") position in one request (the
    // server picks them), tells the outcome in a toast and, when any closed, reads the book
    // again. Returns the server's result as read.
    QCoro::Task<Result<BulkClosePositionsResult>> squareOffAll(QString squareOffFilter);
    // Asks before `squareOffAll`: "profit" or "loss".
    void confirmSquareOffAll(const QString& squareOffFilter);

    // The P&L sum at the right end of the filter bar.
    NetPositionPnlFormulaBar* formulaBar() const { return m_formula; }
    // The margin statistics of the footer (none without a footer).
    NetPositionMarginFooterBar* marginStats() const { return m_stats; }
    // What the formula and the footer show now.
    NetPositionFooterInputs footerInputs() const;
    // The symbols whose quotes the book holds now.
    const QStringList& heldQuoteSymbols() const { return m_heldSymbols; }
    // The footer: the buttons, found by their texts ("Square Off", "Roll Over", and for a client
    // "Profit Position Square Off" and "Loss Position Square Off"), and the margin statistics.
    QWidget* footer() const { return m_footer; } // none without a footer

    // Takes a result read into the book's holder.
    void takeResult(const NetPositionsResult& result, std::optional<PositionSummary> summary,
                    std::optional<NetPositionUserTotals> userTotals = std::nullopt);

Q_SIGNALS:
    // The market's quotes moved: what shows live prices of the book's rows repaints.
    void livePricesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFooter();
    QWidget* buildFooter(bool client);
    // The rows held under the applied filters, whatever the table has repainted yet.
    QList<NetPosition> heldPositions() const;
    // Every row of the account, whatever the filters (its equity and margins).
    QList<NetPosition> accountPositions() const;
    // Holds the quotes of the shown rows' symbols when their set changed (an empty list keeps
    // what is held).
    void syncQuoteHolds();
    void releaseQuoteHolds();
    void scheduleResync();
    // A row moved by a message from `was` to `now`: the header totals move by as much.
    void moveHeaderTotals(const NetPosition& was, const NetPosition& now);
    static QCoro::Task<> runResync(QPointer<NetPositionBook> self);
    // Tells the holder's notices and reads the book again after its changes, as they come.
    void bookStateChanged();

    NetPositionBookContext m_context;
    // The book's reads and actions: the rows, totals and summary it shows.
    NetPositionBookBloc* m_bloc = nullptr;
    int m_seenNotices = 0;
    int m_seenChanges = 0;
    BookScreen<NetPosition>* m_screen = nullptr;
    std::function<void(LiveChange<NetPosition>)> m_deliver;
    // A first read ended (a summary that did not come is then shown as missing, not awaited).
    bool m_settledOnce = false;
    NetPositionPnlFormulaBar* m_formula = nullptr;
    NetPositionMarginFooterBar* m_stats = nullptr;
    QWidget* m_footer = nullptr;
    BookFilterFeed* m_feed = nullptr;
    QStringList m_heldSymbols;
    QSet<QString> m_heldKeys;
    std::unique_ptr<DebounceTimer> m_resyncTimer;
    // A pause ended while a load ran: the read follows once it settles.
    bool m_resyncDue = false;
    int m_resyncs = 0;
};

} // namespace brakenvale
