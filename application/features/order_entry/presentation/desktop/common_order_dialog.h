#pragma once

#include "core/network/acting_form.h"
#include "features/order_entry/domain/order_depth.h"
#include "features/order_entry/domain/order_entry_repositories.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"
#include "features/order_entry/presentation/desktop/order_client_picker.h"
#include "features/order_entry/presentation/desktop/order_ticket_buttons.h"
#include "features/order_entry/presentation/desktop/trade_ticket_panels.h"
#include "features/order_entry/presentation/order_dialog_bloc.h"
#include "features/order_entry/presentation/place_order_bloc.h"

#include <QAbstractButton>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace brakenvale {

class ThemePalette;
class CommonDialog;
class OrderNumberField;
class OrderPlaceDepthBoard;
class OrderPriceField;
class OrderTicketChart;
class TradeMarginStatsRow;

// Everything the ticket works with, one set per application engine.
struct OrderEntryServices {
    OrderDialogBloc* dialog = nullptr;
    PlaceOrderBloc* placement = nullptr;
    TradeOrderRepository* orders = nullptr;  // device details are warmed through it
    TradeWalletRepository* wallet = nullptr; // trade context and tick size
    OrderMarketFeed* market = nullptr;       // may be null
    OrderDepthSession* depth = nullptr;      // may be null
    std::function<bool()> isClientSession{}; // a client trading for himself
    std::function<QString()> sessionUserName{};
    OrderDialogClientDropdown::Loader clients{};
    std::function<bool(const TradeClientNode&)> isSignedInUser{};
    // The signed-in user read once as a plain predicate, so that the picker's tree is flattened on
    // a worker; may be empty (`isSignedInUser` is then asked on the UI thread).
    OrderDialogClientDropdown::SignedInUserSnapshot signedInUserSnapshot{};
    NetPositionSource* netPositions = nullptr; // may be null: the summary shows no position
    // A client's own open positions, for the summary of a ticket staff fill in for that client.
    TradeNetPositionSummary::ClientPositions clientPositions{};
    OrderTicketChart* chart = nullptr; // may be null: the symbol's caption takes its place
    // Runs `written`, while `receiver` lives, each time a change of the administrator's trade
    // settings or groups ended, from whichever screen; may be empty.
    std::function<void(QObject* receiver, std::function<void()> written)> watchTradeSettings{};
    // Runs `saved`, while `receiver` lives, each time a section of a user (a client's margins or
    // limits, or those of an upline it takes them from) was saved, from whichever screen; may be
    // empty.
    std::function<void(QObject* receiver, std::function<void()> saved)> watchUserSaves{};
    // Runs `changed` with the profile concerned, while `receiver` lives, each time the server
    // announces a change of a user's script quantity limits or of a wallet (made in this window or
    // in another session); may be empty.
    std::function<void(QObject* receiver, std::function<void(qint64 profileId)> changed)> watchAnnouncements{};
    // Whether a profile id is the signed-in user's; may be empty (every profile may be).
    std::function<bool(qint64 profileId)> isSignedInProfile{};
};

struct ShowOrderOptions {
    std::optional<qint64> lotSize = std::nullopt;
    std::optional<qint64> quantity = std::nullopt;
    std::optional<qint64> symbolId = std::nullopt;
    QString symbolTitle{};
    bool preferMarketDepthTarget = true;
};

// The buy/sell order ticket: one per application engine, opened only by showBuyOrder and
// showSellOrder, as a full-window modal dialog that a click outside does not close. A show call
// while it is on screen re-targets it. It keeps a market ticket's price on the live market,
// resolves the symbol's lot and tick size (the trade context and tick size asked once per symbol
// for the dialog's life), checks and submits the order, and shows the outcome.
class CommonOrderDialog : public QWidget {
    Q_OBJECT
public:
    static void showBuyOrder(QWidget* context, const OrderEntryServices& services, const QString& exchange,
                             std::optional<double> price, const QString& symbol, const ShowOrderOptions& options = {});
    static void showSellOrder(QWidget* context, const OrderEntryServices& services, const QString& exchange,
                              std::optional<double> price, const QString& symbol, const ShowOrderOptions& options = {});

    // The price a market order of that side is quoted at: the open depth's best row or last
    // price, the fallback, the live quote, then the market watch row; 0 when none.
    static double resolveMarketQuotePrice(const OrderEntryServices& services, const QString& exchange, bool isSell,
                                          const QString& symbol, std::optional<double> fallback, bool useDepth = true);
    // "MARKET", "LIMIT" or "SL" for the ticket's order type.
    static QString requestOrderType(const QString& orderType);
    // The volume sent: the quantity when at least 1, else lots times lot size, at least 1.
    static double tradeVolume(const OrderDialogState& ticket);

    // The open dialog of `context`'s window, if any.
    static CommonOrderDialog* current(QWidget* context);

    CommonOrderDialog(OrderEntryServices services, std::optional<double> initialPrice, QWidget* parent = nullptr);
    ~CommonOrderDialog() override;

    // Checks the ticket and sends it (the Enter shortcut); a failed check shows a warning toast.
    void submitOrder();
    // The place button: switches side when asked, updates a market price, then submits.
    void placeSide(bool isSell);
    void selectSide(bool isSell);
    void selectOrderType(const QString& value);
    void closeToMarketWatch();
    // How many trade-context requests the dialog has sent (once per symbol for its life).
    int tradeContextRequests() const { return m_tradeContextRequests; }
    const std::optional<SymbolTradeContext>& tradeContext() const { return m_tradeContext; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The window active again: the symbol's context is read again (another user may have
    // changed its lot size meanwhile). So it is after a change of the trade settings.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab go round the order panel's controls, top to bottom.
    bool focusNextPrevChild(bool next) override;

private:
    static void show(QWidget* context, const OrderEntryServices& services, const QString& exchange,
                     std::optional<double> price, const QString& symbol, const ShowOrderOptions& options, bool sell);
    static void resolveSizes(QPointer<QWidget> context, OrderEntryServices services, QString exchange, QString symbol,
                             std::optional<qint64> symbolId, qint64 givenLotSize, double ticketPrice, bool sell);
    void build();
    void afterFirstFrame();
    void render();
    // The day's change and its mark in the tone of `m_changeSign`, in `palette`.
    void colourChange(const ThemePalette& palette);
    void showChartFor(const QString& symbol, const QString& label);
    void firstFrameShown();
    void onPlacementState();
    void onMarketChanged();
    void syncLiveQuotePrice();
    double liveQuotePrice() const;
    // The market price of a ticket staff hold for a client, under the client's spread (the one
    // its fill takes): its depth's once priced so, else the watch's feed quote marked by it; 0
    // while the client's context is read, as staff's own watch price is not the client's. None
    // for a ticket of the session's own user, or where no spread of the client's is told.
    std::optional<double> clientMarketPrice(const OrderDialogState& s) const;
    void refreshSizes();
    void requestTickSize(qint64 symbolId);
    // `forMargin`: the context the margin figures show, for `profileId` (the client chosen, none in
    // a client's own session); a newer margin read wins over an older one.
    static QCoro::Task<> fetchTradeContext(QPointer<CommonOrderDialog> self, TradeWalletRepository* wallet,
                                           qint64 symbolId, bool forMargin,
                                           std::optional<qint64> profileId = std::nullopt);
    // Loads the margin figures' context for the ticket's symbol and client.
    void loadMarginContext(qint64 symbolId, std::optional<qint64> profileId);
    // The ticket's symbol id: its own, else its market watch row's; 0 when neither has one.
    qint64 ticketSymbolId() const;
    // Takes the lot size a context read of `symbolId` names when it is still the ticket's symbol
    // and differs from the ticket's: true when the ticket's lot size changed.
    bool takeServerLotSize(const SymbolTradeContext& context, qint64 symbolId);
    // Reads the symbol's context again before the order goes: a lot size changed on the server
    // since the ticket read it is taken and told, and the order is not sent (the quantity it
    // would send is of the old lot); otherwise `params` are submitted. A failed read sends them:
    // the server judges the order by its own symbol.
    static QCoro::Task<> checkLotSizeThenSubmit(QPointer<CommonOrderDialog> self, TradeWalletRepository* wallet,
                                                PlaceOrderParams params, qint64 symbolId);
    void focusPlaceButton();
    void focusPriceField();
    // Enter: submits the ticket unless a submission is loading.
    void submitFromKeyboard();
    // The panel's keyboard stops in Tab order: those shown and enabled now.
    QList<QWidget*> focusChain() const;
    // A limit or stop price as the ticket takes it: normalised for the ticket's tick size.
    double limitStopPrice(double typed) const;
    // A warning toast that leaves the place button in view.
    void warn(const QString& message);
    void layoutAreas();
    QString symbolDisplayLabel() const;
    std::optional<MarketItem> liveItem() const;
    void onTicketChanged();

    OrderEntryServices m_services;
    std::optional<double> m_initialPrice;
    std::optional<SymbolTradeContext> m_tradeContext;
    bool m_marginLoading = false;
    bool m_contextLoaded = false;
    // The symbol and client of the margin context asked last, and its read's number.
    qint64 m_contextSymbol = 0;
    std::optional<qint64> m_contextProfile;
    int m_marginRead = 0;
    int m_tradeContextRequests = 0;
    // A Place waiting for the symbol's context read before it sends: further presses do nothing.
    bool m_placeChecking = false;
    // The window was left (deactivated) since the ticket last read the symbol on its return.
    bool m_windowLeft = false;
    // Tick sizes asked of the server, by symbol id: present once asked (0 while in flight or
    // when the server had none), so a symbol is asked once for the dialog's life.
    QHash<qint64, double> m_askedTickSizes;
    QStringList m_liveSymbols;
    QString m_lastSide;
    QString m_lastOrderType;
    PlaceOrderState m_lastPlacement;
    // This ticket's presses: a Place pressed again after an outcome not known asks again under
    // the first press's key; a new ticket, or one the person has changed since, is a new order.
    ActingForm m_ticketForm;

    QWidget* m_marketArea = nullptr;
    QWidget* m_panel = nullptr;
    QScrollArea* m_fieldsScroll = nullptr;
    QLabel* m_chart = nullptr;
    QWidget* m_chartView = nullptr;
    QString m_chartSymbol;
    QString m_chartLabel;
    // The chart is made once the ticket's first frame is shown, its caption holding the place: the
    // chart's first picture costs as much as the rest of the window's, and together they passed a
    // frame on a busy machine.
    bool m_painted = false;
    bool m_firstFrameShown = false;
    bool m_chartWaits = false;
    OrderPlaceDepthBoard* m_depthBoard = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_change = nullptr;
    QLabel* m_changeArrow = nullptr; // the rise or fall mark in the icon font beside the change
    int m_changeSign = 0;            // the day's change shown: +1 a rise, -1 a fall, 0 none
    QList<QLabel*> m_quoteTiles;
    QAbstractButton* m_buyTab = nullptr;
    QAbstractButton* m_sellTab = nullptr;
    TradeMarginStatsRow* m_margin = nullptr;
    OrderDialogClientDropdown* m_clientPicker = nullptr;
    QList<QAbstractButton*> m_typeTabs;
    OrderNumberField* m_quantity = nullptr;
    OrderPriceField* m_lot = nullptr;
    OrderPriceField* m_price = nullptr;
    QWidget* m_priceHolder = nullptr;
    TradeNetPositionSummary* m_netPosition = nullptr;
    OrderPlaceButton* m_placeButton = nullptr;
};

} // namespace brakenvale
