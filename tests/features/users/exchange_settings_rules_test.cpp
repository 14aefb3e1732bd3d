// The exchange settings' and allowed exchanges' rules, their body, a master's symbol brokerage and the
// exchange names.
#include "tests/features/users/brokerage_rules_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A Master under a parent with exchange settings on NSE (15 and 0 minutes) and MCX, where the
// wizard allows NSE, MCXS, FOREX and BINARY.
UserFormState exchangeSettingsFixture() {
    UserFormState s;
    s.userType = QStringLiteral("Master");
    // The options spell NSE in small letters and call the second exchange MCX, while the allowed
    // list below says NSE and MCXS. The two lists therefore agree only if names are matched
    // without regard to case or a trailing S, and several expectations rest on that.
    s.exchangeSettingOptions = {{1, QStringLiteral("nse")}, {2, QStringLiteral("MCX")}, {3, QStringLiteral("FOREX")}};
    // BINARY has an id but no setting option and no parent row, and FOREX has an option but no
    // parent row. The tests use these two gaps to tell an exchange that takes no settings from one
    // whose parent settings are missing.
    s.confirmedAllowedExchanges = {{QStringLiteral("1"), QStringLiteral("NSE"), {}, QString()},
                                   {QStringLiteral("2"), QStringLiteral("MCXS"), {}, QString()},
                                   {QStringLiteral("3"), QStringLiteral("FOREX"), {}, QString()},
                                   {QStringLiteral("9"), QStringLiteral("BINARY"), {}, QString()}};
    // The map is keyed by the exchange id as text, and the value repeats that id as a number,
    // followed by the profit square off and the time restriction in minutes. NSE thus gets 15 and
    // 0, MCX gets 0 and 20.
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("1"), {1, 15, 0});
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("2"), {2, 0, 20});
    return s;
}

TEST(ExchangeSettingsRulesTest, ShowsOnlyRowsTheParentConfiguredWithTheirHints) {
    UserFormState s = exchangeSettingsFixture();
    using P = ParentExchangeSettingsUtil;
    // FOREX drops out for want of a parent row. The names come back in the allowed list's
    // spelling, so the second row reads MCXS although the option is called MCX.
    EXPECT_EQ(P::visibleExchangeSettingNames(s), (QStringList{QStringLiteral("NSE"), QStringLiteral("MCXS")}));
    // The lookup trims and ignores case. A name outside the wizard's exchanges, such as COMEX
    // below, gives no id instead of an empty one.
    EXPECT_EQ(P::exchangeIdForTableName(s, QStringLiteral(" Nse ")), QStringLiteral("1"));
    EXPECT_EQ(P::exchangeIdForTableName(s, QStringLiteral("MCXS")), QStringLiteral("2"));
    EXPECT_EQ(P::exchangeIdForTableName(s, QStringLiteral("COMEX")), std::nullopt);
    EXPECT_EQ(P::parentProfitSettingLabel(s, QStringLiteral("NSE")), QStringLiteral("Parent setting: 15 min"));
    // The allowed range starts at the parent's own value and ends at 60 minutes, so a parent value
    // of 15 gives 15-60, and a parent value of 0 leaves the full 0-60.
    EXPECT_EQ(P::parentProfitAllowLabel(s, QStringLiteral("NSE")), QStringLiteral("Parent allow: 15-60 min"));
    EXPECT_EQ(P::parentTimeAllowLabel(s, QStringLiteral("NSE")), QStringLiteral("Parent allow: 0-60 min"));
    EXPECT_EQ(P::parentTimeSettingLabel(s, QStringLiteral("MCXS")), QStringLiteral("Parent setting: 20 min"));
    // Without a parent row there is no range to show, so the allow hint is absent and the missing
    // label below takes its place. For NSE, which has a row, it is the other way round.
    EXPECT_EQ(P::parentProfitAllowLabel(s, QStringLiteral("FOREX")), std::nullopt);
    EXPECT_EQ(P::parentMissingLabel(s, QStringLiteral("FOREX")),
              QStringLiteral("Exchange FOREX requires parent exchange settings to be configured."));
    EXPECT_EQ(P::parentMissingLabel(s, QStringLiteral("NSE")), std::nullopt);

    // The selection may hold a name in another spelling than the table does. Each one is resolved
    // to its exchange before the parent row is looked up: nse and MCX find theirs, FOREX does not.
    // The survivors keep the spelling they were selected with.
    s.selectedExchangeSettingRows = {QStringLiteral("nse"), QStringLiteral("FOREX"), QStringLiteral("MCX")};
    EXPECT_EQ(P::selectedRowsWithParentSettings(s).values(),
              (QStringList{QStringLiteral("nse"), QStringLiteral("MCX")}));

    // A parent with no settings at all is a different case from one lacking a single exchange.
    // Nothing is restricted then: FOREX becomes visible, its missing label disappears, and a
    // profit value of 1, below the former 15, is accepted. BINARY stays hidden even so.
    s.parentExchangeSettingsByExchangeId.clear();
    EXPECT_EQ(P::visibleExchangeSettingNames(s),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCXS"), QStringLiteral("FOREX")}));
    EXPECT_EQ(P::parentProfitSettingLabel(s, QStringLiteral("NSE")), std::nullopt);
    EXPECT_EQ(P::parentMissingLabel(s, QStringLiteral("FOREX")), std::nullopt);
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("1")), std::nullopt);
}

TEST(ExchangeSettingsRulesTest, RefusesValuesBelowTheParentAndPlansABulkValue) {
    const UserFormState s = exchangeSettingsFixture();
    using P = ParentExchangeSettingsUtil;
    const QString nseRefusal = QStringLiteral("Profit square off for NSE must be >= parent (15 min).");
    // The value is trimmed before it is compared, so this reads as 10 against the parent's 15.
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral(" 10 ")), nseRefusal);
    // The parent's value is an inclusive lower limit: 15 against 15 passes.
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("15")), std::nullopt);
    // Text that is no number, and an empty field, draw no refusal here. This check speaks up just
    // for a readable value below the parent's, so completeness has to be judged separately, as
    // hasCompleteRow does for the body.
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("ab")), std::nullopt);
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("")), std::nullopt);
    // Profit and time are held to separate limits. NSE's time limit is 0, so 0 passes although its
    // profit limit is 15, while MCXS refuses 19 because its time limit is 20.
    EXPECT_EQ(P::validateTimeRestriction(s, QStringLiteral("NSE"), QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(P::validateTimeRestriction(s, QStringLiteral("MCXS"), QStringLiteral("19")),
              QStringLiteral("Time restriction for MCXS must be >= parent (20 min)."));

    const TextSet rows{QStringLiteral("NSE"), QStringLiteral("FOREX"), QStringLiteral("MCXS")};
    // The arguments are the rows, the profit value, the state and the time value. Each row fails
    // for its own reason: NSE because 10 is below 15, FOREX because it has no parent row, MCXS
    // because 5 is below 20, though its profit of 10 is fine against 0.
    const ExchangeBulkApplyPlan plan = P::planBulkApply(rows, QStringLiteral("10"), s, QStringLiteral("5"));
    EXPECT_EQ(plan.rows, QStringList{});
    // The refusals are joined with line breaks, one for each failing row, in the order of the rows
    // handed in.
    EXPECT_EQ(plan.message, nseRefusal + u'\n' +
                                QStringLiteral("Exchange FOREX requires parent exchange settings to be configured.\n"
                                               "Time restriction for MCXS must be >= parent (20 min)."));
    // An absent profit value means that field is not being applied, so NSE's limit of 15 plays no
    // part. A time of 30 satisfies both 0 and 20, and the refused FOREX row does not keep the
    // other two from being planned.
    const ExchangeBulkApplyPlan timeOnly = P::planBulkApply(rows, std::nullopt, s, QStringLiteral("30"));
    EXPECT_EQ(timeOnly.rows, (QStringList{QStringLiteral("NSE"), QStringLiteral("MCXS")}));
    EXPECT_EQ(timeOnly.message, QStringLiteral("Exchange FOREX requires parent exchange settings to be configured."));
    // When every row passes there is no message at all, not an empty one. The value 60 also shows
    // that the upper end of the range is accepted.
    EXPECT_EQ(P::planBulkApply({QStringLiteral("NSE")}, QStringLiteral("60"), s, std::nullopt).message, std::nullopt);
}

TEST(ExchangeSettingsRulesTest, KeepsTheRowSelectionOnlyWhileTheRowsStayTheSame) {
    const QStringList before{QStringLiteral("NSE"), QStringLiteral("MCX")};
    const TextSet selected{QStringLiteral("mcx"), QStringLiteral("COMEX")};
    // The arguments are the present rows, the previous rows and the selection. MCXS and nse count
    // as the same two rows as NSE and MCX despite the changed order and spelling, so the selection
    // survives. COMEX is dropped because no row bears that name, and mcx keeps the spelling it was
    // selected with.
    EXPECT_EQ(ExchangeSettingRowSelection::resolve({QStringLiteral("MCXS"), QStringLiteral("nse")}, before, selected)
                  .values(),
              QStringList{QStringLiteral("mcx")});
    // One added row, FOREX, makes it a different table. The earlier choice is then given up and
    // all the rows are selected, including NSE, which had not been chosen before.
    EXPECT_EQ(ExchangeSettingRowSelection::resolve(
                  {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("FOREX")}, before, selected)
                  .values(),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("FOREX")}));
}

// Builds a row of the settings table with both minutes as raw text. Blanks and spaces are kept as
// given, so a test can describe cells that are empty or half filled in.
TextMap settingRow(const char* profit, const char* time) {
    return TextMap{{QStringLiteral("profitSquareOff"), QString::fromUtf8(profit)},
                   {QStringLiteral("timeRestriction"), QString::fromUtf8(time)}};
}

TEST(ExchangeSettingsRulesTest, DefaultsAllowedRowsFromMatchingNamesAndLeavesFilledTablesAlone) {
    TextMapMap table;
    // NSE has two blank cells, one empty and one holding a space, and NSES matches it by name with
    // just the profit filled in. COMEX is not among the allowed exchanges below.
    table.insert(QStringLiteral("NSE"), settingRow("", " "));
    table.insert(QStringLiteral("NSES"), settingRow("5", ""));
    table.insert(QStringLiteral("COMEX"), settingRow("1", "2"));
    bool changed = false;
    const TextMapMap out = ExchangeSettingDefaults::applyForAllowedExchanges(
        {QStringLiteral(" NSE "), QStringLiteral("MCX"), QString()}, table, &changed);
    EXPECT_TRUE(changed);
    // Each blank cell is filled by itself: the profit comes from the matching NSES row, and the
    // time, blank in both rows, becomes 0. An allowed exchange with no row at all, like MCX, gets
    // a new one with two zeros.
    EXPECT_EQ(out.value(QStringLiteral("NSE")), settingRow("5", "0"));
    EXPECT_EQ(out.value(QStringLiteral("MCX")), settingRow("0", "0"));
    // A row of an exchange that is not allowed is carried over untouched, and the caller's table
    // is not modified, as the next line confirms.
    EXPECT_EQ(out.value(QStringLiteral("COMEX")), settingRow("1", "2"));
    EXPECT_EQ(table.value(QStringLiteral("NSE")), settingRow("", " "));

    // The flag is still true from the first call, so the false expected below shows that the
    // function writes it on each call and does not merely set it upon a change.
    const TextMapMap again = ExchangeSettingDefaults::applyForAllowedExchanges({QStringLiteral("NSE")}, out, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(again, out);
}

TEST(ExchangeSettingsRulesTest, TradeLimitsFollowTheAllowedExchangesUntilOneIsLeftDisabled) {
    const QString master = QStringLiteral("Master");
    const TextSet now{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const TextSet before{QStringLiteral("1"), QStringLiteral("2")};
    using D = ClientTradeLimitDefaults;
    // The arguments after the flag are the exchanges allowed now, those allowed before, the trade
    // limit selection so far and the user type. The selection equalled everything allowed before,
    // so it follows along and takes in exchange 3.
    EXPECT_EQ(D::selection(false, now, before, before, master), now);
    // Here exchange 2 was allowed but left out of the selection. That counts as a deliberate
    // choice, so neither 2 nor the new exchange 3 is switched on.
    EXPECT_EQ(D::selection(false, now, before, {QStringLiteral("1")}, master), TextSet{QStringLiteral("1")});
    EXPECT_EQ(D::selection(false, now, {}, {}, QStringLiteral("Master's Client")), now);
    // Following works downwards too: with 3 no longer allowed, the full selection shrinks to 1 and
    // 2.
    EXPECT_EQ(D::selection(false, before, now, now, QStringLiteral("Client")), before);
    // With the flag set, the selection no longer grows. It is merely cut down to what is still
    // allowed: here 3 is removed, and in the next call the newly allowed 3 is not added.
    EXPECT_EQ(D::selection(true, before, {}, now, master), before);
    EXPECT_EQ(D::selection(true, now, before, before, master), before);
    // A user type without these defaults gets an empty selection whatever is allowed, in agreement
    // with applies() returning false for Admin.
    EXPECT_EQ(D::selection(false, now, {}, {}, QStringLiteral("Admin")), TextSet{});
    EXPECT_FALSE(D::applies(false, QStringLiteral("Admin")));
    EXPECT_FALSE(D::applies(true, master));
}

TEST(ExchangeAllowSeedTest, ProposesSelectableExchangesWithTheirDefaultGroups) {
    // The last value of each group marks it as a default. The options cover one default of two, no
    // default, no groups at all and several defaults.
    const QList<ExchangeAllowItem> options = {
        allowItem("1", "NSE", {{"g1", "A", true}, {"g2", "B", false}}),
        allowItem("2", "MCX", {{"g3", " B ", false}, {"g4", "C", false}}),
        allowItem("9", "BINARY"),
        allowItem("4", "COMEX"),
        allowItem("5", "CRYPTO", {{"g5", "D", true}, {"g6", "E", true}}),
    };
    const auto proposal = InitialExchangeAllowSelection::forUnselectedCreate({}, false, options, false);
    // The expectations below look inside the proposal, so the test has to stop here if there is
    // none.
    ASSERT_TRUE(proposal);
    // COMEX is left out because it has no groups to offer, while BINARY is proposed without any.
    // The order is that of the options, hence 9 before 5.
    EXPECT_EQ(proposal->selectedExchanges.values(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("5")}));
    // BINARY is selected but gets no entry in the group map, so a reader of the map must not
    // expect one for each selected exchange.
    EXPECT_EQ(proposal->groups.keys(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(proposal->groups.value(QStringLiteral("1")), QStringList{QStringLiteral("A")});
    // Neither group of MCX is a default, so the first one is taken, with its name trimmed from " B
    // " to "B".
    EXPECT_EQ(proposal->groups.value(QStringLiteral("2")), QStringList{QStringLiteral("B")});
    EXPECT_EQ(proposal->groups.value(QStringLiteral("5")), (QStringList{QStringLiteral("D"), QStringLiteral("E")}));

    // The last argument limits each exchange to a single group: of CRYPTO's two defaults, the
    // first one remains.
    const auto single = InitialExchangeAllowSelection::forUnselectedCreate({}, false, options, true);
    EXPECT_EQ(single->groups.value(QStringLiteral("5")), QStringList{QStringLiteral("D")});
    // No proposal is made when the second argument is true, when something is already selected, or
    // when no option qualifies, as with COMEX alone. The caller gets an empty result in these
    // cases, not a proposal with nothing in it.
    EXPECT_FALSE(InitialExchangeAllowSelection::forUnselectedCreate({}, true, options, false));
    EXPECT_FALSE(InitialExchangeAllowSelection::forUnselectedCreate({QStringLiteral("1")}, false, options, false));
    EXPECT_FALSE(InitialExchangeAllowSelection::forUnselectedCreate({}, false, {allowItem("4", "COMEX")}, false));
}

TEST(ExchangeAllowSeedTest, RebuildsTheAllowedExchangesOfAnEditedUser) {
    // Two options share the id 1. The rebuilt item below takes its name, groups and last field
    // from the later one, NSE2.
    const QList<ExchangeAllowItem> options = {
        allowItem("1", " NSE ", {{"g1", "A", true}}, "FUTURES"),
        allowItem("2", "MCX", {}, "FUTURES"),
        allowItem("1", "NSE2", {{"g9", "Z", true}}, "EQUITY"),
    };
    auto entry = [](qint64 id, std::optional<QString> name, bool allowed,
                    QList<UserDetailsExchangeAllowGroup> groups = {}) {
        UserDetailsExchangeAllowEntry e;
        e.exchangeId = id;
        e.exchangeName = std::move(name);
        e.isAllowed = allowed;
        e.groups = std::move(groups);
        return e;
    };
    const QList<UserDetailsExchangeAllowEntry> saved = {
        entry(7, std::nullopt, true),            // no name anywhere: dropped, key taken
        entry(1, QStringLiteral(" "), true),     // the option's name and groups
        entry(3, std::nullopt, false),           // not allowed
        entry(7, QStringLiteral("LATE"), true),  // key 7 already taken
        entry(1, QStringLiteral("AGAIN"), true), // repeated id
        entry(2, QStringLiteral("MCX"), true,
              {{5, std::nullopt, true, {}},
               {6, QStringLiteral(" Y "), true, {}},
               {5, QStringLiteral("dup"), true, {}},
               {8, QStringLiteral("off"), false, {}}}),
        entry(4, QStringLiteral(" GONE "), true, {{11, QStringLiteral("G"), true, {}}}),
    };
    const QList<ExchangeAllowItem> items = EditExchangeAllowSeedUtil::confirmedItems(options, saved);
    // Seven entries come down to three: both for id 7 and the one for id 3 drop out, and the
    // second entry for id 1 is ignored. The size is asserted first because the next lines index
    // the list.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], allowItem("1", "NSE2", {{"g9", "Z", true}}, "EQUITY"));
    // Saved groups take precedence where there are some. A group without a name shows its id, " Y
    // " is trimmed, the second group with id 5 and the one not allowed are left out, and none is
    // marked as a default.
    EXPECT_EQ(items[1], allowItem("2", "MCX", {{"5", "5", false}, {"6", "Y", false}}, "FUTURES"));
    // An exchange that the options no longer offer is still kept under its saved name, with the
    // last field empty, since there is no option to take it from.
    EXPECT_EQ(items[2], allowItem("4", "GONE", {{"11", "G", false}}, ""));
    EXPECT_TRUE(EditExchangeAllowSeedUtil::confirmedItems(options, {}).isEmpty());

    // Ids are compared after trimming. The first option matches but has a blank name, so the
    // search goes on to the next one with the same id.
    EXPECT_EQ(EditExchangeAllowSeedUtil::exchangeNameForId(2, {allowItem(" 2 ", " "), allowItem("2", " MCX ")}),
              QStringLiteral("MCX"));
    // The id 0 finds nothing even though an option carries it, so zero stands for no exchange
    // here.
    EXPECT_EQ(EditExchangeAllowSeedUtil::exchangeNameForId(0, {allowItem("0", "ZERO")}), std::nullopt);
    EXPECT_EQ(EditExchangeAllowSeedUtil::exchangeNameForId(3, {allowItem("x", "NSE")}), std::nullopt);
}

TEST(ExchangeSettingsBodyTest, SendsCompleteRowsOfAllowedExchangesUnderTheirIds) {
    TextMapMap table;
    // The rows cover the ways a row can pass or fail: spaces around a number, a blank time, a
    // profit above 60, a blank row beside a filled one with a trailing S, and a row whose exchange
    // has no usable id.
    table.insert(QStringLiteral("NSE"), settingRow(" 7 ", "60"));
    table.insert(QStringLiteral("MCX"), settingRow("5", ""));
    table.insert(QStringLiteral("FOREX"), settingRow("61", "0"));
    table.insert(QStringLiteral("CRYPTO"), settingRow("", ""));
    table.insert(QStringLiteral("CRYPTOS"), settingRow("3", "4"));
    table.insert(QStringLiteral("USSTOCKS"), settingRow("1", "2"));
    const QList<ExchangeSettingOption> options = {{31, QStringLiteral("US-STOCK")}, {40, QStringLiteral("CRYPTO")}};
    const QList<ExchangeAllowItem> exchanges = {
        allowItem("1", "NSE"),     allowItem("2", "MCX"),    allowItem("3", "FOREX"), allowItem("9", "BINARY"),
        allowItem("x", "USSTOCK"), allowItem("0", "CRYPTO"), allowItem("5", "COMEX"),
    };
    const ExchangeSettingsSectionRequest body = ExchangeSettingsSectionPayload::build(exchanges, options, table);
    // NSE goes out as 7 and 60. MCX lacks its time, FOREX exceeds the limit with 61, and BINARY
    // and COMEX have no row. USSTOCK has the unreadable id "x", so the option US-STOCK supplies
    // 31. CRYPTO has id 0, so 40 comes from its option, and its values come from CRYPTOS because
    // its own row is blank.
    EXPECT_EQ(body.exchanges,
              (QList<ExchangeSettingsExchangePayload>{{1, 7, 60, true}, {31, 1, 2, true}, {40, 3, 4, true}}));
    const QJsonObject json = body.toJson();
    EXPECT_EQ(json.keys(), QStringList{QStringLiteral("payload")});
    // The minutes are sent as numbers although the table holds them as text, and the time travels
    // under the key sl_limit_time_restriction.
    const QJsonObject first = json[QStringLiteral("payload")][QStringLiteral("exchanges")].toArray().first().toObject();
    EXPECT_EQ(
        first,
        (QJsonObject{
            {"exchange_id", 1}, {"profit_square_off", 7}, {"sl_limit_time_restriction", 60}, {"is_allowed", true}}));

    // A complete row needs two whole numbers from 0 to 60, both ends included and spaces ignored.
    // A negative number or a fraction makes it incomplete.
    EXPECT_TRUE(ExchangeSettingsSectionPayload::hasCompleteRow(settingRow("0", " 60 ")));
    EXPECT_FALSE(ExchangeSettingsSectionPayload::hasCompleteRow(settingRow("-1", "5")));
    EXPECT_FALSE(ExchangeSettingsSectionPayload::hasCompleteRow(settingRow("1.5", "5")));
    // The row is found through the trailing S and returned even though it is incomplete. When
    // nothing matches, the answer is a row with both fields blank, so callers can read the two
    // keys either way.
    EXPECT_EQ(ExchangeSettingsSectionPayload::rowForExchange(table, QStringLiteral("MCXS")), settingRow("5", ""));
    EXPECT_EQ(ExchangeSettingsSectionPayload::rowForExchange(table, QStringLiteral("OTHERS")), settingRow("", ""));
}

TEST(MasterSymbolBrokerageTest, CarriesTheExchangeAmountDownByTheAppliedRule) {
    const TextSet applied{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    // Symbol 1 is absent from the applied set, 2 lies above the amount of 25 used below, 3 lies
    // below it, 4 is not a number and 5 has no value at all.
    const TextMap turnover{{QStringLiteral("1"), QStringLiteral("30")},
                           {QStringLiteral("2"), QStringLiteral("30")},
                           {QStringLiteral("3"), QStringLiteral("20")},
                           {QStringLiteral("4"), QStringLiteral("ab")}};
    const TextMap lot{{QStringLiteral("1"), QStringLiteral("9")}};
    const QStringList ids{QStringLiteral(" 1 "), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"),   QStringLiteral("5"), QStringLiteral("  ")};

    const MasterSymbolBrokerageResult byTurnover = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QStringLiteral("4"), ids, turnover, QStringLiteral(" 25 "), QStringLiteral("Turnover Wise"));
    // A symbol outside the applied set simply takes the exchange's amount, so symbol 1 falls from
    // 30 to 25. For an applied symbol the amount acts as a floor: 30 stays, 20 rises to 25, and an
    // unreadable or absent value becomes 25.
    EXPECT_EQ(byTurnover.turnoverBySymbol, (TextMap{{QStringLiteral("1"), QStringLiteral("25")},
                                                    {QStringLiteral("2"), QStringLiteral("30")},
                                                    {QStringLiteral("3"), QStringLiteral("25")},
                                                    {QStringLiteral("4"), QStringLiteral("25")},
                                                    {QStringLiteral("5"), QStringLiteral("25")}}));
    EXPECT_EQ(byTurnover.lotBySymbol, lot);
    // Symbols whose value did not change, such as 2, count as handled as well. The blank id is
    // skipped.
    EXPECT_EQ(byTurnover.handledSymbolIds.values(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")}));

    const MasterSymbolBrokerageResult both = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QStringLiteral("4"), ids, turnover, QString(), QStringLiteral("Both"));
    // Under Both, an empty amount leaves its side alone, so turnover is unchanged while the lot
    // amount is still carried down. Symbol 1 is not applied, so its 9 is replaced by the smaller
    // 4.
    EXPECT_EQ(both.turnoverBySymbol, turnover);
    EXPECT_EQ(both.lotBySymbol.value(QStringLiteral("1")), QStringLiteral("4"));
    EXPECT_EQ(both.lotBySymbol.value(QStringLiteral("5")), QStringLiteral("4"));

    const MasterSymbolBrokerageResult letters = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QString(), ids, turnover, QStringLiteral("abc"), QStringLiteral("Turnover Wise"));
    // An amount that is no number is still copied to a symbol outside the applied set, but it
    // cannot serve as a floor. The applied symbols therefore keep what they have, and 5 gets no
    // entry.
    EXPECT_EQ(letters.turnoverBySymbol.value(QStringLiteral("1")), QStringLiteral("abc"));
    EXPECT_EQ(letters.turnoverBySymbol.value(QStringLiteral("3")), QStringLiteral("20"));
    EXPECT_FALSE(letters.turnoverBySymbol.contains(QStringLiteral("5")));

    const MasterSymbolBrokerageResult none = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QStringLiteral("4"), {}, turnover, QStringLiteral("25"), QStringLiteral("Both"));
    // Without symbols both maps come back as they went in and nothing counts as handled.
    EXPECT_EQ(none, (MasterSymbolBrokerageResult{lot, {}, turnover}));
}

TEST(ExchangeNameRulesTest, MatchesReducedNamesWithAnOptionalTrailingS) {
    struct Row {
        const char* a;
        const char* b;
        bool match;
    };
    // Case, spaces and punctuation are ignored and one trailing S may differ. MCXSS has two, so it
    // does not match MCX, and any other extra letter, as in NSEX, sets the names apart.
    const QList<Row> rows = {
        {"USSTOCK", "USSTOCKS", true}, {" nse ", "NSE", true},
        {"CE/PE", "cepe", true},       {"CRYPTOS", "crypto", true},
        {"MCX", "MCXSS", false},       {"NSE", "BSE", false},
        {"NSE", "NSEX", false},        {"GIFT-NIFTY", "GIFTNIFTY", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(row.a, row.b).toStdString());
        EXPECT_EQ(ExchangeNameRules::exchangeNamesMatch(QString::fromUtf8(row.a), QString::fromUtf8(row.b)), row.match);
        // The match must not depend on which name comes first, so each pair is tried both ways.
        EXPECT_EQ(ExchangeNameRules::exchangeNamesMatch(QString::fromUtf8(row.b), QString::fromUtf8(row.a)), row.match);
    }
    EXPECT_TRUE(ExchangeNameRules::isBinaryExchangeAllowName(QStringLiteral(" binary ")));
    // The binary check ignores case and spaces but, unlike the name match, does not tolerate a
    // trailing S.
    EXPECT_FALSE(ExchangeNameRules::isBinaryExchangeAllowName(QStringLiteral("BINARYS")));

    UserFormState s;
    s.exchangeSettingOptions = {{5, QStringLiteral("NSE")}, {6, QStringLiteral("BINARY")}, {7, QStringLiteral("MCX")}};
    // The selection may mix ids and names: 6 picks BINARY by its id, and nses picks NSE by its
    // name. Both resolve to items, but BINARY is left out of the names.
    s.selectedExchanges = {QStringLiteral("6"), QStringLiteral("nses")};
    EXPECT_EQ(UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(s), QStringList{QStringLiteral("NSE")});
    EXPECT_EQ(UserFormStateExchangeGetters::resolveAllowedExchangeItems(s).size(), 2);
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("NSE")), 5);
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("MCX")), 7);
    s.confirmedAllowedExchanges = {allowItem("x", "MCX")};
    // A confirmed MCX now exists, but its id is unreadable. The result is no id at all; the
    // option's 7 is not used as a fallback.
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("MCX")), std::nullopt);
    // A trade setting can supply the id that the confirmed entry lacks. Its name MCXS matches MCX
    // through the trailing S.
    s.brokerageTradeSettings = {exchangeSetting(8, "MCXS", "LOT")};
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("MCX")), 8);
}

} // namespace
} // namespace brakenvale
