#pragma once

#include "core/export/admin_trading_export_params.h"
#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class AdminTradingExportLauncher;
class PositionsRemoteDataSourceImpl;
class TableExportService;

struct NetPositionBookContext {
    PositionsRemoteDataSourceImpl* positions = nullptr;
    OrdersStreamPageRegistry* pages = nullptr; // none: no live feed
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
};

// What the order ticket opens with for a net-position row: the first non-blank of its symbol,
// title and display symbol (none when all are blank: no ticket); the quote's side for the
// ticket (bid to sell, ask to buy, else the last), else the stored price; the absolute net
// quantity rounded and held to 1..999,999,999 (none at 0); the lot size as quantity over lots
// rounded when at least 1.
struct NetPositionOrderTarget {
    QString exchange;
    QString symbol;
    QString symbolTitle;
    std::optional<double> price;
    std::optional<qint64> quantity;
    std::optional<qint64> lotSize;
    std::optional<qint64> symbolId;
    bool operator==(const NetPositionOrderTarget&) const = default;
};
std::optional<NetPositionOrderTarget> netPositionOrderTarget(const NetPosition& row, const PositionQuoteBook& quotes,
                                                             bool isSell);

// A number in the colour of `tone`: above 0 the positive colour, below 0 the negative one, 0
// the neutral text (the value shown keeps its own sign).
CellContent netPositionTonedCell(double value, double tone, std::optional<int> decimals = std::nullopt);

// The symbols a book holds live quotes for: each row's symbol, title and display symbol,
// trimmed, blank ones left out, in first-seen order without repeats.
QStringList netPositionQuoteSymbols(const QList<NetPosition>& rows);

// The net positions book: rows priced live from the market watch, merged live from the
// account stream, a margin footer (equity, free margin, M2M, total P&L) and the square-off and
// roll-over of chosen positions.
class NetPositionBook : public QWidget {
    Q_OBJECT
public:
    explicit NetPositionBook(NetPositionBookContext context, QWidget* parent = nullptr);
    ~NetPositionBook() override;

    BookScreen<NetPosition>* screen() const { return m_screen; }
    const NetPositionBookContext& context() const { return m_context; }
    const std::optional<NetPositionsResult>& lastResult() const { return m_result; }
    const std::optional<PositionSummary>& summary() const { return m_summary; }
    QList<NetPosition> shownPositions() const;

    void handlePositionMessage(const PositionStreamMessage& message);
    void handleWalletMessage(const WalletUpdatedStreamMessage& message);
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

    QLabel* equityLabel() const { return m_equity; }
    QLabel* freeMarginLabel() const { return m_freeMargin; }
    QLabel* m2mLabel() const { return m_m2m; }
    QLabel* totalPnlLabel() const { return m_totalPnl; }
    // Shows the used margin; a click opens the "Used Margin" dialog (the margin movements).
    QAbstractButton* usedMarginButton() const { return m_usedMargin; }
    // The symbols whose quotes the book holds now.
    const QStringList& heldQuoteSymbols() const { return m_heldSymbols; }
    // The footer buttons, found by their texts ("Square Off", "Roll Over", and for a client
    // "Profit Position Square Off" and "Loss Position Square Off").
    QWidget* footer() const { return m_footer; } // none without a footer

    // Called by the page source with each result read.
    void takeResult(const NetPositionsResult& result, std::optional<PositionSummary> summary);

Q_SIGNALS:
    // The market's quotes moved: what shows live prices of the book's rows repaints.
    void livePricesChanged();

private:
    void updateFooter();
    QWidget* buildFooter(bool client);
    // Holds the quotes of the shown rows' symbols when their set changed (an empty list keeps
    // what is held).
    void syncQuoteHolds();
    void releaseQuoteHolds();
    static QCoro::Task<Result<BulkClosePositionsResult>>
    runSquareOff(QPointer<NetPositionBook> self, PositionsRemoteDataSourceImpl* positions, QList<qint64> ids);
    static QCoro::Task<Result<BulkClosePositionsResult>>
    runSquareOffAll(QPointer<NetPositionBook> self, PositionsRemoteDataSourceImpl* positions, QString filter);
    static QCoro::Task<Result<BulkRolloverPositionsResult>>
    runRollOver(QPointer<NetPositionBook> self, PositionsRemoteDataSourceImpl* positions, QList<qint64> ids);

    NetPositionBookContext m_context;
    BookScreen<NetPosition>* m_screen = nullptr;
    std::function<void(LiveChange<NetPosition>)> m_deliver;
    std::optional<NetPositionsResult> m_result;
    std::optional<PositionSummary> m_summary;
    QLabel* m_equity = nullptr;
    QLabel* m_freeMargin = nullptr;
    QLabel* m_m2m = nullptr;
    QLabel* m_totalPnl = nullptr;
    QWidget* m_footer = nullptr;
    QAbstractButton* m_usedMargin = nullptr;
    BookFilterFeed* m_feed = nullptr;
    QStringList m_heldSymbols;
    QSet<QString> m_heldKeys;
};

bool netPositionMatches(const NetPosition& row, const ScreenFilters& filters);

// The local export of the rows shown ("Net Position"): a client's ten columns ending with
// "DAY", everyone else's eleven ending with "USER".
QList<ViewTableColumn> netPositionExportColumns(bool isClient);
// One export cell: quantities in their shortest form with a decimal point (10.0), prices and
// amounts with 2 decimals, priced live from `quotes`.
QString netPositionExportCell(const NetPosition& row, const ViewTableColumn& column, const PositionQuoteBook& quotes);
// A position message as a change of the book: a removal when it closes the row, else the row
// merged over the one already shown (`known`, when there is one). In the net-summary view
// (`summaryKeys`) rows are keyed by profile and symbol, as the net summary keys them.
QString netPositionKey(const PositionStreamMessage& message, bool summaryKeys);
LiveChange<NetPosition> netPositionChange(const PositionStreamMessage& message, const NetPosition* known,
                                          bool summaryKeys = false);

} // namespace brakenvale
