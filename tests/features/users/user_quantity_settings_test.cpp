// A user's script quantity settings: the rows of one group with the user's saved values, the
// writes in batches, the symbol filter, the refusals and the live patches.
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_exchange_symbols.h"
#include "features/user_details/presentation/user_quantity_settings_bloc.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Turns a JSON array literal into the object list the readers take. An item that is not an object
// becomes an empty object, and text that does not parse gives an empty list, so a typing slip in a
// literal shows as missing records, not as a parse error.
QList<QJsonObject> quantityObjects(const char* text) {
    QList<QJsonObject> out;
    for (const QJsonValue& item : QJsonDocument::fromJson(QByteArray(text)).array())
        out.append(item.toObject());
    return out;
}

// Builds a row of exchange 3, group 7 with fixed limits, so a test names only what it varies. The
// id repeats those two numbers as text: quantityRow(101, "GOLD", "LOT") gets "3::7::101::GOLD",
// the form in which the bloc tests select rows. Changing exchangeId or groupId here means changing
// the id pattern too.
UserQuantitySetting quantityRow(qint64 symbolId, const char* symbol, const char* type, const char* title = "") {
    UserQuantitySetting row;
    row.exchangeId = 3;
    row.groupId = 7;
    row.symbolId = symbolId;
    row.symbol = QString::fromUtf8(symbol);
    row.title = QString::fromUtf8(title);
    row.type = QString::fromUtf8(type);
    row.quantityMax = 100;
    row.breakQuantity = 10;
    row.lotMax = 5;
    row.breakUpLot = 1;
    row.id = QStringLiteral("3::7::%1::%2").arg(symbolId).arg(row.symbol);
    return row;
}

// The parameters are user, exchange, group id and group name. Group names are compared trimmed and
// without regard to case, so " Large " and "large" both answer to "LARGE". Numbers may arrive as
// text, and the symbol id under either spelling of its key.
TEST(UserQuantitySettingsReaders, RowsOfTheChosenGroup) {
    const QJsonObject data = jsonObject(R"({"exchanges":[
        {"exchange_id":3,"groups":[
            {"group_id":7,"group_name":" Large ","symbols":[{"symbol_id":101,"symbol":"GOLD","quantity_max":"12"},
                                                           {"symbolId":"102","symbol":"SILVER","type":""},3]},
            {"group_id":8,"group_name":"large","symbols":[{"symbol_id":201,"symbol":"ZINC","type":" quantity "}]}]},
        {"exchange_id":4,"groups":[{"group_id":7,"symbols":[{"symbol_id":9}]}]}]})");
    // Flattens each row to id, type and maximum, so that one list comparison checks the choice of
    // group, the order of the rows and the defaults together.
    const auto symbolsOf = [&data](GetUserQuantitySettingsParams params) {
        QStringList out;
        for (const UserQuantitySetting& row : UserQuantitySettingsReaders::rowsForGroup(data, params))
            out.append(row.id + u'|' + row.type + u'|' + QString::number(row.quantityMax));
        return out;
    };
    // GOLD has no type and reads as LOT, while the empty type of SILVER stays empty. SILVER also
    // lacks a maximum and gets 0, and the bare 3 in the symbol list gives no row.
    EXPECT_EQ(symbolsOf({"5", 3, 7, ""}), (QStringList{"3::7::101::GOLD|LOT|12", "3::7::102::SILVER||0"}));
    EXPECT_EQ(symbolsOf({"5", 3, 0, "LARGE"}), (QStringList{"3::7::101::GOLD|LOT|12", "3::7::102::SILVER||0"}))
        << "the first group in reply order wins";
    // Id 8 belongs to the ZINC group, yet the rows are those of group 7: its name matches and it
    // comes first in the reply, so the id does not narrow a name that fits two groups.
    EXPECT_EQ(symbolsOf({"5", 3, 8, "Large"}), (QStringList{"3::7::101::GOLD|LOT|12", "3::7::102::SILVER||0"}));
    // With an empty name the id alone decides, and " quantity " is trimmed and raised to QUANTITY.
    EXPECT_EQ(symbolsOf({"5", 3, 8, ""}), (QStringList{"3::8::201::ZINC|QUANTITY|0"}));
    // A blank name with id 0 chooses nothing; it does not mean the first group or all of them.
    EXPECT_TRUE(symbolsOf({"5", 3, 0, " "}).isEmpty());
    // Exchange 9 is not in the reply. Group 7 exists under two other exchanges, but a group id
    // counts only within its own exchange.
    EXPECT_TRUE(symbolsOf({"5", 9, 7, ""}).isEmpty());
}

// A title that is not blank wins, trimmed. Otherwise the symbol loses an ending "FUT" in any
// letter case, unless nothing would be left, which is why "FUT" stays whole. Only those three
// letters go: "Nifty fut" keeps its space and shows as "Nifty ".
TEST(UserQuantitySettingsReaders, DisplaySymbolsAndFilterOptions) {
    struct Case {
        const char* symbol;
        const char* title;
        const char* shown;
    };
    const Case cases[] = {{"CRUDEFUT", "  ", "CRUDE"},
                          {"FUT", "", "FUT"},
                          {"Nifty fut", "", "Nifty "},
                          {"GOLD", " Gold Mini ", "Gold Mini"},
                          {" ", "", ""}};
    QList<UserQuantitySetting> rows;
    for (const Case& c : cases) {
        rows.append(quantityRow(1, c.symbol, "LOT", c.title));
        EXPECT_EQ(rows.last().displaySymbol(), QString::fromUtf8(c.shown)) << c.symbol;
    }
    // A second row that shows as CRUDE. Six rows then give five filter options in row order: the
    // blank row adds none, and CRUDE appears twice because the options are not made unique.
    rows.append(quantityRow(2, "CRUDEFUT", "LOT"));
    EXPECT_EQ(userQuantitySettingsMetadata(rows).symbols, (QStringList{"CRUDE", "FUT", "Nifty ", "Gold Mini", "CRUDE"}))
        << "no empty text; a repeated text once per row";
}

// Three sources are laid over the same rows: the user's saved records, the entries just sent, and
// the records the server returns for a write. Rows are matched by exchange, group and symbol id,
// so a record may carry another symbol text and still find its row.
TEST(UserQuantitySettingsReaders, SavedValuesWrittenEntriesAndRecordsOverTheRows) {
    const QList<UserQuantitySetting> rows{quantityRow(101, "GOLD", "LOT"), quantityRow(102, "SILVER", "LOT")};
    const auto saved = UserQuantitySettingsReaders::profilePatches(
        quantityObjects(R"([{"exchange_id":3,"group_id":7,"symbol_id":101,"lot_max":"9.9","type":"quantity"},
                            {"exchange_id":4,"group_id":7,"symbol_id":102,"lot_max":1},
                            {"exchange_id":3,"group_id":7,"symbol_id":null,"symbolId":"102","symbol":" SILVERM "}])"),
        {"5", 3, 7, ""});
    const QList<UserQuantitySetting> patched = UserQuantitySettingsReaders::applyPatches(rows, saved);
    // The text "9.9" is cut to 9, not rounded to 10.
    EXPECT_EQ(patched[0].lotMax, 9);
    EXPECT_EQ(patched[0].quantityMax, 0) << "a saved record without a maximum lays 0";
    EXPECT_EQ(patched[0].type, QStringLiteral("QUANTITY"));
    EXPECT_EQ(patched[1].symbol, QStringLiteral("SILVERM"));
    // The row started with 5. Its own record names no lot maximum, so 0 is laid, just as for the
    // missing maximum above. That record is found through "symbolId", because a null "symbol_id"
    // counts as absent.
    EXPECT_EQ(patched[1].lotMax, 0) << "the other exchange's record is not laid";
    EXPECT_EQ(UserQuantitySettingsReaders::profilePatches(
                  quantityObjects(R"([{"exchange_id":4,"group_id":7,"symbol_id":102,"lot_max":1}])"), {"5", 0, 7, ""})
                  .size(),
              1)
        << "without an exchange every exchange's record counts";

    // The four numbers of an entry are quantity maximum, lot maximum, break quantity and break-up
    // lot, in that order. The first entry therefore asks for a lot maximum of 2, the second for 6.
    const QList<UpdateUserQuantitySettingEntry> sent{{3, 7, 101, "LOT", 1, 2, 3, 4}, {3, 7, 102, "LOT", 5, 6, 7, 8}};
    const QList<UserQuantitySetting> merged = UserQuantitySettingsReaders::mergeUpdated(
        rows, quantityObjects(R"([{"exchange_id":3,"group_id":7,"symbol_id":102,"lot_max":60},
                                  {"exchange_id":3,"group_id":0,"symbol_id":101,"lot_max":99}])"),
        sent);
    EXPECT_EQ(merged[0].lotMax, 2) << "a record of group 0 is ignored; the sent entry applies";
    EXPECT_EQ(merged[1].lotMax, 60) << "a stored record replaces the sent entry";
    // With nothing stored and nothing sent, the rows come back unchanged.
    EXPECT_EQ(UserQuantitySettingsReaders::mergeUpdated(rows, {}, {}), rows);
}

// A reply passes only with a good status and a "success" that is the boolean true; the text "true"
// is refused. The reply's own trimmed message is preferred. Without one the standard sentence is
// used, and it names the status only when the status is what failed, as in "(500)".
TEST(UserQuantitySettingsReaders, RootCheckTexts) {
    struct Case {
        int status;
        const char* body;
        const char* failure; // empty: passes
    };
    const Case cases[] = {
        {200, R"({"success":true})", ""},
        {200, R"({"success":"true"})", "Exception: Failed to load script quantity settings."},
        {200, R"({"success":false,"message":" No. "})", "Exception: No."},
        {500, R"({"success":true})", "Exception: Failed to load script quantity settings (500)."},
        {0, R"(x)", "Exception: Failed to load script quantity settings (0)."},
        {403, R"({"message":"This user is outside your hierarchy."})",
         "Exception: This user is outside your hierarchy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(c.body));
        // A body that is no JSON object, such as x, is handed over as a text value, so the check
        // also has to cope with a root that has no keys to look up.
        const Result<QJsonObject> root = UserQuantitySettingsReaders::checkedRoot(
            c.status, doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QString::fromUtf8(c.body)));
        // A success is compared as an empty text. Qt treats a null QString and an empty one as
        // equal, so the "" in the table matches it.
        EXPECT_EQ(root.isOk() ? QString() : root.failure().message(), QString::fromUtf8(c.failure));
    }
}

// The whole replies: a success without "data" names what is missing (a blank message would say
// nothing), and a symbol page whose status failed says so even when its body reads as a success.
TEST(UserQuantitySettingsReaders, WholeRepliesAreReadOrRefusedWithAMessage) {
    const GetUserQuantitySettingsParams params{QStringLiteral("5"), 1, 1, QStringLiteral("Default")};
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* failure; // empty: read
    };
    // The missing data is reported as a FormatException, even when the server's own message
    // supplies the words. An empty exchange list is still data: it reads as a success with no
    // rows, although group 1 is not in it.
    const Case rows[] = {
        {"no data and a blank message", 200, R"({"success":true,"message":" "})",
         "FormatException: Script quantity settings response is missing data."},
        {"no data with a message", 200, R"({"success":true,"message":"Later."})", "FormatException: Later."},
        {"data of the group", 200, R"({"success":true,"data":{"exchanges":[]}})", ""},
    };
    for (const Case& c : rows) {
        const Result<QList<UserQuantitySetting>> read = UserQuantitySettingsReaders::rowsFromReply(
            c.status, QJsonDocument::fromJson(QByteArray(c.body)).object(), params);
        EXPECT_EQ(read.isOk() ? QString() : read.failure().message(), QString::fromUtf8(c.failure)) << c.name;
    }
    // Messages of the symbol page carry no "Exception: " prefix, unlike those of the quantity
    // settings reader.
    const Case pages[] = {
        {"a failed status whose body reads as a success", 500, R"({"success":true,"data":{"records":[]}})",
         "Failed to fetch symbols (500)."},
        {"a refusal with its message", 200, R"({"success":false,"message":"Not yours."})", "Not yours."},
        {"a page", 200, R"({"success":true,"data":{"records":[{"id":4}]}})", ""},
    };
    for (const Case& c : pages) {
        const auto read = UserSettingsExchangeSymbolReaders::pageFromReply(
            c.status, QJsonDocument::fromJson(QByteArray(c.body)).object());
        EXPECT_EQ(read.isOk() ? QString() : read.failure().message(), QString::fromUtf8(c.failure)) << c.name;
    }
}

// Runs the real bloc and use cases over a fake repository and a fake live feed. Each test scripts
// the repository's replies, adds events, and then looks at the current state or at the recorded
// list of states.
class QuantityBlocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<test::FakeQuantityRepository>();
        bloc = std::make_unique<UserQuantitySettingsBloc>(std::make_shared<GetUserQuantitySettings>(repository),
                                                          std::make_shared<UpdateUserQuantitySettings>(repository),
                                                          feed.feed());
        // Connected after construction, so the list starts with the first change and not with the
        // initial state. Each entry is a copy, which lets a test see states that have since been
        // replaced.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.append(bloc->state()); });
    }
    // Queues the reply before adding the event, so that the read finds its answer waiting. The
    // wait ends once any loaded state exists, so it suits only the first load of a bloc. Later
    // events in the tests rely on this user 5, exchange 3 and group 7.
    void load(QList<UserQuantitySetting> rows) {
        repository->reads.queued.push_back(rows);
        bloc->add(LoadUserQuantitySettings{{"5", 3, 7, ""}});
        ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    }
    // Reads the recorded states, not the current one, so a message that a later state replaced is
    // still counted, and one shown twice counts twice.
    QStringList errorsShown() const {
        QStringList out;
        for (const auto& state : states)
            if (state.status == LoadStatus::loaded && state.actionError)
                out.append(*state.actionError);
        return out;
    }

    // Members are destroyed in reverse order, so the bloc goes before the repository and before
    // the feed it listens to.
    test::FakeScriptQuantityFeed feed;
    std::shared_ptr<test::FakeQuantityRepository> repository;
    std::unique_ptr<UserQuantitySettingsBloc> bloc;
    QList<UserQuantitySettingsState> states;
};

TEST_F(QuantityBlocFixture, RefusalsBeforeAnythingIsSent) {
    // A symbol id of 0 stands for a missing one, so the NOID row can be selected but not written.
    load({quantityRow(101, "GOLD", "QUANTITY"), quantityRow(0, "NOID", "LOT")});
    struct Case {
        UpdateSelectedUserQuantitySetting event;
        const char* message;
    };
    // An event holds the row ids and then four optional values; the first is the quantity maximum
    // and the third the lot maximum. The third case is refused because a lot maximum does not
    // apply to a QUANTITY row, which leaves nothing to change. In the fourth the value does fit
    // the LOT row, so the missing symbol id is what stops it.
    const Case cases[] = {
        {{{"3::7::101::GOLD"}, {}, {}, {}, {}}, "Enter at least one value to update."},
        {{{"nothing"}, 5, {}, {}, {}}, "Please select at least one item to update."},
        {{{"3::7::101::GOLD"}, {}, {}, 4, {}}, "Enter at least one value to update."},
        {{{"3::7::0::NOID"}, {}, {}, 4, {}}, "Missing symbol id for selected items. Cannot update."},
        {{{"3::7::0::NOID"}, {}, {}, 4, {}}, "Missing symbol id for selected items. Cannot update."},
    };
    for (const Case& c : cases)
        bloc->add(c.event);
    QStringList expected;
    for (const Case& c : cases)
        expected.append(QString::fromUtf8(c.message));
    // The event loop does not run between the events and this comparison, so each refusal has to
    // be emitted within add() itself.
    EXPECT_EQ(errorsShown(), expected) << "each refusal shows, a repeated one too";
    EXPECT_TRUE(repository->sent.isEmpty());
}

TEST_F(QuantityBlocFixture, AWriteOfTheSelectedRowsKeepsWhatChangedMeanwhile) {
    load({quantityRow(101, "NIFTY", "QUANTITY"), quantityRow(102, "GOLD", "LOT", "NIFTY 50"),
          quantityRow(0, "NOID", "LOT"), quantityRow(103, "SILVER", "LOT")});
    bloc->add(FilterUserQuantitySettings{QStringLiteral(" nif ")});
    // The filter is trimmed, ignores letter case and looks at the shown text too: the GOLD row
    // matches through its title "NIFTY 50".
    EXPECT_EQ(bloc->loaded()->filteredSettings.size(), 2);
    // One event serves both types. The QUANTITY row takes the 900 and keeps its lot maximum of 5;
    // the LOT rows take the 9 and keep their quantity maximum of 100. Values left empty are sent
    // as the row holds them, and NOID is left out.
    bloc->add(UpdateSelectedUserQuantitySetting{
        {"3::7::101::NIFTY", "3::7::102::GOLD", "3::7::0::NOID", "3::7::103::SILVER"}, 900, {}, 9, {}});
    ASSERT_EQ(repository->sent.size(), 1);
    EXPECT_EQ(repository->sent[0].symbols,
              (QList<UpdateUserQuantitySettingEntry>{{3, 7, 101, "QUANTITY", 900, 5, 10, 1},
                                                     {3, 7, 102, "LOT", 100, 9, 10, 1},
                                                     {3, 7, 103, "LOT", 100, 9, 10, 1}}))
        << "a filtered-out row that is selected is written too";
    // The first write has no reply yet, so this event must not reach the repository.
    bloc->add(UpdateSelectedUserQuantitySetting{{"3::7::101::NIFTY"}, 1, {}, {}, {}});
    EXPECT_EQ(repository->sent.size(), 1) << "one write at a time";

    // The filter changes during the write: the outcome goes onto the state current then.
    bloc->add(FilterUserQuantitySettings{QStringLiteral("silver")});
    // Index 3 is SILVER. The list is a copy, so editing it does not touch the state the bloc
    // holds.
    QList<UserQuantitySetting> after = bloc->loaded()->settings;
    after[3].lotMax = 9;
    repository->writes.pending[0].reply(UserQuantitySettingsWriteOutcome{after, {}, {}, 3});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isUpdating; }));
    EXPECT_EQ(bloc->loaded()->selectedSymbol, QStringLiteral("silver"));
    ASSERT_EQ(bloc->loaded()->filteredSettings.size(), 1);
    // The rows of the outcome are filtered again with the new text, so the visible row already has
    // the written 9. Keeping the filtered list from before the reply would show the old 5.
    EXPECT_EQ(bloc->loaded()->filteredSettings[0].lotMax, 9);
    // Four rows were selected and three sent; the one without a symbol id is counted as skipped.
    EXPECT_EQ(bloc->loaded()->actionSuccess,
              QStringLiteral("Quantity settings updated successfully. (1 skipped: missing symbol id)"));
}

TEST_F(QuantityBlocFixture, APartWriteOrAFailedReadBackSaysWhatHappened) {
    load({quantityRow(101, "GOLD", "LOT")});
    QList<UserQuantitySetting> held = bloc->loaded()->settings;
    held[0].lotMax = 7;
    // The outcome holds the rows, the failure of a batch, the failure of the read-back and a
    // count. A batch failure comes with rows, and these replace the shown ones, since part of the
    // write may have been stored.
    repository->writes.queued.push_back(UserQuantitySettingsWriteOutcome{
        held, ServerFailure(QStringLiteral("Exception: Batch 2 was not stored.")), {}, 50});
    bloc->add(UpdateSelectedUserQuantitySetting{{"3::7::101::GOLD"}, {}, {}, 7, {}});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isUpdating; }));
    EXPECT_EQ(bloc->loaded()->settings, held) << "the rows the server holds";
    EXPECT_EQ(bloc->loaded()->actionError, QStringLiteral("Exception: Batch 2 was not stored."));
    EXPECT_FALSE(bloc->loaded()->actionSuccess);

    // Here the write went through and only the read-back failed, so there are no rows to show.
    // Taking the empty list as the new rows would clear the screen.
    repository->writes.queued.push_back(
        UserQuantitySettingsWriteOutcome{{}, {}, ServerFailure(QStringLiteral("Exception: Scripted failure")), 1});
    bloc->add(UpdateSelectedUserQuantitySetting{{"3::7::101::GOLD"}, {}, {}, 8, {}});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isUpdating; }));
    EXPECT_EQ(bloc->loaded()->actionSuccess, QStringLiteral("Quantity settings updated successfully."))
        << "stored is stored";
    // Success and error stand in the same state, since both are true of this write.
    EXPECT_EQ(bloc->loaded()->actionError, QStringLiteral("Exception: Scripted failure"));
    EXPECT_EQ(bloc->loaded()->settings, held) << "what was shown stays";
}

TEST_F(QuantityBlocFixture, LivePatchesOfThisUserOnlyAndNoneAfterClosing) {
    // A live entry orders its numbers differently from a sent one: the lot maximum comes first and
    // the quantity maximum third. They arrive as real numbers, and 4.9 and 300.7 are cut to 4 and
    // 300.
    ScriptQuantityStreamMessage message{5, {{3, 7, 101, "GOLDM", "QUANTITY", 4.9, 2, 300.7, 30}}};
    Q_EMIT feed.message(message);
    QCoreApplication::processEvents();
    EXPECT_TRUE(states.isEmpty()) << "before the first load nothing changes";
    load({quantityRow(101, "GOLD", "LOT"), quantityRow(102, "SILVER", "LOT")});
    // The count after loading is the baseline: each later check asks how many states were added to
    // it.
    const qsizetype loadedStates = states.size();

    Q_EMIT feed.message(message);
    Q_EMIT feed.message(message); // heard twice
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded()->settings[0].symbol == u"GOLDM"; }));
    // Lets the second copy of the message arrive before the states are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), loadedStates + 1) << "a repeated message changes nothing more";
    // Refers into the current state, so it is read before further messages are sent.
    const UserQuantitySetting& patched = bloc->loaded()->settings[0];
    // The symbol is now GOLDM but the id still says GOLD. A selection made by id before the patch
    // therefore still finds the row.
    EXPECT_EQ(patched.id, QStringLiteral("3::7::101::GOLD")) << "the row keeps its identity";
    EXPECT_EQ(patched.lotMax, 4);
    EXPECT_EQ(patched.quantityMax, 300);
    EXPECT_EQ(patched.type, QStringLiteral("QUANTITY"));

    // The first two carry an entry that fits a loaded row, so only the user number can rule them
    // out. The third has the right user and a loaded symbol id, but group 8.
    for (const ScriptQuantityStreamMessage& other :
         {ScriptQuantityStreamMessage{6, message.symbols}, ScriptQuantityStreamMessage{0, message.symbols},
          ScriptQuantityStreamMessage{5, {{3, 8, 102, "X", "LOT", 1, 1, 1, 1}}}}) {
        Q_EMIT feed.message(other);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), loadedStates + 1) << "another user, profile 0 or another group";

    EXPECT_EQ(feed.receivers(), 1);
    bloc->close();
    EXPECT_EQ(feed.receivers(), 0) << "the connection goes with the holder";
    // This entry fits the SILVER row and would rename it, so an unchanged count shows that nothing
    // listens any more.
    Q_EMIT feed.message(ScriptQuantityStreamMessage{5, {{3, 7, 102, "Z", "LOT", 1, 1, 1, 1}}});
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), loadedStates + 1);
}

// The loaded id is trimmed and compared as text with the decimal form of the number, so "005" is
// not user 5. Profile 0 matches nobody, not even a loaded "0".
TEST(UserQuantitySettingsProfile, OnlyTheLoadedUsersTextForm) {
    EXPECT_TRUE(UserQuantitySettingsBloc::profileMatchesLoadedUser(5, QStringLiteral(" 5 ")));
    EXPECT_FALSE(UserQuantitySettingsBloc::profileMatchesLoadedUser(5, QStringLiteral("005")));
    EXPECT_FALSE(UserQuantitySettingsBloc::profileMatchesLoadedUser(0, QStringLiteral("0")));
    EXPECT_FALSE(UserQuantitySettingsBloc::profileMatchesLoadedUser(5, QStringLiteral(" ")));
}

} // namespace
} // namespace brakenvale
