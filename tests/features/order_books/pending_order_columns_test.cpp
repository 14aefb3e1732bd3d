// The order books' column descriptions as their tables read them: the pending book's two
// layouts, the table's order by each sortable column and the texts of its export, the live
// price's too; the cancelled and rejected books' columns, order and texts.
#include "features/order_books/presentation/admin_order_columns.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

using namespace brakenvale;

// Builds the client, staff and administrator layouts and compares their ids, labels and sizes.
// Staff and administrator share a layout except for the city column, which accounts for 16 columns
// against 17.
TEST(PendingOrderColumns, EachLayoutsColumnsAndLabels) {
    const TableColumnDescriptions<PendingOrder> client = pendingOrderColumns({.client = true});
    EXPECT_EQ(test::columnIdsOf(client.columns()),
              (QStringList{"exchange", "symbol", "buySell", "qty", "lot", "triggerPrice", "orderDateTime",
                           "modifyOrderDateTime", "cmp"}));
    // The same id carries a different label in each layout, PRICE here and T. PRICE for staff, so
    // lookups go by id and not by label.
    EXPECT_EQ(client.find("triggerPrice")->column.label, "PRICE");
    EXPECT_EQ(client.find("modifyOrderDateTime")->column.label, "MODIFY ORDER");
    const TableColumnDescriptions<PendingOrder> staff = pendingOrderColumns({.client = false});
    const TableColumnDescriptions<PendingOrder> admin = pendingOrderColumns({.client = false, .admin = true});
    EXPECT_EQ(staff.size(), 16);
    EXPECT_EQ(admin.size(), 17);
    EXPECT_EQ(staff.find("city"), nullptr);
    // The + 1 requires the two columns to be neighbours: a column inserted between them fails
    // here, even with their order kept.
    EXPECT_EQ(test::columnWithId(admin.columns(), "city") + 1, test::columnWithId(admin.columns(), "ipAddress"))
        << "the location stands before the address";
    EXPECT_EQ(staff.find("triggerPrice")->column.label, "T. PRICE");
    EXPECT_EQ(test::columnIdsOf(admin.exportColumns()), test::columnIdsOf(admin.columns()))
        << "the export writes the book's columns";
}

TEST(PendingOrderColumns, TheTableSortsEachColumnByTheValueItShows) {
    using Key = std::variant<double, QString>;
    // The fixed seed gives the same rows on every run, and the remainders below avoid the standard
    // distributions, whose results differ between libraries. An added or removed draw changes
    // every row after it.
    std::mt19937 rng(5);
    // Four names over 300 rows guarantee ties, and the pair amy and Amy differs only in case.
    const QStringList names{"", "amy", "Amy", "bob"};
    std::vector<PendingOrder> rows;
    for (int i = 0; i < 300; ++i) {
        PendingOrder o;
        o.id = QString::number(i);
        o.userId = names[qsizetype(rng() % names.size())];
        o.symbol = QStringLiteral("S%1").arg(rng() % 4);
        // The generator's result is unsigned, so it becomes an int before the subtraction;
        // otherwise a remainder of 1 would wrap instead of giving -3. The range is -4 to 4.
        o.qty = double(int(rng() % 9) - 4);
        // Quarter steps from 0 to 4.75 are exact in binary, so equal prices compare as equal.
        o.cmp = double(rng() % 20) / 4;
        o.orderDt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(rng() % 5) * 1000, Qt::UTC);
        // About half the rows have no device. Their key below is the empty text, the same as for a
        // row that drew the empty name, so the two tie.
        if (rng() % 2)
            o.device = names[qsizetype(rng() % names.size())];
        rows.push_back(o);
    }
    const TableColumnDescriptions<PendingOrder> entries = pendingOrderColumns({.client = false, .admin = true});
    // Each column is paired with the key its order is expected to follow. A variant compares its
    // alternative before its value, so one column's keys must be all numbers or all texts.
    const std::vector<std::pair<QString, std::function<Key(const PendingOrder&)>>> columns{
        {"userId", [](const PendingOrder& o) { return Key(o.userId); }},
        {"symbol", [](const PendingOrder& o) { return Key(o.symbol); }},
        {"qty", [](const PendingOrder& o) { return Key(o.qty); }},
        {"cmp", [](const PendingOrder& o) { return Key(o.cmp); }},
        {"orderDateTime", [](const PendingOrder& o) { return Key(double(o.orderDt.toMSecsSinceEpoch())); }},
        {"device", [](const PendingOrder& o) { return Key(o.device.value_or(QString())); }},
        // The device's id sorts nowhere: the rows keep their order.
        {"deviceId", [](const PendingOrder&) { return Key(0.0); }},
    };
    for (const auto& [column, keyOf] : columns)
        test::expectTableOrderByColumn<PendingOrder, Key>(entries, rows, column, keyOf);
}

TEST(PendingOrderColumns, TheExportWritesWhatTheCellsShowTheLivePriceIncluded) {
    PendingOrder o;
    o.id = "9";
    o.exchange = "MCX";
    o.symbol = "GOLD";
    o.symbolCode = "GOLD";
    o.buySell = "buy";
    o.qty = 10;
    o.lot = 1;
    o.triggerPrice = 71250.5;
    o.orderDt = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    o.orderType = "LIMIT";
    PositionQuoteBook quotes;
    // Bid and ask differ so that the text shows which side was used.
    quotes.quotes.insert("GOLD", PositionQuote{.bid = 71000, .ask = 71010.25});
    // The lambda holds a reference to the local book, which therefore has to outlive these
    // descriptions.
    const TableColumnDescriptions<PendingOrder> priced =
        pendingOrderColumns({.client = false, .quotes = [&quotes] { return quotes; }});
    const TableColumnDescriptions<PendingOrder> unpriced = pendingOrderColumns({.client = false});
    // The id must name a column of the layout: find gives null for an unknown one, and the result
    // is dereferenced.
    const auto text = [&o](const TableColumnDescriptions<PendingOrder>& entries, const char* id) {
        return entries.exportText(o, entries.find(id)->column);
    };
    EXPECT_EQ(text(priced, "cmp"), "71,010.25") << "a buy at the ask";
    EXPECT_EQ(text(unpriced, "cmp"), "-");
    EXPECT_EQ(text(priced, "buySell"), "BUY");
    EXPECT_EQ(text(priced, "lot"), "1");
    EXPECT_EQ(text(priced, "orderDateTime"), "07/03/2025 | 02:05:09 PM");
    EXPECT_EQ(text(priced, "deviceId"), "-");
    test::expectExportShowsTheCells(priced, std::vector<PendingOrder>{o});
}

TEST(AdminOrderColumns, TheCancelledAndRejectedBooksSortAndExportWhatTheyShow) {
    const TableColumnDescriptions<AdminOrderRow> cancelled =
        adminOrderColumns({"REASON", "CANCELLED BY", "CANCELLED AT"});
    EXPECT_EQ(test::columnLabelsOf(cancelled.columns()),
              (QStringList{"U.NAME", "P.USER", "EXCH", "SYMBOL", "ORDER D/T", "B/S", "QTY", "LOT", "PRICE", "REASON",
                           "CANCELLED BY", "CANCELLED AT"}));
    // The first nine columns, U.NAME to PRICE, are skipped; the three labels passed in head the
    // rest.
    EXPECT_EQ(test::columnLabelsOf(adminOrderColumns({"REJECT REASON", "REJECTED BY", "REJECTED AT"}).columns()).mid(9),
              (QStringList{"REJECT REASON", "REJECTED BY", "REJECTED AT"}));
    using Key = std::variant<double, QString>;
    std::vector<AdminOrderRow> rows(6);
    const QStringList names{"zed", "amy", "", "bob", "amy", "cy"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].userName = names[qsizetype(i)];
        // Symbols run down from S5 to S0. The index is unsigned, so a seventh row would wrap below
        // zero.
        rows[i].symbol = QStringLiteral("S%1").arg(5 - i);
        rows[i].buySell = i % 2 ? "buy" : "SELL";
        // Gives 0, 3, 2, 1, 0, 3, an unsorted run with two ties.
        rows[i].lot = double((i * 7) % 4);
        // Rows 0 and 3 stay without a time. The others get earlier times as the index grows, so
        // ascending order is the reverse of their row order.
        if (i % 3)
            rows[i].actedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 - qint64(i) * 1000, Qt::UTC);
    }
    const std::vector<std::pair<QString, std::function<Key(const AdminOrderRow&)>>> columns{
        {"userName", [](const AdminOrderRow& r) { return Key(r.userName); }},
        {"buySell", [](const AdminOrderRow& r) { return Key(r.buySell.toUpper()); }},
        {"lot", [](const AdminOrderRow& r) { return Key(r.lot); }},
        // No action time first, then by time.
        {"actedAt",
         [](const AdminOrderRow& r) { return Key(r.actedAt ? double(r.actedAt->toMSecsSinceEpoch()) : -1.0); }},
    };
    for (const auto& [column, keyOf] : columns)
        test::expectTableOrderByColumn<AdminOrderRow, Key>(cancelled, rows, column, keyOf);
    // Row 0 has neither reason nor action time, which is why both read as a dash.
    const auto text = [&](const char* id) { return cancelled.exportText(rows[0], cancelled.find(id)->column); };
    EXPECT_EQ(text("reason"), "-");
    EXPECT_EQ(text("actedAt"), "-");
    EXPECT_EQ(text("buySell"), "SELL");
    test::expectExportShowsTheCells(cancelled, rows);
}
