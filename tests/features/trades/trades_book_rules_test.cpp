// The trades book's pure rules: totals, filter values, merging, clients, the market tabs and
// column sorting.
#include "features/trades/domain/trades_book_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <variant>

using namespace brakenvale;

namespace {

Trade ruleTrade(const char* id, const char* user = "", double qty = 0) {
    Trade t;
    t.id = QString::fromUtf8(id);
    t.userName = QString::fromUtf8(user);
    t.qty = qty;
    return t;
}

QStringList ruleIds(const QList<Trade>& rows) {
    QStringList out;
    for (const Trade& t : rows)
        out << t.id;
    return out;
}

} // namespace

TEST(TradesBookRules, FirstAndNextPageTotals) {
    struct Case {
        int rows, passing, total;
        bool hasNext;
        TradesBookTotals expected;
    } first[] = {
        {100, 100, 250, true, {250, true}}, {100, 30, 250, true, {30, true}},
        {0, 0, 250, true, {0, true}}, // the server's flag and count still page past an empty page
        {0, 0, 0, true, {0, false}},        {37, 37, 0, false, {37, false}},
        {40, 40, 250, true, {40, true}}, // a short page counts its rows; the server's total still pages
        {100, 100, -5, true, {100, false}},
    };
    for (const Case& c : first)
        EXPECT_EQ(tradesFirstPageTotals(c.rows, c.passing, c.total, c.hasNext), c.expected) << c.rows << "/" << c.total;

    EXPECT_EQ(tradesNextPageTotals(200, 200, 0, true, 250, true), (TradesBookTotals{250, true}));
    EXPECT_EQ(tradesNextPageTotals(250, 250, 250, false, 250, false), (TradesBookTotals{250, false}));
    EXPECT_EQ(tradesNextPageTotals(200, 12, 300, true, 250, true), (TradesBookTotals{12, true}));
}

TEST(TradesBookRules, FilterValuesAsTheListReadsThem) {
    const std::pair<const char*, const char*> orderTypes[] = {
        {"All", ""},         {" all ", ""},        {"", ""},           {"Stop Loss", "SL"},
        {"stop_loss", "SL"}, {"STOP-LOSS", "SL"},  {"sl-l", "SL-L"},   {"SL L", "SL-L"},
        {"slm", "SL"},       {"market", "MARKET"}, {"Limit", "LIMIT"}, {"bracket order", "BRACKET-ORDER"},
    };
    for (const auto& [given, sent] : orderTypes)
        EXPECT_EQ(tradesOrderTypeApiValue(QString::fromUtf8(given)), QString::fromUtf8(sent)) << given;
    EXPECT_EQ(tradesExchangeApiValue(" ALL "), "");
    EXPECT_EQ(tradesExchangeApiValue(" MCX "), "MCX");
}

TEST(TradesBookRules, MergeClientsAndSort) {
    const QList<Trade> existing{ruleTrade("1", "zed"), ruleTrade("2", "amy")};
    const QList<Trade> merged =
        mergeTrades(existing, {ruleTrade("2"), ruleTrade("3", "Bob"), ruleTrade("3"), ruleTrade("4", " ")});
    EXPECT_EQ(ruleIds(merged), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(mergeTrades(existing, {}), existing);
    EXPECT_EQ(clientsFromTrades(merged), (QStringList{"Bob", "amy", "zed"})) << "character-code order, blanks dropped";

    const QList<Trade> rows{ruleTrade("10", "b", -2), ruleTrade("x", "a", 5), ruleTrade("3", "c", 1)};
    EXPECT_EQ(ruleIds(sortTradesByColumn(rows, "orderId", true)), (QStringList{"x", "3", "10"}))
        << "an unreadable id sorts as 0";
    EXPECT_EQ(ruleIds(sortTradesByColumn(rows, "qty", false)), (QStringList{"x", "3", "10"}));
    EXPECT_EQ(ruleIds(sortTradesByColumn(rows, "userName", true)), (QStringList{"x", "10", "3"}));
    EXPECT_EQ(ruleIds(sortTradesByColumn(rows, "nope", true)), ruleIds(rows));
}

TEST(TradesBookRules, MarketTabs) {
    const std::pair<const char*, bool> kinds[] = {
        {"EQUITY", true},       {" equity ", true}, {"Equity", true},      {"FUTURE", false}, {"", false},
        {"EQUITIES", false},    {"EQUIT", false},   {"equ\u0131ty", true}, // dotless i upper-cases to I
        {"\u00e9quity", false},
    };
    QList<Trade> rows;
    QList<int> equity;
    for (const auto& [kind, isEquity] : kinds) {
        Trade t = ruleTrade("1");
        t.marketKind = QString::fromUtf8(kind);
        EXPECT_EQ(t.isEquity(), isEquity) << kind;
        if (isEquity)
            equity << int(rows.size());
        rows << t;
    }
    EXPECT_EQ(tradesOfMarket(rows, true), equity);
    EXPECT_EQ(tradesOfMarket(rows, true).size() + tradesOfMarket(rows, false).size(), rows.size());
}

// The order of a tab against a plain stable sort of its rows by the column's value: random
// trades with repeated values, blanks and unreadable numbers, both directions.
TEST(TradesBookRules, ColumnOrderIsAStableSortByTheColumnsValue) {
    using Key = std::variant<double, qint64, QString>;
    const auto numberOf = [](const QString& text) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    const std::vector<std::pair<QString, std::function<Key(const Trade&)>>> columns{
        {"qty", [](const Trade& t) { return Key(t.qty); }},
        {"triggerPrice", [](const Trade& t) { return Key(t.triggerPrice); }},
        {"userName", [](const Trade& t) { return Key(t.userName); }},
        {"city", [](const Trade& t) { return Key(t.city.value_or(QString())); }},
        {"orderId",
         [](const Trade& t) {
             bool ok = false;
             const qint64 id = t.id.trimmed().toLongLong(&ok);
             return Key(ok ? id : 0);
         }},
        {"intradayAmount", [numberOf](const Trade& t) { return Key(numberOf(t.brokerageIntradayAmount)); }},
    };
    std::mt19937 rng(9);
    const QStringList names{"", " ", "amy", "Amy", "bob", "client10", "client9"};
    const QStringList amounts{"", "x", "10", " 2.5 ", "-3", "0", "-0"};
    QList<Trade> rows;
    for (int i = 0; i < 600; ++i) {
        Trade t = ruleTrade(i % 17 == 0 ? "x" : QByteArray::number(int(rng() % 300)).constData(),
                            names[qsizetype(rng() % names.size())].toUtf8().constData(), double(int(rng() % 9) - 4));
        t.triggerPrice = double(rng() % 40) / 4;
        if (rng() % 3)
            t.city = names[qsizetype(rng() % names.size())];
        t.brokerageIntradayAmount = amounts[qsizetype(rng() % amounts.size())];
        t.marketKind = rng() % 2 ? "EQUITY" : "FUTURE";
        rows << t;
    }
    const QList<int> tab = tradesOfMarket(rows, true);
    for (const auto& [column, keyOf] : columns) {
        for (const bool ascending : {true, false}) {
            QList<int> expected = tab;
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const Key x = keyOf(rows.at(a));
                const Key y = keyOf(rows.at(b));
                return ascending ? x < y : y < x;
            });
            EXPECT_EQ(tradesOrderByColumn(rows, tab, column, ascending), expected)
                << column.toStdString() << (ascending ? " ascending" : " descending");
            QList<Trade> picked;
            for (const int place : tab)
                picked << rows.at(place);
            QStringList ids;
            for (const int place : expected)
                ids << rows.at(place).id;
            EXPECT_EQ(ruleIds(sortTradesByColumn(std::move(picked), column, ascending)), ids)
                << column.toStdString() << ": rows handed over come out in the same order";
        }
    }
    EXPECT_EQ(tradesOrderByColumn(rows, tab, "nope", true), tab);
}
