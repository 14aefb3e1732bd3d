// The review before a user is submitted, as rows: which sections each kind shows, and what they
// read from the validated draft against the wizard's own fields.
#include "features/user_wizard/presentation/desktop/profile_summary_rows.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using Kind = SummaryBlock::Kind;

// Builds an allowed exchange with one inner entry whose id is made from the exchange's: id "1"
// gives "g1". Tests that do not care about the market get "FUTURES".
ExchangeAllowItem summaryItem(const char* id, const char* name, const char* market = "FUTURES") {
    return {QLatin1String(id),
            QLatin1String(name),
            {{QStringLiteral("g") + QLatin1String(id), QStringLiteral("A"), true}},
            QLatin1String(market)};
}

// Builds the state of a wizard for one kind of user. With withDraft it also gets a draft that has
// no sections yet, so the summary takes the draft as its source while values the draft lacks still
// come from the wizard's fields.
UserFormState summaryState(const char* kind, bool withDraft = false) {
    UserFormState s;
    s.userType = QLatin1String(kind);
    s.stepTitles = UserFormState::getStepTitles(s.userType);
    if (withDraft) {
        s.draftId = QStringLiteral("d1");
        s.draftPreview = UserCreateDraft{};
    }
    return s;
}

// Needs a state made with withDraft, since it writes into the draft without checking that there is
// one. It appends and does not replace, so a test adds a key once.
void addDraftSection(UserFormState& s, const char* key, const QJsonObject& payload) {
    UserCreateDraftSection section;
    section.sectionKey = QLatin1String(key);
    section.payload = payload;
    s.draftPreview->sections.append(section);
}

// Returns a pointer into the list it was given, or null when no title matches. The caller has to
// keep that list in a variable; with a temporary the pointer would dangle after the call.
const SummarySection* findSection(const QList<SummarySection>& sections, const char* title) {
    for (const SummarySection& section : sections)
        if (section.title == QLatin1String(title))
            return &section;
    return nullptr;
}

TEST(ProfileSummaryRowsTest, SectionsFollowTheKindAndTheSource) {
    const QString mark = QString::fromUtf8(ProfileSummaryRows::kPasswordMark);
    struct Row {
        const char* name;
        UserFormState state;
        QStringList titles;
    };
    UserFormState mastersClient = summaryState("Master's Client");
    // The selected id and the key of the label map have to be the same text, "11", for the master
    // to be found by name.
    mastersClient.selectedMaster = QStringLiteral("11");
    mastersClient.masterLabelsById.insert(QStringLiteral("11"), QStringLiteral("M11 (Meera)"));
    UserFormState clientWithBroker = summaryState("Client");
    // A broker id is what sets this client apart from a plain one, and it is enough to add the
    // last section even with no label known for it.
    clientWithBroker.brokerUserId = QStringLiteral("5");
    Row rows[] = {
        {"an administrator: details and triggers only",
         summaryState("Admin"),
         {"Personal Details", "Trigger Settings"}},
        {"a Master's Client opens with its master and has no sharing",
         mastersClient,
         {"Master", "Personal Details", "Exchange Allowed", "High Low Between Trade Limit", "Trigger Settings"}},
        {"a client with a broker shows the broker section",
         clientWithBroker,
         {"Personal Details", "Profit & Loss Sharing Details", "Exchange Allowed", "High Low Between Trade Limit",
          "Trigger Settings", "Broker Settings"}},
        {"a local Master has no spread section",
         summaryState("Master"),
         {"Personal Details", "Profit & Loss Sharing Details", "Exchange Allowed", "Exchange Setting",
          "High Low Between Trade Limit", "Trigger Settings"}},
        {"a Master from its draft ends with spread",
         summaryState("Master", true),
         {"Personal Details", "Profit & Loss Sharing Details", "Exchange Allowed", "Exchange Setting",
          "High Low Between Trade Limit", "Trigger Settings", "Spread Settings"}},
    };
    // Whole lists are compared, so a section in the wrong place fails as well as a missing or
    // extra one. The two Master rows differ just in the draft, which accounts for the added spread
    // section.
    for (const Row& row : rows)
        EXPECT_EQ(ProfileSummaryRows::sectionTitles(row.state), row.titles) << row.name;

    // Brokerage and equity sections follow the markets of the allowed exchanges.
    UserFormState trading = summaryState("Master");
    // The same two exchanges are entered as confirmed, as offered and as selected, so the sections
    // do not depend on which of these lists is read.
    trading.confirmedAllowedExchanges = {summaryItem("1", "NSE", "EQUITY"), summaryItem("2", "MCX")};
    trading.exchangeAllowItems = trading.confirmedAllowedExchanges;
    trading.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // Gives each exchange a trade setting of its own market, one equity and one futures. The
    // checks below look for two titles and leave the rest of the list open.
    for (const auto& [id, name, market] : {std::tuple{1, "NSE", "EQUITY"}, std::tuple{2, "MCX", "FUTURES"}}) {
        TradeSetting setting;
        setting.exchangeId = id;
        setting.exchange = QLatin1String(name);
        setting.marketKind = QLatin1String(market);
        trading.brokerageTradeSettings.append(setting);
    }
    const QStringList titles = ProfileSummaryRows::sectionTitles(trading);
    EXPECT_TRUE(titles.contains(QStringLiteral("Brokerage Settings")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Equity Settings")));

    // Personal details: password marks, never the password; the draft's line always marked.
    UserFormState admin = summaryState("Admin");
    admin.name = QStringLiteral("Asha");
    admin.password = QStringLiteral("secret");
    // Each line is a row of labelled boxes, under the form's own field names.
    const auto lines = [](const SummarySection& section) {
        QList<QList<QStringList>> out;
        for (const SummaryBlock& block : section.blocks) {
            // A non-fatal check is used because the fatal ones return from the function without a
            // value, which does not compile in a lambda that returns a list.
            EXPECT_EQ(block.kind, SummaryBlock::Kind::labelledBoxes);
            out << block.rows;
        }
        return out;
    };
    // The typed password shows as the mark and must not appear as "secret". The confirmation was
    // left empty, so its box shows a dash and not a mark, which makes the difference visible
    // before submitting.
    const SummarySection local = ProfileSummaryRows::personalDetails(admin);
    EXPECT_EQ(lines(local), (QList<QList<QStringList>>{{{"Name", "Asha"}, {"Username", "-"}},
                                                       {{"Password", mark}, {"Confirm Password", "-"}},
                                                       {{"Allowed Device for login", "-"}}}))
        << "an empty password shows a dash";
    // This draft is for a client whose name differs from the local fields: "Ravi" comes from the
    // section, while the username is absent there and falls back to "localname". No password was
    // typed, yet the draft's password line shows the mark.
    UserFormState drafted = summaryState("Client", true);
    drafted.username = QStringLiteral("localname");
    drafted.investorPasswordEnabled = true;
    drafted.investorPassword = QStringLiteral("  ");
    // A client's section carries its devices as "allow_device", its cut-off and remark too.
    addDraftSection(drafted, "personal_details",
                    QJsonObject{{"name", "Ravi"},
                                {"credit", 5000},
                                {"leverage", ""},
                                {"allow_device", 2},
                                {"cutoff_pct", 60},
                                {"remark", "Desk seven"}});
    // Numbers in the payload come out as plain text, 5000 as "5000", and the empty leverage as a
    // dash. Two spaces as investor password count as blank, so that box is left out and the remark
    // stays last.
    const SummarySection fromDraft = ProfileSummaryRows::personalDetails(drafted);
    EXPECT_EQ(lines(fromDraft), (QList<QList<QStringList>>{{{"Name", "Ravi"}, {"Username", "localname"}},
                                                           {{"Password", mark}},
                                                           {{"Credit", "5000"}, {"Leverage", "-"}},
                                                           {{"Cut Off (%)", "60"}, {"Allowed Device for login", "2"}},
                                                           {{"Remark", "Desk seven"}}}))
        << "a missing username is the typed one; a blank investor password shows no box";
    // Once it holds real text, the investor password gets a line of its own at the end, again as
    // the mark and not as "inv".
    drafted.investorPassword = QStringLiteral("inv");
    EXPECT_EQ(ProfileSummaryRows::personalDetails(drafted).blocks.last().rows,
              (QList<QStringList>{{"Investor Password", mark}}));

    // A Master's shown sharing is as typed, as a client's is (not the downline's rest).
    UserFormState master = summaryState("Master");
    // The upper share is set so that a sharing worked out from both numbers would show; the row
    // must still read the typed "30".
    master.upperPlSharePct = 20;
    master.plSharing = QStringLiteral("30");
    // The sections are kept while a section found in them is read.
    const auto sections = ProfileSummaryRows::sections(master);
    const SummarySection* sharing = findSection(sections, "Profit & Loss Sharing Details");
    ASSERT_TRUE(sharing);
    EXPECT_EQ(sharing->blocks[0].rows[0], (QStringList{"PL Sharing", "30"}));
    // The same state is turned into a client with its numbers kept, so the second reading differs
    // from the first in the kind of user alone.
    master.userType = QStringLiteral("Client");
    const auto clientSections = ProfileSummaryRows::sections(master);
    // The pointer now moves to the second list. Both lists stay in scope to the end of the test,
    // so neither reading uses a freed section.
    sharing = findSection(clientSections, "Profit & Loss Sharing Details");
    ASSERT_TRUE(sharing);
    EXPECT_EQ(sharing->blocks[0].rows[0], (QStringList{"PL Sharing", "30"}));
}

TEST(ProfileSummaryRowsTest, DraftValuesFallBackToTheWizardsFieldsAndUnknownIdsAreNamed) {
    UserFormState s = summaryState("Master", true);
    s.confirmedAllowedExchanges = {summaryItem("1", "NSE"), summaryItem("2", "MCX")};
    s.exchangeAllowItems = s.confirmedAllowedExchanges;
    // Typed settings are kept under the exchange's name, while the draft below uses its id. The
    // two meet through the allowed exchanges, where id 1 is "NSE".
    s.exchangeSettingTableData.insert(QStringLiteral("NSE"),
                                      TextMap{{QStringLiteral("profitSquareOff"), QStringLiteral("7")},
                                              {QStringLiteral("timeRestriction"), QStringLiteral("")}});
    // For NSE the null gives way to the typed "7", while the draft's 9 is used where the typed
    // time restriction is empty. MCX has 4 from the draft and nothing from either side for the
    // other cell, hence the dash.
    addDraftSection(s, "exchange_settings",
                    QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                     {"profit_square_off", QJsonValue::Null},
                                                                     {"sl_limit_time_restriction", 9}},
                                                         QJsonObject{{"exchange_id", 2}, {"profit_square_off", 4}}}}});
    const SummarySection settings = ProfileSummaryRows::exchangeSettings(s);
    ASSERT_EQ(settings.blocks[0].kind, Kind::table);
    EXPECT_EQ(settings.blocks[0].rows, (QList<QStringList>{{"NSE", "7", "9"}, {"MCX", "4", "-"}}))
        << "a null draft value shows what was typed";

    // An id is trimmed before it is looked up: " 77 " is not among the allowed exchanges and
    // becomes "Exchange 77" without the spaces. A blank id gives a dash and not the word
    // "Exchange" alone.
    struct Id {
        const char* id;
        const char* label;
    } ids[] = {{"2", "MCX"}, {" 77 ", "Exchange 77"}, {"  ", "-"}};
    for (const Id& id : ids)
        EXPECT_EQ(ProfileSummaryRows::exchangeNameForId(s, QLatin1String(id.id)), QLatin1String(id.label)) << id.id;

    // High-low: the text "true" is not on, and with nothing on the local choice decides.
    s.selectedTradeLimits = {QStringLiteral("2")};
    addDraftSection(s, "high_low_trade_limit",
                    QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_enabled", "true"}}}}});
    // The draft lists exchange 1, but with a text in place of a JSON true, so it switches nothing
    // on. The local choice of exchange 2 then decides: NSE off, MCX on.
    EXPECT_EQ(ProfileSummaryRows::highLowLimits(s).blocks[0].chips,
              (QList<std::pair<QString, bool>>{{"NSE", false}, {"MCX", true}}));

    // Spread: a chosen file shows its name alone; draft symbols count as imported.
    s.spreadSettingFiles.insert(QStringLiteral("NSE"), QStringLiteral("/tmp/spreads/nse.csv"));
    // Three entries name exchange 2, and the fourth is a string and not an object. It is passed
    // over, which is why the count for MCX is 3 and not 4.
    addDraftSection(s, "spread_settings",
                    QJsonObject{{"symbols", QJsonArray{QJsonObject{{"exchange_id", 2}}, QJsonObject{{"exchange_id", 2}},
                                                       QJsonObject{{"exchange_id", 2}}, QString("junk")}}});
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // The two rows show both sources side by side. NSE has a chosen file, cut from its full path
    // to "nse.csv", and no symbol count; MCX has no file and takes its state and count from the
    // draft.
    EXPECT_EQ(ProfileSummaryRows::spread(s).blocks[0].rows,
              (QList<QStringList>{{"NSE", "nse.csv", "CSV selected", "-"}, {"MCX", "-", "Imported", "3"}}));
}

TEST(ProfileSummaryRowsTest, TriggerLabelsAndBrokerFeesReadTheDraftLeniently) {
    UserFormState s = summaryState("Client", true);
    // A single known definition, so a label of "Close Only" can be traced to it by its id, 5, or
    // by its wording.
    TriggerSettingDefinition close;
    close.id = 5;
    close.key = QStringLiteral("close_only");
    close.label = QStringLiteral("Close Only");
    s.adminTriggerDefinitions = {close};
    // The rows follow the order in which a label is looked for: the entry's own label, trimmed;
    // then the definition with its id, even under another key; then a definition matching the key;
    // and last the key itself, split into words and capitalised. A key made of separators alone
    // leaves no words and gives a dash.
    struct Label {
        QJsonObject entry;
        const char* label;
    } labels[] = {
        {QJsonObject{{"key", "x"}, {"label", " Given "}}, "Given"},
        {QJsonObject{{"key", "other"}, {"definition_id", 5}}, "Close Only"},
        {QJsonObject{{"key", "Close Only"}}, "Close Only"},
        {QJsonObject{{"key", "auto square-off"}}, "Auto Square Off"},
        {QJsonObject{{"key", " - - "}}, "-"},
    };
    for (const Label& row : labels)
        EXPECT_EQ(ProfileSummaryRows::triggerLabel(s, row.entry.value(u"key").toString(), row.entry),
                  QLatin1String(row.label))
            << row.label;
    // No definition is known for "bet_lock", so its label is built from the key as "Bet Lock". The
    // second entry's value is a text and not a JSON true, so it is left out.
    addDraftSection(s, "trigger_settings",
                    QJsonObject{{"settings", QJsonArray{QJsonObject{{"key", "bet_lock"}, {"value", true}},
                                                        QJsonObject{{"key", "view_only"}, {"value", "true"}}}}});
    EXPECT_EQ(ProfileSummaryRows::enabledTriggerLabels(s, true), QStringList{QStringLiteral("Bet Lock")})
        << "the text true is off";

    // "0" counts as no broker, just like an empty id, and gives an empty label. An id without a
    // known label, such as 5, still shows as "ID 5", so a chosen broker does not vanish from the
    // summary.
    struct Broker {
        const char* id;
        const char* label;
    } brokers[] = {{"0", ""}, {"", ""}, {"5", "ID 5"}, {"6", "B6 (Bina)"}};
    s.brokerLabelsById.insert(QStringLiteral("6"), QStringLiteral("B6 (Bina)"));
    for (const Broker& row : brokers) {
        s.brokerUserId = QLatin1String(row.id);
        EXPECT_EQ(ProfileSummaryRows::brokerLabel(s), QLatin1String(row.label)) << row.id;
    }

    // The draft's "default" fee row comes first; an exchange with symbols gives one row per symbol.
    addDraftSection(
        s, "client_broker_fees",
        QJsonObject{{"broker_user_id", "6"},
                    {"default", QJsonObject{{"broker_per_cr", 10}}},
                    {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                         {"symbols", QJsonArray{QJsonObject{{"symbol_id", 501}},
                                                                                QJsonObject{{"symbol_id", 502}}}}}}}});
    // The loop above ended with broker "6" in the state, and the draft names the same one, so the
    // heading reads the same whichever of them is used.
    const SummarySection fees = ProfileSummaryRows::broker(s);
    // The first block is the line naming the broker and the second holds the fee rows; the indexes
    // below depend on both being there.
    ASSERT_EQ(fees.blocks.size(), 2);
    EXPECT_EQ(fees.blocks[0].text, QStringLiteral("Broker: B6 (Bina)"));
    QStringList names;
    for (const QStringList& row : fees.blocks[1].rows)
        names.append(row.first());
    // Exchange 2 has two symbols and therefore gets two rows and none of its own. The symbols have
    // ids but no names in the draft, so the rows are labelled by id.
    EXPECT_EQ(names, (QStringList{"Default", "Symbol 501", "Symbol 502"}));
    EXPECT_EQ(fees.blocks[1].rows[0].mid(1), (QStringList{"-", "-", "-"})) << "nothing applied for no exchange";

    // Blank parts are skipped, so "2.5" and a space stay "2.5", and two empty parts give a dash
    // and not 0. Text that is not a number is skipped too: "x" and "1" give "1". Whole sums show
    // no decimals, as with 250 and 50 giving "300".
    struct Sum {
        const char* a;
        const char* b;
        const char* sum;
    } sums[] = {{"250", "50", "300"}, {"2.5", " ", "2.5"}, {"", "", "-"}, {"x", "1", "1"}};
    for (const Sum& row : sums)
        EXPECT_EQ(ProfileSummaryRows::sumValues(QLatin1String(row.a), QLatin1String(row.b)), QLatin1String(row.sum));
}

} // namespace
} // namespace brakenvale
