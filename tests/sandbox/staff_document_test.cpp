// A staff book's server document places each cell under its column's id: the heading row and the
// cells follow the column description, and a row that leaves a column out, or names one the
// description does not hold, is a fault named by the column.
#include "core/utils/staff_document_columns.h"
#include "sandbox/staff_document.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using sandbox::StaffDocument;

// The cells are given with actedAt first although its column is last, so a document that merely
// kept the order of its cells would fail the final check.
TEST(StaffDocumentTest, CellsLandUnderTheirColumnsWhateverOrderTheyAreGivenIn) {
    StaffDocument document(u"cancelled_orders");
    document.add({{"actedAt", "01/01/2027 | 10:00:00 AM"},
                  {"userName", "client"},
                  {"parentUser", "master"},
                  {"exchange", "MCX"},
                  {"symbol", "GOLD"},
                  {"orderDateTime", "01/01/2027 | 09:59:00 AM"},
                  {"buySell", "BUY - LIMIT"},
                  {"qty", "100"},
                  {"lot", "1"},
                  {"tradePrice", "70000.00"},
                  {"reason", "-"},
                  {"actedBy", "client"}});
    ASSERT_TRUE(document.fault().isEmpty()) << document.fault().toStdString();
    // The heading row and the one row added; the reads of rows 0 and 1 below rely on this size.
    ASSERT_EQ(document.rows().size(), 2);
    EXPECT_EQ(document.rows().at(0), staffDocumentLabels(u"cancelled_orders"));
    const QStringList row = document.rows().at(1);
    const QStringList labels = document.rows().at(0);
    // The cell is found through its heading, so the check holds wherever the column stands. A
    // heading that is absent would give -1, which at() does not accept.
    EXPECT_EQ(row.at(labels.indexOf("U.NAME")), QStringLiteral("client"));
    EXPECT_EQ(row.at(labels.indexOf("PRICE")), QStringLiteral("70000.00"));
    EXPECT_EQ(row.last(), QStringLiteral("01/01/2027 | 10:00:00 AM")) << "CANCELLED AT is the last column";
}

// A whole row of the net position document.
QList<StaffDocument::Cell> netPositionCells() {
    return {{"exchange", "MCX"},       {"symbol", "GOLD"},   {"buyQty", "100"},
            {"sellQty", "0"},          {"netQty", "100"},    {"lots", "1"},
            {"netAvgPrice", "70000"},  {"cmp", "70,100.00"}, {"m2mAmount", "10000.00"},
            {"ourPercentage", "0.00"}, {"userCount", "1"}};
}

TEST(StaffDocumentTest, AColumnWithNoCellOrACellWithNoColumnIsNamed) {
    QString fault;
    StaffDocument missing(u"net_position");
    QList<StaffDocument::Cell> withoutOurs = netPositionCells();
    // The dropped cell has userCount after it, so a row that closed the gap would show the user
    // count under OUR %.
    withoutOurs.removeIf([](const StaffDocument::Cell& c) { return qstrcmp(c.first, "ourPercentage") == 0; });
    missing.add(withoutOurs);
    // The fault comes out through the pointer while the rows are still returned, so both can be
    // checked for the same faulty row.
    const QList<QStringList> rows = missing.finish(&fault);
    EXPECT_EQ(fault, QStringLiteral("the net_position document has no cell for its column OUR % (ourPercentage)"));
    // Ten cells were given, yet the row must be eleven long like its heading: the missing one
    // keeps its place.
    EXPECT_EQ(rows.at(1).size(), rows.at(0).size()) << "no later cell moves under another heading";
    EXPECT_EQ(rows.at(1).at(rows.at(0).indexOf("USER")), QStringLiteral("1"));

    StaffDocument extra(u"net_position");
    // The helper returns a fresh list, so the extra cell does not reach the later use of it.
    extra.add(netPositionCells() << StaffDocument::Cell{"value", "7000000.00"});
    EXPECT_EQ(extra.fault(),
              QStringLiteral("the net_position document has a cell for value, which is none of its columns"));

    // The same cells unaltered raise no fault, which ties the two faults above to the one cell
    // removed and the one added.
    StaffDocument whole(u"net_position");
    whole.add(netPositionCells());
    EXPECT_TRUE(whole.fault().isEmpty());
}
