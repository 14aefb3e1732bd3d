// The equity tab: which exchanges it lists, how its rows fill from the saved sections, the
// administrator's settings and the parent's floors, its checks, and the two bodies of a save.
#include "features/users/domain/user_equity_rows.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using trade_settings::TradeSetting;

TradeSetting equityExchangeSetting(int id, const char* name, const char* kind, const char* intraday = nullptr) {
    TradeSetting setting;
    setting.exchangeId = id;
    setting.exchange = QString::fromUtf8(name);
    setting.marketKind = QString::fromUtf8(kind);
    if (intraday)
        setting.intradayBrokerageTurnover = QString::fromUtf8(intraday);
    return setting;
}

TradeSetting equitySymbolSetting(int exchangeId, int symbolId, const char* symbol) {
    TradeSetting setting;
    setting.exchangeId = exchangeId;
    setting.symbolId = symbolId;
    setting.symbol = QString::fromUtf8(symbol);
    return setting;
}

UserDetailsExchangeAllowEntry equityAllow(qint64 id, const char* name, bool allowed = true) {
    UserDetailsExchangeAllowEntry entry;
    entry.exchangeId = id;
    entry.exchangeName = QString::fromUtf8(name);
    entry.isAllowed = allowed;
    return entry;
}

UserDetailsBrokerageSettingConstraint equityParent(qint64 id, std::optional<qint64> intraday,
                                                   std::optional<qint64> cf) {
    UserDetailsBrokerageSettingConstraint constraint;
    constraint.exchangeId = id;
    constraint.intradayPerCr = intraday;
    constraint.carryForwardPerCr = cf;
    return constraint;
}

QString bodyOf(const QList<BrokerageSettingsExchangePayload>& exchanges) {
    return QString::fromUtf8(
        QJsonDocument(BrokerageSettingsSectionRequest{exchanges}.toJson().value("payload").toObject())
            .toJson(QJsonDocument::Compact));
}

QString bodyOf(const QList<UpdateUserTradeSettingsExchangePayload>& exchanges) {
    return QString::fromUtf8(
        QJsonDocument(UpdateUserTradeSettingsSectionRequest{exchanges}.toJson().value("payload").toObject())
            .toJson(QJsonDocument::Compact));
}

TEST(UserEquityRows, TheAllowedEquityExchangesFilledFromWhatIsSaved) {
    UserEquityData data;
    data.catalogue = {equityExchangeSetting(1, "NSE", "EQUITY", "120"), equityExchangeSetting(2, "MCX", "FUTURES"),
                      equityExchangeSetting(3, "Cash", "EQUITY")};
    data.parentConstraints.insert("1", equityParent(1, 150, 300));
    UserDetailsBrokerageSettingEntry saved;
    saved.exchangeId = 1;
    saved.brokeragePerCr = 160;
    saved.intradayPerCr = 0;
    saved.carryForwardPerCr = 310;
    data.brokerage = {saved};
    UserDetailsTradeSettingEntry trade;
    trade.exchangeId = 3;
    trade.values.interestPctPerAnnum = 0;
    trade.values.interestStartDay = 0;
    data.trade = {trade};
    const QList<UserEquityRow> rows = UserEquityRules::exchangeRows(
        data, {equityAllow(2, "MCX"), equityAllow(1, "NSE"), equityAllow(3, "Cash", false), equityAllow(12, ""),
               equityAllow(9, "bse equity"), equityAllow(3, " ")});
    QStringList seen;
    for (const UserEquityRow& row : rows)
        seen.append(row.id + u'=' + row.exchange);
    EXPECT_EQ(seen, (QStringList{"ex-1=NSE", "ex-9=bse equity", "ex-3=Cash"}))
        << "equity by kind or by name; refused ones never";
    const UserEquityRow& nse = rows[0];
    EXPECT_EQ(nse.intradayPerCr, QString()) << "a saved 0 shows empty (the intraday value comes first)";
    EXPECT_EQ(nse.carryForwardPerCr, QStringLiteral("310"));
    EXPECT_EQ(nse.intradayFloor, BrokerageNumber::ofWhole(150)) << "the stricter of 120 and the parent's 150";
    EXPECT_EQ(nse.carryForwardFloor, BrokerageNumber::ofWhole(300));
    EXPECT_EQ(nse.parentHint, QStringLiteral("Parent Intraday: 150 | Parent CF: 300"));
    EXPECT_TRUE(nse.applied);
    const UserEquityRow& cash = rows[2];
    EXPECT_EQ(cash.interestPct, QStringLiteral("0"));
    EXPECT_EQ(cash.interestStartDay, QString());
    EXPECT_TRUE(cash.applied) << "a saved interest of 0 counts";
    EXPECT_FALSE(cash.intradayFloor);
    EXPECT_EQ(UserEquityRules::exchangeRow(data, 12, QString()).exchange, QStringLiteral("Exchange 12"));
}

TEST(UserEquityRows, ChecksInOrderWithTheirTexts) {
    UserEquityRow row;
    row.id = QStringLiteral("ex-1");
    row.exchange = QStringLiteral("NSE");
    row.exchangeId = 1;
    row.intradayFloor = BrokerageNumber::ofWhole(150);
    const auto check = [&row](const char* intraday, const char* cf, const char* interest, const char* day) {
        UserEquityRow r = row;
        r.intradayPerCr = QString::fromUtf8(intraday);
        r.carryForwardPerCr = QString::fromUtf8(cf);
        r.interestPct = QString::fromUtf8(interest);
        r.interestStartDay = QString::fromUtf8(day);
        return UserEquityRules::validate({r}).value_or(QStringLiteral("ok"));
    };
    struct Case {
        const char* intraday;
        const char* cf;
        const char* interest;
        const char* day;
        const char* result;
    };
    const Case cases[] = {
        {"", "5", "", "", "NSE: Intraday brokerage (₹/Cr) is required."},
        {"150", " ", "", "", "NSE: Carry forward brokerage (₹/Cr) is required."},
        {"140", "5", "", "", "NSE: Intraday Cannot be less than 150"},
        {"abc", "5", "", "", "NSE: enter a valid Intraday."},
        {"150", "x", "", "", "NSE: enter a valid Carry forward."},
        {"150", "5", "100", " 3 ", "ok"},
        {"150", "5", "100.5", "", "NSE: Interest % per month must be between 0 and 100."},
        {"150", "5", "-1", "", "NSE: Interest % per month must be between 0 and 100."},
        {"150", "5", "0", "0", "NSE: Interest start day must be a whole number of at least 1."},
        {"150", "5", "", "2.5", "NSE: Interest start day must be a whole number of at least 1."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.intraday, c.cf, c.interest, c.day), QString::fromUtf8(c.result))
            << c.intraday << '|' << c.cf << '|' << c.interest << '|' << c.day;
    UserEquityRow symbol = row;
    symbol.id = QStringLiteral("sym-1-5");
    symbol.symbolId = 5;
    symbol.symbol = QStringLiteral("INFY");
    EXPECT_FALSE(UserEquityRules::validate({symbol})) << "a symbol row may leave its brokerage blank";
}

TEST(UserEquityRows, AnExchangeRowSavesEverySymbolThatHasOrInheritsAValue) {
    UserEquityData data;
    data.catalogue = {equityExchangeSetting(1, "NSE", "EQUITY")};
    TradeSetting amount = equityExchangeSetting(4, "BSE", "EQUITY");
    amount.marginType = QStringLiteral("Both");
    amount.intMarginPercentage = QStringLiteral("10");
    amount.intMarginAmt = QStringLiteral("500");
    amount.cfMarginPercentage = QStringLiteral("20");
    amount.cfMarginAmt = QStringLiteral("900");
    data.catalogue.append(amount);
    UserDetailsTradeSettingEntry trade;
    trade.exchangeId = 1;
    trade.values.marginType = QStringLiteral("amount");
    trade.values.marginAmt = 700;
    data.trade = {trade};
    data.symbols.insert(1, {equitySymbolSetting(1, 11, "INFY"), equitySymbolSetting(1, 12, "TCS")});
    UserEquityRow exchange = UserEquityRules::exchangeRow(data, 1, QStringLiteral("NSE"));
    exchange = UserEquityRules::withField(exchange, "intraday_per_cr", "12.5");
    exchange = UserEquityRules::withField(exchange, "carry_forward_per_cr", "-5");
    exchange = UserEquityRules::withField(exchange, "interest_pct_per_annum", "12");
    UserEquityRow tcs = UserEquityRules::symbolRow(data, "NSE", 1, data.symbols.value(1)[1]);
    tcs = UserEquityRules::withField(tcs, "interest_start_day", "4");
    tcs = UserEquityRules::withField(tcs, "carry_forward_per_cr", "30");
    const QList<UserEquityRow> shown{exchange, tcs};
    EXPECT_EQ(
        bodyOf(UserEquityRules::brokeragePayloads(data, shown, {exchange})),
        QStringLiteral(R"({"exchanges":[{"brokerage_per_cr":13,"brokerage_type":"TURNOVER_WISE","exchange_id":1,)"
                       R"("intraday_per_cr":13,"source_brokerage_type":"TURNOVER_WISE","symbols":[)"
                       R"({"brokerage_per_cr":13,"intraday_per_cr":13,"symbol_id":11},)"
                       R"({"brokerage_per_cr":13,"carry_forward_per_cr":30,"intraday_per_cr":13,"symbol_id":12}]}]})"))
        << "12.5 sends 13, -5 is left out, the shown TCS row keeps its own carry forward";
    EXPECT_EQ(bodyOf(UserEquityRules::tradePayloads(data, shown, {exchange})),
              QStringLiteral(R"({"exchanges":[{"exchange_id":1,"interest_pct_per_annum":12,"margin_amt":700,)"
                             R"("margin_type":"AMOUNT","symbols":[{"interest_start_day":4,"symbol_id":12}]}]})"))
        << "the saved type resent upper-cased with its margins; only symbols with their own interest";

    UserEquityRow bse =
        UserEquityRules::withField(UserEquityRules::exchangeRow(data, 4, "BSE"), "interest_start_day", "2");
    EXPECT_EQ(bodyOf(UserEquityRules::tradePayloads(data, {bse}, {bse})),
              QStringLiteral(R"({"exchanges":[{"cf_margin_amt":900,"cf_margin_pct":20,"exchange_id":4,)"
                             R"("interest_start_day":2,"margin_amt":500,"margin_pct":10,"margin_type":"BOTH"}]})"));
    EXPECT_TRUE(UserEquityRules::brokeragePayloads(data, {bse}, {bse}).isEmpty()) << "no brokerage typed";
}

} // namespace
} // namespace brakenvale
