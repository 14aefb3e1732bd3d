#pragma once

#include "features/binary_trading/presentation/binary_trading_bloc.h"
#include "features/binary_trading/presentation/widgets/binary_ticket_panel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale::binary {

class BinaryTradesList;
class BinaryWalletStatsBar;

// The binary trading screen of a window: its own state holder (started with the window's
// symbol, closed when the screen goes), the chart side on the left and, in a 320-wide column,
// the ticket, the wallet card and the trade history. Failures are shown once as error toasts;
// the title follows the selected symbol.
class BinaryTradingWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Context {
        BinaryTicketPanel::Context ticket{};
        // The chart side for the state holder; none shows an empty pane.
        std::function<QWidget*(BinaryTradingBloc& bloc, QWidget* parent)> chartPane;
        std::function<void(const QString& title)> onTitle;
        // Administrators see the window overlay before percentages arrive.
        std::function<bool()> isAdminSession = [] { return false; };
    };
    BinaryTradingWorkspace(std::shared_ptr<BinaryTradingBloc> bloc, const QString& startSymbol, Context context,
                           QWidget* parent = nullptr);
    ~BinaryTradingWorkspace() override;

    BinaryTradingBloc& bloc() const { return *m_bloc; }
    BinaryTicketPanel* ticket() const { return m_ticket; }
    BinaryTradesList* trades() const { return m_trades; }
    BinaryWalletStatsBar* wallet() const { return m_wallet; }

private:
    void react();

    std::shared_ptr<BinaryTradingBloc> m_bloc;
    Context m_context;
    BinaryTicketPanel* m_ticket = nullptr;
    BinaryTradesList* m_trades = nullptr;
    BinaryWalletStatsBar* m_wallet = nullptr;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastTitle;
};

} // namespace brakenvale::binary
