#pragma once
// The market as the report screens' tests drive it by hand.
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace brakenvale::test {

// The quotes a test sets, the holds a screen takes on symbols and the listeners it asks to be
// told of a change.
struct ReportFakeMarket {
    PositionQuoteBook book;
    QHash<QString, int> held;
    std::vector<std::function<void()>> listeners;

    int holds() const {
        int n = 0;
        for (int c : held)
            n += c;
        return n;
    }
    void tick(const QString& symbol, double bid) {
        book.quotes.insert(symbol, PositionQuote{.bid = bid, .ask = bid, .last = bid});
        for (const auto& f : listeners)
            f();
    }
    // Puts this market behind a screen's quotes and live holds.
    void serve(ProfitAndLossServices& s) {
        s.quotes = [this] { return book; };
        s.live.hold = [this](const QStringList& symbols) {
            for (const QString& x : symbols)
                ++held[x];
        };
        s.live.release = [this](const QStringList& symbols) {
            for (const QString& x : symbols)
                --held[x];
        };
        s.live.onMarketChange = [this](QObject*, std::function<void()> f) { listeners.push_back(f); };
        s.live.quoteOf = [this](const QString& symbol) {
            const std::optional<PositionQuote> q = book.quoteForSymbol(symbol);
            return q ? ReportQuoteStamp{q->bid, q->ask, q->last, q->spreadPct, q->spreadActive, true}
                     : ReportQuoteStamp{};
        };
    }
};

} // namespace brakenvale::test
