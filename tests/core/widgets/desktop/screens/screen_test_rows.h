#pragma once

#include "core/widgets/desktop/screens/book_screen.h"
#include "core/widgets/desktop/screens/report_screen.h"
#include "tests/support/held_pages.h"

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Rows, a page source and a live feed the screen tests drive by hand.
namespace brakenvale::test {

struct TradeRow {
    QString id;
    QString symbol;
    double qty = 0;
    bool operator==(const TradeRow&) const = default;
};
using TradePage = ListPage<TradeRow>;

inline TradeRow trade(int n, double qty = 1, QString symbol = QStringLiteral("GOLD")) {
    return {QStringLiteral("T%1").arg(n), std::move(symbol), qty};
}
inline TradePage tradePage(int first, int count, std::optional<int> total = std::nullopt) {
    TradePage page;
    for (int i = 0; i < count; ++i)
        page.rows.push_back(trade(first + i, 1));
    page.totalCount = total;
    return page;
}

// A page source of trades: scripted replies come at once, the others wait until the test answers.
struct ScreenFakePages : HeldPages<ScreenFilters, TradePage> {
    // Ends every fetch still waiting (a page the table asked for and no test answered), so no
    // suspended load outlives the test. Call it once the screens are gone.
    void drain() { drainWith(Reply(ServerFailure(QStringLiteral("test ended")))); }
};

// Drains `pages` when it goes: declare it before the window that holds the screens.
struct ScreenPagesDrain {
    std::shared_ptr<ScreenFakePages> pages;
    ~ScreenPagesDrain() { pages->drain(); }
};

inline QCoro::Task<Result<TradePage>> screenFakeFetch(std::shared_ptr<ScreenFakePages> fake, ScreenFilters filters,
                                                      int page) {
    return fetchHeld(std::move(fake), std::move(filters), page);
}

// A live feed: keeps the screen's delivery path while subscribed.
struct FakeTradeFeed {
    std::function<void(LiveChange<TradeRow>)> deliver;
    int subscribed = 0;
    int released = 0;
    LiveSubscription subscribe(std::function<void(LiveChange<TradeRow>)> path) {
        ++subscribed;
        deliver = std::move(path);
        return LiveSubscription([this] { ++released; });
    }
};

inline QList<ViewTableColumn> tradeColumns() {
    return {{.id = "symbol", .label = "SYMBOL", .width = 120},
            {.id = "qty", .label = "QTY", .width = 90, .numeric = true}};
}

inline LiveTableRows<TradeRow>::Functions tradeFunctions() {
    LiveTableRows<TradeRow>::Functions fn;
    fn.rowKey = [](const TradeRow& r) { return r.id; };
    fn.cellBuilder = [](const TradeRow& r, const ViewTableColumn& c) {
        if (c.id == QLatin1String("qty"))
            return CellContent::numberCell(r.qty);
        return CellContent::textCell(r.symbol);
    };
    return fn;
}

// A book of trades over `fake`, with a quantity total, 3 rows a page, loaded by hand.
inline BookScreen<TradeRow>::Options tradeBookOptions(std::shared_ptr<ScreenFakePages> fake,
                                                      FakeTradeFeed* feed = nullptr,
                                                      TableExportService* exporter = nullptr) {
    BookScreen<TradeRow>::Options o;
    o.frame.title = QStringLiteral("Trades");
    o.frame.table.columns = tradeColumns();
    o.frame.loadOnStart = false;
    o.frame.exporting.local = exporter;
    o.rows = tradeFunctions();
    o.pageSize = 3;
    o.source = [fake](ScreenFilters f, int page) { return screenFakeFetch(fake, std::move(f), page); };
    o.totals = [](const ShownRows<TradeRow>& rows) {
        double qty = 0;
        for (int i = 0; i < rows.size(); ++i)
            qty += rows[i].qty;
        return QHash<QString, QString>{{QStringLiteral("symbol"), QStringLiteral("TOTAL")},
                                       {QStringLiteral("qty"), QString::number(qty)}};
    };
    o.choices.exchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
    o.choices.symbols = {QStringLiteral("GOLD"), QStringLiteral("SILVER")};
    o.choices.today = [] { return QDate(2025, 4, 16); };
    if (feed)
        o.subscribe = [feed](std::function<void(LiveChange<TradeRow>)> path) {
            return feed->subscribe(std::move(path));
        };
    return o;
}

} // namespace brakenvale::test
