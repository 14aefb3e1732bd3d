// The allowed exchanges', broker fees' and exchange settings' rules of the wizard's trading steps.
#include "tests/features/users/user_form_trading_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- rules over values -------------------------------------------------------------------

TEST(UserFormExchangeAllowRulesTest, GroupIdsComeFromTheOptionElseFromAnIntegerNameAndAreSentOnce) {
    // The rows below rely on this first catalogue item having group A with id 11 and group B with
    // id 12; changing that entry in the support header changes what they must expect.
    const ExchangeAllowItem nse = tradingCatalogue().first();
    struct Row {
        const char* name;
        QStringList chosen;
        QStringList ids;
    } rows[] = {
        {"by name, any case", {"a", "B"}, {"11", "12"}},
        {"by id", {"12"}, {"12"}},
        {"an unknown integer name is its own id", {"7"}, {"7"}},
        {"an unknown word is left out", {"Z"}, {}},
        {"two names of one group send it once", {"A", "11", " a "}, {"11"}},
    };
    // Names are matched after trimming and without regard to case, so "A", "11" and " a " all
    // resolve to group 11. An unmatched choice is kept if it reads as an integer ("7") and dropped
    // if not ("Z").
    for (const Row& row : rows) {
        QStringList ids;
        for (const ExchangeAllowGroupPayload& p : UserFormExchangeAllowRules::groupPayloads(nse, row.chosen))
            ids << p.groupId;
        // Comparing whole lists checks order and repeats too: a second "11" would fail the last
        // row even though the right group is present.
        EXPECT_EQ(ids, row.ids) << row.name;
    }
}

TEST(UserFormExchangeAllowRulesTest, ValidationAndBodyFollowTheKind) {
    UserFormState master = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master), QStringLiteral("Please select at least one exchange."));
    // Exchange 9 stays without groups for the rest of the test. Validation still passes once
    // exchange 1 has some, so a group-less exchange 9 does not block the step, and the body
    // carries it with an empty group list.
    master.selectedExchanges = {QStringLiteral("1"), QStringLiteral("9")};
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master),
              QStringLiteral("Please select at least one group for each allowed exchange."));
    master.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(UserFormExchangeAllowRules::validate(master), std::nullopt);
    // The state holds text, the body holds numbers: exchange "1" goes out as 1, and the group
    // names A and B as the ids 11 and 12.
    EXPECT_EQ(UserFormExchangeAllowRules::request(master).toJson(), QJsonDocument::fromJson(R"({"payload":{"exchanges":[
                  {"exchange_id":1,"is_allowed":true,"groups":[{"group_id":11},{"group_id":12}]},
                  {"exchange_id":9,"is_allowed":true,"groups":[]}]}})")
                                                                        .object());

    // The client is a copy that still has A and B on exchange 1. Since the kind is the one thing
    // changed, the refusal must come from the client's limit of one group and not from a missing
    // choice.
    UserFormState client = master;
    client.userType = QStringLiteral("Client");
    EXPECT_EQ(UserFormExchangeAllowRules::validate(client),
              QStringLiteral("Please select at least one group for each allowed exchange."))
        << "a client takes one group per exchange";
}

TEST(UserFormExchangeAllowRulesTest, TheCacheEntryRoundTripsAndBadTextRestoresNothing) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Allow"));
    s.selectedExchanges = {QStringLiteral("1")};
    s.exchangeGroups.insert(QStringLiteral("1"), {QStringLiteral("A")});
    // Encoding and decoding are tested as a pair, so the check does not fix the text format; a
    // change to one side has to be matched in the other.
    const std::optional<UserFormAllowedExchangeSnapshot> read =
        UserFormExchangeCacheCodec::decode(UserFormExchangeCacheCodec::encode(s));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->selectedExchangeIds, s.selectedExchanges);
    EXPECT_EQ(read->exchangeGroups, s.exchangeGroups);
    // The test stores just the id "1" as the choice, yet the snapshot gives back the matching
    // catalogue item, so a restored step knows the exchange as well as its id.
    EXPECT_EQ(read->allowedItems, QList<ExchangeAllowItem>{tradingCatalogue().first()});
    // Bad text has to give an empty result and not an empty snapshot. "[1,2]" parses as JSON but
    // is an array, so being valid JSON is not enough.
    for (const char* bad : {"", "  ", "not json", "[1,2]"})
        EXPECT_FALSE(UserFormExchangeCacheCodec::decode(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(UserFormExchangeCacheCodec::key(QStringLiteral("d1")),
              QStringLiteral("create_user_allowed_exchanges_d1"));
}

// Fees typed on some symbols of an exchange, with none on the exchange itself, are sent with
// that exchange; an exchange's own fees go on the side its brokerage is applied on.
TEST(UserFormBrokerFeeRequestTest, FeesOnOnlySomeSymbolsOfAnExchangeAreSent) {
    UserFormState s = tradingState(QStringLiteral("Client"), QStringLiteral("Broker Settings"));
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    s.brokerUserId = QStringLiteral("4");
    // The last two values are the turnover amount and the lot amount. MCX fills just the lot one
    // (30) and NSE just the turnover one (500), in line with their modes.
    s.brokerageData.insert(QStringLiteral("MCX"), BrokerageData{QStringLiteral("MCX"), QStringLiteral("Lot Wise"),
                                                                QString(), QStringLiteral("30")});
    s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QStringLiteral("Turnover Wise"),
                                                                QStringLiteral("500"), QString()});
    // An applied exchange is recorded twice, in this flat set and in the per-mode map below; the
    // two are kept in agreement here, and the mode decides which side a fee is sent on.
    s.appliedBrokerageExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
    s.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Lot Wise"), {QStringLiteral("MCX")});
    s.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Turnover Wise"), {QStringLiteral("NSE")});
    // MCX: fees on symbol 201 only; NSE: an exchange fee.
    s.appliedBrokerFeeSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("201")});
    OrderedMap<QString, ClientBrokerFeeValues> mcxSymbols;
    ClientBrokerFeeValues symbolFee;
    symbolFee.brokerLotWise = QStringLiteral("3");
    mcxSymbols.insert(QStringLiteral("201"), symbolFee);
    s.brokerFeeSymbolData.insert(QStringLiteral("MCX"), mcxSymbols);
    // MCX is left out of this set on purpose: its one fee sits on symbol 201, and the request must
    // still include the exchange because of that symbol.
    s.appliedBrokerFeeExchanges = {QStringLiteral("NSE")};
    ClientBrokerFeeValues exchangeFee;
    exchangeFee.brokeragePct = QStringLiteral("40");
    exchangeFee.brokerLotWise = QStringLiteral("2"); // NSE's brokerage is per crore only
    s.brokerFeeExchangeData.insert(QStringLiteral("NSE"), exchangeFee);

    // NSE is turnover-wise, so its 40 becomes broker_per_cr and its lot fee of 2 is dropped. MCX
    // has no fee of its own, so it carries just a symbols list with 3 per lot for 201.
    const QJsonObject body = UserFormBrokerageRequests::clientBrokerFees(s).toJson();
    EXPECT_EQ(body, QJsonDocument::fromJson(R"({"payload":{"broker_user_id":4,"exchanges":[
                  {"exchange_id":1,"broker_per_cr":40},
                  {"exchange_id":2,"symbols":[{"symbol_id":201,"broker_per_lot":3}]}]}})")
                        .object())
        << QJsonDocument(body).toJson().toStdString();
}

TEST(UserFormExchangeSettingsRulesTest, MinutesAreWholeFromZeroToSixty) {
    // Both ends of the range are allowed, and blanks around the number are ignored. In the refused
    // list, "1.5" lies within the range but is not a whole number.
    for (const char* ok : {"0", "60", " 5 "})
        EXPECT_TRUE(UserFormExchangeSettingsRules::isValidMinutes(QLatin1String(ok))) << ok;
    for (const char* bad : {"61", "-1", "1.5", "abc", ""})
        EXPECT_FALSE(UserFormExchangeSettingsRules::isValidMinutes(QLatin1String(bad))) << bad;
}

TEST(UserFormExchangeSettingsRulesTest, ValidationNamesTheFirstBadRowAndThePartsMinimum) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Exchange Setting"));
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // The values are the exchange id, then the parent's minimum for profit square off and for time
    // restriction. NSE therefore needs at least 5 minutes of profit square off, while MCX accepts
    // 0.
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("1"), {1, 5, 0});
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("2"), {2, 0, 0});
    const auto row = [](const char* profit, const char* time) {
        return TextMap{{"profitSquareOff", QLatin1String(profit)}, {"timeRestriction", QLatin1String(time)}};
    };
    struct Row {
        TextMap nse;
        std::optional<QString> message;
    } rows[] = {
        {row("", "1"), QStringLiteral("Enter profit square off and time restriction for each allowed exchange.")},
        {row("61", "1"), QStringLiteral("Profit square off must be between 0 and 60 minutes.")},
        {row("3", "1"), QStringLiteral("Profit square off for NSE must be >= parent (5 min).")},
        {row("5", "1.5"), QStringLiteral("Time restriction must be between 0 and 60 minutes.")},
        {row(" 5 ", "0"), std::nullopt},
    };
    // Each pass replaces the NSE row and leaves MCX valid, so the message can only come from NSE.
    // The range is checked before the parent's minimum: 61 gets the range message, 3 the minimum
    // of 5. After the last pass the state holds " 5 " and "0", which the request below sends as 5
    // and 0.
    for (const Row& r : rows) {
        s.exchangeSettingTableData.insert(QStringLiteral("NSE"), r.nse);
        s.exchangeSettingTableData.insert(QStringLiteral("MCX"), row("0", "0"));
        EXPECT_EQ(UserFormExchangeSettingsRules::validate(s), r.message)
            << r.nse.value("profitSquareOff").toStdString();
    }
    // Creating and editing alike, only allowed exchanges are sent, each as allowed.
    EXPECT_EQ(UserFormExchangeSettingsRules::request(s).toJson(), QJsonDocument::fromJson(R"({"payload":{"exchanges":[
                  {"exchange_id":1,"profit_square_off":5,"sl_limit_time_restriction":0,"is_allowed":true},
                  {"exchange_id":2,"profit_square_off":0,"sl_limit_time_restriction":0,"is_allowed":true}]}})")
                                                                      .object());
}

TEST(UserFormExchangeAllowRulesTest, TheBrokerageAndEquityStepsFollowTheAllowedMarkets) {
    struct Row {
        const char* kind;
        QList<ExchangeAllowItem> allowed;
        bool brokerage;
        bool equity;
    } rows[] = {
        {"Master", {tradingItem("2", "MCX", {{"21", "C", true}})}, true, false},
        {"Master", {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")}, false, true},
        {"Client",
         {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY"), tradingItem("2", "MCX", {{"21", "C", true}})},
         true,
         true},
    };
    for (const Row& row : rows) {
        UserFormState s = tradingState(QLatin1String(row.kind), QStringLiteral("Exchange Allow"));
        // The steps follow the confirmed exchanges. MCX alone calls for the brokerage step, NSE
        // marked EQUITY alone for the equity step, and both together for the two steps.
        s.confirmedAllowedExchanges = row.allowed;
        const UserFormState synced = UserFormExchangeAllowRules::withBrokerageAndEquityStepsSynced(s);
        // The title differs by kind, singular for a master and plural for a client, so either one
        // counts as the brokerage step.
        const bool brokerage = synced.stepTitles.contains(QStringLiteral("Brokerage Setting")) ||
                               synced.stepTitles.contains(QStringLiteral("Brokerage Settings"));
        EXPECT_EQ(brokerage, row.brokerage) << row.kind << " " << row.allowed.size();
        EXPECT_EQ(synced.stepTitles.contains(QStringLiteral("Equity Setting")), row.equity) << row.kind;
        // Adding or removing titles must keep the step count equal to the list and leave the user
        // on the same step, even if its index has shifted.
        EXPECT_EQ(synced.totalSteps, synced.stepTitles.size());
        EXPECT_EQ(currentStepTitle(synced), QStringLiteral("Exchange Allow"));
    }
}

} // namespace
} // namespace brakenvale
