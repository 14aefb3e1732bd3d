// The equity tab: which exchanges it lists, how its rows fill from the saved sections, the
// administrator's settings and the parent's floors, its checks, and the two bodies of a save.
#include "core/di/engine.h"
#include "core/network/acting_form.h"
#include "core/session/session_hub.h"
#include "core/utils/env_file.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/user_details/domain/user_equity_rows.h"
#include "features/user_details/presentation/user_equity_bloc.h"
#include "features/users/users_module.h"
#include "sandbox/trade_settings_routes.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using trade_settings::TradeSetting;

// A null intraday leaves the turnover field at its default, so the setting brings no administrator
// minimum. A text such as "120" becomes the floor that the row checks are measured against.
TradeSetting equityExchangeSetting(int id, const char* name, const char* kind, const char* intraday = nullptr) {
    TradeSetting setting;
    setting.exchangeId = id;
    setting.exchange = QString::fromUtf8(name);
    setting.marketKind = QString::fromUtf8(kind);
    if (intraday)
        setting.intradayBrokerageTurnover = QString::fromUtf8(intraday);
    return setting;
}

// Only the ids and the name are set. A symbol built this way has no values of its own, so whatever
// a save sends for it must come from its exchange row or from a shown symbol row.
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

// An empty optional means the parent sets no minimum for that kind of brokerage, which is
// different from a minimum of 0.
UserDetailsBrokerageSettingConstraint equityParent(qint64 id, std::optional<qint64> intraday,
                                                   std::optional<qint64> cf) {
    UserDetailsBrokerageSettingConstraint constraint;
    constraint.exchangeId = id;
    constraint.intradayPerCr = intraday;
    constraint.carryForwardPerCr = cf;
    return constraint;
}

// Compares only the "payload" object of the request. QJsonObject keeps its keys sorted, so the
// expected texts list them alphabetically whatever order the code inserts them in.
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
    // Ids 9 and 12 are left out of the catalogue on purpose: with no market kind to go by, only
    // the exchange's name can decide whether they are listed.
    data.catalogue = {equityExchangeSetting(1, "NSE", "EQUITY", "120"), equityExchangeSetting(2, "MCX", "FUTURES"),
                      equityExchangeSetting(3, "Cash", "EQUITY")};
    // The map is keyed by the exchange id as text. For intraday both sources give a minimum, 120
    // and 150, and the larger one binds; for carry forward only the parent gives one.
    data.parentConstraints.insert("1", equityParent(1, 150, 300));
    UserDetailsBrokerageSettingEntry saved;
    saved.exchangeId = 1;
    // The 160 here and the intraday 0 below differ so that the source of the shown value can be
    // told: falling back to this field would show 160, while the row is expected to be empty.
    saved.brokeragePerCr = 160;
    saved.intradayPerCr = 0;
    saved.carryForwardPerCr = 310;
    data.brokerage = {saved};
    UserDetailsTradeSettingEntry trade;
    trade.exchangeId = 3;
    // Zero is a valid percentage but not a valid start day, which begins at 1, so the two zeros
    // are expected to show differently: "0" for the interest and empty for the day.
    trade.values.interestPctPerAnnum = 0;
    trade.values.interestStartDay = 0;
    data.trade = {trade};
    // MCX drops out as FUTURES, and 12 has neither a kind nor a name. Id 3 comes twice: its
    // refused entry is skipped without blocking the later allowed one, whose blank name is filled
    // with "Cash" from the catalogue.
    const QList<UserEquityRow> rows = UserEquityRules::exchangeRows(
        data, {equityAllow(2, "MCX"), equityAllow(1, "NSE"), equityAllow(3, "Cash", false), equityAllow(12, ""),
               equityAllow(9, "bse equity"), equityAllow(3, " ")});
    QStringList seen;
    for (const UserEquityRow& row : rows)
        seen.append(row.id + u'=' + row.exchange);
    // The rows follow the order of the allow list, not of the ids, so 9 stands before 3. The
    // lower-case "bse equity" shows that the match on the name ignores case.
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
    // Neither the catalogue nor a parent gives exchange 3 a minimum, so the floor stays empty and
    // is not a floor of 0.
    EXPECT_FALSE(cash.intradayFloor);
    // With no name passed and none in the catalogue, the label is made from the id.
    EXPECT_EQ(UserEquityRules::exchangeRow(data, 12, QString()).exchange, QStringLiteral("Exchange 12"));
}

// validate returns the first failing text or nothing, so each case keeps the earlier fields valid
// in order to reach the check it is about.
TEST(UserEquityRows, ChecksInOrderWithTheirTexts) {
    UserEquityRow row;
    row.id = QStringLiteral("ex-1");
    row.exchange = QStringLiteral("NSE");
    row.exchangeId = 1;
    row.intradayFloor = BrokerageNumber::ofWhole(150);
    // Each call works on a fresh copy of the base row, so no value carries over from one case to
    // the next. An empty result, meaning no complaint, is turned into "ok" to fit the table.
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
    // The bounds are inclusive: 150 passes a floor of 150 and 100 passes as interest, while 140
    // and 100.5 fail. A lone space counts as blank, and " 3 " is accepted with its spaces. The
    // carry forward of 5 passes because the base row has no floor for it. In the "0", "0" case the
    // interest is valid, so the error comes from the day.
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
    // The copy has every brokerage field blank, which would fail at once for an exchange row.
    // Setting the symbol id is what makes the blanks acceptable, since a symbol can take its
    // exchange's values.
    UserEquityRow symbol = row;
    symbol.id = QStringLiteral("sym-1-5");
    symbol.symbolId = 5;
    symbol.symbol = QStringLiteral("INFY");
    EXPECT_FALSE(UserEquityRules::validate({symbol})) << "a symbol row may leave its brokerage blank";
}

// Covers how the two bodies are built from the shown rows and the selected ones: what a symbol
// inherits, what is left out, and where the margins come from.
TEST(UserEquityRows, AnExchangeRowSavesEverySymbolThatHasOrInheritsAValue) {
    UserEquityData data;
    data.catalogue = {equityExchangeSetting(1, "NSE", "EQUITY")};
    // This exchange has administrator margins but no saved trade entry, so its margins can only
    // come from the catalogue. It is used at the end of the test.
    TradeSetting amount = equityExchangeSetting(4, "BSE", "EQUITY");
    amount.marginType = QStringLiteral("Both");
    amount.intMarginPercentage = QStringLiteral("10");
    amount.intMarginAmt = QStringLiteral("500");
    amount.cfMarginPercentage = QStringLiteral("20");
    amount.cfMarginAmt = QStringLiteral("900");
    data.catalogue.append(amount);
    UserDetailsTradeSettingEntry trade;
    trade.exchangeId = 1;
    // Saved in lower case and never edited here. It must still go out with the interest change, in
    // the upper-case form the body uses.
    trade.values.marginType = QStringLiteral("amount");
    trade.values.marginAmt = 700;
    data.trade = {trade};
    // INFY has no shown row and takes everything from the exchange. TCS gets a row of its own
    // below, so the two show inheriting and overriding side by side.
    data.symbols.insert(1, {equitySymbolSetting(1, 11, "INFY"), equitySymbolSetting(1, 12, "TCS")});
    UserEquityRow exchange = UserEquityRules::exchangeRow(data, 1, QStringLiteral("NSE"));
    // withField returns a changed copy and leaves its argument alone, so the result has to be
    // assigned back each time.
    exchange = UserEquityRules::withField(exchange, "intraday_per_cr", "12.5");
    exchange = UserEquityRules::withField(exchange, "carry_forward_per_cr", "-5");
    exchange = UserEquityRules::withField(exchange, "interest_pct_per_annum", "12");
    UserEquityRow tcs = UserEquityRules::symbolRow(data, "NSE", 1, data.symbols.value(1)[1]);
    tcs = UserEquityRules::withField(tcs, "interest_start_day", "4");
    tcs = UserEquityRules::withField(tcs, "carry_forward_per_cr", "30");
    // The first list is what the table shows, the second what is selected. TCS is shown but not
    // selected, and its values still go out because saving the exchange row takes its symbols
    // along.
    const QList<UserEquityRow> shown{exchange, tcs};
    // Intraday 12.5 is rounded to 13 and also fills brokerage_per_cr. The -5 is dropped, so
    // neither the exchange nor INFY has a carry forward, while TCS sends its own 30 beside the
    // inherited 13.
    EXPECT_EQ(
        bodyOf(UserEquityRules::brokeragePayloads(data, shown, {exchange})),
        QStringLiteral(R"({"exchanges":[{"brokerage_per_cr":13,"brokerage_type":"TURNOVER_WISE","exchange_id":1,)"
                       R"("intraday_per_cr":13,"source_brokerage_type":"TURNOVER_WISE","symbols":[)"
                       R"({"brokerage_per_cr":13,"intraday_per_cr":13,"symbol_id":11},)"
                       R"({"brokerage_per_cr":13,"carry_forward_per_cr":30,"intraday_per_cr":13,"symbol_id":12}]}]})"))
        << "12.5 sends 13, -5 is left out, the shown TCS row keeps its own carry forward";
    // Unlike brokerage, interest is not copied down to the symbols: the 12 typed on the exchange
    // appears once, TCS sends only its start day, and INFY, with nothing of its own, is left out.
    EXPECT_EQ(bodyOf(UserEquityRules::tradePayloads(data, shown, {exchange})),
              QStringLiteral(R"({"exchanges":[{"exchange_id":1,"interest_pct_per_annum":12,"margin_amt":700,)"
                             R"("margin_type":"AMOUNT","symbols":[{"interest_start_day":4,"symbol_id":12}]}]})"))
        << "the saved type resent upper-cased with its margins; only symbols with their own interest";

    // Typing one interest field is enough to send the exchange's trade settings.
    UserEquityRow bse =
        UserEquityRules::withField(UserEquityRules::exchangeRow(data, 4, "BSE"), "interest_start_day", "2");
    // The catalogue's texts become numbers here: "Both" becomes BOTH, the intraday 10 and 500 go
    // out as margin_pct and margin_amt, and 20 and 900 as their carry forward counterparts.
    EXPECT_EQ(bodyOf(UserEquityRules::tradePayloads(data, {bse}, {bse})),
              QStringLiteral(R"({"exchanges":[{"cf_margin_amt":900,"cf_margin_pct":20,"exchange_id":4,)"
                             R"("interest_start_day":2,"margin_amt":500,"margin_pct":10,"margin_type":"BOTH"}]})"));
    EXPECT_TRUE(UserEquityRules::brokeragePayloads(data, {bse}, {bse}).isEmpty()) << "no brokerage typed";
}

struct FakeEquityBrokerage final : UserBrokerageSettingRepository {
    // A test sets this before the tab loads. The call below ignores its arguments and gives the
    // same answer for whichever user is asked for.
    Result<UserBrokerageSettingsResult> answer = UserBrokerageSettingsResult{};
    QCoro::Task<Result<UserBrokerageSettingsResult>> getUserBrokerageSettings(QString, bool) override {
        co_return answer;
    }
    // The bloc gets this repository only through its reading use case. Its saves go through the
    // details fake, which is where the tests look for what was sent.
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSettings(UpdateBrokerageSettingsParams) override {
        co_return UserBrokerageUpdateOutcome{};
    }
};

// Builds the bloc on fakes with one allowed exchange, NSE, which has an administrator intraday
// minimum of 100 and no saved values. Symbol reads are under the test's control, so a save can be
// stopped halfway.
class EquityBlocFixture : public ::testing::Test {
protected:
    // The answers are put in place before the bloc is made. The user is stored under "10", the
    // same id that load() asks for.
    EquityBlocFixture() {
        UserBrokerageSettingsResult result;
        result.tradeSettings = {equityExchangeSetting(1, "NSE", "EQUITY", "100")};
        brokerage->answer = result;
        UserDetailsForEdit user;
        user.details.sections.exchangeAllow = {equityAllow(1, "NSE")};
        details->users.insert("10", user);
        bloc = std::make_unique<UserEquityBloc>(
            [this](qint64 exchangeId, std::function<bool()>) -> QCoro::Task<Result<QList<TradeSetting>>> {
                // Recorded before the wait, so a read that is still held already counts as made.
                symbolReads.append(exchangeId);
                // A result queued beforehand answers this call. With nothing queued the call stays
                // in pending until the test replies, which is how the tests below act in the
                // middle of a save.
                auto next = symbolCalls.next();
                co_return co_await next;
            },
            std::make_shared<GetUserBrokerageSettings>(brokerage), std::make_shared<GetUserDetailsForEdit>(details),
            std::make_shared<UpdateUserDetailsBrokerageSettings>(details),
            std::make_shared<UpdateUserDetailsSection>(details));
    }
    // A failed details read also ends in a loaded state, so this wait covers that case too. The
    // user type matters only when a save is sent.
    void load(const char* userType = "Master") {
        bloc->add(LoadUserEquity{QStringLiteral("10"), QString::fromUtf8(userType)});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->loaded() != nullptr; }));
    }
    // The tests read the state straight after this call without waiting, so they rely on edits
    // being handled within add().
    void type(const char* id, const char* field, const char* value) {
        bloc->add(UpdateUserEquityRowValue{QString::fromUtf8(id), QString::fromUtf8(field), QString::fromUtf8(value)});
    }
    // Dereferences the loaded state, so it may be used only after load() has succeeded.
    const UserEquityState& shown() const { return *bloc->loaded(); }

    // The fakes and the call records are declared before the bloc, so they are destroyed after it.
    // The bloc's symbol reader uses them through the captured fixture pointer.
    std::shared_ptr<FakeEquityBrokerage> brokerage = std::make_shared<FakeEquityBrokerage>();
    std::shared_ptr<test::FakeUsersDetailsRepository> details = std::make_shared<test::FakeUsersDetailsRepository>();
    test::SettingsCalls<QList<TradeSetting>> symbolCalls;
    QList<qint64> symbolReads;
    std::unique_ptr<UserEquityBloc> bloc;
};

TEST_F(EquityBlocFixture, ASaveSendsTheBrokerageThenTheTradeSettingsAndMarksTheRows) {
    load();
    ASSERT_EQ(shown().exchangeRows.size(), 1);
    type("ex-1", "intraday_per_cr", "160");
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"ex-1"})) << "an edit selects its row";
    // Nothing is saved for NSE, so its saved text is empty, and clearing the field brings the row
    // back to it.
    type("ex-1", "intraday_per_cr", "");
    EXPECT_TRUE(shown().selectedRowIds.isEmpty()) << "typing the saved text back deselects it";
    EXPECT_FALSE(shown().hasPendingEdits);

    // Has to be queued before the apply. The save reads the exchange's symbols first and would
    // otherwise stay held at that read.
    symbolCalls.queued.push_back(QList<TradeSetting>{equitySymbolSetting(1, 11, "INFY")});
    bloc->add(ToggleUserEquityRow{QStringLiteral("ex-1"), true});
    // The four texts are intraday, carry forward, interest and start day. They are written into
    // the selected rows, so the row must be ticked first; 160 clears the minimum of 100.
    bloc->add(ApplyUserEquitySettings{QStringLiteral("160"), QStringLiteral("310"), QStringLiteral("12"), QString()});
    ASSERT_TRUE(test::waitUntil([&] { return shown().actionSuccessMessage.has_value(); }));
    EXPECT_EQ(symbolReads, (QList<qint64>{1})) << "the exchange's symbols before the save";
    ASSERT_EQ(details->brokeragePayloads.size(), 1);
    // INFY was never typed into; it is sent with the exchange's 160 and 310 because the save
    // passes them down to every symbol it has read.
    EXPECT_EQ(QJsonDocument(details->brokeragePayloads[0]).toJson(QJsonDocument::Compact),
              QByteArray(R"({"exchanges":[{"brokerage_per_cr":160,"brokerage_type":"TURNOVER_WISE",)"
                         R"("carry_forward_per_cr":310,"exchange_id":1,"intraday_per_cr":160,)"
                         R"("source_brokerage_type":"TURNOVER_WISE","symbols":[{"brokerage_per_cr":160,)"
                         R"("carry_forward_per_cr":310,"intraday_per_cr":160,"symbol_id":11}]}]})"));
    // The interest of 12 is what gives the second request something to send.
    ASSERT_EQ(details->sections.size(), 1);
    EXPECT_EQ(details->sections[0].second.sectionKey, QStringLiteral("trade_settings"));
    EXPECT_TRUE(shown().exchangeRows[0].applied);
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());
    EXPECT_FALSE(shown().hasPendingEdits);
    EXPECT_FALSE(shown().isUpdating);
    // Cancelling returns the rows to their last saved values. The save has moved that base to 160,
    // so the value stays and does not fall back to the empty text from loading.
    bloc->add(CancelUserEquityChanges{});
    EXPECT_EQ(shown().exchangeRows[0].intradayPerCr, QStringLiteral("160")) << "nothing to undo after a save";
}

TEST_F(EquityBlocFixture, ARefusedBrokerageSendsNoTradeSettings) {
    load();
    symbolCalls.queued.push_back(QList<TradeSetting>{});
    details->brokerageFailure = ServerFailure(QStringLiteral("Exception: Brokerage below the parent's."));
    bloc->add(ToggleUserEquityRow{QStringLiteral("ex-1"), true});
    // The interest is filled in on purpose: there are trade settings waiting to be sent, so
    // finding no section sent shows that the refusal stopped the save.
    bloc->add(ApplyUserEquitySettings{QStringLiteral("160"), QStringLiteral("310"), QStringLiteral("12"), QString()});
    ASSERT_TRUE(test::waitUntil([&] { return shown().actionError.has_value(); }));
    EXPECT_EQ(shown().actionError, QStringLiteral("Exception: Brokerage below the parent's."));
    EXPECT_TRUE(details->sections.isEmpty());
    EXPECT_FALSE(shown().isUpdating);
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"ex-1"})) << "to correct and apply again";
    EXPECT_FALSE(shown().exchangeRows[0].applied);
}

TEST_F(EquityBlocFixture, ChecksAndKindsRefuseBeforeAnythingIsSent) {
    load("Admin");
    bloc->add(ToggleUserEquityRow{QStringLiteral("ex-1"), true});
    bloc->add(ApplyUserEquitySettings{QStringLiteral("90"), QStringLiteral("310"), QString(), QString()});
    // Read without waiting, because the row checks run before the symbols are fetched: 90 is below
    // the administrator's 100.
    EXPECT_EQ(shown().actionError, QStringLiteral("NSE: Intraday Cannot be less than 100"));
    EXPECT_EQ(shown().exchangeRows[0].intradayPerCr, QStringLiteral("90")) << "the bulk value stays to be corrected";
    symbolCalls.queued.push_back(QList<TradeSetting>{});
    // The empty carry forward leaves the 310 from the first apply in the row. Had it cleared the
    // field, the check for a required value would have answered instead of the one on the user
    // type.
    bloc->add(ApplyUserEquitySettings{QStringLiteral("120"), QString(), QString(), QString()});
    ASSERT_TRUE(test::waitUntil([&] { return !shown().isUpdating && shown().actionError; }));
    EXPECT_EQ(shown().actionError, QStringLiteral("Equity update is only supported for Master and Client users."));
    EXPECT_TRUE(details->brokeragePayloads.isEmpty());
    EXPECT_TRUE(details->sections.isEmpty());
}

// Holds a save at its symbol read and edits around it, to show that finishing a save settles only
// the rows it took.
TEST_F(EquityBlocFixture, ValuesTypedDuringASaveStayPending) {
    // value() returns a copy, so the changed user has to be inserted again. Exchange 5 is not in
    // the catalogue and is listed because of its name.
    UserDetailsForEdit user = details->users.value("10");
    user.details.sections.exchangeAllow.append(equityAllow(5, "BSE EQUITY"));
    details->users.insert("10", user);
    load();
    ASSERT_EQ(shown().exchangeRows.size(), 2);
    bloc->add(ToggleUserEquityRow{QStringLiteral("ex-1"), true});
    // No symbol answer is queued, so the save stops here until the reply below.
    bloc->add(ApplyUserEquitySettings{QStringLiteral("160"), QStringLiteral("310"), QString(), QString()});
    ASSERT_EQ(symbolCalls.pending.size(), 1);
    bloc->add(ApplyUserEquitySettings{QStringLiteral("170"), QStringLiteral("310"), QString(), QString()});
    // This row was not selected when the save began. Its edit selects it and has to outlast the
    // save's clean-up, which deselects and marks only ex-1.
    type("ex-5", "interest_pct_per_annum", "3");
    symbolCalls.pending[0].reply(QList<TradeSetting>{});
    ASSERT_TRUE(test::waitUntil([&] { return shown().actionSuccessMessage.has_value(); }));
    EXPECT_EQ(details->brokeragePayloads.size(), 1) << "a second apply while one saves does nothing";
    EXPECT_EQ(shown().exchangeRows[1].interestPct, QStringLiteral("3")) << "typed while the save ran";
    EXPECT_TRUE(shown().hasPendingEdits);
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"ex-5"}));
    EXPECT_TRUE(shown().exchangeRows[0].applied);
}

TEST_F(EquityBlocFixture, ClosedWhileSavingItStaysSilentAndSendsNothing) {
    load();
    bloc->add(ToggleUserEquityRow{QStringLiteral("ex-1"), true});
    bloc->add(ApplyUserEquitySettings{QStringLiteral("160"), QStringLiteral("310"), QString(), QString()});
    ASSERT_EQ(symbolCalls.pending.size(), 1);
    int changes = 0;
    // Connected after the apply, so the change to the updating state is not counted, only what
    // comes after closing.
    QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] { ++changes; });
    bloc->close();
    // The reply arrives after the close and lets the waiting save go on. It has to notice the
    // close by itself before sending the brokerage.
    symbolCalls.pending[0].reply(QList<TradeSetting>{});
    // Gives queued work a chance to run, so that the zero is not read before a late change could
    // have arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(details->brokeragePayloads.isEmpty());
}

// The failure is shown inside a loaded state with no rows, not as a state of its own, so the tab
// has something to display along with the error.
TEST_F(EquityBlocFixture, AFailedDetailsReadShowsAnEmptyTable) {
    details->failures.insert("10", ServerFailure(QStringLiteral("Exception: User not found")));
    load();
    EXPECT_TRUE(shown().exchangeRows.isEmpty());
    EXPECT_EQ(shown().actionError, QStringLiteral("Exception: User not found"));
}

// Runs the real modules against the sandbox server. The server, the request layer and the sign-in
// come from the base fixture.
class EquitySandboxTest : public test::RequestLayerFixture {};

TEST_F(EquitySandboxTest, AMastersEquityValuesSaveAndReadBackThroughTheModules) {
    signIn(QStringLiteral("master"));
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The layer belongs to the fixture, so the shared pointer is given a deleter that does
    // nothing; the registry must not destroy it.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    const ModuleMount mount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr};
    std::unique_ptr<FeatureModule> users = makeUsersModule(mount);
    std::unique_ptr<FeatureModule> tradeSettings = makeTradeSettingsModule(mount);
    // Both modules are registered before the tab is asked for, since the tab draws on services
    // from the two of them.
    users->registerServices(sl);
    tradeSettings->registerServices(sl);
    const auto open = [&sl] {
        std::shared_ptr<UserEquityBloc> tab = sl.get<UserEquityBloc>();
        tab->add(LoadUserEquity{QStringLiteral("6"), QStringLiteral("Master")});
        // EXPECT is used because ASSERT returns without a value and would not compile in a lambda
        // that returns the tab.
        EXPECT_TRUE(test::waitUntil([&] { return tab->loaded() != nullptr; }));
        return tab;
    };
    {
        const std::shared_ptr<UserEquityBloc> tab = open();
        ASSERT_TRUE(tab->loaded());
        EXPECT_FALSE(tab->loaded()->actionError) << tab->loaded()->actionError.value_or("").toStdString();
        ASSERT_FALSE(tab->loaded()->exchangeRows.isEmpty()) << "NSE is an equity exchange there";
        // A copy, since the events added below may replace the state that the row lives in.
        const UserEquityRow nse = tab->loaded()->exchangeRows[0];
        EXPECT_EQ(nse.exchangeId, 1);
        tab->add(ToggleUserEquityRow{nse.id, true});
        tab->add(ApplyUserEquitySettings{QStringLiteral("640"), QStringLiteral("720"), QStringLiteral("9"),
                                         QStringLiteral("2")});
        // Waits for success or an error, so a refused save ends the wait at once and its text is
        // printed instead of a bare timeout.
        ASSERT_TRUE(test::waitUntil([&] {
            return !tab->loaded()->isUpdating && (tab->loaded()->actionSuccessMessage || tab->loaded()->actionError);
        }));
        EXPECT_EQ(tab->loaded()->actionSuccessMessage, QStringLiteral("applied"))
            << tab->loaded()->actionError.value_or("").toStdString();
    }
    // The first tab's handle went with the block above, and the values are loaded again here, so
    // the texts below are what the server kept, not what was typed.
    const std::shared_ptr<UserEquityBloc> again = open();
    ASSERT_TRUE(again->loaded() && !again->loaded()->exchangeRows.isEmpty());
    const UserEquityRow nse = again->loaded()->exchangeRows[0];
    EXPECT_EQ(nse.intradayPerCr, QStringLiteral("640")) << "read back after reopening";
    EXPECT_EQ(nse.carryForwardPerCr, QStringLiteral("720"));
    EXPECT_EQ(nse.interestPct, QStringLiteral("9"));
    EXPECT_EQ(nse.interestStartDay, QStringLiteral("2"));
}

TEST_F(EquitySandboxTest, AnExchangeOpenNoLongerWantedReadsNoFurtherSymbolPage) {
    signIn(QStringLiteral("master"));
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    const ModuleMount mount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr};
    std::unique_ptr<FeatureModule> users = makeUsersModule(mount);
    std::unique_ptr<FeatureModule> tradeSettings = makeTradeSettingsModule(mount);
    users->registerServices(sl);
    tradeSettings->registerServices(sl);
    const auto open = [&sl] {
        std::shared_ptr<UserEquityBloc> tab = sl.get<UserEquityBloc>();
        tab->add(LoadUserEquity{QStringLiteral("6"), QStringLiteral("Master")});
        EXPECT_TRUE(test::waitUntil([&] { return tab->loaded() != nullptr; }));
        return tab;
    };
    // An exchange of more symbols than the tab reads: every page is full and says another follows.
    sandbox::TradeSettingsDesk* desk = sandbox::tradeSettingsDesk(server());
    ASSERT_NE(desk, nullptr);
    // Without an end to the pages, only the reader's own ceiling or its being abandoned can stop
    // the reading.
    desk->endlessSymbolPages = true;
    const QString path = QStringLiteral("/api/v1/admin/trade-settings/exchanges/1/symbols");
    // From here delayed replies are held until the test moves the clock, so each page is let
    // through on purpose.
    server().setManualReplyClock(true);
    // Only the symbol pages are delayed. Everything else has a delay of 0, so open() can finish
    // without the clock being moved.
    server().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 1000 : 0; });
    const SelectUserEquityExchange nse{QStringLiteral("NSE"), 1};
    // Two ways to abandon a read: the tab is closed and another one opened, or the same tab
    // selects the exchange again while its first read is under way.
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "opened again");
        std::shared_ptr<UserEquityBloc> first = open();
        // The count of requests below is per round, so the previous round's are cleared first.
        server().clearCaptured();
        first->add(nse);
        ASSERT_TRUE(test::waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first open";
        std::shared_ptr<UserEquityBloc> later;
        if (closed) {
            // Drops the tab while its first page is still held, before the new one starts to read.
            first.reset();
            later = open();
        }
        UserEquityBloc& reading = later ? *later : *first;
        reading.add(nse);
        ASSERT_TRUE(test::waitUntil([&] {
            // The clock moves inside the wait because every page is asked for only after the one
            // before has arrived; a single step would release one page and leave the next held.
            server().advanceReplyClock(1000);
            return reading.loaded() && !reading.loaded()->isLoadingDetail;
        }));
        EXPECT_EQ(reading.loaded()->actionError,
                  QStringLiteral("The exchange has more than 5000 symbols; only those could be read."));
        // The first open's first page and every page of the one that stayed.
        EXPECT_EQ(server().captured(path).size(), 1 + trade_settings::GetAllTradeSettingsSymbols::kPageCeiling);
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        // Releases whatever is still held, so a failed round does not leave replies behind to
        // disturb the next one.
        server().advanceReplyClock(1000 * (left + 1));
    }
}

// An equity save whose section's answer, and the look-up of its outcome, were lost after the server
// stored it: pressed again it asks under that section's key, and the tab is told which section the
// earlier press saved; the other is saved now.
TEST_F(EquitySandboxTest, ASavePressedAgainAfterAnOutcomeNotKnownSaysWhichSectionsTheEarlierPressSaved) {
    signIn(QStringLiteral("master"));
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Points the client at the proxy, which passes requests on to the sandbox and can hold back
    // the answers. The server therefore still records a request whose answer never reaches the
    // tab.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    const ModuleMount mount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr};
    std::unique_ptr<FeatureModule> users = makeUsersModule(mount);
    std::unique_ptr<FeatureModule> tradeSettings = makeTradeSettingsModule(mount);
    users->registerServices(sl);
    tradeSettings->registerServices(sl);
    const std::shared_ptr<UserEquityBloc> tab = sl.get<UserEquityBloc>();
    tab->add(LoadUserEquity{QStringLiteral("6"), QStringLiteral("Master")});
    ASSERT_TRUE(test::waitUntil([&] { return tab->loaded() != nullptr; }));
    ASSERT_FALSE(tab->loaded()->exchangeRows.isEmpty());
    const QString nse = tab->loaded()->exchangeRows[0].id;
    const QString brokeragePath = QStringLiteral("/api/v1/users/6/sections/brokerage_settings");
    const QString tradePath = QStringLiteral("/api/v1/users/6/sections/trade_settings");
    // The lost path is both the one whose answer is dropped and the one whose requests are
    // counted. Each case has its own values, so the second still has something new to save after
    // the first.
    const struct {
        const char* name;
        QString lost;
        ApplyUserEquitySettings values;
        bool all;
        QStringList sections;
    } cases[] = {
        {"brokerage lost",
         brokeragePath,
         {QStringLiteral("642"), QStringLiteral("722"), QStringLiteral("8"), QStringLiteral("3")},
         false,
         {QStringLiteral("brokerage")}},
        {"trade settings lost",
         tradePath,
         {QStringLiteral("643"), QStringLiteral("723"), QStringLiteral("7"), QStringLiteral("4")},
         false,
         {QStringLiteral("trade settings")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One form serves both presses of a case and a new one is made for the next, so the
        // repeated press is made from the same form as the first.
        const ActingForm page; // the tab Apply is pressed in
        const auto apply = [&] {
            // An old message would satisfy the wait below at once, so it is cleared before each
            // press. The row is ticked again because a successful save deselects it; after a
            // failed one, setting it to true changes nothing.
            tab->add(ClearUserEquityMessage{});
            tab->add(ToggleUserEquityRow{nse, true});
            {
                // The scope covers just the adding of the event, so the form is the acting one
                // only for the press itself.
                const ActingForm::Scope pressed(page);
                tab->add(c.values);
            }
            EXPECT_TRUE(test::waitUntil([&] {
                return !tab->loaded()->isUpdating &&
                       (tab->loaded()->actionSuccessMessage || tab->loaded()->actionError);
            }));
        };
        server().clearCaptured();
        proxy.dropAnswers(QStringLiteral("PATCH"), c.lost);
        // The look-ups have to be lost as well. If one came through, the first press would learn
        // its outcome and would not end with "not known".
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        apply();
        EXPECT_TRUE(tab->loaded()->actionError.value_or(QString()).contains(u"not known"));
        // The second press must get its answers, so the drops are lifted before it.
        proxy.clearDrops();
        apply();
        EXPECT_EQ(tab->loaded()->actionSuccessMessage, QStringLiteral("applied"))
            << tab->loaded()->actionError.value_or(QString()).toStdString();
        // False in both cases, since only one of the two sections is reported as saved by the
        // earlier press; the next check names which.
        EXPECT_EQ(tab->loaded()->savedByEarlierPress, c.all);
        EXPECT_EQ(tab->loaded()->earlierPressSections, c.sections);
        QList<sandbox::SandboxRequest> sent;
        // Only the PATCH requests count, as other requests may use the same path.
        for (const sandbox::SandboxRequest& request : server().captured(c.lost))
            if (request.method == u"PATCH")
                sent.append(request);
        // One for each press: the first was stored although its answer was lost, and the second
        // repeats it. The equal keys below are what let the server recognise the repeat.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

} // namespace
} // namespace brakenvale
