/*
 * Checks the rules behind the settings page with plain values and no widgets: how a drag becomes a
 * new order and a set of sequence changes, when the shown order is kept, what a batch save sends,
 * and how choices and paging are worked out. A drag takes two steps: orderAfterDrag gives the new
 * order of ids, and sequenceChangesForOrder compares it with the stored sequences.
 */
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

TEST(ExchangeSettingsPageRules, DragsSendOnlyTheSequencesThatChanged) {
    struct Case {
        QList<int> sequences; // of ids 1..n, in the order shown
        int from;
        int to; // as the list reports it
        // Number of changes to send; -1 marks a drag that must give no order at all.
        qsizetype items;
    };
    // In the second case the order becomes 1, 3, 2: ids 3 and 2 no longer fit their sequences 9
    // and 5, so two items go out.
    const Case cases[] = {
        {{1, 2, 3, 4}, 3, 0, 4}, // the fourth to the top renumbers all four
        {{1, 5, 9}, 2, 1, 2},    // the first keeps its place and its sequence
        {{1, 2, 3}, 0, 2, 2},    // dragged down: lands one above the reported index
        {{1, 2, 3}, 0, 1, -1},   // after the rule nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << "->" << c.to);
        QList<qint64> order;
        QHash<qint64, int> sequences;
        for (qsizetype i = 0; i < c.sequences.size(); ++i) {
            order.append(i + 1);
            sequences.insert(i + 1, c.sequences.at(i));
        }
        const std::optional<QList<qint64>> moved = orderAfterDrag(order, c.from, c.to);
        if (c.items < 0) {
            EXPECT_FALSE(moved);
            continue;
        }
        // Stops the test when there is no order, because the next line dereferences it.
        ASSERT_TRUE(moved);
        EXPECT_EQ(sequenceChangesForOrder(*moved, sequences).size(), c.items);
    }
    // Taking id 1 out moves the rows below it up by one, so the reported index 2 becomes 1 and id
    // 1 lands between 2 and 3.
    EXPECT_EQ(*orderAfterDrag({1, 2, 3}, 0, 2), (QList<qint64>{2, 1, 3}));
}

TEST(ExchangeSettingsPageRules, TheDisplayOrderIsRebuiltOnlyWhenTheRowsChange) {
    // A row is id, sequence, name. Ids 3 and 2 share sequence 1 and are ordered by name, a before
    // z; id 1 follows with sequence 2.
    const QList<SequencedRow> rows{
        {1, 2, QStringLiteral("b")}, {2, 1, QStringLiteral("z")}, {3, 1, QStringLiteral("a")}};
    EXPECT_EQ(rebuiltDisplayOrder({}, rows), (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(rebuiltDisplayOrder({1, 2, 3}, rows), (QList<qint64>{1, 2, 3})); // a moved order stays
    // Id 3 is not in the old order, so that order is dropped as a whole, not extended at its end.
    EXPECT_EQ(rebuiltDisplayOrder({1, 2}, rows), (QList<qint64>{3, 2, 1}));
    EXPECT_TRUE(rebuiltDisplayOrder({1}, {}).isEmpty());
}

// A save sends the active tab's switches only; another tab's pending switch never rides along.
TEST(ExchangeSettingsPageRules, BatchItemsComeFromTheActiveTabOnly) {
    PendingExchangeSettingChanges pending;
    pending.change(ExchangeSettingsBatchTab::oddLot, 1, QStringLiteral("odd_lot"), true);
    pending.change(ExchangeSettingsBatchTab::highLowTradeLimit, 1, QStringLiteral("high_low_trade_limit"), true);
    pending.change(ExchangeSettingsBatchTab::highLowTradeLimit, 2, QStringLiteral("high_low_trade_limit"), false);
    // Replaces the earlier true for the same exchange and key, so exchange 1 still gives one item,
    // now with false.
    pending.change(ExchangeSettingsBatchTab::highLowTradeLimit, 1, QStringLiteral("high_low_trade_limit"), false);
    const QList<QJsonObject> items = pending.items(ExchangeSettingsBatchTab::highLowTradeLimit);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.first(),
              (QJsonObject{{QStringLiteral("exchange_id"), 1}, {QStringLiteral("high_low_trade_limit"), false}}));
    EXPECT_FALSE(items.first().contains(QLatin1String("odd_lot")));
    pending.change(ExchangeSettingsBatchTab::orderType, 3, QStringLiteral("order_types"), QStringLiteral("MARKET"));
    // A second key for the same exchange joins the first one's item: exchange_id and two settings
    // make three members.
    pending.change(ExchangeSettingsBatchTab::orderType, 3, QStringLiteral("market_price_type"), QStringLiteral("FULL"));
    EXPECT_EQ(pending.items(ExchangeSettingsBatchTab::orderType).first().size(), 3);
    pending.clear(); // a tab change or a declined confirmation
    EXPECT_TRUE(pending.items(ExchangeSettingsBatchTab::oddLot).isEmpty());
}

// The Add Symbol form's choices and its list's paging rule.
TEST(ExchangeSettingsPageRules, AddSymbolChoicesAndPaging) {
    // Nine fixed segments come first, NSE among them, so the given NSE is not added again. The
    // others are trimmed, rid of blanks and repeats, and sorted.
    const QStringList segments = adminSymbolSegmentOptions(
        {QStringLiteral("ZETA"), QStringLiteral("NSE"), QStringLiteral(" ALPHA "), QString(), QStringLiteral("ZETA")});
    EXPECT_EQ(segments.mid(0, 9).last(), QStringLiteral("FOREX"));
    EXPECT_EQ(segments.mid(9), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("ZETA")}));
    EXPECT_EQ(segments.count(QStringLiteral("NSE")), 1);

    // The id is added to tell exchanges of the same name apart; NSE occurs once and stays plain.
    const auto labels =
        exchangeChoiceLabels({{3, QStringLiteral("MCX")}, {5, QStringLiteral("NSE")}, {7, QStringLiteral("MCX")}});
    EXPECT_EQ(labels.at(0).second, QStringLiteral("MCX (3)"));
    EXPECT_EQ(labels.at(1).second, QStringLiteral("NSE"));
    EXPECT_EQ(labels.at(2).second, QStringLiteral("MCX (7)"));

    struct Case {
        std::optional<bool> replyHasNext;
        std::optional<int> total;
        int page;
        int received;
        bool more;
    };
    // The reply's own flag wins, even over a total that disagrees. Next comes the total: two pages
    // of 100 cover 200 rows, so a total of 200 ends the list and 201 does not. With neither, a
    // full page means more: 100 received continues and 99 ends.
    const Case cases[] = {
        {true, 10, 1, 10, true},          {false, 500, 1, 100, false},        {std::nullopt, {}, 1, 100, true},
        {std::nullopt, {}, 2, 99, false}, {std::nullopt, 200, 2, 100, false}, {std::nullopt, 201, 2, 100, true}};
    for (const Case& c : cases)
        EXPECT_EQ(pagedListHasNext(c.replyHasNext, c.total, c.page, 100, c.received), c.more)
            << c.page << " " << c.received;
}

} // namespace
} // namespace brakenvale::exchange_settings
