// The trade margin tab's exchange rows from the user's, the administrator's and the parent's
// trade settings.
#include "features/users/domain/user_trade_margin.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using trade_settings::TradeSetting;

TradeSetting adminExchange(int id, const char* name, const char* type, const char* pct, const char* cfAmt = nullptr,
                           std::optional<int> symbolId = std::nullopt) {
    TradeSetting setting;
    setting.id = QString::number(id);
    setting.exchangeId = id;
    setting.symbolId = symbolId;
    setting.exchange = QString::fromUtf8(name);
    setting.marginType = QString::fromUtf8(type);
    setting.intMarginPercentage = QString::fromUtf8(pct);
    if (cfAmt)
        setting.cfMarginAmt = QString::fromUtf8(cfAmt);
    return setting;
}

UserDetailsTradeSettingEntry tradeEntry(qint64 id, std::optional<QString> type, std::optional<double> pct,
                                        std::optional<double> cfAmt = std::nullopt) {
    UserDetailsTradeSettingEntry entry;
    entry.exchangeId = id;
    entry.values.marginType = std::move(type);
    entry.values.marginPct = pct;
    entry.values.cfMarginAmt = cfAmt;
    return entry;
}

TEST(UserTradeMarginRows, ExchangeRowsFromTheUserTheAdministratorAndTheParent) {
    const QList<TradeSetting> admin{adminExchange(1, "nse", "Amount Wise", "10", "7"),
                                    adminExchange(1, "NSE-again", "Both", "99"), adminExchange(2, "MCX", "", "-"),
                                    adminExchange(3, "CDS", "Percentage Wise", "x"),
                                    adminExchange(2, "MCX", "Both", "5", nullptr, 44)};
    const QList<UserDetailsTradeSettingEntry> adminEntries =
        UserTradeMarginMapper::entriesFromAdminTradeSettings(admin);
    ASSERT_EQ(adminEntries.size(), 3) << "one per exchange, symbol settings left out";
    EXPECT_EQ(adminEntries[0].values.marginType, QStringLiteral("AMOUNT"));
    EXPECT_EQ(adminEntries[1].values.marginType, QStringLiteral("PERCENTAGE"));
    EXPECT_FALSE(adminEntries[1].values.marginPct) << "\"-\" is no value";
    EXPECT_FALSE(adminEntries[2].values.marginPct);

    // The user: a blank type on exchange 1 (the administrator's type shows), its own entry on 4,
    // none on 2; exchange 9 is allowed but nobody knows it.
    const QList<UserDetailsTradeSettingEntry> user{tradeEntry(1, QStringLiteral("  "), 20),
                                                   tradeEntry(4, QStringLiteral("BOTH"), 1)};
    const QList<UserDetailsTradeSettingEntry> entries =
        UserTradeMarginMapper::combinedEntriesFromDetailsAndAdmin({1, 2, 4, 9, 1, 0}, user, admin);
    ASSERT_EQ(entries.size(), 4);
    // The parent holds exchanges 2 and 9: its entry replaces the administrator's floors whole.
    const QList<UserDetailsTradeSettingEntry> parent{tradeEntry(2, QStringLiteral("BOTH"), 3),
                                                     tradeEntry(9, QStringLiteral("AMOUNT"), std::nullopt, 2.5)};
    const QList<UserTradeMargin> rows =
        UserTradeMarginMapper::fromAllExchangeEntries(UserTradeMarginMapper::allowedMarginTypes(adminEntries, parent),
                                                      entries, QHash<int, QString>{{1, " nse "}, {2, "MCX"}, {4, ""}},
                                                      UserTradeMarginMapper::parentFloorEntries(adminEntries, parent));

    QStringList order;
    for (const UserTradeMargin& row : rows)
        order.append(row.id + u'=' + row.exchange);
    EXPECT_EQ(order, (QStringList{"exchange_4=4", "exchange_9=9", "exchange_2=MCX", "exchange_1=nse"}));
    const UserTradeMargin& nse = rows[3];
    EXPECT_EQ(nse.marginTypeLabel, QStringLiteral("Amount Wise"));
    EXPECT_TRUE(nse.isApplied);
    EXPECT_EQ(nse.appliedMarginTypeLabel, QStringLiteral("Amount Wise"));
    EXPECT_EQ(nse.intradayMarginPercentage, 20) << "the user's value first";
    EXPECT_EQ(nse.carryForwardMarginAmount, 7) << "else the administrator's";
    EXPECT_EQ(nse.parentMarginPct, 10);
    const UserTradeMargin& mcx = rows[2];
    EXPECT_FALSE(mcx.isApplied);
    EXPECT_EQ(mcx.intradayMarginPercentage, 0);
    EXPECT_EQ(mcx.allowedMarginTypeLabel, QStringLiteral("Both")) << "the parent's type";
    EXPECT_EQ(mcx.parentMarginPct, 3);
    const UserTradeMargin& unknown = rows[1];
    EXPECT_EQ(unknown.marginTypeLabel, QStringLiteral("Percentage Wise"));
    EXPECT_FALSE(unknown.isApplied);
    EXPECT_FALSE(unknown.parentMarginPct);
    EXPECT_EQ(unknown.parentCfMarginAmtHint(), QStringLiteral("2.5"));
    EXPECT_EQ(unknown.allowedMarginTypeLabel, QStringLiteral("Amount Wise"));
    EXPECT_EQ(rows[0].marginTypeLabel, QStringLiteral("Both"));
    EXPECT_FALSE(rows[0].allowedMarginTypeLabel);
}

TEST(UserTradeMarginRows, LabelsValuesAndHints) {
    struct Case {
        std::optional<QString> type;
        const char* label;
        bool none;
    };
    const Case cases[] = {{std::nullopt, "Percentage Wise", true},
                          {QStringLiteral(" "), "Percentage Wise", true},
                          {QStringLiteral(" amount "), "Amount Wise", false},
                          {QStringLiteral("BOTH"), "Both", false},
                          {QStringLiteral("FIXED AMOUNT"), "Percentage Wise", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(UserTradeMarginMapper::marginTypeApiToUi(c.type), QString::fromUtf8(c.label));
        EXPECT_EQ(!UserTradeMarginMapper::marginTypeApiToUiOrNull(c.type).has_value(), c.none);
    }
    EXPECT_EQ(UserTradeMarginMapper::nullableParseMarginValue(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_FALSE(UserTradeMarginMapper::nullableParseMarginValue(QStringLiteral("abc")));
    EXPECT_EQ(UserTradeMargin::positiveFloorHint(5.0), QStringLiteral("5"));
    EXPECT_EQ(UserTradeMargin::positiveFloorHint(2.5), QStringLiteral("2.5"));
    EXPECT_FALSE(UserTradeMargin::positiveFloorHint(0));
    EXPECT_FALSE(UserTradeMargin::positiveFloorHint(std::nullopt));
}

} // namespace
} // namespace brakenvale
