/*
 * Gives panel tests what they run on: a themed window, market rows, a market watch bloc over fakes
 * and a launcher that records orders instead of opening tickets. A test loads a state through the
 * bloc's own event queue, spins the event loop so the handlers run, then checks what the panel
 * shows or what the launcher recorded.
 */
#pragma once

#include "core/themes/theme_controller.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "tests/features/market_watch/market_watch_fakes.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace brakenvale::panels_test {

// Makes a fixed number of passes, because an event handled in one pass may post another for the
// next. It does not wait for time to pass.
inline void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// A shown window of its own theme.
inline std::unique_ptr<QWidget> panelWindow(bool dark = false, QSize size = {1100, 760}) {
    auto window = std::make_unique<QWidget>();
    // Size and theme are set before show(), so the first paint already uses them.
    window->resize(size);
    (new ThemeController(dark))->attachTo(window.get());
    window->show();
    return window;
}

inline MarketItem panelRow(const QString& id, const QString& exchange, const QString& symbol) {
    MarketItem row;
    row.id = id;
    row.exchange = exchange;
    row.symbol = symbol;
    row.title = symbol;
    return row;
}

// A market watch state holder over fakes, put in a given loaded state.
struct PanelMarketWatch {
    // Both fakes stand before the bloc, which takes them at construction; members are destroyed in
    // reverse, so the bloc goes first.
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    MarketWatchBloc bloc{connection, marketData, nullptr, MarketWatchBloc::Options{}};

    void load(const MarketWatchData& state) {
        bloc.add(RestoreMarketWatchStateEvent{loadedMarketWatch(state)});
        settle();
    }
};

// Records the tickets opened.
class RecordingLauncher final : public OrderTicketLauncher {
public:
    struct Call {
        bool sell = false;
        OrderTicketTarget target;
    };
    void showBuyOrder(QWidget*, const OrderTicketTarget& target) override { calls.append({false, target}); }
    void showSellOrder(QWidget*, const OrderTicketTarget& target) override { calls.append({true, target}); }
    std::optional<OpenOrderTicket> openTicket() const override { return ticket; }
    // An absent value is recorded as an empty string or 0, so a test cannot tell it from a given
    // one. The open ticket itself stays unchanged.
    void retargetOpenTicket(const std::optional<QString>& exchange, const std::optional<QString>& symbol,
                            std::optional<qint64> lotSize, std::optional<double> price) override {
        retargets.append(
            {exchange.value_or(QString()), symbol.value_or(QString()), lotSize.value_or(0), price.value_or(0)});
    }
    QList<Call> calls;
    std::optional<OpenOrderTicket> ticket;
    QList<OpenOrderTicket> retargets;
};

} // namespace brakenvale::panels_test
