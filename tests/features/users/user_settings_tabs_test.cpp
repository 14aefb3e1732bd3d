// The settings tabs of one user: position limits, intraday square-off, group and sharing rows,
// their replies, their state holders and their routes in the sandbox.
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/user_details/presentation/user_exchange_wise_position_limit_bloc.h"
#include "features/user_details/presentation/user_group_settings_bloc.h"
#include "features/user_details/presentation/user_intraday_bloc.h"
#include "features/user_details/presentation/user_sharing_bloc.h"
#include "features/user_details/presentation/user_tab_selection.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Builds one exchange permission for the tests below. A null name leaves exchangeName as the type
// starts it, which the last group row check relies on, and updatedAt is left for the caller to
// set.
UserDetailsExchangeAllowEntry allowEntry(qint64 id, const char* name, bool allowed,
                                         QList<UserDetailsExchangeAllowGroup> groups = {}) {
    UserDetailsExchangeAllowEntry entry;
    entry.exchangeId = id;
    if (name)
        entry.exchangeName = QString::fromUtf8(name);
    entry.isAllowed = allowed;
    entry.groups = std::move(groups);
    return entry;
}

// Writes each record as id:name=lots so that a whole list compares as plain texts and a mismatch
// is easy to read. The lots go through displayLimitValue, so 12.0 reads 12 and a missing limit
// leaves nothing after the equals sign. The order is kept, so these comparisons check the sorting
// too.
QStringList limitTexts(const QList<UserExchangeWisePositionLimit>& limits) {
    QStringList out;
    for (const UserExchangeWisePositionLimit& limit : limits)
        out.append(QString::number(limit.exchangeId) + u':' + limit.exchangeName + u'=' +
                   UserExchangeWisePositionLimit::displayLimitValue(limit.maxLots));
    return out;
}

// The records may be the data array itself, or lie under exchanges or records inside a data
// object. When both are there, records wins: in the third case exchange 9 never shows.
TEST(UserSettingsReplies, PositionLimitRecordsWhereverTheReplyPutsThem) {
    struct Case {
        const char* reply;
        QStringList expected;
    };
    // An id may come as a number or as digits in a string, but a record with id 0, with the id
    // "abc", or that is no object at all is skipped. Lots that cannot be read do not drop the
    // record: "x" for exchange 4 gives 4:=, a row without a limit. The name is trimmed, and
    // exchange stands in where exchange_name is null or absent.
    const Case cases[] = {
        {R"({"data":[{"exchange_id":1,"exchange_name":"NSE","max_lots":"12"}]})", {"1:NSE=12"}},
        {R"({"data":{"exchanges":[{"exchange_id":"2","exchange":" MCX ","max_lots":12.0}]}})", {"2:MCX=12"}},
        {R"({"data":{"records":[{"exchange_id":3,"exchange_name":null,"exchange":"CDS","max_lots":7.5}],
                     "exchanges":[{"exchange_id":9}]}})",
         {"3:CDS=7.5"}},
        {R"({"data":7})", {}},
        {R"({"data":{"records":[{"exchange_id":0},{"exchange_id":"abc"},1,{"exchange_id":4,"max_lots":"x"}]}})",
         {"4:="}},
        // Named first by name in upper case, then unnamed by id.
        {R"({"data":[{"exchange_id":9},{"exchange_id":5,"exchange_name":"nse"},{"exchange_id":4},
                     {"exchange_id":6,"exchange_name":"MCX","max_lots":null}]})",
         {"6:MCX=", "5:nse=", "4:=", "9:="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(limitTexts(UserExchangeWisePositionLimitModel::listFromApiRoot(jsonObject(c.reply))), c.expected);
    }
}

TEST(UserSettingsReplies, PositionLimitsNamedAndNarrowedByThePermissions) {
    // Record 1 has a limit but no name, record 2 has a name but no limit, and record 3 has
    // neither, so naming and filtering can be told apart in the results.
    const QList<UserExchangeWisePositionLimit> records{{1, QString(), 5}, {2, QStringLiteral("MCX"), {}}, {3, {}, {}}};
    EXPECT_EQ(limitTexts(UserExchangeWisePositionLimitRepositoryImpl::mapAndFilter(records, {})),
              (QStringList{"1:=5", "2:MCX=", "3:="}))
        << "no permissions at all: every record";
    // The permission's name only fills a blank one: exchange 1 becomes NSE, trimmed, while
    // exchange 2 keeps MCX although its permission says Other. Exchange 3 is listed but not
    // allowed, so it drops out.
    const QList<UserDetailsExchangeAllowEntry> allow{allowEntry(1, " NSE ", true), allowEntry(2, "Other", true),
                                                     allowEntry(3, "CDS", false)};
    EXPECT_EQ(limitTexts(UserExchangeWisePositionLimitRepositoryImpl::mapAndFilter(records, allow)),
              (QStringList{"1:NSE=5", "2:MCX="}));
    // An empty permission list filters nothing, but a list that allows none of the records must
    // give no rows. Here exchange 1 is refused and the allowed id 0 matches no record, so the
    // result is empty and does not fall back to all three.
    EXPECT_TRUE(UserExchangeWisePositionLimitRepositoryImpl::mapAndFilter(
                    records, {allowEntry(1, "NSE", false), allowEntry(0, "X", true)})
                    .isEmpty());
}

TEST(UserSettingsReplies, IntradayRecordsAndTheirFlags) {
    // Gives each record as id:name=flag, in the order the model returns them, so that both the
    // reading of the flag and the sorting are compared.
    const auto read = [](const char* text) {
        QStringList out;
        for (const UserIntradaySquareOff& s : UserIntradaySquareOffModel::listFromApiRoot(jsonObject(text)))
            out.append(QString::number(s.exchangeId) + u':' + s.exchangeName + u'=' + (s.enabled ? u'1' : u'0'));
        return out;
    };
    // Unlike the position limits, these records are read from data.records alone. The same kind of
    // record directly in data, or under data.exchanges, yields an empty list.
    EXPECT_TRUE(read(R"({"data":[{"exchange_id":1,"exchange_name":"NSE","enabled":true}]})").isEmpty());
    EXPECT_TRUE(read(R"({"data":{"exchanges":[{"exchange_id":1,"exchange_name":"NSE"}]}})").isEmpty());
    // The number 1, the text "1" and the word true in either case with spaces around it switch a
    // record on; "yes", 0, null and a missing flag leave it off. Records with id 0, a blank name
    // or no name are dropped. Sorting ignores case, which is why a3 and A4 come before b1 and B2.
    EXPECT_EQ(read(R"({"data":{"records":[
        {"exchange_id":1,"exchange_name":"b1","enabled":1},{"exchange_id":2,"exchange_name":"B2","enabled":"1"},
        {"exchange_id":3,"exchange_name":"a3","enabled":" TRUE "},{"exchange_id":4,"exchange_name":"A4","enabled":"yes"},
        {"exchange_id":5,"exchange_name":"c5","enabled":0},{"exchange_id":6,"exchange_name":"C6","enabled":null},
        {"exchange_id":7,"exchange_name":"c7"},{"exchange_id":0,"exchange_name":"Z"},{"exchange_id":8,"exchange_name":" "},
        {"exchange_id":9}]}})"),
              (QStringList{"3:a3=1", "4:A4=0", "1:b1=1", "2:B2=1", "5:c5=0", "6:C6=0", "7:c7=0"}));
}

TEST(UserSettingsReplies, OnlySuccessTrueCounts) {
    struct Case {
        QJsonValue body;
        QString failure; // empty: passes
    };
    // The text "true" does not count as success, only the JSON value does. A refusal takes its
    // text from message, trimmed, or from the message inside error, and the caller's fallback is
    // used when neither is there. A body that is not an object gets a text naming the kind it was
    // instead of the fallback.
    const Case cases[] = {
        {QJsonObject{{"success", true}}, QString()},
        {QJsonObject{{"success", "true"}}, QStringLiteral("Fallback.")},
        {QJsonObject{}, QStringLiteral("Fallback.")},
        {QJsonObject{{"success", false}, {"message", " Not yours. "}}, QStringLiteral("Not yours.")},
        {QJsonObject{{"success", false}, {"error", QJsonObject{{"message", "Inner."}}}}, QStringLiteral("Inner.")},
        {QJsonArray{}, QStringLiteral("FormatException: API must return a JSON object (got array).")},
        {QJsonValue(QStringLiteral("<html>")),
         QStringLiteral("FormatException: API must return a JSON object (got string).")},
    };
    for (const Case& c : cases) {
        // The body is wrapped in an array because a QJsonDocument holds an object or an array at
        // its top, and one of the bodies is a bare string.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.body}).toJson(QJsonDocument::Compact).toStdString());
        const SettingsReplyCheck checked = checkSettingsReply(c.body, QStringLiteral("Fallback."));
        // Exactly one side is filled: a root with an empty failure, or a failure without a root.
        EXPECT_EQ(checked.root.has_value(), c.failure.isEmpty());
        EXPECT_EQ(checked.failure, c.failure);
    }
}

TEST(UserSettingsReplies, RequestBodies) {
    // The three entries cover a whole number, no limit and a decimal. No limit must go out as an
    // explicit null, not as a missing key, and 12.0 must be written as 12. The user id is not part
    // of the body.
    const UpdateUserExchangeWisePositionLimitParams limits{QStringLiteral("5"),
                                                           {{1, 12.0}, {2, std::nullopt}, {3, 7.5}}};
    EXPECT_EQ(QJsonDocument(limits.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"exchanges":[{"exchange_id":1,"max_lots":12},{"exchange_id":2,"max_lots":null},)"
                         R"({"exchange_id":3,"max_lots":7.5}]})"));
    // QJsonObject keeps its keys sorted, so enabled is written before exchange_id whatever order
    // they are inserted in. The single switch still travels inside an exchanges array.
    EXPECT_EQ(QJsonDocument(UpdateUserIntradaySquareOffParams{QStringLiteral("5"), 2, true}.toJson())
                  .toJson(QJsonDocument::Compact),
              QByteArray(R"({"exchanges":[{"enabled":true,"exchange_id":2}]})"));
}

// What a save of the position limits sends for the texts of its fields.
// The ticks of the brokerage, equity and trade margin tabs: each id once, in the order ticked.
TEST(UserTabTicks, EachIdOnceInTheOrderTicked) {
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    struct Case {
        QStringList before;
        QString id;
        bool ticked;
        QStringList after;
    };
    // The lists may already hold an id twice. Unticking removes every copy, so a, b, a without a
    // leaves b, and unticking an id that is not there changes nothing.
    const Case cases[] = {
        {{a, b}, c, true, {a, b, c}},
        {{a, b, c}, a, true, {b, c, a}}, // a tick again puts it last
        {{a, b, a}, a, false, {b}},
        {{a, b}, c, false, {a, b}},
    };
    for (const Case& t : cases) {
        QStringList ids = t.before;
        setUserTabRowTicked(ids, t.id, t.ticked);
        EXPECT_EQ(ids, t.after) << t.before.join(u',').toStdString() << " " << t.id.toStdString() << t.ticked;
    }
    // Here the first place of a repeated id counts, so b, a, b, c, a becomes b, a, c. That differs
    // from ticking a row again, which moves its id to the end.
    EXPECT_EQ(userTabTicksOf({b, a, b, c, a}), (QStringList{b, a, c}));
    // The optional predicate says which ids may stay; refusing b leaves a and c in their order.
    EXPECT_EQ(userTabTicksOf({b, a, b, c}, [&](const QString& id) { return id != b; }), (QStringList{a, c}));
}

TEST(UserExchangeWisePositionLimitBlocTest, FieldsLeftAloneKeepTheServersLimit) {
    // The limits cover a decimal, whole numbers and a missing one. Exchange 5 is never given a
    // text in the cases below, so its 2 has to come through each accepted save.
    const QList<UserExchangeWisePositionLimit> limits{
        {1, "A", 7.5}, {2, "B", 10}, {3, "C", {}}, {4, "D", 3}, {5, "E", 2}};
    // The expected value is either the lots in the order of the limits, or the text that refuses
    // the whole save.
    struct Case {
        QHash<qint64, QString> values;
        std::variant<QList<std::optional<double>>, QString> expected;
    };
    const QString refusal = QStringLiteral("Enter a whole number of lots.");
    // An emptied field removes the limit, while "0" sends a limit of zero; the second case has
    // both, for exchanges 1 and 3. A decimal passes only as the unchanged text of its own
    // exchange: "7.5" is fine for exchange 1, whose limit is 7.5, but is refused for exchange 2,
    // whose limit is 10. Signs, letters and exponents are refused too.
    const Case cases[] = {
        // Untouched texts (as shown, or no text at all) send what the server gave, decimals too.
        {{{1, " 7.5 "}, {2, "10"}, {3, ""}}, QList<std::optional<double>>{7.5, 10, {}, 3, 2}},
        {{{1, ""}, {2, "12"}, {3, "0"}, {4, " 4 "}}, QList<std::optional<double>>{{}, 12, 0, 4, 2}},
        {{{2, "7.5"}}, refusal},
        {{{2, "-1"}}, refusal},
        {{{3, "abc"}}, refusal},
        {{{4, "1e3"}}, refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringList(c.values.values()).join(u'|').toStdString());
        const auto entries = UserExchangeWisePositionLimitBloc::entriesForSave(limits, c.values);
        // One bad text refuses the save as a whole, so the result then holds the message and no
        // entries for the other fields.
        if (const QString* text = std::get_if<QString>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QString>(entries));
            EXPECT_EQ(std::get<QString>(entries), *text);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QList<UpdateUserExchangeWisePositionLimitEntry>>(entries));
        QList<std::optional<double>> lots;
        for (const auto& entry : std::get<QList<UpdateUserExchangeWisePositionLimitEntry>>(entries))
            lots.append(entry.maxLots);
        // The sizes must match as well, which shows that entries are made for all five limits and
        // not just for those that were edited.
        EXPECT_EQ(lots, std::get<QList<std::optional<double>>>(c.expected));
    }
}

// Runs the position limit holder against a fake repository. A call that finds a reply in queued is
// answered with it, otherwise it waits in pending until the test replies, which lets a test stop
// between the steps of a save.
class PositionLimitBlocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<test::FakeLimitsRepository>();
        bloc = std::make_unique<UserExchangeWisePositionLimitBloc>(
            std::make_shared<GetUserExchangeWisePositionLimit>(repository),
            std::make_shared<UpdateUserExchangeWisePositionLimit>(repository));
        // Keeps every state the holder tells, in order. Some tests need the history, since the
        // last state alone cannot show how often something was told or that nothing more came.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.append(bloc->state()); });
    }
    // The reply is queued before the load is added so that the load finds it and leaves nothing in
    // reads.pending. The function must return void, because ASSERT_TRUE leaves it with a plain
    // return.
    void loadWith(QList<UserExchangeWisePositionLimit> limits) {
        repository->reads.queued.push_back(limits);
        bloc->add(LoadUserExchangeWisePositionLimits{QStringLiteral("5")});
        ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    }

    std::shared_ptr<test::FakeLimitsRepository> repository;
    std::unique_ptr<UserExchangeWisePositionLimitBloc> bloc;
    QList<UserExchangeWisePositionLimitState> states;
};

TEST_F(PositionLimitBlocFixture, ASaveWritesOnceReadsAgainAndSaysSo) {
    loadWith({{1, "NSE", 10}});
    // No write reply is queued, so this save stays open in writes.pending. The checks right after
    // it hold without waiting because the write is sent, and isSaving set, within add.
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "20"}}});
    ASSERT_EQ(repository->writes.pending.size(), 1);
    EXPECT_TRUE(bloc->loaded()->isSaving);
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "30"}}});
    EXPECT_EQ(repository->sent.size(), 1) << "a second save while one runs is dropped";
    EXPECT_EQ(repository->sent[0].entries, (QList<UpdateUserExchangeWisePositionLimitEntry>{{1, 20}}));
    repository->writes.pending[0].reply(QList<UserExchangeWisePositionLimit>{{1, "NSE", 20}});
    // The first load used a queued reply and is not counted in pending, so the one entry here is
    // the read that follows the write.
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 1; }));
    // The write was answered with 20 and this read with 21, so the 21 in the state below proves
    // that the list shown is the one read afterwards.
    repository->reads.pending[0].reply(QList<UserExchangeWisePositionLimit>{{1, "NSE", 21}});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isSaving; }));
    EXPECT_EQ(*bloc->loaded(),
              (UserExchangeWisePositionLimitState{.status = LoadStatus::loaded,
                                                  .userId = "5",
                                                  .limits = {{1, "NSE", 21}},
                                                  .isSaving = false,
                                                  .actionError = std::nullopt,
                                                  .actionSuccess = "Position limits saved successfully.",
                                                  .errorMessage = std::nullopt}));
    // Clearing takes away the message only; the limits stay loaded, as the failed save below
    // relies on.
    bloc->add(ClearUserExchangeWisePositionLimitActionMessage{});
    EXPECT_FALSE(bloc->loaded()->actionSuccess);

    // A failed write keeps what is shown and says why.
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "22"}}});
    // Answered calls stay in pending, so the first save is still at index 0 and this one is at
    // index 1.
    repository->writes.pending[1].reply(ServerFailure(QStringLiteral("Limit too high.")));
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isSaving; }));
    EXPECT_EQ(bloc->loaded()->limits, (QList<UserExchangeWisePositionLimit>{{1, "NSE", 21}}));
    EXPECT_EQ(bloc->loaded()->actionError, QStringLiteral("Limit too high."));
    EXPECT_FALSE(bloc->loaded()->actionSuccess);
}

TEST_F(PositionLimitBlocFixture, AStoredSaveWhoseReadFailsIsStillASave) {
    loadWith({{1, "NSE", 10}, {2, "MCX", {}}});
    // The write succeeds and the read after it fails. The success text and the read's error must
    // then stand side by side, because the limits were stored even though they could not be
    // fetched again.
    repository->writes.queued.push_back(QList<UserExchangeWisePositionLimit>{{1, "NSE", 15}, {2, "MCX", {}}});
    repository->reads.queued.push_back(
        ServerFailure(QStringLiteral("Failed to fetch exchange position limit settings.")));
    // Only exchange 1 has a text; exchange 2 is left out of the values and keeps its missing
    // limit.
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "15"}}});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isSaving; }));
    const UserExchangeWisePositionLimitState& shown = *bloc->loaded();
    EXPECT_EQ(shown.actionSuccess, QStringLiteral("Position limits saved successfully."));
    EXPECT_EQ(shown.actionError, QStringLiteral("Failed to fetch exchange position limit settings."));
    EXPECT_EQ(shown.limits, (QList<UserExchangeWisePositionLimit>{{1, "NSE", 15}, {2, "MCX", {}}}))
        << "the list the server answered the write with";
}

TEST_F(PositionLimitBlocFixture, ARefusedTextSendsNothingAndShowsAgainWhenRepeated) {
    loadWith({{1, "NSE", 7.5}});
    // The text 7.25 is neither a whole number nor the limit as shown, so both saves stop before
    // the repository is called.
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "7.25"}}});
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "7.25"}}});
    EXPECT_TRUE(repository->sent.isEmpty());
    // The end state looks the same after one refusal or two, so the refusals are counted over the
    // recorded states. A repeated press has to tell its message again, or the user would see no
    // answer to it.
    int refusals = 0;
    for (const auto& state : states)
        if (state.status == LoadStatus::loaded)
            refusals += state.actionError == QStringLiteral("Enter a whole number of lots.");
    EXPECT_EQ(refusals, 2);
    // The untouched decimal goes back as it came.
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "7.5"}}});
    ASSERT_EQ(repository->sent.size(), 1);
    EXPECT_EQ(repository->sent[0].entries, (QList<UpdateUserExchangeWisePositionLimitEntry>{{1, 7.5}}));
}

TEST_F(PositionLimitBlocFixture, ClosedWhileSavingItStaysSilent) {
    loadWith({{1, "NSE", 10}});
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, "11"}}});
    // Counted after the save has begun, so the state that shows it running is already included and
    // anything beyond this number was told after close.
    const qsizetype before = states.size();
    bloc->close();
    repository->writes.pending[0].reply(QList<UserExchangeWisePositionLimit>{{1, "NSE", 11}});
    // Gives the late reply a turn of the event loop to arrive; without it the two checks below
    // could pass merely because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), before);
    EXPECT_TRUE(repository->reads.pending.isEmpty()) << "no read after the holder closed";
}

TEST_F(PositionLimitBlocFixture, TheNewestLoadWins) {
    bloc->add(LoadUserExchangeWisePositionLimits{QStringLiteral("5")});
    bloc->add(LoadUserExchangeWisePositionLimits{QStringLiteral("6")});
    ASSERT_EQ(repository->reads.pending.size(), 2);
    // The newer load is answered first and the older one fails after it. The late failure must
    // neither replace the limits of user 6 nor put the holder into its failure state.
    repository->reads.pending[1].reply(QList<UserExchangeWisePositionLimit>{{2, "MCX", 1}});
    repository->reads.pending[0].reply(ServerFailure(QStringLiteral("late")));
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(bloc->loaded());
    EXPECT_EQ(bloc->loaded()->userId, QStringLiteral("6"));
}

// Each test starts from a loaded list with MCX off and NSE on, and with no reply queued for
// writes. The settings keep their places, so index 0 is exchange 1 and index 1 is exchange 2.
class IntradayBlocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<test::FakeIntradayRepository>();
        bloc = std::make_unique<UserIntradayBloc>(std::make_shared<GetUserIntradaySquareOff>(repository),
                                                  std::make_shared<UpdateUserIntradaySquareOff>(repository));
        repository->reads.queued.push_back(QList<UserIntradaySquareOff>{{1, "MCX", false}, {2, "NSE", true}});
        bloc->add(LoadUserIntradaySettings{QStringLiteral("5")});
        ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    }
    std::shared_ptr<test::FakeIntradayRepository> repository;
    std::unique_ptr<UserIntradayBloc> bloc;
};

TEST_F(IntradayBlocFixture, ASwitchMovesAtOnceAndTakesTheServersList) {
    bloc->add(ToggleIntradaySetting{1, true});
    EXPECT_TRUE(bloc->loaded()->isUpdating);
    EXPECT_TRUE(bloc->loaded()->settings[0].enabled) << "moved before the server answers";
    // The write for exchange 1 is still open, so this flip must leave NSE on as well as send
    // nothing.
    bloc->add(ToggleIntradaySetting{2, false});
    EXPECT_EQ(repository->sent, (QList<UpdateUserIntradaySquareOffParams>{{"5", 1, true}}))
        << "a flip during a write is dropped";
    EXPECT_TRUE(bloc->loaded()->settings[1].enabled);
    // The answer also turns NSE off, which no accepted switch asked for. The state must take the
    // whole list from the server, not just confirm the switch that was moved.
    repository->writes.pending[0].reply(QList<UserIntradaySquareOff>{{1, "MCX", true}, {2, "NSE", false}});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isUpdating; }));
    EXPECT_EQ(*bloc->loaded(), (UserIntradayState{.status = LoadStatus::loaded,
                                                  .userId = "5",
                                                  .settings = {{1, "MCX", true}, {2, "NSE", false}},
                                                  .isUpdating = false,
                                                  .actionError = std::nullopt,
                                                  .actionSuccess = "Intraday square-off updated successfully.",
                                                  .errorMessage = std::nullopt}));
}

TEST_F(IntradayBlocFixture, AFailedWritePutsTheSwitchBack) {
    repository->writes.queued.push_back(
        ServerFailure(QStringLiteral("Failed to update exchange intraday square-off settings.")));
    // NSE is on in the loaded list and is moved off while the write runs; the failure must restore
    // it to on and leave MCX untouched.
    bloc->add(ToggleIntradaySetting{2, false});
    ASSERT_TRUE(waitUntil([&] { return !bloc->loaded()->isUpdating; }));
    EXPECT_EQ(bloc->loaded()->settings, (QList<UserIntradaySquareOff>{{1, "MCX", false}, {2, "NSE", true}}));
    EXPECT_EQ(bloc->loaded()->actionError, QStringLiteral("Failed to update exchange intraday square-off settings."));
    // An exchange the list does not hold moves nothing but is still sent.
    repository->writes.queued.push_back(QList<UserIntradaySquareOff>{{1, "MCX", false}, {2, "NSE", true}});
    bloc->add(ToggleIntradaySetting{9, true});
    // The count of sent writes is part of the wait because isUpdating is already false after the
    // first write and would not show by itself that the second one ran.
    ASSERT_TRUE(waitUntil([&] { return repository->sent.size() == 2 && !bloc->loaded()->isUpdating; }));
    EXPECT_EQ(repository->sent[1].exchangeId, 9);
    EXPECT_FALSE(bloc->loaded()->actionError) << "a new write clears the old error";
}

TEST(UserGroupAndSharingTabs, GroupRowsOfAllowedGroupsOfAllowedExchanges) {
    const QDateTime exchangeTime = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const QDateTime groupTime = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
    // Group 17 has a time of its own, group 18 is not allowed, and group 19 has neither a name nor
    // a time, so each takes a different way through the mapping.
    UserDetailsExchangeAllowEntry nse = allowEntry(3, " NSE ", true,
                                                   {{17, QStringLiteral(" Large "), true, groupTime},
                                                    {18, QStringLiteral("Small"), false, {}},
                                                    {19, std::nullopt, true, {}}});
    nse.updatedAt = exchangeTime;
    const QList<UserDetailsExchangeAllowEntry> entries{
        nse, allowEntry(4, "MCX", false, {{20, QStringLiteral("Bullion"), true, {}}}), allowEntry(5, "CDS", true)};
    // Both the exchange and the group must be allowed: 18 fails on its own, 20 fails through MCX,
    // and CDS has no groups to show. The row id joins exchange and group id, as in 3-17. Names are
    // trimmed, a missing group name becomes an empty one, and group 19 takes the time of its
    // exchange.
    EXPECT_EQ(userGroupSettingsFromExchangeAllow(entries),
              (QList<UserGroupSettings>{{"3-17", 3, "NSE", 17, "Large", true, groupTime},
                                        {"3-19", 3, "NSE", 19, QString(), true, exchangeTime}}));
    // With no time on the group or on the exchange the row has none either. The row is still made
    // although neither of them has a name.
    EXPECT_TRUE(userGroupSettingsFromExchangeAllow({allowEntry(6, nullptr, true, {{1, {}, true, {}}})})[0].updatedAt ==
                std::nullopt);
}

TEST(UserGroupAndSharingTabs, HoldersLoadFromTheDetailsAndShowTheirFailure) {
    // Both holders read from this one fake, so changing its details or failure affects the next
    // load of each.
    auto details = std::make_shared<test::FakeDetailsRepository>();
    UserGroupSettingsBloc groups(std::make_shared<GetUserGroupSettings>(details));
    UserSharingBloc sharing(std::make_shared<GetUserSharingDetails>(details));

    // No details at all: empty lists, no failure.
    groups.add(LoadUserGroupSettings{QStringLiteral("5")});
    sharing.add(LoadUserSharingDetails{QStringLiteral("5")});
    ASSERT_TRUE(waitUntil(
        [&] { return groups.state().status == LoadStatus::loaded && sharing.state().status == LoadStatus::loaded; }));
    EXPECT_TRUE(groups.state().settings.isEmpty());
    EXPECT_EQ(
        sharing.state(),
        (UserSharingState{
            .status = LoadStatus::loaded, .plSharing = {}, .brokerageSharing = {}, .errorMessage = std::nullopt}));

    UserDetailsForEdit user;
    user.details.parentRole = QStringLiteral("MASTER");
    // The upper share is 60 and the own share 50, which makes the downline row negative: it is
    // shown as -10% and not held at zero. The brokerage share of 12.5 checks that decimals survive
    // the formatting.
    UserDetailsProfitLossSharing split;
    split.upperPlSharePct = 60;
    split.plSharePct = 50;
    split.upperBrokerageSharePct = 12.5;
    user.details.sections.profitLossSharing = split;
    user.details.sections.exchangeAllow = {allowEntry(3, "NSE", true, {{17, QStringLiteral("Large"), true, {}}})};
    details->details = user;
    groups.add(LoadUserGroupSettings{QStringLiteral("5")});
    sharing.add(LoadUserSharingDetails{QStringLiteral("5")});
    // Both holders are already loaded from the empty round, so the status alone could be met by
    // the old state. Asking for rows as well makes the wait end on the new one.
    ASSERT_TRUE(waitUntil([&] {
        return groups.state().status == LoadStatus::loaded && !groups.state().settings.isEmpty() &&
               sharing.state().status == LoadStatus::loaded && !sharing.state().plSharing.isEmpty();
    }));
    EXPECT_EQ(groups.state().settings[0].id, QStringLiteral("3-17"));
    EXPECT_EQ(sharing.state().plSharing,
              (QList<UserSharingInfo>{{"Master", "60%"}, {"Self", "50%"}, {"Downline", "-10%"}}));
    EXPECT_EQ(sharing.state().brokerageSharing[0], (UserSharingInfo{"Master", "12.5%"}));

    // The text reaches both states unchanged, with its leading Exception: still on it.
    details->failure = ServerFailure(QStringLiteral("Exception: This user is outside your hierarchy."));
    groups.add(LoadUserGroupSettings{QStringLiteral("5")});
    sharing.add(LoadUserSharingDetails{QStringLiteral("5")});
    ASSERT_TRUE(waitUntil(
        [&] { return groups.state().status == LoadStatus::failure && sharing.state().status == LoadStatus::failure; }));
    // A failure shows alone: no rows of the load before it.
    const QString outside = QStringLiteral("Exception: This user is outside your hierarchy.");
    EXPECT_EQ(sharing.state(),
              (UserSharingState{
                  .status = LoadStatus::failure, .plSharing = {}, .brokerageSharing = {}, .errorMessage = outside}));
    EXPECT_EQ(groups.state(),
              (UserGroupSettingsState{.status = LoadStatus::failure, .settings = {}, .errorMessage = outside}));
}

} // namespace
} // namespace brakenvale
