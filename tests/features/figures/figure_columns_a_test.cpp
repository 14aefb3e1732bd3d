// Every table of the books, reports, histories, market watch and back-office screens writes each
// amount, quantity and price it shows in the one text of its kind, on screen and in its file
// alike. The tables are found in the sources: every function of these features that returns a
// column description has an entry below, which names its figure columns and the values they are
// shown with, or says why the table has no figure; a new description without an entry fails.
// Where a screen writes a figure by a rule of its own, the entry says so and why.
#include "core/utils/number_format.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/audit_reports/domain/credit_history_records.h"
#include "features/audit_reports/presentation/desktop/activity_category_columns.h"
#include "features/audit_reports/presentation/desktop/activity_detail_columns.h"
#include "features/audit_reports/presentation/desktop/banned_scripts_columns.h"
#include "features/audit_reports/presentation/desktop/credit_history_columns.h"
#include "features/audit_reports/presentation/desktop/expiry_report_columns.h"
#include "features/audit_reports/presentation/desktop/spread_report_columns.h"
#include "features/audit_reports/presentation/desktop/trade_logs_columns.h"
#include "features/deals/presentation/desktop/deals_book_columns.h"
#include "features/deals/presentation/desktop/order_duration_columns.h"
#include "features/deleted_trades/presentation/desktop/deleted_trades_columns.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"
#include "features/histories/presentation/desktop/intraday_history_columns.h"
#include "features/histories/presentation/desktop/login_history_columns.h"
#include "features/histories/presentation/desktop/rejection_log_columns.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/operations/presentation/desktop/external_setting_columns.h"
#include "features/operations/presentation/desktop/server_columns.h"
#include "features/order_books/presentation/admin_order_columns.h"
#include "features/order_books/presentation/cancel_all_orders_columns.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_columns.h"
#include "features/pnl_reports/presentation/desktop/position_summary_columns.h"
#include "features/pnl_reports/presentation/desktop/realised_pl_columns.h"
#include "features/pnl_reports/presentation/desktop/script_position_tracking_columns.h"
#include "features/pnl_reports/presentation/desktop/symbol_wise_position_columns.h"
#include "features/pnl_reports/presentation/desktop/user_wise_pnl_columns.h"
#include "features/pnl_reports/presentation/desktop/weekly_profit_loss_columns.h"
#include "features/positions/presentation/margin_history_columns.h"
#include "features/positions/presentation/net_position_columns.h"
#include "features/positions/presentation/open_position_columns.h"
#include "features/positions/presentation/position_action_columns.h"
#include "tests/features/figures/figure_texts.h"
#include "tests/support/source_sites.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Whole, fractional, negative and large figures, and prices beside a currency pair's.
const std::vector<double> kFigures{100, 342000, -13113.5, 0.5, 123456789.25};
const std::vector<double> kPrices{342000, 71211.7, 0.8567};
// Whole numbers for columns that hold counts or lot sizes. The market watch's size fields are
// qint64, so a fraction such as 0.5 could not be held by the row at all.
const std::vector<double> kWhole{1, 100, 342000};

// One figure column of one layout for one value: what it must read, and why where that is not
// the shared formatter of its kind.
struct ColumnCase {
    // Carries the layout's name, the column id and the value, together with the functions that
    // build a row for a value and read its cell on screen and in the file. The tests match a case
    // to its layout by these names, not by position.
    FigureCase figure{};
    // Gives the expected text for the case's value. It runs when the test compares, so a case
    // stores a rule and not a finished string.
    std::function<QString(double)> text{};
    // The reason is printed in the failure trace and changes nothing in the comparison; `text`
    // alone decides what is expected. Null means the column uses the shared text of its kind.
    const char* ownRule = nullptr;
    // False drops the comparison with the file and keeps the one with the screen.
    // Layout::screenOnly clears it.
    bool exported = true;
};

// What one description shows: its layouts' columns, the cases of its figure columns and the
// numeric columns that hold no amount, size or price (an index, a count), with why.
struct Figures {
    // Layout's constructor adds the name and a snapshot of the columns. Cases find their layout by
    // the name's characters and take the first match, so two layouts in one Figures need different
    // names.
    std::vector<std::pair<const char*, QList<ViewTableColumn>>> layouts{};
    // One element per column and value: a column checked with the five values of kFigures adds
    // five cases.
    std::vector<ColumnCase> cases{};
    // Keyed by column id for the whole entry and not per layout, so a reason given while
    // describing the staff table also holds for the client table. An id that has cases in one
    // layout must therefore not get a reason in another; the numeric column test rejects that.
    std::map<QString, const char*> notFigures{};
};

// A function returning a column description: its figures, or why it has none, or the entry whose
// cases stand for it (a dialog's own columns over a shared description). A table with none may
// give its layouts, so that a numeric column it gains must say what it is.
struct Described {
    // Must equal the name the source scan reports, with the class in front for a member, as in
    // "ChangeTable::stamped". Otherwise the first test fails twice, once for the unlisted function
    // and once for the entry without a source.
    const char* function = "";
    // Exactly one of figures, none and coveredBy is set in an entry. This one is called by both
    // later tests, and each call builds the layouts and cases afresh.
    std::function<Figures()> figures{};
    const char* none = nullptr;
    // Names another entry's function, which must itself be in the table. The tests then take no
    // layouts or cases from this entry.
    const char* coveredBy = nullptr;
    // Allowed only beside `none`. It lets the numeric column test look at the table's layouts,
    // while the text test passes over the entry because it reads `figures` alone.
    std::function<Figures()> shown{};
};

// Base is deduced apart from Row because a pointer to an inherited member has the type of the
// class that declares it: &NetPositionModel::buyQty can fill a NetPosition. Row is named by the
// caller or taken from the seed, so with(&PendingOrder::qty, sell)(100) is a copy of `sell` whose
// qty is 100.
template <class Row, class Base>
std::function<Row(double)> with(double Base::*field, Row seed = {}) {
    // The seed is captured by value, as the returned function is stored in a case and runs after
    // the caller's local row is gone. Each call starts from a new copy, so one value leaves
    // nothing behind for the next.
    return [field, seed](double v) {
        Row r = seed;
        r.*field = v;
        return r;
    };
}

// The cases of one layout of a description.
template <class Row>
class Layout {
public:
    // Keeps a reference to the caller's Figures and a copy of the column function. Building a
    // Layout and calling nothing on it is enough to register a table, which the tables without
    // figures rely on. The Figures must outlive the Layout.
    Layout(Figures& out, const char* name, std::function<TableColumnDescriptions<Row>()> columns)
        : m_out(out), m_name(name), m_columns(std::move(columns)) {
        // The columns are built once here for the numeric column test. The cases get the function
        // itself and not this list.
        m_out.layouts.emplace_back(name, m_columns().columns());
    }

    // A column in the shared text of `kind`.
    Layout& shared(const char* column, Figure kind, std::function<Row(double)> rowOf,
                   const std::vector<double>& values = kFigures) {
        // Each value becomes a case of its own, so a failure names the value that went wrong. The
        // lambda copies `kind`, since it is called long after this method has returned.
        for (const double v : values)
            m_out.cases.push_back({figure<Row>(m_name, column, v, kind, m_columns, rowOf),
                                   [kind](double x) { return figureText(kind, x); }});
        // Returning the Layout lets calls be chained; the order in the chain matters only to
        // screenOnly.
        return *this;
    }
    // A size or price shown without its sign, the side beside it saying which way.
    Layout& unsignedShared(const char* column, Figure kind, std::function<Row(double)> rowOf,
                           const std::vector<double>& values = kFigures) {
        // The row still gets the signed value and only the expectation drops the sign: for
        // -13113.5 the cell must read as the text of 13113.5. A column that shows the minus sign
        // fails here and belongs in `shared`.
        for (const double v : values)
            m_out.cases.push_back({figure<Row>(m_name, column, v, kind, m_columns, rowOf),
                                   [kind](double x) { return figureText(kind, std::abs(x)); }});
        // The sign is dropped for this column alone; a neighbour in the same chain may still be
        // checked with its sign.
        return *this;
    }
    // A live figure the row does not hold: the shared text of `kind` of the value it sorts by.
    Layout& derived(const char* column, Figure kind, std::function<Row(double)> rowOf,
                    const std::vector<double>& values = kFigures) {
        // A local copy for the lambda below to capture. The Layout is a local or a temporary of
        // the function that describes the table, so a lambda holding `this` would outlive it.
        const auto columns = m_columns;
        for (const double v : values) {
            // The expected figure is read back from the description: a row is built for x, its
            // sort key for this column is taken, and that number is written in the text of `kind`.
            // The case thus ties the cell to the value its column sorts by, without repeating here
            // how the figure is worked out.
            const auto text = [columns, column, kind, rowOf](double x) {
                // A sort key can hold something other than a number. get_if then gives null, and
                // the expectation becomes "no value", which shows up in the failure message
                // instead of a null pointer being read.
                const SortValue key = columns().sortKey(rowOf(x), QString::fromLatin1(column));
                const double* sorted = std::get_if<double>(&key);
                return sorted ? figureText(kind, *sorted) : QStringLiteral("no value");
            };
            // `text` is copied into each case, and v is still passed on, as the row for the cell
            // is built from it.
            m_out.cases.push_back({figure<Row>(m_name, column, v, kind, m_columns, rowOf), text});
        }
        // Takes the same arguments as `shared`, so a column can move between the two when its
        // figure starts or stops being held by the row.
        return *this;
    }
    // A column its screen writes by a rule of its own, `because`.
    Layout& own(const char* column, std::function<QString(double)> text, const char* because,
                std::function<Row(double)> rowOf, const std::vector<double>& values = kFigures) {
        // The expectation comes from `text`. Figure::money is passed for every column added here,
        // prices and quantities included, so the kind in such a case says nothing about the
        // column.
        for (const double v : values)
            m_out.cases.push_back({figure<Row>(m_name, column, v, Figure::money, m_columns, rowOf), text, because});
        // `because` is kept as a bare pointer in each case, so it has to be a string literal or
        // something else that lives as long as the cases.
        return *this;
    }
    // The last column's cases are the screen's only.
    Layout& screenOnly() {
        // Reads the column of the newest case, so a call that adds cases must come before this
        // one; back() on an empty vector is undefined.
        const std::string_view column = m_out.cases.back().figure.column;
        // Walks back through the cases of this layout and stops at the first one of another
        // layout. In the market watch it passes the whole table's cases but clears only the five
        // of netQty, the column added last.
        for (auto it = m_out.cases.rbegin(); it != m_out.cases.rend() && std::string_view(it->figure.book) == m_name;
             ++it)
            if (it->figure.column == column)
                it->exported = false;
        // Columns added after this call are compared with the file again, because the flag was
        // changed on existing cases only.
        return *this;
    }
    // Stores the reason for the entry's whole table set, and a second reason for the same id
    // replaces the first. Use it for a numeric column that is a count, an index or an address; a
    // column with cases must not be named here.
    Layout& notFigure(const char* column, const char* why) {
        m_out.notFigures[QString::fromLatin1(column)] = why;
        return *this;
    }

private:
    // Owned by the function that describes the table. The Layout appends to it and holds no cases
    // itself.
    Figures& m_out;
    const char* m_name;
    // Kept as a function so that each case can build its own description when it runs.
    std::function<TableColumnDescriptions<Row>()> m_columns;
};

// realToFixed can also be given a number of places, as the credit column does with 0. This wrapper
// has the one-argument form that `own` stores and uses the default places.
QString twoPlaces(double v) {
    return realToFixed(v);
}

// The plain number cell with no value for its optional second argument. Whole numbers read without
// decimals and others with two, so 0.8567 ends in two places here where the shared price text is
// not used.
QString wholeOrTwoPlaces(double v) {
    return numberCellText(v, std::nullopt);
}

// A long position of one unit whose M2M at its stored price is `v`.
NetPosition markedAt(double v) {
    // With one unit the M2M is the stored price less the average: for v = -13113.5 the average is
    // 413113.5 and 400000 - 413113.5 gives v back. The values of kFigures are whole or end in a
    // half or a quarter, which a double holds exactly, so the subtraction adds no rounding error.
    // A value such as 0.8567 would not have that guarantee.
    NetPosition p;
    p.netQty = 1;
    p.cmp = 400000;
    p.netAvgPrice = 400000 - v;
    return p;
}

// Client and staff tables differ in their last columns, so both are built and each gets the cases
// of the columns it has. A case for a column that is missing from its layout fails the numeric
// column test.
Figures netPositionFigures() {
    Figures f;
    for (const bool client : {true, false}) {
        Layout<NetPosition> t(f, client ? "Net Position (client)" : "Net Position (staff)",
                              [client] { return netPositionColumns({.client = client}); });
        // The four columns share one rule and differ in id and field alone. They run with
        // kFigures, so fractional and negative sizes are covered as well as whole ones.
        for (const auto& [id, field] :
             {std::pair{"buyQty", &NetPositionModel::buyQty}, std::pair{"sellQty", &NetPositionModel::sellQty},
              std::pair{"netQty", &NetPositionModel::netQty}, std::pair{"lots", &NetPositionModel::lots}})
            t.shared(id, Figure::quantity, with<NetPosition>(field));
        // Prices run with kPrices for the four-decimal value. The M2M is computed from the
        // position rather than stored in a field, so its rows come from markedAt and not from
        // `with`.
        t.shared("netAvgPrice", Figure::price, with<NetPosition>(&NetPositionModel::netAvgPrice), kPrices)
            .shared("cmp", Figure::price, with<NetPosition>(&NetPositionModel::cmp), kPrices)
            .shared("m2mAmount", Figure::money, markedAt);
        // The client's table counts days, while the staff's counts users and shows a share of the
        // M2M.
        if (client)
            t.notFigure("days", "the days a position is held, a count");
        else
            t.derived("ourPercentage", Figure::money, [](double v) {
                 // The position has an M2M of v and a share of 40 percent. What the share comes to
                 // is read from the column's sort key, so neither its sign nor its formula is
                 // fixed here.
                 NetPosition p = markedAt(v);
                 p.ourPercentage = 40;
                 return p;
             }).notFigure("userCount", "the users holding the position, a count");
    }
    return f;
}

// The same rows as the net position table under other column ids, such as mToMAmt for m2mAmount.
// Here the share column is checked for the client too, not for the staff alone.
Figures openPositionFigures() {
    Figures f;
    for (const bool client : {true, false}) {
        Layout<NetPosition> t(f, client ? "Open Position (client)" : "Open Position (staff)",
                              [client] { return openPositionColumns({.client = client}); });
        // Both roles show these size columns, so the loop stands outside any test of the role.
        for (const auto& [id, field] :
             {std::pair{"buyQty", &NetPositionModel::buyQty}, std::pair{"sellQty", &NetPositionModel::sellQty},
              std::pair{"netQty", &NetPositionModel::netQty}, std::pair{"lots", &NetPositionModel::lots}})
            t.shared(id, Figure::quantity, with<NetPosition>(field));
        // The M2M and the share both start from markedAt, one with v as its expected amount and
        // the other with whatever its sort key gives.
        t.shared("netAvgPrice", Figure::price, with<NetPosition>(&NetPositionModel::netAvgPrice), kPrices)
            .shared("cmp", Figure::price, with<NetPosition>(&NetPositionModel::cmp), kPrices)
            .shared("mToMAmt", Figure::money, markedAt)
            .derived("ourPercent", Figure::money,
                     [](double v) {
                         // Without a percentage set, the share would rest on the row's default; 40
                         // makes it depend on the marked amount.
                         NetPosition p = markedAt(v);
                         p.ourPercentage = 40;
                         return p;
                     })
            .notFigure("user", "the users holding the position, a count")
            .notFigure("days", "the days a position is held, a count");
    }
    return f;
}

// One column function serves two dialogs, chosen by the action. The square-off writes its figures
// in the shared texts, while the roll-over has its own rule for prices and still shares the
// quantity's.
Figures positionActionFigures() {
    Figures f;
    Layout<NetPosition>(f, "Square Off",
                        [] { return positionActionColumns({.action = PositionActionType::squareOff}); })
        .shared("buyQty", Figure::quantity, with<NetPosition>(&NetPositionModel::buyQty))
        .shared("sellQty", Figure::quantity, with<NetPosition>(&NetPositionModel::sellQty))
        .shared("netQty", Figure::quantity, with<NetPosition>(&NetPositionModel::netQty))
        .shared("lots", Figure::quantity, with<NetPosition>(&NetPositionModel::lots))
        .shared("netAp", Figure::price, with<NetPosition>(&NetPositionModel::netAvgPrice), kPrices)
        .shared("cmp", Figure::price, with<NetPosition>(&NetPositionModel::cmp), kPrices)
        .shared("m2m", Figure::money, markedAt);
    // This reason hides the function of the same name inside this method, which is why the two
    // price columns below spell out a lambda around realToFixed.
    const char* twoPlaces = "the roll-over writes its prices with two places, the mark it carries the position at";
    // Both cmp and rollOverPrice are fed from the position's cmp field, and the qty column from
    // netQty. For 0.8567 both prices must read with two places, where the square-off's cmp has the
    // shared price text.
    Layout<NetPosition>(f, "Roll Over", [] { return positionActionColumns({.action = PositionActionType::rollover}); })
        .shared("qty", Figure::quantity, with<NetPosition>(&NetPositionModel::netQty))
        .own(
            "cmp", [](double v) { return realToFixed(v); }, twoPlaces, with<NetPosition>(&NetPositionModel::cmp),
            kPrices)
        .own(
            "rollOverPrice", [](double v) { return realToFixed(v); }, twoPlaces,
            with<NetPosition>(&NetPositionModel::cmp), kPrices);
    return f;
}

// The quantity here has two places even when it is whole, so it cannot go through the shared
// quantity text; the margin beside it does.
Figures marginHistoryFigures() {
    Figures f;
    Layout<MarginHistory>(f, "Margin History", [] { return marginHistoryColumns(); })
        .own("qty", twoPlaces, "the history writes a quantity with two places",
             with<MarginHistory>(&MarginHistory::qty))
        .shared("usedMargin", Figure::money, with<MarginHistory>(&MarginHistory::usedMargin));
    return f;
}

// Quantities keep their sign in this table, unlike in the dialog that cancels all orders.
Figures pendingFigures() {
    Figures f;
    PendingOrder sell;
    // Every row is a copy of this sell order with one field changed, so a column that reads the
    // side finds one. The default row would leave the text empty.
    sell.buySell = QStringLiteral("SELL");
    for (const bool client : {true, false}) {
        Layout<PendingOrder> t(f, client ? "Pending Orders (client)" : "Pending Orders (staff)",
                               [client] { return pendingOrderColumns({.client = client}); });
        // `with` takes its Row type from the seed here, so no template argument is written. The
        // order's own prices use the orderPrice text and the live price the price text: two kinds
        // that are not interchangeable.
        t.shared("qty", Figure::quantity, with(&PendingOrder::qty, sell))
            .shared("lot", Figure::quantity, with(&PendingOrder::lot, sell))
            .shared("triggerPrice", Figure::orderPrice, with(&PendingOrder::triggerPrice, sell), kPrices)
            .shared("cmp", Figure::price, with(&PendingOrder::cmp, sell), kPrices);
        // rPrice and the address belong to the staff table alone. A case for rPrice in the
        // client's layout would fail for want of a column.
        if (!client)
            t.shared("rPrice", Figure::orderPrice, with(&PendingOrder::rPrice, sell), kPrices)
                .notFigure("ipAddress", "an address");
    }
    return f;
}

// The quantity and the price drop their sign and the lot keeps it: -13113.5 reads without the
// minus under qty and with it under lot.
Figures cancelAllFigures() {
    Figures f;
    PendingOrder sell;
    sell.buySell = QStringLiteral("SELL");
    // The column called price is filled from the order's triggerPrice. The dialog's own member
    // function that builds its columns is listed as covered by this entry.
    Layout<PendingOrder>(f, "Cancel All Orders", [] { return cancelAllOrderColumns({}); })
        .unsignedShared("qty", Figure::quantity, with(&PendingOrder::qty, sell))
        .shared("lot", Figure::quantity, with(&PendingOrder::lot, sell))
        .unsignedShared("price", Figure::orderPrice, with(&PendingOrder::triggerPrice, sell), kPrices)
        .shared("cmp", Figure::price, with(&PendingOrder::cmp, sell), kPrices);
    return f;
}

// Here the lot loses its sign along with the quantity, unlike in the dialog that cancels all
// orders, where it keeps it.
Figures adminOrderFigures() {
    Figures f;
    AdminOrderRow sell;
    sell.buySell = QStringLiteral("SELL");
    Layout<AdminOrderRow>(f, "Cancel Order",
                          [] {
                              // The column function needs three titles from its caller. They name
                              // no figure column, so the cases below do not depend on their
                              // wording.
                              return adminOrderColumns({"REASON", "CANCELLED BY", "CANCELLED AT"});
                          })
        .unsignedShared("qty", Figure::quantity, with(&AdminOrderRow::qty, sell))
        .unsignedShared("lot", Figure::quantity, with(&AdminOrderRow::lot, sell))
        .shared("tradePrice", Figure::orderPrice, with(&AdminOrderRow::tradePrice, sell), kPrices);
    return f;
}

// The fields are named through AdminOrderRow while the rows are DeletedTrade, which `with` permits
// as it takes the two types separately. Quantities and lots keep their sign here, although the
// cancelled orders show the same fields without it.
Figures deletedTradeFigures() {
    Figures f;
    for (const bool administrator : {true, false}) {
        // Both layouts get the full set of cases, so each figure column must be present for
        // administrators and for others.
        Layout<DeletedTrade>(f, administrator ? "Deleted Trade (administrator)" : "Deleted Trade",
                             [administrator] { return deletedTradesColumns(administrator); })
            .shared("qty", Figure::quantity, with<DeletedTrade>(&AdminOrderRow::qty))
            .shared("lot", Figure::quantity, with<DeletedTrade>(&AdminOrderRow::lot))
            .shared("pl", Figure::money, with<DeletedTrade>(&AdminOrderRow::pl))
            .shared("brokerage", Figure::money, with<DeletedTrade>(&AdminOrderRow::brokerage))
            .shared("tradePrice", Figure::orderPrice, with<DeletedTrade>(&AdminOrderRow::tradePrice), kPrices)
            .shared("ratePrice", Figure::orderPrice, with<DeletedTrade>(&AdminOrderRow::ratePrice), kPrices)
            .notFigure("ipAddress", "an address");
    }
    return f;
}

// The figure columns are the same for both roles; the staff table adds an address, which is
// numeric without being a figure.
Figures dealsFigures() {
    Figures f;
    for (const bool client : {true, false}) {
        Layout<Deal> t(f, client ? "Deals (client)" : "Deals (staff)",
                       [client] { return dealsBookColumns({.client = client}); });
        // The profit and the brokerage are money, and both prices of a deal are written as order
        // prices.
        t.shared("qty", Figure::quantity, with<Deal>(&Deal::qty))
            .shared("lot", Figure::quantity, with<Deal>(&Deal::lot))
            .shared("pl", Figure::money, with<Deal>(&Deal::pl))
            .shared("brokerage", Figure::money, with<Deal>(&Deal::brokerage))
            .shared("triggerPrice", Figure::orderPrice, with<Deal>(&Deal::triggerPrice), kPrices)
            .shared("rPrice", Figure::orderPrice, with<Deal>(&Deal::rPrice), kPrices);
        if (!client)
            t.notFigure("ipAddress", "an address");
    }
    return f;
}

// The orders of a deal hold their figures as text, so `with`, which sets a double, cannot build
// these rows and the local `order` takes its place.
Figures orderDurationFigures() {
    Figures f;
    const auto order = [](QString DealOrder::*field) {
        // The member pointer is captured by value, as the returned function outlives the call that
        // made it.
        return [field](double v) {
            OrderDurationRow r;
            // Gives the row an empty detail to point at, so that a column reading through the
            // pointer does not meet null.
            r.detail = std::make_shared<const DealDetail>();
            r.order.leg = QStringLiteral("CLOSED_SLICE");
            // Six fixed decimals keep each test value whole and out of exponent form: 0.8567
            // becomes "0.856700" and 123456789.25 becomes "123456789.250000". Both read back as
            // the number the expected text is made from.
            r.order.*field = QString::number(v, 'f', 6);
            return r;
        };
    };
    for (const bool client : {true, false}) {
        Layout<OrderDurationRow> t(f, client ? "Order Duration (client)" : "Order Duration (staff)",
                                   [client] { return orderDurationColumns(client); });
        // The price alone has its own rule, the plain number cell; the quantity and the profit go
        // through the shared texts after being read from text.
        t.shared("qty", Figure::quantity, order(&DealOrder::quantity))
            .own("price", wholeOrTwoPlaces, "the deal's orders show the price in the plain number cell",
                 order(&DealOrder::averagePrice), kPrices)
            .shared("pl", Figure::money, order(&DealOrder::netPnl))
            .notFigure("id", "the order's place in the deal");
        if (!client)
            t.notFigure("ipAddress", "an address");
    }
    return f;
}

// Lot sizes are tried with whole numbers only. The other tables of the exchange settings hold no
// figures and are registered by settingsTables.
Figures symbolLotFigures() {
    Figures f;
    Layout<SymbolSetting>(f, "Add Symbol", [] {
        return exchange_settings::addSymbolColumns();
    }).shared("lotSize", Figure::quantity, with<SymbolSetting>(&SymbolSetting::lotSize), kWhole);
    return f;
}

// The four prices of a candle follow the plain number cell, so 71211.7 gets two places, while the
// volume beside them uses the shared quantity text.
Figures candleFigures() {
    Figures f;
    const char* plain = "the candles show their prices in the plain number cell";
    for (const bool client : {true, false}) {
        Layout<IntradayCandle> t(f, client ? "Intraday History (client)" : "Intraday History (staff)",
                                 [client] { return intradayCandleColumns(client); });
        for (const auto& [id, field] :
             {std::pair{"open", &IntradayCandle::open}, std::pair{"high", &IntradayCandle::high},
              std::pair{"low", &IntradayCandle::low}, std::pair{"close", &IntradayCandle::close}})
            t.own(id, wholeOrTwoPlaces, plain, with<IntradayCandle>(field), kPrices);
        t.shared("volume", Figure::quantity, with<IntradayCandle>(&IntradayCandle::volume));
    }
    return f;
}

// A tick's figures are texts, and the table must pass them on unchanged, with no grouping and no
// fixed number of places.
Figures tickFigures() {
    Figures f;
    const auto sent = [](QString IntradayTick::*field) {
        return [field](double v) {
            IntradayTick t;
            // Twelve significant digits are enough for 123456789.25, which has eleven. Qt's
            // default of six would turn it into exponent form and lose digits. The expectation
            // below must use the same format and precision, since it stands for the text put into
            // the row.
            t.*field = QString::number(v, 'g', 12);
            return t;
        };
    };
    // Repeats the conversion used to fill the row, so the cell is expected to equal the field's
    // own text.
    const auto asSent = [](double v) { return QString::number(v, 'g', 12); };
    const char* server = "a tick shows the figures as the server sent them";
    Layout<IntradayTick> t(f, "Intraday Ticks", [] { return intradayTickColumns(); });
    // These columns keep the default kFigures, prices included, because the rule is to pass text
    // through and does not depend on the number of decimals.
    for (const auto& [id, field] : {std::pair{"bid", &IntradayTick::bid}, std::pair{"ask", &IntradayTick::ask},
                                    std::pair{"ltp", &IntradayTick::last}, std::pair{"volume", &IntradayTick::volume}})
        t.own(id, asSent, server, sent(field));
    return f;
}

// Three roles come from two flags, and no layout sets both. The names differ because the cases
// look up their layout by name.
Figures rejectionFigures() {
    Figures f;
    for (const auto& [name, client, administrator] :
         {std::tuple{"Rejection Log (client)", true, false}, std::tuple{"Rejection Log (staff)", false, false},
          std::tuple{"Rejection Log (administrator)", false, true}}) {
        Layout<RejectionLogModel> t(f, name,
                                    [client, administrator] { return rejectionLogColumns(client, administrator); });
        // The quantity uses the shared text and the price the screen's own formatter, which is
        // passed as the expected rule. 0.8567 among the test values checks that its four places
        // survive.
        t.shared("qty", Figure::quantity, with<RejectionLogModel>(&RejectionLogModel::quantity))
            .own("price", rejectionrows::formatPriceValue,
                 "a rejected order's price reads to its last significant place, as the order asked",
                 with<RejectionLogModel>(&RejectionLogModel::price), kPrices);
        if (!client)
            t.notFigure("ipAddress", "an address");
    }
    return f;
}

// The feed's prices, its sizes, the changes and the user's net quantity are stored in different
// parts of a quote row and written by four different rules, so several row builders are needed.
Figures quoteFigures() {
    Figures f;
    // The table shows the columns of a layout the user picks. Building that layout from every
    // column description puts each of them in the table, so a new numeric quote column must also
    // be given cases or a reason here.
    QList<ColumnItem> layout;
    for (const QuoteColumnDescription& d : quoteColumnDescriptions())
        layout << ColumnItem{.id = QString(d.id), .name = QString(d.name)};
    // Shared ownership lets the column function and its copies keep the look alive after this
    // method returns.
    const auto look = std::make_shared<const QuoteTableLook>();
    // Sets one live value on a row marked as quoted. The strike price and the net quantity below
    // are not among the live values, so they have builders of their own that leave the mark alone.
    const auto live = [](double QuoteLiveValues::*field) {
        return [field](double v) {
            QuoteRow r;
            r.quoted = true;
            r.live.*field = v;
            return r;
        };
    };
    // The same for the whole-number fields, which a pointer to a double member cannot reach. The
    // conversion drops any fraction, hence kWhole for these columns.
    const auto count = [](qint64 QuoteLiveValues::*field) {
        return [field](double v) {
            QuoteRow r;
            r.quoted = true;
            r.live.*field = qint64(v);
            return r;
        };
    };
    // The expected price is the quote table's own price text, not the shared one of Figure::price.
    const auto price = [](double v) { return quotePriceText(v, false); };
    const char* feedPrice = "the quote table writes every price of the feed in its one price text";
    Layout<QuoteRow> t(f, "Market Watch", [layout, look] { return quoteTableColumns(layout, look); });
    for (const auto& [id, field] :
         {std::pair{"buyPrice", &QuoteLiveValues::buyPrice}, std::pair{"sellPrice", &QuoteLiveValues::sellPrice},
          std::pair{"high", &QuoteLiveValues::high}, std::pair{"low", &QuoteLiveValues::low},
          std::pair{"open", &QuoteLiveValues::open}, std::pair{"close", &QuoteLiveValues::close},
          std::pair{"ltp", &QuoteLiveValues::ltp}, std::pair{"lowerCkt", &QuoteLiveValues::lowerCkt},
          std::pair{"upperCkt", &QuoteLiveValues::upperCkt}})
        t.own(id, price, feedPrice, live(field), kPrices);
    // The sizes of the feed are grouped whole counts. They are kept apart from netQty, which is a
    // double and goes through the shared quantity text.
    for (const auto& [id, field] :
         {std::pair{"buyQty", &QuoteLiveValues::buyQty}, std::pair{"sellQty", &QuoteLiveValues::sellQty},
          std::pair{"tbq", &QuoteLiveValues::tbq}, std::pair{"tsq", &QuoteLiveValues::tsq}})
        t.own(
            id, [](double v) { return NumberFormatter::formatWithCommas(qint64(v)); },
            "the depth's sizes are whole counts of the feed, grouped", count(field), kWhole);
    // netQty has to stay the last column of this chain, because screenOnly acts on the column
    // added just before it. A column placed between them would lose its file check, and netQty
    // would be compared with the file.
    t.own(
         "netChange", [](double v) { return NumberFormatter::formatChange(v); },
         "a change keeps its sign even where it rounds to nothing", live(&QuoteLiveValues::netChange))
        .own(
            "netChangePercent", [](double v) { return NumberFormatter::formatPercentage(v); }, "a change in percent",
            live(&QuoteLiveValues::netChangePercent))
        .own(
            "strikePrice", price, feedPrice,
            [](double v) {
                // The strike price belongs to the watched item and not to the live values, so it
                // is set there.
                QuoteRow r;
                r.item.strikePrice = v;
                return r;
            },
            kPrices)
        .shared("netQty", Figure::quantity,
                [](double v) {
                    // The net quantity is a field of the row itself, outside both the item and the
                    // live values.
                    QuoteRow r;
                    r.netQty = v;
                    return r;
                })
        .screenOnly();
    return f;
}

// Old and new values follow the same rule in pairs: quantities in the shared text, prices in the
// plain number cell. Changing one side of a pair means changing the other.
Figures tradeLogFigures() {
    Figures f;
    const char* signedNumber = "the trade logs write a modified order's prices in the plain signed number cell";
    for (const bool withUser : {true, false}) {
        Layout<TradeLog>(f, withUser ? "Trade Logs (staff)" : "Trade Logs (client)",
                         [withUser] { return tradeLogsColumns(withUser); })
            .shared("oldQty", Figure::quantity, with<TradeLog>(&TradeLog::oldQty))
            .shared("qty", Figure::quantity, with<TradeLog>(&TradeLog::qty))
            .own("oldPrice", wholeOrTwoPlaces, signedNumber, with<TradeLog>(&TradeLog::oldPrice), kPrices)
            .own("price", wholeOrTwoPlaces, signedNumber, with<TradeLog>(&TradeLog::price), kPrices);
    }
    return f;
}

// The two columns differ for a small fraction: the movement may show four places, the balance
// after it at most two. They therefore need separate rules although both are credit.
Figures creditHistoryFigures() {
    Figures f;
    // The role serves both as the layout's name and as the argument that picks the columns, so the
    // three layouts stay distinct.
    for (const char* role : {"client", "master", "admin"}) {
        Layout<CreditHistory>(f, role, [role] { return creditHistoryColumns(QString::fromLatin1(role)); })
            .own("amount", credit_history::amountText,
                 "a movement of credit reads whole, else to four places, as it was entered",
                 with<CreditHistory>(&CreditHistory::amount))
            .own("balance", wholeOrTwoPlaces, "the balance after a movement shows in the plain number cell",
                 with<CreditHistory>(&CreditHistory::balance));
    }
    return f;
}

// Most amounts of this report are computed outside the row, through a callback that the columns
// are given. The test supplies a callback of its own, which lets it choose those amounts through a
// stored field.
Figures profitAndLossFigures() {
    Figures f;
    for (const bool upper : {true, false}) {
        using Row = ProfitAndLossReport;
        // Every live figure of the row reads its stored brokerage.
        const auto figuresOf = [](const Row& r) {
            // Setting brk to 342000 makes m2m, netPnl and the others 342000 as well, so a row
            // builder that sets one field serves each live column.
            ProfitAndLossFigures x;
            x.m2m = x.netPnl = x.ourPnl = x.ourNet = x.upperNet = r.brk;
            return x;
        };
        // The callback is captured by value, as the columns are built again for each case after
        // this loop has moved on.
        Layout<Row> t(f, upper ? "P&L (with the upper level)" : "P&L",
                      [upper, figuresOf] { return profitAndLossColumns(true, upper, {.figures = figuresOf}); });
        // Columns that read the row directly, such as releasePL and ourBrokerage, set their own
        // field. The live ones set brk, the field the callback reads.
        t.shared("pnlSharingPct", Figure::money, with<Row>(&Row::pnlSharingPct))
            .shared("releasePL", Figure::money, with<Row>(&Row::realisedPnl))
            .shared("brokerage", Figure::money, with<Row>(&Row::brk))
            .shared("m2m", Figure::money, with<Row>(&Row::brk))
            .shared("netPL", Figure::money, with<Row>(&Row::brk))
            .shared("ourBrokerage", Figure::money, with<Row>(&Row::ourBrk))
            .shared("ourPnl", Figure::money, with<Row>(&Row::brk))
            .shared("ourNet", Figure::money, with<Row>(&Row::brk));
        // upperNet is in the table only when the upper level is shown, so its cases are added for
        // that layout alone.
        if (upper)
            t.shared("upperNet", Figure::money, with<Row>(&Row::brk));
    }
    return f;
}

// Two groupings and two roles make four layouts, and each has the same money rule for its amounts.
Figures positionSummaryFigures() {
    Figures f;
    using Row = PositionSummaryPLRow;
    // Every live figure of the row reads its stored brokerage.
    const auto figuresOf = [](const Row& r) {
        // Each live amount returns the row's stored brokerage, so m2m, netPL and the staff's
        // columns can be checked by setting that one field.
        PositionSummaryFigures x;
        x.m2m = x.netPl = x.ourPnl = x.ourM2m = x.ourBrk = x.ourShare = x.brokerage = r.brokerage;
        return x;
    };
    for (const auto group : {PositionSummaryGroup::symbol, PositionSummaryGroup::exchange})
        for (const bool client : {true, false}) {
            // The first index is 1 for the grouping by exchange and the second is 1 for a client,
            // from bools used as numbers: names[0][1] is the table by symbol for a client.
            // Reordering the strings would label failures with the wrong table.
            static const char* names[2][2] = {
                {"Position Summary by symbol (staff)", "Position Summary by symbol (client)"},
                {"Position Summary by exchange (staff)", "Position Summary by exchange (client)"}};
            Layout<Row> t(f, names[group == PositionSummaryGroup::exchange][client], [group, client, figuresOf] {
                return positionSummaryColumns(group, client, {.figures = figuresOf});
            });
            for (const char* id : {"m2m", "brokerage", "netPL"})
                t.shared(id, Figure::money, with<Row>(&Row::brokerage));
            // The released amount is read from its own stored field and not from the callback, so
            // setting the brokerage would not reach it.
            t.shared("releasePL", Figure::money, with<Row>(&Row::releasePl));
            // The columns about the staff's own share are missing from the client's layouts, so
            // they have cases for staff alone.
            if (!client)
                for (const char* id : {"ourPnl", "ourM2m", "ourBrk", "ourPercent"})
                    t.shared(id, Figure::money, with<Row>(&Row::brokerage));
        }
    return f;
}

// The live figures here follow the stored margin, where the profit and loss report uses the
// brokerage.
Figures userWiseFigures() {
    Figures f;
    using Row = UserWiseProfitAndLossReport;
    const auto figuresOf = [](const Row& r) {
        // A margin of v gives v for the mark, net result, equity and free margin alike.
        UserWiseFigures x;
        x.mtm = x.netPL = x.equity = x.freeMargin = r.margin;
        return x;
    };
    Layout<Row> t(f, "User Wise P&L", [figuresOf] { return userWisePnlColumns({.figures = figuresOf}); });
    // The margin column reads the stored field and the other four reach it through the callback,
    // so one row builder fits the five.
    for (const char* id : {"mtm", "netPL", "equity", "freeMargin", "margin"})
        t.shared(id, Figure::money, with<Row>(&Row::margin));
    // The brokerage is shown without its sign and the released amount with it. The margin level is
    // a percentage but is written in the money text, so it counts as money here.
    t.shared("releasedPL", Figure::money, with<Row>(&Row::releasedPL))
        .unsignedShared("brokerage", Figure::money, with<Row>(&Row::brokerage))
        .shared("usedMargin", Figure::money, with<Row>(&Row::usedMargin))
        .shared("standingVolume", Figure::money, with<Row>(&Row::standingVolume))
        .shared("marginLevelPercentage", Figure::money, with<Row>(&Row::marginLevelPercentage))
        .own(
            "credit", [](double v) { return realToFixed(v, 0); }, "the credit given reads in whole rupees",
            with<Row>(&Row::credit));
    return f;
}

// The three roles share the figure columns; the flags add an address for staff and administrators,
// and an order id for administrators.
Figures realisedFigures() {
    Figures f;
    for (const auto& [name, admin, client] :
         {std::tuple{"Released PL (client)", false, true}, std::tuple{"Released PL (staff)", false, false},
          std::tuple{"Released PL (administrator)", true, false}}) {
        Layout<Trade> t(f, name, [admin, client] { return realisedPlColumns({.admin = admin, .client = client}); });
        // The triggerPrice column is filled from the trade's tradedPrice field, so the id does not
        // name the field to set.
        t.shared("qty", Figure::quantity, with<Trade>(&Trade::qty))
            .shared("lot", Figure::quantity, with<Trade>(&Trade::lot))
            .shared("pl", Figure::money, with<Trade>(&Trade::pl))
            .shared("brokerage", Figure::money, with<Trade>(&Trade::brokerage))
            .shared("rPrice", Figure::orderPrice, with<Trade>(&Trade::rPrice), kPrices)
            .shared("triggerPrice", Figure::orderPrice, with<Trade>(&Trade::tradedPrice), kPrices);
        if (!client)
            t.notFigure("ipAddress", "an address");
        if (admin)
            t.notFigure("orderId", "an order's id");
    }
    return f;
}

// Nearly every column has this report's own rule; only the lots use the shared text. The net
// quantity has two places even when whole, unlike the prices and amounts.
Figures symbolWiseFigures() {
    Figures f;
    using Row = SymbolWisePositionReport;
    const auto figuresOf = [](const Row& r) {
        SymbolWisePositionFigures x;
        // The live price and both marks return wbaPrice, so their cases set that field, as do
        // those of the wbaPrice column itself.
        x.cmp = x.m2m = x.ourM2m = r.wbaPrice;
        return x;
    };
    const char* plain = "the report writes its prices, amounts and shares whole, else with two places";
    for (const bool client : {true, false}) {
        Layout<Row> t(f, client ? "Symbol Wise Position (client)" : "Symbol Wise Position (staff)",
                      [client, figuresOf] { return symbolWisePositionColumns(client, {.figures = figuresOf}); });
        // netQty, lots, netAvgPrice and brokerage are set through NetPositionModel and the rest
        // through the report's own type. The price columns use kPrices and the amounts the default
        // values.
        t.own("netQty", twoPlaces, "the report writes a net quantity with two places",
              with<Row>(&NetPositionModel::netQty))
            .shared("lots", Figure::quantity, with<Row>(&NetPositionModel::lots))
            .own("netMs", wholeOrTwoPlaces, plain, with<Row>(&Row::netMs))
            .own("netLotPct", wholeOrTwoPlaces, plain, with<Row>(&Row::netLotPct))
            .own("netAvgPrice", wholeOrTwoPlaces, plain, with<Row>(&NetPositionModel::netAvgPrice), kPrices)
            .own("brokerage", wholeOrTwoPlaces, plain, with<Row>(&NetPositionModel::brokerage))
            .own("wbaPrice", wholeOrTwoPlaces, plain, with<Row>(&Row::wbaPrice), kPrices)
            .own("cmp", wholeOrTwoPlaces, plain, with<Row>(&Row::wbaPrice), kPrices)
            .own("m2m", wholeOrTwoPlaces, plain, with<Row>(&Row::wbaPrice));
        if (!client)
            t.own("ourM2m", wholeOrTwoPlaces, plain, with<Row>(&Row::wbaPrice));
    }
    return f;
}

// The profit column is filled from totalPnl. The three week columns are numeric counts and need a
// reason, or the numeric column test would ask for cases.
Figures weeklyFigures() {
    Figures f;
    using Row = WeeklyProfitLossReport;
    for (const bool byClient : {true, false})
        Layout<Row>(f, byClient ? "Weekly P&L (by client)" : "Weekly P&L",
                    [byClient] { return weeklyProfitLossColumns(byClient); })
            .shared("profit", Figure::money, with<Row>(&Row::totalPnl))
            .shared("weeksInProfitAmount", Figure::money, with<Row>(&Row::weeksInProfitAmount))
            .shared("weeksInLossAmount", Figure::money, with<Row>(&Row::weeksInLossAmount))
            .notFigure("totalWeeks", "a count of weeks")
            .notFigure("weeksInLoss", "a count of weeks")
            .notFigure("weeksInProfit", "a count of weeks");
    return f;
}

// The opening price is this table's one figure. The days are a count, which needs a reason because
// the column is numeric.
Figures scriptPositionFigures() {
    Figures f;
    using Row = UserScriptPositionTracking;
    Layout<Row>(f, "Script Position Tracking", [] { return scriptPositionTrackingColumns(); })
        .own("openAPrice", wholeOrTwoPlaces, "the tracking writes the opening price in the plain number cell",
             with<Row>(&Row::openAPrice), kPrices)
        .notFigure("days", "the days a position is open, a count");
    return f;
}

// Registers four layouts and gives neither cases nor reasons, which states that none has a numeric
// column. One that gains such a column fails the numeric column test until it is explained. Two
// entries use this function, so such a failure appears under both, with the layout's name to tell
// the table.
Figures categoryTables() {
    Figures f;
    for (const bool exports : {true, false}) {
        Layout<ProfileActivityCategory>(f, exports ? "Profile Activity (file)" : "Profile Activity",
                                        [exports] { return profileActivityCategoryColumns(exports); });
        Layout<BackOfficeActivityReport>(f, exports ? "Back Office Activity (file)" : "Back Office Activity",
                                         [exports] { return backOfficeActivityCategoryColumns(exports); });
    }
    return f;
}

Figures activityDetailTables() {
    Figures f;
    // Names and kinds are paired by position: nine names for the nine kinds in the loop below.
    // Trade margin stands twice in the kinds, once for each of its tabs, so adding a kind means
    // adding a name at the same place.
    static const char* names[] = {"leverage",          "brokerage",     "trade margin (INT)",
                                  "trade margin (CF)", "bet",           "exchange group",
                                  "exchange toggle",   "simple toggle", "general"};
    int at = 0;
    for (const ActivityDetailKind kind :
         {ActivityDetailKind::leverage, ActivityDetailKind::brokerage, ActivityDetailKind::tradeMargin,
          ActivityDetailKind::tradeMargin, ActivityDetailKind::bet, ActivityDetailKind::exchangeGroup,
          ActivityDetailKind::exchangeToggle, ActivityDetailKind::simpleToggle, ActivityDetailKind::general}) {
        // Picks the second tab for the one name that needs it, comparing characters and not
        // pointers. It must run before the next line, which moves `at` on to the following name.
        const int tab = names[at] == std::string_view("trade margin (CF)") ? 1 : 0;
        Layout<ActivityShownRow>(f, names[at++], [kind, tab] { return activityDetailColumns({.kind = kind}, tab); });
    }
    // These ids may occur in any of the nine layouts, so the reason is set once on the entry's map
    // rather than layout by layout.
    const char* recorded = "an old or new setting as the log recorded it";
    for (const char* id : {"oldValue", "newValue", "oldA", "newA", "oldP", "newP"})
        f.notFigures[QString::fromLatin1(id)] = recorded;
    return f;
}

// Six entries share these tables, and each of them walks the whole set. A failure may thus name a
// function that did not build the table; the layout's name in the message shows which one is
// meant.
Figures settingsTables() {
    Figures f;
    namespace es = exchange_settings;
    // The switch and holiday tables take their tick column from the caller. A bare column with an
    // id is enough, as the test looks at ids and the numeric flag.
    const ViewTableColumn tick{.id = QStringLiteral("checkbox")};
    static const char* switches[] = {"high low", "order type", "odd lot", "allow trade"};
    int at = 0;
    // The order of the kinds must match that of the names above, since `at` steps through both
    // together.
    for (const es::ExchangeSwitch kind : {es::ExchangeSwitch::highLow, es::ExchangeSwitch::orderType,
                                          es::ExchangeSwitch::oddLot, es::ExchangeSwitch::allowTrade})
        Layout<es::ExchangeSettingApiRecord>(f, switches[at++],
                                             [kind, tick] { return es::exchangeSwitchColumns(kind, tick); });
    Layout<SymbolSetting>(f, "trade detail", [] { return es::tradeDetailColumns(); });
    Layout<es::ExchangeMarketTiming>(f, "market timing", [] { return es::marketTimingColumns(); });
    Layout<es::ExchangeHoliday>(f, "holidays", [tick] { return es::holidayColumns(tick); });
    Layout<es::DefaultSymbol>(f, "default symbols", [] { return es::defaultSymbolColumns(true); });
    Layout<es::DefaultSymbol>(f, "an exchange's default symbols", [] { return es::defaultSymbolColumns(false); });
    Layout<es::ExchangeSettingApiRecord>(f, "exchanges", [] { return es::addExchangeColumns(); });
    return f;
}

// Login history and active sessions share the reasons for their index and address, so both kinds
// of table are registered in one Figures.
Figures logTables() {
    Figures f;
    Layout<LoginHistoryEntry>(f, "Login History (client)", [] { return loginHistoryColumns(true, false); });
    Layout<LoginHistoryEntry>(f, "Login History (staff)", [] { return loginHistoryColumns(false, false); });
    Layout<LoginHistoryEntry>(f, "Login History (administrator)", [] { return loginHistoryColumns(false, true); });
    Layout<ActiveSessionEntry>(f, "Active Sessions (client)", [] { return activeSessionColumns({.client = true}); });
    Layout<ActiveSessionEntry>(f, "Active Sessions (staff)", [] { return activeSessionColumns({.client = false}); });
    // Written straight to the map because the reason holds for the five layouts and belongs to no
    // single one.
    f.notFigures[QStringLiteral("index")] = "a row's place in the list";
    f.notFigures[QStringLiteral("ipAddress")] = "an address";
    return f;
}

// Makes the `shown` function of an entry whose function returns one table, so that such an entry
// needs no named function of its own.
template <class Row>
std::function<Figures()> oneTable(const char* name, std::function<TableColumnDescriptions<Row>()> columns,
                                  std::map<QString, const char*> notFigures = {}) {
    // The three arguments are captured by value: the result is stored in a static table and called
    // long after this call has ended. `name` remains a bare pointer and must be a literal.
    return [name, columns, notFigures] {
        Figures f;
        Layout<Row>(f, name, columns);
        // Assigned after the layout is registered; the Layout's constructor leaves this map alone,
        // so nothing is overwritten.
        f.notFigures = notFigures;
        return f;
    };
}

// Reused by the entries of change logs. A log shows values as they were recorded, so no single
// figure text applies to them.
const char* const kChangeLog = "a log of changed settings: each old and new value as it was recorded";

// One entry per function of these features that returns a column description.
const std::vector<Described>& describedTables() {
    // Built on the first call and shared by the three tests. It stores functions and not their
    // results, so no table is built until a test asks for it. Designated initializers must follow
    // the order of the members: function, figures, none, coveredBy, shown.
    static const std::vector<Described> all{
        // audit_reports
        {.function = "categoryColumns", .none = "activity categories: a name, who and when"},
        {.function = "profileActivityCategoryColumns",
         .none = "activity categories: a name, who and when",
         .shown = categoryTables},
        {.function = "backOfficeActivityCategoryColumns",
         .none = "activity categories: a name, who and when",
         .shown = categoryTables},
        {.function = "bannedScriptsColumns",
         .none = "banned scripts: names, who and when",
         .shown = oneTable<BanScriptEntity>("Banned Scripts", [] { return bannedScriptsColumns(); })},
        {.function = "spreadReportColumns",
         .none = "a symbol's spread percentage as set, no amount, size or price",
         .shown = oneTable<SpraedReportEntity>("Spread Report", [] { return spreadReportColumns(); },
                                               {{"spread", "a spread percentage as set"}})},
        {.function = "creditHistoryColumns", .figures = creditHistoryFigures},
        {.function = "tradeLogsColumns", .figures = tradeLogFigures},
        {.function = "activityDetailColumns", .none = kChangeLog, .shown = activityDetailTables},
        {.function = "expiryReportColumns",
         .none = "contract dates",
         .shown = oneTable<ExpiryReportModel>("Expiry Report", [] { return expiryReportColumns(); })},
        {.function = "ChangeTable::stamped", .none = kChangeLog},
        {.function = "symbolOldNew", .none = kChangeLog},
        {.function = "bulkOrderColumns", .none = kChangeLog},
        {.function = "scriptColumns", .none = kChangeLog},
        {.function = "symbolColumns", .none = kChangeLog},
        {.function = "tradeColumns", .none = kChangeLog},
        {.function = "exchangeSettingsChangeColumns", .none = kChangeLog},
        {.function = "backOfficeChangeColumns", .none = kChangeLog},
        // deals
        {.function = "dealsBookColumns", .figures = dealsFigures},
        {.function = "orderDurationColumns", .figures = orderDurationFigures},
        // deleted_trades
        {.function = "deletedTradesColumns", .figures = deletedTradeFigures},
        // exchange_settings
        {.function = "exchangeSwitchColumns", .none = "an exchange's switches, who and when", .shown = settingsTables},
        {.function = "tradeDetailColumns",
         .none = "a symbol's market price type, who and when",
         .shown = settingsTables},
        {.function = "marketTimingColumns", .none = "market days and hours", .shown = settingsTables},
        {.function = "holidayColumns", .none = "holidays: names, days and hours", .shown = settingsTables},
        {.function = "defaultSymbolColumns", .none = "default symbols: names and switches", .shown = settingsTables},
        {.function = "addExchangeColumns",
         .none = "exchanges: names, a place in order, who and when",
         .shown = settingsTables},
        {.function = "addSymbolColumns", .figures = symbolLotFigures},
        // histories
        {.function = "intradayCandleColumns", .figures = candleFigures},
        {.function = "intradayTickColumns", .figures = tickFigures},
        {.function = "loginHistoryColumns",
         .none = "a log of logins: an index, times, users and devices",
         .shown = logTables},
        {.function = "activeSessionColumns",
         .none = "sessions: an index, times, users and devices",
         .shown = logTables},
        {.function = "rejectionLogColumns", .figures = rejectionFigures},
        // market_watch
        {.function = "quoteTableColumns", .figures = quoteFigures},
        // operations
        {.function = "serverColumns",
         .none = "servers: an index, names, who and when",
         .shown = oneTable<operations::ServerEntity>("Servers", [] { return operations::serverColumns(); })},
        {.function = "externalSettingTradeColumns",
         .none = "a symbol's stop-loss limit percentage as entered, no amount, size or price",
         .shown = oneTable<operations::ExternalSettingBulkOrder>(
             "External Setting", [] { return operations::externalSettingTradeColumns(); },
             {{"tradeSlLimit", "a stop-loss limit percentage as entered"}})},
        // order_books
        {.function = "pendingOrderColumns", .figures = pendingFigures},
        {.function = "cancelAllOrderColumns", .figures = cancelAllFigures},
        {.function = "CancelAllContent::columns", .coveredBy = "cancelAllOrderColumns"},
        {.function = "adminOrderColumns", .figures = adminOrderFigures},
        // pnl_reports
        {.function = "scriptPositionTrackingColumns", .figures = scriptPositionFigures},
        {.function = "profitAndLossColumns", .figures = profitAndLossFigures},
        {.function = "positionSummaryColumns", .figures = positionSummaryFigures},
        {.function = "userWisePnlColumns", .figures = userWiseFigures},
        {.function = "realisedPlColumns", .figures = realisedFigures},
        {.function = "symbolWisePositionColumns", .figures = symbolWiseFigures},
        {.function = "weeklyProfitLossColumns", .figures = weeklyFigures},
        // positions
        {.function = "marginHistoryColumns", .figures = marginHistoryFigures},
        {.function = "netPositionColumns", .figures = netPositionFigures},
        {.function = "positionActionColumns", .figures = positionActionFigures},
        {.function = "PositionActionContent::columns", .coveredBy = "positionActionColumns"},
        {.function = "openPositionColumns", .figures = openPositionFigures},
    };
    return all;
}

// The functions under these features' folders whose definition or declaration returns a column
// description.
QSet<QString> describingFunctions() {
    // The folders searched for column functions. A feature outside this list is not looked at, so
    // adding one takes its folder here and an entry for each column function it has.
    static const QStringList folders{"audit_reports", "deals",      "deleted_trades", "exchange_settings", "histories",
                                     "market_watch",  "operations", "order_books",    "pnl_reports",       "positions"};
    // A set, because a function may be met both where it is declared and where it is defined, and
    // one entry has to answer for both.
    QSet<QString> found;
    for (const QString& folder : folders)
        found += columnDescriptionFunctions(QStringLiteral("application/features/") + folder);
    return found;
}

} // namespace

// Compares the names found in the sources with the names in the table, in both directions. That
// makes a new column function fail until someone says how its figures read.
TEST(FigureColumnsA, EveryDescriptionOfTheseFeaturesHasAnEntry) {
    const QSet<QString> found = describingFunctions();
    QSet<QString> listed;
    // Collects the names and checks the shape of each entry in the same pass. An entry with only
    // `shown` adds up to 0 and one with both figures and a reason to 2; neither passes.
    for (const Described& d : describedTables()) {
        listed.insert(QString::fromLatin1(d.function));
        EXPECT_EQ(int(bool(d.figures)) + int(d.none != nullptr) + int(d.coveredBy != nullptr), 1)
            << d.function << ": figures, a reason for none, or the entry that covers it";
        EXPECT_TRUE(!d.shown || d.none) << d.function << ": only a table without figures lists its layouts alone";
    }
    // From the sources to the table: this catches a column function that was added without an
    // entry.
    for (const QString& function : found)
        EXPECT_TRUE(listed.contains(function))
            << function.toStdString() << " returns a column description and has no entry";
    // From the table to the sources: this catches an entry left behind after its function was
    // renamed or removed.
    for (const QString& function : listed)
        EXPECT_TRUE(found.contains(function)) << function.toStdString() << " is listed but no source defines it";
    // The scan finds what it looks for: free functions, members out of line and in their class.
    for (const char* known : {"dealsBookColumns", "ChangeTable::stamped", "CancelAllContent::columns"})
        EXPECT_TRUE(found.contains(QString::fromLatin1(known))) << known;
    for (const Described& d : describedTables())
        if (d.coveredBy) {
            // The covering entry must exist, or a typing error in its name would leave the
            // function without any check.
            EXPECT_TRUE(listed.contains(QString::fromLatin1(d.coveredBy))) << d.function;
        }
}

// Works on the layouts alone and formats no figure. It makes sure that the text test leaves out no
// numeric column and has no case for a column that does not exist.
TEST(FigureColumnsA, EveryNumericColumnIsAFigureWithCasesOrSaysWhyNot) {
    for (const Described& d : describedTables()) {
        // Entries with only a reason or a covering entry have no layouts to look at.
        if (!d.figures && !d.shown)
            continue;
        // Kept as a local copy, because the loops below hold references into its layouts and
        // cases.
        const Figures f = d.figures ? d.figures() : d.shown();
        for (const auto& [layout, columns] : f.layouts)
            for (const ViewTableColumn& column : columns) {
                // A column counts as cased only when both the layout and the id match, so a column
                // tested for the client must be tested for the staff too if both tables have it.
                const bool cased = std::any_of(f.cases.cbegin(), f.cases.cend(), [&](const ColumnCase& c) {
                    return std::string_view(c.figure.book) == layout && column.id == QLatin1String(c.figure.column);
                });
                // A column not marked numeric needs neither cases nor a reason, though it may have
                // either.
                if (column.numeric) {
                    EXPECT_TRUE(cased || f.notFigures.count(column.id))
                        << d.function << " (" << layout << ") " << column.id.toStdString()
                        << " is numeric and has neither cases nor a reason";
                }
                // Having both would be a contradiction. As reasons hold for the whole entry, this
                // also fails when the reason was given for another layout of the same entry.
                if (cased) {
                    EXPECT_FALSE(f.notFigures.count(column.id)) << layout << " " << column.id.toStdString();
                }
            }
        for (const ColumnCase& c : f.cases) {
            // The opposite direction: a case must point at a layout and column that exist, which
            // catches an id that was renamed in the table.
            const auto layout = std::find_if(f.layouts.cbegin(), f.layouts.cend(),
                                             [&](const auto& l) { return std::string_view(l.first) == c.figure.book; });
            // ASSERT leaves the test when the layout is missing, since the next check reads
            // through this iterator.
            ASSERT_NE(layout, f.layouts.cend());
            EXPECT_TRUE(
                std::any_of(layout->second.cbegin(), layout->second.cend(),
                            [&](const ViewTableColumn& col) { return col.id == QLatin1String(c.figure.column); }))
                << c.figure.book << " has no column " << c.figure.column;
        }
    }
}

// The comparison itself: for each case a row is built from the value, and its cell and its file
// text are held against one expected text.
TEST(FigureColumnsA, EveryFigureReadsInItsOneTextOnScreenAndInItsFile) {
    for (const Described& d : describedTables()) {
        if (!d.figures)
            continue;
        // The range refers to a member of the temporary that figures() returns, which keeps the
        // whole temporary alive for the loop. Going through a function that returns a reference to
        // the cases would not extend its life in the same way.
        for (const ColumnCase& c : d.figures().cases) {
            // Names the function, layout, column and value in any failure below. Twelve digits
            // print 123456789.25 in full, where the default precision would shorten it.
            SCOPED_TRACE(
                QStringLiteral("%1: %2 %3 of %4%5")
                    .arg(QString::fromLatin1(d.function), QString::fromUtf8(c.figure.book),
                         QString::fromLatin1(c.figure.column))
                    .arg(c.figure.value, 0, 'g', 12)
                    .arg(c.ownRule ? QStringLiteral(" (own rule: %1)").arg(QString::fromUtf8(c.ownRule)) : QString())
                    .toStdString());
            // Worked out once and used for both comparisons, so the screen and the file are held
            // to the same text and cannot drift apart unnoticed.
            const QString expected = c.text(c.figure.value);
            EXPECT_EQ(c.figure.shown(c.figure.value), expected);
            // Skipped for the columns marked by screenOnly, which are checked on the screen alone.
            if (c.exported) {
                EXPECT_EQ(c.figure.exported(c.figure.value), expected) << "the file writes what the screen shows";
            }
        }
    }
}
