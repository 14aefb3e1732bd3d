#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class CommonDialog;
class MarketDepthBloc;
class MarketWatchBloc;
class OrderTicketLauncher;
class SymbolSettingsDatasource;

// What the depth dialog works with; everything but the two state holders may be absent (the
// step that needs it is then skipped).
struct MarketDepthDialogServices {
    MarketDepthBloc* depth = nullptr;
    MarketWatchBloc* marketWatch = nullptr;
    // F1/F2; an open ticket follows the depth's exchange, symbol, lot size and last price.
    OrderTicketLauncher* orders = nullptr;
    SymbolSettingsDatasource* symbolSettings = nullptr;
    // Hands a binary exchange chosen in the dialog to the market watch, whose binary flow opens
    // the binary-trading window; any other exchange stays the dialog's own.
    std::function<void(const QString& exchange)> chooseBinaryExchange;
    // Whether market trade actions are allowed for the session now (signed in, with user data,
    // and the role's market-trade rule); none counts as not allowed.
    std::function<bool()> canOpenMarketTrade;
    // Replaces the current page with a named route (F3, F6, F8, F9).
    std::function<void(const QString& route)> navigate;
    // Opens the messages dialog over `context` (F10).
    std::function<void(QWidget* context)> openMessages;
};

// Texts of the depth dialog. A level price below 1 in magnitude (0 included) has the market
// watch's price form (four decimals); from 1 it has two decimals without grouping, or none
// when whole.
QString marketDepthLevelPriceText(double price);
// A card value: "0" for 0, a whole value grouped the Indian way, else the market watch price.
QString marketDepthCardValueText(double value);

// The symbol picker's labels of an exchange's records: the first record of each symbol, its
// trimmed title (else its symbol), " (2)", " (3)"... for a label already taken. `symbols` maps
// each label to its record's symbol. Record order.
struct SymbolPickerLabels {
    QStringList labels{};
    QMap<QString, QString> symbolByLabel{};
};
SymbolPickerLabels buildSymbolPickerLabels(const QList<SymbolSetting>& records);

struct OrderDepthRow;
using MarketDepthRow = OrderDepthRow; // as market_depth_bloc.h names it
// The five rows a side shows: the first five in feed order, padded with zero levels.
QList<MarketDepthRow> marketDepthShownRows(const QList<MarketDepthRow>& rows);
// A row's bar: its quantity over the largest shown, clamped to 0..1; 0 when the largest is 0.
double marketDepthBarFraction(qint64 quantity, qint64 largest);

// The market depth dialog's content: the exchange and symbol pickers, five bid and five ask
// levels with bars and totals, and the day's quote. A view of the one depth session: whatever
// opens, switches or closes that session shows here. Leaving the dialog by any path (its close
// control, Escape, a page key, the window closing it) ends the session, so no later key acts on
// a symbol no longer shown; a dialog replaced by a new depth dialog leaves the new session alone.
class MarketDepthDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Market Depth";
    static constexpr const char* kDuplicateKey = "market_depth_dialog";

    // Opens the depth session for `exchange` and `symbol` and shows the dialog in the window of
    // `context` (replacing an open one). The market watch's filters stay as they are: the symbol
    // picker reads the exchange's symbols for itself.
    static CommonDialog* show(QWidget* context, const MarketDepthDialogServices& services, const QString& exchange,
                              const QString& symbol);

    MarketDepthDialog(QWidget* opener, MarketDepthDialogServices services, QWidget* parent = nullptr);
    ~MarketDepthDialog() override;

    // Ends the session when it is still the one this dialog opened (the frame calls it when
    // the dialog leaves the window by any path).
    void endSession();
    // The picker values shown now (tests): the exchange and the symbol label, empty for none.
    QString shownExchange() const;
    QString shownSymbolLabel() const;
    const SymbolPickerLabels& symbolLabels() const;
    // Picks a symbol label as the dropdown would.
    void pickSymbolLabel(const QString& label);
    // One symbol-record lookup of the lot size at a time.
    bool lotSizeLookupInFlight() const;
    void markLookupDone();

Q_SIGNALS:
    // The dialog asked its frame to go (page keys).
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale
